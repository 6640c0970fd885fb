/*
 * Defines record variables (values of the state, of a phase or one of its substance rows, or of an
 * element) and appends their current values as one row of the record table, keeping that table and
 * the chart in step when the definition changes. Each variable is a row of the field grid SGR with
 * a name and a 14-character address "0x KK PP CC RR" of hexadecimal pairs: kind 00 is a state item
 * RR, 01 is a phase slot PP with column or value CC and grid row RR (0 for the whole phase), 02 is
 * an element CC of slot PP with value RR. Rows come from AddClick or LoadRecordDefinition, and
 * DecodeRecordAddresses turns them into the Addresses table indexed by field row minus one.
 * EvaluateEntry reads that table to fill record-table column entry+1. PrepareRecordDialog must run
 * before the dialog is shown: it snapshots SGR into SGRCopy, which a close without Accept copies
 * back.
 */
#include "equilibrium/RcrdDef.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "equilibrium/EqKernel.h"
#include "equilibrium/EqlMain.h"
#include "equilibrium/Phase.h"
#include "platform/Services.h"
#include "records_charts/TablOprt.h"
#include "shared/AplMsg.h"
#include "shared/AplStgs.h"
#include "shared/Elements.h"
#include "shared/GridTools.h"
#include "shared/PTools.h"
#include "shared/Periodica.h"
#include "shared/QuorelDatabase.h"

