/*
 * Draws lines, rectangles, ellipses and text onto a Picture's pixels through cairo, and copies
 * pixels between pictures directly. Each drawing call wraps the target picture in a CairoScope for
 * that call alone, so no cairo state outlives a call; pen, brush, font and pen position are Canvas
 * fields read when the call runs. Pens of width 0 or 1 go through DrawThinLine, which fills
 * exactly one pixel per major step, while wider pens and ellipse borders are cairo strokes. Fonts
 * are resolved once per name, bold and italic into a process-wide cache of faces and em sizes per
 * cell height, which drawing and measuring share. CaptionInitials and CaptionInitialsPicture build
 * a small icon from a caption's initials with the same canvas.
 */
#include "platform/Canvas.h"

#include <cairo.h>
#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "platform/Text.h"

// fontconfig keeps its configuration, and the font patterns cairo asks it for, for the life of
// the process; LeakSanitizer would report them at exit in the sanitizer builds.
#if defined(__SANITIZE_ADDRESS__)
#define QUOREL_LSAN_SUPPRESSIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUOREL_LSAN_SUPPRESSIONS 1
#endif
#endif
#ifdef QUOREL_LSAN_SUPPRESSIONS
// The suppression list LeakSanitizer reads at start-up; compiled only when the address sanitizer
// is detected above.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Used when the requested name is empty or fontconfig would answer it with another family (see
// ResolveFace).
constexpr const char* kFallbackFace = "DejaVu Sans";

// A cairo context on the pixels of a picture, flushed and released at the end of the scope.
class CairoScope {
 public:
  // An empty picture gets a private 1x1 surface, so TextWidth and TextHeight can measure without
  // real pixels; otherwise cairo draws straight into the picture's buffer with its stride, so
  // nothing is copied back.
  explicit CairoScope(Picture& picture) {
    if (picture.Empty()) {
      surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    } else {
      surface_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(picture.Bits()),
                                                     CAIRO_FORMAT_RGB24, picture.Width(),
                                                     picture.Height(), picture.Stride());
    }
    cr_ = cairo_create(surface_);
    // Shapes land on whole pixels; glyphs turn grey edges back on in SetGlyphOptions.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
  }
  // The context goes first; the flush then makes cairo's pending writes visible in the picture's
  // bits before the surface is released.
  ~CairoScope() {
    cairo_destroy(cr_);
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
  }
  CairoScope(const CairoScope&) = delete;
  CairoScope& operator=(const CairoScope&) = delete;
  cairo_t* get() const { return cr_; }

 private:
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

void SetSource(cairo_t* cr, TColor c) {
  // TColor channels run 0..255, cairo's 0..1.
  cairo_set_source_rgb(cr, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0);
}

// On/off runs of the dashed 1-pixel pens, in pixels.
std::vector<int> DashPattern(PenStyle style) {
  // Solid and any other style give an empty pattern, which DrawThinLine draws as one unbroken run.
  switch (style) {
    case PenStyle::Dash: return {18, 6};
    case PenStyle::Dot: return {3, 3};
    case PenStyle::DashDot: return {9, 6, 3, 6};
    default: return {};
  }
}

// Whether the pattern draws at step: even-indexed runs are on, odd ones off. Example with DashDot
// {9, 6, 3, 6} (period 24): step 10 falls in the first gap (false), step 16 in the dot (true). The
// pattern must not be empty, as its period divides step.
bool DashOn(const std::vector<int>& pattern, int step) {
  int period = 0;
  for (int p : pattern) period += p;
  int pos = step % period;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pos < pattern[i]) return i % 2 == 0;
    pos -= pattern[i];
  }
  return false;
}

// Only A–Z change, other bytes of a UTF-8 name stay, so family names compare without case.
std::string LowerAscii(std::string s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return s;
}

// Font faces by (name, bold, italic), resolved once: a face that fontconfig can only substitute
// by another family is replaced by the fallback face. Kept for the life of the program.
struct FaceEntry {
  // Owned by the cache and never destroyed.
  cairo_font_face_t* face = nullptr;
  double cellPerEm = 1.0;         // (ascent + descent) / em size, unhinted
  std::map<int, double> emForCell;  // cell height in pixels -> em size whose cell fits it
};

