/*
 * Builds the program's main frame window and runs its work: the tool bar, the temperature and
 * pressure/volume fields, the menus and the pop-ups, with every command wired to a handler and
 * then wrapped so that it is refused while a calculation runs. The window opens up to eight phase
 * windows in slots (1–2 gas, 3–5 liquid, 6–8 solid), reads and saves the user settings, and keeps
 * the state of a new system for File > Close. A calculation checks the fields, reads each phase
 * grid row by row into the solver (EqlKernel), then solves once at the field temperature
 * (isothermal) or searches the temperature whose energy balance closes (adiabatic).
 * FinishCalculation writes the results back into the grids and totals, and the record table feeds
 * the chart. OrvantoWindows creates every window of a run after the main window and destroys them
 * in the reverse order.
 */
#include "equilibrium/EqlMain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "equilibrium/CalcVar.h"
#include "equilibrium/Compounds.h"
#include "equilibrium/EnterVal.h"
#include "equilibrium/ElBlnc.h"
#include "equilibrium/EqKernel.h"
#include "equilibrium/RcrdDef.h"
#include "equilibrium/afc.h"
#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "platform/System.h"
#include "records_charts/GrfPara.h"
#include "records_charts/GrfVars.h"
#include "records_charts/Grfx.h"
#include "records_charts/SearchDs.h"
#include "records_charts/TablOprt.h"
#include "shared/AplMsg.h"
#include "shared/AplStgs.h"
#include "shared/Elements.h"
#include "shared/GridTools.h"
#include "shared/Info.h"
#include "shared/PTools.h"
#include "shared/Periodica.h"
#include "shared/QuorelDatabase.h"
#include "shared/TDynOprt.h"
#include "shared/UnitConv.h"

namespace quorel {

using namespace platform;

// Set by the constructor and cleared by the destructor only while it still points to that window,
// so code elsewhere can test it for null once the window is gone.
TEqlMainWnd* EqlMainWnd = nullptr;
// Filled with the chart's X column and the record sort by InstallChartHooks; the destructor of
// OrvantoWindows empties those two entries again.
OrvantoHooks EqlMainHooks;
// Every entry is set by InstallChartHooks and reset as a whole in ~OrvantoWindows; the chart
// commands of this window call an entry only when it is set.
ChartVariableHooks EqlChartHooks;

namespace {

// The offset added to a typed temperature whenever the Celsius item is checked: 25 typed becomes
// 298.15 K.
constexpr double kCelsius = 273.15;

// Z of a gas row from its dataset; 1 when the dataset or the equation gives nothing usable.
double GasZ(int row, double P, double T) {
  // FindDataset and FindDatasetAnyPhase give a row below 1 when no dataset exists, so such a row
  // counts as an ideal gas.
  if (row < 1) return 1.0;
  // The dataset's critical pressure, critical temperature and omega go into the equation of state
  // chosen in EosType; a zero, negative, infinite or NaN Z falls back to 1 on the next line.
  const double z = EvaluateZ(EosType, DatasetTable.Value(row, FieldPc), P, DatasetTable.Value(row, FieldTc), T,
                             DatasetTable.Value(row, FieldOmega));
  return (z > 0 && std::isfinite(z)) ? z : 1.0;
}

// The input amount of a phase row in mol: the "in" cell's text in the slot's input unit (or, with
// no unit chosen, in the unit the text names); a gas volume is taken at the pressure
// `pressureOverZ` (the pressure divided by the row's Z) and the temperature t [K]. An empty cell is
// no amount. False when the text is no amount.
bool InputAmountToMol(const std::string& text, int slot, int dataset, double pressureOverZ, double t, double& amount) {
  // Cleared first, so both an empty cell and a refused text leave no amount behind.
  amount = 0;
  // An empty "in" cell is a valid row with no input (true, 0 mol), not an error.
  if (text.empty()) return true;
  const std::string formula = DatasetTable.Text(dataset, FieldComposition);
  const int d = PhaseDimensionTable.InDimension[slot];
  // With no input unit for the slot the text carries its own unit; a normal volume ("Nm…") goes to
  // the database window, which needs the dataset, every other unit to AmountToMol with pressure/Z
  // and t.
  if (d < 1) {
    if (text.find("Nm") == std::string::npos) return AmountToMol(text, formula, pressureOverZ, t, amount);
    // Without that window a normal volume gives 0 mol and still counts as read.
    amount = TDynOprtWnd ? TDynOprtWnd->SubstanceAmountToMol(text, dataset) : 0;
    return true;
  }
  long double number = 0;
  // With a unit chosen the cell must be a bare number; a text such as "2 l" is refused here.
  if (!TryTextToFloat(text, number)) return false;
  std::string withUnit = text;
  // The slot's unit name is appended: "2.5" in a slot whose unit has a name becomes "2.5 " plus
  // that name, which the converters then read.
  if (d < DimensionNameCount()) withUnit += " " + DimensionName(d);
  // Units ordered before the normal cubic metre are converted by AmountToMol (gas volumes at
  // pressureOverZ and t); from the normal cubic metre on the database window converts them.
  if (d < DimNormalCubicMetre) return AmountToMol(withUnit, formula, pressureOverZ, t, amount);
  amount = TDynOprtWnd ? TDynOprtWnd->SubstanceAmountToMol(withUnit, dataset) : 0;
  return true;
}

}  // namespace

// The caption of the temperature label; ReadMainSettings tells the saved unit by a 'C' in it,
// which only the Celsius caption holds.
std::string TemperatureCaption(bool celsius) { return celsius ? "T[ C ]" : "T[ K ]"; }

std::string FormatRunDuration(std::chrono::steady_clock::duration d) {
  using namespace std::chrono;
  // A negative duration is clamped to 0, so the text never shows a minus sign.
  const long long ms = std::max<long long>(duration_cast<milliseconds>(d).count(), 0);
  char text[48];
  // Hours, minutes, seconds and milliseconds: 3 723 456 ms gives "01:02:03:456"; hours are not
  // wrapped, so 100 hours print three digits.
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld:%lld", ms / 3600000, (ms / 60000) % 60, (ms / 1000) % 60,
                ms % 1000);
  return text;
}

// ---------------------------------------------------------------------------------------------
// The window