namespace quorel {

using namespace platform;

// The single dialog instance, set by its constructor and cleared by its destructor; every hook and
// command below tests it before use.
TRcrdDefDlg* RcrdDefDlg = nullptr;

namespace {

// The text written for any value that cannot be given: an undecoded address, a closed slot, a row
// past the grid's end, or a division by a non-positive amount.
const std::string kMissing = "!";

// True only for a finite value above zero. NaN fails the first test, so every division guarded by
// this never divides by zero, a negative or a non-number.
bool PositiveNumber(Extended x) { return x > 0 && std::isfinite(static_cast<double>(x)); }

std::string Number(Extended x) { return FloatToShortText(x); }

// A cell outside the grid reads as empty instead of failing, so header texts of columns 3 and 4
// can be joined even for a grid with fewer columns.
std::string GridCell(const StringGrid& g, int col, int row) {
  return col >= 0 && col < g.ColCount() && row >= 0 && row < g.RowCount() ? g.Cells(col, row) : std::string();
}

}  // namespace

// At least two uppercase hex digits, with a leading minus for negatives: 5 gives "05", 26 gives
// "1A", -4 gives "-04". A value above 255 gives three digits, so an address built from it is no
// longer 14 characters long and DecodeRecordAddress rejects it.
std::string HexPair(long long value) {
  char text[24];
  // The magnitude in unsigned arithmetic: the smallest value has no positive counterpart.
  const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
  std::snprintf(text, sizeof text, value < 0 ? "-%02llX" : "%02llX", magnitude);
  return text;
}

bool DecodeRecordAddress(std::string_view address, int& kind, int& first, int& second, int& third) {
  const std::string a = Trim(address);
  // The fixed layout "0x KK PP CC RR" places the pairs at offsets 3, 6, 9 and 12. For example "0x
  // 01 03 05 02" decodes to kind 1, slot 3, column 5, row 2. Only the length is checked, and the
  // separators are not read.
  if (a.size() != 14) return false;
  const std::string_view v(a);
  kind = static_cast<int>(HexToInt(v.substr(3, 2)));
  first = static_cast<int>(HexToInt(v.substr(6, 2)));
  second = static_cast<int>(HexToInt(v.substr(9, 2)));
  third = static_cast<int>(HexToInt(v.substr(12, 2)));
  return true;
}

// The 26 state items in the order of EvaluateEntry's state cases 0..25; the combo index becomes
// the RR pair of a state address. Items 0 and 1 are replaced by the main window's T and P labels
// when the dialog is prepared.
const std::vector<std::string>& StateItemTexts() {
  static const std::vector<std::string> items{
      "T ", "P ", "dH (T,P) [J/mol]", "dS (T,P) [J/mol K]", "dG (T,P) [J/mol]", "dH (T,P) [kJ]",
      "dS (T,P) [kJ/K ]", "dG (T,P) [kJ]", "H (T,P) [J/mol]", "S [(T,P) J/mol K]", "G (T,P) [J/mol]",
      "H (T,P) [J]", "S (T,P) [J/ K]", "G (T,P) [J]", "H (T,P) [kJ]", "S (T,P) [kJ/ K]", "G(T,P)  [kJ]",
      "dH (total)  [kJ]", "dH (total)  [kWh]", "1/T", "G(lge)[J]", "Iter.Step", "Iter.Factor", "Prec.",
      "Calc.time", "Calc.time [s]"};
  return items;
}

// The unit between the first '[' and the next ']' with spaces and '\xB0' removed. For example "P
// [bar]" gives "bar", and a name without brackets gives an empty unit, which EvaluateEntry reads
// as K or bar.
std::string RecordNameUnit(std::string_view name) {
  const std::size_t open = name.find('[');
  if (open == std::string_view::npos) return {};
  const std::size_t close = name.find(']', open);
  if (close == std::string_view::npos) return {};
  std::string unit;
  for (char c : name.substr(open + 1, close - open - 1))
    if (c != ' ' && c != '\xB0') unit += c;
  // "m\xB3" is m3.
  if (unit == "m\xB3") unit = "m3";
  return unit;
}

// The whole-phase values in the order of EvaluateEntry's phase cases with row 0. Every slot has
// indices 0..14 plus index 15, the activity or fugacity sum; gas slots add indices 16..23. Liquid
// and solid slots therefore stop at 15, which is why EvaluateEntry refuses cc >= 16 outside the
// gas slots.
std::vector<std::string> PhaseValueTexts(bool gasSlot) {
  std::vector<std::string> items{"n [mol]", "n [kmol]", "m [g]", "m [kg]", "H [kJ]", "S [kJ/K]", "G [kJ]",
                                 "H [J/mol]", "S [J/mol K]", "G [J/mol]", "n(in) [mol]", "n(in) [kmol]",
                                 "m(in) [g]", "m(in) [kg]", "H(in) [kJ]"};
  if (gasSlot) {
    for (const char* s : {"Summ Fug.", "P [bar]", "1/( P[bar] )", "V [m\xB3]", "1/(V [m\xB3])", "dV [m\xB3]",
                          "V [Nm\xB3]", "1/(V [Nm\xB3])", "dV [Nm\xB3]"})
      items.emplace_back(s);
  } else {
    items.emplace_back("Summ Act.");
  }
  return items;
}

// Short labels for the status bar, one per whole-phase value index 0..23. Both gas and condensed
// slots index into this single list, so index 15 reads the same for both.
const std::vector<std::string>& PhaseValueLabels() {
  static const std::vector<std::string> items{
      "n [mol]", "n [kmol]", "m [g]", "m [kg]", "H [kJ]", "S [kJ/K]", "G [kJ]", "H [J/mol]", "S [J/mol K]",
      "G [J/mol]", "n(in)[mol]", "n(in)[kmol]", "m(in)[g]", "m(in)[kg]", "H(in)[kJ]", "Sum. Act./Fug.",
      "P [bar]", "1/P[bar] )", "V [m\xB3]", "1/V[m\xB3]", "dV[m\xB3]", "V[Nm\xB3]", "1/V[Nm\xB3]", "dV[Nm\xB3]"};
  return items;
}

// The element values by RR index 0..10. Indices 0..7 belong to one phase window and put its slot
// in the address. Indices 8..10 are system-wide and written with slot 00.
const std::vector<std::string>& ElementValueTexts() {
  static const std::vector<std::string> items{"w. ratio", "w. %", "m. rel.", "m. rel. %", "m [kg] (out) ",
                                              "m [kg] (in)", "n [mol] (out)", "n [mol] (in)", "Lagrange Coeff.",
                                              "n [mol] (in) total", "n [mol] (out) total"};
  return items;
}

// ---------------------------------------------------------------------------------------------
// The dialog

TRcrdDefDlg::TRcrdDefDlg() : Form(nullptr, "RcrdDefDlg") {
  SetCaption("Record Variables");
  SetBounds(0, 0, 720, 360);
  SetConstraints({640, 286, 0, 0});
  SetPosition(FormPosition::ScreenCenter);

  // Each combo and Add button carries its group's tag (0 state, 1 phase, 2 element), so one
  // handler, AddClick(sender->Tag()), serves all three buttons and the Enter key in the combos.
  auto combo = [](Component* owner, const char* name, int tag, int top) {
    auto* c = Make<ComboBox>(owner, name);
    c->SetStyle(ComboStyle::DropDownList);
    c->SetTag(tag);
    c->SetBounds(8, top, 200, 21);
    return c;
  };
  auto add = [](Component* owner, const char* name, int tag, int top) {
    auto* b = Make<Button>(owner, name);
    b->SetCaption("Add ->");
    b->SetTag(tag);
    b->SetBounds(216, top, 64, 25);
    return b;
  };

  GBVariables = Make<GroupBox>(this, "GBVariables");
  GBVariables->SetCaption("Variables ");
  GBVariables->SetAlign(Align::Left);
  GBVariables->SetWidth(296);
  GBState = Make<GroupBox>(GBVariables, "GBState");
  GBState->SetBounds(4, 16, 288, 52);
  CBState = combo(GBState, "CBState", 0, 18);
  for (const auto& s : StateItemTexts()) CBState->Items().Add(s);
  CBState->SetItemIndex(0);
  ButtonAdd0 = add(GBState, "ButtonAdd0", 0, 16);
  GBPhase = Make<GroupBox>(GBVariables, "GBPhase");
  GBPhase->SetBounds(4, 72, 288, 104);
  // Tag -1 and no key handler: picking a window only rebuilds the row and column lists and never
  // adds a field.
  CBWnd = combo(GBPhase, "CBWnd", -1, 18);
  CBRow = combo(GBPhase, "CBRow", 1, 46);
  CBCol = combo(GBPhase, "CBCol", 1, 74);
  ButtonAdd1 = add(GBPhase, "ButtonAdd1", 1, 44);
  GBElement = Make<GroupBox>(GBVariables, "GBElement");
  GBElement->SetBounds(4, 180, 288, 78);
  CBElements = combo(GBElement, "CBElements", 2, 18);
  CBElements->SetSorted(true);
  CBElValues = combo(GBElement, "CBElValues", 2, 46);
  for (const auto& s : ElementValueTexts()) CBElValues->Items().Add(s);
  CBElValues->SetItemIndex(0);
  ButtonAdd2 = add(GBElement, "ButtonAdd2", 2, 30);

  GBRecords = Make<GroupBox>(this, "GBRecords");
  GBRecords->SetCaption("Record Table Fields");
  GBRecords->SetAlign(Align::Client);
  SGR = Make<StringGrid>(GBRecords, "SGR");
  SGR->SetAlign(Align::Client);
  SGR->SetColCount(3);
  SGR->SetRowCount(2);
  SGR->SetFixedRows(1);
  SGR->SetFixedCols(1);
  SGR->SetColWidths(RecFieldId, 32);
  SGR->SetColWidths(RecFieldName, 220);
  SGR->SetColWidths(RecFieldAddress, 110);
  SGR->SetCells(RecFieldId, 0, "ID");
  SGR->SetCells(RecFieldName, 0, "Variable");
  SGR->SetCells(RecFieldAddress, 0, "Adr.");
  ButtonDel = Make<Button>(GBRecords, "ButtonDel");
  ButtonDel->SetCaption("Del Selection");
  ButtonDel->SetAlign(Align::Bottom);
  ButtonDel->SetHeight(25);
  ButtonClear = Make<Button>(GBRecords, "ButtonClear");
  ButtonClear->SetCaption("Clear Fields");
  ButtonClear->SetAlign(Align::Bottom);
  ButtonClear->SetHeight(25);

  StBar = Make<StatusBar>(this, "StBar");
  StBar->SetAlign(Align::Bottom);
  StBar->SetHeight(20);
  StBar->SetSimplePanel(true);
  auto* bottom = Make<Panel>(this, "PanelButtons");
  bottom->SetAlign(Align::Bottom);
  bottom->SetHeight(36);
  ButtonAccept = Make<Button>(bottom, "ButtonAccept");
  ButtonAccept->SetCaption("Accept");
  ButtonAccept->SetBounds(8, 6, 80, 25);
  ButtonCancel = Make<Button>(bottom, "ButtonCancel");
  ButtonCancel->SetCaption("Close");
  ButtonCancel->SetCancel(true);
  ButtonCancel->SetBounds(96, 6, 80, 25);

  // An invisible grid holding the field grid as it was when the dialog opened, restored on a close
  // without Accept. AcceptClick also uses it briefly as scratch space for the old record table.
  SGRCopy = Make<StringGrid>(this, "SGRCopy");
  SGRCopy->SetVisible(false);

  for (Button* b : {ButtonAdd0, ButtonAdd1, ButtonAdd2})
    b->OnClick = [this](Component* sender) { AddClick(sender->Tag()); };
  for (ComboBox* c : {CBState, CBRow, CBCol, CBElements, CBElValues})
    c->OnKeyDown = [this](Component* sender, int& key, ShiftState) {
      if (key == Key::Enter) AddClick(sender->Tag());
    };
  CBWnd->OnChange = [this](Component*) { WindowChange(); };
  // Only a real change of row rebuilds the column list. Programmatic SetItemIndex calls that keep
  // the same index therefore do not reset the chosen column.
  CBRow->OnChange = [this](Component*) {
    if (CBRow->ItemIndex() != lastRowIndex_) RowChange();
  };
  ButtonDel->OnClick = [this](Component*) { DelSelectionClick(); };
  ButtonClear->OnClick = [this](Component*) { ClearFieldsClick(); };
  ButtonAccept->OnClick = [this](Component*) { AcceptClick(); };
  ButtonCancel->OnClick = [this](Component*) { CancelClick(); };
  SGR->OnSelectCell = [this](Component*, int, int row, bool&) { ShowFieldStatus(row); };
  // A close after Accept keeps the edits. Any other close marks the dialog cancelled and copies
  // the snapshot back, undoing every add, delete and clear of this session.
  OnClose = [this](Component*, CloseAction&) {
    if (AcceptState == 1) return;
    AcceptState = -1;
    CopyGrid(*SGRCopy, *SGR);
  };
  RcrdDefDlg = this;
}

TRcrdDefDlg::~TRcrdDefDlg() {
  if (RcrdDefDlg == this) RcrdDefDlg = nullptr;
}

int TRcrdDefDlg::RecordFieldCount() const {
  // The grid always keeps one row beneath its header, so two rows with an empty ID cell mean no
  // field at all, while two rows with an ID mean one field.
  if (SGR->RowCount() == 2 && SGR->Cells(RecFieldId, 1).empty()) return 0;
  return SGR->RowCount() - 1;
}

// Must be called before each showing: it fixes the undo snapshot, resets AcceptState, and fills
// the window list from the slots that currently have both a window and a grid.
void TRcrdDefDlg::PrepareRecordDialog() {
  // T and P are named with the unit the main window shows now, and recorded in that unit.
  if (EqlMainWnd) {
    CBState->Items().Set(0, EqlMainWnd->LabelT->Caption());
    CBState->Items().Set(1, EqlMainWnd->LabelPV->Caption());
  }
  CBState->SetItemIndex(0);
  CopyGrid(*SGR, *SGRCopy);
  AcceptState = 0;
  SelectedRow = 1;
  CBWnd->Items().Clear();
  CBElements->Items().Clear();
  // PhaseWindowMap[i] is the slot of CBWnd item i, since only open slots are listed. For example,
  // with slots 1 and 4 open, item 1 maps to slot 4.
  PhaseWindowMap.clear();
  rememberedRow_ = -1;
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    if (!PhaseSlotTable[s].Window || !PhaseSlotTable[s].Grid) continue;
    PhaseWindowMap.push_back(s);
    CBWnd->Items().Add(PhaseSlotTable[s].Window->Caption());
  }
  const bool windows = !PhaseWindowMap.empty();
  ButtonAdd1->SetEnabled(windows);
  ButtonAdd2->SetEnabled(windows);
  // Without any phase window, the placeholder items keep the combos non-empty. WindowChange then
  // finds no slot for index 0, so phase adds are disabled and the row and column lists show "!".
  if (!windows) {
    CBWnd->Items().Add(" undefined ");
    CBElements->Items().Add("-");
    CBWnd->SetItemIndex(0);
    CBElements->SetItemIndex(0);
    WindowChange();
    return;
  }
  CBWnd->SetItemIndex(0);
  WindowChange();
  // The element list is filled after WindowChange, because WindowChange enables ButtonAdd2
  // whenever a grid exists; an empty element selection must be able to disable it again
  // afterwards.
  for (int e = 0; e <= LastElementIndex(); ++e)
    if (ElementsDlg && ElementsDlg->Selected(e)) CBElements->Items().Add(ElementSymbol(e));
  if (CBElements->Items().Empty()) {
    ButtonAdd2->SetEnabled(false);
    CBElements->Items().Add("-");
  }
  CBElements->SetItemIndex(0);
}