// Asks FreeType which family a toy face really resolved to, through a 12-pixel scaled font. Empty
// when the scaled font failed or is not a FreeType font, which makes ResolveFace reject the
// requested name.
std::string FamilyOf(cairo_font_face_t* face) {
  std::string family;
  cairo_matrix_t size, ctm;
  cairo_matrix_init_scale(&size, 12, 12);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &size, &ctm, options);
  if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS &&
      cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
    FT_Face ft = cairo_ft_scaled_font_lock_face(scaled);
    if (ft != nullptr && ft->family_name != nullptr) family = ft->family_name;
    cairo_ft_scaled_font_unlock_face(scaled);
  }
  cairo_scaled_font_destroy(scaled);
  cairo_font_options_destroy(options);
  return family;
}

// Unhinted ascent plus descent at a 100-pixel em, divided by 100: extents of 93 and 24 give 1.17.
// A ratio of 0.1 or less, as from a failed font with zero extents, falls back to 1.
double CellPerEm(cairo_font_face_t* face) {
  cairo_matrix_t size, ctm;
  cairo_matrix_init_scale(&size, 100, 100);
  cairo_matrix_init_identity(&ctm);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &size, &ctm, options);
  cairo_font_extents_t fe{};
  cairo_scaled_font_extents(scaled, &fe);
  cairo_scaled_font_destroy(scaled);
  cairo_font_options_destroy(options);
  const double ratio = (fe.ascent + fe.descent) / 100.0;
  return ratio > 0.1 ? ratio : 1.0;
}

// Returns a reference into a static std::map, whose nodes never move, so it stays valid as later
// fonts are added. Bold and italic are part of the key, so each style resolves and measures its
// own face.
FaceEntry& ResolveFace(const FontInfo& font) {
  static std::map<std::tuple<std::string, bool, bool>, FaceEntry> cache;
  auto key = std::make_tuple(font.Name, font.Bold, font.Italic);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  const cairo_font_slant_t slant = font.Italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL;
  const cairo_font_weight_t weight = font.Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL;
  // Font names are held in CP1252; cairo and fontconfig take UTF-8.
  const std::string wanted = Cp1252ToUtf8(font.Name);
  cairo_font_face_t* face = nullptr;
  if (!wanted.empty()) {
    face = cairo_toy_font_face_create(wanted.c_str(), slant, weight);
    if (LowerAscii(FamilyOf(face)) != LowerAscii(wanted)) {
      cairo_font_face_destroy(face);
      face = nullptr;
    }
  }
  // Also the path for an empty name.
  if (face == nullptr) face = cairo_toy_font_face_create(kFallbackFace, slant, weight);
  FaceEntry entry;
  entry.face = face;
  entry.cellPerEm = CellPerEm(face);
  return cache.emplace(key, entry).first->second;
}

// Glyphs fully hinted, with whole-pixel metrics and grey edges: without antialiasing, the thin
// hooks of small glyphs such as "]" drop out and it reads as "|".
void SetGlyphOptions(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

// Ascent and descent are rounded separately, as DrawText and TextHeight do, so the result is the
// cell those place on the pixel grid.
int HintedCellHeight(cairo_t* cr) {
  cairo_font_extents_t fe{};
  cairo_font_extents(cr, &fe);
  return static_cast<int>(std::lround(fe.ascent) + std::lround(fe.descent));
}

// Selects the canvas font into a context: face, pixel size, hinted glyphs. A font
// given by its cell height gets the largest em size whose hinted cell fits that height.
void SelectFont(cairo_t* cr, const FontInfo& font, int cellHeight, int pixelSize) {
  FaceEntry& entry = ResolveFace(font);
  cairo_set_font_face(cr, entry.face);
  SetGlyphOptions(cr);
  double em;
  // The search starts one em above the estimate and steps down, memoised per face and cell height.
  // Example: cell height 13 with cellPerEm 1.17 starts at round(11.1) + 1 = 12 and goes down until
  // the hinted cell is 13 or less; if none fits it stops at 1.
  if (cellHeight > 0) {
    auto it = entry.emForCell.find(cellHeight);
    if (it == entry.emForCell.end()) {
      em = std::max(std::round(cellHeight / entry.cellPerEm) + 1, 1.0);
      for (; em > 1; em -= 1) {
        cairo_set_font_size(cr, em);
        if (HintedCellHeight(cr) <= cellHeight) break;
      }
      it = entry.emForCell.emplace(cellHeight, em).first;
    }
    em = it->second;
  } else if (pixelSize > 0) {
    em = pixelSize;
  } else {
    em = std::abs(font.PixelHeight());
  }
  // Clamped so a zero size never reaches cairo.
  cairo_set_font_size(cr, std::max(em, 1.0));
}

}  // namespace

