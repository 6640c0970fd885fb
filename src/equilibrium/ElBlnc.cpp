/*
 * Builds and fills an element balance dialog: for one chosen element it turns the In and Out
 * amount cells of each phase window's grid into moles of that element. Each phase slot has a
 * balance grid on a tab; SetSlotSource links a slot to the phase window's grid, and
 * SetBalanceConditions sets the temperature and pressures used to convert amounts.
 * ButtonUpdateClick runs FillBalanceGrids for each linked slot, then writes each row's share of
 * the element totals and the status bar sums. Each balance grid ends in a "Sum" row that the
 * sorting helpers hold in place. SelectCell pairs an In column with its Out column for
 * highlighting in every grid.
 */
#include "equilibrium/ElBlnc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "equilibrium/Compounds.h"
#include "platform/Services.h"
#include "shared/AplMsg.h"
#include "shared/Elements.h"
#include "shared/GridTools.h"
#include "shared/PTools.h"
#include "shared/Periodica.h"
#include "shared/QuorelDatabase.h"
#include "shared/TDynOprt.h"

namespace quorel {

using namespace platform;

// The open dialog; the constructor sets it and the destructor clears it only if it still points to
// that instance.
TElBalanceDlg* ElBalanceDlg = nullptr;

namespace {

// Indexed by phase slot from 1; entry 0 is unused so a slot number can index directly.
const char* const kTabCaptions[PhaseSlotCount + 1] = {
    "", "Gas", "Gas (2)", "Liquid", "Liquid (2)", "Liquid (3)", "Solid", "Solid (2)", "Solid (3)"};
const char* const kGridNames[PhaseSlotCount + 1] = {
    "", "SGG1", "SGG2", "SGL1", "SGL2", "SGL3", "SGS1", "SGS2", "SGS3"};

// True for any character from 'A' upward, so both cases of letters count; a digit or the end after
// a one-letter symbol means the symbol stands alone.
bool IsLetterAtOrAboveA(char c) { return static_cast<unsigned char>(c) >= 'A'; }

// The unit group of an amount dimension for the message IDs: mol, mass, gas volume.
int DimensionGroup(int code) {
  // The result indexes BalanceIrregularInIds and BalanceIrregularOutIds: 0 for mol or any other
  // code, 1 for the mass range, 2 for the gas volume range.
  if (code >= DimGram && code <= DimPound) return 1;
  if (code >= DimLitre && code <= DimNormalCubicMetre) return 2;
  return 0;
}

// One shared toolkit, made on first use, serves the key handling and copying of every balance
// grid.
GridToolkit& Toolkit() {
  static GridToolkit toolkit;
  return toolkit;
}

std::string Number(double v) { return FloatToShortText(v); }

// The compressibility factor of dataset n at (p, t); 1 when nothing usable comes out.
double DatasetZ(int n, double p, double t) {
  // Non-positive or NaN pressure or temperature, a dataset below 1, a failed evaluation or a
  // non-finite or non-positive Z all give 1, so the conversion falls back to an ideal gas.
  if (n < 1 || !(p > 0) || !(t > 0)) return 1.0;
  PropertyResult pr;
  if (!EvaluateProperties(n, EosType, pr, p, t)) return 1.0;
  return (pr.Z > 0 && std::isfinite(pr.Z)) ? pr.Z : 1.0;
}

// One amount cell in mol. An empty cell is no amount (0). The number is read in the column's
// unit; in a column of mol the text may carry its own unit ("500 g", "2 Nm3"). Gas volumes
// convert at T and pressure with the dataset's Z, normal cubic metres at 1.01325 bar and
// 273.15 K. False when the cell cannot be read or a needed quantity is missing.
bool CellToMol(const std::string& cell, int dimension, const std::string& formula, int dataset, double pressure,
               double T, double& mol) {
  // The result is reset first so every early return leaves 0 behind.
  mol = 0;
  const std::string text = Trim(cell);
  // An empty cell succeeds with 0 mol, so a row with only an In or only an Out value still counts.
  if (text.empty()) return true;
  std::string withUnit = text;
  // For a column with a set unit, the cell must be a plain finite number; the column's unit name
  // is appended so AmountToMol reads it as "<number> <unit>". Codes past the name table keep the
  // bare number.
  if (dimension >= 1) {
    long double number = 0;
    if (!TryTextToFloat(text, number) || !std::isfinite(number)) return false;
    if (dimension < DimensionNameCount()) withUnit += " " + DimensionName(dimension);
  }
  // A mol column (dimension below 1) is scanned for "Nm" so that typed normal cubic metres also
  // use normal conditions.
  const bool normal = dimension == DimNormalCubicMetre || (dimension < 1 && text.find("Nm") != std::string::npos);
  bool ok = false;
  if (normal) {
    const double z = DatasetZ(dataset, NormalPressureBar, NormalTemperatureK);
    // Dividing the pressure by Z lets an ideal-gas conversion give PV/(ZRT); with Z = 0.9 at 30
    // bar the conversion is given 33.3 bar.
    ok = AmountToMol(withUnit, formula, NormalPressureBar / z, NormalTemperatureK, mol);
  } else {
    // Mass columns need no Z; volume columns and free-typed mol columns use the dataset's Z at the
    // phase's pressure and T. A dataset of 0 (non-gas slots) gives Z = 1.
    const double z = (dimension >= DimLitre || dimension < 1) ? DatasetZ(dataset, pressure, T) : 1.0;
    ok = AmountToMol(withUnit, formula, pressure / z, T, mol);
  }
  return ok && std::isfinite(mol);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Compositions

bool ElementShare(std::string_view formula, std::string_view symbol, ElementPart& part) {
  // Reports whether the element occurs in the formula and, when the molar mass is usable, fills
  // atoms and mass fraction; otherwise it returns true with an empty part, which then adds 0 mol.
  part = ElementPart{};
  if (symbol.empty() || formula.empty()) return false;
  bool found = false;
  // A one-letter symbol must not run into a following letter: "C" matches in "C1O2" but not in
  // "Cl2".
  if (symbol.size() == 1) {
    for (size_t i = 0; i < formula.size() && !found; ++i)
      found = formula[i] == symbol[0] && (i + 1 == formula.size() || !IsLetterAtOrAboveA(formula[i + 1]));
  } else {
    // Two-letter symbols are matched as plain substrings.
    found = formula.find(symbol) != std::string_view::npos;
  }
  if (!found) return false;
  const double M = MolarMass(formula);
  if (!(M > 0) || !std::isfinite(M)) return true;
  const double atoms = FormulaElementCount(symbol, formula);
  const double weight = AtomicWeight(ElementIndex(symbol));
  part.MolarMass = M;
  part.Atoms = atoms;
  // For C in C1O2, with a molar mass of 44.01 and an atomic weight of 12.011, the fraction is 1 ×
  // 12.011 / 44.01 ≈ 0.273.
  part.MassFraction = atoms * weight / M;
  return true;
}

// Column titles; the element columns carry the symbol, so headers are rewritten whenever Element
// changes. Unknown columns get an empty title.
std::string BalanceHeader(int column, std::string_view symbol) {
  const std::string el(symbol);
  switch (column) {
    case BalCompound: return "Compound";
    case BalTotalIn: return "Total [mol] (in) ";
    case BalMolIn: return el + " [mol] (in)";
    case BalKgIn: return el + " [kg] (in)";
    case BalRelIn: return el + " rel. Mass (in)";
    case BalTotalOut: return "Total [mol] (out) ";
    case BalMolOut: return el + " [mol] (out)";
    case BalKgOut: return el + " [kg] (out)";
    case BalRelOut: return el + " rel. Mass (out)";
    default: return {};
  }
}

// ---------------------------------------------------------------------------------------------
// The window

TElBalanceDlg::TElBalanceDlg() : Form(nullptr, "ElBalanceDlg") {
  // Builds three stacked panels (gases, liquids, solids), each with a page control holding that
  // group's phase tabs, plus a top bar, status bar and a shared popup menu.
  SetCaption("Elementar Balance");
  SetKeyPreview(true);
  SetBounds(0, 0, 760, 560);

  PanelTop = Make<Panel>(this, "PanelTop");
  PanelTop->SetAlign(Align::Top);
  PanelTop->SetBounds(0, 0, 760, 36);
  LabelElement = Make<Label>(PanelTop, "LabelElement");
  LabelElement->SetCaption("Element");
  LabelElement->SetBounds(8, 10, 50, 13);
  CBE = Make<ComboBox>(PanelTop, "CBE");
  CBE->SetStyle(ComboStyle::DropDownList);
  CBE->SetSorted(true);
  CBE->SetBounds(64, 6, 70, 21);
  CbxAllComp = Make<CheckBox>(PanelTop, "CbxAllComp");
  CbxAllComp->SetCaption("Show all compounds");
  CbxAllComp->SetBounds(150, 8, 150, 17);
  ButtonUpdate = Make<Button>(PanelTop, "ButtonUpdate");
  ButtonUpdate->SetCaption("Update");
  ButtonUpdate->SetBounds(320, 5, 75, 25);
  ButtonExit = Make<Button>(PanelTop, "ButtonExit");
  ButtonExit->SetCaption("Exit");
  ButtonExit->SetBounds(404, 5, 75, 25);

  StBar = Make<StatusBar>(this, "StBar");
  StBar->SetAlign(Align::Bottom);
  StBar->SetPanelCount(5);

  PanelGas = Make<Panel>(this, "PanelGas");
  PanelGas->SetCaption("No Gases");
  PanelGas->SetAlign(Align::Top);
  PanelGas->SetBounds(0, 36, 760, 160);
  PanelLiq = Make<Panel>(this, "PanelLiq");
  PanelLiq->SetCaption("No Liquids");
  PanelLiq->SetAlign(Align::Top);
  PanelLiq->SetBounds(0, 196, 760, 160);
  PanelSol = Make<Panel>(this, "PanelSol");
  PanelSol->SetCaption("No Solids");
  PanelSol->SetAlign(Align::Client);
  PanelSol->SetBounds(0, 356, 760, 160);
  PCG = Make<PageControl>(PanelGas, "PCG");
  PCL = Make<PageControl>(PanelLiq, "PCL");
  PCS = Make<PageControl>(PanelSol, "PCS");
  for (PageControl* pc : {PCG, PCL, PCS}) {
    pc->SetAlign(Align::Client);
    pc->SetBounds(0, 0, 760, 160);
  }

  PopupSGs = Make<PopupMenu>(this, "PopupSGs");
  PopSortName = PopupSGs->Add("PopSortName", "Sort by Name");
  PopSortUp = PopupSGs->Add("PopSortUp", "Sort by Data upwards");
  PopSortDown = PopupSGs->Add("PopSortDown", "Sort by Data downwards");
  PopupSGs->AddSeparator("N1");
  PopCopy = PopupSGs->Add("PopCopy", "Copy");
  PopToExcel = PopupSGs->Add("PopToExcel", "To Ms Excel");
  FontDialog1 = Make<FontDialog>(this, "FontDialog1");

  // Gas slots go to the gas control, other slots up to 5 to liquids, and the rest to solids,
  // matching the captions' order.
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    PageControl* pc = IsGasSlot(s) ? PCG : (s <= 5 ? PCL : PCS);
    Tabs[s] = Make<TabSheet>(pc, std::string("Tab") + kGridNames[s]);
    Tabs[s]->SetCaption(kTabCaptions[s]);
    Tabs[s]->SetTag(s);
    StringGrid* g = Make<StringGrid>(Tabs[s], kGridNames[s]);
    g->SetAlign(Align::Client);
    g->SetTag(s);
    g->SetColCount(BalanceColumnCount);
    g->SetRowCount(2);
    g->SetFixedCols(0);  // the compound column is chosen like the data columns
    g->SetDefaultColWidth(110);
    g->SetOptions(g->Options() | goColSizing);
    g->SetPopupMenu(PopupSGs);
    // The handlers recover the grid from the sender, so one lambda serves every slot's grid.
    g->OnSelectCell = [this](Component* sender, int col, int row, bool&) {
      if (auto* grid = dynamic_cast<StringGrid*>(sender)) SelectCell(*grid, col, row);
    };
    g->OnDrawCell = [this](Component* sender, int col, int row, CellDrawInfo& info) {
      if (auto* grid = dynamic_cast<StringGrid*>(sender)) DrawCell(*grid, col, row, info);
    };
    g->OnKeyDown = [](Component* sender, int& key, ShiftState shift) {
      if (auto* grid = dynamic_cast<StringGrid*>(sender)) Toolkit().GridKeyDown(*grid, key, shift);
    };
    // BalanceGrids is indexed by slot like Tabs; SlotOfGrid relies on this to map a grid back to
    // its slot.
    BalanceGrids[s] = g;
    WriteHeader(*g);
  }

  ButtonUpdate->OnClick = [this](Component*) { ButtonUpdateClick(); };
  ButtonExit->OnClick = [this](Component*) { CloseBalance(); };
  PopupSGs->OnPopup = [this](Component*) { PopupSGsPopup(); };
  PopSortName->OnClick = [this](Component*) { SortByName(); };
  PopSortUp->OnClick = [this](Component*) { SortByData(true); };
  PopSortDown->OnClick = [this](Component*) { SortByData(false); };
  PopCopy->OnClick = [this](Component*) { CopyClick(); };
  PopToExcel->OnClick = [this](Component*) { ToExcelClick(); };
  OnKeyDown = [this](Component*, int& key, ShiftState shift) { FormKeyDown(key, shift); };
  OnResize = [this](Component*) { FormResize(); };
  // Hiding by any path, not only CloseBalance, marks the balance as closed.
  OnHide = [this](Component*) { BalanceOpen = false; };

  // Registers this dialog globally before ShowPanels runs, so every tab starts hidden until a
  // source is set.
  ElBalanceDlg = this;
  ShowPanels();
  FormResize();
}

TElBalanceDlg::~TElBalanceDlg() {
  // Clears the global only if no newer dialog has replaced it.
  if (ElBalanceDlg == this) ElBalanceDlg = nullptr;
}

void TElBalanceDlg::SetBalanceConditions(double t, double p, double p2, double p3) {
  T = t;
  P = p;
  // A second or third pressure that is not positive falls back to the system pressure, so those
  // slots always get a usable pressure.
  P2 = p2 > 0 ? p2 : p;
  P3 = p3 > 0 ? p3 : p;
}

void TElBalanceDlg::SetSlotSource(int slot, const std::string& caption, StringGrid* source) {
  if (!ValidPhaseSlot(slot)) return;
  // A null source hides the tab and restores its default caption.
  sources_[slot] = source;
  Tabs[slot]->SetTabVisible(source != nullptr);
  Tabs[slot]->SetCaption(source ? caption : std::string(kTabCaptions[slot]));
  ShowPanels();
}

StringGrid* TElBalanceDlg::SlotSource(int slot) const {
  if (!ValidPhaseSlot(slot)) return nullptr;
  // A phase window closed since the tabs were set leaves nothing to read.
  StringGrid* g = sources_[slot];
  // The stored pointer is used only while the slot table still holds the same grid, so a stale
  // pointer is never read.
  return g && PhaseSlotTable[slot].Grid == g ? g : nullptr;
}

void TElBalanceDlg::ShowPanels() {
  // A page control without a shown tab gives way to its panel's caption ("No Gases").
  for (PageControl* pc : {PCG, PCL, PCS}) {
    // Finds the first tab still shown; hidden tabs remain pages of the control.
    TabSheet* first = nullptr;
    for (int i = 0; i < pc->PageCount() && !first; ++i)
      if (pc->Pages(i)->TabVisible()) first = pc->Pages(i);
    pc->SetVisible(first != nullptr);
    // If the active page was hidden, the first shown tab becomes active so the control does not
    // show a hidden page.
    if (first && (!pc->ActivePage() || !pc->ActivePage()->TabVisible())) pc->SetActivePage(first);
  }
}

void TElBalanceDlg::WriteHeader(StringGrid& grid) const {
  for (int c = 0; c < BalanceColumnCount; ++c) grid.SetCells(c, 0, BalanceHeader(c, Element));
}

void TElBalanceDlg::OpenBalance() {
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    StringGrid& g = *BalanceGrids[s];
    // Every grid is cut back to a header and one empty row before the element list is rebuilt.
    g.ClearCells();
    g.SetRowCount(2);
  }
  CBE->Items().Clear();
  if (ElementsDlg)
    for (const std::string& entry : ElementsDlg->SelectedElements) {
      const std::string symbol = Trim(entry);  // the picker's symbols end in a blank
      if (!symbol.empty() && CBE->Items().IndexOf(symbol) < 0) CBE->Items().Add(symbol);
    }
  // The combo is sorted, so the first element alphabetically becomes the default; with no
  // selection Element is empty.
  CBE->SetItemIndex(CBE->Items().Count() > 0 ? 0 : -1);
  Element = CBE->ItemIndex() >= 0 ? CBE->Items()[CBE->ItemIndex()] : std::string();
  for (int s = 1; s <= PhaseSlotCount; ++s) WriteHeader(*BalanceGrids[s]);
  ShowPanels();
}

void TElBalanceDlg::CloseBalance() {
  BalanceOpen = false;
  Hide();
}

// ---------------------------------------------------------------------------------------------
// The update

void TElBalanceDlg::ButtonUpdateClick() {
  RunStateScope busy(RunState::Waiting);
  // A selected item wins; otherwise text typed into the combo is used as the symbol.
  Element = CBE->ItemIndex() >= 0 ? CBE->Items()[CBE->ItemIndex()] : Trim(CBE->Text());
  ElementMass = AtomicWeight(ElementIndex(Element));
  SetCaption("Elementar Balance: " + Element);
  // The totals are element moles summed over all phases, accumulated by FillBalanceGrids.
  TotalIn = TotalOut = 0;
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    StringGrid& g = *BalanceGrids[s];
    if (StringGrid* source = SlotSource(s)) {
      // Unlinked slots are reset to a blank grid so results from an earlier run do not linger.
      FillBalanceGrids(*source, g, TotalIn, TotalOut);
    } else {
      g.ClearCells();
      g.SetRowCount(2);
      WriteHeader(g);
    }
  }
  // The rows' shares of the element's total, and their sums in the "Sum" row.
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    // Shares need the totals over every phase, so they are written in a second pass after all
    // grids are filled.
    if (!SlotSource(s)) continue;
    StringGrid& g = *BalanceGrids[s];
    const int sumRow = g.RowCount() - 1;
    double relIn = 0, relOut = 0;
    for (int r = 1; r < sumRow; ++r) {
      // Rows of compounds without the element (shown with "Show all compounds") have empty element
      // cells and get no share.
      if (Trim(g.Cells(BalMolIn, r)).empty()) continue;
      // A row with 2 mol of the element in, out of 8 in total, gets 0.25; a zero total gives 0
      // rather than dividing.
      const double in = TotalIn > 0 ? TextToDouble(g.Cells(BalMolIn, r)) / TotalIn : 0.0;
      const double out = TotalOut > 0 ? TextToDouble(g.Cells(BalMolOut, r)) / TotalOut : 0.0;
      g.SetCells(BalRelIn, r, Number(in));
      g.SetCells(BalRelOut, r, Number(out));
      relIn += in;
      relOut += out;
    }
    g.SetCells(BalRelIn, sumRow, Number(relIn));
    g.SetCells(BalRelOut, sumRow, Number(relOut));
  }
  StBar->SetPanelText(0, "In:" + Number(TotalIn) + "[mol]");
  StBar->SetPanelText(1, "Out:" + Number(TotalOut) + "[mol]");
  StBar->SetPanelText(2, "Dif.:" + Number(TotalIn - TotalOut) + "[mol]");
  // Dividing by 1000 turns moles times the atomic weight in g/mol into kg.
  StBar->SetPanelText(3, "In:" + Number(TotalIn * ElementMass / 1000) + "[kg]");
  StBar->SetPanelText(4, "Out:" + Number(TotalOut * ElementMass / 1000) + "[kg]");
}