TEqlMainWnd::TEqlMainWnd(Component* owner) : Form(owner, "EqlMainWnd") {
  SetCaption("Equilibrium");
  // The window is an MDI frame: the phase windows, the chart and the Recorder in MDI style lie in
  // its client area, which the workspace arrangement fills.
  SetFormStyle(FormStyle::MDIForm);
  SetBounds(0, 0, 1000, 700);

  CoolBar1 = Make<CoolBar>(this, "CoolBar1");
  CoolBar1->SetAlign(Align::Top);
  ToolBar1 = Make<ToolBar>(CoolBar1, "ToolBar1");
  ToolBar1->SetAlign(Align::Top);
  // Each tool button is made on ToolBar1 with a caption and a hint; its handler is set further
  // down.
  auto tool = [this](const char* name, const char* caption, const char* hint) {
    return MakeToolButton(ToolBar1, name, caption, hint);
  };
  BtnOpen = tool("BtnOpen", "Open", "Open Equilibrium File");
  BtnSave = tool("BtnSave", "Save", "Save Equilibrium File");
  BtnSaveAs = tool("BtnSaveAs", "Save as", "Save Equilibrium File as");
  BtnElements = tool("BtnElements", "Elements", "Select Elements");
  BtnComp = tool("BtnComp", "Comp.", "Select Compounds");
  ToolButton2 = tool("ToolButton2", "Act. Coeff.", "Activity Coefficients");
  // The activity coefficient window opens from this button; MnuAfc later takes this very handler.
  ToolButton2->OnClick = [](Component*) { ShowActivityCoefficientWindow(); };
  BtnRecordVar = tool("BtnRecordVar", "Rec. Var.", "Record Variables");
  BtnRecords = tool("BtnRecords", "Records", "Record Table");
  BtnGrfVar = tool("BtnGrfVar", "Grf. Var.", "Graphic Variables");
  BtnGraphic = tool("BtnGraphic", "Graphic", "Graphic");
  BtnSearch = tool("BtnSearch", "Search", "Search in Records");
  BtnMemo = tool("BtnMemo", "Memo", "Memo");
  BtnMsg = tool("BtnMsg", "Messages", "Messages");
  BtnHelp = tool("BtnHelp", "Help", "Help");

  Panel1 = Make<Panel>(this, "Panel1");
  Panel1->SetAlign(Align::Top);
  Panel1->SetHeight(32);
  LabelT = Make<Label>(Panel1, "LabelT");
  LabelT->SetCaption(TemperatureCaption(true));
  LabelT->SetBounds(8, 8, 52, 16);
  EditTsys = Make<Edit>(Panel1, "EditTsys");
  // The start value of a new system, in the Celsius unit checked below; ReadMainSettings replaces
  // it by the saved value, or by "350" when the saved key is empty.
  EditTsys->SetText("25");
  EditTsys->SetBounds(62, 4, 80, 22);
  // The P/V choice holds only "P Const." until RefreshPhaseMenus adds a "V Const." item for each
  // open gas window.
  CbxPV = Make<ComboBox>(Panel1, "CbxPV");
  CbxPV->SetStyle(ComboStyle::DropDownList);
  CbxPV->SetBounds(150, 4, 150, 22);
  CbxPV->Items().Add("P Const.");
  CbxPV->SetItemIndex(0);
  LabelPV = Make<Label>(Panel1, "LabelPV");
  LabelPV->SetCaption("P [bar]");
  LabelPV->SetBounds(308, 8, 52, 16);
  EditPVsys = Make<Edit>(Panel1, "EditPVsys");
  EditPVsys->SetText("1");
  EditPVsys->SetBounds(362, 4, 80, 22);
  BtnCalc = Make<Button>(Panel1, "BtnCalc");
  BtnCalc->SetCaption("Calculation");
  BtnCalc->SetHint("Calculation of equilibrium");
  BtnCalc->SetShowHint(true);
  BtnCalc->SetBounds(452, 3, 100, 25);

  StBar = Make<StatusBar>(this, "StBar");
  StBar->SetAlign(Align::Bottom);
  StBar->SetHeight(20);
  // Four status panels: panel 0 shows the temperature in the other unit or the element count,
  // panel 2 the database path; FormResize sets their widths.
  for (int i = 0; i < 4; ++i) StBar->AddPanel(128);

  MainMenu1 = Make<MainMenu>(this, "MainMenu1");
  SetMenu(MainMenu1);
  MnuFile = MainMenu1->Add("MnuFile", "&File");
  MnuFileOpen = MnuFile->Add("MnuFileOpen", "&Open");
  MnuFileSave = MnuFile->Add("MnuFileSave", "&Save");
  MnuFileSaveAs = MnuFile->Add("MnuFileSaveAs", "Save &as");
  MnuReopen = MnuFile->Add("MnuReopen", "Reopen");
  // Reopen and its history items stay hidden until the about box, which gets this menu in StartUp,
  // fills the recent files.
  MnuReopen->SetVisible(false);
  for (int i = 0; i < int(MnuHst.size()); ++i) {
    MnuHst[i] = MnuReopen->Add("MnuHst" + std::to_string(i), " ");
    // The tag is the history index that MnuHstClick receives.
    MnuHst[i]->SetTag(i);
    MnuHst[i]->SetVisible(false);
  }
  MnuToExcel = MnuFile->Add("MnuToExcel", "To Excel");
  MnuClose = MnuFile->Add("MnuClose", "Close");
  MnuFile->AddSeparator("N1");
  MnuExit = MnuFile->Add("MnuExit", "E&xit");
  MnuFileOpen->SetShortCut(ShortCut('O', ssCtrl));
  MnuFileSave->SetShortCut(ShortCut('S', ssCtrl));
  MnuClose->SetShortCut(ShortCut('W', ssCtrl));
  MnuExit->SetShortCut(ShortCut('Q', ssCtrl));
  MnuSystem = MainMenu1->Add("MnuSystem", "&System");
  MnuElements = MnuSystem->Add("MnuElements", "Elements");
  MnuNewPhase = MnuSystem->Add("MnuNewPhase", "New Phase");
  // Tags 1, 3 and 6 are the first slots of the gas, liquid and solid groups, as NewPhaseClick
  // takes them.
  MnuNewGas = MnuNewPhase->Add("MnuNewGas", "Gas");
  MnuNewGas->SetTag(1);
  MnuNewLiquid = MnuNewPhase->Add("MnuNewLiquid", "Liquid");
  MnuNewLiquid->SetTag(3);
  MnuNewSolid = MnuNewPhase->Add("MnuNewSolid", "Solid");
  MnuNewSolid->SetTag(6);
  MnuCompunds = MnuSystem->Add("MnuCompunds", "Compounds");
  MnuClear = MnuSystem->Add("MnuClear", "Clear");
  MnuClearSubstance = MnuClear->Add("MnuClearSubstance", "All Substances");
  MnuClearInput = MnuClear->Add("MnuClearInput", "Input Values");
  MnuAfc = MnuSystem->Add("MnuAfc", "Act. Coeff.");
  MnuEnvironment = MnuSystem->Add("MnuEnvironment", "Environment");
  MnuIsotherm = MnuEnvironment->Add("MnuIsotherm", "Isotherm");
  // Tag 0 is isothermal and tag 1 adiabatic; MnuEnvClick checks the item by the tag of its sender.
  MnuIsotherm->SetTag(0);
  MnuIsotherm->SetRadioItem(true);
  MnuIsotherm->SetChecked(true);
  MnuAdiabatic = MnuEnvironment->Add("MnuAdiabatic", "Adiabatic");
  MnuAdiabatic->SetTag(1);
  MnuAdiabatic->SetRadioItem(true);
  MnuTemperature = MnuSystem->Add("MnuTemperature", "Temperature");
  // Tag 1 marks Celsius: MnuTempClick and the pop-up items compare the tag with 1.
  MnuTempC = MnuTemperature->Add("MnuTempC", "[\xB0" "C ]");
  MnuTempC->SetTag(1);
  MnuTempC->SetRadioItem(true);
  MnuTempC->SetChecked(true);
  MnuTempK = MnuTemperature->Add("MnuTempK", "[ K ]");
  MnuTempK->SetTag(0);
  MnuTempK->SetRadioItem(true);
  MnuExtrapolation = MnuSystem->Add("MnuExtrapolation", "Extrapolation");
  // Checked at start; its click mirrors the state into the database window's extrapolation box.
  MnuExtrapolation->SetChecked(true);
  MnuBehaviour = MnuSystem->Add("MnuBehaviour", "Behaviour");
  MnuExtOptions = MnuSystem->Add("MnuExtOptions", "Extended Options");
  MnuSystem->AddSeparator("N2");
  Calculation1 = MnuSystem->Add("Calculation1", "Calculation");
  Calculation1->SetShortCut(ShortCut(Key::F9, 0));
  MnuCalcVar = MnuSystem->Add("MnuCalcVar", "Calculation by Variation");
  MnuMonitoring = MainMenu1->Add("MnuMonitoring", "&Monitoring");
  MnuRecordVar = MnuMonitoring->Add("MnuRecordVar", "Record Variables");
  MnuRecords = MnuMonitoring->Add("MnuRecords", "Record Table");
  MnuSearch = MnuMonitoring->Add("MnuSearch", "Search in Records");
  MnuMonitoring->AddSeparator("N5");
  MnuGrfDef = MnuMonitoring->Add("MnuGrfDef", "Graphic Variables");
  MnuGraphic = MnuMonitoring->Add("MnuGraphic", "Graphic");
  MnuMonitoring->AddSeparator("N6");
  MnuElBalance = MnuMonitoring->Add("MnuElBalance", "Elementar Balance");
  MnuMemo = MnuMonitoring->Add("MnuMemo", "Memo");
  // Calculators that this version does not offer: never shown.
  MnuEnergy = MnuMonitoring->Add("MnuEnergy", "Energy");
  MnuMass = MnuMonitoring->Add("MnuMass", "Mass");
  MnuHeatBalance = MnuMonitoring->Add("MnuHeatBalance", "Heat Balance");
  for (MenuItem* hidden : {MnuEnergy, MnuMass, MnuHeatBalance}) hidden->SetVisible(false);
  MnuWindow = MainMenu1->Add("MnuWindow", "&Window");
  // Indexed by slot 1 to 8; index 0 is there only so the slot number can index the array directly.
  const char* windowCaptions[9] = {"", "Gas 1", "Gas 2", "Liquid 1", "Liquid 2", "Liquid 3", "Solid 1", "Solid 2", "Solid 3"};
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    MnuWindowPhase[s] = MnuWindow->Add("MnuWindowPhase" + std::to_string(s), windowCaptions[s]);
    MnuWindowPhase[s]->SetTag(s);
    MnuWindowPhase[s]->SetVisible(false);
  }
  MnuWindow->AddSeparator("N3");
  MnuGraf = MnuWindow->Add("MnuGraf", "Graphic");
  MnuWinRecords = MnuWindow->Add("MnuWinRecords", "Recorder");
  MnuWinMessages = MnuWindow->Add("MnuWinMessages", "Messages");
  // Each entry returns the window when the item is clicked, not now: OrvantoWindows makes these
  // windows after the main window, so their globals are still null during this constructor.
  const std::pair<const char*, std::function<Form*()>> others[] = {
      {"Memo", [] { return static_cast<Form*>(AplStgsWnd); }},
      {"Act. Coeff.", [] { return static_cast<Form*>(AfcWnd); }},
      {"Elementar Balance", [] { return static_cast<Form*>(ElBalanceDlg); }},
      {"Elements", [] { return static_cast<Form*>(ElementsDlg); }},
      {"Behaviour", [] { return static_cast<Form*>(TDynOprtWnd); }},
      {"Extended Options", [] { return static_cast<Form*>(EqlKernel); }},
      {"Search in Records", [] { return static_cast<Form*>(SearchDsDlg); }},
      {"Graphic Variables", [] { return static_cast<Form*>(GrfVarDlg); }},
      {"Graphic Format", [] { return static_cast<Form*>(GrfParaDlg); }},
  };
  for (const auto& [caption, form] : others) {
    // Items are named MnuWinOpen0 to MnuWinOpen8 and stay hidden until RefreshWindowMenu finds
    // their window visible.
    MenuItem* item = MnuWindow->Add("MnuWinOpen" + std::to_string(openWindowItems_.size()), caption);
    item->SetVisible(false);
    openWindowItems_.emplace_back(item, form);
  }
  MnuWindow->AddSeparator("N7");
  MnuCascade = MnuWindow->Add("MnuCascade", "Cascade");
  MnuTileHor = MnuWindow->Add("MnuTileHor", "Tile (H)");
  MnuTileVer = MnuWindow->Add("MnuTileVer", "Tile (V)");
  MnuSettings = MainMenu1->Add("MnuSettings", "S&ettings");
  MnuShowCaption = MnuSettings->Add("MnuShowCaption", "Show Buttons Caption");
  MnuShowCaption->SetChecked(true);
  MnuToolBars = MnuSettings->Add("MnuToolBars", "Tool Bars");
  MnuToolBars->SetChecked(true);
  MnuFixCol = MnuSettings->Add("MnuFixCol", "Fix Substance Column");
  MnuEditEnable = MnuSettings->Add("MnuEditEnable", "Edit Manual");
  MnuFont = MnuSettings->Add("MnuFont", "Font");
  MnuSettings->AddSeparator("N4");
  MnuSaveNow = MnuSettings->Add("MnuSaveNow", "Save Now");
  MnuSaveByExit = MnuSettings->Add("MnuSaveByExit", "Save by Exit");
  MnuSaveByExit->SetChecked(true);
  MnuInformation = MainMenu1->Add("MnuInformation", "&Information");
  MenHelp = MnuInformation->Add("MenHelp", "Help");
  MenHelp->SetShortCut(ShortCut(Key::F1, 0));
  MnuMessage = MnuInformation->Add("MnuMessage", "Messages");
  MnuAbout = MnuInformation->Add("MnuAbout", "About");

  PopupEdits = Make<PopupMenu>(this, "PopupEdits");
  PopMnuCopy = PopupEdits->Add("PopMnuCopy", "Copy");
  PopMnuPaste = PopupEdits->Add("PopMnuPaste", "Paste");
  PopMnuConversion = PopupEdits->Add("PopMnuConversion", "Conversion");
  PopMnuTempC = PopupEdits->Add("PopMnuTempC", "T [ C ]");
  PopMnuTempC->SetTag(1);
  PopMnuTempC->SetChecked(true);
  PopMnuTempK = PopupEdits->Add("PopMnuTempK", "T [ K ]");
  PopMnuTempK->SetTag(0);
  // One pop-up serves both fields; tag 0 marks the temperature field and tag 1 the pressure/volume
  // field, which PopMnuConversionClick uses to choose the label.
  EditTsys->SetPopupMenu(PopupEdits);
  EditPVsys->SetPopupMenu(PopupEdits);
  EditTsys->SetTag(0);
  EditPVsys->SetTag(1);
  FontDialog1 = Make<FontDialog>(this, "FontDialog1");
  PopupPhase = Make<PopupMenu>(this, "PopupPhase");
  // One pop-up item per slot, tagged with the slot and hidden until RefreshPhaseMenus shows the
  // open phases.
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    PopPhase[s] = PopupPhase->Add("PopPhase" + std::to_string(s), " ");
    PopPhase[s]->SetTag(s);
    PopPhase[s]->SetVisible(false);
  }
  // The arrow of the Compounds button drops down the list of open phase windows.
  BtnComp->SetStyle(ToolButtonStyle::DropDown);
  BtnComp->SetDropdownMenu(PopupPhase);

  // --- events ---
  BtnCalc->OnClick = [this](Component* s) { BtnCalculationClick(s); };
  Calculation1->OnClick = [this](Component* s) { BtnCalculationClick(s); };
  EditTsys->OnChange = [this](Component*) { EditTsysChange(); };
  // A click into the field refreshes the other-unit temperature in the status bar as a change
  // does.
  EditTsys->OnMouseDown = [this](Component*, MouseButton, ShiftState, int, int) { EditTsysChange(); };
  MnuTempC->OnClick = [this](Component* s) { MnuTempClick(s); };
  MnuTempK->OnClick = [this](Component* s) { MnuTempClick(s); };
  PopMnuTempC->OnClick = [this](Component* s) { MnuTempClick(s); };
  PopMnuTempK->OnClick = [this](Component* s) { MnuTempClick(s); };
  MnuIsotherm->OnClick = [this](Component* s) { MnuEnvClick(s); };
  MnuAdiabatic->OnClick = [this](Component* s) { MnuEnvClick(s); };
  CbxPV->OnChange = [this](Component*) { CbxPVUserChange(); };
  MnuToolBars->OnClick = [this](Component* s) { MnuToolBarsClick(s); };
  MnuShowCaption->OnClick = [this](Component* s) { MnuShowCaptionClick(s); };
  MnuFixCol->OnClick = [this](Component*) { MnuFixColClick(); };
  MnuSaveByExit->OnClick = [this](Component* s) { MnuSaveByExitClick(s); };
  MnuSaveNow->OnClick = [this](Component*) { MnuSaveNowClick(); };
  MnuExit->OnClick = [this](Component*) { Close(); };
  MnuNewGas->OnClick = [this](Component*) { NewPhaseClick(1); };
  MnuNewLiquid->OnClick = [this](Component*) { NewPhaseClick(3); };
  MnuNewSolid->OnClick = [this](Component*) { NewPhaseClick(6); };
  // Shared by the Window menu and the phase pop-up: the sender's tag is the slot, and a slot
  // without a window does nothing.
  auto showPhase = [this](Component* sender) {
    if (!sender) return;
    if (TPhaseWnd* w = PhaseWindow(sender->Tag())) {
      if (w->GetWindowState() == WindowState::Minimized) w->SetWindowState(WindowState::Normal);
      w->Show();
      w->BringToFront();
    }
  };
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    MnuWindowPhase[s]->OnClick = showPhase;
    PopPhase[s]->OnClick = showPhase;
  }
  MnuCascade->OnClick = [this](Component*) { Cascade(); };
  MnuTileHor->OnClick = [this](Component*) { Tile(platform::TileMode::Horizontal); };
  MnuTileVer->OnClick = [this](Component*) { Tile(); };
  // Shared by the Messages button and both Messages menu items.
  auto showMessages = [](Component*) {
    if (AplMsgWnd) AplMsgWnd->ShowInFront();
  };
  BtnMsg->OnClick = showMessages;
  MnuWinMessages->OnClick = showMessages;
  BtnRecords->OnClick = [this](Component*) { ShowRecorder(); };
  // The menu item gets a copy of the button's handler as it stands at this point.
  MnuWinRecords->OnClick = BtnRecords->OnClick;
  // The list of other windows is brought up to date each time the Window menu is opened.
  MnuWindow->OnClick = [this](Component*) { RefreshWindowMenu(); };
  for (const auto& entry : openWindowItems_)
    entry.first->OnClick = [form = entry.second](Component*) {
      Form* f = form();
      if (!f) return;
      if (f->GetWindowState() == WindowState::Minimized) f->SetWindowState(WindowState::Normal);
      f->Show();
      f->BringToFront();
    };
  BtnSearch->OnClick = [](Component*) { ShowRecordSearch(); };
  MnuMessage->OnClick = showMessages;
  auto help = [](Component*) {
    if (InfoDlg) InfoDlg->OpenHelpIndex();
  };
  BtnHelp->OnClick = help;
  MenHelp->OnClick = help;
  MnuAbout->OnClick = [](Component*) {
    if (InfoDlg) InfoDlg->Show();
  };
  // An open elementar balance is closed before elements are chosen, then the selection is
  // collected before the dialog is shown.
  auto elements = [](Component*) {
    if (ElBalanceDlg && ElBalanceDlg->BalanceOpen) ElBalanceDlg->CloseBalance();
    if (!ElementsDlg) return;
    ElementsDlg->CollectSelectedElements();
    ElementsDlg->Show();
    ElementsDlg->BringToFront();
  };
  BtnElements->OnClick = elements;
  MnuElements->OnClick = elements;
  MnuElBalance->OnClick = [this](Component*) { MnuElBalanceClick(); };
  MnuExtOptions->OnClick = [](Component*) {
    if (EqlKernel) EqlKernel->Show();
  };
  MnuBehaviour->OnClick = [](Component*) {
    if (!TDynOprtWnd) return;
    // The radio group shows the equation in use, but only when EosType is an index it holds.
    if (EosType >= 0 && EosType < TDynOprtWnd->RGgrl->Items().Count()) TDynOprtWnd->RGgrl->SetItemIndex(EosType);
    TDynOprtWnd->Show();
  };
  MnuExtrapolation->OnClick = [this](Component*) {
    MnuExtrapolation->SetChecked(!MnuExtrapolation->Checked());
    if (TDynOprtWnd) TDynOprtWnd->CBExtrapolation->SetChecked(MnuExtrapolation->Checked());
  };
  // Toggles its own check, then sets the edit button of every open phase window to that state and
  // lets each window apply it.
  MnuEditEnable->OnClick = [this](Component*) {
    MnuEditEnable->SetChecked(!MnuEditEnable->Checked());
    for (int s = 1; s <= PhaseSlotCount; ++s)
      if (TPhaseWnd* w = PhaseWindow(s)) {
        w->ToolBtnSgeEdit->SetDown(MnuEditEnable->Checked());
        w->EditManualClick();
      }
  };
  BtnMemo->OnClick = [](Component*) {
    if (!AplStgsWnd) return;
    AplStgsWnd->SetCaption("Memo: Equilibrium");
    AplStgsWnd->Show();
    AplStgsWnd->BringToFront();
  };
  // Shared by the button and the menu item; CompoundsCommand refuses during a run itself.
  auto compounds = [this](Component*) { CompoundsCommand(); };
  BtnComp->OnClick = compounds;
  MnuCompunds->OnClick = compounds;
  // --- the commands of the records, the chart, the variation and the look ---
  MnuAfc->OnClick = ToolButton2->OnClick;
  MnuToExcel->OnClick = [this](Component*) { MnuToExcelClick(); };
  MnuClearInput->OnClick = [this](Component*) { MnuClearInputClick(); };
  MnuCalcVar->OnClick = [](Component*) { CalculationByVariationCommand(); };
  MnuRecordVar->OnClick = [](Component*) { RecordVariablesCommand(); };
  // These menu items copy the handlers the buttons hold at this point.
  MnuRecords->OnClick = BtnRecords->OnClick;
  MnuSearch->OnClick = BtnSearch->OnClick;
  MnuMemo->OnClick = BtnMemo->OnClick;
  auto chartVariables = [this](Component*) { BtnGrfVarClick(); };
  BtnGrfVar->OnClick = chartVariables;
  MnuGrfDef->OnClick = chartVariables;
  // The chart is shown through the hook, which InstallChartHooks sets after the chart window
  // exists.
  auto chart = [](Component*) {
    if (EqlChartHooks.ShowChart) EqlChartHooks.ShowChart();
  };
  BtnGraphic->OnClick = chart;
  MnuGraphic->OnClick = chart;
  MnuGraf->OnClick = chart;
  MnuFont->OnClick = [this](Component* s) { MnuFontClick(s); };
  PopMnuCopy->OnClick = [this](Component*) { PopMnuCopyClick(); };
  PopMnuPaste->OnClick = [this](Component*) { PopMnuPasteClick(); };
  PopMnuConversion->OnClick = [this](Component*) { PopMnuConversionClick(); };
  auto openFile = [this](Component*) { MnuFileOpenClick(); };
  BtnOpen->OnClick = openFile;
  MnuFileOpen->OnClick = openFile;
  auto saveFile = [this](Component*) { MnuFileSaveClick(); };
  BtnSave->OnClick = saveFile;
  MnuFileSave->OnClick = saveFile;
  auto saveFileAs = [this](Component*) { MnuFileSaveAsClick(); };
  BtnSaveAs->OnClick = saveFileAs;
  MnuFileSaveAs->OnClick = saveFileAs;
  // Every history item passes its tag as the history index; a null sender gives index 0.
  for (MenuItem* item : MnuHst) item->OnClick = [this](Component* s) { MnuHstClick(s ? s->Tag() : 0); };
  MnuClose->OnClick = [this](Component* s) { MnuCloseClick(s); };
  // Both items call MnuCloseClick with their own sender.
  MnuClearSubstance->OnClick = [this](Component* s) { MnuCloseClick(s); };
  OnResize = [this](Component*) { FormResize(); };
  OnMDIClientResize = [this](Component*) { FormResize(); };
  OnCloseQuery = [this](Component*, bool& canClose) { FormCloseQuery(canClose); };
  OnDropFiles = [this](Component*, const std::vector<std::string>& files) { DropFiles(files); };
  OnCreate = [this](Component*) { FormCreate(); };

  // Must follow every handler above: only items whose OnClick is already set are wrapped, and a
  // handler set after this call is not guarded by it.
  GuardCommands(*this);
  EqlMainWnd = this;
  // Registered as the host of the phase windows before DoCreate runs, so code run at creation
  // already finds it.
  PhaseWindowHost = this;
  DoCreate();
}

TEqlMainWnd::~TEqlMainWnd() {
  // DoDestroy runs first, while the phase windows still exist; then each slot is emptied and its
  // window destroyed, and the closed windows waiting in retired_ too.
  DoDestroy();
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    PhaseSlotTable[s] = PhaseSlot{};
    phaseWindows_[s].reset();
  }
  retired_.clear();
  // Each global is cleared only when it still names this window, so a later window's registration
  // is left alone.
  if (PhaseWindowHost == this) PhaseWindowHost = nullptr;
  if (EqlMainWnd == this) EqlMainWnd = nullptr;
  // The hook's lambda captures this window; left set, a later table change would call into a
  // destroyed window.
  TableChangedHook = nullptr;  // it may hold this window's change watch
}

void TEqlMainWnd::FormCreate() {
  // Element values are collected in WritePhaseResults from the start, and no result counts as
  // valid before a run.
  ElementValuesWanted = true;
  ResultsValidFlag = false;
  SetWindowState(WindowState::Maximized);
  CbxPV->SetItemIndex(0);
  SetAcceptFiles(true);
  PhaseGridFontSet = false;
}

void TEqlMainWnd::GuardCommands(Component& root) {
  // Walks every descendant of root and wraps the OnClick of each menu item, tool button and
  // button.
  root.ForEachDescendant([this](Component& c) {
    // The break, and the commands that only show windows, stay open during a run.
    if (&c == BtnCalc || &c == Calculation1 || &c == BtnMsg || &c == MnuMessage || &c == MnuAbout ||
        &c == BtnHelp || &c == MenHelp || &c == MnuCascade || &c == MnuTileHor || &c == MnuTileVer ||
        &c == MnuWindow || &c == MnuWinMessages)
      return;
    // The items that only bring a window forward are left unwrapped too.
    for (const auto& entry : openWindowItems_)
      if (&c == entry.first) return;
    for (int s = 1; s <= PhaseSlotCount; ++s)
      if (&c == MnuWindowPhase[s] || &c == PopPhase[s]) return;
    // Other components, and commands without a handler, are left as they are.
    const bool command = dynamic_cast<MenuItem*>(&c) || dynamic_cast<ToolButton*>(&c) || dynamic_cast<Button*>(&c);
    if (!command || !c.OnClick) return;
    // The original handler is moved into the wrapper; after this the component's OnClick is the
    // wrapper only.
    NotifyEvent inner = std::move(c.OnClick);
    Component* self = &c;
    c.OnClick = [inner, self](Component* sender) {
      // During a run the command is refused with its caption in the message and the original
      // handler is never called.
      if (CalculationUnderWay()) {
        // A check button has already changed its state: put it back.
        if (auto* tb = dynamic_cast<ToolButton*>(self); tb && tb->Style() == ToolButtonStyle::Check)
          tb->SetDown(!tb->Down());
        RefuseDuringCalculation("\"" + self->Caption() + "\"");
        return;
      }
      inner(sender);
    };
  });
}

// The Celsius menu item is the one source of the unit; every conversion in this file reads it
// through here.
bool TEqlMainWnd::TempInCelsius() const { return MnuTempC->Checked(); }

// ---------------------------------------------------------------------------------------------
// Start-up and settings