// Only moves the pen; LineTo and Polyline draw from here.
void Canvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

// Leaves the pen at the end point so consecutive calls chain; each segment goes through StrokeLine
// alone, so its dash pattern restarts.
void Canvas::LineTo(int x, int y) {
  StrokeLine(penPos_.X, penPos_.Y, x, y);
  penPos_ = {x, y};
}

// One LineTo per following point; a single point only moves the pen, an empty list leaves it where
// it was.
void Canvas::Polyline(const std::vector<PixelPoint>& points) {
  if (points.empty()) return;
  MoveTo(points[0].X, points[0].Y);
  for (std::size_t i = 1; i < points.size(); ++i) LineTo(points[i].X, points[i].Y);
}

namespace {

// Coordinates far outside the picture are cut before they reach cairo, whose fixed-point
// numbers cover only about +-8 million pixels.
constexpr double kFar = 1 << 22;

// The part [lo, hi] of the parameter range in which p0 + k * dp lies within [min, max].
void ClipRange(double p0, double dp, double min, double max, double& lo, double& hi) {
  // A zero step keeps the line parallel to the bounds: either p0 lies inside and nothing changes,
  // or the range is emptied by putting hi below lo.
  if (dp == 0) {
    if (p0 < min || p0 > max) hi = lo - 1;
    return;
  }
  // Example: p0 = -10, dp = 2 and bounds [-2, 102] give k from 4 to 56; lo and hi only ever
  // narrow.
  double k1 = (min - p0) / dp, k2 = (max - p0) / dp;
  if (k1 > k2) std::swap(k1, k2);
  lo = std::max(lo, k1);
  hi = std::min(hi, k2);
}

// A 1-pixel line: for an x-major line exactly one pixel per column (one per row for a y-major
// line), from the start pixel up to but without the end pixel. Filled as a parallelogram one
// pixel high (wide) around the line through the pixel centres; only the steps that can touch
// the picture are drawn. dashPhase counts the pixels of a dash pattern across joined lines.
void DrawThinLine(cairo_t* cr, PenStyle style, int w, int h, long long x0, long long y0, long long x1,
                  long long y1, long long& dashPhase) {
  const long long dx = x1 - x0;
  const long long dy = y1 - y0;
  const long long n = std::max(std::llabs(dx), std::llabs(dy));
  if (n == 0) return;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // The half-pixel offsets widen the parallelogram across the minor axis only: vertically for
  // x-major lines, horizontally for y-major ones.
  const double ox = xMajor ? 0.0 : 0.5;
  const double oy = xMajor ? 0.5 : 0.0;
  const double stepX = static_cast<double>(dx) / static_cast<double>(n);
  const double stepY = static_cast<double>(dy) / static_cast<double>(n);
  double lo = 0, hi = static_cast<double>(n);
  // Clipped in step units to the picture plus two pixels, so the fill's cut edges stay out of
  // sight.
  ClipRange(static_cast<double>(x0), stepX, -2, w + 2, lo, hi);
  ClipRange(static_cast<double>(y0), stepY, -2, h + 2, lo, hi);
  // The phase advances by the full length even when the line is clipped or wholly off the picture,
  // so the next joined line's dashes stay in step.
  const long long phase = dashPhase;
  dashPhase += n;
  if (hi < lo) return;
  // One step of slack before and two after the clipped range; last never passes n, so the end
  // pixel stays undrawn.
  const long long first = std::max(0LL, static_cast<long long>(std::floor(lo)) - 1);
  const long long last = std::min(n, static_cast<long long>(std::ceil(hi)) + 2);
  auto run = [&](long long a, long long b) {  // steps a .. b-1
    // Step k spans parameter k-0.5 to k+0.5, shifted to pixel centres. Example: (0,0) to (3,0)
    // gives n = 3 and one run from x 0 to 3 between y 0 and 1, which covers pixels 0, 1 and 2.
    const double ta = static_cast<double>(a) - 0.5;
    const double tb = static_cast<double>(b) - 0.5;
    const double ax = static_cast<double>(x0) + 0.5 + ta * stepX, ay = static_cast<double>(y0) + 0.5 + ta * stepY;
    const double bx = static_cast<double>(x0) + 0.5 + tb * stepX, by = static_cast<double>(y0) + 0.5 + tb * stepY;
    cairo_move_to(cr, ax - ox, ay - oy);
    cairo_line_to(cr, bx - ox, by - oy);
    cairo_line_to(cr, bx + ox, by + oy);
    cairo_line_to(cr, ax + ox, ay + oy);
    cairo_close_path(cr);
  };
  const std::vector<int> pattern = DashPattern(style);
  if (pattern.empty()) {
    if (first < last) run(first, last);
  } else {
    int period = 0;
    for (int p : pattern) period += p;
    // Consecutive on steps join into one parallelogram, so a dash is one shape, not one per pixel.
    long long k = first;
    while (k < last) {
      if (!DashOn(pattern, static_cast<int>((phase + k) % period))) {
        ++k;
        continue;
      }
      long long e = k;
      while (e < last && DashOn(pattern, static_cast<int>((phase + e) % period))) ++e;
      run(k, e);
      k = e;
    }
  }
  // Every run shares one fill in the colour the caller set.
  cairo_fill(cr);
}

// A line of a pen wider than one pixel, with round ends, cut to the picture and a margin.
void DrawWideLine(cairo_t* cr, int width, int w, int h, long long x0, long long y0, long long x1, long long y1) {
  // Here the parameter runs 0..1 over the whole segment from pixel centre to pixel centre; the
  // margin of width + 2 keeps the round caps of a cut line off the picture.
  const double ax = static_cast<double>(x0) + 0.5, ay = static_cast<double>(y0) + 0.5;
  const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
  const double m = width + 2;
  double lo = 0, hi = 1;
  ClipRange(ax, dx, -m, w + m, lo, hi);
  ClipRange(ay, dy, -m, h + m, lo, hi);
  if (hi < lo) return;
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, ax + lo * dx, ay + lo * dy);
  cairo_line_to(cr, ax + hi * dx, ay + hi * dy);
  cairo_stroke(cr);
}