void TElBalanceDlg::FillBalanceGrids(const StringGrid& source, StringGrid& balance, double& in, double& out) {
  // The slot decides the phase tag, the input and output units and whether gas Z applies.
  const int slot = SlotOfGrid(&balance);
  const bool gas = IsGasSlot(slot);
  const std::string slotPhase = SlotPhaseTag(slot);
  const int inDim = PhaseDimensionTable.InDimension[ValidPhaseSlot(slot) ? slot : 0];
  const int outDim = PhaseDimensionTable.OutDimension[ValidPhaseSlot(slot) ? slot : 0];
  // Inputs are read at the system pressure, results at the pressure of their gas phase.
  const double pin = P;
  // Slot 1 is read at P2 and slot 2 at P3; every other slot uses P.
  const double pout = slot == 1 ? P2 : (slot == 2 ? P3 : P);
  const bool all = CbxAllComp->Checked();

  balance.ClearCells();
  balance.SetRowCount(2);
  WriteHeader(balance);
  int row = 1;
  double sumTotalIn = 0, sumTotalOut = 0, sumMolIn = 0, sumMolOut = 0;
  for (int r = 1; r < source.RowCount(); ++r) {
    const std::string key = Trim(source.Cells(ColKey, r));
    // "-" and "0" mark a phase without substances.
    if (key.empty() || key == "-" || key == "0") continue;
    std::string name, phase;
    SplitNamePhase(key, name, phase);
    // An unknown phase "(u)" takes the phase of the slot it sits in.
    if (phase == "(u)") phase = slotPhase;
    // The composition comes from the first dataset of the name in any phase; without it the row
    // cannot be balanced.
    const int first = FindFirstDataset(name, "(*)");
    if (first < 1) {
      PostLogMessage(LevelError, BalanceNoSubstanceId, "Mol definition " + name + " is not correct in the database");
      continue;
    }
    const std::string formula = DatasetTable.Text(first, FieldComposition);
    ElementPart part;
    const bool occurs = ElementShare(formula, Element, part);
    // Without the element the row is kept only when all compounds are to be shown; it then adds to
    // the totals but not to the element sums.
    if (!occurs && !all) continue;
    const int n = TDynOprtWnd ? TDynOprtWnd->FindDatasetAnyPhase(name, phase, T) : FindDataset(name, phase, T);
    if (n < 1) {
      const std::string text = "The data of " + name + " does not exist in the database";
      PostLogMessage(LevelError, BalanceNoDataId, text);
      // Cancel ends the loop; rows already filled are still summed below.
      if (MessageBox(text, "Quorel Database", mbOkCancel | mbIconInformation) == mrCancel) break;
      continue;
    }
    double molIn = 0, molOut = 0;
    // Only gas slots pass the dataset, so non-gas rows convert with Z = 1.
    if (!CellToMol(source.Cells(ColIn, r), inDim, formula, gas ? n : 0, pin, T, molIn)) {
      PostLogMessage(LevelError, BalanceIrregularInIds[DimensionGroup(inDim)],
                     "Input Values for " + name + " is irregular !");
      continue;
    }
    if (!CellToMol(source.Cells(ColOut, r), outDim, formula, gas ? n : 0, pout, T, molOut)) {
      PostLogMessage(LevelError, BalanceIrregularOutIds[DimensionGroup(outDim)],
                     "Output Values for " + name + " is irregular !");
      continue;
    }
    if (molIn < 0) {
      PostLogMessage(LevelError, BalanceNegativeInId, "Input Values for " + name + " less than zero: irregular !");
      continue;
    }
    if (molOut < 0) {
      PostLogMessage(LevelError, BalanceNegativeOutId, "Output Values for " + name + " less than zero: irregular !");
      continue;
    }
    // Keeps at least one spare row after the current one, so the grid always has room for the Sum
    // row.
    if (row >= balance.RowCount() - 1) balance.SetRowCount(row + 2);
    balance.SetCells(BalCompound, row, key);
    balance.SetCells(BalTotalIn, row, Number(molIn));
    balance.SetCells(BalTotalOut, row, Number(molOut));
    sumTotalIn += molIn;
    sumTotalOut += molOut;
    if (occurs) {
      // Element moles are compound moles times atoms per formula: 2 mol CO2 give 2 mol C, or 2 ×
      // 12.011 / 1000 ≈ 0.024 kg.
      const double elIn = molIn * part.Atoms;
      const double elOut = molOut * part.Atoms;
      balance.SetCells(BalMolIn, row, Number(elIn));
      balance.SetCells(BalKgIn, row, Number(elIn * ElementMass / 1000));
      balance.SetCells(BalMolOut, row, Number(elOut));
      balance.SetCells(BalKgOut, row, Number(elOut * ElementMass / 1000));
      sumMolIn += elIn;
      sumMolOut += elOut;
    }
    ++row;
  }
  // Trims the grid to header, data rows and one Sum row; with no data row the Sum row is row 1.
  balance.SetRowCount(row + 1);
  const int sumRow = row;
  // The Sum row is blanked first, so the relative-mass cells stay empty until ButtonUpdateClick
  // fills them.
  for (int c = 0; c < BalanceColumnCount; ++c) balance.SetCells(c, sumRow, "");
  balance.SetCells(BalCompound, sumRow, "Sum");
  balance.SetCells(BalTotalIn, sumRow, Number(sumTotalIn));
  balance.SetCells(BalMolIn, sumRow, Number(sumMolIn));
  balance.SetCells(BalKgIn, sumRow, Number(sumMolIn * ElementMass / 1000));
  balance.SetCells(BalTotalOut, sumRow, Number(sumTotalOut));
  balance.SetCells(BalMolOut, sumRow, Number(sumMolOut));
  balance.SetCells(BalKgOut, sumRow, Number(sumMolOut * ElementMass / 1000));
  in += sumMolIn;
  out += sumMolOut;
}