void TEqlMainWnd::StartUp() {
  // 1. Database, element picker, about box.
  if (TDynOprtWnd && !TDynOprtWnd->DatabaseStarted) TDynOprtWnd->StartUpDatabase();
  if (ElementsDlg) {
    // Every element is unselected and the empty selection is handed over, so a new system starts
    // with no elements.
    ElementsDlg->ShowElementButtons();
    for (int e = 0; e <= LastElementIndex(); ++e) ElementsDlg->SetSelected(e, false);
    ElementsDlg->CollectSelectedElements();
    SetSelectedElements(&ElementsDlg->SelectedElements);
  }
  if (ElementsDlg) {
    // The status bar counts the elements after each choice.
    NotifyEvent accept = std::move(ElementsDlg->BtnAccept->OnClick);
    ElementsDlg->BtnAccept->OnClick = [this, accept](Component* sender) {
      if (accept) accept(sender);
      ShowElementCount();
    };
  }
  if (InfoDlg) {
    InfoDlg->SetCaption("About Equilibrium");
    InfoDlg->FillAboutText();
  }
  // 2. Dialog folders and captions. The first file dialog starts in the project folder when
  // one is set, else among the example systems, else in the user's documents.
  if (AplStgsWnd) {
    AplStgsWnd->OpenDialog1->SetInitialDir(ProjectFolder);
    AplStgsWnd->SaveDialog1->SetInitialDir(ProjectFolder);
  }
  {
    // The first folder is chosen by fallback: the project folder, then "..\examples" and
    // "examples" beside the program, then the user's documents.
    std::string first = ProjectFolder;
    if (first.empty() || !DirectoryExists(first)) first = ExpandProgramPath("", "..\\examples");
    if (!DirectoryExists(first)) first = ExpandProgramPath("", "examples");
    if (!DirectoryExists(first)) first = DocumentsFolder();
    // Normalised, so a path such as "bin\..\examples" is stored as "examples" under its parent.
    SetLastDialogFolder(std::filesystem::path(first).lexically_normal().string());
  }
  if (AplMsgWnd) AplMsgWnd->SetCaption("Equilibrium - Messages");
  if (TDynOprtWnd) StBar->SetPanelText(2, TDynOprtWnd->CurrentDatabasePath);
  // The database and the equation of state must not change under a running calculation.
  if (TDynOprtWnd) {
    GuardCommands(*TDynOprtWnd);
    // The radio group is guarded separately: a refused click puts the group back to the equation
    // in use before it says why.
    auto choose = std::move(TDynOprtWnd->RGgrl->OnClick);
    TDynOprtWnd->RGgrl->OnClick = [choose](Component* sender) {
      if (CalculationUnderWay()) {
        if (EosType >= 0 && EosType < TDynOprtWnd->RGgrl->Items().Count()) TDynOprtWnd->RGgrl->SetItemIndex(EosType);
        RefuseDuringCalculation("Behaviour of Fluids");
        return;
      }
      if (choose) choose(sender);
    };
  }
  // 3. Every change of the record table feeds the chart; with the chart's auto-size on, its
  // axes follow the records.
  TableChangedHook = [this](int row) { UpdateChartFromRecords(row); };
  // With auto-size turned on the chart's axes are fitted to the record table at once.
  AutoSizeChangedHook = [](bool autoSize) {
    if (autoSize && GrfVarDlg) GrfVarDlg->AutoSizeFromRecordTable();
  };
  // 4. The record table's search button runs the search command, the chart's variable items
  // the chart variables.
  if (TablOprtWnd) {
    TablOprtWnd->BtnSearch->SetVisible(true);
    // The Recorder's search button gets the already guarded handler of the main window's button.
    TablOprtWnd->BtnSearch->OnClick = BtnSearch->OnClick;
  }
  if (GrfWnd) {
    // The chart's own variable items are made visible and call the chart variables command of this
    // window.
    for (MenuItem* item : {GrfWnd->MnuVarDef, GrfWnd->PopVarDef}) {
      item->SetVisible(true);
      item->OnClick = [this](Component*) { BtnGrfVarClick(); };
    }
  }
  // The chart variables change what a run feeds the chart: not while one runs.
  if (GrfVarDlg) GuardCommands(*GrfVarDlg);
  // 5. The chart picture's font.
  if (GrfWnd) {
    GrfWnd->ChartFont.Name = "Arial";
    GrfWnd->ChartFont.Size = 10;
  }
  // The about box fills this menu with the recent files and shows it.
  if (InfoDlg) InfoDlg->RecentFilesMenu = MnuReopen;
  // The Recorder of a new system: no record variable, no column; and no notes in its memo.
  if (RcrdDefDlg) RcrdDefDlg->ClearRecordDefinition();
  if (AplStgsWnd) AplStgsWnd->Memo1->Lines().Clear();
  // 6. The user settings file.
  ReadMainSettings();
  // 7. The phase windows Gas1, Liquid1, Solid1.
  for (int slot : {1, 3, 6}) {
    CreatePhaseWindow(slot);
    LoadPhaseWindowSettings(*PhaseWindow(slot), slot);
  }
  RefreshPhaseMenus();
  ActivePhaseSlot = 1;
  // 8. The chart, then the tool bar look; the chart beside the phase windows.
  if (GrfWnd) {
    // The chart of a new system, as File > Close makes it: no variables, X titled by the
    // record column it is fed from.
    if (GrfVarDlg) {
      // The chart variables are reset before the chart is set up, so the chart opens as File >
      // Close leaves it.
      GrfVarDlg->ResetGraphicVariables();
      GrfVarDlg->LabelCurvesFromTable();
    }
    GrfWnd->InitChartWindow();
    GrfWnd->CanPaint = true;
    GrfWnd->FormResize();
  }
  // Arranged after the chart exists, so the chart takes its place beside the phase windows.
  ArrangeWorkspace();
  // A null sender applies the checked states as read from the settings, without toggling them and
  // without restyling the phase windows.
  MnuShowCaptionClick(nullptr);
  MnuToolBarsClick(nullptr);
  EditTsysChange();
  // Taken after the settings and the chart are in place, so File > Close returns to this start
  // state.
  KeepNewSystemState();
  // Watching starts last, so the set-up above does not count as a change of the system.
  WatchSystemChanges();
  // 9. A system file named on the command line, taken against the working folder; one that
  // does not exist is said as the open command says it, anything else is ignored.
  const std::vector<std::string> args = Application().Arguments();
  if (!args.empty()) {
    // Only the first argument is looked at; a path without the .eql extension is ignored.
    const std::string path = AbsolutePath(args[0]);
    if (LowerExtension(path) == ".eql") {
      if (FileExists(path))
        EqlFileReader(path);
      else
        ReportMissingSystemFile(path);
    }
  }
}

void TEqlMainWnd::KeepNewSystemState() {
  // A snapshot of the start state that RestoreNewSystemState writes back.
  NewSystemState& n = newSystem_;
  n.temperature = EditTsys->Text();
  n.pressure = EditPVsys->Text();
  n.celsius = TempInCelsius();
  if (!GrfWnd) return;
  n.chartCaption = GrfWnd->ChartCaption;
  n.chartXText = GrfWnd->XVariableText;
  // Every axis is copied whole, with title, range, steps and scale.
  n.axes.assign(GrfWnd->Axis.begin(), GrfWnd->Axis.end());
}

void TEqlMainWnd::RestoreNewSystemState() {
  const NewSystemState& n = newSystem_;
  EditTsys->SetText(n.temperature);
  EditPVsys->SetText(n.pressure);
  // The item of the kept unit is passed as sender, so the menu, the pop-up, the label and the
  // status follow it.
  MnuTempClick(n.celsius ? MnuTempC : MnuTempK);
  MnuEnvClick(MnuIsotherm);
  CbxPV->SetItemIndex(0);
  // A new system is at constant pressure: the P/V choice, its mode and its label are set back
  // together.
  PVMode = 0;
  CbxPVChange();
  if (!GrfWnd) return;
  GrfWnd->ChartCaption = n.chartCaption;
  GrfWnd->XVariableText = n.chartXText;
  // Every axis whole (title, range, steps, scale, drawn or not): a file that does not name a
  // value gets that of a new system.
  for (std::size_t k = 0; k < GrfWnd->Axis.size() && k < n.axes.size(); ++k) GrfWnd->Axis[k] = n.axes[k];
  // The ranges are computed anew from the restored axes before any drawing.
  GrfWnd->ComputeAxisRanges();
  // X is titled by the record column it is fed from, as at the start.
  if (GrfVarDlg) GrfVarDlg->LabelCurvesFromTable();
}

void TEqlMainWnd::ReadMainSettings() {
  SettingsReader& store = SettingsStore();
  // Without a user settings file, or when opening it does not return 1, every control keeps the
  // constructor's default.
  if (store.UserSettingsFile.empty() || store.OpenSettingsFile(store.UserSettingsFile) != 1) return;
  if (store.SelectSection("MainWnd") > 0) {
    const std::string t = store.GetKeyValue("T");
    EditTsys->SetText(t.empty() ? "350" : t);
    const std::string p = store.GetKeyValue("P");
    EditPVsys->SetText(p.empty() ? "1" : p);
    // The key holds the temperature label's caption as MnuSaveNowClick saved it: "T[ C ]" contains
    // a 'C', "T[ K ]" none.
    const bool celsius = store.GetKeyValue("Temp").find('C') != std::string::npos;
    MnuTempC->SetChecked(celsius);
    MnuTempK->SetChecked(!celsius);
    PopMnuTempC->SetChecked(celsius);
    PopMnuTempK->SetChecked(!celsius);
    LabelT->SetCaption(TemperatureCaption(celsius));
    MnuSaveByExit->SetChecked(store.GetKeyValue("SaveByExit") == "1");
    const std::string filter = store.GetKeyValue("MsgFilter");
    int level = 0;
    // The filter level is applied only when the key holds an integer and the messages window
    // exists.
    if (!filter.empty() && TryTextToInt(filter, level) && AplMsgWnd) AplMsgWnd->SetFilter(level);
    const std::string fix = store.GetKeyValue("FixCol");
    // An empty key keeps the default of the constructor; only "1" checks the item.
    if (!fix.empty()) MnuFixCol->SetChecked(fix == "1");
    const std::string bars = store.GetKeyValue("ToolBars");
    if (!bars.empty()) MnuToolBars->SetChecked(bars == "1");
    const std::string captions = store.GetKeyValue("ShowCaption");
    if (!captions.empty()) MnuShowCaption->SetChecked(captions == "1");
    // The equation of state chosen when the settings were saved.
    int eos = -1;
    // An equation index outside 0 to EosTypeCount − 1 is ignored and the current one stays.
    if (TryTextToInt(store.GetKeyValue("grl"), eos) && eos >= 0 && eos < EosTypeCount) SelectEquationOfState(eos);
    // The folder the file dialogs were last used in.
    const std::string folder = store.GetKeyValue("Dir");
    // A saved folder that no longer exists is skipped, so the folder chosen in StartUp stays.
    if (!folder.empty() && DirectoryExists(folder)) SetLastDialogFolder(folder);
    store.ReadFormPlacement(this, "MainWnd");
  }
  if (InfoDlg) InfoDlg->UpdateRecentFiles("");
  if (GrfWnd) {
    GrfWnd->SettingsFileName = store.UserSettingsFile;
    GrfWnd->SettingsSectionName = "Graphic";
    // A chart wider than the frame is narrowed to nine tenths of it: a 1000 px frame and a 1200 px
    // chart give a 900 px chart.
    if (Width() < GrfWnd->Width()) GrfWnd->SetWidth(Width() - Width() / 10);
  }
}

int TEqlMainWnd::MnuSaveNowClick() {
  SettingsReader& store = SettingsStore();
  const std::string path = store.UserSettingsFile;
  // -1 when there is no settings file name; otherwise the result of SaveSettingsFile, which
  // FormCloseQuery takes as failed below 1.
  if (path.empty()) return -1;
  store.ResetSettingsCache();
  store.SetCachedFileName(path);
  std::string aboutLine;
  if (InfoDlg && InfoDlg->Memo1->Lines().Count() > 0) aboutLine = InfoDlg->Memo1->Lines()[0];
  // The cached file is rebuilt from scratch, starting with an information section; every section
  // written below follows it.
  store.FileLines() = {"[Information]", "  Created by Quorel Equilibrium:", "  " + ProgramName(), "  " + aboutLine};
  store.SelectSection("MainWnd");
  store.SetKeyValue("T", EditTsys->Text());
  // The next start reads a pressure: with a volume in the field, the pressure it gave.
  store.SetKeyValue("P", pvSlotShown_ == 0 ? EditPVsys->Text()
                         : LastResultPressure > 0 ? FloatToShortText(LastResultPressure) : std::string("1"));
  // The caption is saved so that ReadMainSettings can tell the unit by its 'C'.
  store.SetKeyValue("Temp", LabelT->Caption());
  store.SetKeyValue("SaveByExit", MnuSaveByExit->Checked() ? "1" : "0");
  store.SetKeyValue("MsgFilter", std::to_string(AplMsgWnd ? AplMsgWnd->Filter() : int(LevelImportant)));
  store.SetKeyValue("FixCol", MnuFixCol->Checked() ? "1" : "0");
  store.SetKeyValue("ToolBars", MnuToolBars->Checked() ? "1" : "0");
  store.SetKeyValue("ShowCaption", MnuShowCaption->Checked() ? "1" : "0");
  store.SetKeyValue("grl", std::to_string(EosType));
  store.SetKeyValue("Dir", LastDialogFolder());
  store.WriteSection("MainWnd");
  store.WriteFormPlacement(this, "MainWnd");
  if (InfoDlg) InfoDlg->SaveRecentFiles();
  // Each open phase window writes its own section into the same cached file.
  for (int s = 1; s <= PhaseSlotCount; ++s)
    if (TPhaseWnd* w = PhaseWindow(s)) SavePhaseWindowSettings(*w, s);
  if (GrfWnd) {
    // The chart writes its section into the same file before the file is saved once below.
    GrfWnd->SettingsFileName = path;
    GrfWnd->MnuSaveNowClick(nullptr);
  }
  return store.SaveSettingsFile(path);
}

int TEqlMainWnd::AskSaveChanges() {
  // 0 when nothing changed or the answer is No, -1 for Cancel or a save that left the system
  // changed, 1 after a save.
  if (!SystemChangedFlag) return 0;
  const int answer = MessageBox(CurrentSystemPath + " System is changed save Changes", "Equilibrium",
                                mbYesNoCancel | mbIconQuestion);
  if (answer == mrNo) return 0;
  if (answer != mrYes) return -1;
  MnuFileSaveClick();
  // The changed flag still set means the save was cancelled or failed, so the caller must not go
  // on.
  if (SystemChangedFlag) return -1;
  SetCaption("Equilibrium");
  return 1;
}

void TEqlMainWnd::FormCloseQuery(bool& canClose) {
  // Closing during a run is refused first, before the question about changes.
  if (RefuseDuringCalculation("Closing the program")) {
    canClose = false;
    return;
  }
  const int r = AskSaveChanges();
  canClose = r >= 0;
  // The settings are saved on exit only when the user did not cancel and Save by Exit is checked.
  if (canClose && MnuSaveByExit->Checked()) {
    if (MnuSaveNowClick() < 1) {
      const std::string text = "The settings could not be saved in " + SettingsStore().UserSettingsFile;
      PostLogMessageAlways(LevelError, SettingsNotSavedId, text);
      MessageBox(text, "Equilibrium", mbOk | mbIconWarning);
    }
  }
}

void TEqlMainWnd::DropFiles(const std::vector<std::string>& files) {
  // A drop while a calculation runs (the solver lets window events through) is not taken.
  if (RefuseDuringCalculation("Opening a dropped file")) return;
  for (const std::string& f : files) {
    const std::string path = AbsolutePath(f);
    if (LowerExtension(path) != ".eql") continue;
    // Each .eql file asks about unsaved changes before it opens; Cancel stops every file not yet
    // opened.
    if (AskSaveChanges() < 0) return;
    EqlFileReader(path);
  }
}

void TEqlMainWnd::EditTsysChange() {
  // A temperature the calculation would refuse (no number, or not above 0 K) has no value in
  // the other unit.
  long double typed = 0;
  // Infinite or unreadable text counts as no number; the status panel is then emptied.
  const bool number = TryTextToFloat(EditTsys->Text(), typed) && std::isfinite(typed);
  const double v = double(typed);
  const double kelvin = TempInCelsius() ? v + kCelsius : v;
  if (!number || !(kelvin > 0)) {
    StBar->SetPanelText(0, "");
    return;
  }
  // Shown in the other unit: 25 in Celsius gives "T[K]298.15", 300 in Kelvin gives "T[C]26.85".
  StBar->SetPanelText(0, TempInCelsius() ? "T[K]" + FloatToShortText(kelvin) : "T[C]" + FloatToShortText(v - kCelsius));
}

void TEqlMainWnd::MnuTempClick(Component* sender) {
  // A null sender only refreshes the label and status from the current check.
  if (sender) {
    const bool c = sender->Tag() == 1;
    MnuTempC->SetChecked(c);
    MnuTempK->SetChecked(!c);
    PopMnuTempC->SetChecked(c);
    PopMnuTempK->SetChecked(!c);
  }
  LabelT->SetCaption(TemperatureCaption(TempInCelsius()));
  EditTsysChange();
}

void TEqlMainWnd::MnuEnvClick(Component* sender) {
  if (!sender) return;
  MnuIsotherm->SetChecked(sender->Tag() == 0);
  MnuAdiabatic->SetChecked(sender->Tag() == 1);
}

void TEqlMainWnd::CbxPVChange() {
  // The P/V label and pvSlotShown_ follow the chosen item: 0 for constant pressure, else the gas
  // slot whose volume the item holds.
  const int i = CbxPV->ItemIndex();
  LabelPV->SetCaption(i > 0 ? "V [m3]" : "P [bar]");
  pvSlotShown_ = i >= 0 && i < int(PVItemSlots.size()) ? PVItemSlots[i] : 0;
}