// A rectangle's corners in order, cut to the picture and a margin that keeps cut edges out of
// sight; false when nothing is left.
bool NormalRect(int& x1, int& y1, int& x2, int& y2, int margin, const Picture& p) {
  // Corners are put in order first; an empty rectangle or picture leaves nothing. Example:
  // (50,10)-(-5,-99999) with margin 3 on a 100x100 picture becomes (-3,-3)-(50,10).
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 <= x1 || y2 <= y1 || p.Empty()) return false;
  if (x2 <= 0 - margin || y2 <= 0 - margin || x1 >= p.Width() + margin || y1 >= p.Height() + margin) return false;
  x1 = std::max(x1, -margin);
  y1 = std::max(y1, -margin);
  x2 = std::min(x2, p.Width() + margin);
  y2 = std::min(y2, p.Height() + margin);
  return true;
}

}  // namespace

void Canvas::StrokeLine(int x0, int y0, int x1, int y1) {
  if (Pen.Style == PenStyle::Clear || target_->Empty()) return;
  CairoScope scope(*target_);
  cairo_t* cr = scope.get();
  SetSource(cr, Pen.Color);
  // A pen of width 0 or 1 gets the pixel-exact line with its dash pattern; wider pens ignore the
  // style and draw solid with round caps.
  if (Pen.Width <= 1) {
    long long phase = 0;
    DrawThinLine(cr, Pen.Style, target_->Width(), target_->Height(), x0, y0, x1, y1, phase);
  } else {
    DrawWideLine(cr, Pen.Width, target_->Width(), target_->Height(), x0, y0, x1, y1);
  }
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
  // The margin grows with the pen so that cut sides of a wide border stay outside the picture.
  const int margin = std::max(Pen.Width, 1) + 2;
  if (!NormalRect(x1, y1, x2, y2, margin, *target_)) return;
  CairoScope scope(*target_);
  cairo_t* cr = scope.get();
  // Fill first, then the border over the same pixels.
  if (Brush.Style == BrushStyle::Solid) {
    SetSource(cr, Brush.Color);
    cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    cairo_fill(cr);
  }
  if (Pen.Style == PenStyle::Clear) return;
  SetSource(cr, Pen.Color);
  if (Pen.Width <= 1) {
    // The thin border covers pixels x1..r and y1..b, drawn as four lines that each stop before
    // their end pixel, so every corner is drawn once and one dash phase runs on around the
    // rectangle.
    const int r = x2 - 1, b = y2 - 1;
    if (r == x1 || b == y1) {  // one pixel wide or high: the border is the whole rectangle
      cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
      cairo_fill(cr);
      return;
    }
    const int w = target_->Width(), h = target_->Height();
    long long phase = 0;
    DrawThinLine(cr, Pen.Style, w, h, x1, y1, r, y1, phase);
    DrawThinLine(cr, Pen.Style, w, h, r, y1, r, b, phase);
    DrawThinLine(cr, Pen.Style, w, h, r, b, x1, b, phase);
    DrawThinLine(cr, Pen.Style, w, h, x1, b, x1, y1, phase);
  } else {
    // The stroke is centred on the outer pixels' centres, so half of a wide pen spills outside the
    // rectangle; the style is ignored.
    cairo_set_line_width(cr, Pen.Width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_rectangle(cr, x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1);
    cairo_stroke(cr);
  }
}

void Canvas::FillRect(int x1, int y1, int x2, int y2) {
  // Covers x1..x2-1 by y1..y2-1 with the brush alone, no border; a clear brush draws nothing.
  if (Brush.Style != BrushStyle::Solid || !NormalRect(x1, y1, x2, y2, 1, *target_)) return;
  CairoScope scope(*target_);
  SetSource(scope.get(), Brush.Color);
  cairo_rectangle(scope.get(), x1, y1, x2 - x1, y2 - y1);
  cairo_fill(scope.get());
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x2 <= x1 || y2 <= y1 || target_->Empty()) return;
  // Unlike the rectangle, the box is not cut to the picture; it is only skipped when wholly
  // outside it.
  if (x2 <= 0 || y2 <= 0 || x1 >= target_->Width() || y1 >= target_->Height()) return;
  // An ellipse reaching millions of pixels beyond the picture is not drawn.
  if (x1 < -kFar || y1 < -kFar || x2 > kFar || y2 > kFar) return;
  CairoScope scope(*target_);
  cairo_t* cr = scope.get();
  const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  auto path = [&](double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // The scale turns a unit circle into the ellipse, and the small minimum keeps a zero radius
    // from making the matrix singular. The path is built under the scaled matrix and the matrix
    // restored before filling or stroking, so the pen width stays in pixels.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
  };
  if (Brush.Style == BrushStyle::Solid) {
    SetSource(cr, Brush.Color);
    path((x2 - x1) / 2.0, (y2 - y1) / 2.0);
    cairo_fill(cr);
  }
  if (Pen.Style == PenStyle::Clear) return;
  SetSource(cr, Pen.Color);
  const int w = std::max(Pen.Width, 1);
  // The radii shrink by half the pen width, so the pen's outer edge meets the box. Example: box
  // 0..20 with width 3 gives radius 8.5, reaching 10 ± 10.
  path((x2 - x1 - w) / 2.0, (y2 - y1 - w) / 2.0);
  cairo_set_line_width(cr, w);
  // Only a 1-pixel pen is dashed, by cairo's dash rather than DrawThinLine's pixel counting; wider
  // pens are solid.
  if (w == 1 && Pen.Style != PenStyle::Solid) {
    std::vector<double> dashes;
    for (int d : DashPattern(Pen.Style)) dashes.push_back(d);
    cairo_set_dash(cr, dashes.data(), static_cast<int>(dashes.size()), 0);
  }
  cairo_stroke(cr);
}