// Remembers the current row position, so the same row index is kept when switching to another
// window that has that many rows.
void TRcrdDefDlg::WindowChange() {
  rememberedRow_ = CBRow->ItemIndex();
  const int i = CBWnd->ItemIndex();
  currentSlot_ = i >= 0 && i < int(PhaseWindowMap.size()) ? PhaseWindowMap[i] : 0;
  currentGrid_ = currentSlot_ ? PhaseSlotTable[currentSlot_].Grid : nullptr;
  if (!currentGrid_) {
    ButtonAdd1->SetEnabled(false);
    ButtonAdd2->SetEnabled(false);
    CBCol->Items().Assign({"!"});
    CBRow->Items().Assign({"!"});
    CBCol->SetItemIndex(0);
    CBRow->SetItemIndex(0);
    lastRowIndex_ = 0;
    return;
  }
  ButtonAdd1->SetEnabled(true);
  ButtonAdd2->SetEnabled(true);
  // Item 0 stands for the whole phase, and item r for grid row r, so the CBRow index is used
  // directly as the RR pair of a phase address.
  std::vector<std::string> rows{PhaseSlotTable[currentSlot_].Window->Caption() + "(all)"};
  for (int r = 1; r < currentGrid_->RowCount(); ++r) rows.push_back(currentGrid_->Cells(0, r));
  CBRow->Items().Assign(std::move(rows));
  const int count = CBRow->Items().Count();
  int select;
  // With no row chosen, the first substance row is preferred; a grid with only its header leaves
  // just item 0. A remembered row beyond the new list falls back to the whole phase.
  if (rememberedRow_ < 0) select = count == 1 ? 0 : 1;
  else select = rememberedRow_ < count ? rememberedRow_ : 0;
  CBRow->SetItemIndex(select);
  RowChange();
}

void TRcrdDefDlg::RowChange() {
  lastRowIndex_ = CBRow->ItemIndex();
  if (!currentGrid_) {
    rememberedRow_ = -1;
    return;
  }
  const int old = CBCol->ItemIndex();
  // For a substance row, the list holds grid columns 1..ColCount-1, then four derived values.
  // AddClick adds 1 to the index, so with 10 grid columns index 0 gives column 1 (in), index 9
  // gives 10 (column 4 over column 3), and 10, 11 and 12 give n/a, w and w%, which are the cases
  // cols..cols+3 of EvaluateEntry.
  std::vector<std::string> cols;
  if (CBRow->ItemIndex() > 0) {
    const StringGrid& g = *currentGrid_;
    for (int c = 1; c < g.ColCount(); ++c) cols.push_back(g.Cells(c, 0));
    cols.push_back(GridCell(g, 4, 0) + "/" + GridCell(g, 3, 0));
    cols.push_back("n/" + GridCell(g, 4, 0));
    cols.emplace_back("w");
    cols.emplace_back("w%");
    CBCol->Items().Assign(std::move(cols));
    // The previous column index is kept while it still exists. Otherwise index 1, the out column,
    // is chosen for a substance row and the first value for the whole phase.
    CBCol->SetItemIndex(old >= 0 && old < CBCol->Items().Count() ? old : 1);
  } else {
    CBCol->Items().Assign(PhaseValueTexts(IsGasSlot(currentSlot_)));
    CBCol->SetItemIndex(old >= 0 && old < CBCol->Items().Count() ? old : 0);
  }
}