// The P/V field never keeps a number in another meaning. To a constant volume it takes the
// system's own volume at the pressure it held: isothermal, the gas volume of the last result
// when that result stands at the T and P of the fields (so that the vessel gives that result
// back), else that of the inputs at T and P; adiabatic, the inputs at their own T(in) and P (the
// vessel filled at the start). Back to constant pressure it takes the last result's pressure
// (1 bar before any result).
void TEqlMainWnd::CbxPVUserChange() {
  // Only a change of meaning rewrites the field: choosing the item already shown leaves the number
  // alone.
  const int before = pvSlotShown_;
  CbxPVChange();
  const int slot = pvSlotShown_;
  if (slot == before) return;
  const std::string resultP = FloatToShortText(LastResultPressure);
  if (slot == 0) {
    // Back to constant pressure the field takes the last result's pressure, or 1 bar before any
    // result.
    EditPVsys->SetText(LastResultPressure > 0 ? resultP : std::string("1"));
    PostStatus(LastResultPressure > 0 ? "P [bar] = " + resultP + ": the pressure of the last result"
                                      : std::string("P [bar] = 1: no result yet"));
    return;
  }
  // The pressure the volume is taken at: that of the field, or from another vessel the last
  // result's.
  double p = LastResultPressure > 0 ? LastResultPressure : 1.0;
  // From constant pressure the typed pressure is used; a text that is no positive finite number
  // empties the field instead.
  if (before == 0) {
    long double typed = 0;
    if (!TryTextToFloat(EditPVsys->Text(), typed) || !(typed > 0) || !std::isfinite(typed)) {
      PostStatus("V [m3]: no volume, the pressure \"" + EditPVsys->Text() + "\" is irregular");
      EditPVsys->SetText("");
      return;
    }
    p = double(typed);
  }
  long double typedT = 0;
  const bool tKnown = TryTextToFloat(EditTsys->Text(), typedT) && std::isfinite(typedT);
  // When the text is no number tKnown is false and t is not used by the isothermal branches.
  const double t = double(typedT) + (TempInCelsius() ? kCelsius : 0.0);
  const std::string caption = PhaseWindow(slot) ? PhaseWindow(slot)->Caption() : std::string(SlotConstants(slot).Caption);
  const std::string at = " and " + FloatToShortText(p) + " bar";
  double v = -1;
  std::string what;
  // Adiabatic: the vessel is filled with the inputs at their own T(in) and the pressure p.
  if (MnuAdiabatic->Checked()) {
    v = InputGasVolume(slot, p, true);
    what = "the inputs of " + caption + " at their T(in)" + at;
  } else if (ResultsValidFlag && LastResultVolume[std::size_t(slot)] > 0 && tKnown &&
             std::fabs(LastResultTemperature / t - 1) < 1e-7 && std::fabs(LastResultPressure / p - 1) < 1e-7) {
    v = LastResultVolume[std::size_t(slot)];
    what = "the gas of " + caption + " in the last result at " + FloatToShortText(t - (TempInCelsius() ? kCelsius : 0.0)) +
           (TempInCelsius() ? " \xB0" "C" : " K") + at;
  } else if (tKnown && t > 0) {
    v = InputGasVolume(slot, p, false);
    what = "the inputs of " + caption + " at " + FloatToShortText(double(typedT)) + (TempInCelsius() ? " \xB0" "C" : " K") + at;
  }
  // A failed or non-positive volume empties the field rather than leaving a pressure under a
  // volume label.
  if (!(v > 0) || !std::isfinite(v)) {
    EditPVsys->SetText("");
    PostStatus("V [m3]: no volume, " + caption + " holds no input gas that can be converted");
    return;
  }
  EditPVsys->SetText(FloatToShortText(v));
  PostStatus("V [m3] = " + FloatToShortText(v) + ": " + what);
}

double TEqlMainWnd::InputGasVolume(int slot, double pressure, bool atOwnInputT) const {
  const StringGrid* g = ValidPhaseSlot(slot) ? PhaseSlotTable[slot].Grid : nullptr;
  long double typedT = 0;
  // -1 for no grid, a pressure not above 0, or an unreadable system temperature.
  if (!g || !(pressure > 0) || !TryTextToFloat(EditTsys->Text(), typedT)) return -1;
  const bool celsius = TempInCelsius();
  const double tSystem = double(typedT) + (celsius ? kCelsius : 0.0);
  if (!(tSystem > 0)) return -1;
  const double R = GasConstant();
  double volume = 0;
  // Row 0 is the header; rows without a key, marked "-", or without an input are skipped.
  for (int r = 1; r < g->RowCount(); ++r) {
    const std::string key = Trim(g->Cells(ColKey, r));
    const std::string text = Trim(g->Cells(ColIn, r));
    if (key.empty() || key == "-" || text.empty()) continue;
    std::string name, phase;
    SplitNamePhase(key, name, phase);
    // "(u)" stands for the phase of the slot the row lies in.
    if (phase == "(u)") phase = SlotPhaseTag(slot);
    // A row's amount is given at its own T(in) (a volume typed beside it is one at that T).
    const std::string tinText = Trim(g->Cells(ColTin, r));
    // A row with its own T(in) is converted at that temperature; a T(in) not above 0 K falls back
    // to the system temperature.
    double tin = tinText.empty() ? tSystem : TextToDouble(tinText) + (celsius ? kCelsius : 0.0);
    if (!(tin > 0)) tin = tSystem;
    const int n = TDynOprtWnd ? TDynOprtWnd->FindDatasetAnyPhase(name, phase, tin) : FindDataset(name, phase, tin);
    // One row without a dataset, or with an amount that cannot be read, makes the whole volume
    // unknown (-1).
    if (n < 1) return -1;
    double amount = 0;
    // The volume text of the row is read at the pressure divided by Z at T(in), so a typed volume
    // gives the real-gas amount.
    if (!InputAmountToMol(text, slot, n, pressure / GasZ(n, pressure, tin), tin, amount) || !(amount >= 0)) return -1;
    const double t = atOwnInputT ? tin : tSystem;
    // V = n·Z·R·T/(p·1e5) with p in bar: 1 mol, Z 1, 273.15 K, 1 bar gives about 0.0227 m³.
    volume += amount * GasZ(n, pressure, t) * R * t / (pressure * 1e5);
  }
  return volume;
}

void TEqlMainWnd::ShowElementCount() {
  const int elements = ElementsDlg ? int(ElementsDlg->SelectedElements.size()) : 0;
  StBar->SetPanelText(0, "Elements:" + std::to_string(elements));
}

void TEqlMainWnd::ForgetLastResult() {
  // Zero marks no result: CbxPVUserChange and MnuSaveNowClick then fall back to 1 bar and the
  // inputs.
  LastResultPressure = 0;
  LastResultTemperature = 0;
  LastResultVolume = {};
}

void TEqlMainWnd::RefreshWindowMenu() {
  for (const auto& [item, form] : openWindowItems_) {
    const Form* f = form();
    // An item is shown only while its window exists and is visible.
    item->SetVisible(f && f->Visible());
    // Listed by the caption the window shows.
    if (f && !Trim(f->Caption()).empty()) item->SetCaption(f->Caption());
  }
}

void TEqlMainWnd::FormResize() {
  // Status panels are sized from the width less 40 px, at least 500: 800 px gives eight parts of
  // 95, 400 px gives 62, from 1072 px on each is 128.
  const int w = Width() >= 500 ? Width() - 40 : 500;
  for (int i = 0; i < 4; ++i) StBar->SetPanelWidth(i, w < 1032 ? w / 8 : 128);
  // Until the user changes it, the arrangement of the workspace follows the frame.
  FollowWorkspace();
}

void TEqlMainWnd::MnuToolBarsClick(Component* sender) {
  // A null sender applies the current check without toggling; only a real click restyles the phase
  // windows.
  if (sender) MnuToolBars->SetChecked(!MnuToolBars->Checked());
  ToolBar1->SetVisible(MnuToolBars->Checked());
  CoolBar1->SetVisible(MnuToolBars->Checked());
  if (GrfWnd) {
    // The chart's own tool bar item follows the main window's and its layout is redone.
    GrfWnd->PopToolBar->SetChecked(MnuToolBars->Checked());
    GrfWnd->LayoutCheckClick(nullptr);
  }
  if (sender)
    for (int s = 1; s <= PhaseSlotCount; ++s)
      if (TPhaseWnd* w = PhaseWindow(s)) w->ApplyToolbarLook();
}

void TEqlMainWnd::MnuShowCaptionClick(Component* sender) {
  if (sender) MnuShowCaption->SetChecked(!MnuShowCaption->Checked());
  const bool captions = MnuShowCaption->Checked();
  ToolBar1->SetShowCaptions(captions);
  // With captions the buttons are 65×38 px, without 25×24; the bar and the cool bar are sized from
  // that height.
  if (captions) ToolBar1->SetButtonSize(65, 38);
  else ToolBar1->SetButtonSize(25, 24);
  ToolBar1->SetHeight(ToolBar1->ButtonHeight() + 2);
  CoolBar1->SetHeight(ToolBar1->ButtonHeight() + 4);
  if (sender)
    for (int s = 1; s <= PhaseSlotCount; ++s)
      if (TPhaseWnd* w = PhaseWindow(s)) w->ApplyToolbarLook();
}

void TEqlMainWnd::MnuFixColClick() {
  MnuFixCol->SetChecked(!MnuFixCol->Checked());
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    TPhaseWnd* w = PhaseWindow(s);
    // Only windows whose fixed column differs from the new check are switched, since FixColClick
    // toggles.
    if (!w || (w->SGPhase->FixedCols() > 0) == MnuFixCol->Checked()) continue;
    w->FixColClick();
  }
}

void TEqlMainWnd::MnuSaveByExitClick(Component* sender) {
  if (sender) MnuSaveByExit->SetChecked(!MnuSaveByExit->Checked());
}

void TEqlMainWnd::MnuElBalanceClick() {
  if (!ElBalanceDlg) return;
  // The member T is set here from the field, in Kelvin, for the balance.
  T = TextToDouble(EditTsys->Text()) + (TempInCelsius() ? kCelsius : 0.0);
  // The pressure of the inputs as the run takes it (1 bar while a gas volume is held), and the
  // pressure of each gas phase after a successful run.
  const int item = CbxPV->ItemIndex();
  // At constant volume the inputs are at 1 bar; otherwise at the typed pressure.
  const bool constantPressure = item < 0 || item >= int(PVItemSlots.size()) || PVItemSlots[item] == 0;
  const double p = constantPressure ? TextToDouble(EditPVsys->Text()) : 1.0;
  // After a valid run the total fugacity of Gas 1 and Gas 2 is the pressure of each gas phase; 0
  // otherwise.
  const double p1 = ResultsValidFlag ? double(PhaseTotals[1].Fugacity) : 0.0;
  const double p2 = ResultsValidFlag ? double(PhaseTotals[2].Fugacity) : 0.0;
  ElBalanceDlg->SetBalanceConditions(T, p, p1, p2);
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    TPhaseWnd* w = PhaseWindow(s);
    // Every slot is handed over, an empty caption and null grid marking a slot without a window.
    ElBalanceDlg->SetSlotSource(s, w ? w->Caption() : std::string(), w ? PhaseSlotTable[s].Grid : nullptr);
  }
  if (ElBalanceDlg->GetWindowState() == WindowState::Minimized) ElBalanceDlg->SetWindowState(WindowState::Normal);
  ElBalanceDlg->BalanceOpen = true;
  ElBalanceDlg->OpenBalance();
  ElBalanceDlg->ButtonUpdateClick();
  ElBalanceDlg->Show();
  ElBalanceDlg->BringToFront();
}

void TEqlMainWnd::SystemChanged() {
  // Changes made by a run itself do not mark the system as changed here; FinishCalculation sets
  // the flag after a valid result.
  if (!CalculationUnderWay()) SystemChangedFlag = true;
}

// ---------------------------------------------------------------------------------------------
// Spreadsheet, input values, font and the edits' pop-up menu

void TEqlMainWnd::MnuToExcelClick() {
  // The transfer works on copies: the live grids never hold the sheet marks, not even when the
  // transfer fails half-way.
  StringGrid conditions;
  // The conditions sheet is a fixed layout: labels in column 0, values in column 1, phase captions
  // across row 3, ending with "EOT" in row 12.
  conditions.SetColCount(9);
  conditions.SetRowCount(15);
  conditions.ClearCells();
  conditions.SetCells(0, 0, "eql");
  conditions.SetCells(0, 1, LabelT->Caption());
  conditions.SetCells(1, 1, EditTsys->Text());
  conditions.SetCells(0, 2, LabelPV->Caption());
  conditions.SetCells(1, 2, EditPVsys->Text());
  conditions.SetCells(0, 3, "Phases");
  int column = 1;
  std::vector<std::unique_ptr<StringGrid>> phases;
  // The conditions grid is sheet 1; each phase copy gets the next number.
  std::vector<ExcelSheetGrid> sheets{{&conditions, 1, ""}};
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    TPhaseWnd* w = PhaseWindow(s);
    const StringGrid* g = PhaseSlotTable[s].Grid;
    if (!w || !g) continue;
    conditions.SetCells(column++, 3, w->Caption());
    auto copy = std::make_unique<StringGrid>();
    // A copy of the phase grid gets the slot's phase tag in its top-left cell and an "EOT" row at
    // the end.
    CopyGrid(*g, *copy);
    copy->SetCells(0, 0, SlotPhaseTag(s));
    copy->SetRowCount(copy->RowCount() + 1);
    copy->SetCells(0, copy->RowCount() - 1, "EOT");
    sheets.push_back({copy.get(), int(sheets.size()) + 1, w->Caption()});
    // The copies are owned here and live until the transfer has returned.
    phases.push_back(std::move(copy));
  }
  conditions.SetCells(0, 4, "Calculation Conditions");
  conditions.SetCells(0, 5, "Count");
  conditions.SetCells(0, 6, "Precision");
  conditions.SetCells(0, 7, "Iterations Steps");
  if (EqlKernel) {
    conditions.SetCells(1, 6, EqlKernel->EditPrec->Text());
    conditions.SetCells(1, 7, EqlKernel->EditILimit->Text());
  }
  conditions.SetCells(0, 8, "Visualisation");
  conditions.SetCells(0, 9, "Following Calculation");
  conditions.SetCells(0, 10, "Recorder");
  conditions.SetCells(0, 11, "V1");
  conditions.SetCells(0, 12, "EOT");
  // The file name without folder or extension names the first sheet: "C:\a\b.eql" gives "b"; no
  // path gives "Conditions".
  std::string name = CurrentSystemPath.substr(CurrentSystemPath.find_last_of("/\\") + 1);
  if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.erase(dot);
  sheets[0].name = name.empty() ? std::string("Conditions") : name;
  TransferGridsToExcel(sheets, int(sheets.size()), false, LevelCritical);
}

void TEqlMainWnd::MnuClearInputClick() {
  const std::string file = CurrentSystemPath.substr(CurrentSystemPath.find_last_of("/\\") + 1);
  const std::string caption = file.empty() ? std::string("Equilibrium") : "Equilibrium [" + file + "]";
  // Only an explicit No keeps the inputs.
  if (MessageBox("Clear all input values in the phases ?", caption, mbYesNo | mbIconQuestion) == mrNo) return;
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    if (StringGrid* g = PhaseSlotTable[s].Grid)
      for (int r = 1; r < g->RowCount(); ++r) g->SetCells(ColIn, r, "");
    // Only the sum of the input column is refreshed.
    if (TPhaseWnd* w = PhaseSlotTable[s].Window) w->RefreshSums({1});
  }
  PostStatus("");  // the results shown are no longer of these inputs
  // Both flags are set: the phases need a new run and the system has changed.
  PhasesChangedFlag = true;
  SystemChangedFlag = true;
}

void TEqlMainWnd::MnuFontClick(Component* sender) {
  // The dialog starts from the compounds list's font; with a null sender that font is applied
  // without asking.
  if (CompoundsDlg) FontDialog1->SetDialogFont(CompoundsDlg->LVSrc->Font());
  if (sender && !FontDialog1->Execute()) return;
  const FontInfo font = FontDialog1->DialogFont();
  PhaseGridFont = font;
  PhaseGridFontSet = true;
  for (int s = 1; s <= PhaseSlotCount; ++s)
    if (StringGrid* g = PhaseSlotTable[s].Grid) {
      g->SetFont(font);
      // As the grids have it from their creation: the font height and room above and below.
      g->SetDefaultRowHeight(std::abs(font.PixelHeight()) + 6);
    }
  if (CompoundsDlg) {
    FontInfo lists = font;
    // The lists take the font but keep the standard window text colour.
    lists.Color = clWindowText;
    CompoundsDlg->LVSrc->SetFont(lists);
    CompoundsDlg->LVDst->SetFont(lists);
  }
}

void TEqlMainWnd::PopMnuCopyClick() {
  // The edit the pop-up was opened on; anything else does nothing.
  auto* edit = dynamic_cast<Edit*>(PopupEdits->PopupComponent());
  if (!edit) return;
  const std::string text = Trim(edit->Text());
  if (!text.empty()) Clipboard().SetText(text);
}

void TEqlMainWnd::PopMnuPasteClick() {
  auto* edit = dynamic_cast<Edit*>(PopupEdits->PopupComponent());
  if (!edit || !Clipboard().HasText()) return;
  // Only the first line of the clipboard, trimmed, goes into the field; an empty first line
  // changes nothing.
  const std::vector<std::string> lines = SplitTextLines(Clipboard().Text());
  const std::string text = lines.empty() ? std::string() : Trim(lines[0]);
  if (!text.empty()) edit->SetText(text);
}