void Canvas::DrawText(int x, int y, const std::string& text, int escapement) {
  if (text.empty() || target_->Empty()) return;
  // A far-off origin is skipped before it reaches cairo's fixed-point range.
  if (std::abs(static_cast<double>(x)) > kFar || std::abs(static_cast<double>(y)) > kFar) return;
  const std::string utf8 = Cp1252ToUtf8(text);
  CairoScope scope(*target_);
  cairo_t* cr = scope.get();
  SelectFont(cr, Font, FontCellHeight, FontPixelSize);
  cairo_font_extents_t fe{};
  cairo_font_extents(cr, &fe);
  cairo_text_extents_t te{};
  cairo_text_extents(cr, utf8.c_str(), &te);
  // Metrics are rounded to whole pixels so the cell equals TextHeight; (x, y) is the cell's
  // top-left corner and the baseline sits ascent below it.
  const double ascent = std::round(fe.ascent);
  const double height = ascent + std::round(fe.descent);
  cairo_translate(cr, x, y);
  // escapement is in tenths of a degree; cairo's angle grows clockwise on screen, hence the minus,
  // so 900 turns the text up by 90 degrees.
  if (escapement != 0) cairo_rotate(cr, -escapement / 10.0 * kPi / 180.0);
  if (Brush.Style == BrushStyle::Solid) {
    SetSource(cr, Brush.Color);
    // A solid brush paints the cell behind the text, one advance wide and one cell high.
    cairo_rectangle(cr, 0, 0, std::round(te.x_advance), height);
    cairo_fill(cr);
  }
  SetSource(cr, Font.Color);
  cairo_move_to(cr, 0, ascent);
  cairo_show_text(cr, utf8.c_str());
  if (Font.Underline || Font.StrikeOut) {
    const double width = std::round(te.x_advance);
    // The line is a sixteenth of the font height thick, at least one pixel; the underline sits
    // half the descent below the baseline, the strike-out a third of the ascent above it.
    const double thick = std::max(1.0, std::round(fe.height / 16));
    if (Font.Underline) cairo_rectangle(cr, 0, ascent + std::max(1.0, std::round(fe.descent / 2)), width, thick);
    if (Font.StrikeOut) cairo_rectangle(cr, 0, ascent - std::round(ascent / 3), width, thick);
    cairo_fill(cr);
  }
}

