// The chart's commands: moving and zooming the axes, the mouse read-out, the series popups, the
// pen and "Follow Time" items, the splitter, the free picture size, and copying and saving the
// picture; Lunetta's two operations on the series and scales.
#include <algorithm>
#include <cmath>

#include "platform/ImageFiles.h"
#include "platform/Picture.h"
#include "platform/Services.h"
#include "platform/System.h"
#include "records_charts/GrfPara.h"
#include "records_charts/Grfx.h"
#include "shared/AplMsg.h"
#include "shared/Info.h"
#include "shared/PTools.h"

namespace quorel {

using namespace platform;

namespace {

// The second entry is the bitmap pair, which the save command reads as filter index 2 when a typed
// name has no known extension.
constexpr const char* kPictureFilter = "Jpeg (*.jpg)|*.jpg;*.jpeg|Bitmap (*.bmp)|*.bmp";
constexpr const char* kSaveAsCaption = "Graphic Save as";

// One tile of an axis (tiles below 1 become 1 first).
double TileStep(ChartAxis& a, double range) {
  // Raising tiles to 1 writes back to the axis itself. A zero or negative count therefore never
  // divides the range, and the later tile arithmetic starts from at least 1.
  if (a.tiles < 1) a.tiles = 1;
  return range / a.tiles;
}

// An upper end that the commands never leave at or below the lower end.
void KeepAboveFrom(ChartAxis& a, double s) {
  // The negated comparison also catches NaN ends. With from 5, to 5 and step 2, to becomes 7; with
  // a step of 0 or less it becomes 6.
  if (!(a.to > a.from)) a.to = a.from + (s > 0 ? s : 1.0);
}

// A value read out on a log axis: its exponential where that is a finite number, else the value
// in logarithm units.
double ReadOutValue(bool log, double v) {
  if (!log) return v;
  // std::exp overflows to infinity for large logarithms, so the raw log value is shown rather than
  // inf.
  const double e = std::exp(v);
  return std::isfinite(e) ? e : v;
}

// Limits one side of the free picture to the chart's allowed size range; typed sizes and arrow-key
// changes both pass through it.
int Clamp(int v) { return std::clamp(v, ChartMinFreeSize, ChartMaxFreeSize); }

}  // namespace

double TGrfWnd::TextScale() const {
  const int designed = FBox->Height(), pixels = FBox->PixelHeight();
  // Ratio of the real pixel height to the designed height: 600 pixels over 400 designed gives 1.5.
  // If either is zero or less the ratio falls back to 1, so callers never scale by zero or
  // infinity.
  return designed > 0 && pixels > 0 ? static_cast<double>(pixels) / designed : 1.0;
}

// ---------------------------------------------------------------------------------------------
// Axis commands

template <class Command>
void TGrfWnd::ForSelectedYAxes(Component* sender, Command command) {
  const int item = CBVarID->ItemIndex();
  // The picked combo entry maps through axisComboMap to a Y axis number. An entry out of range
  // gives 0, which takes the branch that changes every included axis.
  const int k = item >= 0 && item < ChartColumnCount ? SeriesAssignment.axisComboMap[static_cast<std::size_t>(item)] : 0;
  if (k >= 1 && k <= ChartYAxisCount) {
    bool any = false;
    // A single chosen axis is changed only when at least one Y axis is included, though the chosen
    // axis itself need not be one of them.
    for (int j = 1; j <= ChartYAxisCount; ++j) any = any || Axis[static_cast<std::size_t>(j)].include;
    if (any) command(Axis[static_cast<std::size_t>(k)], AxisRange[static_cast<std::size_t>(k)]);
  } else {
    // With no single axis chosen, every included Y axis gets the same command, each with its own
    // range.
    for (int j = 1; j <= ChartYAxisCount; ++j)
      if (Axis[static_cast<std::size_t>(j)].include)
        command(Axis[static_cast<std::size_t>(j)], AxisRange[static_cast<std::size_t>(j)]);
  }
  // Ranges are recomputed before the redraw, so the next command's tile step uses the new bounds.
  ComputeAxisRanges();
  MnuUpdateClick(sender);
}

void TGrfWnd::BtnZoomInYClick(Component* sender) {
  ForSelectedYAxes(sender, [](ChartAxis& a, double range) {
    // Trims one tile from each end. From 0 to 100 with 10 tiles gives step 10, which makes 10..90
    // with 8 tiles.
    const double s = TileStep(a, range);
    a.from += s;
    a.to -= s;
    // If the two trims meet or cross, to is put one step above from so the axis keeps a positive
    // span.
    if (!(a.to > a.from)) a.to = a.from + s;
    a.tiles -= 2;
    // Once the count falls below 1 it starts again at 10.
    if (a.tiles < 1) a.tiles = 10;
  });
}

void TGrfWnd::BtnZoomOutYClick(Component* sender) {
  ForSelectedYAxes(sender, [](ChartAxis& a, double range) {
    const double s = TileStep(a, range);
    a.from -= s;
    a.to += s;
    // Adds a tile at each end but counts at most 10. With 8 tiles over 10..90 (step 10) the result
    // is 0..100 with 10 tiles.
    a.tiles = std::min(a.tiles + 2, 10);
  });
}

void TGrfWnd::BtnCollapsYClick(Component* sender) {
  ForSelectedYAxes(sender, [](ChartAxis& a, double range) {
    const double s = TileStep(a, range);
    // Drops only the top tile; the lower end stays where it is.
    a.to -= s;
    if (!(a.to > a.from)) a.to = a.from + s;
    a.tiles -= 1;
    // A count reaching zero wraps back to 10.
    if (a.tiles <= 0) a.tiles = 10;
  });
}

void TGrfWnd::BtnExpandYClick(Component* sender) {
  ForSelectedYAxes(sender, [](ChartAxis& a, double range) {
    const double s = TileStep(a, range);
    if (a.tiles > 9) {
      // With ten or more tiles a positive top doubles, so 0..100 becomes 0..200. A top at or below
      // zero grows by the full span instead, so -50..-10 becomes -50..30.
      if (a.to > 0) a.to = 2 * a.to;
      if (!(a.to > 0)) a.to = a.to + std::abs(a.to - a.from);
    } else {
      a.to += s;
    }
    // Covers the cases where neither branch lifted the top above from.
    KeepAboveFrom(a, s);
    a.tiles += 1;
    // Log axes may pass ten tiles; linear ones stop at ten.
    if (a.tiles > 10 && !a.log) a.tiles = 10;
  });
}

void TGrfWnd::BtnMoveUpClick(Component* sender) {
  ForSelectedYAxes(sender, [](ChartAxis& a, double range) {
    const double s = TileStep(a, range);
    // Moving shifts both ends by one tile, keeping the span and the tile count.
    a.from += s;
    a.to += s;
  });
}

void TGrfWnd::BtnMoveDownClick(Component* sender) {
  ForSelectedYAxes(sender, [](ChartAxis& a, double range) {
    const double s = TileStep(a, range);
    a.from -= s;
    a.to -= s;
  });
}

void TGrfWnd::BtnCollapsXClick(Component* sender) {
  // Axis 0 is the X axis; the X commands act on it directly and ignore the combo selection.
  ChartAxis& x = Axis[0];
  const double s = TileStep(x, AxisRange[0]);
  x.to -= s;
  if (!(x.to > x.from)) x.to = x.from + s;
  x.tiles -= 1;
  if (x.tiles <= 0) x.tiles = 10;
  ComputeAxisRanges();
  MnuUpdateClick(sender);
}

void TGrfWnd::BtnExpandXClick(Component* sender) {
  ChartAxis& x = Axis[0];
  const double s = TileStep(x, AxisRange[0]);
  if (x.log) {
    // On a log X axis the top grows by one tile and the tile count has no upper bound.
    x.tiles += 1;
    x.to += s;
  } else {
    // With ten tiles the end doubles; an end not above 0 widens by the range as the Y command
    // does, so that the axis never turns over.
    if (x.tiles > 9) {
      if (x.to > 0) x.to = 2 * x.to;
      if (!(x.to > 0)) x.to = x.to + std::abs(x.to - x.from);
    } else {
      x.to += s;
    }
    x.tiles = std::min(x.tiles + 1, 10);
  }
  KeepAboveFrom(x, s);
  ComputeAxisRanges();
  MnuUpdateClick(sender);
}

void TGrfWnd::BtnMoveLeftClick(Component* sender) {
  ChartAxis& x = Axis[0];
  const double s = TileStep(x, AxisRange[0]);
  x.from -= s;
  x.to -= s;
  ComputeAxisRanges();
  MnuUpdateClick(sender);
}

void TGrfWnd::BtnMoveRightClick(Component* sender) {
  ChartAxis& x = Axis[0];
  const double s = TileStep(x, AxisRange[0]);
  x.from += s;
  x.to += s;
  ComputeAxisRanges();
  MnuUpdateClick(sender);
}

// ---------------------------------------------------------------------------------------------
// Read-out

void TGrfWnd::GBoxMouseMove(ShiftState, int x, int y) {
  // The read-out only writes to the status bar, so nothing is computed while the bar is hidden.
  if (!StBar->Visible()) return;
  const int width = GBox->PixelWidth(), height = GBox->PixelHeight();
  if (width <= 0 || height <= 0) return;
  const int item = CBVarID->ItemIndex();
  const int k = item >= 0 && item < ChartColumnCount ? SeriesAssignment.axisComboMap[static_cast<std::size_t>(item)] : 0;
  // The mouse column maps linearly onto the X range. Column 200 of width 800, with range 100 from
  // 0, gives 25 before the log read-out applies.
  const double xv = ReadOutValue(Axis[0].log, static_cast<double>(x) / width * AxisRange[0] + Axis[0].from);
  if (!IsTimeAxis()) {
    StBar->SetPanelText(1, FloatToShortText(xv));
  } else {
    // On a time axis the value counts seconds from TimeOrigin. It is shown divided by xTime, next
    // to the calendar date and time.
    const DateTimeParts p = DecodeDateTime(xv * OneSecond + TimeOrigin);
    StBar->SetPanelText(1, FloatToShortText(xv / xTime) + " | " + Application().ShortDateText(p.Year, p.Month, p.Day) +
                               " " + Application().LongTimeText(p.Hour, p.Minute, p.Second));
  }
  // Without a single Y axis, panel 3 shows the mapped axis number instead of a Y reading.
  if (k < 1 || k > ChartYAxisCount) {
    StBar->SetPanelText(3, std::to_string(k));
    return;
  }
  const ChartAxis& a = Axis[static_cast<std::size_t>(k)];
  // Screen rows grow downward, so the row is flipped. Row 150 of height 600, with range 40 from
  // 10, gives 450/600*40+10 = 40.
  const double yv = static_cast<double>(height - y) / height * AxisRange[static_cast<std::size_t>(k)] + a.from;
  StBar->SetPanelText(3, FloatToShortText(ReadOutValue(a.log, yv)));
}

// ---------------------------------------------------------------------------------------------
// The series popup

CheckBox* TGrfWnd::SeriesBoxUnderPopup() const {
  auto* box = dynamic_cast<CheckBox*>(PopupVar->PopupComponent());
  if (!box) return nullptr;
  const int n = box->Tag();
  // A check box counts as a series box only if its Tag is a series number and that series points
  // back to the same box; any other control gives null.
  return n >= 1 && n <= ChartSeriesCount && Series[static_cast<std::size_t>(n)].checkBox == box ? box : nullptr;
}

GroupBox* TGrfWnd::GroupUnderPopup() const {
  Component* c = PopupVar->PopupComponent();
  // Right-clicking a series box resolves to the group box that owns it. The result counts only if
  // it is one of GbxY 1..ChartGroupCount.
  if (CheckBox* box = SeriesBoxUnderPopup()) c = box->Owner();
  auto* g = dynamic_cast<GroupBox*>(c);
  for (int k = 1; k <= ChartGroupCount; ++k)
    if (g && GbxY[static_cast<std::size_t>(k)] == g) return g;
  return nullptr;
}

void TGrfWnd::PopupVarPopup(Component*) {
  CheckBox* box = SeriesBoxUnderPopup();
  // Series items appear only over a series box. The style item also needs the main style menu to
  // be visible.
  PopVariable->SetVisible(box != nullptr);
  if (box) PopVariable->SetCaption(box->Caption());
  PopColor1->SetVisible(box != nullptr);
  PopGrfStyle->SetVisible(box != nullptr && MnuStyle->Visible());
}

void TGrfWnd::PopSelectionAllClick(Component* sender) {
  GroupBox* g = GroupUnderPopup();
  if (!g || !sender) return;
  const int t = g->Tag();
  const bool select = sender->Tag() == 1;
  // The group tag t counts from zero: the group holds series from 10t+1 and drives Y axis t+1. Tag
  // 2 starts at series 21 and drives axis 3.
  Axis[static_cast<std::size_t>(t + 1)].include = select;
  const bool was = SuppressCheckBoxClicks;
  // Check-box click handlers are muted while the boxes are synced. The earlier flag is then
  // restored, so an enclosing caller keeps its own setting.
  SuppressCheckBoxClicks = true;
  for (int n = 10 * t + 1; n <= 10 * t + 10 && n < ChartSeriesCount; ++n) {
    Series[static_cast<std::size_t>(n)].shown = select ? 1 : 0;
    SyncSeriesCheckBox(n);
  }
  SuppressCheckBoxClicks = was;
  if (select) {
    int item = 0;
    // Counts the visible group boxes up to and including this one. With groups 1 and 3 visible and
    // tag 2 this gives entry 2, which CbVarIDChange then follows.
    for (int k = 1; k <= t + 1; ++k) item += GbxY[static_cast<std::size_t>(k)]->Visible() ? 1 : 0;
    if (item < CBVarID->Items().Count()) CBVarID->SetItemIndex(item);
    CbVarIDChange(nullptr);
  }
  MnuUpdateClick(sender);
}

void TGrfWnd::PopColorClick(Component* sender) {
  CheckBox* box = SeriesBoxUnderPopup();
  if (!box) return;
  ChartSeries& s = Series[static_cast<std::size_t>(box->Tag())];
  ColorDialog1->SetDialogColor(s.colour);
  if (!ColorDialog1->Execute()) return;
  // The colour goes to the series and to the box's text. Cancelling the dialog leaves both
  // unchanged.
  s.colour = ColorDialog1->DialogColor();
  FontInfo f = box->Font();
  f.Color = s.colour;
  box->SetFont(f);
  MnuUpdateClick(sender);
}

void TGrfWnd::PopGStyleClick(Component* sender) {
  CheckBox* box = SeriesBoxUnderPopup();
  if (!box || !sender) return;
  // The menu item's Tag is the style number.
  Series[static_cast<std::size_t>(box->Tag())].style = sender->Tag();
  MnuUpdateClick(sender);
}

namespace {

void SetPenWidth(ChartSeries& s, int width) {
  s.penWidth = width;
  if (!s.checkBox) return;
  FontInfo f = s.checkBox->Font();
  // The box text turns bold for pens wider than 1.
  f.Bold = width > 1;
  s.checkBox->SetFont(f);
}

}  // namespace

void TGrfWnd::PopGrfPenWidth(Component* sender) {
  if (!sender) return;
  const int width = sender->Tag();
  // A series box sets one pen, and a group sets each of its series that has a box. Anywhere else
  // nothing changes and no redraw happens.
  if (CheckBox* box = SeriesBoxUnderPopup()) {
    SetPenWidth(Series[static_cast<std::size_t>(box->Tag())], width);
  } else if (GroupBox* g = GroupUnderPopup()) {
    const int t = g->Tag();
    for (int n = 10 * t + 1; n <= std::min(10 * t + 10, ChartSeriesCount); ++n)
      if (Series[static_cast<std::size_t>(n)].checkBox) SetPenWidth(Series[static_cast<std::size_t>(n)], width);
  } else {
    return;
  }
  MnuUpdateClick(sender);
}

void TGrfWnd::MnuThinClick(Component* sender) {
  if (!sender) return;
  // Series 0 holds the default pen width. The thin and bold items are checked for widths 1 and 2,
  // and every series with a box takes the same width.
  Series[0].penWidth = sender->Tag();
  MnuThin->SetChecked(Series[0].penWidth == 1);
  MnuBold->SetChecked(Series[0].penWidth == 2);
  for (int n = 1; n <= ChartSeriesCount; ++n)
    if (Series[static_cast<std::size_t>(n)].checkBox) SetPenWidth(Series[static_cast<std::size_t>(n)], Series[0].penWidth);
  MnuUpdateClick(sender);
}

void TGrfWnd::MnuFollowTimeClick(Component* sender) {
  auto* item = dynamic_cast<MenuItem*>(sender);
  if (!item) return;
  item->SetChecked(!item->Checked());
  (item == PopFollowTime ? MnuFollowTime : PopFollowTime)->SetChecked(item->Checked());
}

void TGrfWnd::Splitter1Moved(Component*) {
  for (int n = 1; n <= ChartSeriesCount; ++n) {
    CheckBox* box = Series[static_cast<std::size_t>(n)].checkBox;
    if (!box) continue;
    const Component* g = box->Owner();
    // Each series box is made 8 pixels narrower than its group, but only once the group is wider
    // than 32 pixels.
    if (g && g->Width() > 32) box->SetBounds(box->Left(), box->Top(), g->Width() - 8, box->Height());
  }
  if (FBox->GetAlign() != Align::Client) {
    const int top = CoolBar1->Visible() ? CoolBar1->Height() : 0;
    // A box that is not client-aligned is placed right of the series panel, and below the cool bar
    // when the bar shows.
    FBox->SetBounds(PnlVarbox->Width() + 8, top + 2, FBox->Width(), FBox->Height());
  }
  FormResize();
}

// ---------------------------------------------------------------------------------------------
// The free picture size

std::string TGrfWnd::FreeSizeText() const {
  // Reports the size of the plot picture, not the box.
  return "Grafik Size: " + std::to_string(PlotPicture->Width()) + " : " + std::to_string(PlotPicture->Height());
}

void TGrfWnd::MnuFreeSizeClick(Component*) {
  PanelSize->SetVisible(true);
  // The cool bar grows to hold the size panel under the tool bar.
  CoolBar1->SetHeight(ToolBar1->Height() + PanelSize->Height() + 2);
  EdtSizeWidth->SetText(std::to_string(FBox->Width()));
  EdtSizeHeigh->SetText(std::to_string(FBox->Height()));
}

void TGrfWnd::SetSizeClick(Component* sender) {
  FBox->SetAlign(Align::None);
  int width = FBox->Width(), height = FBox->Height();
  // A null sender means the box was already resized elsewhere. The edits are then filled from the
  // box instead of read, and BtnSizeSet stands in as the sender for the update.
  if (sender) {
    width = Clamp(TextToInt(EdtSizeWidth->Text()));
    height = Clamp(TextToInt(EdtSizeHeigh->Text()));
  } else {
    EdtSizeWidth->SetText(std::to_string(width));
    EdtSizeHeigh->SetText(std::to_string(height));
  }
  const int top = CoolBar1->Visible() ? CoolBar1->Height() : 0;
  FBox->SetBounds(PnlVarbox->Width() + 8, top + 2, width, height);
  FormResize();
  MnuUpdateClick(sender ? sender : BtnSizeSet);
  StBar->SetPanelText(3, FreeSizeText());
}

void TGrfWnd::UpDownVertSizeClick(Component* sender, UpDownButton button) {
  if (!sender) return;
  int width = FBox->Width(), height = FBox->Height();
  const bool next = button == UpDownButton::Next;
  if (sender->Tag() == 1) {
    // Width steps by 100 up to the maximum; a step down from below 300 goes straight to the
    // minimum.
    width = next ? std::min(width + 100, ChartMaxFreeSize) : width < 300 ? ChartMinFreeSize : width - 100;
  } else if (sender->Tag() == 2) {
    height = next ? (height < 300 ? ChartMinFreeSize : height - 100) : std::min(height + 100, ChartMaxFreeSize);
  }
  FBox->SetBounds(FBox->Left(), FBox->Top(), width, height);
  // Passing no sender makes SetSizeClick show the new bounds in the edits and redo the layout.
  SetSizeClick(nullptr);
}

void TGrfWnd::EdtSizesKeyDown(Component*, int& key, ShiftState) {
  int width = FBox->Width(), height = FBox->Height();
  switch (key) {
    case Key::Down: ++height; break;
    case Key::Up: --height; break;
    case Key::Right: ++width; break;
    case Key::Left: --width; break;
    default: return;
  }
  // Clearing the key marks the arrow as handled by this size change.
  key = 0;
  FBox->SetBounds(FBox->Left(), FBox->Top(), Clamp(width), Clamp(height));
  SetSizeClick(nullptr);
}

void TGrfWnd::BtnAutoSizeClick(Component* sender) {
  FBox->SetAlign(Align::Client);
  PanelSize->SetVisible(false);
  // The cool bar shrinks back to the tool bar once the size panel is hidden.
  CoolBar1->SetHeight(ToolBar1->Height() + 2);
  FormResize();
  MnuUpdateClick(sender ? sender : BtnAutoSize);
}

// ---------------------------------------------------------------------------------------------
// Copy and Save

std::shared_ptr<Picture> TGrfWnd::ComposedPicture() {
  std::shared_ptr<Picture> picture = Application().GrabClientArea(*this);
  if (!picture) {
    // If the window grab fails, a white blank of the client size (at least 1 by 1) is used as the
    // base.
    picture = std::make_shared<Picture>(std::max(ClientWidth(), 1), std::max(ClientHeight(), 1));
    picture->Fill(clWhite);
  }
  // The paint boxes as drawn, whatever the grab caught of them.
  const Rect at = Application().ClientPixelRect(*FBox);
  Canvas& c = picture->GetCanvas();
  // The chart picture goes at the box's origin, and the plot picture is drawn over it, offset by
  // the margins.
  c.Draw(at.Left, at.Top, *ChartPicture);
  c.Draw(at.Left + LeftMargin, at.Top + TopMargin, *PlotPicture);
  return picture;
}

void TGrfWnd::MnuCopyClick(Component*) { Clipboard().SetPicture(ComposedPicture()); }

void TGrfWnd::MnuSaveClick(Component*) {
  SaveDialog& d = *SavePicDlg;
  d.SetTitle("Save Graphic");
  d.SetFilter(kPictureFilter);
  if (!d.Execute()) return;
  std::string path = d.FileName();
  const std::string ext = LowerExtension(path);
  bool jpeg;
  // A known extension fixes the format. Otherwise filter index 2 means bitmap and any other index
  // JPEG, and the matching extension is added: trend with index 2 becomes trend.bmp.
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe") {
    jpeg = true;
  } else if (ext == ".bmp") {
    jpeg = false;
  } else {
    jpeg = d.FilterIndex() != 2;
    path += jpeg ? ".jpg" : ".bmp";
  }
  // An existing file is replaced only when the user answers Yes.
  if (FileExists(path) &&
      MessageBox(path + "  " + TranslateText("File exists, replace ?"), kSaveAsCaption, mbYesNo | mbIconQuestion) != mrYes)
    return;
  const std::shared_ptr<Picture> picture = ComposedPicture();
  // JPEG files are written at quality 90.
  const FileResult saved = jpeg ? SaveJpeg(*picture, path, 90) : SaveBmp(*picture, path);
  // Success returns silently; a failure is logged and then shown with the error text.
  if (saved) return;
  const std::string text = path + " can not be saved ! (" + saved.Error + ")";
  PostLogMessage(LevelError, ChartPictureNotSavedId, text);
  MessageBox(text, kSaveAsCaption, mbOk | mbIconError);
}

// ---------------------------------------------------------------------------------------------
// Lunetta

void TGrfWnd::ResetChartCurves() {
  for (int k = 1; k <= ChartYAxisCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    if (ComboBox* combo = GrfParaDlg ? GrfParaDlg->ScaleCombo[i] : nullptr) {
      // When the dialog exists, each Y axis's scale combo is set to entry 3 and hidden. The
      // exponent and factor go back to 0 and 1.0.
      combo->SetItemIndex(3);
      combo->SetVisible(false);
    }
    AxisScaleExponent[i] = 0;
    AxisScaleFactor[i] = 1.0;
  }
}

void TGrfWnd::StoreCurveStates() {
  for (int n = 1; n <= ChartSeriesCount; ++n) {
    ChartSeries& s = Series[static_cast<std::size_t>(n)];
    // Stores each series' check state as 1 or 0; a series without a box counts as hidden.
    s.shown = s.checkBox && s.checkBox->Checked() ? 1 : 0;
  }
}

}  // namespace quorel