void TEqlMainWnd::PopMnuConversionClick() {
  auto* edit = dynamic_cast<Edit*>(PopupEdits->PopupComponent());
  if (!edit || !UnitCnvDlg || (edit != EditTsys && edit != EditPVsys)) return;
  // The quantity is the first letter of the edit's label: T, P or V.
  const std::string label = Trim((edit->Tag() == 0 ? LabelT : LabelPV)->Caption());
  if (label.empty()) return;
  UnitCnvDlg->CelsiusFlag = TempInCelsius();
  UnitCnvDlg->SetupConversion(label[0], edit->Text());
  UnitCnvDlg->ShowModal();
  // The converted value replaces the field only when the dialog reports a conversion.
  if (UnitCnvDlg->Converted()) edit->SetText(FloatToShortText(UnitCnvDlg->ConvertedValue()));
}

bool TEqlMainWnd::ToolBarsShown() const { return MnuToolBars->Checked(); }
bool TEqlMainWnd::ButtonCaptionsShown() const { return MnuShowCaption->Checked(); }

std::string TEqlMainWnd::SystemFolder() const {
  // The folder a file dialog was last used in, else that of the system.
  if (!LastDialogFolder().empty()) return LastDialogFolder();
  const size_t slash = CurrentSystemPath.find_last_of("/\\");
  return slash == std::string::npos ? ProjectFolder : CurrentSystemPath.substr(0, slash);
}

void TEqlMainWnd::ReportRecordUnable(int slot, int row) {
  StringGrid* g = PhaseSlotTable[slot].Grid;
  // A row with a key cannot be recorded; an empty row has no compound.
  if (g && !Trim(g->Cells(ColKey, row)).empty()) PostLogMessage(LevelImportant, 1068, "Record is unable");
  else PostLogMessage(LevelImportant, 1042, "No compound to record");
}

void TEqlMainWnd::ShowPropertyColumn(int slot, int property) {
  std::vector<int> slots;
  // Slot 0 means every slot with a grid; any other value means that slot only.
  for (int s = 1; s <= PhaseSlotCount; ++s)
    if (PhaseSlotTable[s].Grid && (slot == 0 || slot == s)) slots.push_back(s);
  // Properties from 14 on are dataset fields shown as text: the header comes from row 0 of the
  // dataset table, each row's value from the database window.
  if (property >= 14) {
    for (int s : slots) {
      StringGrid& g = *PhaseSlotTable[s].Grid;
      g.SetCells(ColComment, 0, DatasetTable.Text(0, property));
      for (int r = 1; r < g.RowCount(); ++r) {
        const std::string key = Trim(g.Cells(ColKey, r));
        if (!key.empty() && TDynOprtWnd) g.SetCells(ColComment, r, TDynOprtWnd->DatasetField(key, property));
      }
    }
    return;
  }
  const bool celsius = TempInCelsius();
  const double t = TextToDouble(EditTsys->Text()) + (celsius ? kCelsius : 0.0);
  // The temperature and the pressure/volume must both be above 0 before any row is evaluated.
  if (!(t > 0)) {
    PostLogMessage(LevelError, 1472, "Irregular temperature");
    return;
  }
  const double value = TextToDouble(EditPVsys->Text());
  if (!(value > 0)) {
    PostLogMessage(LevelError, 1481, "Irregular pressure/volume");
    return;
  }
  const int index = CbxPV->ItemIndex();
  const bool pConst = index < 0 || index >= int(PVItemSlots.size()) || PVItemSlots[index] == 0;
  // At constant volume the properties are taken at 1 bar.
  const double p = pConst ? value : 1.0;
  const char* headers[] = {"Comment", "MW [g/mol]", "Cp [J/mol K]", "H [kJ/mol]", "S [J/mol K]", "G [kJ/mol]"};
  for (int s : slots) {
    StringGrid& g = *PhaseSlotTable[s].Grid;
    const std::string caption = PhaseSlotTable[s].Window ? PhaseSlotTable[s].Window->Caption() : std::string();
    if (property >= 0 && property <= 5) g.SetCells(ColComment, 0, headers[property]);
    // Property 0 only sets the "Comment" header and leaves the cells as they are.
    if (property == 0) continue;
    for (int r = 1; r < g.RowCount(); ++r) {
      const std::string key = Trim(g.Cells(ColKey, r));
      if (key.empty()) continue;
      std::string name, phase;
      SplitNamePhase(key, name, phase);
      if (phase == "(u)") phase = SlotPhaseTag(s);
      double temperature = t;
      const std::string tinText = Trim(g.Cells(ColTin, r));
      if (!tinText.empty()) {
        const double tin = TextToDouble(tinText) + (celsius ? kCelsius : 0.0);
        // A positive T(in) replaces the system temperature for this row; an irregular one is
        // logged and the system temperature stays.
        if (tin > 0) temperature = tin;
        else PostLogMessage(LevelError, 1255, "Irregular input temperature : " + tinText);
      }
      const int n = TDynOprtWnd ? TDynOprtWnd->FindDatasetAnyPhase(name, phase, temperature)
                                : FindDataset(name, phase, temperature);
      g.SetCells(ColComment, r, "");
      if (n < 1) {
        PostLogMessage(LevelError, 2533, "The data of \"" + key + "\"  in " + caption + ", Row:" + std::to_string(r) +
                                             " do not exist in the database !");
        continue;
      }
      // The lookup above leaves CurrentDataset describing this dataset; a temperature outside its
      // range marks the row "(ext.)".
      const bool extrapolated = CurrentDataset.RangeStatus != RangeInside;
      const std::string formula = DatasetTable.Text(n, FieldComposition);
      const double tc = DatasetTable.Value(n, FieldTc);
      PropertyResult pr;
      EvaluateProperties(n, EosType, pr, p, temperature);
      g.SetCells(ColInfo, r, extrapolated ? "(ext.)" : "");
      // Each failed evaluation is logged and leaves the comment cell empty (cleared above).
      if (pr.status == StatusBadInput) {
        PostLogMessage(LevelImportant, 2563, name + " " + phase + ": Calculation is only for ideal gases possible" +
                                                 "T[K]:" + std::to_string(std::lround(temperature)) + "; P[bar]:" +
                                                 FloatToShortText(p));
        continue;
      }
      if (pr.status == StatusNoPhase) {
        PostLogMessage(LevelImportant, 2019, key + " can not exist at T" +
                                                 (celsius ? "[C]:" + std::to_string(std::lround(temperature - kCelsius))
                                                          : "[K]:" + std::to_string(std::lround(temperature))));
        g.SetCells(ColInfo, r, "");
        continue;
      }
      // A condensed species above its critical temperature loses the "(ext.)" mark.
      if (phase != "(g)" && tc > 0 && tc < temperature) g.SetCells(ColInfo, r, "");
      double v = 0;
      // MW from the formula, Cp and S as evaluated, H and G divided by 1000 for kJ/mol; properties
      // 6 to 13 leave the cell empty.
      switch (property) {
        case 1: v = MolarMass(formula); break;
        case 2: v = pr.Cp; break;
        case 3: v = pr.H / 1000; break;
        case 4: v = pr.S; break;
        case 5: v = pr.G / 1000; break;
        default: continue;
      }
      g.SetCells(ColComment, r, FloatToShortText(v));
    }
  }
}

void TEqlMainWnd::CompoundsCommand() {
  if (RefuseDuringCalculation("Select Compounds")) return;
  if (ElBalanceDlg && ElBalanceDlg->BalanceOpen) ElBalanceDlg->CloseBalance();
  // Nothing else happens when no compounds were accepted.
  if (!SelectPhaseCompounds(TempInCelsius())) return;
  RefreshPhaseMenus();
  // The record addresses are checked again, since rows of the phases may have moved.
  if (CheckRecordAddressesHook) CheckRecordAddressesHook();
  SystemChangedFlag = true;
}

// ---------------------------------------------------------------------------------------------
// Phase windows

int TEqlMainWnd::CreatePhaseWindow(int slot) {
  // An invalid slot is returned unchanged and nothing is made.
  if (!ValidPhaseSlot(slot)) return slot;
  // Windows closed earlier are destroyed here, outside any event of their own.
  retired_.clear();
  if (!PhaseSlotTable[slot].Window) {
    phaseWindows_[slot] = std::make_unique<TPhaseWnd>();
    TPhaseWnd& w = *phaseWindows_[slot];
    InitPhaseSlotWindow(w, slot);
    w.SetTag(slot);
    w.SGPhase->SetTag(slot);
    w.ToolBtnCompounds->SetTag(slot);
    // A slot marked closed (-1) starts with no rows.
    if (PhaseSlotTable[slot].RowCount < 0) PhaseSlotTable[slot].RowCount = 0;
    const PhaseSlotConstants& k = SlotConstants(slot);
    w.SetCaption(k.Caption);
    w.SetName(k.WindowName);
    w.SGPhase->SetName(k.GridName);
    w.ApplyToolbarLook();
    w.LabelPh->SetCaption(SlotPhaseTag(slot));
    // A new window takes the Fix Column and Edit Manual states the menu holds now.
    if (MnuFixCol->Checked()) w.FixColClick();
    if (MnuEditEnable->Checked()) {
      w.ToolBtnSgeEdit->SetDown(true);
      w.EditManualClick();
    }
    // The new window's commands are wrapped like the main window's, so they are refused during a
    // run.
    GuardCommands(w);
    PhaseSlotTable[slot].Exists = true;
    // Windows step down by 20 px per slot: slot 3 opens at (40, 40), 640×240.
    w.SetBounds(20 * (slot - 1), 20 * (slot - 1), 640, 240);
    w.FormResize();
    w.Show();
  }
  // An existing window is only made the active slot.
  ActivePhaseSlot = slot;
  return slot;
}

void TEqlMainWnd::ClosePhaseWindow(int slot) {
  // Closing during a run is refused, so no grid the run holds locked can disappear.
  if (!ValidPhaseSlot(slot) || RefuseDuringCalculation("Closing a phase")) return;
  retired_.clear();
  // -1 marks the slot closed; readers take max(RowCount, 0) and CreatePhaseWindow sets it back to
  // 0.
  PhaseSlotTable[slot].RowCount = -1;
  if (phaseWindows_[slot]) {
    phaseWindows_[slot]->Hide();
    // The window may be closing itself right now: it is destroyed at the next phase command.
    retired_.push_back(std::move(phaseWindows_[slot]));
    PhaseSlotTable[slot].Window = nullptr;
    PhaseSlotTable[slot].Grid = nullptr;
    PhaseSlotTable[slot].Exists = false;
    RefreshPhaseMenus();
    SystemChanged();
  }
}

void TEqlMainWnd::NewPhaseClick(int group) {
  // Group 1 holds slots 1–2, group 3 slots 3–5, group 6 slots 6–8.
  const int last = group == 1 ? 2 : (group == 3 ? 5 : 8);
  int slot = last;
  // The first free slot of the group is taken; when all are taken the last slot's window is
  // brought up and its settings loaded again.
  for (int s = group; s <= last; ++s)
    if (!PhaseSlotTable[s].Window) {
      slot = s;
      break;
    }
  const bool opened = !PhaseSlotTable[slot].Window;
  CreatePhaseWindow(slot);
  LoadPhaseWindowSettings(*PhaseWindow(slot), slot);
  RefreshPhaseMenus();
  // Only a newly opened window marks the system as changed.
  if (opened) SystemChanged();
}

void TEqlMainWnd::RefreshPhaseMenus() {
  int gas = 0, liquid = 0, solid = 0;
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    TPhaseWnd* w = PhaseWindow(s);
    // Exists is set from the window, so the slot table and the menus agree after any open or
    // close.
    PhaseSlotTable[s].Exists = w != nullptr;
    if (w) {
      (IsGasSlot(s) ? gas : (s <= 5 ? liquid : solid))++;
      PopPhase[s]->SetVisible(true);
      PopPhase[s]->SetCaption(w->Caption());
    } else {
      PopPhase[s]->SetVisible(false);
      PopPhase[s]->SetCaption(" ");
    }
    MnuWindowPhase[s]->SetVisible(PopPhase[s]->Visible());
    MnuWindowPhase[s]->SetCaption(PopPhase[s]->Caption());
  }
  // The new-phase items are disabled once a group is full: 2 gas, 3 liquid, 3 solid.
  MnuNewGas->SetEnabled(gas < 2);
  MnuNewLiquid->SetEnabled(liquid < 3);
  MnuNewSolid->SetEnabled(solid < 3);
  // Each V item carries the gas slot whose volume it holds.
  const int stored = CbxPV->ItemIndex() >= 0 && CbxPV->ItemIndex() < int(PVItemSlots.size())
                         ? PVItemSlots[CbxPV->ItemIndex()] : 0;
  CbxPV->Items().Clear();
  PVItemSlots.assign(1, 0);
  CbxPV->Items().Add("P Const.");
  // Only slots 1 and 2 can hold a volume; each open gas window adds one item.
  for (int s = 1; s <= 2; ++s)
    if (TPhaseWnd* w = PhaseWindow(s)) {
      CbxPV->Items().Add("V Const.(" + w->Caption() + ")");
      PVItemSlots.push_back(s);
    }
  int index = 0;
  // The kept slot is found again by slot, not by position: with Gas 1 closed, "V Const.(Gas 2)"
  // moves from index 2 to 1 and stays chosen; a slot no longer listed falls back to index 0.
  for (int i = 0; i < int(PVItemSlots.size()); ++i)
    if (PVItemSlots[i] == stored) index = i;
  CbxPV->SetItemIndex(index);
  CbxPVChange();
}

// ---------------------------------------------------------------------------------------------
// The calculation road

void TEqlMainWnd::LockForRun(bool lock) {
  // During a run the fields are read-only and the P/V choice disabled, so the run's conditions
  // cannot change under it.
  EditTsys->SetReadOnly(lock);
  EditPVsys->SetReadOnly(lock);
  CbxPV->SetEnabled(!lock);
  if (lock) {
    lockedGrids_.clear();
    for (int s = 1; s <= PhaseSlotCount; ++s)
      if (StringGrid* g = PhaseSlotTable[s].Grid) {
        // Each grid's options are kept before editing is taken off, and restored from this list on
        // unlock.
        lockedGrids_.emplace_back(g, g->Options());
        g->SetOptions(g->Options() & ~goEditing);
      }
  } else {
    for (auto& [g, options] : lockedGrids_)
      for (int s = 1; s <= PhaseSlotCount; ++s)
        if (PhaseSlotTable[s].Grid == g) g->SetOptions(options);
    lockedGrids_.clear();
  }
}

void TEqlMainWnd::BtnCalculationClick(Component* sender) {
  // A second press while a run is under way is how the user breaks it.
  if (CalculationUnderWay()) {
    // A press during the run breaks it; a call of the program during a run is refused.
    if (sender) {
      BreakRequested = true;
      if (EqlKernel) EqlKernel->SolverBreakFlag = 1;
      BtnCalc->SetCaption("Calculation");
      Calculation1->SetCaption("Calculation");
    }
    return;
  }
  if (!EqlKernel) return;
  // A press by the user takes in changes of the database before the run; a call from the program
  // does not.
  if (sender && TDynOprtWnd) TDynOprtWnd->RefreshDatabase();
  {
    // The scope locks the fields and grids and marks the run under way; leaving it unlocks and
    // marks the state idle, even on an early return inside the run.
    RunScope run(*this);
    RunCalculation(true);
  }
  // Sorted after the scope has ended, when the record table no longer belongs to a run.
  SortRecordsByChartX();
}

TEqlMainWnd::RunScope::RunScope(TEqlMainWnd& window) : window_(window), busy_(RunState::Calculating) {
  // A break requested before this run does not carry over.
  window_.BreakRequested = false;
  CalculationRunState = CalculationRun::DataCheck;
  window_.LockForRun(true);
}

TEqlMainWnd::RunScope::~RunScope() {
  window_.LockForRun(false);
  CalculationRunState = CalculationRun::Idle;
}

void TEqlMainWnd::RunCalculation(bool firstOfRun) {
  if (!EqlKernel) return;
  // The first calculation of a run empties the messages and the once-only notes; calls with false
  // keep them, so each note is posted once per run.
  if (firstOfRun && AplMsgWnd) AplMsgWnd->Clear();
  if (firstOfRun) {
    idealGasFallbacks_.clear();
    idealGasFallbackPosted_ = false;
    noVapourRootPosted_ = false;
  }
  rowNotes_.clear();
  CalculationRunState = CalculationRun::DataCheck;
  // Every calculation starts from zero totals: a gas phase that comes out empty keeps none of
  // an earlier calculation's volumes or fugacity.
  for (int s = 1; s <= 2; ++s) {
    PhaseTotals[s].InVolume = PhaseTotals[s].OutVolume = PhaseTotals[s].Fugacity = 0;
  }
  const int components = ElementsDlg ? int(ElementsDlg->SelectedElements.size()) : 0;
  // One total per selected element plus index 0, so element k is at index k.
  ElementTotals.assign(std::max(components, 0) + 1, 0);
  ElementSlotTotals.assign(std::max(components, 0) + 1, {});
  runSteps_ = RunSteps{};
  RoundsNotSettled = false;
  {
    // The filter exists only for the solve: repeatFilter_ points to it and is nulled before it
    // goes out of scope.
    RepeatFilterLogSink filter;
    repeatFilter_ = &filter;
    if (MnuIsotherm->Checked()) {
      CalcIsothermal();
    } else {
      CalcAdiabatic();
    }
    repeatFilter_ = nullptr;
  }
  // When the solver chose the elements itself, its choice is copied back into the dialog and the
  // count refreshed, and the flag reset.
  if (EqlKernel->Criteria.elementsAutoSelected && ElementsDlg) {
    EqlKernel->Criteria.elementsAutoSelected = 0;
    for (int e = 0; e <= LastElementIndex(); ++e) ElementsDlg->SetSelected(e, EqlKernel->ElementSelected(e) != 0);
    ElementsDlg->CollectSelectedElements();
    ShowElementCount();
  }
}

