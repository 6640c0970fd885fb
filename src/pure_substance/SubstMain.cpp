/*
 * Builds the pure-substance table window and computes its rows. The constructor makes the menus,
 * panel, grid and status bar and binds their events; ButtonUpdateClick resets a run's state in
 * StartRun, then runs a batch or RangeRun. RangeRun corrects the range edits, plans the variable's
 * values, finds the datasets through LookUpSubstance, and for each value lets EvaluateTableRow
 * choose a phase before WriteRow or WriteBeyondDataRow fills a grid row. The rows share the
 * globals PhaseDatasets, PhaseResults, SelectedDataset and SelectedResult, and grid cells are
 * reached through TableColumnIndex.
 */
#include "pure_substance/SubstMain.h"

#include <algorithm>
#include <cmath>

#include "platform/Services.h"
#include "pure_substance/MdiMain.h"
#include "pure_substance/SubstSel.h"
#include "shared/AplMsg.h"
#include "shared/AplStgs.h"
#include "shared/GridTools.h"
#include "shared/Info.h"
#include "shared/PTools.h"
#include "shared/Periodica.h"
#include "shared/TDynOprt.h"

namespace quorel {

// Maps a logical column to its grid column. TableCell and SetTableCell address a logical column at
// the grid column stored here, so headers and values still land right after the user drags
// columns. It starts as the identity, and ResetColumnOrder moves the grid back to it.
std::array<int, SubstanceColumnCount> TableColumnIndex = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
// The values of the phase EvaluateTableRow chose for the current row; WriteResultCells reads them,
// scaled by the unit factors. A row without a phase leaves it zeroed.
PropertyResult SelectedResult;
// Optional callbacks into the chart; each use in this file first checks that the callback is set,
// so without a chart the window runs on its own.
SubstanceChartLink SubstanceChart;
// The routines that read and write the window's settings; ReadThroughSubstanceSlot and
// WriteThroughSubstanceSlot return false while a slot is empty.
SubstanceFileRoutine SubstanceFileReader;
SubstanceFileRoutine SubstanceFileWriter;
// The table window: set in the constructor and cleared in the destructor only while it still
// points at that window; RecalculateFromSelection reaches the window through it.
TPSubstWnd* PSubstWnd = nullptr;

namespace {

// Data rows of one run (the header row is the grid's row 0).
constexpr int MaxDataRows = MaxSubstanceTableRows - 1;

// One-time notes of a run (indices into OnceFlags).
enum OnceNote : int {
  // Each value indexes OnceFlags: RangeRun sets every flag before its rows, and a note is posted
  // only while its flag is still set, so each kind of note appears at most once per run.
  NoteSolidTc = 0,
  NoteSolidRange = 1,
  NoteLiquidTc = 2,
  NoteLiquidRange = 3,
  NoteGasRange = 4,
  NoteAnyRange = 5,
  // Read and cleared by VleWarning.
  NoteVle = 6,
};

// The headers FormCreate writes into row 0 before any run; SetTableHeaders later replaces them
// with headers in the chosen units.
const char* const kCreationHeaders[SubstanceColumnCount] = {
    "Phase", " T [ C ]", " Cp [ J/mol K ]", " H [ J/mol ]", " S [ J/mol K ]", " G [ J/mol ]",
    " Z [ - ]", " V [ m\xB3/mol ]", " Hr [ J/mol ]", " Sr [ J/mol K ]", " Gr [ J/mol ]"};

// Drops only space characters, so "H2 O" becomes "H2O"; tabs stay.
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// An empty tail gives true; a tail longer than the text gives false before compare could start
// outside the text.
bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Name and phase of a substance key. "(u)" (phase not given) is one of the phase parts the
// window offers, so "H2O(u)" gives H2O and "(u)" as "H2O" does.
bool SplitSubstanceKey(const std::string& key, std::string& name, std::string& phase) {
  // The size check keeps a bare "(u)" from giving an empty name. For "H2O(u)" the name is "H2O"
  // after trimming and the phase "(u)".
  if (key.size() > 3 && EndsWith(key, "(u)")) {
    name = Trim(std::string_view(key).substr(0, key.size() - 3));
    phase = "(u)";
    return !name.empty();
  }
  // Every other key, and "(u)" alone, is split by SplitNamePhase.
  return SplitNamePhase(key, name, phase);
}

// With no Behaviour window, or no extrapolation box in it, extrapolation counts as allowed;
// CBexClick keeps that box in step with the window's own CBex.
bool ExtrapolationBoxChecked() {
  return !TDynOprtWnd || !TDynOprtWnd->CBExtrapolation || TDynOprtWnd->CBExtrapolation->Checked();
}

// The second character of a phase key ("g" of "(g)") to its PhaseDatasets slot; 'u' and any other
// letter give -1, which callers treat as no single phase.
int PhaseSlotOfCode(char code) {
  switch (code) {
    case 'g': return PhaseGas;
    case 'l': return PhaseLiquid;
    case 's': return PhaseSolid;
    default: return -1;
  }
}

// The dataset's reference text from the Behaviour window, empty without that window.
std::string ReferencesOf(int row) {
  return TDynOprtWnd ? TDynOprtWnd->ReferenceText(row) : std::string();
}

}  // namespace

void ResetColumnOrder(platform::StringGrid* grid) {
  // Logical columns 0..i-1 stand in their places; the one that belongs to place i lies to its
  // right and comes back, the columns between move one place on.
  for (int i = 0; grid && i < SubstanceColumnCount; ++i) {
    // A column whose place is left of i has been handled, and one beyond the grid's column count
    // cannot be moved; both are skipped.
    const int at = TableColumnIndex[i];
    if (at == i || at < i || at >= grid->ColCount()) continue;
    // Example: with logical 1 at grid 2 and logical 2 at grid 1, i = 1 moves grid column 2 to
    // place 1; logical 2, at 1, is shifted to 2 by the loop below, and logical 1 is set to 1.
    grid->MoveColumn(at, i);
    // Every column between place i and the old place moves one place right with the MoveColumn, so
    // the mapping is updated to match.
    for (int& g : TableColumnIndex)
      if (g >= i && g < at) ++g;
    TableColumnIndex[i] = i;
  }
  // Whatever the loop could not move, the mapping ends as the identity, also when no grid is
  // given.
  for (int i = 0; i < SubstanceColumnCount; ++i) TableColumnIndex[i] = i;
}

// False when no reader is set or the reader fails.
bool ReadThroughSubstanceSlot(TPSubstWnd& window, const std::string& path) {
  return SubstanceFileReader && SubstanceFileReader(window, path);
}

// False when no writer is set or the writer fails; FormCloseQuery and MnuSaveNowClick take false
// as not saved.
bool WriteThroughSubstanceSlot(TPSubstWnd& window, const std::string& path) {
  return SubstanceFileWriter && SubstanceFileWriter(window, path);
}

// Returns start, start + step, ... up to end, at most limit values, with 298.15 inserted once when
// asked. A step of 0 or below, or an end not above the start, gives the start alone. RangeRun
// passes one more than the table's data rows, so a longer plan shows that the range was cut.
std::vector<double> RunVariablePlan(double start, double step, double end, bool insert25C, int limit) {
  std::vector<double> plan;
  // A limit below 1 gives no values at all.
  if (limit < 1) return plan;
  // Grid points 0..last. The quotient may be huge or infinite (a tiny step, a far end): it is
  // compared with the limit before it becomes an integer.
  long long last = 0;
  // Only a positive step towards a higher end gives more than the start.
  if (step > 0 && end > start) {
    const double steps = (end - start) / step;
    // The small margin keeps an end that the division misses by rounding: (573.15 - 298.15) / 25
    // may come out just under 11, and without the margin the 573.15 row would be lost. The margin
    // grows with the quotient so it stays relative.
    const double lastPoint = std::floor(steps + 1e-9 * std::max(1.0, steps));
    // Example: start 298.15, step 25, end 573.15 give last 11 and so 12 values; a step of 1e-300
    // gives a huge quotient, which becomes the limit here without an integer overflow.
    last = lastPoint < double(limit) ? static_cast<long long>(lastPoint) : limit;
  }
  // 298.15 K goes after the grid temperature below it when the next grid temperature lies
  // above it and the run reaches it.
  bool insert = insert25C && std::round(100 * end) >= 29815;
  // The loop ends at the last grid point or at limit values, whichever comes first; an inserted
  // 298.15 counts toward the limit.
  for (long long k = 0; k <= last && int(plan.size()) < limit; ++k) {
    const double value = start + double(k) * step;
    plan.push_back(value);
    // Values are compared in hundredths of a kelvin. Example: start 273.15, step 50: 27315 < 29815
    // and the next, 32315, is at least 29816, so 298.15 follows 273.15. A grid point at 298.15
    // itself rounds to 29815 and fails the first test, and the point before it fails the second,
    // so 298.15 is never doubled.
    if (insert && int(plan.size()) < limit && std::round(100 * value) < 29815 &&
        std::round(100 * (value + step)) >= 29816) {
      // At most one insertion per plan.
      insert = false;
      plan.push_back(298.15);
    }
  }
  return plan;
}

// ---------------------------------------------------------------------------------------------
// Window

TPSubstWnd::TPSubstWnd(platform::Component* owner) : platform::Form(owner, "PSubstWnd") {
  using namespace platform;
  SetCaption("Table");
  // The window lives in the frame's client area as an MDI child.
  SetFormStyle(FormStyle::MDIChild);
  SetBounds(0, 0, 1100, 420);

  // The menus open from the tool bar's buttons below (ToolBar1): the window shows no menu
  // bar of its own besides them.
  MainMenu1 = Make<MainMenu>(this, "MainMenu1");
  // These menus are not shown as a bar; the tool buttons below open them.
  MnuTableMenu = MainMenu1->Add("MnuTableMenu", "Table");
  MnuUpdate = MnuTableMenu->Add("MnuUpdate", "Update");
  MnuBatchCalculation = MnuTableMenu->Add("MnuBatchCalculation", "Batch Calculation");
  MnuSave = MnuTableMenu->Add("MnuSave", "Save");
  MnuOpen = MnuTableMenu->Add("MnuOpen", "Open");
  MnuToMsExcel = MnuTableMenu->Add("MnuToMsExcel", "To MS Excel");
  MnuEditMenu = MainMenu1->Add("MnuEditMenu", "Edit");
  MnuSelectAll = MnuEditMenu->Add("MnuSelectAll", "Select all");
  MnuCopy = MnuEditMenu->Add("MnuCopy", "Copy");
  // MnuCopy and PopCopy share MnuCopyClick and differ only in tag, 1 here and 0 on PopCopy.
  MnuCopy->SetTag(1);
  MnuCopyMode = MnuEditMenu->Add("MnuCopyMode", "Copy Mode");
  MnuCopyModeText = MnuCopyMode->Add("MnuCopyModeText", "Text and Tab");
  // Text copy is checked at creation; the Edit menu's OnClick resets both checks from the
  // toolkit's flag each time it opens.
  MnuCopyModeText->SetChecked(true);
  MnuCopyModeHtml = MnuCopyMode->Add("MnuCopyModeHtml", "HTML");
  MnuCopyModeHtml->SetTag(1);
  MnuSystemMenu = MainMenu1->Add("MnuSystemMenu", "System");
  MnuBehaviour = MnuSystemMenu->Add("MnuBehaviour", "Behaviour");
  MnuSelect = MnuSystemMenu->Add("MnuSelect", "Select from Database");
  MnuGraphic = MnuSystemMenu->Add("MnuGraphic", "Graphic");
  MnuTemperature = MnuSystemMenu->Add("MnuTemperature", "Temperature");
  MnuTempC = MnuTemperature->Add("MnuTempC", "[ C ]");
  // TemperatureClick takes a sender with tag 1 as Celsius and any other tag as kelvin.
  MnuTempC->SetTag(1);
  MnuTempC->SetChecked(true);
  MnuTempK = MnuTemperature->Add("MnuTempK", "[ K ]");
  MnuTempK->SetTag(0);
  MnuEnergy = MnuSystemMenu->Add("MnuEnergy", "Energy");
  MnuEJ = MnuEnergy->Add("MnuEJ", "[ J ]");
  // MnuEJClick sets EnergyFactor to 1 / tag: J keeps values, kJ divides by 1000, so H = 5000 J/mol
  // shows as 5.
  MnuEJ->SetTag(1);
  MnuEJ->SetChecked(true);
  MnuEkJ = MnuEnergy->Add("MnuEkJ", "[ kJ ]");
  MnuEkJ->SetTag(1000);
  MnuMass = MnuSystemMenu->Add("MnuMass", "Mass");
  MnuMol = MnuMass->Add("MnuMol", "[ mol ]");
  // The mass items' tags only say which item to check in MnuMassClick; TakeSelectedSubstance
  // derives the factor from the checks.
  MnuMol->SetTag(0);
  MnuGram = MnuMass->Add("MnuGram", "[ g ]");
  MnuGram->SetTag(1);
  MnuKg = MnuMass->Add("MnuKg", "[ kg ]");
  MnuKg->SetTag(2);
  MnuVolume = MnuSystemMenu->Add("MnuVolume", "Volume");
  MnuVol = MnuVolume->Add("MnuVol", "V");
  // MnuVolClick reads tag 0 as V and tag 1 as 1/V.
  MnuVol->SetTag(0);
  MnuVol->SetChecked(true);
  MnuVolInv = MnuVolume->Add("MnuVolInv", "1/V");
  MnuVolInv->SetTag(1);
  // In a range run this is a check that adds 298.15 K to the planned temperatures; with a
  // temperature edit or batch cell focused it writes 25 C there instead.
  MnuInsert25 = MnuSystemMenu->Add("MnuInsert25", "Insert 25C (298.15K)");
  MnuSettingsMenu = MainMenu1->Add("MnuSettingsMenu", "Settings");
  MnuFont = MnuSettingsMenu->Add("MnuFont", "Font");
  MnuColor = MnuSettingsMenu->Add("MnuColor", "Table Color");
  MnuColMove = MnuSettingsMenu->Add("MnuColMove", "Col. Move Enable");
  MnuSaveNow = MnuSettingsMenu->Add("MnuSaveNow", "Save Now");
  // Hidden, but MnuSaveNowClick still serves FormCloseQuery.
  MnuSaveNow->SetVisible(false);
  MnuSaveByExit = MnuSettingsMenu->Add("MnuSaveByExit", "Save by Exit");
  MnuSaveByExit->SetVisible(false);
  MnuInfoMenu = MainMenu1->Add("MnuInfoMenu", "Information");
  MenHelp = MnuInfoMenu->Add("MenHelp", "Help");
  MnuMessage = MnuInfoMenu->Add("MnuMessage", "Messages");
  MnuAbout = MnuInfoMenu->Add("MnuAbout", "About");

  ToolBar1 = Make<ToolBar>(this, "ToolBar1");
  ToolBar1->SetAlign(Align::Top);
  ToolBar1->SetBounds(0, 0, 960, 22);
  ToolBar1->SetShowCaptions(true);
  ToolBar1->SetButtonSize(60, 20);
  ToolBtnTable = MakeToolButton(ToolBar1, "ToolBtnTable", "Table", "Table");
  ToolBtnEdit = MakeToolButton(ToolBar1, "ToolBtnEdit", "Edit", "Edit");
  ToolBtnSystem = MakeToolButton(ToolBar1, "ToolBtnSystem", "System", "System");
  ToolBtnSettings = MakeToolButton(ToolBar1, "ToolBtnSettings", "Settings", "Settings");
  ToolBtnInfo = MakeToolButton(ToolBar1, "ToolBtnInfo", "Information", "Information");
  // Each tool button drops down one of the menus above.
  ToolBtnTable->SetDropdownItem(MnuTableMenu);
  ToolBtnEdit->SetDropdownItem(MnuEditMenu);
  ToolBtnSystem->SetDropdownItem(MnuSystemMenu);
  ToolBtnSettings->SetDropdownItem(MnuSettingsMenu);
  ToolBtnInfo->SetDropdownItem(MnuInfoMenu);

  PopupGrid = Make<PopupMenu>(this, "PopupGrid");
  PopSelectAll = PopupGrid->Add("PopSelectAll", "Select All");
  PopCopy = PopupGrid->Add("PopCopy", "Copy");
  PopCopy->SetTag(0);
  PopN1 = PopupGrid->AddSeparator("PopN1");
  PopPaste = PopupGrid->Add("PopPaste", "Paste");
  PopClearTable = PopupGrid->Add("PopClearTable", "Clear Table");
  // The separator and Paste are hidden in the grid's popup.
  PopN1->SetVisible(false);
  PopPaste->SetVisible(false);
  PopupEdit = Make<PopupMenu>(this, "PopupEdit");
  PopMnuConvers = PopupEdit->Add("PopMnuConvers", "Convert");
  PopMnuCopy = PopupEdit->Add("PopMnuCopy", "Copy");
  PopMnuPaste = PopupEdit->Add("PopMnuPaste", "Paste");
  PopupStatus = Make<PopupMenu>(this, "PopupStatus");
  CopySB = PopupStatus->Add("CopySB", "Copy");

  PanelTop = Make<Panel>(this, "PanelTop");
  PanelTop->SetAlign(Align::Top);
  PanelTop->SetBounds(0, 0, 960, 50);
  PanelTop->SetBevelOuter(BevelStyle::None);
  Label3 = Make<Label>(PanelTop, "Label3");
  Label3->SetCaption("Const.");
  Label3->SetBounds(224, 4, 56, 13);
  Label1 = Make<Label>(PanelTop, "Label1");
  Label1->SetCaption("T1 [ C ]");
  Label1->SetBounds(288, 4, 56, 13);
  Labeld = Make<Label>(PanelTop, "Labeld");
  Labeld->SetCaption("dT [ C ]");
  Labeld->SetBounds(352, 4, 56, 13);
  Label2 = Make<Label>(PanelTop, "Label2");
  Label2->SetCaption("T2 [ C ]");
  Label2->SetBounds(416, 4, 56, 13);
  CbxSubst = Make<ComboBox>(PanelTop, "CbxSubst");
  CbxSubst->SetBounds(8, 20, 120, 21);
  // Start-up inputs: CO2 at a constant 1 bar from 0 to 500 in steps of 25 in the displayed unit.
  CbxSubst->SetText("CO2");
  CbxTP = Make<ComboBox>(PanelTop, "CbxTP");
  // Item 0 holds the pressure constant and runs T; item 1 holds T and runs the pressure. Every
  // ItemIndex() == 1 test in this file means the pressure runs.
  CbxTP->SetStyle(ComboStyle::DropDownList);
  CbxTP->SetBounds(136, 20, 80, 21);
  CbxTP->Items().Add("P [bar]");
  CbxTP->Items().Add("T [ C ]");
  ETP = Make<Edit>(PanelTop, "ETP");
  ETP->SetBounds(224, 20, 56, 21);
  ETP->SetText("1");
  EditV1 = Make<Edit>(PanelTop, "EditV1");
  EditV1->SetBounds(288, 20, 56, 21);
  EditV1->SetText("0");
  EditdV = Make<Edit>(PanelTop, "EditdV");
  EditdV->SetBounds(352, 20, 56, 21);
  EditdV->SetText("25");
  EditV2 = Make<Edit>(PanelTop, "EditV2");
  EditV2->SetBounds(416, 20, 56, 21);
  EditV2->SetText("500");
  ButtonUpdate = Make<Button>(PanelTop, "ButtonUpdate");
  ButtonUpdate->SetCaption("Update");
  ButtonUpdate->SetBounds(480, 18, 75, 25);
  CBex = Make<CheckBox>(PanelTop, "CBex");
  CBex->SetCaption("Extrapolation");
  CBex->SetBounds(564, 22, 100, 17);
  // Extrapolation is on by default; CBexClick mirrors the box into the Behaviour window.
  CBex->SetChecked(true);

  StBar = Make<StatusBar>(this, "StBar");
  StBar->SetAlign(Align::Bottom);
  StBar->SetHeight(19);
  // Four panels: the dataset name, the molar mass, the composition and the description, as
  // TakeSelectedSubstance and RangeRun fill them.
  for (int w : {64, 128, 128, 128}) StBar->AddPanel(w);

  SGT = Make<StringGrid>(this, "SGT");
  SGT->SetAlign(Align::Client);
  SGT->SetColor(clWindow);
  SGT->SetPopupMenu(PopupGrid);
  StBar->SetPopupMenu(PopupStatus);
  // The constant's edit and the range edits share one popup; the tag tells them apart.
  ETP->SetTag(0);
  // Tag 1 marks the range edits and tag 0 the constant's edit, so the handlers of the shared
  // PopupEdit can tell them apart.
  for (Edit* e : {EditV1, EditdV, EditV2}) e->SetTag(1);
  for (Edit* e : {ETP, EditV1, EditdV, EditV2}) e->SetPopupMenu(PopupEdit);

  ButtonUpdate->OnClick = [this](Component* s) { ButtonUpdateClick(s); };
  // The button and the Table menu's Update run the same handler.
  MnuUpdate->OnClick = [this](Component* s) { ButtonUpdateClick(s); };
  CbxTP->OnChange = [this](Component* s) { CbxTPChange(s); };
  CBex->OnClick = [this](Component* s) { CBexClick(s); };
  for (MenuItem* item : {MnuTempC, MnuTempK}) item->OnClick = [this](Component* s) { TemperatureClick(s); };
  for (MenuItem* item : {MnuEJ, MnuEkJ}) item->OnClick = [this](Component* s) { MnuEJClick(s); };
  for (MenuItem* item : {MnuMol, MnuGram, MnuKg}) item->OnClick = [this](Component* s) { MnuMassClick(s); };
  for (MenuItem* item : {MnuVol, MnuVolInv}) item->OnClick = [this](Component* s) { MnuVolClick(s); };
  MnuInsert25->OnClick = [this](Component* s) { MnuInsert25Click(s); };
  MnuBehaviour->OnClick = [this](Component* s) { MnuBehaviourClick(s); };
  MnuSelect->OnClick = [this](Component* s) { MnuSelectClick(s); };
  MnuMessage->OnClick = [this](Component* s) { MnuMessageClick(s); };
  MnuAbout->OnClick = [this](Component* s) { MnuAboutClick(s); };
  MenHelp->OnClick = [this](Component* s) { MenHelpClick(s); };
  MnuSaveNow->OnClick = [this](Component* s) { MnuSaveNowClick(s); };
  MnuSave->OnClick = [this](Component* s) { MnuSaveClick(s); };
  MnuOpen->OnClick = [this](Component* s) { MnuOpenClick(s); };
  // This window's Save by Exit only toggles its own check; FormCloseQuery consults the frame's
  // item.
  MnuSaveByExit->OnClick = [this](Component*) { MnuSaveByExit->SetChecked(!MnuSaveByExit->Checked()); };
  // Enter in the key or a range edit runs the Update run.
  auto enterRuns = [this](Component*, int& key, ShiftState) {
    // Other keys pass through unchanged.
    if (key != Key::Enter) return;
    // Setting key to 0 consumes Enter so the edit does not handle it too.
    key = 0;
    ButtonUpdateClick(ButtonUpdate);
  };
  for (Component* c : std::initializer_list<Component*>{ETP, EditV1, EditdV, EditV2}) c->OnKeyDown = enterRuns;
  CbxSubst->OnKeyDown = [this](Component* s, int& key, ShiftState shift) { CbxSubstKeyDown(s, key, shift); };

  // Table commands.
  MnuBatchCalculation->OnClick = [this](Component* s) { MnuBatchCalculationClick(s); };
  MnuToMsExcel->OnClick = [this](Component* s) { MnuToMsExcelClick(s); };
  for (MenuItem* item : {MnuSelectAll, PopSelectAll}) item->OnClick = [this](Component* s) { MnuSelelectAllClick(s); };
  for (MenuItem* item : {MnuCopy, PopCopy}) item->OnClick = [this](Component* s) { MnuCopyClick(s); };
  for (MenuItem* item : {MnuCopyModeText, MnuCopyModeHtml})
    item->OnClick = [this](Component* s) { MnuCopyModeTextClick(s); };
  // The copy mode is the toolkit's flag, which the record table's Alt+H and the settings file
  // set too: the checks show it whenever the menu opens.
  MnuEditMenu->OnClick = [this](Component*) {
    // Read from the toolkit flag each time the menu opens, since other places change it.
    MnuCopyModeHtml->SetChecked(TableToolkit().HtmlCopyMode);
    MnuCopyModeText->SetChecked(!TableToolkit().HtmlCopyMode);
  };
  MnuFont->OnClick = [this](Component* s) { MnuFontClick(s); };
  MnuColor->OnClick = [this](Component* s) { MnuColorClick(s); };
  MnuColMove->OnClick = [this](Component* s) { MnuColMoveClick(s); };
  PopPaste->OnClick = [this](Component* s) { PopPasteClick(s); };
  PopClearTable->OnClick = [this](Component* s) { PopClearTableClick(s); };
  PopMnuConvers->OnClick = [this](Component* s) { PopMnuConversClick(s); };
  PopMnuCopy->OnClick = [this](Component* s) { PopMnuCopyClick(s); };
  PopMnuPaste->OnClick = [this](Component* s) { PopMnuPasteClick(s); };
  CopySB->OnClick = [this](Component* s) { CopySBClick(s); };
  SGT->OnSelectCell = [this](Component* s, int c, int r, bool& can) { SGTSelectCell(s, c, r, can); };
  SGT->OnColumnMoved = [this](Component* s, int from, int to) { SGTColumnMoved(s, from, to); };
  SGT->OnKeyDown = [this](Component* s, int& key, ShiftState shift) { SGTKeyDown(s, key, shift); };
  StBar->OnMouseMove = [this](Component* s, ShiftState shift, int x, int y) { StBarMouseMove(s, shift, x, y); };
  OnResize = [this](Component* s) { FormResize(s); };

  // Set before FormCreate and DoCreate run, so anything they reach through PSubstWnd finds this
  // window.
  PSubstWnd = this;
  FormCreate();
  DoCreate();
  Show();  // an MDI child is shown when it is made
}

TPSubstWnd::~TPSubstWnd() {
  // DoDestroy runs while PSubstWnd still names this window.
  DoDestroy();
  // A newer window that took the global keeps it.
  if (PSubstWnd == this) PSubstWnd = nullptr;
}

void TPSubstWnd::FormCreate() {
  using namespace platform;
  // Nothing calculated yet, and ErrorState stays -1 until the grid and headers exist; the unit
  // handlers rerun only at ErrorState 0.
  Calculated = false;
  ErrorState = -1;
  // Stored temperatures are kelvin: 298.15 K shows as 25 in Celsius.
  CurrentT = 298.15;
  ConstP = 1.0;
  T1 = 298.15;
  T2 = 573.0;
  dT = 25.0;
  P1 = 1.0;
  P2 = 2.0;
  dP = 0.1;
  // Values are scaled by EnergyFactor and AmountFactor; 1 keeps J and mol.
  EnergyFactor = 1.0;
  AmountFactor = 1.0;
  // Fixed rows are zeroed before the counts change and set to 1 only once two rows exist, leaving
  // one data row under the header.
  SGT->SetFixedCols(0);
  SGT->SetFixedRows(0);
  SGT->SetColCount(SubstanceColumnCount);
  SGT->SetRowCount(2);
  SGT->SetFixedRows(1);
  SGT->SetDefaultRowHeight(18);
  SGT->SetDefaultColWidth(86);
  // The phase column is narrower than the value columns.
  SGT->SetColWidths(0, 44);
  SGT->SetOptions(goDefaultOptions | goColSizing | goRangeSelect);
  CbxTP->SetItemIndex(0);
  // Writes at grid column c, which is logical column c since the mapping starts as the identity.
  for (int c = 0; c < SubstanceColumnCount; ++c) SGT->SetCells(c, 0, kCreationHeaders[c]);
  ResetColumnOrder();
  // Set-up is done; from here the unit handlers may rerun.
  ErrorState = 0;
  MnuMol->SetChecked(true);
  // Mol is the amount unit, C the temperature (checked in the constructor) and J the energy.
  for (MenuItem* item : {MnuGram, MnuKg, MnuTempK, MnuEkJ}) item->SetChecked(false);
  BatchMode = false;
}

// ---------------------------------------------------------------------------------------------
// Helpers

const std::string& TPSubstWnd::TableCell(int logicalColumn, int row) const {
  // The static string outlives the call, so an out-of-range logical column gets a valid empty
  // reference.
  static const std::string empty;
  if (logicalColumn < 0 || logicalColumn >= SubstanceColumnCount) return empty;
  return SGT->Cells(TableColumnIndex[logicalColumn], row);
}

void TPSubstWnd::SetTableCell(int logicalColumn, int row, std::string_view text) {
  // An out-of-range logical column is ignored.
  if (logicalColumn < 0 || logicalColumn >= SubstanceColumnCount) return;
  SGT->SetCells(TableColumnIndex[logicalColumn], row, text);
}

std::string TPSubstWnd::EquationName() const {
  // The Behaviour window's own caption of the selected equation wins; with no window, or an index
  // outside its list, EosCaption of EosType names it.
  if (TDynOprtWnd && TDynOprtWnd->RGgrl) {
    const int i = TDynOprtWnd->RGgrl->ItemIndex();
    if (i >= 0 && i < TDynOprtWnd->RGgrl->Items().Count()) return TDynOprtWnd->RGgrl->Items()[i];
  }
  return std::string(EosCaption(EosType));
}

std::string TPSubstWnd::EnergyUnit() const { return MnuEkJ->Checked() ? "kJ" : "J"; }

std::string TPSubstWnd::AmountUnit() const {
  // kg is tested before g, so the first checked item wins, and mol otherwise.
  if (MnuKg->Checked()) return "kg";
  if (MnuGram->Checked()) return "g";
  return "mol";
}

void TPSubstWnd::SetFrameStatus(int panel, const std::string& text) {
  // Without a frame these do nothing.
  if (MdiMainWnd) MdiMainWnd->StBar->SetPanelText(panel, text);
}

void TPSubstWnd::SetFrameCaption(const std::string& text) {
  if (MdiMainWnd) MdiMainWnd->SetCaption(text);
}

void TPSubstWnd::SetChartCaption(const std::string& text) {
  if (SubstanceChart.SetCaption) SubstanceChart.SetCaption(*this, text);
}

void TPSubstWnd::ShowSubstanceCaptions(const std::string& key) {
  // An empty key gives the program's general captions; otherwise the key goes into the application
  // title, the frame, the chart and this window.
  platform::Application().SetTitle(key.empty() ? "Quorel Pure Substance" : key + " - Pure Substance ");
  SetFrameCaption(key.empty() ? "Pure Substance" : "Pure Substance: " + key);
  SetChartCaption(key.empty() ? "Graphic [Pure Subsatance]" : "Graphic: " + key);
  SetCaption(key.empty() ? "Table" : key);
}

// ---------------------------------------------------------------------------------------------
// Range input, headers, finishing

bool ValidateRangeEdit(TPSubstWnd& window, platform::Edit* edit, const std::string& label, double& value) {
  // Surrounding blanks are trimmed; text that does not parse, or parses to infinity or NaN, fails.
  const std::string text = Trim(edit->Text());
  if (TryTextToDouble(text, value) && std::isfinite(value)) return true;
  // A failure leaves value 0, says "<label> is irregular !" in StatusText and the log, and sets
  // ErrorState 1 so the unit handlers stop rerunning.
  value = 0;
  window.StatusText = label + " is irregular !";
  PostLogMessage(LevelCritical, 591, window.StatusText);
  window.ErrorState = 1;
  return false;
}

void TPSubstWnd::SetBatchHeaders() {
  // In a batch the phase column holds each row's temperature and the variable column its pressure,
  // so they take the captions of CbxTP's temperature and pressure items.
  SetTableCell(ColPhase, 0, CbxTP->Items()[1]);
  SetTableCell(ColVariable, 0, CbxTP->Items()[0]);
}

void SetTableHeaders(TPSubstWnd& w) {
  // Example: kJ, g and Celsius give "Cp [kJ/g C]", "H [kJ/g]" and "S [kJ/g K]".
  const std::string E = w.EnergyUnit(), M = w.AmountUnit();
  const std::string t = w.MnuTempC->Checked() ? "C" : "K";
  if (w.BatchMode) {
    w.SetBatchHeaders();
  } else {
    w.SetTableCell(ColPhase, 0, "Phase");
    // With the temperature constant (item 1) the pressure runs, so the column shows P.
    w.SetTableCell(ColVariable, 0, w.CbxTP->ItemIndex() == 1 ? std::string("P [bar]") : "T [ " + t + " ]");
  }
  w.SetTableCell(ColCp, 0, "Cp [" + E + "/" + M + " " + t + "]");
  w.SetTableCell(ColH, 0, "H [" + E + "/" + M + "]");
  w.SetTableCell(ColS, 0, "S [" + E + "/" + M + " K]");
  w.SetTableCell(ColG, 0, "G [" + E + "/" + M + "]");
  w.SetTableCell(ColZ, 0, "Z [-]");
  w.SetTableCell(ColV, 0, w.MnuVolInv->Checked() ? "1/V [" + M + "/m\xB3]" : "V [m\xB3/" + M + "]");
  w.SetTableCell(ColHr, 0, "Hr[" + E + "/" + M + "]");
  w.SetTableCell(ColSr, 0, "Sr[" + E + "/" + M + " K]");
  w.SetTableCell(ColGr, 0, "Gr[" + E + "/" + M + "]");
  // The chart renames its axes after the table's new headers.
  if (SubstanceChart.HeadersChanged) SubstanceChart.HeadersChanged(w);
}

void FinishSubstanceCalculation(TPSubstWnd& w) {
  // ErrorState 1 or above blanks this window's caption and resets the chart's and frame's; panel 2
  // of the frame gets the status text in every case.
  if (w.ErrorState >= 1) {
    w.SetCaption("");
    if (SubstanceChart.SetCaption) SubstanceChart.SetCaption(w, "Graphic [Pure Subsatance]");
    if (MdiMainWnd) MdiMainWnd->SetCaption("Pure Substance");
  }
  if (MdiMainWnd) MdiMainWnd->StBar->SetPanelText(2, w.StatusText);
}

void RecalculateFromSelection() {
  // A null sender runs an ordinary Update.
  if (PSubstWnd) PSubstWnd->ButtonUpdateClick(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Datasets of the substance

void SubstanceDatasetInfo(TPSubstWnd& w) {
  // Lists every candidate dataset of the substance in the log, phase by phase, and gathers the
  // temperature intervals, molar mass, description and acentric factor. CombinedInterval only
  // takes phases whose PhaseEnabled flag is set, and LookUpSubstance calls this before it sets the
  // flags, so they are those of the previous run.
  w.RangeText.clear();
  w.CombinedInterval = {-1, -1};
  w.PhaseInterval = {-1, -1};
  w.MolarMassValue = -1;
  w.DescriptionText.clear();
  struct Pass {
    int slot;
    const char* key;
    const char* lineTag;
    const char* refTag;
    int lineId, summaryId;
  };
  // Per phase: its slot, the phase text to match, the tags of its log lines and the message IDs of
  // a dataset line and of the phase's summary. Solid comes first: its pass assigns
  // CombinedInterval, and liquid and gas can only widen it.
  const Pass passes[] = {
      {PhaseSolid, "(s)", " (s): ", "; Ref. ", 636, 643},
      {PhaseLiquid, "(l)", " (l): ", "; Ref. ", 664, 676},
      {PhaseGas, "(g)", " (g): ", "; Ref.:", 698, 710},
  };
  // A Tc or Pc of 0 or below is left out of the text.
  auto criticalParts = [](double Tc, double Pc) {
    std::string s;
    if (Tc > 0) s += "; Tc[K]=" + FloatToShortText(Tc);
    if (Pc > 0) s += "; Pc[bar]=" + FloatToShortText(Pc);
    return s;
  };
  for (const Pass& pass : passes) {
    // Reset per phase, so after the loop PhaseInterval holds only the gas pass's span; RangeRun
    // later rebuilds it.
    w.PhaseInterval = {-1, -1};
    double Tc = -1, Pc = -1;
    int count = 0;
    // CandidateList counts from 1.
    for (int i = 1; i <= CandidateList.Count(); ++i) {
      const int row = CandidateList.Row(i);
      if (DatasetTable.Text(row, FieldPhase) != pass.key) continue;
      ++count;
      const double tmin = DatasetTable.Value(row, FieldTmin), tmax = DatasetTable.Value(row, FieldTmax);
      // -1 marks an unset bound. Example: datasets at 200–300 K and 280–600 K give 200–600 K.
      if (w.PhaseInterval[0] < 0 || tmin < w.PhaseInterval[0]) w.PhaseInterval[0] = tmin;
      if (w.PhaseInterval[1] < 0 || tmax > w.PhaseInterval[1]) w.PhaseInterval[1] = tmax;
      const double dsTc = DatasetTable.Value(row, FieldTc), dsPc = DatasetTable.Value(row, FieldPc);
      // The summary names the first dataset's Tc and Pc.
      if (count == 1) {
        Tc = dsTc;
        Pc = dsPc;
      }
      std::string line = DatasetTable.Text(row, FieldName) + pass.lineTag + FloatToShortText(tmin) +
                         " < T[K] < " + FloatToShortText(tmax) + criticalParts(dsTc, dsPc);
      double omega = 0;
      // A dataset with a finite acentric factor overwrites the one before, so the last of them is
      // kept.
      if (TryParseDatasetValue(DatasetTable.Text(row, FieldOmega), omega) && std::isfinite(omega)) {
        line += "; w=" + FloatToShortText(omega);
        w.AcentricFactor = omega;
        w.AcentricFactorKnown = true;
      }
      line += pass.refTag + ReferencesOf(row);
      PostLogMessageUnique(LevelImportant, pass.lineId, line);
      // Description and molar mass come from the last dataset listed.
      w.DescriptionText = DatasetTable.Text(row, FieldDescription);
      w.MolarMassValue = MolarMass(DatasetTable.Text(row, FieldComposition));
    }
    // A single dataset needs no summary line.
    if (count > 1)
      PostLogMessage(LevelInfo, pass.summaryId,
                     w.SubstanceName + pass.lineTag + FloatToShortText(w.PhaseInterval[0]) + " < T[K] < " +
                         FloatToShortText(w.PhaseInterval[1]) + criticalParts(Tc, Pc));
    // The combined interval of the enabled phases (those of the previous run); a phase
    // without datasets leaves it as it is.
    if (count == 0 || !w.PhaseEnabled[pass.slot]) continue;
    if (pass.slot == PhaseSolid) {
      w.CombinedInterval = w.PhaseInterval;
    } else {
      if (w.CombinedInterval[0] < 0 || w.PhaseInterval[0] < w.CombinedInterval[0])
        w.CombinedInterval[0] = w.PhaseInterval[0];
      if (w.CombinedInterval[1] < 0 || w.PhaseInterval[1] > w.CombinedInterval[1])
        w.CombinedInterval[1] = w.PhaseInterval[1];
    }
  }
  // Posted only when some dataset gave a molar mass.
  if (w.MolarMassValue > -1) PostLogMessage(LevelInfo, 749, "M [g/mol]: " + FloatToShortText(w.MolarMassValue));
  // Both bounds in the display unit with the variable column's header between them: 200–600 K in
  // Celsius gives -73.15 and 326.85.
  if (w.CombinedInterval[0] > -1 && w.CombinedInterval[1] > -1)
    w.RangeText = FloatToShortText(w.CombinedInterval[0] - w.TemperatureOffset) + " <" +
                  w.ColumnHeader(ColVariable) + "< " +
                  FloatToShortText(w.CombinedInterval[1] - w.TemperatureOffset);
}

// ---------------------------------------------------------------------------------------------
// One row

int EvaluateTableRow(TPSubstWnd& w, char code, double P, double T) {
  // Computes the row at (P, T) for the phase code: 1, 2 or 3 for gas, liquid or solid, 0 when no
  // phase exists there, with NoPhaseReason naming why. 'u' lets every enabled phase compete. Sets
  // SelectedResult, SelectedDataset and SelectedDatasetRow for the chosen phase.
  const bool any = code == 'u';
  // A phase takes part only when the code asks for it and the run enabled it.
  std::array<bool, 3> wanted{};
  wanted[PhaseGas] = (code == 'g' || any) && w.PhaseEnabled[PhaseGas];
  wanted[PhaseLiquid] = (code == 'l' || any) && w.PhaseEnabled[PhaseLiquid];
  wanted[PhaseSolid] = (code == 's' || any) && w.PhaseEnabled[PhaseSolid];

  // Above its critical temperature a condensed phase does not exist; above the gas's Tc
  // nothing condenses.
  const DatasetRecord& solid = PhaseDatasets[PhaseSolid].Record;
  const DatasetRecord& liquid = PhaseDatasets[PhaseLiquid].Record;
  const DatasetRecord& gas = PhaseDatasets[PhaseGas].Record;
  // Why each phase the code asks for takes no part (none: it does); the first of gas, liquid,
  // solid names the row's reason when no phase is left.
  std::array<std::string, 3> why;
  // A reason marked here is already said by another note of the run, so NoteNoPhaseRow does not
  // list it again.
  std::array<bool, 3> whyNoted{};
  auto noDataset = [&](int p) { why[p] = "no dataset of " + w.SubstanceName + " " + std::string(SubstancePhaseKeys[p]); };
  auto aboveTc = [&](int p, const DatasetRecord& r) {
    why[p] = r.Name + " " + std::string(SubstancePhaseKeys[p]) + " lies above its Tc = " + FloatToShortText(r.Tc) + " K";
    // For 'u' the reason goes into the row list; for a single phase the run's own note names it.
    whyNoted[p] = !any;  // the range run's note of a (l) or (s) run names it
  };
  // Phases the code asks for but the run did not enable get their reason first: above their
  // dataset's Tc, or no dataset.
  for (int p = 0; p < 3; ++p) {
    if (wanted[p] || !(any || PhaseSlotOfCode(code) == p)) continue;
    const DatasetRecord& r = PhaseDatasets[p].Record;
    if (PhaseDatasets[p].Row > 0 && r.Tc > 0 && T > r.Tc)
      aboveTc(p, r);  // a solid left out for the rest of the run
    else
      noDataset(p);
  }
  // Example: with a solid Tc of 300 K, a row at 310 K drops the solid.
  if (wanted[PhaseSolid] && solid.Tc > 0 && T > solid.Tc) {
    aboveTc(PhaseSolid, solid);
    wanted[PhaseSolid] = false;
    // A range run rises in T: the solid stays off for the rest of it. The rows of a batch
    // come in any order, so there it is left out of this row only.
    if (!w.BatchMode) w.PhaseEnabled[PhaseSolid] = false;
  }
  // The liquid is dropped for this row only, so in a batch a later, cooler row may still have it.
  if (wanted[PhaseLiquid] && liquid.Tc > 0 && T > liquid.Tc) {
    wanted[PhaseLiquid] = false;
    aboveTc(PhaseLiquid, liquid);
  }
  // Above the gas's Tc both condensed phases go, without a reason of their own.
  if (wanted[PhaseGas] && (wanted[PhaseSolid] || wanted[PhaseLiquid]) && gas.Tc > 0 && T > gas.Tc)
    wanted[PhaseSolid] = wanted[PhaseLiquid] = false;
  // Where the row lies, as its reason names it: the constant of a range run, the state point
  // of a batch row.
  const std::string where = w.BatchMode ? FloatToShortText(T - w.TemperatureOffset) + w.UnitText + " and " +
                                              FloatToShortText(P) + " bar"
                            : w.CbxTP->ItemIndex() == 1 ? FloatToShortText(T - w.TemperatureOffset) + w.UnitText
                                                        : FloatToShortText(P) + " bar";
  const std::string eosName = "[" + w.EquationName() + "]";

  std::array<bool, 3> evaluated{};
  // The liquid is evaluated before the gas, and LiquidVolume is taken from LastLiquidMolarVolume
  // right after the liquid's evaluation.
  for (int p : {int(PhaseSolid), int(PhaseLiquid), int(PhaseGas)}) {
    if (!wanted[p]) continue;
    PhaseDatasetEntry& entry = PhaseDatasets[p];
    // A phase without a dataset row takes no part.
    if (entry.Row <= 0) {
      wanted[p] = false;
      noDataset(p);
      continue;
    }
    const DatasetRecord& r = entry.Record;
    // Another dataset of the phase may cover T. A range run rises in T and keeps a record
    // above its range; a batch looks again whenever the record does not hold T.
    const bool outside = T < r.Tmin || T > r.Tmax;
    // In a range run T only rises: a record below its range (status < 0) is looked up again once T
    // reaches its Tmin, one inside it (0) once T leaves it, and one above it is kept. Example: a
    // 200–300 K record held at 290 K is replaced at 310 K when another dataset holds 310 K; when
    // FindDataset finds none, the old record stays and is extrapolated.
    const bool lookAgain = w.BatchMode ? outside || r.RangeStatus != RangeInside
                                       : (r.RangeStatus < 0 && T >= r.Tmin) || (r.RangeStatus == 0 && outside);
    if (lookAgain) {
      const int row = FindDataset(r.Name, SubstancePhaseKeys[p], T);
      if (row > 0) {
        entry.Row = row;
        entry.Record = CurrentDataset;
      }
    }
    // With the box unchecked only a record that holds T is evaluated; NoPhaseNotes states this
    // reason, so it is marked noted.
    if (!w.CBex->Checked() && entry.Record.RangeStatus != 0) {
      wanted[p] = false;
      why[p] = "extrapolation is disabled and no dataset of " + entry.Record.Name + " " +
               std::string(SubstancePhaseKeys[p]) + " holds the temperature";
      whyNoted[p] = true;
      continue;
    }
    // Cleared so a failed evaluation leaves no values of the previous row.
    PhaseResults[p] = PropertyResult{};
    evaluated[p] = EvaluateProperties(entry.Row, EosType, PhaseResults[p], P, T);
    // LiquidVolume is 0 whenever the liquid was not evaluated, and WriteResultCells then shows no
    // liquid volume.
    if (p == PhaseLiquid) w.LiquidVolume = evaluated[p] ? LastLiquidMolarVolume() : 0;
    // Where the equation has no vapour root there is no gas: its values are not shown.
    if (p == PhaseGas && evaluated[p] && PhaseResults[p].NoVapourRoot) {
      // The gas is treated as not evaluated, with StatusNoPhase, so it does not compete.
      evaluated[p] = false;
      PhaseResults[p].status = StatusNoPhase;
      why[p] = "no vapour root under " + eosName + " at " + where;
    } else if (!evaluated[p]) {
      // A liquid without its root under the equation is named as such; any other failure as values
      // that cannot be computed.
      why[p] = p == PhaseLiquid && PhaseResults[p].status == StatusNoPhase
                   ? "no liquid root under " + eosName + " at " + where
                   : "the values of " + entry.Record.Name + " " + std::string(SubstancePhaseKeys[p]) +
                         " cannot be computed at " + where;
    }
    // A gas without critical data is an ideal gas under every equation: the run says so once.
    if (p == PhaseGas && evaluated[p] && !w.IdealGasFallbackPosted && ComputedAsIdealGas(entry.Row, EosType)) {
      // IdealGasFallbackPosted is reset only in StartRun, so this note comes once per run.
      PostIdealGasFallback(EosType, {entry.Record.Name + " (g)"});
      w.IdealGasFallbackPosted = true;
    }
  }

  // Only phases that were evaluated take part in the choice.
  int chosen = -1;
  // A single phase is chosen only when it is wanted and evaluated; no G is compared.
  if (!any) {
    const int p = PhaseSlotOfCode(code);
    if (p >= 0 && wanted[p] && evaluated[p]) chosen = p;
  } else {
    // A phase extrapolated to T competes only where no phase's dataset covers T.
    std::array<bool, 3> candidate{};
    std::array<int, 3> rangeStatus{};
    for (int p = 0; p < 3; ++p) {
      candidate[p] = wanted[p] && evaluated[p];
      rangeStatus[p] = PhaseDatasets[p].Record.RangeStatus;
    }
    const double Tcl = PhaseDatasets[PhaseLiquid].Record.Tc;
    // KeepPhasesThatCoverT drops candidates outside their range when any candidate is inside,
    // except the liquid below its Tc when the box is checked.
    KeepPhasesThatCoverT(candidate, rangeStatus, w.CBex->Checked() && Tcl > 0 && T < Tcl);
    // The lowest G wins, tried in the order gas, liquid, solid; with strict comparisons a tie
    // keeps the earlier phase. Example: Gg = -10, Gl = -12, Gs = -11 kJ/mol choose the liquid.
    if (candidate[PhaseGas]) chosen = PhaseGas;
    if (candidate[PhaseLiquid] && (chosen < 0 || PhaseResults[PhaseLiquid].G < PhaseResults[chosen].G))
      chosen = PhaseLiquid;
    if (candidate[PhaseSolid] && (chosen < 0 || PhaseResults[PhaseSolid].G < PhaseResults[chosen].G))
      chosen = PhaseSolid;
  }

  // A gas that could not be evaluated at all is reported once per run.
  if (wanted[PhaseGas] && !evaluated[PhaseGas] && PhaseResults[PhaseGas].status == StatusBadInput &&
      w.NoPhaseText.empty()) {
    // The equation's name as the Behaviour window lists it; none for the ideal gas or for an
    // equation the list does not hold. Without the window, the equation's own caption.
    std::string eos;
    // The ideal gas (EosType 0) gets an empty name; without the Behaviour window EosCaption names
    // the equation, otherwise the window's list item at EosType when the list is long enough.
    if (EosType > 0 && !TDynOprtWnd)
      eos = std::string(EosCaption(EosType));
    else if (EosType > 0 && EosType < TDynOprtWnd->RGgrl->Items().Count())
      eos = TDynOprtWnd->RGgrl->Items()[EosType];
    // Posted once per run: NoPhaseText is cleared only in StartRun.
    w.NoPhaseText = "Calculation in Table corresponding to \"" + eos + "\" no possible  at: " + " T=" +
                    FloatToShortText(T) + "[K]; " + " P=" + FloatToShortText(P) + "[bar]";
    PostLogMessage(LevelCritical, 1125, w.NoPhaseText);
  }

  // Each row starts without a reason.
  w.NoPhaseReason.clear();
  w.NoPhaseReasonNoted = false;
  if (chosen < 0) {
    SelectedResult = PropertyResult{};
    // The first reason in gas, liquid, solid order becomes the row's.
    for (int p : {int(PhaseGas), int(PhaseLiquid), int(PhaseSolid)}) {
      if (why[p].empty()) continue;
      w.NoPhaseReason = why[p];
      w.NoPhaseReasonNoted = whyNoted[p];
      break;
    }
    if (w.NoPhaseReason.empty()) w.NoPhaseReason = "no phase of " + w.SubstanceName + " exists at " + where;
    return 0;
  }
  SelectedResult = PhaseResults[chosen];
  SelectedDataset = PhaseDatasets[chosen].Record;
  SelectedDatasetRow = PhaseDatasets[chosen].Row;
  // The row is refused when the Behaviour window's box forbids extrapolation and the chosen record
  // does not hold T, even after the comparison chose it; the reason counts as noted only when CBex
  // itself is unchecked, since NoPhaseNotes then says so.
  if (!ExtrapolationBoxChecked() && SelectedDataset.RangeStatus != 0) {
    w.NoPhaseReason = "extrapolation is disabled and no dataset of " + SelectedDataset.Name + " " +
                      SelectedDataset.Phase + " holds the temperature";
    w.NoPhaseReasonNoted = !w.CBex->Checked();
    return 0;
  }
  // The codes rise towards the solid; WriteRow and TowardsTheSolidBeyondData compare them to see
  // the direction of a phase change.
  return chosen == PhaseGas ? 1 : chosen == PhaseLiquid ? 2 : 3;
}

// ---------------------------------------------------------------------------------------------
// Commands

void TPSubstWnd::ButtonUpdateClick(platform::Component*) {
  // The waiting state lasts until the scope ends with the run.
  platform::RunStateScope busy(platform::RunState::Waiting);
  // StartRun clears the messages and the run's state before either kind of run.
  StartRun();
  if (BatchMode)
    RunBatchCalculation(*this);
  else
    RangeRun();
}

void TPSubstWnd::StartRun() {
  // Start.
  if (AplMsgWnd) AplMsgWnd->Clear();
  // Units are fixed at the start of each run from the temperature checks.
  const bool celsius = MnuTempC->Checked();
  UnitText = celsius ? " [ C ]" : " [ K ]";
  // Stored temperatures are kelvin; subtracting TemperatureOffset gives the display value.
  TemperatureOffset = celsius ? 273.15 : 0;
  Calculated = false;
  DescriptionText.clear();
  StatusText.clear();
  NoPhaseText.clear();
  IdealGasFallbackPosted = false;
  ImpossibleFirst.clear();
  ImpossibleLast.clear();
  Extrapolated.clear();
  NoPhaseRowList.clear();
  // These per-run flags let the ideal-gas, no-phase and extrapolation notes appear once per run.
  ExtrapolationErrorPosted = false;
  PreviousValueRow = 0;
  NoPhaseReason.clear();
  NoPhaseReasonNoted = false;
  ErrorState = 0;

  // Key, database, phase records.
  runKey_ = Trim(CbxSubst->Text());
  // Blanks inside the key are dropped for the look-up; the history keeps runKey_, trimmed only.
  BlankFreeKey = WithoutBlanks(runKey_);
  AcentricFactor = 0;
  AcentricFactorKnown = false;
  StBar->SetPanelText(3, "");
  ClearCandidateList();
  if (TDynOprtWnd) TDynOprtWnd->RefreshDatabase();
  // Only names and rows are cleared; a slot with row 0 counts as having no dataset until the
  // look-up fills it.
  for (PhaseDatasetEntry& entry : PhaseDatasets) {
    entry.Record.Name.clear();
    entry.Row = 0;
  }
  SelectedDatasetRow = 0;

  // What is checked, and with which equation.
  PostLogMessage(LevelInfo, 728, "Data Check " + BlankFreeKey + " using " + EquationName());
  // The caption becomes the key only after a successful look-up in RangeRun.
  SetCaption("Table");
}

bool TPSubstWnd::LookUpSubstance(double P, double T) {
  // Name and phase.
  if (!SplitSubstanceKey(BlankFreeKey, SubstanceName, PhaseKey)) {
    // ErrorState 4; FinishSubstanceCalculation resets the captions.
    StatusText = "No valid substance given";
    PostLogMessage(LevelError, 891, StatusText);
    ErrorState = 4;
    FinishSubstanceCalculation(*this);
    return false;
  }

  // Every dataset of the name.
  BuildCandidateList(SubstanceName, "(*)");
  // Lists the datasets with the previous run's enabled phases, before the flags below change.
  SubstanceDatasetInfo(*this);
  SelectedDataset.Name = SubstanceName;
  SelectedDataset.Phase = PhaseKey;
  // The phase letter of the key: "(l)" gives 'l'; a key without a phase part gives 'u'.
  const char code = PhaseKey.size() > 1 ? PhaseKey[1] : 'u';
  // For 'u' all three flags stay off until the datasets below are found.
  PhaseEnabled = {code == 'g', code == 'l', code == 's'};

  // The datasets at the start point.
  if (code == 'u') {
    // EvaluateStablePhase fills all three PhaseDatasets slots and returns the stable phase's row
    // at (P, T), or 0.
    SelectedDatasetRow = EvaluateStablePhase(SubstanceName, P, T, ExtrapolationBoxChecked());
    // Every phase with a dataset takes part in the run.
    for (int p = 0; p < 3; ++p) PhaseEnabled[p] = PhaseDatasets[p].Row > 0;
    // No phase exists at the start point (a gas without its vapour root there): the substance
    // is known all the same, by the first of its phases; each row finds its own.
    for (int p = 0; p < 3 && SelectedDatasetRow < 1; ++p) {
      // With no stable phase, the first slot in gas, liquid, solid order that has a dataset stands
      // for the substance.
      if (PhaseDatasets[p].Row < 1) continue;
      SelectedDataset = PhaseDatasets[p].Record;
      SelectedDatasetRow = PhaseDatasets[p].Row;
    }
  } else {
    // A named phase looks up only its own dataset at T.
    const int row = FindDataset(SubstanceName, PhaseKey, T);
    // A negative result counts as none.
    SelectedDatasetRow = std::max(row, 0);
    const int slot = PhaseSlotOfCode(code);
    // Only the gas, liquid and solid slots are stored.
    if (row > 0 && slot >= 0) {
      PhaseDatasets[slot].Record = CurrentDataset;
      PhaseDatasets[slot].Row = row;
      SelectedDataset = CurrentDataset;
    }
  }

  // Nothing of the substance at the start point.
  if (SelectedDatasetRow < 1) {
    // ErrorState 2; all four status panels are cleared below.
    StatusText = "Data of " + BlankFreeKey + " do not exist in the database";
    PostLogMessage(LevelError, 805, StatusText);
    // No molar mass or composition of another substance stays beside the message.
    for (int panel = 0; panel < 4; ++panel) StBar->SetPanelText(panel, "");
    ErrorState = 2;
    FinishSubstanceCalculation(*this);
    return false;
  }
  return true;
}

void TPSubstWnd::TakeSelectedSubstance() {
  const double M = MolarMass(SelectedDataset.Composition);
  StBar->SetPanelText(1, FloatToShortText(M));
  StBar->SetPanelText(2, SelectedDataset.Composition);
  StBar->SetPanelText(3, SelectedDataset.Description);
  AmountFactor = 1;
  // AmountFactor turns per-mol values into per-g (1/M) or per-kg (1000/M). Example: for CO2 with M
  // = 44.01 g/mol, -393500 J/mol becomes about -8941 J/g. Without a positive molar mass the values
  // stay per mol.
  if (!MnuMol->Checked() && M > 0) AmountFactor = MnuKg->Checked() ? 1000 / M : 1 / M;
  // A non-positive energy factor falls back to 1, that is J.
  if (!(EnergyFactor > 0)) EnergyFactor = 1;
}

void TPSubstWnd::RangeRun() {
  // Range, corrected where it cannot be used as given; every correction is said.
  const bool constantT = CbxTP->ItemIndex() == 1;
  const double off = TemperatureOffset;
  std::vector<double> plan;
  // The pressure of the previous run until the edits replace it.
  double P = ConstP;
  // RangeNotes gathers every correction and cut of this run for the status bar.
  RangeNotes.clear();
  if (!constantT) {
    double p, t1, step, t2;
    // The || chain stops at the first edit that fails, which alone is reported; the table is
    // emptied and the run ends.
    if (!ValidateRangeEdit(*this, ETP, CbxTP->Text(), p) || !ValidateRangeEdit(*this, EditV1, Label1->Caption(), t1) ||
        !ValidateRangeEdit(*this, EditdV, Labeld->Caption(), step) ||
        !ValidateRangeEdit(*this, EditV2, Label2->Caption(), t2)) {
      EmptyTable();
      FinishSubstanceCalculation(*this);
      return;
    }
    // Typed values become kelvin: 0 C gives 273.15 K.
    T1 = t1 + off;
    T2 = t2 + off;
    dT = step;
    // Example: -300 typed in Celsius gives -26.85 K, so T1 becomes 0.001 K and the edit shows
    // -273.149.
    if (T1 < 0) {
      T1 = 0.001;
      CorrectRangeEdit(RangeStartCorrectedId, EditV1, Label1->Caption(), "is below 0 K", T1 - off);
    }
    // An end below the start gives a single row at T1.
    if (T2 < T1) {
      T2 = T1;
      CorrectRangeEdit(RangeEndCorrectedId, EditV2, Label2->Caption(), "is below T1", T2 - off);
    }
    // A step of 0 or below becomes 100.
    if (dT <= 0) {
      dT = 100;
      CorrectRangeEdit(RangeStepCorrectedId, EditdV, Labeld->Caption(), "is not above 0", dT);
    }
    // A non-positive constant pressure becomes 1 bar.
    if (p <= 0) {
      p = 1.0;
      CorrectRangeEdit(RangeConstantCorrectedId, ETP, CbxTP->Text(), "is not above 0", p);
    }
    ConstP = P = p;
    CurrentT = T1;
    // One value more than the table holds, so a longer plan shows that the range was cut; the
    // inserted 298.15 is kelvin like the plan.
    plan = RunVariablePlan(T1, dT, T2, MnuInsert25->Checked(), MaxDataRows + 1);
  } else {
    double t, p1, step, p2;
    if (!ValidateRangeEdit(*this, ETP, CbxTP->Text(), t) || !ValidateRangeEdit(*this, EditV1, Label1->Caption(), p1) ||
        !ValidateRangeEdit(*this, EditdV, Labeld->Caption(), step) ||
        !ValidateRangeEdit(*this, EditV2, Label2->Caption(), p2)) {
      EmptyTable();
      FinishSubstanceCalculation(*this);
      return;
    }
    // The constant temperature in kelvin.
    CurrentT = t + off;
    P1 = p1;
    dP = step;
    P2 = p2;
    if (P1 <= 0) {
      P1 = 1.0;
      CorrectRangeEdit(RangeStartCorrectedId, EditV1, Label1->Caption(), "is not above 0", P1);
    }
    if (P2 < P1) {
      P2 = P1;
      CorrectRangeEdit(RangeEndCorrectedId, EditV2, Label2->Caption(), "is below P1", P2);
    }
    // A negative step becomes 0; a step of 0 is kept and gives one row, which the note below says.
    if (dP < 0) {
      dP = 0;
      CorrectRangeEdit(RangeStepCorrectedId, EditdV, Labeld->Caption(), "is below 0", dP);
    }
    // A step of 0 gives the start pressure alone.
    if (dP == 0 && P2 > P1) SayRangeNote(RangeSingleRowId, Labeld->Caption() + ": 0 gives the one row at P1");
    // A non-positive constant temperature becomes 298 K.
    if (CurrentT <= 0) {
      CurrentT = 298.0;
      CorrectRangeEdit(RangeConstantCorrectedId, ETP, CbxTP->Text(), "is not above 0 K", CurrentT - off);
    }
    ConstP = P = P1;
    // No 25 C insertion when the pressure runs.
    plan = RunVariablePlan(P1, dP, P2, false, MaxDataRows + 1);
  }
  // Catches T exactly 0 K, which a T1 typed at absolute zero leaves, so the look-up gets a T above
  // 0.
  if (CurrentT <= 0) CurrentT = 1e-25;
  // A plan one value longer than the table tells that the range goes on beyond it.
  if (int(plan.size()) > MaxDataRows) {
    // Example: a plan of 2000 values keeps the first MaxDataRows, and the note names the last
    // value kept.
    plan.resize(MaxDataRows);
    const double last = plan.back();
    SayRangeNote(RangeCutId,
                 "Range cut to " + std::to_string(MaxDataRows) + " rows: it ends at " +
                     (constantT ? VariableText(last, CurrentT) + " [bar]" : VariableText(P, last) + UnitText));
  }
  // One header row plus the data rows: at least one data row, at most the table's limit.
  SGT->SetRowCount(std::clamp(int(plan.size()) + 1, 2, MaxSubstanceTableRows));

  // The substance and its datasets at the start point.
  if (!LookUpSubstance(P, CurrentT)) {
    EmptyTable();
    return;
  }
  const char code = PhaseKey.size() > 1 ? PhaseKey[1] : 'u';

  // Chart series of the phases.
  if (SubstanceChart.EnableSeriesGroup) {
    // Group 0 gets 0; each other group gets the dataset row of its phase, which is 0 when the
    // phase has none.
    SubstanceChart.EnableSeriesGroup(*this, 0, 0, 0);
    SubstanceChart.EnableSeriesGroup(*this, 1, 9, PhaseDatasets[PhaseGas].Row);
    SubstanceChart.EnableSeriesGroup(*this, 11, 19, PhaseDatasets[PhaseLiquid].Row);
    SubstanceChart.EnableSeriesGroup(*this, 21, 24, PhaseDatasets[PhaseSolid].Row);
  }

  // Status, captions and units.
  TakeSelectedSubstance();
  ShowSubstanceCaptions(BlankFreeKey);

  // From the start again, on an empty table.
  if (!constantT)
    CurrentT = T1;
  else
    ConstP = P = P1;
  // The look-up moved T and P; they are set back to the start before the empty table fills.
  ClearGridRange(0, 1, *SGT);

  // The start point decides the phases of the run.
  int previousCode = EvaluateTableRow(*this, code, P, CurrentT);
  // The first row decides: every phase with a dataset row after it is enabled for the whole run.
  for (int p = 0; p < 3; ++p) PhaseEnabled[p] = PhaseDatasets[p].Row > 0;

  // Temperature interval of the enabled phases.
  PhaseInterval = {-1, -1};
  // Gas assigns the interval first, then liquid and solid widen it; a phase whose range the
  // database cannot give is left out.
  for (int p : {int(PhaseGas), int(PhaseLiquid), int(PhaseSolid)}) {
    if (!PhaseEnabled[p]) continue;
    double tmin, tmax;
    if (TTDynOprtWnd::DatasetTemperatureRange(PhaseDatasets[p].Record.Name, std::string(SubstancePhaseKeys[p]), tmin, tmax) <= 0)
      continue;
    if (p == PhaseGas) {
      PhaseInterval = {tmin, tmax};
    } else {
      if (PhaseInterval[0] < 0 || tmin < PhaseInterval[0]) PhaseInterval[0] = tmin;
      if (PhaseInterval[1] < 0 || tmax > PhaseInterval[1]) PhaseInterval[1] = tmax;
    }
  }
  // No phase gave a range: the run ends with this error and writes no rows.
  if (PhaseInterval[0] < 0 || PhaseInterval[1] < 0) {
    PostLogMessage(LevelError, 994, "Access to Database fails");
    return;
  }
  // The dataset listing above knew only the phases of the previous run; the notes of this run
  // name the interval of this run's phases.
  CombinedInterval = PhaseInterval;
  // The interval in the display unit for NoPhaseNotes.
  RangeText = FloatToShortText(PhaseInterval[0] - TemperatureOffset) + " <" + ColumnHeader(ColVariable) + "< " +
              FloatToShortText(PhaseInterval[1] - TemperatureOffset);

  // The rows.
  OnceFlags.fill(true);
  // Calculated lets MnuInsert25Click rerun the table later.
  Calculated = true;
  // The grid row last written; change rows and rows without values count too.
  int r = 0;
  for (double value : plan) {
    // T is kelvin in both modes.
    const double T = constantT ? CurrentT : value;
    if (constantT)
      ConstP = P = value;
    else
      CurrentT = T;
    const int rowCode = EvaluateTableRow(*this, code, P, T);
    // No phase at this point: a row without values, and its reason joins the row notes unless
    // already noted.
    if (rowCode == 0) {
      NoPhaseNotes(code, T);
      WriteBeyondDataRow(r, P, T);
      NoteNoPhaseRow(VariableText(P, T));
      continue;
    }
    VleWarning();
    // The phase moves towards the solid as the variable rises, on extrapolated data: an error
    // of the data, not a result.
    if (TowardsTheSolidBeyondData(rowCode, previousCode, T)) {
      WriteBeyondDataRow(r, P, T);
      NoteNoPhaseRow(VariableText(P, T));
      continue;
    }
    // A result with a non-finite value, Cp of 0 or below, or S below 0 is shown without values and
    // listed as beyond the data.
    if (!PlausibleResult(SelectedResult)) {
      WriteBeyondDataRow(r, P, T);
      NoteImpossibleRow(VariableText(P, T));
      continue;
    }
    WriteRow(rowCode, r, previousCode, P, T, constantT ? dP : dT);
    // Rows on extrapolated records are gathered for the notes.
    NoteShownRow(T);
  }
  const std::string rowNotes = PostRowNotes(constantT ? std::string("[bar]") : UnitText);

  // The table's columns show their whole numbers.
  SGT->WidenColumnsToText(0, SGT->ColCount() - 1);

  // History.
  SaveHistory(runKey_);

  // Chart.
  const std::string tp = CbxTP->Text();
  // Example: key CO2, "P [bar]" as the constant and "1" in ETP give "CO2 ; P=1 [bar]".
  ChartCaptionText = BlankFreeKey + " ; " + (tp.empty() ? std::string() : tp.substr(0, 1)) + "=" + ETP->Text() +
                     (tp.size() > 1 ? tp.substr(1) : std::string());
  if (SubstanceChart.RunFinished) SubstanceChart.RunFinished(*this, ChartCaptionText);

  // Status: what the run corrected or cut in its range, else the equation.
  StBar->SetPanelText(0, SelectedDataset.Name);
  // The grid ends at the last row written; WriteRow may have grown it beyond the plan for change
  // rows.
  if (r > 0) SGT->SetRowCount(r + 1);
  SetFrameStatus(0, DescriptionText);
  std::string status = RangeNotes;
  if (!rowNotes.empty()) status += (status.empty() ? "" : "; ") + rowNotes;
  // The run's corrections and row notes, else the equation's name.
  SetFrameStatus(2, status.empty() ? EquationName() : status);
  PostLogMessage(LevelInfo, 1016, "Calculation end  using " + EquationName());
}

void TPSubstWnd::WriteRow(int code, int& r, int& previousCode, double P, double T, double step) {
  (void)step;  // the boiling-point scan at a change goes back by the temperature step dT
  // A change row and the row after it may pass the count set from the plan.
  auto ensureRow = [this](int row) {
    if (row >= SGT->RowCount()) SGT->SetRowCount(row + 1);
  };
  ++r;
  ensureRow(r);
  // Rows without a phase between two rows do not change the phase.
  if (previousCode > 0 && code != previousCode && r >= 2) {
    // Before a row whose phase differs from the last row with values, a "change" row goes in; rows
    // without values between them leave previousCode as it was. r >= 2 keeps the first data row
    // from getting one.
    SetTableCell(ColPhase, r, "change");
    for (int c = ColVariable; c < SubstanceColumnCount; ++c) SetTableCell(c, r, " ");
    ++r;
    ensureRow(r);
    // Rising in T towards the solid from a row extrapolated beyond its data: that row is in
    // error and shows no values. (A row extrapolated itself never gets here: the run shows it
    // without values.) A rising pressure condenses: no error.
    if (CbxTP->ItemIndex() != 1 && previousCode < code && PreviousRowExtrapolated && PreviousValueRow > 0) {
      // The last row with values before the change loses its values and is marked beyond the data.
      PostExtrapolationError(PreviousRowT);
      SetTableCell(ColPhase, PreviousValueRow, BeyondDataText);
      for (int c = ColVariable + 1; c < SubstanceColumnCount; ++c) SetTableCell(c, PreviousValueRow, " ");
    }
    // Liquid to gas near 1 bar: the change lies at the normal boiling point, from which the
    // acentric factor can be estimated. It is only reported; the dataset keeps its own.
    if (previousCode == 2 && code == 1 && SelectedDataset.Pc > 0 && P > 0.99 && P <= 1.02 &&
        EstimateAcentricFactor(PhaseDatasets[PhaseGas].Record.Name, T, T - dT, SelectedDataset.Pc))
      PostLogMessage(LevelImportant, 998, "Estimated acentric factor w=" + FloatToShortText(AcentricFactorEstimate.RootB));
  }
  // The phase text of the chosen record, then the variable and the values.
  SetTableCell(ColPhase, r, SelectedDataset.Phase);
  SetTableCell(ColVariable, r, VariableText(P, T));
  WriteResultCells(r, P, T, true);
  // Remembered for the next change: the code, T, whether the record was extrapolated, and the grid
  // row.
  previousCode = code;
  PreviousRowT = T;
  PreviousRowExtrapolated = SelectedDataset.RangeStatus != RangeInside;
  PreviousValueRow = r;
}

void TPSubstWnd::PostExtrapolationError(double T) const {
  // The T passed is kelvin; the message shows it in the display unit.
  PostLogMessage(LevelError, 994, "Extremly extrapolations cause errors at T :" + FloatToShortText(T - TemperatureOffset));
}

bool TPSubstWnd::TowardsTheSolidBeyondData(int code, int previousCode, double T) {
  // With the temperature held, a rising pressure condenses the substance: no error there.
  if (CbxTP->ItemIndex() == 1) return false;
  // Gas to liquid or liquid to solid as T rises, on a record that does not hold T, is refused as
  // an error of the data.
  if (!(previousCode > 0 && code > previousCode && SelectedDataset.RangeStatus != RangeInside)) return false;
  // One error message per run.
  if (!ExtrapolationErrorPosted) {
    PostExtrapolationError(T);
    ExtrapolationErrorPosted = true;
  }
  NoPhaseReason = "its phase would be " + SelectedDataset.Name + " " + SelectedDataset.Phase +
                  ", on data extrapolated far beyond their range";
  // The row goes into the row notes with this reason.
  NoPhaseReasonNoted = false;
  return true;
}

bool PlausibleResult(const PropertyResult& r) {
  // Cp must be positive and S not negative.
  return std::isfinite(r.Cp) && std::isfinite(r.H) && std::isfinite(r.S) && std::isfinite(r.G) && r.Cp > 0 &&
         r.S >= 0;
}

void TPSubstWnd::WriteBeyondDataRow(int& r, double P, double T) {
  // The row carries BeyondDataText, the variable, and blanks in every value column.
  ++r;
  if (r >= SGT->RowCount()) SGT->SetRowCount(r + 1);
  SetTableCell(ColPhase, r, BeyondDataText);
  SetTableCell(ColVariable, r, VariableText(P, T));
  for (int c = ColVariable + 1; c < SubstanceColumnCount; ++c) SetTableCell(c, r, " ");
}

void TPSubstWnd::NoteNoPhaseRow(const std::string& text) {
  // The run's own notes name a liquid above Tc and a disabled extrapolation already.
  if (NoPhaseReasonNoted) return;
  // Rows with the same reason collect under one entry: its first text stays and its last text
  // moves on. Example: rows at 10, 20 and 30 C for one reason give "10 to 30".
  for (NoPhaseRows& rows : NoPhaseRowList) {
    if (rows.reason != NoPhaseReason) continue;
    rows.last = text;
    return;
  }
  NoPhaseRowList.push_back({NoPhaseReason, text, text});
}

void TPSubstWnd::NoteImpossibleRow(const std::string& text) {
  // Only the first and last are kept, so rows between them, even rows with values, fall inside
  // that span.
  if (ImpossibleFirst.empty()) ImpossibleFirst = text;
  ImpossibleLast = text;
}

void TPSubstWnd::NoteShownRow(double T) {
  // Rows on a record that holds T need no note.
  if (SelectedDataset.RangeStatus == RangeInside) return;
  for (ExtrapolatedRows& rows : Extrapolated) {
    if (rows.name == SelectedDataset.Name && rows.phase == SelectedDataset.Phase) {
      // T is kelvin; taking min and max covers rows in any order.
      rows.first = std::min(rows.first, T);
      rows.last = std::max(rows.last, T);
      return;
    }
  }
  Extrapolated.push_back({SelectedDataset.Name, SelectedDataset.Phase, T, T});
}

std::string TPSubstWnd::PostRowNotes(const std::string& unit) {
  // One line per reason: which rows, and why no phase exists there.
  for (const NoPhaseRows& rows : NoPhaseRowList)
    PostLogMessage(LevelImportant, NoPhaseRowsId,
                   BlankFreeKey + ": no data at " + rows.first + (rows.last != rows.first ? " to " + rows.last : "") +
                       " " + Trim(unit) + ": " + rows.reason);
  // One line for all implausible rows, from the first to the last.
  if (!ImpossibleFirst.empty())
    PostLogMessage(LevelImportant, BeyondDataId,
                   BlankFreeKey + ": the data do not reach " + ImpossibleFirst +
                       (ImpossibleLast != ImpossibleFirst ? " to " + ImpossibleLast : "") + " " + Trim(unit) +
                       ", no values shown");
  std::string said;
  for (const ExtrapolatedRows& rows : Extrapolated) {
    double tmin = 0, tmax = 0;
    // A record whose range the database cannot give is not named.
    if (TTDynOprtWnd::DatasetTemperatureRange(rows.name, rows.phase, tmin, tmax) <= 0) continue;
    // Example: rows at 650 and 700 K on a 298–600 K record give "rows from 650 K to 700 K lie
    // beyond its data (298-600 K)".
    const std::string where = rows.first == rows.last
                                  ? "rows at " + FloatToShortText(rows.first) + " K lie"
                                  : "rows from " + FloatToShortText(rows.first) + " K to " +
                                        FloatToShortText(rows.last) + " K lie";
    const std::string text = rows.name + " " + rows.phase + ": " + where + " beyond its data (" +
                             FloatToShortText(tmin) + "-" + FloatToShortText(tmax) + " K)";
    PostLogMessage(LevelImportant, ExtrapolatedRowsId, text);
    // Joined with "; " for the status bar.
    said += (said.empty() ? "" : "; ") + text;
  }
  return said;
}

std::string TPSubstWnd::VariableText(double P, double T) const {
  // When the pressure runs the variable is P in bar.
  if (CbxTP->ItemIndex() == 1) return FloatToShortText(P);
  double shown = MnuTempC->Checked() ? T - 273.15 : T;
  // 273.15 - 273.15 can leave a rounding rest near 0; within 1e-7 it shows as 0.
  if (MnuTempC->Checked() && std::fabs(shown) <= 1e-7) shown = 0;
  return FloatToTextF(shown, 9, 2);
}

void TPSubstWnd::SayRangeNote(int id, const std::string& text) {
  PostLogMessage(LevelCritical, id, text);
  // The note goes both to the log and into the run's status text.
  RangeNotes += (RangeNotes.empty() ? "" : "; ") + text;
}

void TPSubstWnd::CorrectRangeEdit(int id, platform::Edit* edit, const std::string& label, const std::string& reason,
                                  double used) {
  const std::string shown = FloatToShortText(used);
  // Example: "T1 [ C ]: -300 is below 0 K, -273.149 is used", and the edit shows the value used.
  SayRangeNote(id, label + ": " + Trim(edit->Text()) + " " + reason + ", " + shown + " is used");
  edit->SetText(shown);
}

void TPSubstWnd::EmptyTable() {
  ClearGridRange(0, 1, *SGT);
  SGT->SetRowCount(2);
  // A chart that shows the table is redrawn from its now empty rows.
  if (ChartShowsTable()) RefreshChartFromTable(1);
}

void TPSubstWnd::WriteResultCells(int r, double P, double T, bool idealGasZV) {
  // Energy values scale by both factors; Z is not scaled.
  const double ea = EnergyFactor * AmountFactor;
  SetTableCell(ColCp, r, FloatToShortText(SelectedResult.Cp * ea));
  SetTableCell(ColH, r, FloatToShortText(SelectedResult.H * ea));
  SetTableCell(ColS, r, FloatToShortText(SelectedResult.S * ea));
  SetTableCell(ColG, r, FloatToShortText(SelectedResult.G * ea));
  // Z and the columns after it start blank.
  for (int c = ColZ; c < SubstanceColumnCount; ++c) SetTableCell(c, r, " ");
  const bool inverse = MnuVolInv->Checked();
  // Z R T / P with P turned from bar to pascals (100000 Pa per bar) gives m³ per mol, then per g
  // or kg through AmountFactor.
  const double gasV = SelectedResult.Z * GasConstant() * T / (P * 100000) * AmountFactor;
  // Status below 1: ideal values only; a gas row shows its Z and V when idealGasZV, and the
  // residual columns stay blank.
  if (SelectedResult.status < 1) {
    if (idealGasZV && SelectedDataset.Phase == "(g)") {
      SetTableCell(ColZ, r, FloatToShortText(SelectedResult.Z));
      double V = gasV;
      // 1/V of 0 shows 0.
      if (inverse) V = V > 0 ? 1 / V : 0;
      SetTableCell(ColV, r, FloatToShortText(V));
    }
  } else {
    SetTableCell(ColZ, r, FloatToShortText(SelectedResult.Z));
    double V = 0;
    // A real gas's V comes from Z; a real liquid's from LiquidVolume when positive; otherwise V is
    // 0.
    if (SelectedResult.status == StatusRealGas) V = gasV;
    if (SelectedResult.status == StatusRealLiquid && LiquidVolume > 0) V = LiquidVolume * AmountFactor;
    if (inverse && V > 0) V = 1 / V;
    SetTableCell(ColV, r, FloatToShortText(V));
    SetTableCell(ColHr, r, FloatToShortText(SelectedResult.Hr * ea));
    SetTableCell(ColSr, r, FloatToShortText(SelectedResult.Sr * ea));
    SetTableCell(ColGr, r, FloatToShortText(SelectedResult.Gr * ea));
  }
}

void TPSubstWnd::NoPhaseNotes(char code, double T) {
  // Each call starts without a note; only a note made here is posted.
  StatusText.clear();
  const std::string& header = ColumnHeader(ColVariable);
  const double off = TemperatureOffset;
  const std::string interval = FloatToShortText(PhaseInterval[0] - off) + " <" + header + "< " +
                               FloatToShortText(PhaseInterval[1] - off);
  // True the first time for a note in this run, false after.
  auto once = [this](int note) {
    if (!OnceFlags[note]) return false;
    OnceFlags[note] = false;
    return true;
  };
  // For a condensed phase with a dataset: a note once when T is above its Tc, and once when the
  // box is off and T lies outside its record's range; the later note wins StatusText.
  auto condensed = [&](int slot, const char* tag, int tcNote, int rangeNote) {
    const PhaseDatasetEntry& e = PhaseDatasets[slot];
    if (e.Row <= 0) return;
    if (e.Record.Tc > 0 && T > e.Record.Tc && once(tcNote))
      StatusText = e.Record.Name + tag + header + "> Tc =" + FloatToShortText(e.Record.Tc - off);
    if (!CBex->Checked() && (T < e.Record.Tmin || T > e.Record.Tmax) && once(rangeNote))
      StatusText = "Extrapolation disabled. dataset interval:" + interval;
  };
  if (code == 's') condensed(PhaseSolid, " (s) can not exist at ", NoteSolidTc, NoteSolidRange);
  if (code == 'l') condensed(PhaseLiquid, " (l) can not exist at ", NoteLiquidTc, NoteLiquidRange);
  if (code == 'g') {
    const PhaseDatasetEntry& e = PhaseDatasets[PhaseGas];
    if (e.Row > 0 && !CBex->Checked() && (T < e.Record.Tmin || T > e.Record.Tmax) && once(NoteGasRange))
      StatusText = "T:" + FloatToShortText(T - off) + UnitText + "; Extrapolation disabled. dataset interval:" + interval;
  }
  // Any phase with extrapolation off names the combined interval in RangeText.
  if (code == 'u' && !CBex->Checked() && once(NoteAnyRange))
    StatusText = "T:" + FloatToShortText(T - off) + UnitText + "; Extrapolation disabled. dataset interval: " + RangeText;
  if (!StatusText.empty()) PostLogMessageAlways(LevelImportant, 899, StatusText);
}

void TPSubstWnd::VleWarning() {
  // Once per run, only for EosType above EosGeneralizedRedlichKwong, and only with extrapolation
  // on.
  if (!OnceFlags[NoteVle] || EosType <= EosGeneralizedRedlichKwong || !CBex->Checked()) return;
  // Only when the chosen record lies below its range (status < 0).
  if (SelectedDataset.RangeStatus >= 0) return;
  // Needs a gas or liquid dataset.
  if (PhaseDatasets[PhaseGas].Row <= 0 && PhaseDatasets[PhaseLiquid].Row <= 0) return;
  OnceFlags[NoteVle] = false;
  StatusText = EquationName() + " for " + SelectedDataset.Name + " " + SelectedDataset.Phase +
               ", calculations may be unusable, when extrapolation is enabled";
  PostLogMessageAlways(LevelImportant, 922, StatusText);
}

void TPSubstWnd::SaveHistory(const std::string& key) {
  // The typed text is put back after the list changes.
  const std::string text = CbxSubst->Text();
  platform::Strings& items = CbxSubst->Items();
  // The key goes to the top; the search below then removes one older copy. Example: {N2, CO2, H2O}
  // with key CO2 becomes {CO2, N2, CO2, H2O}, then {CO2, N2, H2O}.
  if (items.Empty())
    items.Add(key);
  else
    items.Insert(0, key);
  // The search runs from the end and stops at the first match, so at most one older copy goes;
  // index 0, the new entry, is never reached.
  for (int i = items.Count() - 1; i >= 1; --i) {
    if (items[i] == key) {
      items.Delete(i);
      break;
    }
  }
  CbxSubst->SetText(text);
}

void TPSubstWnd::CbxTPChange(platform::Component* sender) {
  // The user chose the running variable that is chosen already: nothing changes.
  if (sender && CbxTP->ItemIndex() == ShownConstIndex) return;
  // Remembered so choosing the same item again does nothing.
  ShownConstIndex = CbxTP->ItemIndex();
  const bool celsius = MnuTempC->Checked();
  UnitText = celsius ? " [C]" : " [K]";
  TemperatureOffset = celsius ? 273.15 : 0;
  // Without a sender only the labels change: the edits keep what the user or a file put in.
  if (CbxTP->ItemIndex() == 1) {
    // The constant temperature edit gets T1, the start of the temperature range, in the display
    // unit; the range edits get the stored pressures.
    if (sender) ETP->SetText(FloatToShortText(T1 - TemperatureOffset));
    if (!BatchMode) SetTableCell(ColVariable, 0, "P [bar]");
    Label1->SetCaption("P1 [bar]");
    Labeld->SetCaption("dP [bar]");
    Label2->SetCaption("P2 [bar]");
    if (sender) {
      EditV1->SetText(FloatToShortText(P1));
      EditdV->SetText(FloatToShortText(dP));
      EditV2->SetText(FloatToShortText(P2));
    }
  } else {
    // Back to a constant pressure: the stored pressure and temperature range return to the edits.
    if (sender) ETP->SetText(FloatToShortText(ConstP));
    if (!BatchMode) SetTableCell(ColVariable, 0, "T " + UnitText);
    Label1->SetCaption("T1" + UnitText);
    Labeld->SetCaption("dT" + UnitText);
    Label2->SetCaption("T2" + UnitText);
    if (sender) {
      EditV1->SetText(FloatToShortText(T1 - TemperatureOffset));
      EditdV->SetText(FloatToShortText(dT));
      EditV2->SetText(FloatToShortText(T2 - TemperatureOffset));
    }
  }
  // The batch's T and P columns keep their headers; the range table's second column is now
  // the other variable: no value of the mode before stays under its header.
  if (BatchMode) SetBatchHeaders();
  else if (sender) EmptyTable();
}

void TPSubstWnd::TemperatureClick(platform::Component* sender) {
  const bool wasCelsius = MnuTempC->Checked();
  const double oldOffset = wasCelsius ? 273.15 : 0;
  bool celsius = wasCelsius;
  // A null sender keeps the checked unit and only refreshes.
  if (sender) celsius = sender->Tag() == 1;
  // With the temperature held constant, the constant is the user's temperature: it is shown
  // in the new unit, not replaced by the start of the other mode's range.
  double constantT = 0;
  // Read before the labels and items change.
  const bool keepConstantT =
      CbxTP->ItemIndex() == 1 && TryTextToDouble(Trim(ETP->Text()), constantT) && std::isfinite(constantT);
  MnuTempC->SetChecked(celsius);
  MnuTempK->SetChecked(!celsius);
  TemperatureOffset = celsius ? 273.15 : 0;
  // The typed temperatures of a batch are the same states in the new unit.
  if (BatchMode && celsius != wasCelsius) {
    // Batch temperatures sit in the phase column; each number is moved to the new unit, so 25 C
    // becomes 298.15 K, and non-numeric cells stay.
    for (int r = 1; r < SGT->RowCount(); ++r) {
      double t = 0;
      if (TryTextToDouble(Trim(TableCell(ColPhase, r)), t) && std::isfinite(t))
        SetTableCell(ColPhase, r, FloatToShortText(t + oldOffset - TemperatureOffset));
    }
  }
  // With T running, the range edits show the stored kelvin values in the new unit; dT stays, a
  // difference being the same in C and K.
  if (CbxTP->ItemIndex() == 0) {
    EditV1->SetText(FloatToShortText(T1 - TemperatureOffset));
    EditdV->SetText(FloatToShortText(dT));
    EditV2->SetText(FloatToShortText(T2 - TemperatureOffset));
  }
  if (wasCelsius != celsius && SubstanceChart.TemperatureUnitChanged)
    SubstanceChart.TemperatureUnitChanged(*this, !celsius);
  SetTableHeaders(*this);
  const int index = CbxTP->ItemIndex();
  // The index is read before the items are replaced and put back after.
  CbxTP->Items().Assign({"P [bar]", celsius ? "T [ C ]" : "T [ K ]"});
  CbxTP->SetItemIndex(index);
  // A null sender changes the labels only and leaves the edits alone.
  CbxTPChange(nullptr);
  // The constant temperature the user typed, in the new unit: 25 C becomes 298.15 K.
  if (keepConstantT) ETP->SetText(FloatToShortText(constantT + oldOffset - TemperatureOffset));
  // Only a user's choice reruns, and only after a run without error.
  if (sender && ErrorState == 0) ButtonUpdateClick(nullptr);
}

void TPSubstWnd::MnuEJClick(platform::Component* sender) {
  if (!sender) return;
  const int tag = sender->Tag();
  MnuEJ->SetChecked(MnuEJ->Tag() == tag);
  MnuEkJ->SetChecked(MnuEkJ->Tag() == tag);
  // A tag below 1 counts as 1.
  EnergyFactor = 1.0 / (tag < 1 ? 1 : tag);
  // The headers (and the chart's axis titles) first: the run draws under them.
  SetTableHeaders(*this);
  // Reruns only after a run without error.
  if (ErrorState == 0) ButtonUpdateClick(nullptr);
}

void TPSubstWnd::MnuMassClick(platform::Component* sender) {
  if (!sender) return;
  const int tag = sender->Tag();
  for (platform::MenuItem* item : {MnuMol, MnuGram, MnuKg}) item->SetChecked(item->Tag() == tag);
  SetTableHeaders(*this);
  // The factor itself is computed in TakeSelectedSubstance during the rerun.
  if (ErrorState == 0) ButtonUpdateClick(nullptr);
}

void TPSubstWnd::MnuVolClick(platform::Component* sender) {
  if (!sender) return;
  const bool v = sender->Tag() == 0;
  MnuVol->SetChecked(v);
  MnuVolInv->SetChecked(!v);
  const std::string M = AmountUnit();
  // Only the V header changes; the other headers keep their units.
  SetTableCell(ColV, 0, v ? "V [m\xB3/" + M + "]" : "1/V [" + M + "/m\xB3]");
  // The chart's volume axis is named after the column.
  if (SubstanceChart.HeadersChanged) SubstanceChart.HeadersChanged(*this);
  if (ErrorState == 0) ButtonUpdateClick(nullptr);
}

void TPSubstWnd::MnuInsert25Click(platform::Component*) {
  // 25 C in the display unit goes where the user is: a temperature field, or a temperature
  // cell of the batch.
  const std::string value = MnuTempC->Checked() ? "25" : "298.15";
  const bool constantT = CbxTP->ItemIndex() == 1;
  // The first focused edit decides: a temperature edit takes the value, a pressure edit takes
  // nothing, and the handler ends either way.
  for (platform::Edit* e : {ETP, EditV1, EditV2}) {
    if (!e->Focused()) continue;
    const bool temperature = e == ETP ? constantT : !constantT;
    if (temperature) e->SetText(value);
    return;
  }
  // A focused step edit takes nothing.
  if (EditdV->Focused()) return;  // a step is no temperature
  if (BatchMode) {
    // Only a temperature cell of a data row takes the value.
    if (SGT->Focused() && SGT->Col() == TableColumnIndex[ColPhase] && SGT->Row() >= 1 && SGT->Row() < SGT->RowCount())
      SGT->SetCells(SGT->Col(), SGT->Row(), value);
    return;
  }
  // The range table: its rows get one at 25 C between the two grid temperatures around it
  // (the item's check), shown at once.
  MnuInsert25->SetChecked(!MnuInsert25->Checked());
  // A new range run only when one was calculated, without error, and T runs.
  if (Calculated && ErrorState == 0 && !constantT) ButtonUpdateClick(nullptr);
}

void TPSubstWnd::CBexClick(platform::Component*) {
  // The Behaviour window's hidden box follows the window's own.
  if (TDynOprtWnd && TDynOprtWnd->CBExtrapolation) TDynOprtWnd->CBExtrapolation->SetChecked(CBex->Checked());
}

void TPSubstWnd::MnuBehaviourClick(platform::Component*) {
  if (!TDynOprtWnd) return;
  // The radio group shows the current equation when its list has an item at EosType.
  if (TDynOprtWnd->RGgrl->Items().Count() > EosType) TDynOprtWnd->RGgrl->SetItemIndex(EosType);
  TDynOprtWnd->Show();
  TDynOprtWnd->BringToFront();
}

void TPSubstWnd::MnuSelectClick(platform::Component*) { ShowSubstanceSelection(); }

void TPSubstWnd::MnuMessageClick(platform::Component*) {
  if (AplMsgWnd) AplMsgWnd->ShowInFront();
}

void TPSubstWnd::MnuAboutClick(platform::Component*) {
  if (!InfoDlg) return;
  InfoDlg->Show();
  InfoDlg->BringToFront();
}

void TPSubstWnd::MenHelpClick(platform::Component*) {
  if (InfoDlg) InfoDlg->OpenHelpIndex();
}

void TPSubstWnd::ShowTableWnd(platform::Component*) {
  // A minimised window is restored before it comes to the front.
  if (GetWindowState() == platform::WindowState::Minimized) SetWindowState(platform::WindowState::Normal);
  Show();
  BringToFront();
  StatusPanelIndex = 0;
}

void TPSubstWnd::FormCloseQuery(platform::Component* sender, bool& canClose) {
  // Closing is never refused.
  canClose = true;
  // Closing an MDI child needs no save.
  if (auto* form = dynamic_cast<platform::Form*>(sender); form && form->GetFormStyle() == platform::FormStyle::MDIChild)
    return;
  // It returns quietly without a frame, with the frame's Save by Exit unchecked, or after a
  // successful save.
  if (!MdiMainWnd || !MdiMainWnd->MnuSaveByExit->Checked() || MnuSaveNowClick(nullptr)) return;
  // The program ends all the same: the user learns that the settings are not kept.
  const std::string text = "The settings could not be saved in " + SettingsStore().UserSettingsFile;
  // A failed save is posted and shown, and the program still closes.
  PostLogMessageAlways(LevelError, SubstanceSettingsNotSavedId, text);
  platform::MessageBox(text, "Pure Substance", platform::mbOk | platform::mbIconWarning);
}

bool TPSubstWnd::MnuSaveNowClick(platform::Component*) {
  // True only when a writer is set and writes the user settings file.
  return WriteThroughSubstanceSlot(*this, SettingsStore().UserSettingsFile);
}

}  // namespace quorel