void TRcrdDefDlg::AddClick(int group) {
  std::string name, address;
  switch (group) {
    case 0:
      if (CBState->ItemIndex() < 0) return;
      name = CBState->Text();
      // A state address always has slot 00 and column 00, which EvaluateEntry requires; for
      // example item 4 becomes "0x 00 00 00 04".
      address = "0x 00 00 00 " + HexPair(CBState->ItemIndex());
      break;
    case 1: {
      // Only with a phase grid behind the lists.
      if (!currentGrid_ || CBRow->ItemIndex() < 0 || CBCol->ItemIndex() < 0) return;
      const std::string caption = PhaseSlotTable[currentSlot_].Window->Caption();
      // A whole-phase value stores the CBCol index itself as CC with row 00. A substance value
      // stores index+1 so that CC equals the grid column.
      if (CBRow->ItemIndex() == 0) {
        name = CBCol->Text() + " | " + CBRow->Text();
        address = "0x 01 " + HexPair(currentSlot_) + " " + HexPair(CBCol->ItemIndex()) + " " +
                  HexPair(CBRow->ItemIndex());
      } else {
        // The name must start with the substance key and " | ": CheckRecordAddresses and
        // RelocateRecordVariable find the substance again by this prefix after rows move.
        name = CBRow->Text() + " | " + CBCol->Text() + " - " + caption;
        address = "0x 01 " + HexPair(currentSlot_) + " " + HexPair(CBCol->ItemIndex() + 1) + " " +
                  HexPair(CBRow->ItemIndex());
      }
      break;
    }
    case 2: {
      const int element = ElementIndex(CBElements->Text());
      const int value = CBElValues->ItemIndex();
      if (element < 0 || value < 0) return;
      // Values 0..7 need a phase window and carry its slot. The others are written with slot 00
      // and are described and evaluated without one.
      if (value <= 7) {
        if (!currentGrid_) return;
        name = CBElements->Text() + " | " + CBElValues->Text() + " - " + PhaseSlotTable[currentSlot_].Window->Caption();
        address = "0x 02 " + HexPair(currentSlot_) + " " + HexPair(element) + " " + HexPair(value);
      } else {
        name = CBElements->Text() + " | " + CBElValues->Text();
        address = "0x 02 00 " + HexPair(element) + " " + HexPair(value);
      }
      break;
    }
    default:
      return;
  }
  // Appends the new field below the last. With no field yet, n is 0 and the empty row 1 is filled
  // instead of adding a row.
  const int n = RecordFieldCount();
  SGR->SetRowCount(n + 2);
  SGR->SetCells(RecFieldId, n + 1, std::to_string(n + 1));
  SGR->SetCells(RecFieldName, n + 1, name);
  SGR->SetCells(RecFieldAddress, n + 1, address);
}

void TRcrdDefDlg::RenumberFields() {
  // Row numbers become IDs again after a deletion. A lone empty row 1 stays without an ID, so
  // RecordFieldCount still counts it as no field.
  for (int r = 1; r < SGR->RowCount(); ++r)
    if (r > 1 || !SGR->Cells(RecFieldId, r).empty() || !SGR->Cells(RecFieldAddress, r).empty())
      SGR->SetCells(RecFieldId, r, std::to_string(r));
}

void TRcrdDefDlg::DelSelectionClick() {
  // The last row below the header is never deleted, only emptied, which keeps the grid's two-row
  // minimum.
  if (SGR->RowCount() == 2) {
    for (int c = 0; c < 3; ++c) SGR->SetCells(c, 1, "");
    return;
  }
  // SelectedRow follows the cell the user last selected, set through ShowFieldStatus.
  if (SelectedRow < 1 || SelectedRow >= SGR->RowCount()) return;
  DeleteGridRow(SelectedRow, *SGR);
  RenumberFields();
}

void TRcrdDefDlg::ClearFields() {
  // Empties the cells from row 1 on and shrinks the grid to the header plus one empty row, the
  // form RecordFieldCount reads as zero fields.
  ClearGridRange(0, 1, *SGR);
  SGR->SetRowCount(2);
}

void TRcrdDefDlg::ClearFieldsClick() {
  if (MessageBox("Delete all record variable", "Equilibrium", mbYesNo | mbIconQuestion) != mrYes) return;
  ClearFields();
}

void TRcrdDefDlg::AcceptClick() {
  // Set first, so that the close handler neither restores the snapshot nor marks a cancel, whether
  // the window closes modally or by Hide.
  AcceptState = 1;
  if (TablOprtWnd) {
    StringGrid& table = *TablOprtWnd->SGT;
    // The old table is saved into SGRCopy. The table is then rebuilt with one column per field
    // plus the record-number column 0 and titled with the field names.
    CopyGrid(table, *SGRCopy);
    ClearGridRange(0, 0, table);
    table.SetColCount(SGR->RowCount());
    const std::string corner = Trim(SGRCopy->Cells(0, 0));
    table.SetCells(0, 0, corner.empty() ? std::string("C") : SGRCopy->Cells(0, 0));
    for (int i = 1; i < SGR->RowCount() && i < table.ColCount(); ++i) table.SetCells(i, 0, SGR->Cells(RecFieldName, i));
    // Recorded values follow their variable by column title: each old column's rows are copied
    // into every new column with the same trimmed title. A field moved to another position keeps
    // its history, a new or renamed field starts empty, and a kept corner title brings the record
    // numbers back.
    for (int old = 0; old < SGRCopy->ColCount(); ++old) {
      const std::string title = Trim(SGRCopy->Cells(old, 0));
      for (int c = 0; c < table.ColCount(); ++c) {
        if (Trim(table.Cells(c, 0)) != title) continue;
        for (int r = 1; r < SGRCopy->RowCount() && r < table.RowCount(); ++r) table.SetCells(c, r, SGRCopy->Cells(old, r));
      }
    }
    // The copy holds the field grid again, so that a later Close has nothing to undo.
    CopyGrid(*SGR, *SGRCopy);
  }
  // The evaluation table is refreshed from the accepted fields, even when no record-table window
  // exists.
  DecodeRecordAddresses();
  if (Modal()) SetModalResult(mrOk);
  else Hide();
}

void TRcrdDefDlg::CancelClick() {
  // In a modal run, only the result is set, and the grid is not restored here. Outside a modal run
  // the snapshot is copied back directly before hiding.
  if (Modal()) {
    SetModalResult(mrCancel);
    return;
  }
  AcceptState = -1;
  CopyGrid(*SGRCopy, *SGR);
  Hide();
}

void TRcrdDefDlg::ShowFieldStatus(int row) {
  SelectedRow = row;
  StBar->SetSimpleText(AddressDescription(row));
}