// ---------------------------------------------------------------------------------------------
// Grids

int TElBalanceDlg::SlotOfGrid(const Component* grid) const {
  for (int s = 1; s <= PhaseSlotCount; ++s)
    if (BalanceGrids[s] == grid) return s;
  return 0;
}

StringGrid* TElBalanceDlg::PopupGrid() const {
  const int s = SlotOfGrid(PopupSGs->PopupComponent());
  return s > 0 ? BalanceGrids[s] : nullptr;
}

void TElBalanceDlg::SelectCell(StringGrid& grid, int col, int row) {
  (void)row;
  const int s = SlotOfGrid(&grid);
  if (s > 0) LastSelectedCol[s] = col;
  LastSelectedColumn = col;
  // Column 0 highlights the two total columns; an In column c from 1 to 4 is paired with c + 4,
  // and a column above 4 with c − 4, so column 6 gives the pair 2 and 6.
  int a = BalTotalIn, b = BalTotalOut;
  if (col >= 1 && col <= 4) {
    a = col;
    b = col + 4;
  } else if (col > 4) {
    a = col - 4;
    b = col;
  }
  const bool changed = a != HighlightCol || b != PartnerCol;
  HighlightCol = a;
  PartnerCol = b;
  // The chosen column's width is copied to every other grid so the phases stay aligned.
  const int width = grid.ColWidths(col);
  for (int t = 1; t <= PhaseSlotCount; ++t)
    if (BalanceGrids[t] != &grid) BalanceGrids[t]->SetColWidths(col, width);
  // Repainting all grids only when the pair changes avoids redrawing on each move within the same
  // column.
  if (changed)
    for (int t = 1; t <= PhaseSlotCount; ++t) BalanceGrids[t]->Repaint();
}

