/*
 * Fits axis ranges to round steps and runs the dialog that edits the axes of the window GrfWnd.
 * RoundLinearFit picks round linear steps, and FitAxisRange adds whole-decade log steps whose ends
 * come back as natural logarithms. The dialog keeps control arrays indexed by axis number: 0 is
 * the X group box, and 1 up are Y tab pages cloned from page 1 on demand. LoadAxisPage writes a
 * window axis into the controls, and ValidateAxisPage reads them back under the shared ValidFlag.
 * AutoSizeAxes gathers per-axis data ranges from a grid and fits the auto-sized axes to them.
 */
#include "records_charts/GrfPara.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/Canvas.h"
#include "shared/AplMsg.h"
#include "shared/PTools.h"

namespace quorel {

using namespace platform;

// Global handle to the live dialog: the constructor sets it, and the destructor clears it only
// while it still points to that instance.
TGrfParaDlg* GrfParaDlg = nullptr;

// ---------------------------------------------------------------------------------------------
// The range fit

namespace {

// k x m x 10^e, as exact as doubles give it (k x m is a whole or half number).
double StepMultiple(double k, double m, int e) {
  // For a negative exponent the product is divided by the positive power of ten rather than
  // multiplied by an inexact negative one: 5 x 10^-2 is computed as 5 / 100.
  return e >= 0 ? k * m * std::pow(10.0, e) : k * m / std::pow(10.0, -e);
}

// Data without spread: a constant, or one that varies in its last digits only.
bool WithoutSpread(double lo, double hi) { return hi - lo <= 1e-6 * std::max(std::fabs(hi), std::fabs(lo)); }

}  // namespace

// True for a positive finite step whose mantissa is 1, 2, 2.5 or 5 within a relative 1e-9; for
// 0.25 the decade is -1 and the mantissa 2.5. The 1e-12 nudge lifts a log10 that falls just short
// of a whole number into its decade, and 10 in the list accepts a mantissa that still lands one
// decade low.
bool IsRoundStep(double step) {
  if (!(step > 0) || !std::isfinite(step)) return false;
  const double m = step / std::pow(10.0, std::floor(std::log10(step) + 1e-12));
  for (double r : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (std::fabs(m - r) < 1e-9 * r) return true;
  return false;
}

AxisFit RoundLinearFit(double lo, double hi, int maxTiles) {
  if (lo > hi) std::swap(lo, hi);
  // Counts outside 2..10 are pulled in, so a caller's budget of 0 or 50 still yields a usable fit.
  maxTiles = std::clamp(maxTiles, 2, 10);
  if (WithoutSpread(lo, hi)) {
    // One value: one round step on either side where the value lies on such a step, the
    // largest of half to a twentieth of its decade (3000: 2500..3500, 310: 300..320); else the
    // one step of a twentieth of its decade that holds it (-110527: -115000..-110000), and the
    // step beside it where the value lies within a tenth of a step of the end between them, so
    // that its marker is not cut by the plot's edge (1950.44: 1900..2000); -1..1 about 0.
    const double v = (lo + hi) / 2;
    // Zero has no decade for log10, so it gets a fixed span.
    if (v == 0) return AxisFit{-1, 1, 2};
    // e is the decade exponent of |v|: 3 for 3000, 5 for -110527.
    const int e = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    // Candidate steps run from half to a twentieth of the decade, largest first, so the widest
    // step that v lies on wins.
    for (const auto& [m, d] : {std::pair{5.0, -1}, {2.5, -1}, {2.0, -1}, {1.0, -1}, {5.0, -2}}) {
      const double step = StepMultiple(1, m, e + d);
      const double n = std::nearbyint(v / step);
      // v counts as lying on this step only if it is a whole multiple within a relative 1e-9.
      if (std::fabs(v - n * step) > 1e-9 * step) continue;
      return AxisFit{StepMultiple(n - 1, m, e + d), StepMultiple(n + 1, m, e + d), 2};
    }
    // No candidate holds v exactly, so n numbers the twentieth-of-decade step below v. For -110527
    // the step is 5000, v/step = -22.105, n = -23 and within = 0.895, so the single step
    // -115000..-110000 is returned.
    const double n = std::floor(v / StepMultiple(1, 5, e - 2));
    const double within = v / StepMultiple(1, 5, e - 2) - n;  // where in its step, 0..1
    // Within a tenth of the lower end, the step below is added: 1950.44 has step 50, n = 39 and
    // within 0.009, giving 1900..2000 in two steps.
    if (within < 0.1) return AxisFit{StepMultiple(n - 1, 5, e - 2), StepMultiple(n + 1, 5, e - 2), 2};
    // The same case near the upper end: the step above is added.
    if (within > 0.9) return AxisFit{StepMultiple(n, 5, e - 2), StepMultiple(n + 2, 5, e - 2), 2};
    return AxisFit{StepMultiple(n, 5, e - 2), StepMultiple(n + 1, 5, e - 2), 1};
  }
  const double span = hi - lo;
  // Reached for a NaN or infinite end, which WithoutSpread does not catch; the raw range comes
  // back with one step.
  if (!std::isfinite(span) || !(span > 0)) return AxisFit{lo, hi, 1};
  // Of the round steps that give 4 to maxTiles steps, the one whose range the data fill best;
  // a step of 2.5 and a count far from 6 count a little against it; of equal ones the larger
  // step. The ends lie on the steps next outside the data (data on a step keep it), so no end
  // is a whole step beyond the data.
  const int minTiles = std::min(4, maxTiles);
  // e0 is the decade of the smallest step that covers the span in maxTiles steps; the search tries
  // from one decade below it to two above.
  const int e0 = static_cast<int>(std::floor(std::log10(span / maxTiles)));
  AxisFit best, fallback;
  double bestScore = -1;
  bool found = false, haveFallback = false;
  for (int e = e0 - 1; e <= e0 + 2; ++e)
    for (double m : {1.0, 2.0, 2.5, 5.0}) {
      const double step = StepMultiple(1, m, e);
      // The ±1e-9 keeps an end that sits on a step up to rounding on that step: lo/step =
      // 1.9999999999 still gives a = 2, not 1.
      const double a = std::floor(lo / step + 1e-9), b = std::ceil(hi / step - 1e-9);
      const int n = static_cast<int>(b - a);
      if (n < 1 || n > maxTiles) continue;
      const AxisFit fit{StepMultiple(a, m, e), StepMultiple(b, m, e), n};
      if (n < minTiles) {
        // Fewer steps than wanted: taken only when no count fits (the most steps first).
        if (!haveFallback) fallback = fit, haveFallback = true;
        continue;
      }
      // For data 3..97 with maxTiles 10, step 10 gives 0..100 in 10 steps, scoring 0.94 - 0.08 =
      // 0.86. Step 20 gives 0..100 in 5 steps, scoring 0.92. Step 25 gives 4 steps, scoring 0.80.
      // Step 50 gives 2 steps and is only a fallback. Step 20 wins.
      const double score = span / (fit.to - fit.from) - (m == 2.5 ? 0.1 : 0) - 0.02 * std::abs(n - 6);
      // The tolerance lets a later, larger step replace an equal score, so ties go to the larger
      // step.
      if (!found || score >= bestScore - 1e-12) {
        best = fit;
        bestScore = score;
        found = true;
      }
    }
  if (found) return best;
  // With no count in range at all, the raw range is returned with one step.
  return haveFallback ? fallback : AxisFit{lo, hi, 1};
}

// Takes a and b in either order. Non-finite ends, or a log axis with lo <= 0, return start
// unchanged.
AxisFit FitAxisRange(bool log, double a, double b, AxisFit start, int maxTiles) {
  double hi = std::max(a, b), lo = std::min(a, b);
  if (!std::isfinite(hi) || !std::isfinite(lo)) return start;
  if (!log) return RoundLinearFit(lo, hi, maxTiles);
  // Log: whole decades, every step one decade or, for more decades than steps, a whole number
  // of them.
  if (!(lo > 0)) return start;
  // Decade bounds carry a 1e-9 tolerance so an exact power stays on its decade: 0.002..5e7 gives
  // dlo = -3 and dhi = 8.
  double dlo = std::floor(std::log10(lo) + 1e-9), dhi = std::ceil(std::log10(hi) - 1e-9);
  // Both ends in the same power, such as lo = hi = 100, would leave no decade, so one is added.
  if (dhi <= dlo) dhi = dlo + 1;
  // Two steps always do once a step is longer than either end's decade from 1.
  maxTiles = std::clamp(maxTiles, 2, 10);
  const int decades = static_cast<int>(dhi - dlo);
  double from = dlo, to = dhi;
  int tiles = decades;
  // per starts at the fewest decades per step that could fit and grows until the ends, rounded out
  // to multiples of per, fit. With 11 decades and maxTiles 5, per = 3 gives -3..9 in 4 steps. If
  // per reaches 1000 without fitting, the last values stand.
  for (int per = std::max((decades + maxTiles - 1) / maxTiles, 1); per <= 1000; ++per) {
    from = std::floor(dlo / per) * per;
    to = std::ceil(dhi / per) * per;
    tiles = static_cast<int>((to - from) / per);
    if (tiles <= maxTiles) break;
  }
  const double ln10 = std::log(10.0);
  // Decade numbers become natural-log ends, matching the exp the dialog uses to show log axes.
  return AxisFit{from * ln10, to * ln10, tiles};
}

// ---------------------------------------------------------------------------------------------
// The dialog

namespace {

// Scale choices for a Y axis: item i stands for exponent 3i - 9, so item 3 is x 1.
// ValidateAxisPage and LoadAxisPage map between the two.
const char* const kScaleItems[7] = {"x 0.000 000 001", "x 0.000 001", "x 0.001", "x 1",
                                    "x 1 000",          "x 1 000 000", "x 1 000 000 000"};

// Labels made here are 30 x 13, edits 21 high and check boxes 17 high; each helper sets caption or
// text, bounds and tag in one call.
Label* MakeLabel(Component* owner, const std::string& name, const char* caption, int left, int top) {
  Label* l = Make<Label>(owner, name);
  l->SetCaption(caption);
  l->SetBounds(left, top, 30, 13);
  return l;
}

Edit* MakeEdit(Component* owner, const std::string& name, const char* text, int left, int top, int width, int tag) {
  Edit* e = Make<Edit>(owner, name);
  e->SetText(text);
  e->SetBounds(left, top, width, 21);
  e->SetTag(tag);
  return e;
}

CheckBox* MakeCheck(Component* owner, const std::string& name, const char* caption, int left, int top, int width,
                    int tag) {
  CheckBox* c = Make<CheckBox>(owner, name);
  c->SetCaption(caption);
  c->SetBounds(left, top, width, 17);
  c->SetTag(tag);
  return c;
}

}  // namespace

// Builds the X group box and Y page 1 by hand, then clones the other grouped pages from page 1.
// Page 1's controls and array slots must therefore be filled before the BuildAxisPage loop. Slot 0
// of the arrays is X, which has no Sheet, IncludeBox or ScaleCombo entry.
TGrfParaDlg::TGrfParaDlg(Component* owner) : Form(owner, "GrfParaDlg") {
  GrfParaDlg = this;
  SetCaption("Graphics Format");
  SetBorderStyle(BorderStyle::ToolWindow);
  SetBounds(200, 120, 320, 264);

  StatusBar1 = Make<StatusBar>(this, "StatusBar1");
  StatusBar1->SetAlign(Align::Bottom);
  StatusBar1->SetHeight(19);
  StatusBar1->SetSimplePanel(true);
  PanelButtons = Make<Panel>(this, "PanelButtons");
  PanelButtons->SetAlign(Align::Bottom);
  PanelButtons->SetHeight(36);
  PanelButtons->SetBevelOuter(BevelStyle::None);
  BtnAccept = Make<Button>(PanelButtons, "BtnAccept");
  BtnAccept->SetCaption("Accept");
  BtnAccept->SetBounds(60, 6, 75, 25);
  ButtonDef = Make<Button>(PanelButtons, "ButtonDef");
  ButtonDef->SetCaption("Definition");
  ButtonDef->SetBounds(122, 6, 75, 25);
  // FormResize lays out two buttons while Definition is hidden and three when it is shown.
  ButtonDef->SetVisible(false);
  BtnClose = Make<Button>(PanelButtons, "BtnClose");
  BtnClose->SetCaption("Close");
  BtnClose->SetBounds(185, 6, 75, 25);

  GBX = Make<GroupBox>(this, "GBX");
  GBX->SetCaption("X");
  GBX->SetAlign(Align::Bottom);
  GBX->SetHeight(76);
  LFX = MakeLabel(GBX, "LFX", "From", 8, 22);
  EFX = MakeEdit(GBX, "EFX", "300", 44, 18, 86, 0);
  LTX = MakeLabel(GBX, "LTX", "To", 146, 22);
  ETX = MakeEdit(GBX, "ETX", "800", 170, 18, 86, 0);
  LdX = MakeLabel(GBX, "LdX", "Tile", 8, 49);
  EdX = MakeEdit(GBX, "EdX", "5", 44, 45, 40, 0);
  EdX->SetHint("[Ctrl] [S] : Default Size");
  EdX->SetShowHint(true);
  CBlX = MakeCheck(GBX, "CBlX", "Log", 92, 47, 48, 0);
  Cbas0 = MakeCheck(GBX, "Cbas0", "Auto Size", 144, 47, 80, 0);
  // FitAxisToRange and FitTimeAxis act on X only while this box is visible.
  Cbas0->SetVisible(false);
  CBxTime = Make<ComboBox>(GBX, "CBxTime");
  CBxTime->SetStyle(ComboStyle::DropDownList);
  CBxTime->SetBounds(232, 45, 64, 21);
  CBxTime->Items().Assign({"Sec", "Min", "Hour"});
  // TimeUnit reads this list only while it is visible.
  CBxTime->SetVisible(false);
  // Hidden inline editor over the X caption, shown by GBXDblClick for renaming.
  EditRN = Make<Edit>(GBX, "EditRN");
  EditRN->SetBounds(4, 2, 60, 17);
  EditRN->SetVisible(false);
  Label1 = Make<Label>(this, "Label1");
  Label1->SetVisible(false);

  PCtrl = Make<PageControl>(this, "PCtrl");
  PCtrl->SetAlign(Align::Client);
  TS1 = Make<TabSheet>(PCtrl, "TS1");
  TS1->SetCaption("Y1");
  TS1->SetTag(1);
  LF1 = MakeLabel(TS1, "LF1", "From", 8, 12);
  EF1 = MakeEdit(TS1, "EF1", "0", 44, 8, 86, 1);
  LT1 = MakeLabel(TS1, "LT1", "To", 146, 12);
  ET1 = MakeEdit(TS1, "ET1", "100", 170, 8, 86, 1);
  Ld1 = MakeLabel(TS1, "Ld1", "Tile", 8, 39);
  Ed1 = MakeEdit(TS1, "Ed1", "10", 44, 35, 40, 1);
  CBsw1 = MakeCheck(TS1, "CBsw1", "Include", 92, 37, 64, 1);
  CBsw1->SetChecked(true);
  CBlg1 = MakeCheck(TS1, "CBlg1", "Log", 160, 37, 44, 1);
  CBas1 = MakeCheck(TS1, "CBas1", "Auto Size", 208, 37, 80, 1);
  CBas1->SetVisible(false);
  Cxf1 = Make<ComboBox>(TS1, "Cxf1");
  Cxf1->SetStyle(ComboStyle::DropDownList);
  Cxf1->SetBounds(44, 63, 130, 21);
  Cxf1->SetTag(1);
  for (const char* item : kScaleItems) Cxf1->Items().Add(item);

  BtnAccept->OnClick = [this](Component* s) { BtnAcceptClick(s); };
  BtnClose->OnClick = [this](Component* s) { BtnCloseClick(s); };
  OnResize = [this](Component*) { FormResize(); };
  GBX->OnMouseMove = [this](Component*, ShiftState shift, int x, int y) { GBXMouseMove(shift, x, y); };
  GBX->OnDblClick = [this](Component*) { GBXDblClick(); };
  EditRN->OnKeyDown = [this](Component*, int& key, ShiftState) { EditRNKeyDown(key); };
  EditRN->OnChange = [this](Component*) { EditRNChange(); };
  EditRN->OnExit = [this](Component*) { EditRNExit(); };

  // FormCreate.
  Cxf1->SetItemIndex(3);
  CBxTime->SetItemIndex(0);
  Sheet[1] = TS1;
  FromEdit[1] = EF1;
  ToEdit[1] = ET1;
  TileEdit[1] = Ed1;
  FromLabel[1] = LF1;
  ToLabel[1] = LT1;
  TileLabel[1] = Ld1;
  IncludeBox[1] = CBsw1;
  AutoSizeBox[1] = CBas1;
  LogBox[1] = CBlg1;
  ScaleCombo[1] = Cxf1;
  FromEdit[0] = EFX;
  ToEdit[0] = ETX;
  TileEdit[0] = EdX;
  FromLabel[0] = LFX;
  ToLabel[0] = LTX;
  TileLabel[0] = LdX;
  AutoSizeBox[0] = Cbas0;
  LogBox[0] = CBlX;
  // Y9 has no group: its page is made when a program draws on it.
  for (int n = 2; n <= ChartGroupCount; ++n) BuildAxisPage(n);
  // Every axis starts at scale exponent 0, that is, x 1.
  AxisScaleExponent.fill(0);
  FormResize();
  DoCreate();
}

TGrfParaDlg::~TGrfParaDlg() {
  DoDestroy();
  // Clears the global only if it still refers to this dialog, so a newer dialog's registration
  // survives.
  if (GrfParaDlg == this) GrfParaDlg = nullptr;
}

// Returns n once page n exists, at once if it was already built, or -1 for n outside
// 1..ChartYAxisCount. A new page copies page 1's controls with their current texts, captions and
// positions, tagged n. Include takes page 1's current check, Log's check is not copied, Auto Size
// is unchecked and hidden, and the scale list is set to x 1.
int TGrfParaDlg::BuildAxisPage(int n) {
  if (n < 1 || n > ChartYAxisCount) return -1;
  const std::size_t i = static_cast<std::size_t>(n);
  if (Sheet[i]) return n;
  const std::string s = std::to_string(n);
  TabSheet* page = Make<TabSheet>(PCtrl, "TS" + s);
  page->SetCaption("Y" + s);
  page->SetTag(n);
  Sheet[i] = page;
  auto copyEdit = [&](const Edit* from, const char* prefix) {
    Edit* e = MakeEdit(page, prefix + s, from->Text().c_str(), from->Left(), from->Top(), from->Width(), n);
    return e;
  };
  auto copyLabel = [&](const Label* from, const char* prefix) {
    Label* l = MakeLabel(page, prefix + s, from->Caption().c_str(), from->Left(), from->Top());
    l->SetTag(n);
    return l;
  };
  auto copyCheck = [&](const CheckBox* from, const char* prefix) {
    CheckBox* c = MakeCheck(page, prefix + s, from->Caption().c_str(), from->Left(), from->Top(), from->Width(), n);
    return c;
  };
  FromEdit[i] = copyEdit(EF1, "EF");
  ToEdit[i] = copyEdit(ET1, "ET");
  TileEdit[i] = copyEdit(Ed1, "Ed");
  FromLabel[i] = copyLabel(LF1, "LF");
  ToLabel[i] = copyLabel(LT1, "LT");
  TileLabel[i] = copyLabel(Ld1, "Ld");
  IncludeBox[i] = copyCheck(CBsw1, "CBsw");
  IncludeBox[i]->SetChecked(CBsw1->Checked());
  AutoSizeBox[i] = copyCheck(CBas1, "CBas");
  AutoSizeBox[i]->SetChecked(false);
  AutoSizeBox[i]->SetVisible(false);
  LogBox[i] = copyCheck(CBlg1, "CBlg");
  ComboBox* combo = Make<ComboBox>(page, "Cxf" + s);
  combo->SetStyle(ComboStyle::DropDownList);
  combo->SetBounds(Cxf1->Left(), Cxf1->Top(), Cxf1->Width(), Cxf1->Height());
  combo->SetTag(n);
  combo->Items().Assign(Cxf1->Items().All());
  combo->SetItemIndex(3);
  combo->SetVisible(Cxf1->Visible());  // a page made later is shown as page 1 is
  ScaleCombo[i] = combo;
  return n;
}

// True only for an existing page whose tab is visible; X, at 0, is never a page.
bool TGrfParaDlg::PageShown(int k) const {
  if (k < 1 || k > ChartYAxisCount) return false;
  const TabSheet* s = Sheet[static_cast<std::size_t>(k)];
  return s && s->TabVisible();
}

// Seconds per selected X unit: Sec 1, Min 60, Hour 3600. It is 1 whenever the list is hidden, so a
// plain X axis is never scaled.
int TGrfParaDlg::TimeUnit() const {
  if (!CBxTime->Visible()) return 1;
  const int i = CBxTime->ItemIndex();
  return i == 2 ? 3600 : i == 1 ? 60 : 1;
}

// Writes axis k into its controls: 1..ChartYAxisCount for Y pages and 0 for X; any other k is
// ignored.
void TGrfParaDlg::LoadAxisPage(int k, const ChartAxis& axis) {
  auto text = [](double v) { return FloatToTextF(v, 8, 2); };
  if (k >= 1 && k <= ChartYAxisCount) {
    const std::size_t i = static_cast<std::size_t>(k);
    // A missing page is built only for an included axis; an excluded axis without a page is left
    // without controls.
    if (!Sheet[i] && axis.include) BuildAxisPage(k);
    if (!Sheet[i]) return;
    Sheet[i]->SetCaption(axis.name);
    // Log axes hold natural logs, so exp restores the shown value: a stored 4.605 shows as about
    // 100.
    FromEdit[i]->SetText(text(axis.log ? std::exp(axis.from) : axis.from));
    ToEdit[i]->SetText(text(axis.log ? std::exp(axis.to) : axis.to));
    TileEdit[i]->SetText(std::to_string(axis.tiles));
    IncludeBox[i]->SetChecked(axis.include);
    LogBox[i]->SetChecked(axis.log);
    ComboBox* combo = ScaleCombo[i];
    if (combo && combo->Visible()) {
      // Maps the stored exponent back to an item: -9 gives 0, 0 gives 3 and 9 gives 6. An exponent
      // beyond these items falls back to x 1.
      const int j = AxisScaleExponent[i] / 3;
      if (j < -3) combo->SetItemIndex(3);
      else if (j + 3 < combo->Items().Count()) combo->SetItemIndex(j + 3);
      else combo->SetItemIndex(3);
    }
    return;
  }
  if (k != 0) return;
  GBX->SetCaption(axis.name);
  CBlX->SetChecked(axis.log);
  if (axis.log) {
    EFX->SetText(text(std::exp(axis.from)));
    ETX->SetText(text(std::exp(axis.to)));
  } else {
    // Linear X values are shown in the chosen time unit: to = 7200 with Hour selected shows 2.
    const int u = TimeUnit();
    EFX->SetText(text(axis.from / u));
    ETX->SetText(text(axis.to / u));
  }
  EdX->SetText(std::to_string(axis.tiles));
}

// Caption used in messages: the X group's caption for 0, the page's caption otherwise, and empty
// for an unbuilt page.
std::string TGrfParaDlg::PageName(int k) const {
  if (k == 0) return GBX->Caption();
  const TabSheet* s = Sheet[static_cast<std::size_t>(k)];
  return s ? s->Caption() : std::string();
}

// Posts a critical log line of the form page:  label=text  message and clears ValidFlag, which is
// how ValidateAxisPage learns the page failed.
void TGrfParaDlg::Report(int k, Label* label, Edit* edit, const std::string& message) {
  PostLogMessage(LevelCritical, AxisValueIrregularId,
                 PageName(k) + ":  " + (label ? label->Caption() : std::string()) + "=" + edit->Text() + "  " + message);
  ValidFlag = false;
}

// Reads page k back into axis, all or nothing: the axis is written only if ValidFlag is still true
// at the end. ValidFlag must be true on entry, and this method never sets it back. After any
// Report, this call and later ones leave their axes alone until the caller resets it.
void TGrfParaDlg::ValidateAxisPage(int k, ChartAxis& axis) {
  if (k < 0 || k > ChartYAxisCount) return;
  const std::size_t i = static_cast<std::size_t>(k);
  if (k > 0 && !Sheet[i]) return;
  Edit* ef = FromEdit[i];
  Edit* et = ToEdit[i];
  Edit* ed = TileEdit[i];
  long double from = 0, to = 0;
  int tiles = 0;
  if (!TryTextToFloat(ef->Text(), from)) Report(k, FromLabel[i], ef, "irregular !");
  if (!TryTextToFloat(et->Text(), to)) Report(k, ToLabel[i], et, "irregular !");
  if (!TryTextToInt(ed->Text(), tiles)) Report(k, TileLabel[i], ed, "irregular !");
  // Range checks run only on parsed values, so one bad entry gives one message rather than
  // follow-on ones.
  if (ValidFlag) {
    // 1000 tiles at most: the labels and grid lines are drawn one by one.
    if (tiles <= 0) Report(k, TileLabel[i], ed, "<1  irregular !");
    else if (tiles > 1000) Report(k, TileLabel[i], ed, ">1000  irregular !");
    if (from >= to) Report(k, FromLabel[i], ef, ">= " + et->Text());
  }
  const bool log = LogBox[i] && LogBox[i]->Checked();
  // Log axes need both ends above zero and are then kept as natural logs, so 100 becomes 4.605.
  if (ValidFlag && log) {
    if (from <= 0) Report(k, FromLabel[i], ef, "<0  (log) irregular !");
    if (to <= 0) Report(k, ToLabel[i], et, "<0  (log) irregular !");
    if (ValidFlag) {
      from = std::log(from);
      to = std::log(to);
    }
  }
  if (!ValidFlag) return;
  // Only Y axes carry an include flag; X's is left untouched.
  if (k > 0) axis.include = IncludeBox[i]->Checked();
  axis.log = log;
  axis.tiles = tiles;
  axis.from = static_cast<double>(from);
  axis.to = static_cast<double>(to);
  if (k > 0) {
    const ComboBox* combo = ScaleCombo[i];
    if (combo && combo->Visible()) {
      // No selection counts as x 1. Item 4 (x 1 000) gives exponent 3 and AxisScaleFactor 1000.
      const int item = combo->ItemIndex() >= 0 ? combo->ItemIndex() : 3;
      AxisScaleExponent[i] = 3 * item - 9;
    } else {
      AxisScaleExponent[i] = 0;
    }
    AxisScaleFactor[i] = std::pow(10.0, AxisScaleExponent[i]);
  }
}

// Fits axis k to the range AutoSizeAxes last gathered for it.
void TGrfParaDlg::FitAxisToData(int k) {
  if (k < 0 || k > ChartYAxisCount) return;
  FitAxisToRange(k, DataMin[static_cast<std::size_t>(k)], DataMax[static_cast<std::size_t>(k)]);
}

// Fits one axis to lo..hi and writes the result to both the window's axis and the page's edits. It
// acts only on an auto-sized axis. For Y that means a shown page with a visible, checked Auto Size
// box and an included axis; for X, a visible, checked Cbas0.
void TGrfParaDlg::FitAxisToRange(int k, double lo, double hi) {
  if (!GrfWnd || k < 0 || k > ChartYAxisCount) return;
  const std::size_t i = static_cast<std::size_t>(k);
  TGrfWnd& w = *GrfWnd;
  // An axis the chart draws (its include flag, not the page's box, which shows it only after
  // the next load: the chart variables include an axis and fit it before that).
  if (k > 0) {
    if (!PageShown(k) || !AutoSizeBox[i]->Visible() || !AutoSizeBox[i]->Checked() || !w.Axis[i].include) return;
  } else if (!Cbas0->Checked() || !Cbas0->Visible()) {
    return;
  }
  ChartAxis& axis = w.Axis[i];
  // As many steps as the plot has room to label.
  const int budget = w.TileBudget(k, lo, hi);
  // With the current axis passed as start, a fit that cannot be made leaves the axis as it was.
  // That happens for non-finite data, or for a log axis whose data reach zero or below.
  const AxisFit fit = FitAxisRange(axis.log, hi, lo, AxisFit{axis.from, axis.to, axis.tiles}, budget);
  axis.from = fit.from;
  axis.to = fit.to;
  // AxisRange holds to - from in the axis's own units, which for a log axis are natural logs.
  w.AxisRange[i] = axis.to - axis.from;
  // A non-positive count from the fit leaves the old tile count in place.
  if (fit.tiles > 0) axis.tiles = fit.tiles;
  w.FitBudget[i] = budget;
  w.FitData[i] = {lo, hi};
  w.FitResult[i] = AxisFit{axis.from, axis.to, axis.tiles};
  // The edits show log ends through exp, as LoadAxisPage does.
  FromEdit[i]->SetText(FloatToShortText(axis.log ? std::exp(axis.from) : axis.from));
  ToEdit[i]->SetText(FloatToShortText(axis.log ? std::exp(axis.to) : axis.to));
  TileEdit[i]->SetText(std::to_string(axis.tiles));
}

// Scans rows from 1 on; each assigned column's parseable cells widen the min and max of that
// column's axis. Then the X time axis and each auto-sized axis with data are fitted, and the
// window is updated.
void TGrfParaDlg::AutoSizeAxes(const StringGrid& grid) {
  // One record is enough: an axis without spread gets a span around its value.
  if (!GrfWnd || grid.RowCount() < 2) return;
  SeriesAssignmentTable& a = SeriesAssignment;
  // Entries 0 through count inclusive are read, with count clamped to the series limit.
  a.count = std::clamp(a.count, 0, ChartSeriesCount);
  DataMin.fill(0);
  DataMax.fill(0);
  // Reset on each call, so an axis with no numbers this time is not fitted from an older range.
  DataFound.fill(false);
  for (int e = 0; e <= a.count; ++e) {
    const int c = a.column[static_cast<std::size_t>(e)];
    if (c < 0 || c >= grid.ColCount() || c >= ChartColumnCount) continue;
    const int k = a.axisOfColumn[static_cast<std::size_t>(c)];
    if (k < 0 || k > ChartYAxisCount) continue;
    const std::size_t i = static_cast<std::size_t>(k);
    const bool log = GrfWnd->Axis[i].log;
    for (int r = 1; r < grid.RowCount(); ++r) {
      // An empty cell (a separator row, a value not computed) holds no number.
      const std::string text = Trim(grid.Cells(c, r));
      long double v = 0;
      if (text.empty() || !TryTextToFloat(text, v)) continue;
      // A log axis skips values at or below zero so its range stays fittable in decades.
      if (log && !(v > 0)) continue;
      const double d = static_cast<double>(v);
      if (!DataFound[i]) {
        DataMin[i] = DataMax[i] = d;
        DataFound[i] = true;
      } else {
        DataMin[i] = std::min(DataMin[i], d);
        DataMax[i] = std::max(DataMax[i], d);
      }
    }
  }
  const bool timeAxis = CBxTime->Visible();
  if (DataFound[0] && Cbas0->Checked() && timeAxis) {
    // A time X range is rounded out to whole numbers before FitTimeAxis: 12.3..97.8 becomes
    // 12..98.
    DataMin[0] = std::floor(DataMin[0]);
    DataMax[0] = std::ceil(DataMax[0]);
    FitTimeAxis(DataMax[0], DataMin[0]);
  }
  for (int k = 0; k <= ChartYAxisCount; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    if (!DataFound[i]) continue;
    if (k == 0) {
      // X goes through the round-step fit only when it is not a time axis; the time case was
      // handled above.
      if (!timeAxis && Cbas0->Checked()) FitAxisToData(0);
    } else if (PageShown(k) && AutoSizeBox[i]->Checked()) {
      FitAxisToData(k);
    }
  }
  // Hands over to the window's update handler after all axes are fitted.
  GrfWnd->MnuUpdateClick(nullptr);
}

// Sets the X range to the data's min..max without rounding to steps. When xTime is nonzero, the
// axis starts at 0 at the time origin and runs in units of OneSecond, shown in the chosen unit.
// With Min selected, a to of 5400 shows as 90.
void TGrfParaDlg::FitTimeAxis(double max, double min) {
  if (!GrfWnd || !Cbas0->Checked() || !Cbas0->Visible()) return;
  TGrfWnd& w = *GrfWnd;
  ChartAxis& x = w.Axis[0];
  if (w.xTime != 0) {
    // Same mapping as TimeUnit, but read without its visibility check.
    const int i = CBxTime->ItemIndex();
    const int u = i == 1 ? 60 : i == 2 ? 3600 : 1;
    // The origin must be set first, since the next lines read TimeOrigin back.
    w.SetTimeOrigin(min);
    x.from = 0;
    x.to = (max - w.TimeOrigin) / w.OneSecond;
    w.AxisRange[0] = (max - min) / w.OneSecond;
    EFX->SetText(FloatToTextF(x.from / u, 8, 2));
    ETX->SetText(FloatToTextF(x.to / u, 8, 2));
  } else {
    x.from = min;
    x.to = max;
    w.AxisRange[0] = max - min;
    EFX->SetText(FloatToShortText(x.from));
    ETX->SetText(FloatToShortText(x.to));
  }
}

void TGrfParaDlg::BtnAcceptClick(Component*) {
  // GrfParaDlgData on the window handles the accept; the hook then gets the window's auto-size
  // state, or false when there is no window.
  if (GrfWnd) GrfWnd->GrfParaDlgData();
  if (AutoSizeChangedHook) AutoSizeChangedHook(GrfWnd && GrfWnd->AutoSize());
}

void TGrfParaDlg::BtnCloseClick(Component*) {
  ValidFlag = false;
  Close();
}

// Centres the buttons. With Definition shown, they sit at a quarter, half and three quarters of
// the width; otherwise Accept and Close sit one button width apart about the centre. For width 320
// and 75-wide buttons, Accept goes to 48 and Close to 197.
void TGrfParaDlg::FormResize() {
  const int w = Width();  // the button panel spans the dialog
  const int bw = BtnAccept->Width();
  if (ButtonDef->Visible()) {
    BtnAccept->SetLeft(w / 4 - bw / 2);
    ButtonDef->SetLeft(w / 2 - bw / 2);
    BtnClose->SetLeft(3 * w / 4 - bw / 2);
  } else {
    BtnAccept->SetLeft(w / 2 - bw / 2 - bw);
    BtnClose->SetLeft(w / 2 + bw / 2);
  }
}

void TGrfParaDlg::GBXMouseMove(ShiftState, int, int y) {
  // Only the top 18 pixels, the caption strip, arm the rename, and every move re-evaluates it.
  RenameArmed = y >= 0 && y < 18;
  StatusBar1->SetSimpleText(RenameArmed ? "Rename with: Mouse Left Double Click" : "");
}

namespace {

// Measures text in the given font on the canvas of a throwaway 1 x 1 picture.
int TextWidthOf(const FontInfo& font, const std::string& text) {
  Picture scratch(1, 1);
  Canvas& c = scratch.GetCanvas();
  c.Font = font;
  return c.TextWidth(text);
}

}  // namespace

void TGrfParaDlg::GBXDblClick() {
  if (!RenameArmed) return;
  EditRN->SetText(GBX->Caption());
  // The editor sits over the caption and is 16 pixels wider than its text.
  EditRN->SetBounds(4, 2, TextWidthOf(Font(), GBX->Caption()) + 16, EditRN->Height());
  EditRN->SetVisible(true);
  EditRN->SetFocus();
}

void TGrfParaDlg::EditRNChange() {
  // Keeps the editor 16 pixels wider than its text while typing.
  EditRN->SetWidth(TextWidthOf(Font(), EditRN->Text()) + 16);
}

void TGrfParaDlg::EditRNKeyDown(int& key) {
  // Escape disarms before hiding, so the exit handler, which renames only while armed, leaves the
  // caption as it was; setting key to 0 consumes the key.
  if (key == Key::Escape) {
    key = 0;
    RenameArmed = false;
    EditRN->SetVisible(false);
  } else if (key == Key::Enter) {
    key = 0;
    // Enter applies the rename directly while still armed. EditRNExit then disarms, so a later
    // exit event does not apply it again.
    EditRN->SetVisible(false);
    EditRNExit();
  }
}

// Only while armed does this copy the edited text to the group caption and the X axis name and
// refresh the window; the editor is hidden in every case.
void TGrfParaDlg::EditRNExit() {
  if (RenameArmed) {
    RenameArmed = false;
    GBX->SetCaption(EditRN->Text());
    if (GrfWnd) {
      GrfWnd->Axis[0].name = EditRN->Text();
      GrfWnd->MnuUpdateClick(nullptr);
    }
  }
  EditRN->SetVisible(false);
}

}  // namespace quorel