std::string TRcrdDefDlg::AddressDescription(int row) const {
  // " ? " is shown for a row outside the fields or an address that does not decode, and also for a
  // decoded address whose parts no longer name anything.
  std::string text = " ? ";
  if (row < 1 || row >= SGR->RowCount()) return text;
  int kind, pp, cc, rr;
  if (!DecodeRecordAddress(SGR->Cells(RecFieldAddress, row), kind, pp, cc, rr)) return text;
  if (kind == RecordState) {
    if (pp == 0 && cc == 0 && rr < CBState->Items().Count()) text = CBState->Items()[rr];
  } else if (kind == RecordPhase && ValidPhaseSlot(pp) && PhaseSlotTable[pp].Window) {
    const std::string caption = PhaseSlotTable[pp].Window->Caption();
    const StringGrid* g = PhaseSlotTable[pp].Grid;
    // Row 0 is a whole-phase value labelled by index. Other rows name the substance now in that
    // grid row, with the column header or the derived value, so a description can show a different
    // substance after rows move.
    if (rr == 0) {
      if (cc < int(PhaseValueLabels().size())) text = PhaseValueLabels()[cc] + " " + caption;
    } else if (g) {
      // A row beyond the grid's end is described as "changed substance ? " instead of reading
      // outside the grid.
      const std::string s = rr < g->RowCount() ? g->Cells(0, rr) : std::string("changed substance ? ");
      const int k = g->ColCount();
      if (cc > 0 && cc < k) text = s + " " + g->Cells(cc, 0);
      else if (cc == k) text = s + "  " + GridCell(*g, 4, 0) + "/" + GridCell(*g, 3, 0);
      else if (cc == k + 1) text = s + "  n/a; n/f";
      else if (cc == k + 2) text = s + "  W";
      else if (cc == k + 3) text = s + "  W%";
    }
  } else if (kind == RecordElement && rr < int(ElementValueTexts().size())) {
    text = ElementSymbol(cc) + "  " + ElementValueTexts()[rr];
    if (rr <= 7 && ValidPhaseSlot(pp) && PhaseSlotTable[pp].Window) text += " " + PhaseSlotTable[pp].Window->Caption();
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// The definition

void TRcrdDefDlg::DecodeRecordAddresses() {
  // Counts only the rows that decode, so fields with a broken address are skipped in the count but
  // keep their own entry index.
  RecordVariableCount = 0;
  bool elements = false;
  // Entry r-1 belongs to field row r and to record-table column r, the mapping EvaluateEntry
  // relies on. Rows beyond MaxRecordVariables are not decoded.
  for (int r = 1; r < SGR->RowCount() && r <= MaxRecordVariables; ++r) {
    int kind, first, second, third;
    if (!DecodeRecordAddress(SGR->Cells(RecFieldAddress, r), kind, first, second, third)) {
      Addresses.Decoded[r - 1] = false;
      continue;
    }
    ++RecordVariableCount;
    Addresses.Kind[r - 1] = kind;
    Addresses.First[r - 1] = first;
    Addresses.Second[r - 1] = second;
    Addresses.Third[r - 1] = third;
    Addresses.Decoded[r - 1] = true;
    if (kind == RecordElement) elements = true;
  }
  // Entries past the last field row are marked undecoded, so entries left from a longer earlier
  // definition evaluate to "!".
  for (int e = std::clamp(SGR->RowCount() - 1, 0, MaxRecordVariables); e < RecordAddressEntries; ++e)
    Addresses.Decoded[e] = false;
  // The main window prepares element values only while at least one element variable exists.
  if (EqlMainWnd) EqlMainWnd->ElementValuesWanted = elements;
}

void TRcrdDefDlg::CheckRecordAddresses() {
  bool changed = false;
  // Called after phase rows change. Only substance variables (kind 01 with column and row above 0)
  // are checked, and only those whose row still exists in an open grid.
  for (int r = 1; r < SGR->RowCount(); ++r) {
    const std::string address = SGR->Cells(RecFieldAddress, r);
    if (address.size() != 14) continue;
    int kind, pp, cc, rr;
    if (!DecodeRecordAddress(address, kind, pp, cc, rr)) continue;
    if (kind != RecordPhase || !ValidPhaseSlot(pp) || cc <= 0 || rr <= 0) continue;
    const StringGrid* g = PhaseSlotTable[pp].Grid;
    if (!PhaseSlotTable[pp].Window || !g || rr >= g->RowCount()) continue;
    // The variable still points at its substance when the name's prefix matches the key in its
    // row; only a mismatch leads to a search.
    if (SGR->Cells(RecFieldName, r).starts_with(g->Cells(0, rr) + " | ")) continue;
    const std::string before = SGR->Cells(RecFieldAddress, r);
    RelocateRecordVariable(r, cc, pp);
    if (SGR->Cells(RecFieldAddress, r) != before) changed = true;
  }
  // Re-decoding only when an address actually changed keeps the evaluation table as it is when
  // nothing moved.
  if (changed) DecodeRecordAddresses();
}

void TRcrdDefDlg::RelocateRecordVariable(int fieldRow, int column, int slot) {
  const std::string name = SGR->Cells(RecFieldName, fieldRow);
  // The substance is the part of the name before the first " | ". A name without it cannot be
  // followed, and the address is left unchanged.
  const std::size_t bar = name.find(" | ");
  if (bar == std::string::npos) {
    PostLogMessage(LevelCritical, fieldRow, "Possible Error in Record variable:" + name);
    return;
  }
  const std::string substance = name.substr(0, bar);
  const StringGrid& g = *PhaseSlotTable[slot].Grid;
  // The first grid row with the same key wins. The slot and the column are kept and only the row
  // pair changes; for example, a substance moved from row 2 to row 5 in slot 3, column 2, gets "0x
  // 01 03 02 05".
  for (int r = 1; r < g.RowCount(); ++r) {
    if (g.Cells(0, r) != substance) continue;
    SGR->SetCells(RecFieldAddress, fieldRow,
                  "0x 01 " + HexPair(slot) + " " + HexPair(column) + " " + HexPair(r));
    PostLogMessage(LevelImportant, RecordAddressChangedId, name + " Variable Address changed");
    return;
  }
  // When the substance is gone from the grid, the address is kept, so a later recheck finds it
  // again once the substance returns.
  PostLogMessage(LevelCritical, RecordVariableMissingId,
                 name + ": variable does not exist in " + PhaseSlotTable[slot].Window->Caption() + " {" +
                     std::to_string(fieldRow) + " RcrdDef}");
}

// The first field whose address equals the trimmed text, or -1 for empty text or no match;
// duplicate addresses always resolve to the lowest row.
int TRcrdDefDlg::FindRecordAddress(std::string_view text) const {
  const std::string t = Trim(text);
  if (t.empty()) return -1;
  for (int r = 1; r < SGR->RowCount(); ++r)
    if (SGR->Cells(RecFieldAddress, r) == t) return r;
  return -1;
}

void TRcrdDefDlg::LoadRecordDefinition() {
  // The grid is emptied first, so a settings file without either section leaves no fields behind.
  ClearFields();
  SettingsReader& store = SettingsStore();
  // The newer section holds the field grid itself. It is forced to three columns and two rows at
  // least, and capped at the size of the address table with an error posted.
  if (store.FindSectionRange("RecordDefinition").first >= 0) {
    LoadGridFromSection(*SGR, "RecordDefinition");
    SGR->SetColCount(3);
    if (SGR->RowCount() < 2) SGR->SetRowCount(2);
    if (SGR->RowCount() > RecordAddressEntries + 1) {
      PostLogMessage(LevelError, RecordCountCappedId,
                     store.CachedFileName() + " [RecordDefinition] " + std::to_string(SGR->RowCount() - 1) +
                         " rows: " + std::to_string(RecordAddressEntries) + " record variables are read");
      SGR->SetRowCount(RecordAddressEntries + 1);
    }
    DecodeRecordAddresses();
    return;
  }
  if (store.FindSectionRange("RecordVariables").first < 0) return;
  store.SelectSection("RecordVariables");
  // Every variable has a line of its own besides the count's, and the address table has room
  // for 256: a count beyond either is no count.
  const int lines = static_cast<int>(std::min<std::size_t>(store.SectionLines().size() - 2, INT_MAX));
  const std::unordered_map<std::string, std::string> keys = store.SectionKeyValues();
  const auto value_of = [&keys](const std::string& key) {
    auto it = keys.find(key);
    return it == keys.end() ? std::string() : it->second;
  };
  // A count beyond the room is clamped and reported. For example, RC=300 with fewer entries or
  // lines reads only that many; a negative or unreadable count reads none.
  const int rc = TextToInt(value_of("RC"));
  const int n = std::clamp(rc, 0, std::min(lines, RecordAddressEntries));
  if (rc > n)
    PostLogMessage(LevelError, RecordCountCappedId,
                   store.CachedFileName() + " [RecordVariables] RC=" + std::to_string(rc) + ": " +
                       std::to_string(n) + " record variables are read");
  SGR->SetRowCount(std::max(n + 1, 2));
  for (int i = 1; i <= n; ++i) {
    // Keys are numbered with two digits below 10: field 7 reads "R07", field 12 reads "R12".
    const std::string key = (i < 10 ? "R0" : "R") + std::to_string(i);
    const std::string value = value_of(key);
    const long long s = TagValueInt("S:", value);
    const long long r = TagValueInt("R:", value);
    const long long c = TagValueInt("C:", value);
    std::string address;
    // The three assignments run in order, so a negative C: overrides the S:-based forms. S:0 gives
    // a state address with R: as the item, for example S:0 C:0 R:3 gives "0x 00 00 00 03"; S:2 C:4
    // R:1 gives the substance address "0x 01 02 04 01".
    if (s == 0) address = "0x 00 00 " + HexPair(c) + " " + HexPair(r);
    if (s > 0) address = "0x 01 " + HexPair(s) + " " + HexPair(c) + " " + HexPair(r);
    if (c < 0) address = "0x 02 " + HexPair(s) + " " + HexPair(c + 1) + " " + HexPair(r < 0 ? -r : r);
    SGR->SetCells(RecFieldId, i, std::to_string(i));
    // Trimmed as the cells of the newer form are, and without a TAB (a cell holds none), so
    // that a definition saved reads back alike.
    std::string name = value.substr(0, value.find(';'));
    std::replace(name.begin(), name.end(), '\t', ' ');
    SGR->SetCells(RecFieldName, i, SettingsTrim(name));
    SGR->SetCells(RecFieldAddress, i, address);
  }
  DecodeRecordAddresses();
}

void TRcrdDefDlg::ClearRecordDefinition() {
  // Unlike a load, also empties the record table down to its number column and resets the combos,
  // so the dialog has no current phase grid until it is prepared again.
  ClearFields();
  RecordVariableCount = 0;
  if (TablOprtWnd) {
    ClearGridRange(0, 0, *TablOprtWnd->SGT);
    TablOprtWnd->SGT->SetRowCount(2);
    // No record variable, no column beside the record numbers.
    TablOprtWnd->SGT->SetColCount(1);
    TablOprtWnd->ClearCellStatus();
  }
  for (ComboBox* c : {CBWnd, CBCol, CBElements}) {
    c->Items().Assign({"[-]"});
    c->SetItemIndex(0);
  }
  currentGrid_ = nullptr;
  currentSlot_ = 0;
}

// ---------------------------------------------------------------------------------------------
// The record

void TRcrdDefDlg::EvaluateRecordVariables() {
  if (!TablOprtWnd) return;
  StringGrid& table = *TablOprtWnd->SGT;
  // The table keeps one row below its header, so a single row with an empty number counts as no
  // record. A fresh table therefore gets record 1 in row 1 instead of a new row 2.
  int n = table.RowCount() - 1;
  if (n == 1 && Trim(table.Cells(0, 1)).empty()) n = 0;
  ++n;
  table.SetRowCount(n + 1);
  table.SetCells(0, n, std::to_string(n));
  // Table column c shows entry c-1, the variable of field row c, as decoded by the last Accept or
  // load.
  for (int c = 1; c < table.ColCount(); ++c) table.SetCells(c, n, EvaluateEntry(c - 1));
  if (EqlMainWnd) EqlMainWnd->UpdateChartFromRecords(n);
}

std::string TRcrdDefDlg::EvaluateEntry(int entry) const {
  // Any entry that is out of range or undecoded, or any evaluation without kernel and main window,
  // gives "!".
  if (entry < 0 || entry >= RecordAddressEntries || !Addresses.Decoded[entry] || !EqlKernel || !EqlMainWnd)
    return kMissing;
  TEqlKernel& k = *EqlKernel;
  const TEqlMainWnd& m = *EqlMainWnd;
  const int kind = Addresses.Kind[entry];
  const int pp = Addresses.First[entry];
  const int cc = Addresses.Second[entry];
  const int rr = Addresses.Third[entry];

  if (kind == RecordState) {
    // The state items need slot and column pair 00, as AddClick writes them.
    if (pp != 0 || cc != 0) return kMissing;
    // What the column is titled, or, before the table has it, the record variable's name.
    std::string name;
    if (TablOprtWnd && entry + 1 < TablOprtWnd->SGT->ColCount()) name = TablOprtWnd->SGT->Cells(entry + 1, 0);
    if (Trim(name).empty() && entry + 1 < SGR->RowCount()) name = SGR->Cells(RecFieldName, entry + 1);
    // Items 8..18 read product and balance values, so the enthalpy balance is computed first when
    // the kernel has not done so yet.
    if (rr >= 8 && rr <= 18 && !k.BalanceComputed()) k.CalcEnthalpyBalance();
    const Extended total = k.TotalProductAmount();
    const Extended dh = k.ProductsEnthalpy() - m.InputEnthalpyTotal;
    switch (rr) {
      // The temperature and the pressure (or volume) of the result in the unit the column names,
      // whatever unit the main window shows: a column never holds two units. A temperature
      // column that names no unit holds K, a "P" column without one bar.
      case 0: return RecordNameUnit(name) == "C" ? Number(Extended(m.T) - 273.15L) : Number(m.T);
      case 1: {
        // With an "m3" unit, the volume is recorded. In PV mode 0 it is the sum of the output
        // volumes of gas slots 1 and 2, and otherwise the main window's V.
        if (RecordNameUnit(name) != "m3") return Number(m.P);
        if (m.PVMode != 0) return Number(m.V);
        Extended v = 0;
        for (int s = 1; s <= 2; ++s) v += m.PhaseTotals[std::size_t(s)].OutVolume;
        return Number(v);
      }
      // Items 2..4 are per mol of total product amount, and "!" is returned when that amount is
      // not positive.
      case 2: return PositiveNumber(total) ? Number(k.ReactionEnthalpy() / total) : kMissing;
      case 3: return PositiveNumber(total) ? Number(k.SystemEntropy() / total) : kMissing;
      case 4: return PositiveNumber(total) ? Number(k.ReactionGibbsEnergy() / total) : kMissing;
      case 5: return Number(k.ReactionEnthalpy() / 1000);
      case 6: return Number(k.SystemEntropy() / 1000);
      case 7: return Number(k.ReactionGibbsEnergy() / 1000);
      case 8: return Number(k.ProductsEnthalpyPerMol());
      case 9: return Number(k.ProductsEntropyPerMol());
      case 10: return Number(k.ProductsGibbsEnergyPerMol());
      case 11: return Number(k.ProductsEnthalpy());
      case 12: return Number(k.ProductsEntropy());
      case 13: return Number(k.ProductsGibbsEnergy());
      case 14: return Number(k.ProductsEnthalpy() / 1000);
      case 15: return Number(k.ProductsEntropy() / 1000);
      case 16: return Number(k.ProductsGibbsEnergy() / 1000);
      // The products' enthalpy minus the input enthalpy: divided by 1000 for item 17 and further
      // by 3600 for item 18. For example, 7 200 000 gives 7200 and 2.
      case 17: return Number(dh / 1000);
      case 18: return Number(dh / 1000 / 3600);
      // A non-positive T records the text "1/0" rather than a number.
      case 19: return m.T > 0 ? Number(1 / Extended(m.T)) : std::string("1/0");
      case 20: return Number(k.LagrangeGibbsEnergy());
      case 21: return std::to_string(k.Criteria.iterationLimit);
      case 22: return Number(k.Criteria.approximationFactor);
      case 23: return Number(k.Criteria.precision);
      // Records the time of the evaluation, not of the calculation; item 25 is the duration the
      // main window measured, in seconds.
      case 24: return FormatTimeStamp(std::chrono::system_clock::now());
      case 25: return Number(std::chrono::duration<double>(m.Duration).count());
      default: return kMissing;
    }
  }

  if (kind == RecordPhase) {
    if (!ValidPhaseSlot(pp) || !PhaseSlotTable[pp].Grid) return kMissing;
    const PhaseTotal& t = m.PhaseTotals[pp];
    if (rr == 0) {
      const bool gas = IsGasSlot(pp);
      // Condensed slots offer values only up to index 15, so the gas-only values 16..23 are
      // refused for them.
      if (cc >= 16 && !gas) return kMissing;
      switch (cc) {
        case 0: return Number(t.OutAmount);
        case 1: return Number(t.OutAmount / 1000);
        case 2: return Number(t.OutMass);
        case 3: return Number(t.OutMass / 1000);
        case 4: return Number(k.PhaseEnthalpy(pp) / 1000);
        case 5: return Number(k.PhaseEntropy(pp) / 1000);
        case 6: return Number(k.PhaseGibbsEnergy(pp) / 1000);
        // Items 7..9 are per mol of the phase's output amount, and "!" is returned when there is
        // none.
        case 7: return PositiveNumber(t.OutAmount) ? Number(k.PhaseEnthalpy(pp) / t.OutAmount) : kMissing;
        case 8: return PositiveNumber(t.OutAmount) ? Number(k.PhaseEntropy(pp) / t.OutAmount) : kMissing;
        case 9: return PositiveNumber(t.OutAmount) ? Number(k.PhaseGibbsEnergy(pp) / t.OutAmount) : kMissing;
        case 10: return Number(t.InAmount);
        case 11: return Number(t.InAmount / 1000);
        case 12: return Number(t.InMass);
        case 13: return Number(t.InMass / 1000);
        case 14: return Number(t.InEnthalpy / 1000);
        case 15: return Number(m.PhaseFugacitySum(pp));
        case 16: return Number(t.Fugacity);
        case 17: return PositiveNumber(t.Fugacity) ? Number(1 / t.Fugacity) : kMissing;
        case 18: return Number(t.OutVolume);
        case 19: return PositiveNumber(t.OutVolume) ? Number(1 / t.OutVolume) : kMissing;
        case 20: return Number(t.OutVolume - t.InVolume);
        // At the normal state of the phase grid's [Nm3] column, whatever unit that column shows.
        case 21: return Number(t.OutNormalVolume);
        case 22: return PositiveNumber(t.OutNormalVolume) ? Number(1 / t.OutNormalVolume) : kMissing;
        case 23: return Number(t.OutNormalVolume - t.InNormalVolume);
        default: return kMissing;
      }
    }
    if (cc <= 0) return kMissing;
    const StringGrid& g = *PhaseSlotTable[pp].Grid;
    const int cols = g.ColCount();
    if (rr >= g.RowCount()) return kMissing;
    // Grid columns give their current cell text exactly as shown in the window, without any
    // conversion.
    if (cc < cols) return g.Cells(cc, rr);
    if (cc == cols) {
      // The derived column divides column 4 by column 3 of the row; an empty or non-positive
      // column 3 gives "!".
      const double x3 = TextToDouble(GridCell(g, 3, rr));
      return x3 > 0 ? Number(TextToDouble(GridCell(g, 4, rr)) / x3) : kMissing;
    }
    // The solver species of the row; a row the solver did not take in has no result.
    const int j = PhaseSlotTable.SpeciesEnd[pp - 1] + rr;
    if (j > PhaseSlotTable.SpeciesEnd[pp] || j < 1 || j > k.SpeciesCount()) return kMissing;
    if (cc == cols + 1) {
      const Extended a = m.SpeciesFugacity(j);
      // The product amount over the fugacity or activity, or "0" when that is not positive.
      return a > 0 ? Number(k.ProductAmount(j) / a) : std::string("0");
    }
    if (cc == cols + 2 || cc == cols + 3) {
      if (!PositiveNumber(t.OutMass)) return kMissing;
      // The species' mass as a fraction of the phase's output mass, times 100 for the w% column.
      const Extended w = k.SpeciesMass(j) / t.OutMass;
      return Number(cc == cols + 3 ? w * 100 : w);
    }
    return kMissing;
  }

  if (kind == RecordElement) {
    const int element = cc;
    const int value = rr;
    if (value > 10 || element > LastElementIndex()) return kMissing;
    // The element address keeps the element in CC and the value in RR, the reverse of the phase
    // layout.
    const int comp = k.ComponentIndexOfElement(element);
    // An element that is not a component of the system has no value.
    if (comp < 1 || comp >= int(m.ElementTotals.size())) return kMissing;
    Extended result = 0;
    const double aw = AtomicWeight(element);
    const Extended whole = m.ElementTotals[comp];
    // The input amount of the element over species first..last: each species' input amount times
    // its matrix entry for the component. The range is limited to 1..SpeciesCount.
    auto inputSum = [&](int first, int last) {
      Extended sum = 0;
      for (int j = std::max(first, 1); j <= last && j <= k.SpeciesCount(); ++j) sum += k.InputAmount(j) * k.MatrixEntry(j, comp);
      return sum;
    };
    if (value <= 7) {
      // Per-phase values stay 0 (recorded as "0", not "!") when the slot has no window or a
      // denominator is not positive.
      if (ValidPhaseSlot(pp) && PhaseSlotTable[pp].Window && comp < int(m.ElementSlotTotals.size())) {
        const Extended inSlot = m.ElementSlotTotals[comp][pp];
        const Extended mass = m.PhaseTotals[pp].OutMass;
        switch (value) {
          // Value 0 multiplies the element's amount in the slot by its atomic weight and divides
          // by the phase's output mass; values 2 and 3 are the slot's share of the element's total
          // amount.
          case 0: if (PositiveNumber(mass)) result = aw * inSlot / mass; break;
          case 1: if (PositiveNumber(mass)) result = aw * inSlot / mass * 100; break;
          case 2: if (PositiveNumber(whole)) result = inSlot / whole; break;
          case 3: if (PositiveNumber(whole)) result = inSlot / whole * 100; break;
          case 4: result = aw * inSlot / 1000; break;
          case 5: result = aw * inputSum(k.SlotFirst(pp), k.SlotLast(pp)) / 1000; break;
          case 6: result = inSlot; break;
          case 7: result = inputSum(k.SlotFirst(pp), k.SlotLast(pp)); break;
          default: break;
        }
      }
    } else if (value == 8) {
      result = k.GetElementPotential(comp);
    } else if (value == 9) {
      result = inputSum(1, k.SpeciesCount());
    } else {
      // Value 10, the element's total output amount over all phases.
      result = whole;
    }
    return Number(result);
  }
  return kMissing;
}

// ---------------------------------------------------------------------------------------------
// Binding

void RecordVariablesCommand() {
  // Refused while a calculation runs, since accepting would rebuild the table and the addresses
  // that the run's recording reads.
  if (!RcrdDefDlg || RefuseDuringCalculation("\"Rec. Var.\"")) return;
  RcrdDefDlg->PrepareRecordDialog();
  // The addresses by field number, to follow the fields when they move.
  auto addresses = [] {
    std::vector<std::string> list;
    for (int r = 1; r < RcrdDefDlg->SGR->RowCount(); ++r) list.push_back(RcrdDefDlg->SGR->Cells(RecFieldAddress, r));
    return list;
  };
  // The addresses by field number before editing, compared after Accept to see where each field
  // went.
  if (EqlMainWnd) EqlMainWnd->RecordAddressSnapshot = addresses();
  RcrdDefDlg->ShowModal();
  // Nothing follows a cancel or close; the pointer is tested again after the modal loop.
  if (!RcrdDefDlg || RcrdDefDlg->AcceptState <= 0) return;
  if (EqlMainWnd) EqlMainWnd->SystemChangedFlag = true;
  if (EqlChartHooks.FillFieldCombos) EqlChartHooks.FillFieldCombos();
  if (!EqlMainWnd) return;
  // The chart is renumbered against the old snapshot first, then the snapshot is renewed so the
  // next edit compares against the accepted state.
  FollowRecordFieldsInChart(EqlMainWnd->RecordAddressSnapshot);
  EqlMainWnd->RecordAddressSnapshot = addresses();
}

void FollowRecordFieldsInChart(const std::vector<std::string>& known) {
  const ChartVariableHooks& chart = EqlChartHooks;
  const int count = chart.AssignmentCount ? chart.AssignmentCount() : 0;
  // Does nothing without a snapshot, without chart assignments, or when the chart hooks needed for
  // renumbering are not installed.
  if (known.empty() || count <= 0 || !RcrdDefDlg || !chart.AssignmentColumn || !chart.RenumberSeriesColumn) return;
  if (chart.FindXColumn) chart.FindXColumn();
  // Old field i is looked up by its address. A field still at i is skipped, while a moved one
  // renumbers every series on column i to its new number, or to -1 when the address is gone.
  // Deleting field 1 of two moves series on column 2 to 1 and gives series on column 1 the -1.
  for (int i = 1; i <= int(known.size()); ++i) {
    const int found = RcrdDefDlg->FindRecordAddress(known[size_t(i - 1)]);
    if (found == i) continue;
    const int target = found > 0 ? found : -1;
    for (int e = 1; e <= count; ++e)
      if (chart.AssignmentColumn(e) == i) chart.RenumberSeriesColumn(i, target);
  }
  if (chart.ClearRenumberMarks) chart.ClearRenumberMarks();
  // The chart follows at once: left on the old numbers, it would plot the moved fields under
  // each other's series.
  if (chart.ApplyChartVariables) chart.ApplyChartVariables();
}

void InstallRecordVariableHooks() {
  // Each hook reads RcrdDefDlg when it is called, not when it is installed, so the hooks stay
  // valid if the dialog is created later or freed.
  EqlMainHooks.RecordVariableCount = [] { return RcrdDefDlg ? RcrdDefDlg->RecordVariableCount : 0; };
  EqlMainHooks.EvaluateRecordVariables = [] {
    if (RcrdDefDlg) RcrdDefDlg->EvaluateRecordVariables();
  };
  CheckRecordAddressesHook = [] {
    if (RcrdDefDlg) RcrdDefDlg->CheckRecordAddresses();
  };
  if (EqlMainWnd) EqlMainWnd->BtnRecordVar->OnClick = [](Component*) { RecordVariablesCommand(); };
  if (TablOprtWnd) {
    // The record table's field-definition button opens the same command as the main window's
    // button, including its refusal during a calculation.
    TablOprtWnd->BtnFieldDef->SetVisible(true);
    TablOprtWnd->BtnFieldDef->OnClick = [](Component*) { RecordVariablesCommand(); };
  }
}

}  // namespace quorel