void TElBalanceDlg::DrawCell(const StringGrid& grid, int col, int row, CellDrawInfo& info) const {
  // The header row, column 0 and the grid's current row keep the default look; other cells get the
  // highlight or white background.
  if (col <= 0 || row <= 0 || row == grid.Row()) return;
  info.Background = (col == HighlightCol || col == PartnerCol) ? BalanceHighlightColor : clWhite;
  info.TextDx = 2;
  info.TextDy = 2;
}

void TElBalanceDlg::PopupSGsPopup() {
  const StringGrid* g = PopupGrid();
  const int s = SlotOfGrid(g);
  // Uses the popup grid's last chosen column if it has one, otherwise the last column chosen in
  // any grid.
  const int col = s > 0 && LastSelectedCol[s] > 0 ? LastSelectedCol[s] : LastSelectedColumn;
  const std::string header = g ? g->Cells(col, 0) : BalanceHeader(col, Element);
  PopSortUp->SetCaption("Sort upwards :" + header);
  PopSortDown->SetCaption("Sort downwards :" + header);
}

namespace {

// Sorts the rows above the "Sum" row.
template <class Sort>
void SortAboveSum(StringGrid& g, Sort sort) {
  // Needs a header, at least one data row and the Sum row; smaller grids are left alone.
  if (g.RowCount() < 3) return;
  const std::vector<std::string> sum = g.Rows(g.RowCount() - 1);
  // The Sum row is copied out and removed so the sort cannot move it, then put back as the last
  // row.
  g.SetRowCount(g.RowCount() - 1);
  sort(g);
  g.SetRowCount(g.RowCount() + 1);
  for (int c = 0; c < g.ColCount() && c < int(sum.size()); ++c) g.SetCells(c, g.RowCount() - 1, sum[c]);
}

}  // namespace