void Canvas::TextOut(int x, int y, const std::string& text) { DrawText(x, y, text, 0); }

void Canvas::TextOutRotated(int x, int y, const std::string& text, int escapement) {
  DrawText(x, y, text, escapement);
}

// Measures on an empty scratch picture with the same font selection as DrawText, so widths match
// drawing; the result is the rounded advance, not the ink extent.
int Canvas::TextWidth(const std::string& text) {
  if (text.empty()) return 0;
  Picture scratch;
  CairoScope scope(scratch);
  SelectFont(scope.get(), Font, FontCellHeight, FontPixelSize);
  cairo_text_extents_t te{};
  cairo_text_extents(scope.get(), Cp1252ToUtf8(text).c_str(), &te);
  return static_cast<int>(std::lround(te.x_advance));
}

// The text is not used: the height is the font's rounded cell, the same for any string.
int Canvas::TextHeight(const std::string& /*text*/) {
  Picture scratch;
  CairoScope scope(scratch);
  SelectFont(scope.get(), Font, FontCellHeight, FontPixelSize);
  cairo_font_extents_t fe{};
  cairo_font_extents(scope.get(), &fe);
  return static_cast<int>(std::lround(fe.ascent) + std::lround(fe.descent));
}

void Canvas::Draw(int x, int y, const Picture& picture) {
  Picture& dst = *target_;
  // Drawing a picture onto itself reads from a snapshot taken first.
  const Picture snapshot = (&picture == &dst) ? picture : Picture();
  const Picture& source = (&picture == &dst) ? snapshot : picture;
  // Pixels are copied one to one, clipped to the target. Example: x = -3, a 10-pixel-wide source
  // and a 5-pixel-wide target copy source columns 3..7 to target columns 0..4.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + source.Width(), dst.Width());
  const int y1 = std::min(y + source.Height(), dst.Height());
  if (x1 <= x0 || y1 <= y0) return;
  for (int row = y0; row < y1; ++row) {
    const std::uint32_t* from = source.Bits() + static_cast<std::size_t>(row - y) * source.Width() + (x0 - x);
    std::uint32_t* to = dst.Bits() + static_cast<std::size_t>(row) * dst.Width() + x0;
    std::copy_n(from, x1 - x0, to);
  }
}