void TEqlMainWnd::SortRecordsByChartX() {
  const int x = EqlMainHooks.ChartXColumn ? EqlMainHooks.ChartXColumn() : 0;
  // No sort when the chart has no X column or names one beyond the record table.
  if (x <= 0 || (TablOprtWnd && x >= TablOprtWnd->SGT->ColCount())) return;
  if (EqlMainHooks.SortRecords) EqlMainHooks.SortRecords(x);
  // Row 0 rebuilds the chart, since sorting reorders every record.
  UpdateChartFromRecords(0);
}

void TEqlMainWnd::CalcIsothermal() {
  CheckSystemData();
  // A failed data check has already finished the calculation, so nothing more is done here.
  if (!CalculationReady) return;  // the data check has already restored the window
  PostStatus("Calculating Please Wait !  (Max. It.:" + EqlKernel->EditILimit->Text() + ";   Appr. Fac:" +
             EqlKernel->EditApprFactor->Text() + ")");
  // A break pressed during the data check is logged and no solve starts.
  if (BreakRequested) {
    // The user broke the run while the data were checked.
    ResultsValidFlag = false;
    MessageText = "Breaking calculation! ";
    PostLogMessage(LevelError, 1570, MessageText);
    PhasesChangedFlag = true;
  } else {
    CalculationRunState = CalculationRun::Solving;
    SolveRounds(1570);
  }
  FinishCalculation();
}

bool AdiabaticTemperatureSearch::Next(double r) {
  // A residual within 1e-32 of zero is taken as the root.
  if (std::abs(r) < 1e-32) return true;
  // Once bracketed, every residual is the value at the last trial b and feeds the next Brent step.
  if (brent_) {
    fb_ = r;
    if (!BrentStep()) return false;
    return true;
  }
  const double T = trial_;
  // r > 0 means T is too high: the tightest such T becomes the upper bound, and without a lower
  // bound yet the next trial is 10 % lower (2000 K, then 1800 K, 1620 K…).
  if (r > 0) {
    if (!(upper_ > 0) || T < upper_) {
      upper_ = T;
      rUpper_ = r;
    }
    if (!(lower_ > 0)) {
      trial_ = T * 0.9;
      return false;
    }
    // A sign change brackets the root between the last trial and the bound on the other side.
    StartBrent(upper_, rUpper_, lower_, rLower_);
  } else {
    // r < 0 means T is too low: the highest such T becomes the lower bound, and without an upper
    // bound the next trial is 10 % above it.
    if (!(lower_ > 0) || T > lower_) {
      lower_ = T;
      rLower_ = r;
    }
    if (!(upper_ > 0)) {
      trial_ = lower_ * 1.1;
      return false;
    }
    StartBrent(lower_, rLower_, upper_, rUpper_);
  }
  return BrentStep();
}

// While bracketing the bounds are those found so far; in Brent's phase b and c enclose the root.
double AdiabaticTemperatureSearch::Lower() const { return brent_ ? std::min(b_, c_) : lower_; }
double AdiabaticTemperatureSearch::Upper() const { return brent_ ? std::max(b_, c_) : upper_; }

void AdiabaticTemperatureSearch::StartBrent(double lastT, double lastR, double otherT, double otherR) {
  // a is the older point and b the newest; c starts at a, so the bracket is [b, c] with opposite
  // signs.
  brent_ = true;
  a_ = otherT;
  fa_ = otherR;
  b_ = lastT;
  fb_ = lastR;
  c_ = a_;
  fc_ = fa_;
  d_ = e_ = b_ - a_;
}

// One pass of Brent's zero finder with f(b) known; sets the next trial, or reports convergence.
bool AdiabaticTemperatureSearch::BrentStep() {
  // c is kept on the other side of the root from b; when b and c have the same sign c becomes a
  // again.
  if ((fb_ > 0) == (fc_ > 0)) {
    c_ = a_;
    fc_ = fa_;
    d_ = e_ = b_ - a_;
  }
  // b is swapped to be the point with the smallest residual, the best estimate so far.
  if (std::abs(fc_) < std::abs(fb_)) {
    a_ = b_;
    b_ = c_;
    c_ = a_;
    fa_ = fb_;
    fb_ = fc_;
    fc_ = fa_;
  }
  // tol adds a rounding allowance to a quarter of AdiabaticTolerance; m is half the bracket from b
  // towards c.
  const double tol = 2 * 1e-16 * std::abs(b_) + 0.25 * AdiabaticTolerance;
  const double m = 0.5 * (c_ - b_);
  // Converged when half the bracket is within tol or f(b) is exactly 0.
  if (std::abs(m) <= tol || fb_ == 0) return true;
  // Interpolation is tried only when the step before was large enough and the residual went down.
  if (std::abs(e_) >= tol && std::abs(fa_) > std::abs(fb_)) {
    const double s = fb_ / fa_;
    double p, q;
    if (a_ == c_) {
      p = 2 * m * s;  // secant
      q = 1 - s;
    } else {
      const double qa = fa_ / fc_, rb = fb_ / fc_;  // inverse quadratic interpolation
      p = s * (2 * m * qa * (qa - rb) - (b_ - a_) * (rb - 1));
      q = (qa - 1) * (rb - 1) * (s - 1);
    }
    // p is made positive and the sign carried by q, so p/q is the step towards c.
    if (p > 0) {
      q = -q;
    } else {
      p = -p;
    }
    // The interpolated step is taken when it lies well inside the bracket and is below half the
    // step before last; otherwise the step is the bisection m.
    if (2 * p < std::min(3 * m * q - std::abs(tol * q), std::abs(e_ * q))) {
      e_ = d_;
      d_ = p / q;
    } else {
      d_ = e_ = m;
    }
  } else {
    d_ = e_ = m;
  }
  a_ = b_;
  fa_ = fb_;
  // A step smaller than tol is replaced by tol towards c, so each trial moves at least that far.
  b_ += std::abs(d_) > tol ? d_ : (m > 0 ? tol : -tol);
  trial_ = b_;
  return false;
}

// The adiabatic search. Every trial solves the system at the trial temperature T with the
// inputs kept at their own T(in) (the data check wrote the start temperature into every empty
// T(in) cell); the residual r = H(products) - H(inputs) tells whether T is too high (r > 0) or
// too low (r < 0). At constant volume the vessel keeps its internal energy instead: r =
// U(products) - U(inputs), U = H - P V, the inputs taken in the same volume at their own T(in).
// AdiabaticTemperatureSearch chooses the trials: a bracket first, then Brent's
// method inside it, until the bracket is narrower than 0.01 K.
//
// A residual that keeps its sign ends the search as a failure once the bracketing has passed the
// temperature range of the system's datasets (the lower bound above their highest Tmax, or the
// upper bound below their lowest Tmin), and any search ends after MaxAdiabaticTrials solves.
void TEqlMainWnd::CalcAdiabatic() {
  CheckSystemData();
  if (!CalculationReady) return;  // the data check has already restored the window
  PostStatus("Calculating Please Wait !  (Max. It.:" + EqlKernel->EditILimit->Text() + ";   Appr. Fac:" +
             EqlKernel->EditApprFactor->Text() + ")");
  CalculationRunState = CalculationRun::Solving;
  // The inputs at their own T(in): at constant volume their internal energy in the volume.
  if (PVMode != 0) EvaluateInputEnergy();
  // The first solve is at the temperature of the field.
  if (!SolveAdiabaticTrial(1364)) return;

  // The temperature range over which the system's species have data.
  double reachLow = -1, reachHigh = -1;
  // The widest data range of the species: the lowest Tmin and the highest Tmax of their datasets.
  for (int j = 1; j <= EqlKernel->SpeciesCount(); ++j) {
    std::string name, phase;
    if (!SplitNamePhase(EqlKernel->SpeciesNameWithPhase(j), name, phase)) continue;
    double tmin = -1, tmax = -1;
    if (TTDynOprtWnd::DatasetTemperatureRange(name, phase, tmin, tmax) < 1) continue;
    if (tmin > 0 && (reachLow < 0 || tmin < reachLow)) reachLow = tmin;
    if (tmax > reachHigh) reachHigh = tmax;
  }
  const double c = TempInCelsius() ? kCelsius : 0.0;
  const auto notFound = [&](const std::string& text) {
    MessageText = text;
    PostLogMessage(LevelError, AdiabaticNotFoundId, text);
    AbandonAdiabaticSearch();
  };

  // The search starts from the member T that the data check set from the field.
  AdiabaticTemperatureSearch search(T);
  for (int trials = 1;; ++trials) {
    Extended r = 0;
    EqlKernel->CalcEnthalpyBalance();
    if (MnuAdiabatic->Checked()) {
      // A closed vessel keeps its internal energy, an open flow at constant pressure its enthalpy.
      r = PVMode != 0 ? ProductsEnergy() - InputEnergyTotal : EqlKernel->ProductsEnthalpy() - InputEnthalpyTotal;
    }
    // A press of "Calculation" between two solves is seen here.
    ProcessMessages();
    if (EqlKernel->SolverBreakFlag || BreakRequested) {
      if (MessageText.empty()) MessageText = "Breaking calculation! ";
      AbandonAdiabaticSearch();
      return;
    }
    // Next returns true once the bracket or the residual has converged.
    if (search.Next(static_cast<double>(r))) break;
    if (!search.Bracketed()) {
      // While not bracketed, a residual still positive with the upper bound below every dataset's
      // range cannot find a root lower down.
      if (r > 0 && reachLow > 0 && search.Upper() < reachLow) {
        notFound("No adiabatic temperature found: the products are still too hot at " +
                 FloatToShortText(search.Upper() - c) + ", below the data range " + FloatToShortText(reachLow - c) +
                 " to " + FloatToShortText(reachHigh - c));
        return;
      }
      if (r < 0 && reachHigh > 0 && search.Lower() > reachHigh) {
        notFound("No adiabatic temperature found: the products are still too cold at " +
                 FloatToShortText(search.Lower() - c) + ", above the data range " + FloatToShortText(reachLow - c) +
                 " to " + FloatToShortText(reachHigh - c));
        return;
      }
    }
    // Any search ends after MaxAdiabaticTrials solves, with the last bracket in the message.
    if (trials >= MaxAdiabaticTrials) {
      notFound("No adiabatic temperature found after " + std::to_string(trials) + " trials; last bracket " +
               FloatToShortText(search.Lower() - c) + "< T <" + FloatToShortText(search.Upper() - c));
      return;
    }
    T = search.Trial();
    // The trial is shown in the field in the unit of the menu, and the status follows.
    EditTsys->SetText(FloatToShortText(T - c));
    EditTsysChange();
    // The rows are read again at the new T; a row that cannot be read ends the search.
    if (!ReloadSystem()) {
      AbandonAdiabaticSearch();
      return;
    }
    if (!SolveAdiabaticTrial(1416)) return;
  }
  // The last bracket and the energy balance are logged on success.
  PostLogMessage(LevelImportant, 1419,
                 FloatToShortText(search.Lower() - c) + "< T <" + FloatToShortText(search.Upper() - c) + "; " +
                     AdiabaticBalanceText());
  FinishCalculation();
  MessageText = "Calculation success ";
}

bool TEqlMainWnd::SolveAdiabaticTrial(int failureId) {
  // A solve that does not settle finishes the calculation here, so callers only return.
  if (SolveRounds(failureId) == RoundsOutcome::Settled) return true;
  FinishCalculation();
  return false;
}

SystemConditions TEqlMainWnd::CurrentConditions() const {
  SystemConditions c;
  c.mode = PVMode;
  c.temperature = T;
  c.pressure = P;
  c.volume = V;
  return c;
}

bool TEqlMainWnd::ReloadSystem() {
  // The solver is emptied: what it held of the last solve is no result any more.
  ResultsValidFlag = false;
  EqlKernel->LoadSystem(ElementSelectionFlags(), 255);
  ClearReadState();
  // The conditions come from T, P and V as they stand now, not from the fields.
  EqlKernel->ReadCriteria(CurrentConditions());
  InputEnthalpyTotal = 0;
  SpeciesTotal = SpeciesRead = 0;
  PhaseSlotTable.SpeciesEnd[0] = 0;
  for (int s = 1; s <= 2; ++s) PhaseTotals[s].InVolume = 0;
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    if (StringGrid* g = PhaseSlotTable[s].Grid) {
      // Read again at the trial temperature; the coefficients found in the rounds stay, since
      // relationCoefficients_ is not cleared here.
      if (!ReadPhaseIntoSolver(*g)) return false;
    } else {
      SpeciesTotal += std::max(PhaseSlotTable[s].RowCount, 0);
    }
    // SpeciesEnd is cumulative: with 3 rows in slot 1, none in slot 2 and 2 in slot 3 the ends are
    // 3, 3, 5, so slot 3 holds species 4 and 5.
    PhaseSlotTable.SpeciesEnd[s] = EqlKernel->SpeciesCount();
  }
  // No row read means nothing to solve at this trial.
  if (SpeciesRead == 0) return false;
  if (!CalculationReady) {
    // A row could not be read at these conditions: the solve would be of another system.
    MessageText = "no calculation because errors";
    PostLogMessage(LevelError, 1551, MessageText);
    return false;
  }
  return true;
}

void TEqlMainWnd::AbandonAdiabaticSearch() {
  ResultsValidFlag = false;
  PhasesChangedFlag = true;
  FinishCalculation();
}

std::vector<std::uint8_t> TEqlMainWnd::ElementSelectionFlags() const {
  // One flag per element index, 1 for selected; indices beyond MaxElementCount are not passed.
  std::vector<std::uint8_t> flags(MaxElementCount, 0);
  if (ElementsDlg)
    for (int e = 0; e <= LastElementIndex() && e < MaxElementCount; ++e) flags[e] = ElementsDlg->Selected(e) ? 1 : 0;
  return flags;
}

void TEqlMainWnd::CheckSystemData() {
  // The mode is the gas slot of the chosen P/V item, 0 for constant pressure.
  PVMode = CbxPV->ItemIndex() >= 0 && CbxPV->ItemIndex() < int(PVItemSlots.size()) ? PVItemSlots[CbxPV->ItemIndex()] : 0;
  MessageText.clear();
  const std::string text = "Data Check " + LabelT->Caption() + " " + EditTsys->Text() + " ; " + LabelPV->Caption() +
                           " " + EditPVsys->Text();
  PostLogMessage(LevelInfo, 1513, text);
  PostStatus(text);
  // The caption shows that a second press breaks the run; FinishCalculation sets it back.
  BtnCalc->SetCaption("Cancel");
  Calculation1->SetCaption("Cancel");
  // Ready until a row or a condition fails; each failing step clears it.
  CalculationReady = true;
  ResultsValidFlag = false;
  InputEnthalpyTotal = 0;
  InputEnergyTotal = 0;
  EqlKernel->LoadSystem(ElementSelectionFlags(), 255);
  ClearReadState();
  // Cleared so that this first read takes the coefficients from the composition cells.
  relationCoefficients_.clear();  // the first read takes them from the x cells
  if (!ReadSystemConditions()) {
    FinishCalculation();
    return;
  }
  // ReadSystemConditions has just set T, P and V, which the criteria take.
  EqlKernel->ReadCriteria(CurrentConditions());
  ProcessMessages();
  // The run's duration is measured from here, after the conditions are read.
  StartTime = std::chrono::steady_clock::now();
  SpeciesTotal = SpeciesRead = 0;
  PhaseSlotTable.SpeciesEnd[0] = 0;
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    // Input enthalpy and output totals start at zero for every slot, input volumes for the gas
    // slots.
    PhaseTotals[s].InEnthalpy = PhaseTotals[s].OutAmount = PhaseTotals[s].OutMass = 0;
    if (IsGasSlot(s)) PhaseTotals[s].InVolume = 0;
  }
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    // A grid whose reading fails or is cancelled ends the data check at once.
    if (StringGrid* g = PhaseSlotTable[s].Grid) {
      if (!ReadPhaseIntoSolver(*g)) {
        CalculationReady = false;
        FinishCalculation();
        return;
      }
    } else {
      SpeciesTotal += std::max(PhaseSlotTable[s].RowCount, 0);
    }
    PhaseSlotTable.SpeciesEnd[s] = EqlKernel->SpeciesCount();
  }
  // The list of species computed as ideal gas is posted once per run, at the first data check that
  // finds any.
  if (!idealGasFallbackPosted_ && !idealGasFallbacks_.empty()) {
    PostIdealGasFallback(EosType, idealGasFallbacks_);
    idealGasFallbackPosted_ = true;
  }
  // A system without any read row stops with the message the solver gives for no amounts.
  if (SpeciesRead == 0) {
    // Nothing to calculate, said as the solver says it of a system without amounts.
    MessageText = "No (valid) Input Values";
    PostLogMessage(LevelCritical, NoInputValuesId, MessageText);
    CalculationReady = false;
    FinishCalculation();
    PostStatus(MessageText);
    return;
  }
  if (!CalculationReady) {
    MessageText = "no calculation because errors";
    PostLogMessage(LevelError, 1551, MessageText);
    FinishCalculation();
  }
}