void TElBalanceDlg::SortByName() {
  // Name sorting applies only to the grid the menu opened on.
  if (StringGrid* g = PopupGrid()) SortAboveSum(*g, [](StringGrid& grid) { SortGridByName(grid, 0); });
}

void TElBalanceDlg::SortByData(bool upwards) {
  const int col = LastSelectedColumn;
  if (col < 0 || col >= BalanceColumnCount) return;
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    if (!Tabs[s]->TabVisible()) continue;
    // Data sorting applies the same column and direction to every shown tab, so all phases stay
    // ordered alike.
    SortAboveSum(*BalanceGrids[s], [col, upwards](StringGrid& grid) {
      if (upwards) SortGridDataUp(grid, col);
      else SortGridDataDown(grid, col);
    });
  }
}

void TElBalanceDlg::CopyClick() {
  if (const StringGrid* g = PopupGrid()) Toolkit().CopyGridSelection(*g);
}

void TElBalanceDlg::ToExcelClick() {
  std::vector<ExcelSheetGrid> sheets;
  // Sheets are numbered from 1 in slot order, counting only shown tabs.
  for (int s = 1; s <= PhaseSlotCount; ++s)
    if (Tabs[s]->TabVisible())
      sheets.push_back(ExcelSheetGrid{BalanceGrids[s], int(sheets.size()) + 1, Tabs[s]->Caption()});
  if (!sheets.empty()) TransferGridsToExcel(sheets, int(sheets.size()));
}

void TElBalanceDlg::FormKeyDown(int& key, ShiftState shift) {
  if (key == Key::Escape) {
    // Setting key to 0 consumes the key so no other handler acts on it.
    key = 0;
    CloseBalance();
  } else if (key == 'F' && (shift & ssCtrl) != 0) {
    key = 0;
    FontDialog1->SetDialogFont(Font());
    if (FontDialog1->Execute()) {
      SetFont(FontDialog1->DialogFont());
      for (int s = 1; s <= PhaseSlotCount; ++s) BalanceGrids[s]->SetFont(FontDialog1->DialogFont());
    }
  }
}

void TElBalanceDlg::FormResize() {
  // Below 516 pixels the status bar panel widths are left unchanged; otherwise each panel gets a
  // quarter of the width.
  if (Width() < 516) return;
  for (int i = 0; i < StBar->PanelCount(); ++i) StBar->SetPanelWidth(i, Width() / 4);
}

}  // namespace quorel