// Stretches from onto dest by nearest neighbour: each target pixel centre maps to a source
// position that is floored. Reversed corners mirror the picture, since dw or sw turn negative.
// Example: dest 0..4 from source 0..2 gives columns 0, 0, 1, 1 (0.25, 0.75, 1.25, 1.75 floored).
void Canvas::CopyRect(const Rect& dest, const Picture& source, const Rect& from) {
  const int dx1 = dest.Left, dy1 = dest.Top, dx2 = dest.Right, dy2 = dest.Bottom;
  const int sx1 = from.Left, sy1 = from.Top, sx2 = from.Right, sy2 = from.Bottom;
  const int dw = dx2 - dx1, dh = dy2 - dy1;
  const int sw = sx2 - sx1, sh = sy2 - sy1;
  if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
  Picture& dst = *target_;
  // Copying a picture onto itself reads from a snapshot.
  const Picture snapshot = (&source == &dst) ? source : Picture();
  const Picture& src = (&source == &dst) ? snapshot : source;
  const int px0 = std::max(std::min(dx1, dx2), 0), px1 = std::min(std::max(dx1, dx2), dst.Width());
  const int py0 = std::max(std::min(dy1, dy2), 0), py1 = std::min(std::max(dy1, dy2), dst.Height());
  for (int py = py0; py < py1; ++py) {
    const double ty = (py + 0.5 - dy1) / dh;
    const int sy = static_cast<int>(std::floor(sy1 + ty * sh));
    // Source rows and columns outside the source are skipped and leave the target pixel as it was.
    if (sy < 0 || sy >= src.Height()) continue;
    for (int px = px0; px < px1; ++px) {
      const double tx = (px + 0.5 - dx1) / dw;
      const int sx = static_cast<int>(std::floor(sx1 + tx * sw));
      if (sx < 0 || sx >= src.Width()) continue;
      dst.Bits()[static_cast<std::size_t>(py) * dst.Width() + px] =
          src.Bits()[static_cast<std::size_t>(sy) * src.Width() + sx];
    }
  }
}

// Up to two characters: the first letter or digit of each of the first two space-separated words,
// upper-cased, with '&' ignored. Bytes from 0xC0 up count as letters but are not upper-cased.
// Example: "&Save as" gives "SA", "Print" gives "Pr", a caption with no letter or digit gives "?".
std::string CaptionInitials(std::string_view caption) {
  auto alnum = [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0xC0;
  };
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  std::vector<std::string> words;
  std::string word;
  for (char c : caption) {
    if (c == '&') continue;  // a mnemonic mark
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  std::string out;
  for (const std::string& w : words) {
    for (char c : w)
      if (alnum(c)) {
        out += upper(c);
        break;
      }
    if (out.size() == 2) return out;
  }
  // A single initial adds the second letter or digit of the first word that has one, in its own
  // case.
  if (out.size() == 1) {  // one word: its second letter too
    for (const std::string& w : words) {
      bool first = true;
      for (char c : w) {
        if (!alnum(c)) continue;
        if (first) {
          first = false;
          continue;
        }
        out += c;
        return out;
      }
    }
  }
  return out.empty() ? std::string("?") : out;
}

Picture CaptionInitialsPicture(std::string_view caption, int size) {
  // Sizes below 8 are raised to 8.
  size = std::max(size, 8);
  Picture p(size, size);
  Canvas c(p);
  p.Fill(RGB(0xF0, 0xF0, 0xF0));
  c.Pen.Color = RGB(0x2F, 0x4F, 0x7F);
  c.Brush.Color = RGB(0xDC, 0xE6, 0xF4);
  c.Rectangle(0, 0, size, size);
  const std::string text = CaptionInitials(caption);
  c.Font.Name = "DejaVu Sans";
  c.Font.Bold = true;
  c.Font.Color = RGB(0x1F, 0x3A, 0x66);
  // The cell starts at five eighths of the size and shrinks a pixel at a time until the initials
  // fit within size - 2 or the cell reaches 6; the text is then centred.
  c.FontCellHeight = std::max(6, size * 5 / 8);
  // Clear, so the text does not paint its cell over the border.
  c.Brush.Style = BrushStyle::Clear;
  while (c.TextWidth(text) > size - 2 && c.FontCellHeight > 6) --c.FontCellHeight;
  c.TextOut((size - c.TextWidth(text)) / 2, (size - c.TextHeight(text)) / 2, text);
  return p;
}

}  // namespace platform