bool TEqlMainWnd::ReadSystemConditions() {
  long double t = 0;
  if (!TryTextToFloat(EditTsys->Text(), t)) {
    const std::string text = TranslateText("Irregular temperature");
    MessageBox(text, "Equilibrium ", mbOk | mbIconError);
    PostLogMessage(LevelError, 1462, text);
    MessageText = text;
    return false;
  }
  // T is in Kelvin from here on; a value not above 0 K is refused with its own message.
  T = double(t) + (TempInCelsius() ? kCelsius : 0.0);
  if (!(T > 0)) {
    const std::string text = TranslateText("Irregular temperature");
    MessageBox(text, "Equilibrium ", mbOk | mbIconError);
    PostLogMessage(LevelError, 1472, text);
    MessageText = text;
    return false;
  }
  // P stays 1 bar at constant volume, where the field holds V.
  P = 1.0;
  const double value = TextToDouble(EditPVsys->Text());
  // A field that is no positive number is refused for both pressure and volume.
  if (!(value > 0)) {
    MessageBox("Irregular pressure", "Equilibrium", mbOk | mbIconError);
    PostLogMessage(LevelError, 1481, "Irregular pressure");
    MessageText = "Irregular pressure";
    return false;
  }
  if (PVMode == 0) P = value;
  else V = value;
  return true;
}

bool TEqlMainWnd::ReadPhaseIntoSolver(StringGrid& g) {
  // The grid's tag is its slot, set when the window was made.
  const int s = g.Tag();
  if (!ValidPhaseSlot(s)) return false;
  TPhaseWnd* window = PhaseSlotTable[s].Window;
  const std::string caption = window ? window->Caption() : std::string(SlotConstants(s).Caption);
  // Rows are counted anew at each read; the totals of the inputs start at zero.
  PhaseSlotTable[s].RowCount = 0;
  PhaseTotal& tot = PhaseTotals[s];
  tot.InAmount = tot.InMass = tot.InEnthalpy = 0;
  // A grid with a single placeholder row (empty, "-" or "1") is an empty phase, not an error.
  if (g.RowCount() == 2) {
    const std::string first = Trim(g.Cells(ColKey, 1));
    if (first.empty() || first == "-" || first == "1") return true;
  }
  const bool celsius = TempInCelsius();
  const bool extrapolationAllowed = TDynOprtWnd ? TDynOprtWnd->CBExtrapolation->Checked() : true;
  int lastSpecies = 0;
  std::string lastKey;
  for (int r = 1; r < g.RowCount(); ++r) {
    const std::string key = Trim(g.Cells(ColKey, r));
    // A blank key below another row refuses the whole phase.
    if (key.empty()) {
      return RefuseRow(1982, "Blank cell in first column " + std::to_string(r) + " in the phase \"" + caption +
                                 "\" irregular (EM)");
    }
    ++PhaseSlotTable[s].RowCount;
    ++SpeciesRead;
    ++SpeciesTotal;
    std::string name, phase;
    SplitNamePhase(key, name, phase);
    if (phase == "(u)") phase = SlotPhaseTag(s);
    // The dataset is looked up at the system temperature T.
    const int n = TDynOprtWnd ? TDynOprtWnd->FindDatasetAnyPhase(name, phase, T) : FindDataset(name, phase, T);
    bool active = true;
    // A missing dataset is reported; OK goes on with the other rows (the run then ends as
    // erroneous), Cancel stops the reading.
    if (n < 1) {
      CalculationReady = false;
      const std::string text = "The data of \"" + key + "\"  in " + caption + ", Row:" + std::to_string(r) +
                               " do not exist in the database !";
      PostLogMessage(LevelError, 2030, text);
      MessageText = text;
      if (MessageBox(text, "Equilibrium", mbOkCancel | mbIconInformation) == mrCancel) return false;
      // Nothing of this row can be evaluated: the run ends with "no calculation because errors".
      continue;
    }
    const bool extrapolated = CurrentDataset.RangeStatus != RangeInside;
    const std::string formula = DatasetTable.Text(n, FieldComposition);
    const double tc = DatasetTable.Value(n, FieldTc);
    PropertyResult pr;
    const bool evaluated = EvaluateProperties(n, EosType, pr, P, T);
    // A gas where its equation has no vapour root takes the vapour where its root ends: said once.
    if (evaluated && pr.NoVapourRoot && !noVapourRootPosted_) {
      PostNoVapourRoot(EosType, name + " (g)", P, T, pr.SpinodalP);
      noVapourRootPosted_ = true;
    }
    const std::string conditions = "T[K]:" + std::to_string(std::lround(T)) + "; P[bar]:" + FloatToShortText(P);
    if (pr.status == StatusBadInput) {
      PostLogMessage(LevelImportant, 2025, name + " " + phase + ": Calculation is only for ideal gases possible" + conditions);
    } else if (pr.status == StatusNoPhase) {
      // Said at the first temperature where it happens: the adiabatic search reads the rows
      // again at every trial.
      if (FirstRowNote(2037, key))
        PostLogMessage(LevelImportant, 2037, name + " " + phase + " can not exists " + "at " + conditions);
      active = false;
    }
    // Air or a fuel blend is no substance that could form: its elements enter, it does not.
    if (IsMixtureDataset(n)) {
      if (FirstRowNote(MixtureInputId, key))
        PostLogMessage(LevelImportant, MixtureInputId, name + " " + phase + " is a mixture: input only, its elements go to the products");
      active = false;
    }
    // The fugacity coefficient of the pure gas that the equation of state puts into its G.
    Extended lnPhi = 0;
    // ln φ = (G_real − G_ideal)/(R·T), for gas slots whose equation gives a real gas;
    // SpeciesFugacity uses it.
    if (IsGasSlot(s) && evaluated && pr.status == StatusRealGas) {
      PropertyResult ideal;
      if (EvaluateIdealProperties(n, ideal, P, T)) lnPhi = (pr.G - ideal.G) / (GasConstant() * T);
    }
    // A failed evaluation leaves no usable Z: the conversions take the ideal gas.
    const double z = (evaluated && pr.Z > 0 && std::isfinite(pr.Z)) ? pr.Z : 1.0;
    // P V per mol at the evaluation, for the internal energy of the products.
    Extended pv = 0;
    // P·V per mol: Z·R·T for a gas, P·1e5·Vm for a real liquid with a molar volume, else 0.
    if (IsGasSlot(s)) {
      pv = z * GasConstant() * T;
    } else if (evaluated && pr.status == StatusRealLiquid && LastLiquidMolarVolume() > 0) {
      pv = P * 1e5 * LastLiquidMolarVolume();
    }
    // The dataset of the row evaluated at its own input temperature and the input pressure
    // (the system's, or 1 bar at constant volume).
    // nin is the dataset of that temperature (below 1 where there is none).
    auto evaluateAtInput = [&](double tin, PropertyResult& at, int& nin) {
      // The row's dataset at tin, evaluated at the input pressure (the system's, or 1 bar at
      // constant volume).
      nin = TDynOprtWnd ? TDynOprtWnd->FindDatasetAnyPhase(name, phase, tin) : FindDataset(name, phase, tin);
      return nin >= 1 && EvaluateProperties(nin, EosType, at, InputPressure(), tin);
    };
    // A volume typed beside its own T(in) is a volume at that temperature.
    double amountT = T, amountZ = z;
    const std::string tinOfAmount = Trim(g.Cells(ColTin, r));
    const double tinValue = tinOfAmount.empty() ? 0.0 : TextToDouble(tinOfAmount) + (celsius ? kCelsius : 0.0);
    // The own T(in) counts only when it differs from T by more than 1e-5 relative: 25 °C against
    // 298.15 K keeps T.
    if (tinValue > 0 && std::fabs(tinValue / T - 1) > 1e-5) amountT = tinValue;
    // Z is evaluated again only for a filled input at another temperature or pressure.
    if ((amountT != T || InputPressure() != P) && !Trim(g.Cells(ColIn, r)).empty()) {
      PropertyResult pin;
      int nin = 0;
      amountZ = evaluateAtInput(amountT, pin, nin) && pin.Z > 0 && std::isfinite(pin.Z) ? pin.Z : 1.0;
    }

    double amount = 0;
    // The amount is read at the input pressure divided by Z at the amount's temperature, so a
    // typed gas volume becomes real-gas moles.
    const bool ok = InputAmountToMol(Trim(g.Cells(ColIn, r)), s, n, InputPressure() / amountZ, amountT, amount);
    if (!ok || amount < 0 || !std::isfinite(amount)) {
      return RefuseRow(1134, name + " " + phase + ": Irregular input");
    }
    tot.InAmount += amount;

    double coefficient = 1.0;
    bool forced = false;
    std::string relation;  // the reference of a coefficient given by a relation
    const std::string ctext = Trim(g.Cells(ColCoefficient, r));
    if (!ctext.empty()) {
      // "(1)" or "-1" forces the species; its coefficient stays 1.
      if (ctext == "(1)" || ctext == "-1") {
        forced = true;
      } else if (ctext[0] == '[' && ctext.find(']', 2) != std::string::npos) {
        if (PhaseDimensionTable.Concentration[s] != 0) {
          return RefuseRow(1309, key + ":" + caption + ", output concentration must be in mol ratio, " +
                                     "when activity/fugacity coeff is given by a relation");
        }
        relation = RelationReferenceOfCell(ctext);
        const auto set = relationCoefficients_.find({s, r});
        // The value the rounds found for this row and solve is used before the relation is
        // evaluated again.
        if (set != relationCoefficients_.end()) {
          coefficient = set->second;  // the rounds' value for this solve
        } else {
          if (!EqlMainHooks.RelationValue || !EqlMainHooks.RelationValue(relation, g.Cells(ColConc, r), T, coefficient)) {
            return RefuseRow(RelationUnavailableId, key + ": the relation " + relation + " can not be evaluated");
          }
          // Without a composition of an earlier result the rounds start from the ideal solution.
          if (Trim(g.Cells(ColConc, r)).empty()) coefficient = 1.0;
        }
      } else if (ctext.find('[') == std::string::npos) {
        coefficient = TextToDouble(ctext);
      }
      // A negative coefficient is refused, named as fugacity or activity coefficient by the phase.
      if (coefficient < 0) {
        return RefuseRow(1121, name + " " + phase +
                                   (phase == "(g)" ? "Irregular fugacity coefficient" : "Irregular activity coefficient"));
      }
    }
    g.SetCells(ColInfo, r, extrapolated ? "(ext.)" : "");
    // Extrapolated data make the row inactive when extrapolation is not allowed; so does a
    // condensed phase above its critical temperature.
    if (extrapolated && !extrapolationAllowed) active = false;
    if (phase != "(g)" && tc > 0 && tc < T) active = false;
    const std::string gasKey = name + " (g)";
    if (active && ComputedAsIdealGas(n, EosType) &&
        std::find(idealGasFallbacks_.begin(), idealGasFallbacks_.end(), gasKey) == idealGasFallbacks_.end())
      idealGasFallbacks_.push_back(gasKey);
    const std::string rel = Trim(g.Cells(ColRel, r));
    // An empty column means the whole amount reacts.
    const double fraction = rel.empty() ? 1.0 : TextToDouble(rel);
    if (amount > 0) tot.InMass += MolarMass(formula) * amount;

    SpeciesRow row;
    row.slot = s;
    row.name = name;
    row.reactingFraction = fraction;
    row.active = active;
    row.activityCoefficient = coefficient;
    row.inputAmount = amount;
    row.enthalpy = pr.H;
    row.gibbsEnergy = pr.G;
    row.formula = formula;
    row.phase = phase;
    row.compressibility = z;
    // j is the solver's species number; below 1 the species could not be added and the phase
    // fails.
    const int j = EqlKernel->AddSpecies(row);
    if (j < 1) {
      CalculationReady = false;
      return false;
    }
    // The per-species arrays grow to j so they stay indexed by the solver's number.
    if (int(speciesPV_.size()) <= j) speciesPV_.resize(j + 1, 0);
    speciesPV_[j] = pv;
    if (int(speciesLnPhi_.size()) <= j) speciesLnPhi_.resize(j + 1, 0);
    speciesLnPhi_[j] = lnPhi;
    // Rows with a relation are listed with their species and start coefficient for the rounds.
    if (!relation.empty()) relationRows_.push_back({s, r, j, relation, key, coefficient});
    lastSpecies = j;
    lastKey = key;

    if (amount > 0) {
      double h = pr.H;
      // Adiabatic: an empty T(in) gets the start temperature, so every later trial keeps these
      // inputs at it.
      if (Trim(g.Cells(ColTin, r)).empty() && MnuAdiabatic->Checked())
        g.SetCells(ColTin, r, FloatToShortText(celsius ? T - kCelsius : T));
      const std::string tinText = Trim(g.Cells(ColTin, r));
      if (!tinText.empty()) {
        const double tin = TextToDouble(tinText) + (celsius ? kCelsius : 0.0);
        if (tin > 0) {
          PropertyResult pin;
          int nin = 0;
          if (evaluateAtInput(tin, pin, nin)) h = pin.H;
          // The input row records the dataset found at T(in), or the row's own when none exists
          // there.
          inputRows_.push_back({s, nin >= 1 ? nin : n, tin, amount, h});
        } else {
          PostLogMessage(LevelError, 2116, TranslateText("Irregular temperature") + " : " + tinText);
          inputRows_.push_back({s, n, T, amount, h});
        }
      } else {
        inputRows_.push_back({s, n, T, amount, h});
      }
      // Input enthalpy counts only rows with an amount; the enthalpy is that at T(in) when it
      // could be evaluated.
      tot.InEnthalpy += amount * h;
      InputEnthalpyTotal += amount * h;
    }
    // Forcing applies only in condensed slots.
    if (forced && IsCondensedSlot(s)) EqlKernel->ForceSpecies(j);
  }
  // A condensed phase of a single row with no coefficient is treated as a pure substance and
  // forced.
  if (PhaseSlotTable[s].RowCount == 1 && lastSpecies > 0 && Trim(g.Cells(ColCoefficient, 1)).empty() &&
      IsCondensedSlot(s)) {
    PostLogMessage(LevelImportant, 2134, lastKey + " regarded as pure substance");
    EqlKernel->ForceSpecies(lastSpecies);
  }
  return true;
}

bool TEqlMainWnd::RefuseRow(int id, const std::string& text) {
  // Logs, keeps the text as the run's message, marks the data not ready and returns false for the
  // caller to pass on.
  PostLogMessage(LevelError, id, text);
  MessageText = text;
  CalculationReady = false;
  return false;
}

void TEqlMainWnd::FinishCalculation() {
  // The gas output volumes are recomputed by WritePhaseResults; a run without results leaves them
  // at 0.
  for (int s = 1; s <= 2; ++s) PhaseTotals[s].OutVolume = 0;
  // Rounds that did not settle leave their last result on screen, said as not settled; it
  // counts as no result (no record row).
  const bool shown = ResultsValidFlag || RoundsNotSettled;
  if (shown) {
    for (int s = 1; s <= PhaseSlotCount; ++s) {
      StringGrid* g = PhaseSlotTable[s].Grid;
      // Only slots with species in the solver get their results written.
      if (!g || PhaseSlotTable.SpeciesEnd[s] <= PhaseSlotTable.SpeciesEnd[s - 1]) continue;
      WritePhaseResults(*g);
      g->WidenColumnsToText(ColOut, ColActivity);  // the results show whole
    }
    ShowRelationCoefficients(true);
    // Measured from StartTime, set in the data check.
    Duration = std::chrono::steady_clock::now() - StartTime;
  }
  if (ResultsValidFlag) {
    std::string status = "Calculation success, dt: " + FormatRunDuration(Duration);
    if (MnuAdiabatic->Checked()) status += "; " + AdiabaticBalanceText();
    if (PVMode != 0) status += "; P[bar]: " + FloatToShortText(P);
    PostStatus(status);
    // Kept for CbxPVUserChange and MnuSaveNowClick.
    LastResultPressure = P;
    LastResultTemperature = T;
    for (int s = 1; s <= 2; ++s) LastResultVolume[std::size_t(s)] = double(PhaseTotals[s].OutVolume);
    // The record variables are evaluated only when some are defined and the hook is set.
    if (EqlMainHooks.RecordVariableCount && EqlMainHooks.RecordVariableCount() > 0 && EqlMainHooks.EvaluateRecordVariables)
      EqlMainHooks.EvaluateRecordVariables();
    PostLogMessage(LevelInfo, 1591, "Steps: " + RunStepsText());
    MessageText = "Calculation success ";
    PostLogMessage(LevelInfo, 1593, MessageText);
    PhasesChangedFlag = false;
    // A new result counts as a change of the system.
    SystemChangedFlag = true;
  } else if (RoundsNotSettled) {
    PostLogMessage(LevelInfo, 1591, "Steps: " + RunStepsText());
    PostStatus(MessageText);
    PhasesChangedFlag = true;
  }
  // Cleared here, so WritePhaseResults afterwards no longer prefixes the solver states.
  CalculationReady = false;
  if (!shown) {
    // Without results every phase window's results are cleared and the output totals and gas
    // fugacities set to 0.
    ShowRelationCoefficients(false);
    // What is on screen is what was computed: nothing, and the reason why.
    for (int s = 1; s <= PhaseSlotCount; ++s)
      if (TPhaseWnd* w = PhaseSlotTable[s].Window) w->ClearResults();
    for (int s = 1; s <= PhaseSlotCount; ++s) {
      PhaseTotals[s].OutAmount = PhaseTotals[s].OutMass = 0;
      if (IsGasSlot(s)) PhaseTotals[s].Fugacity = 0;
    }
    PostStatus(MessageText.empty() ? std::string("no calculation because errors") : MessageText);
  }
  BtnCalc->SetHint("Calculation of equilibrium");
  BtnCalc->SetCaption("Calculation");
  Calculation1->SetCaption("Calculation");
}

void TEqlMainWnd::WritePhaseResults(StringGrid& g) {
  const int s = g.Tag();
  if (!ValidPhaseSlot(s) || !EqlKernel) return;
  const bool gas = IsGasSlot(s);
  const int inDim = PhaseDimensionTable.InDimension[s];
  const int outDim = PhaseDimensionTable.OutDimension[s];
  const int conc = PhaseDimensionTable.Concentration[s];
  // Headers follow the slot's units; a unit index of 0 or less leaves the bare "in" or "out".
  g.SetCells(ColIn, 0, inDim > 0 ? "in " + DimensionName(inDim) : std::string("in"));
  g.SetCells(ColOut, 0, outDim > 0 ? "out " + DimensionName(outDim) : std::string("out"));
  g.SetCells(ColConc, 0, "x");
  g.SetCells(ColActivity, 0, gas ? "f" : "a");
  g.SetCells(ColCoefficient, 0, gas ? "f.c." : "a.c.");
  PhaseTotal& tot = PhaseTotals[s];
  if (gas) tot.InVolume = tot.OutVolume = tot.InNormalVolume = tot.OutNormalVolume = 0;
  tot.OutAmount = tot.OutMass = 0;
  // The slot's part of the element totals is written anew, and the whole is the sum of the
  // parts: a write-back again (after a change of the unit or of the concentration) leaves the
  // totals as they were.
  for (auto& slots : ElementSlotTotals) slots[std::size_t(s)] = 0;
  const Extended threshold = EqlKernel->Criteria.ignoreThreshold;
  // The slot's species run from one past the previous slot's end to its own end, limited to what
  // the solver holds.
  const int first = PhaseSlotTable.SpeciesEnd[s - 1] + 1;
  const int last = std::min(PhaseSlotTable.SpeciesEnd[s], EqlKernel->SpeciesCount());
  auto rowOf = [&](int j) { return j - first + 1; };
  Extended fugacity = 0;
  Extended concSum = 0;  // of the fractions written, unrounded
  for (int j = first; j <= last; ++j) {
    const int r = rowOf(j);
    // The grid's row r holds species j; rows beyond the grid end the loop.
    if (r >= g.RowCount()) break;
    const Extended n = EqlKernel->ProductAmount(j);
    const Extended activity = EqlKernel->SpeciesActivity(j);
    // Amounts at or below the solver's ignore threshold are shown as 0 and not counted.
    if (n <= threshold) {
      g.SetCells(ColOut, r, "0");
      g.SetCells(ColConc, r, "0");
      g.SetCells(ColActivity, r, "0");
    } else {
      const Extended mass = EqlKernel->SpeciesMass(j);
      tot.OutAmount += n;
      tot.OutMass += mass;
      // Mass units only here: pounds divide grams by 453.59; volume units are written in the gas
      // part below.
      switch (outDim) {
        case DimMol: g.SetCells(ColOut, r, FloatToShortText(n)); break;
        case DimGram: g.SetCells(ColOut, r, FloatToShortText(mass)); break;
        case DimKilogram: g.SetCells(ColOut, r, FloatToShortText(mass / 1000)); break;
        case DimPound: g.SetCells(ColOut, r, FloatToShortText(mass / 453.59L)); break;
        default: break;  // the volumes follow below (gas slots only)
      }
      g.SetCells(ColConc, r, FloatToShortText(EqlKernel->MoleFraction(j)));
      concSum += EqlKernel->MoleFraction(j);
      g.SetCells(ColActivity, r, FloatToShortText(SpeciesFugacity(j)));
    }
    // A gas phase's total fugacity is the sum of its species' activities, counted whatever the
    // amount.
    if (gas) fugacity += activity;
    // The solver's state of each species is put before the cell's text, only while the run is in
    // progress.
    if (CalculationReady) g.SetCells(ColInfo, r, std::to_string(EqlKernel->SpeciesState(j)) + g.Cells(ColInfo, r));
    if (ElementValuesWanted) {
      const int components = static_cast<EqlSolver*>(EqlKernel)->ComponentCount();
      if (int(ElementTotals.size()) < components + 1) {
        ElementTotals.resize(components + 1, 0);
        ElementSlotTotals.resize(components + 1, {});
      }
      // Element k of slot s adds the matrix entry times the amount of each species.
      for (int k = 1; k <= components; ++k) ElementSlotTotals[k][s] += EqlKernel->MatrixEntry(j, k) * n;
    }
  }
  if (ElementValuesWanted)
    for (std::size_t k = 0; k < ElementTotals.size() && k < ElementSlotTotals.size(); ++k) {
      Extended whole = 0;
      // The whole of an element is the sum of its slot shares.
      for (int p = 1; p <= PhaseSlotCount; ++p) whole += ElementSlotTotals[k][std::size_t(p)];
      ElementTotals[k] = whole;
    }
  // Mass fractions replace the mole fractions: 8 g of a 32 g phase gives 0.25, or 25 in percent.
  if (conc == ConcMassFraction || conc == ConcMassPercent) {
    g.SetCells(ColConc, 0, ConcentrationHeader(conc));
    concSum = 0;
    if (tot.OutMass > 0)
      for (int j = first; j <= last && rowOf(j) < g.RowCount(); ++j) {
        Extended w = EqlKernel->SpeciesMass(j) / tot.OutMass;
        if (conc == ConcMassPercent) w *= 100;
        g.SetCells(ColConc, rowOf(j), FloatToShortText(w));
        concSum += w;
      }
  }
  if (gas) {
    TPhaseWnd* window = PhaseSlotTable[s].Window;
    // A gas phase with no fugacity has no volume: its sums are refreshed and the volume panel
    // emptied.
    if (fugacity < 1e-45L) {
      if (window) {
        window->RefreshSums({1, 2});
        window->StBar->SetPanelText(3, "");
      }
      return;
    }
    tot.Fugacity = fugacity;
    const double R = GasConstant();
    const bool celsius = TempInCelsius();
    for (int j = first; j <= last && rowOf(j) < g.RowCount(); ++j) {
      const int r = rowOf(j);
      const Extended n = EqlKernel->ProductAmount(j);
      const Extended nin = EqlKernel->InputAmount(j);
      // Rows with neither an amount nor an input above the threshold have no volume.
      if (!(n > threshold || nin > threshold)) continue;
      std::string name, phase;
      SplitNamePhase(g.Cells(ColKey, r), name, phase);
      if (phase == "(u)") phase = "(g)";
      const int row = TDynOprtWnd ? TDynOprtWnd->FindDatasetAnyPhase(name, phase, T) : FindDataset(name, phase, T);
      const double z = GasZ(row, P, T);
      // V = n·Z·R·T/(f·1e5): the total fugacity f stands for the phase pressure in bar.
      const Extended vout = n * z * R * T / (fugacity * 100000);
      // A row with its own input temperature has its input volume at that temperature.
      const std::string tinText = Trim(g.Cells(ColTin, r));
      double tin = tinText.empty() ? T : TextToDouble(tinText) + (celsius ? kCelsius : 0.0);
      if (!(tin > 0)) tin = T;
      // Z is evaluated anew only when T(in) or the input pressure differs from the conditions at
      // T.
      const double zin =
          std::fabs(tin / T - 1) > 1e-5 || InputPressure() != P ? GasZ(row, InputPressure(), tin) : z;
      // At constant volume the input volume is at the input pressure of 1 bar; otherwise at the
      // phase pressure.
      const Extended vin = PVMode != 0 ? nin * zin * R * tin / 100000 : nin * zin * R * tin / (fugacity * 100000);
      // The volumes at T and those at the normal state are kept apart, whatever the column shows.
      const double zn = GasZ(row, NormalPressureBar, NormalTemperatureK);
      // The normal volumes use Z at the normal state, apart from the volumes at T.
      const Extended normal = n * zn * R * NormalTemperatureK / (NormalPressureBar * 100000);
      tot.OutVolume += vout;
      tot.InVolume += vin;
      tot.OutNormalVolume += normal;
      tot.InNormalVolume += nin * zn * R * NormalTemperatureK / (NormalPressureBar * 100000);
      // The chosen volume unit fills the output: litres are m³×1000, cubic feet m³×35.316.
      if (outDim == DimNormalCubicMetre) g.SetCells(ColOut, r, FloatToShortText(normal));
      else if (outDim == DimLitre) g.SetCells(ColOut, r, FloatToShortText(vout * 1000));
      else if (outDim == DimCubicMetre) g.SetCells(ColOut, r, FloatToShortText(vout));
      else if (outDim == DimCubicFoot) g.SetCells(ColOut, r, FloatToShortText(vout * 35.316L));
      if (n < threshold) g.SetCells(ColOut, r, "0");
    }
    const std::string hint = EqlKernel->PressureHint(s);
    if (!hint.empty()) PostLogMessage(LevelImportant, 1682, (window ? window->Caption() : std::string()) + ": " + hint);
  }
  if (TPhaseWnd* window = PhaseSlotTable[s].Window) {
    window->RefreshSums({1, 2});
    window->ShowColumnSum(ColConc, concSum);
  }
}

Extended TEqlMainWnd::SpeciesFugacity(int j) const {
  if (!EqlKernel) return 0;
  // The species activity times exp(ln φ): 0.5 with ln φ −0.1 gives about 0.452; species without ln
  // φ give the activity.
  const Extended a = EqlKernel->SpeciesActivity(j);
  if (j < 1 || j >= int(speciesLnPhi_.size()) || speciesLnPhi_[j] == 0) return a;
  return a * std::exp(speciesLnPhi_[j]);
}

Extended TEqlMainWnd::PhaseFugacitySum(int slot) const {
  if (!EqlKernel || !ValidPhaseSlot(slot)) return 0;
  Extended sum = 0;
  // Summed over the solver's species of the slot.
  for (int j = EqlKernel->SlotFirst(slot); j <= EqlKernel->SlotLast(slot); ++j) sum += SpeciesFugacity(j);
  return sum;
}

void TEqlMainWnd::UpdateChartFromRecords(int row) {
  if (!GrfWnd || !TablOprtWnd) return;
  TGrfWnd& chart = *GrfWnd;
  const StringGrid& table = *TablOprtWnd->SGT;
  const SeriesAssignmentTable& a = SeriesAssignment;
  const int count = std::min(a.count, ChartSeriesCount);
  // A column is fed only when it lies inside the record table.
  auto fed = [&table](int column) { return column >= 0 && column < table.ColCount(); };
  // One point per record; a record whose X cannot be fed gives none (its values would land on
  // the point before).
  auto feed = [&](int r) {
    // Column 0 of the assignment is X; a record whose X column cannot be fed gives no point at
    // all.
    if (!fed(a.column[0])) return;
    // Entry 0 (X) and every series up to count are fed from their columns.
    for (int e = 0; e <= count; ++e) {
      const int column = a.column[static_cast<std::size_t>(e)];
      // An empty cell, or one that is no number, is no value: its series has a gap there.
      if (fed(column)) chart.AddChartValue(a.seriesNumber[static_cast<std::size_t>(e)], ChartValueOfCell(table.Cells(column, r)));
    }
  };
  // While auto size is on, every new record fits the axes anew (and redraws the chart).
  const bool fit = chart.AutoSize() && AutoSizeChangedHook;
  if (row > 0) {
    // A new record is always the last row of the table.
    feed(table.RowCount() - 1);
    if (fit) AutoSizeChangedHook(true);
    else chart.DrawNewestPoint();
    return;
  }
  chart.ClearChartData();
  // A table of one empty row holds no records.
  const bool none = table.RowCount() == 2 && Trim(table.Cells(0, 1)).empty();
  for (int r = 1; r < table.RowCount() && !none; ++r) feed(r);
  if (fit) AutoSizeChangedHook(true);
  // The chart is redrawn after a full rebuild.
  chart.MnuUpdateClick(nullptr);
}

void TEqlMainWnd::BtnGrfVarClick() {
  if (EqlChartHooks.ShowChartVariables) EqlChartHooks.ShowChartVariables();
}

// ---------------------------------------------------------------------------------------------
// The windows of a run

OrvantoWindows::OrvantoWindows() {
  Application().SetTitle("Quorel Equilibrium");
  // The slot and unit tables are reset before any window exists.
  PhaseSlotTable.Reset();
  PhaseDimensionTable.Reset();
  ActivePhaseSlot = 1;
  PhasesChangedFlag = false;
  CalculationRunState = CalculationRun::Idle;
  // The main window is made first; the others after it, which is why its menus look the windows up
  // only when clicked.
  Main = std::make_unique<TEqlMainWnd>();
  Screen::SetMainForm(Main.get());
  Settings = std::make_unique<TAplStgsWnd>();
  About = std::make_unique<TInfoDlg>();
  Records = std::make_unique<TTablOprtWnd>();
  // Set before any arrangement, since the workspace places the Recorder only in MDI child style.
  Records->SetFormStyle(FormStyle::MDIChild);  // the Recorder lies in the workspace, beside the chart
  Messages = std::make_unique<TAplMsgWnd>();
  Balance = std::make_unique<TElBalanceDlg>();
  RecordDefinition = std::make_unique<TRcrdDefDlg>();
  // Each hook installation follows the window it needs.
  InstallRecordVariableHooks();
  Activity = std::make_unique<TAfcWnd>();
  InstallActivityCoefficientHooks();
  ValueEntry = std::make_unique<TEnterValDlg>();
  InstallValueEntryHooks();
  Behaviour = std::make_unique<TTDynOprtWnd>();
  Elements = std::make_unique<TElementsDlg>();
  Conversion = std::make_unique<TUnitCnvDlg>();
  Search = std::make_unique<TSearchDsDlg>();
  ChartFormat = std::make_unique<TGrfParaDlg>();
  ChartVariables = std::make_unique<TGrfVarDlg>();
  Variation = std::make_unique<TCalcVarDlg>();
  Compounds = std::make_unique<TCompoundsDlg>();
  Kernel = std::make_unique<TEqlKernel>();
  Chart = std::make_unique<TGrfWnd>();
  // The chart hooks are installed last, after the chart and its variables dialog exist.
  InstallChartHooks();
}

void InstallChartHooks() {
  ChartVariableHooks& h = EqlChartHooks;
  h.ShowChart = [] {
    if (GrfWnd) GrfWnd->ShowInFront();
  };
  h.ShowChartVariables = [] {
    if (!GrfVarDlg) return;
    GrfVarDlg->Show();
    GrfVarDlg->BringToFront();
  };
  h.FillFieldCombos = [] {
    if (GrfVarDlg) GrfVarDlg->FillFieldCombos();
  };
  h.SetXColumn = [](int column) {
    if (GrfVarDlg) GrfVarDlg->SetXColumn(column);
  };
  // The number of series is clamped to 0 to ChartSeriesCount.
  h.AssignmentCount = [] { return std::clamp(SeriesAssignment.count, 0, ChartSeriesCount); };
  // An entry outside 0 to ChartColumnCount − 1 gives -1, meaning no column.
  h.AssignmentColumn = [](int e) {
    return e >= 0 && e < ChartColumnCount ? SeriesAssignment.column[static_cast<std::size_t>(e)] : -1;
  };
  h.FindXColumn = [] {
    if (GrfVarDlg) GrfVarDlg->FindXColumn();
  };
  h.RenumberSeriesColumn = [](int oldColumn, int newColumn) {
    if (GrfVarDlg) GrfVarDlg->RenumberSeriesColumn(oldColumn, newColumn);
  };
  h.ClearRenumberMarks = [] {
    if (GrfVarDlg) GrfVarDlg->ClearRenumberMarks();
  };
  h.ApplyChartVariables = [] {
    if (GrfVarDlg) GrfVarDlg->ButtonOKClick(nullptr);
  };
  // X is the column of assignment entry 0.
  EqlMainHooks.ChartXColumn = [] { return SeriesAssignment.column[0]; };
  EqlMainHooks.SortRecords = [](int column) {
    if (TablOprtWnd) SortGridDataUp(*TablOprtWnd->SGT, column);
  };
}

OrvantoWindows::~OrvantoWindows() {
  // The hooks are emptied before the windows they call are destroyed.
  SetSelectedElements(nullptr);
  EqlChartHooks = ChartVariableHooks{};
  EqlMainHooks.ChartXColumn = nullptr;
  EqlMainHooks.SortRecords = nullptr;
  AutoSizeChangedHook = nullptr;
  // The windows are destroyed in the reverse order of their creation; the main window last, after
  // it has stopped being the main form.
  Chart.reset();
  Kernel.reset();
  Compounds.reset();
  Variation.reset();
  ChartVariables.reset();
  ChartFormat.reset();
  Search.reset();
  Conversion.reset();
  Elements.reset();
  Behaviour.reset();
  ValueEntry.reset();
  PickListHook = nullptr;
  Activity.reset();
  RecordDefinition.reset();
  Balance.reset();
  Messages.reset();
  Records.reset();
  About.reset();
  Settings.reset();
  if (Screen::MainForm() == Main.get()) Screen::SetMainForm(nullptr);
  Main.reset();
}

}  // namespace quorel
