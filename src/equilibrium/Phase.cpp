/*
 * Builds and runs one phase window: a form whose string grid lists a phase's substances with
 * input, output, concentration, activity, Rel., Info, T(in) and comment columns, plus a toolbar, a
 * status bar of column sums and several pop-up menus. File-level globals link windows to numbered
 * slots: PhaseSlotTable maps each slot to its window and grid, and ActivePhaseSlot,
 * PhasesChangedFlag and the calculation state are shared by every window. InitPhaseSlotWindow
 * registers a window under a slot, and the handlers then index PhaseSlotTable and
 * PhaseDimensionTable by Slot() to read and store that phase's in/out dimensions and concentration
 * kind. Work the window cannot do itself goes through PhaseWindowHost or the optional
 * std::function hooks. Edits report to the host through MarkPhaseEdited or MarkSystemChanged, and
 * the settings functions save and restore the grid font and colour in one section per slot.
 */
#include "equilibrium/Phase.h"

#include <algorithm>
#include <cstdlib>

#include "equilibrium/Compounds.h"
#include "platform/Services.h"
#include "platform/System.h"
#include "shared/AplMsg.h"
#include "shared/AplStgs.h"
#include "shared/GridTools.h"
#include "shared/PTools.h"
#include "shared/Periodica.h"
#include "shared/QuorelDatabase.h"

namespace quorel {

using namespace platform;

// Slot-indexed registry of each phase's window, grid, existence flag and row count; every loop
// here runs from 1 to PhaseSlotCount, so entry 0 is not touched.
PhaseSlotData PhaseSlotTable;
// Slot of the phase window the user last worked in; the activate, mouse, menu and dimension
// handlers set it to their own Slot().
int ActivePhaseSlot = 1;
// Set by MarkPhaseEdited whenever a phase's inputs change; while it is true, RewriteResultsIfValid
// no longer writes results back into a grid.
bool PhasesChangedFlag = false;
CalculationRun CalculationRunState = CalculationRun::Idle;
// Receives the commands this file cannot carry out itself (compound selection, closing a slot,
// writing results, property columns); every use checks it for null, so a window still works
// without a host.
PhaseHost* PhaseWindowHost = nullptr;
// Optional hooks; each call site first checks that the hook is set. An unset
// CheckRecordAddressesHook does nothing, an unset copy hook logs message 1413, and an unset pick
// hook selects the first section found.
std::function<void()> CheckRecordAddressesHook;
std::function<void(StringGrid&, StringGrid&)> CopyPhaseCompoundsHook;
std::function<int(const std::string&, const std::string&, const std::vector<std::string>&)> PickListHook;
// The grid font all phase windows share: FormCreate takes the first window's font, and
// LoadPhaseWindowSettings reads it from settings only while the flag is still false.
bool PhaseGridFontSet = false;
FontInfo PhaseGridFont;

namespace {

// Per-slot constants, with row 0 left blank as the fallback that SlotConstants returns for an
// invalid slot; SlotPhaseTag reads the Letter member and PhaseSettingsSection reads the KindWord
// member from these rows.
const PhaseSlotConstants kSlots[PhaseSlotCount + 1] = {
    {"", "", "", 'u', ""},
    {"Gas.1", "GasWnd1", "Gas1", 'g', "Gas"},
    {"Gas.2", "GasWnd2", "Gas2", 'g', "Gas"},
    {"Liq.1", "LiqWnd1", "Liquid1", 'l', "Liquid"},
    {"Liq.2", "LiqWnd2", "Liquid2", 'l', "Liquid"},
    {"Liq.3", "LiqWnd3", "Liquid3", 'l', "Liquid"},
    {"Sol.1", "SolWnd1", "Solid1", 's', "Solid"},
    {"Sol.2", "SolWnd2", "Solid2", 's', "Solid"},
    {"Sol.3", "SolWnd3", "Solid3", 's', "Solid"},
};

// Menu captions indexed by code: the index is the menu item's tag, the value passed to the click
// handlers and the value stored in PhaseDimensionTable, so the order must follow the code
// numbering.
const char* const kInItems[8] = {"Default [mol]", "[g]", "[kg]", "[lb]", "[l]", "[m\xB3]", "[ft\xB3]", "[Nm\xB3]"};
const char* const kOutItems[8] = {"Default: [mol]", "[g]", "[kg]", "[lb]", "[l]", "[m\xB3]", "[ft\xB3]", "[Nm\xB3]"};
const char* const kConcItems[3] = {"x [mol/mol]", "w [kg/kg]", "w% [kg/kg]"};

// Menu captions can carry '&' accelerator marks; every one is removed, so a caption "&In" becomes
// "In" before it goes into a grid header.
std::string WithoutAmpersand(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '&'), s.end());
  return s;
}

// Called after anything that changes row order or keys (removing, sorting, importing, moving rows,
// entering a key).
void CheckRecordAddresses() {
  if (CheckRecordAddressesHook) CheckRecordAddressesHook();
}

// A key cell counts as a substance unless it is blank after trimming or is exactly "0"; for
// example " 0 " trims to "0" and counts as empty.
bool HoldsSubstance(const std::string& cell) {
  const std::string key = Trim(cell);
  return !key.empty() && key != "0";
}

// A phase's contents changed: the grid no longer matches the results, and the system differs
// from its file.
void MarkPhaseEdited() {
  // Set before the host is notified, so anything the host checks during SystemChanged already sees
  // the pending edit.
  PhasesChangedFlag = true;
  if (PhaseWindowHost) PhaseWindowHost->SystemChanged();
}

// Notifies the host only and leaves PhasesChangedFlag alone, so changing a dimension or a comment
// does not block RewriteResultsIfValid.
void MarkSystemChanged() {
  if (PhaseWindowHost) PhaseWindowHost->SystemChanged();
}

// One toolkit for all windows; copy, paste, clipboard insert and import all reuse its memo buffer,
// so each of them resets or refills the buffer before reading it.
GridToolkit& Toolkit() {
  static GridToolkit toolkit;
  return toolkit;
}

}  // namespace

// An out-of-range slot maps to the blank row 0 instead of indexing past the table.
const PhaseSlotConstants& SlotConstants(int slot) { return kSlots[ValidPhaseSlot(slot) ? slot : 0]; }

std::string SlotPhaseTag(int slot) { return std::string("(") + SlotConstants(slot).Letter + ")"; }

// The slot's kind word followed by the slot number; SavePhaseWindowSettings and
// LoadPhaseWindowSettings use it as the settings section.
std::string PhaseSettingsSection(int slot) {
  return std::string(SlotConstants(slot).KindWord) + std::to_string(slot);
}

// Row 0 is the header, so the scan starts at row 1 and returns true at the first key that holds a
// substance, wherever it sits.
bool GridHoldsSubstance(const StringGrid& grid) {
  for (int r = 1; r < grid.RowCount(); ++r)
    if (HoldsSubstance(grid.Cells(ColKey, r))) return true;
  return false;
}

// Returns true after logging the refusal while a calculation runs, so a caller only has to return;
// false means the command may go ahead.
bool RefuseDuringCalculation(std::string_view command) {
  if (!CalculationUnderWay()) return false;
  PostLogMessage(LevelImportant, CommandRefusedId,
                 std::string(command) + ": not possible while a calculation runs (press \"Cancel\" to break it)");
  return true;
}

// ---------------------------------------------------------------------------------------------

TPhaseWnd::TPhaseWnd(Component* owner) : Form(owner, "GasWnd1") {
  SetCaption("Gas1");
  SetFormStyle(FormStyle::MDIChild);
  SetBounds(0, 0, 640, 260);

  // Toolbar layout: compound and dimension drop-downs, the swap and empty buttons, the Rel. value
  // field with its "Set" button, and the manual-edit controls.
  ToolBar1 = Make<ToolBar>(this, "ToolBar1");
  ToolBar1->SetAlign(Align::Top);
  auto tool = [this](const char* name, const char* caption, const char* hint) {
    return MakeToolButton(ToolBar1, name, caption, hint);
  };
  ToolBtnCompounds = tool("ToolBtnCompounds", "Comp.", "Select Compunds of the Phase");
  ToolBtnInDim = tool("ToolBtnInDim", "In [dim]", "Select Input Dimensions , Default [mol]");
  ToolBtnOutDim = tool("ToolBtnOutDim", "Out[dim]", "Select Output Dimensions , Default [mol]");
  ToolBtnCDim = tool("ToolBtnCDim", "Conc.[dim]", "Select Conc. Dimensions , Default [mol/mol]");
  ToolBtnIO = tool("ToolBtnIO", "In <- Out", "Input to Output");
  ToolBtnEmpty = tool("ToolBtnEmpty", "Empty In", "Empty Input");
  Panel1 = Make<Panel>(ToolBar1, "Panel1");
  Panel1->SetBounds(0, 0, 90, 24);
  LabelRel = Make<Label>(Panel1, "LabelRel");
  LabelRel->SetCaption("Rel.:");
  LabelRel->SetBounds(2, 4, 40, 16);
  EditRel = Make<Edit>(Panel1, "EditRel");
  EditRel->SetText("1");
  EditRel->SetBounds(44, 1, 44, 22);
  // The button's tag is the column that "Set" fills; it starts at ColRel and SetColumnItemClick
  // changes it.
  ToolButtonRel = tool("ToolButtonRel", "Set", "Set all values in the column of  \"Rel.\"");
  ToolButtonRel->SetTag(ColRel);
  ToolBtnSgeEdit = tool("ToolBtnSgeEdit", "Edit", "Edit Table Manually");
  ToolBtnSgeEdit->SetStyle(ToolButtonStyle::Check);
  ToolBtnAddRow = tool("ToolBtnAddRow", "Add", "Add Row for new Substance");
  // Add and Del stay disabled until the Edit check button turns manual editing on in
  // EditManualClick.
  ToolBtnAddRow->SetEnabled(false);
  ToolBtnDelRow = tool("ToolBtnDelRow", "Del", "Delete Substance");
  ToolBtnDelRow->SetEnabled(false);
  LabelPh = Make<Label>(ToolBar1, "LabelPh");
  // Placeholder phase tag; the tag of the real slot is not set here.
  LabelPh->SetCaption("(u)");

  StBar = Make<StatusBar>(this, "StBar");
  StBar->SetAlign(Align::Bottom);
  StBar->SetHeight(20);
  // Panel 0 shows the row count or the selected cell; panels 1 to 4 show the sum of the grid
  // column with the same index; panels 4 and 5 also show the selected substance's dataset
  // description and comment.
  for (int i = 0; i < 6; ++i) StBar->AddPanel(80);

  SGPhase = Make<StringGrid>(this, "SGPhase");
  SGPhase->SetAlign(Align::Client);
  SGPhase->SetColCount(PhaseGridColumns);
  SGPhase->SetRowCount(2);
  // The single fixed row holds the column captions that InitPhaseSlotWindow and
  // SetPhaseGridHeaders write.
  SGPhase->SetFixedRows(1);
  SGPhase->SetFixedCols(0);
  SGPhase->SetOptions(goDefaultOptions | goEditing | goColSizing | goThumbTracking);
  // Narrow columns that widen to their values: the whole grid in view beside the chart until
  // the numbers need the room.
  SGPhase->SetDefaultColWidth(52);
  SGPhase->SetColWidths(0, 110);
  SGPhase->SetFitColumnsToValues(true);

  // Dimension and concentration menus.
  PopupMenuDimIn = Make<PopupMenu>(this, "PopupMenuDimIn");
  PopupMenuDimOut = Make<PopupMenu>(this, "PopupMenuDimOut");
  PopupConc = Make<PopupMenu>(this, "PopupConc");
  // Each item's index is also its tag and the code its click handler passes on, matching the order
  // of kInItems, kOutItems and kConcItems.
  for (int i = 0; i < 8; ++i) {
    MnuDimIn[i] = PopupMenuDimIn->Add("MnuDimIn" + std::to_string(i), kInItems[i]);
    MnuDimIn[i]->SetTag(i);
    MnuDimIn[i]->SetRadioItem(true);
    MnuDimIn[i]->OnClick = [this, i](Component*) { DimInClick(i); };
    MnuDimOut[i] = PopupMenuDimOut->Add("MnuDimOut" + std::to_string(i), kOutItems[i]);
    MnuDimOut[i]->SetTag(i);
    MnuDimOut[i]->SetRadioItem(true);
    MnuDimOut[i]->OnClick = [this, i](Component*) { DimOutClick(i); };
  }
  for (int i = 0; i < 3; ++i) {
    MnuConc[i] = PopupConc->Add("MnuConc" + std::to_string(i), kConcItems[i]);
    MnuConc[i]->SetTag(i);
    MnuConc[i]->SetRadioItem(true);
    MnuConc[i]->OnClick = [this, i](Component*) { ConcClick(i); };
  }
  // Checks the items for code 0, the defaults the captions name.
  MnuDimIn[0]->SetChecked(true);
  MnuDimOut[0]->SetChecked(true);
  MnuConc[0]->SetChecked(true);
  ToolBtnInDim->SetStyle(ToolButtonStyle::DropDown);
  ToolBtnInDim->SetDropdownMenu(PopupMenuDimIn);
  ToolBtnOutDim->SetStyle(ToolButtonStyle::DropDown);
  ToolBtnOutDim->SetDropdownMenu(PopupMenuDimOut);
  ToolBtnCDim->SetStyle(ToolButtonStyle::DropDown);
  ToolBtnCDim->SetDropdownMenu(PopupConc);

  // The grid's pop-up menu.
  PMPhase = Make<PopupMenu>(this, "PMPhase");
  PopToRecord = PMPhase->Add("PopToRecord", "to Record");
  PopSortBy = PMPhase->Add("PopSortBy", "Sort by");
  // The tag is the grid column to sort; SortClick chooses numeric or name sorting. SortPopup
  // replaces the captions of entries 1 to 4 with the current header texts.
  const struct { int col; const char* caption; } sorts[] = {
      {0, "Substance"}, {1, "&In"}, {2, "&Out"}, {3, "&X"}, {4, "&Activity"}, {5, "a.c/f.c"},
      {6, "Rel."}, {7, "Info"}, {8, "T(in)"}, {9, "Comment"}};
  for (const auto& s : sorts) {
    PopSort[s.col] = PopSortBy->Add("PopSort" + std::to_string(s.col), s.caption);
    PopSort[s.col]->SetTag(s.col);
    const int col = s.col;
    PopSort[s.col]->OnClick = [this, col](Component*) { SortClick(col); };
  }
  PopSetLast = PMPhase->Add("PopSetLast", "Set in last column ->");
  // The tags are property numbers that SetLastColumnClick passes to the host's ShowPropertyColumn
  // unchanged.
  const struct { int p; const char* caption; } props[] = {
      {1, "MW [g/mol]"}, {2, "Cp [J/mol K]"}, {3, "H [kJ/mol] "}, {4, "S [J/mol K]"}, {5, "G [kJ/mol]"},
      {17, "Mol. def."}, {18, "Descr."}, {19, "Reference"}, {21, "Comment in database"}};
  for (const auto& p : props) {
    auto* item = PopSetLast->Add("PopSetLast" + std::to_string(p.p), p.caption);
    item->SetTag(p.p);
    const int property = p.p;
    item->OnClick = [this, property](Component*) { SetLastColumnClick(property); };
  }
  // A check toggle that AllPhasesClick keeps in step across every open phase window; while
  // checked, property columns are requested for slot 0.
  PopAllPhases = PopSetLast->Add("PopAllPhases", "All Phases");
  PopAllPhases->OnClick = [this](Component*) { AllPhasesClick(); };
  PopColsRow = PMPhase->Add("PopColsRow", "Columns and Row");
  PopFixCol = PopColsRow->Add("PopFixCol", "Fix. Col.");
  PopFixCol->SetShortCut(ShortCut('F', ssCtrl));
  PopRowMoving = PopColsRow->Add("PopRowMoving", "Enable Row Moving");
  PopRowMoving->SetEnabled(false);
  PopSelectAll = PMPhase->Add("PopSelectAll", "&Select all");
  PopCopy = PMPhase->Add("PopCopy", "&Copy");
  PopPaste = PMPhase->Add("PopPaste", "&Paste");
  PopRemove = PMPhase->Add("PopRemove", "Remove");
  PopCut = PMPhase->Add("PopCut", "&Cut");
  PopClear = PMPhase->Add("PopClear", "Clear");
  PopColor = PMPhase->Add("PopColor", "Color");
  PopFont = PMPhase->Add("PopFont", "Font");
  PopToExcel = PMPhase->Add("PopToExcel", "&To Excel");
  SGPhase->SetPopupMenu(PMPhase);

  PopupMenuDefData1 = Make<PopupMenu>(this, "PopupMenuDefData1");
  // Columns the "Set" button can fill; choosing one moves the column number into ToolButtonRel's
  // tag and the caption into the label.
  const struct { int col; const char* caption; } setItems[] = {
      {1, "Input"}, {6, "Rel."}, {5, "a.c. /f.c."}, {7, "Inf."}, {8, "Temp. (in)"}, {9, "Comment"}};
  for (const auto& s : setItems) {
    auto* item = PopupMenuDefData1->Add("MnuSet" + std::to_string(s.col), s.caption);
    item->SetTag(s.col);
    const int col = s.col;
    const std::string caption = s.caption;
    item->OnClick = [this, col, caption](Component*) { SetColumnItemClick(col, caption); };
  }
  MnuSetUndo = PopupMenuDefData1->Add("MnuSetUndo", "Undo");
  MnuSetUndo->SetEnabled(false);
  MnuSetUndo->OnClick = [this](Component*) { UndoClick(); };
  // Undo is offered only when the saved list has one entry per grid row (the column number plus
  // one old value for each of rows 1 to RowCount-1); for example, a grid with 5 rows needs 5
  // entries, so any row added or removed since "Set" disables it.
  PopupMenuDefData1->OnPopup = [this](Component*) {
    MnuSetUndo->SetEnabled(int(UndoList.size()) == SGPhase->RowCount());
  };
  ToolButtonRel->SetStyle(ToolButtonStyle::DropDown);
  ToolButtonRel->SetDropdownMenu(PopupMenuDefData1);

  PMnuCopyTo = Make<PopupMenu>(this, "PMnuCopyTo");
  MnuSelectCompounds = PMnuCopyTo->Add("MnuSelectCompounds", "Select compounds from Database");
  MnuSelectCompounds->OnClick = [](Component*) {
    if (PhaseWindowHost) PhaseWindowHost->CompoundsCommand();
  };
  // One hidden "Copy to" entry per slot; CopyToPopup shows only the entries whose slot has another
  // open window and replaces these captions when it does so.
  for (int k = 1; k <= PhaseSlotCount; ++k) {
    const char* caption = IsGasSlot(k) ? "Copy to gas" : (k <= 5 ? "Copy to liq" : "Copy to sol");
    MnuCopyTo[k] = PMnuCopyTo->Add("MnuCopyTo" + std::to_string(k), caption);
    MnuCopyTo[k]->SetTag(k);
    MnuCopyTo[k]->SetVisible(false);
    MnuCopyTo[k]->OnClick = [this, k](Component*) { CopyToClick(k); };
  }
  MnuImport = PMnuCopyTo->Add("MnuImport", " Import compounds data from file ");
  const char* modes[3] = {"Replace phase", "Add to only existing substances",
                          "Import all and add to existing substances"};
  // Mode 0 replaces the phase, 1 adds amounts to substances already present, and 2 also appends
  // substances not yet present, as ImportClick handles them.
  for (int m = 0; m < 3; ++m) {
    MnuImportMode[m] = MnuImport->Add("MnuImportMode" + std::to_string(m), modes[m]);
    MnuImportMode[m]->SetTag(m);
    MnuImportMode[m]->OnClick = [this, m](Component*) { ImportClick(m); };
  }
  MnuImportClipboard = MnuImport->Add("MnuImportClipboard", "Clipboard");
  MnuImportClipboard->OnClick = [this](Component*) { InsertFromClipboard(); };
  PMnuCopyTo->OnPopup = [this](Component*) { CopyToPopup(); };
  ToolBtnCompounds->SetStyle(ToolButtonStyle::DropDown);
  ToolBtnCompounds->SetDropdownMenu(PMnuCopyTo);

  OpenDialog1 = Make<OpenDialog>(this, "OpenDialog1");
  FontDialog1 = Make<FontDialog>(this, "FontDialog1");
  ColorDialog1 = Make<ColorDialog>(this, "ColorDialog1");

  // Events.
  ToolBtnCompounds->OnClick = [](Component*) {
    if (PhaseWindowHost) PhaseWindowHost->CompoundsCommand();
  };
  ToolBtnInDim->OnClick = [this](Component*) { ToolBtnInDimClick(); };
  ToolBtnOutDim->OnClick = [this](Component*) { ToolBtnOutDimClick(); };
  ToolBtnCDim->OnClick = [this](Component*) { ToolBtnCDimClick(); };
  ToolBtnIO->OnClick = [this](Component*) { ToolBtnIOClick(); };
  ToolBtnEmpty->OnClick = [this](Component*) { ToolBtnEmptyClick(); };
  ToolButtonRel->OnClick = [this](Component*) { ToolButtonRelClick(); };
  ToolBtnSgeEdit->OnClick = [this](Component*) { EditManualClick(); };
  ToolBtnAddRow->OnClick = [this](Component*) { AddRowClick(); };
  ToolBtnDelRow->OnClick = [this](Component*) { RemoveClick(); };
  EditRel->OnKeyDown = [this](Component*, int& key, ShiftState shift) { EditRelKeyDown(key, shift); };
  PopToRecord->OnClick = [this](Component*) { ToRecordClick(); };
  PopSortBy->OnClick = [this](Component*) { SortPopup(); };
  // A right click makes this the active slot and refreshes the sort captions and the Fix. Col.
  // check before the menu shows.
  PMPhase->OnPopup = [this](Component*) {
    ActivePhaseSlot = Slot();
    SortPopup();
  };
  PopFixCol->OnClick = [this](Component*) { FixColClick(); };
  PopRowMoving->OnClick = [this](Component*) { RowMovingClick(); };
  PopSelectAll->OnClick = [this](Component*) { SelectAllClick(); };
  PopCopy->OnClick = [this](Component*) { CopyClick(); };
  PopPaste->OnClick = [this](Component*) { PasteClick(); };
  PopRemove->OnClick = [this](Component*) { RemoveClick(); };
  PopCut->OnClick = [this](Component*) { CutClick(); };
  PopClear->OnClick = [this](Component*) { ClearClick(); };
  PopColor->OnClick = [this](Component*) { ColorClick(); };
  PopFont->OnClick = [this](Component*) { FontClick(); };
  PopToExcel->OnClick = [this](Component*) { ToExcelClick(); };
  SGPhase->OnSelectCell = [this](Component*, int c, int r, bool& can) { SelectCell(c, r, can); };
  SGPhase->OnSetEditText = [this](Component*, int c, int r, const std::string& t) { GridSetEditText(c, r, t); };
  SGPhase->OnMouseDown = [this](Component*, MouseButton b, ShiftState s, int x, int y) { GridMouseDown(b, s, x, y); };
  SGPhase->OnKeyDown = [this](Component*, int& key, ShiftState shift) {
    // Ctrl+A, Ctrl+C and Ctrl+V are the popup's "Select all", "Copy" and "Paste".
    const GridKeyCommand command = GridKeyCommandOf(key, shift);
    if (command != GridKeyCommand::None) {
      if (command == GridKeyCommand::SelectAll) SelectAllClick();
      else if (command == GridKeyCommand::Copy) CopyClick();
      else PasteClick();
      key = 0;
      return;
    }
    // Alt combinations go to the shared toolkit's grid key handling instead of the grid's own.
    if ((shift & ssAlt) != 0) {
      Toolkit().GridKeyDown(*SGPhase, key, shift);
      return;
    }
    // Enter after typing a non-blank key cell runs the record address check; LastEditCol and
    // LastEditText come from GridSetEditText.
    if (key == Key::Enter && LastEditCol == ColKey && !Trim(LastEditText).empty()) CheckRecordAddresses();
  };
  // Moving rows changes row order, which the address check also has to see.
  SGPhase->OnRowMoved = [](Component*, int, int) { CheckRecordAddresses(); };
  OnActivate = [this](Component*) { ActivePhaseSlot = Slot(); };
  OnResize = [this](Component*) { FormResize(); };
  OnCloseQuery = [this](Component*, bool& canClose) { FormCloseQuery(canClose); };
  OnClose = [this](Component*, CloseAction& action) { FormClose(action); };
  OnCreate = [this](Component*) { FormCreate(); };
  // All handlers, OnCreate included, are wired before DoCreate is called.
  DoCreate();
}

// Clears every slot entry that still points at this window, so the table keeps no pointer to a
// destroyed window or grid.
TPhaseWnd::~TPhaseWnd() {
  DoDestroy();
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    if (PhaseSlotTable[s].Window == this) {
      PhaseSlotTable[s].Window = nullptr;
      PhaseSlotTable[s].Grid = nullptr;
      PhaseSlotTable[s].Exists = false;
    }
  }
}

void TPhaseWnd::FormCreate() {
  // Starts on the first data cell, just past the header row and the key column.
  SGPhase->SetCurrent(1, 1);
  EditManually = false;
  // Only the first window to be created sets the shared font; later windows leave it unchanged.
  if (!PhaseGridFontSet) {
    PhaseGridFont = Font();
    PhaseGridFontSet = true;
  }
}

// Registers the window under a slot: the slot number goes into the tags of the window and of the
// controls whose handlers look the slot up (EditRelKeyDown and FixColClick use the tags of EditRel
// and PopFixCol). Volume dimensions are shown only for gas slots, and the grid is reset to a
// header and one empty row with the undo list cleared.
void InitPhaseSlotWindow(TPhaseWnd& w, int slot) {
  w.SetTag(slot);
  w.SGPhase->SetTag(slot);
  w.PMnuCopyTo->SetTag(slot);
  w.ToolBar1->SetTag(slot);
  w.EditRel->SetTag(slot);
  w.PopFixCol->SetTag(slot);
  w.PopRowMoving->SetTag(slot);
  PhaseSlotTable[slot].Grid = w.SGPhase;
  PhaseSlotTable[slot].Window = &w;
  const bool gas = IsGasSlot(slot);
  for (int code = DimLitre; code <= DimNormalCubicMetre; ++code) {
    w.MnuDimIn[code]->SetVisible(gas);
    w.MnuDimOut[code]->SetVisible(gas);
  }
  StringGrid& g = *w.SGPhase;
  g.SetRowCount(2);
  g.SetCells(ColIn, 0, "in");
  g.SetCells(ColOut, 0, "out");
  g.SetCells(ColConc, 0, "x");
  // Gas phases show fugacity headers ("f", "f.c."), all other phases activity headers ("a",
  // "a.c.").
  g.SetCells(ColActivity, 0, gas ? "f" : "a");
  g.SetCells(ColCoefficient, 0, gas ? "f.c." : "a.c.");
  g.SetCells(ColRel, 0, "Rel.");
  g.SetCells(ColInfo, 0, "Inf.");
  g.SetCells(ColTin, 0, "T(in)");
  g.SetCells(ColComment, 0, "Comment");
  // The row height follows the font's pixel height plus 6; abs covers a negative PixelHeight.
  g.SetDefaultRowHeight(std::abs(g.Font().PixelHeight()) + 6);
  g.SetColWidths(0, 110);
  w.UndoList.clear();
}

// Rebuilds the whole header row from PhaseDimensionTable and checks the matching menu items; code
// 0 shows a bare "in" or "out", and a slot without a grid is left alone.
void SetPhaseGridHeaders(int slot) {
  StringGrid* g = PhaseSlotTable[slot].Grid;
  if (!g || !ValidPhaseSlot(slot)) return;
  const bool gas = IsGasSlot(slot);
  const int in = PhaseDimensionTable.InDimension[slot];
  const int out = PhaseDimensionTable.OutDimension[slot];
  g->SetCells(ColIn, 0, in > 0 ? "in " + DimensionName(in) : std::string("in"));
  g->SetCells(ColOut, 0, out > 0 ? "out " + DimensionName(out) : std::string("out"));
  g->SetCells(ColConc, 0, ConcentrationHeader(PhaseDimensionTable.Concentration[slot]));
  g->SetCells(ColActivity, 0, gas ? "f" : "a");
  g->SetCells(ColCoefficient, 0, gas ? "f.c." : "a.c.");
  g->SetCells(ColRel, 0, "Rel.");
  g->SetCells(ColInfo, 0, "Inf.");
  g->SetCells(ColTin, 0, "T(in)");
  g->SetCells(ColComment, 0, "Comment");
  if (TPhaseWnd* w = PhaseSlotTable[slot].Window)
    for (int i = 0; i < AmountDimensionCount; ++i) {
      w->MnuDimIn[i]->SetChecked(i == in);
      w->MnuDimOut[i]->SetChecked(i == out);
      // The concentration menu has fewer items than the dimension menus, so only the first
      // ConcentrationKindCount loop steps touch it.
      if (i < ConcentrationKindCount) w->MnuConc[i]->SetChecked(i == PhaseDimensionTable.Concentration[slot]);
    }
}

void TPhaseWnd::FormResize() {
  // Works from the width less 40, but never from less than 500. For example, a width of 900 gives
  // w = 860, sum = max(107, min(170, 203)) = 170, and panel 4 = max(214, 151) = 214.
  const int w = Width() >= 500 ? Width() - 40 : 500;
  // The row count, then the sums whole ("S(out [kg])=1.2345678E-05"), then the dataset's texts.
  StBar->SetPanelWidth(0, 48);
  const int sum = std::max(w / 8, std::min(170, (w - 48) / 4));
  for (int i = 1; i < 4; ++i) StBar->SetPanelWidth(i, sum);
  StBar->SetPanelWidth(4, std::max((w / 8) * 2, (w - 48 - 3 * sum) / 2));
}

void ApplyToolbarLook(TPhaseWnd& w) { w.ApplyToolbarLook(); }

void TPhaseWnd::ApplyToolbarLook() {
  // With no host, the toolbar shows without captions.
  const bool shown = PhaseWindowHost ? PhaseWindowHost->ToolBarsShown() : true;
  const bool captions = PhaseWindowHost ? PhaseWindowHost->ButtonCaptionsShown() : false;
  ToolBar1->SetVisible(shown);
  ToolBar1->SetShowCaptions(captions);
  // Captioned buttons are taller, so the Rel. field moves down to stay level with them, and the
  // bar's height follows the button height.
  if (captions) {
    EditRel->SetTop(8);
    ToolBar1->SetButtonSize(64, 36);
  } else {
    EditRel->SetTop(1);
    ToolBar1->SetButtonSize(32, 24);
  }
  ToolBar1->SetHeight(ToolBar1->ButtonHeight() + 2);
}

void ShowColumnSum(TPhaseWnd& w, int column) { w.ShowColumnSum(column); }

void TPhaseWnd::ShowColumnSum(int column) {
  // Column 0 shows the number of substance rows, that is the rows below the header; columns above
  // 4 show nothing.
  if (column == 0) {
    StBar->SetPanelText(0, std::to_string(SGPhase->RowCount() - 1));
    return;
  }
  if (column < 1 || column > 4) return;
  long double sum = 0;
  // Adds each data cell of the column as parsed by TextToExtended and hands the total to the
  // overload that formats the panel text.
  for (int r = 1; r < SGPhase->RowCount(); ++r) sum += TextToExtended(SGPhase->Cells(column, r));
  ShowColumnSum(column, sum);
}

void TPhaseWnd::ShowColumnSum(int column, long double sum) {
  if (column < 1 || column > 4) return;
  // The label is the column's current header, so the sum carries the unit the header shows.
  StBar->SetPanelText(column, "S(" + SGPhase->Cells(column, 0) + ")=" + FloatToShortText(sum));
}

void TPhaseWnd::RefreshSums(std::initializer_list<int> columns) {
  for (int c : columns) ShowColumnSum(c);
}

// Removes the results of the last calculation: output, concentration and activity are emptied, and
// the solver-state prefix is cut off the Info text.
void TPhaseWnd::ClearResults() {
  StringGrid& g = *SGPhase;
  for (int r = 1; r < g.RowCount(); ++r) {
    for (int c : {ColOut, ColConc, ColActivity}) g.SetCells(c, r, "");
    // The write-back puts the solver's state (1, 0 or -1) before the row's own note.
    std::string info = g.Cells(ColInfo, r);
    // "-1" has to be tested first, since it starts with neither "0" nor "1"; for example "-1add."
    // becomes "add." and "1add." becomes "add.".
    if (info.starts_with("-1")) info.erase(0, 2);
    else if (info.starts_with("0") || info.starts_with("1")) info.erase(0, 1);
    g.SetCells(ColInfo, r, info);
  }
  // Panel indices equal column numbers, so this empties the output and concentration sums.
  for (int panel : {ColOut, ColConc}) StBar->SetPanelText(panel, "");
}

// --- dimensions -----------------------------------------------------------------------------

bool TPhaseWnd::DimensionHidden(int code) const {
  // Codes from DimLitre upward are allowed only in gas slots.
  return code >= DimLitre && !IsGasSlot(Slot());
}

void TPhaseWnd::SetDimensionHeader(int column) {
  const int s = Slot();
  if (column == ColIn) {
    const int code = PhaseDimensionTable.InDimension[s];
    // The header takes the unit from the checked menu item's caption, with '&' marks removed.
    SGPhase->SetCells(ColIn, 0, code == 0 ? std::string("in") : "in " + WithoutAmpersand(MnuDimIn[code]->Caption()));
    for (int i = 0; i < 8; ++i) MnuDimIn[i]->SetChecked(i == code);
  } else if (column == ColOut) {
    const int code = PhaseDimensionTable.OutDimension[s];
    SGPhase->SetCells(ColOut, 0, code == 0 ? std::string("out") : "out " + WithoutAmpersand(MnuDimOut[code]->Caption()));
    for (int i = 0; i < 8; ++i) MnuDimOut[i]->SetChecked(i == code);
  } else if (column == ColConc) {
    const int kind = PhaseDimensionTable.Concentration[s];
    SGPhase->SetCells(ColConc, 0, ConcentrationHeader(kind));
    for (int i = 0; i < 3; ++i) MnuConc[i]->SetChecked(i == kind);
  }
}

void TPhaseWnd::RewriteResultsIfValid(bool changed) {
  // Runs only when the unit really changed, no input edits are pending and the host reports valid
  // results; the host then writes the results into the grid again under the new header.
  if (!changed || PhasesChangedFlag || !PhaseWindowHost || !PhaseWindowHost->ResultsValid()) return;
  PhaseWindowHost->WritePhaseResults(*SGPhase);
}

void TPhaseWnd::DimInClick(int code) {
  ActivePhaseSlot = Slot();
  if (code < 0 || code >= AmountDimensionCount || DimensionHidden(code)) return;
  // Only a real change notifies the host. Input values are typed by the user, so nothing is
  // rewritten, unlike DimOutClick and ConcClick.
  if (PhaseDimensionTable.InDimension[Slot()] != code) MarkSystemChanged();
  PhaseDimensionTable.InDimension[Slot()] = code;
  SetDimensionHeader(ColIn);
}

void TPhaseWnd::DimOutClick(int code) {
  ActivePhaseSlot = Slot();
  if (code < 0 || code >= AmountDimensionCount || DimensionHidden(code)) return;
  const bool changed = PhaseDimensionTable.OutDimension[Slot()] != code;
  PhaseDimensionTable.OutDimension[Slot()] = code;
  SetDimensionHeader(ColOut);
  if (changed) MarkSystemChanged();
  RewriteResultsIfValid(changed);
}

void TPhaseWnd::ConcClick(int kind) {
  ActivePhaseSlot = Slot();
  if (kind < 0 || kind >= ConcentrationKindCount) return;
  const bool changed = PhaseDimensionTable.Concentration[Slot()] != kind;
  PhaseDimensionTable.Concentration[Slot()] = kind;
  SetDimensionHeader(ColConc);
  if (changed) MarkSystemChanged();
  RewriteResultsIfValid(changed);
}

void TPhaseWnd::ToolBtnInDimClick() {
  // Steps to the next code and wraps to 0 at the end or at the first hidden code, so a non-gas
  // slot only cycles through the codes below DimLitre.
  int code = PhaseDimensionTable.InDimension[Slot()] + 1;
  if (code >= AmountDimensionCount || DimensionHidden(code)) code = 0;
  DimInClick(code);
}

void TPhaseWnd::ToolBtnOutDimClick() {
  int code = PhaseDimensionTable.OutDimension[Slot()] + 1;
  if (code >= AmountDimensionCount || DimensionHidden(code)) code = 0;
  DimOutClick(code);
}

void TPhaseWnd::ToolBtnCDimClick() {
  int kind = PhaseDimensionTable.Concentration[Slot()] + 1;
  if (kind >= ConcentrationKindCount) kind = 0;
  ConcClick(kind);
}

// Swaps the in and out values of every row together with their dimensions, so each number keeps
// its unit; the results are marked invalid because the inputs have changed.
void TPhaseWnd::ToolBtnIOClick() {
  const int s = Slot();
  for (int r = 1; r < SGPhase->RowCount(); ++r) {
    const std::string in = SGPhase->Cells(ColIn, r);
    SGPhase->SetCells(ColIn, r, SGPhase->Cells(ColOut, r));
    SGPhase->SetCells(ColOut, r, in);
  }
  std::swap(PhaseDimensionTable.InDimension[s], PhaseDimensionTable.OutDimension[s]);
  if (PhaseWindowHost) PhaseWindowHost->SetResultsValid(false);
  MarkSystemChanged();
  SGPhase->SetCells(ColIn, 0, "in " + DimensionName(PhaseDimensionTable.InDimension[s]));
  SGPhase->SetCells(ColOut, 0, "out " + DimensionName(PhaseDimensionTable.OutDimension[s]));
  for (int i = 0; i < 8; ++i) {
    MnuDimIn[i]->SetChecked(i == PhaseDimensionTable.InDimension[s]);
    MnuDimOut[i]->SetChecked(i == PhaseDimensionTable.OutDimension[s]);
  }
  RefreshSums({1, 2});
}

void TPhaseWnd::ToolBtnEmptyClick() {
  // Asks first; only the input column is emptied, and the output stays as it was.
  if (MessageBox("Empty input " + Caption() + " ?", Caption(), mbYesNo | mbIconQuestion) != mrYes) return;
  for (int r = 1; r < SGPhase->RowCount(); ++r) SGPhase->SetCells(ColIn, r, "");
  MarkPhaseEdited();
  RefreshSums({1});
}

// --- "Set" a whole column -------------------------------------------------------------------

void TPhaseWnd::SetColumnItemClick(int column, const std::string& caption) {
  ToolButtonRel->SetTag(column);
  // Image 6 for the Rel. column, image 7 for every other column.
  ToolButtonRel->SetImageIndex(column == ColRel ? 6 : 7);
  ToolButtonRel->SetHint("Set all values in the column of \"" + SGPhase->Cells(column, 0) + "\"");
  LabelRel->SetCaption(caption);
}

void TPhaseWnd::ToolButtonRelClick() {
  // A tag of 0 or less falls back to ColRel.
  const int column = ToolButtonRel->Tag() > 0 ? ToolButtonRel->Tag() : ColRel;
  const std::string header = SGPhase->Cells(column, 0);
  if (MessageBox("Set all \"" + header + "\" =" + EditRel->Text(), Caption(), mbYesNo | mbIconQuestion) != mrYes)
    return;
  // Undo layout: entry 0 is the column number, and entry r is the old text of row r, which
  // UndoClick depends on.
  UndoList.clear();
  UndoList.push_back(std::to_string(column));
  for (int r = 1; r < SGPhase->RowCount(); ++r) {
    UndoList.push_back(SGPhase->Cells(column, r));
    SGPhase->SetCells(column, r, EditRel->Text());
  }
  MnuSetUndo->SetEnabled(true);
  MarkPhaseEdited();
  // Only the input column has a sum panel that this change affects.
  if (column == ColIn) RefreshSums({1});
}

void TPhaseWnd::UndoClick() {
  // The list no longer lines up with the rows, because rows were added or removed, so Undo is
  // turned off.
  if (int(UndoList.size()) != SGPhase->RowCount()) {
    MnuSetUndo->SetEnabled(false);
    return;
  }
  int column = 0;
  // Rejects a stored column number that does not parse or lies outside the data columns.
  if (!TryTextToInt(UndoList[0], column) || column < 1 || column >= SGPhase->ColCount()) return;
  // Each cell is swapped with its saved value, so a second Undo puts the "Set" values back.
  for (int r = 1; r < SGPhase->RowCount(); ++r) {
    std::string old = SGPhase->Cells(column, r);
    SGPhase->SetCells(column, r, UndoList[r]);
    UndoList[r] = std::move(old);
  }
  MarkPhaseEdited();
  if (column == ColIn) RefreshSums({1});
}

// Ctrl+R in the Rel. field writes its value into the Rel. column of the grid of the field's tagged
// slot, or of this window's own grid if that slot has none. The value must parse and lie between 0
// and 1, so "1.5" or "-0.1" shows an error.
void TPhaseWnd::EditRelKeyDown(int& key, ShiftState shift) {
  if (key != 'R' || (shift & ssCtrl) == 0) return;
  key = 0;
  if (RefuseDuringCalculation("Rel.")) return;
  long double v = 0;
  if (!TryTextToFloat(EditRel->Text(), v)) {
    MessageBox("Irregular effectiv relation", "Equilibrium ", mbOk | mbIconError);
    return;
  }
  if (v < 0 || v > 1) {
    MessageBox("Irregular effectiv relation.  0..1", "Equilibrium ", mbOk | mbIconError);
    return;
  }
  StringGrid* g = PhaseSlotTable[EditRel->Tag()].Grid;
  if (!g) g = SGPhase;
  for (int r = 1; r < g->RowCount(); ++r) g->SetCells(ColRel, r, EditRel->Text());
  MarkPhaseEdited();
}

// --- rows -----------------------------------------------------------------------------------

void TPhaseWnd::MarkRowsChanged() {
  MarkPhaseEdited();
  UndoList.clear();
  MnuSetUndo->SetEnabled(false);
}

void TPhaseWnd::RemoveClick() {
  // Orders the selection from top to bottom and keeps it inside the data rows; for example, a
  // selection from row 5 up to row 2 in a grid of 4 rows gives rows 2 to 3.
  const GridRect sel = SGPhase->Selection();
  const int last = SGPhase->RowCount() - 1;
  const int top = std::clamp(std::min(sel.Top, sel.Bottom), 1, std::max(1, last));
  const int bottom = std::clamp(std::max(sel.Top, sel.Bottom), 1, std::max(1, last));
  const std::string topKey = SGPhase->Cells(ColKey, top);
  const std::string question = top == bottom
      ? "Remove from system  " + topKey + " ?"
      : "Remove from system  " + topKey + "  .. " + SGPhase->Cells(ColKey, bottom) + " ?";
  if (MessageBox(question, "Equilibrium", mbYesNo | mbIconQuestion) != mrYes) return;
  // A grid whose only data row has a blank key is cleared instead of deleted, so one data row
  // always stays.
  if (SGPhase->RowCount() == 2 && Trim(SGPhase->Cells(ColKey, 1)).empty()) {
    for (int c = 0; c < SGPhase->ColCount(); ++c) SGPhase->SetCells(c, 1, "");
    return;
  }
  // Deletes from the bottom up, so the rows still to be deleted keep their indices.
  for (int r = bottom; r >= top; --r) DeleteGridRow(r, *SGPhase);
  if (PhaseWindowHost) PhaseWindowHost->SetResultsValid(false);
  MarkRowsChanged();
  CheckRecordAddresses();
  RefreshSums({1, 2, 3});
}

void TPhaseWnd::AddRowClick() {
  // Inserting rows is possible only in manual edit mode; the row is placed at the current row,
  // kept inside the data rows.
  if (!EditManually) return;
  const int row = std::clamp(SGPhase->Row(), 1, std::max(1, SGPhase->RowCount() - 1));
  InsertGridRow(row, *SGPhase);
  MarkRowsChanged();
}

void TPhaseWnd::EditManualClick() {
  // The check button's Down state decides the mode, and Add and Del follow it.
  EditManually = ToolBtnSgeEdit->Down();
  ToolBtnAddRow->SetEnabled(EditManually);
  ToolBtnDelRow->SetEnabled(EditManually);
}

// --- clipboard and cells --------------------------------------------------------------------

void TPhaseWnd::CopyClick() {
  const GridRect s = SGPhase->Selection();
  GridToolkit& t = Toolkit();
  t.ResetMemoBuffer();
  // The toolkit takes the range as left, top, grid, bottom, right, in that order.
  t.GridRangeToMemo(s.Left, s.Top, *SGPhase, s.Bottom, s.Right);
  t.CopyMemoToClipboard();
}

void TPhaseWnd::PasteClick() {
  GridToolkit& t = Toolkit();
  if (!t.PasteClipboardText()) return;
  int col = SGPhase->Col();
  // With a fixed key column, pasting starts no further left than column 1; the row is at least 1,
  // so the header is never overwritten.
  if (SGPhase->FixedCols() > 0) col = std::max(col, 1);
  const int row = std::max(SGPhase->Row(), 1);
  // From the current cell: each line of the clipboard fills the next row, its TAB-separated
  // fields the next columns. A paste adds no substance rows: what lies beyond the grid stays out.
  for (int i = 0; i < t.MemoLineCount() && row + i < SGPhase->RowCount(); ++i)
    TabLineToGridRow(col, row + i, t.MemoLine(i), *SGPhase);
  MarkPhaseEdited();
  RefreshSums({1, 2, 3});
}

void TPhaseWnd::InsertFromClipboard() {
  GridToolkit& t = Toolkit();
  if (!t.PasteClipboardText()) return;
  // Unlike PasteClick, this is treated as a change of rows, so the "Set" undo list is dropped.
  t.MemoToGrid(SGPhase->Col(), std::max(SGPhase->Row(), 1), *SGPhase);
  MarkRowsChanged();
  RefreshSums({1, 2, 3});
}

void TPhaseWnd::CutClick() {
  // Copies first, so the clipboard holds the cells before they are emptied.
  CopyClick();
  ClearClick();
}

void TPhaseWnd::ClearClick() {
  const GridRect s = SGPhase->Selection();
  // The header row and the key column are never cleared, and the range is cut to the grid's size.
  const int top = std::max(1, std::min(s.Top, s.Bottom));
  const int left = std::max(1, std::min(s.Left, s.Right));
  for (int r = top; r <= std::max(s.Top, s.Bottom) && r < SGPhase->RowCount(); ++r)
    for (int c = left; c <= std::max(s.Left, s.Right) && c < SGPhase->ColCount(); ++c) SGPhase->SetCells(c, r, "");
  MarkPhaseEdited();
}

void TPhaseWnd::SelectAllClick() {
  SGPhase->SetSelection({0, 0, SGPhase->ColCount() - 1, SGPhase->RowCount() - 1});
}

// --- sort, columns, look --------------------------------------------------------------------

void TPhaseWnd::SortPopup() {
  // The numeric columns 1 to 4 show their current header, units included, as the sort caption.
  for (int c = 1; c <= 4; ++c) PopSort[c]->SetCaption(SGPhase->Cells(c, 0));
  PopFixCol->SetChecked(SGPhase->FixedCols() > 0);
}

void TPhaseWnd::SortClick(int column) {
  switch (column) {
    // Columns 1 to 5 and 8 go to SortGridDataDown, and columns 0, 7 and 9 to SortGridByName; any
    // other column, Rel. (6) included, returns without marking a change.
    case 1: case 2: case 3: case 4: case 5: case 8: SortGridDataDown(*SGPhase, column); break;
    case 0: case 7: case 9: SortGridByName(*SGPhase, column); break;
    default: return;
  }
  MarkRowsChanged();
  CheckRecordAddresses();
}

void TPhaseWnd::FixColClick() {
  // Works on the grid of the slot in the menu item's tag, or on this window's own grid if that
  // slot has none.
  StringGrid* g = PhaseSlotTable[PopFixCol->Tag()].Grid;
  if (!g) g = SGPhase;
  const bool fix = g->FixedCols() == 0;
  // Changing the fixed columns can scroll the grid, so the top row is restored afterwards.
  const int top = g->TopRow();
  g->SetFixedCols(fix ? 1 : 0);
  g->SetTopRow(top);
  g->SetCol(1);
  PopFixCol->SetChecked(fix);
  // Row moving is offered only while the key column is fixed; unfixing it also switches row moving
  // off in the grid options.
  PopRowMoving->SetEnabled(fix);
  if (!fix) {
    PopRowMoving->SetChecked(false);
    g->SetOptions(g->Options() & ~goRowMoving);
  }
}

void TPhaseWnd::RowMovingClick() {
  const bool on = !PopRowMoving->Checked();
  PopRowMoving->SetChecked(on);
  SGPhase->SetOptions(on ? (SGPhase->Options() | goRowMoving) : (SGPhase->Options() & ~goRowMoving));
}

void TPhaseWnd::FontClick() {
  FontDialog1->SetDialogFont(SGPhase->Font());
  if (!FontDialog1->Execute()) return;
  SGPhase->SetFont(FontDialog1->DialogFont());
  // Sets the row height from the chosen font; the shared PhaseGridFont is not updated here.
  SGPhase->SetDefaultRowHeight(std::abs(FontDialog1->DialogFont().PixelHeight()) + 4);
}

void TPhaseWnd::ColorClick() {
  ColorDialog1->SetDialogColor(SGPhase->Color());
  if (ColorDialog1->Execute()) SGPhase->SetColor(ColorDialog1->DialogColor());
}

void TPhaseWnd::ToExcelClick() {
  TransferGridsToExcel({ExcelSheetGrid{SGPhase, 1, Caption()}}, 1);
}

void TPhaseWnd::ToRecordClick() {
  if (PhaseWindowHost) PhaseWindowHost->ReportRecordUnable(Slot(), SGPhase->Row());
}

void TPhaseWnd::SetLastColumnClick(int property) {
  // With "All Phases" checked, slot 0 is passed instead of this window's slot.
  if (PhaseWindowHost) PhaseWindowHost->ShowPropertyColumn(PopAllPhases->Checked() ? 0 : Slot(), property);
}

void TPhaseWnd::AllPhasesClick() {
  // Flips the check in every registered window and then in this one, so a window missing from the
  // table also changes.
  const bool next = !PopAllPhases->Checked();
  for (int s = 1; s <= PhaseSlotCount; ++s)
    if (TPhaseWnd* w = PhaseSlotTable[s].Window) w->PopAllPhases->SetChecked(next);
  PopAllPhases->SetChecked(next);
}

// --- copy to and import ---------------------------------------------------------------------

void TPhaseWnd::CopyToPopup() {
  ActivePhaseSlot = Slot();
  for (int k = 1; k <= PhaseSlotCount; ++k) {
    TPhaseWnd* other = PhaseSlotTable[k].Window;
    // Shows only slots that have an open window other than this one, named after that window's
    // caption.
    const bool visible = other && k != Slot();
    MnuCopyTo[k]->SetVisible(visible);
    if (visible) MnuCopyTo[k]->SetCaption("Add phase compounds also into [" + other->Caption() + "]");
  }
}

void TPhaseWnd::CopyToClick(int target) {
  StringGrid* g = PhaseSlotTable[target].Grid;
  // Copying to a slot without a grid, or to this window's own slot, is ignored.
  if (!g || target == Slot()) return;
  if (!CopyPhaseCompoundsHook) {
    PostLogMessage(LevelImportant, 1413, "Copy of phase compounds is not available");
    return;
  }
  CopyPhaseCompoundsHook(*SGPhase, *g);
  MarkPhaseEdited();
}

void TPhaseWnd::ImportClick(int mode) {
  OpenDialog1->SetFilter("Thermodynamic System  (*.eql)|*.eql|All Files (*.*)|*.*");
  OpenDialog1->SetInitialDir(PhaseWindowHost ? PhaseWindowHost->SystemFolder() : std::string());
  OpenDialog1->SetTitle("Import from Equilibrium-File");
  if (!OpenDialog1->Execute()) return;
  const std::string file = OpenDialog1->FileName();
  if (!FileExists(file)) {
    const std::string text = file + ": " + "file does not exist";
    MessageBox(text, "Import from Equilibrium-File", mbOk | mbIconInformation);
    PostLogMessage(LevelCritical, 877, text);
    return;
  }
  SettingsReader& store = SettingsStore();
  // Stops silently unless the settings reader opens the chosen file with result 1.
  if (store.OpenSettingsFile(file) != 1) return;
  const int s = Slot();
  std::vector<std::string> sections;
  // Only sections of this phase's kind are offered: gas, liquid or solid, following the same slot
  // split used for the "Copy to" captions.
  if (IsGasSlot(s)) sections = {"Gas1", "Gas2"};
  else if (s <= 5) sections = {"Liquid1", "Liquid2", "Liquid3"};
  else sections = {"Solid1", "Solid2", "Solid3"};
  std::vector<std::string> found, labels;
  for (const auto& name : sections) {
    if (store.SelectSection(name) <= 0) continue;
    found.push_back(name);
    const std::string desc = store.GetKeyValue("Desc");
    // A section's "Desc" value labels it in the pick list; if the value is empty, the section name
    // is used.
    labels.push_back(desc.empty() ? name : desc);
  }
  if (found.empty()) {
    PostLogMessage(LevelCritical, 1412, "Phase can not imported");
    return;
  }
  std::string chosen = found[0];
  // With one matching section there is no choice; with several, the pick hook chooses, and an
  // index out of range cancels the import.
  if (found.size() > 1) {
    std::string base = file;
    const size_t slash = base.find_last_of("/\\");
    if (slash != std::string::npos) base = base.substr(slash + 1);
    int pick = 0;
    if (PickListHook) pick = PickListHook("Import to Phase " + Caption(), "Phase to import from " + base, labels);
    if (pick < 0 || pick >= int(found.size())) return;
    chosen = found[pick];
  }
  store.SelectSection(chosen);
  const std::vector<std::string> lines = store.SectionLines();
  if (!ImportGrid) ImportGrid = std::make_unique<StringGrid>();
  StringGrid& h = *ImportGrid;
  h.SetColCount(PhaseGridColumns);
  // The first two section lines are skipped; the remaining lines, with leading spaces removed, go
  // into the scratch grid from cell (0,0). The loop below starts at row 1, so the first remaining
  // line takes the header's place.
  h.SetRowCount(std::max(2, int(lines.size()) - 2));
  h.ClearCells();
  GridToolkit& t = Toolkit();
  t.ResetMemoBuffer();
  for (size_t i = 2; i < lines.size(); ++i) {
    std::string line = lines[i];
    while (!line.empty() && line[0] == ' ') line.erase(0, 1);
    t.AddMemoLine(line);
  }
  t.MemoToGrid(0, 0, h);
  if (mode == 0) {
    CopyGrid(h, *SGPhase);
  } else {
    // Every row with the same trimmed key gets the imported amounts added; for example, an input
    // of "2" plus an imported "0.5" becomes "2.5", and Info shows "add.".
    for (int i = 1; i < h.RowCount(); ++i) {
      const std::string key = Trim(h.Cells(ColKey, i));
      if (key.empty()) continue;
      bool matched = false;
      for (int r = 1; r < SGPhase->RowCount(); ++r) {
        if (Trim(SGPhase->Cells(ColKey, r)) != key) continue;
        matched = true;
        SGPhase->SetCells(ColIn, r, FloatToShortText(TextToExtended(SGPhase->Cells(ColIn, r)) + TextToExtended(h.Cells(ColIn, i))));
        SGPhase->SetCells(ColOut, r, FloatToShortText(TextToExtended(SGPhase->Cells(ColOut, r)) + TextToExtended(h.Cells(ColOut, i))));
        SGPhase->SetCells(ColInfo, r, "add.");
      }
      if (!matched && mode == 2) {
        int r = SGPhase->RowCount();
        // A grid whose only row has a blank key reuses that row instead of growing.
        if (r == 2 && Trim(SGPhase->Cells(ColKey, 1)).empty()) r = 1;
        else SGPhase->SetRowCount(r + 1);
        SGPhase->SetCells(ColKey, r, key);
        SGPhase->SetCells(ColIn, r, h.Cells(ColIn, i));
        SGPhase->SetCells(ColOut, r, h.Cells(ColOut, i));
        SGPhase->SetCells(ColInfo, r, "add. ext.");
      }
    }
  }
  // Stores the substance count, which is the row count minus the header.
  PhaseSlotTable[s].RowCount = SGPhase->RowCount() - 1;
  if (PhaseWindowHost) PhaseWindowHost->SetResultsValid(false);
  MarkRowsChanged();
  CheckRecordAddresses();
  RefreshSums({1, 2, 3});
}

// --- grid events ----------------------------------------------------------------------------

void TPhaseWnd::SelectCell(int col, int row, bool& canSelect) {
  // Outside manual edit mode the header row and the key column cannot be selected.
  canSelect = EditManually || (col > 0 && row > 0);
  if (!canSelect) return;
  // Status text of cell and key; for example, column 2 and row 3 with key "A" under the header
  // "out" give "[2;3]A:out".
  std::string text = "[" + std::to_string(col) + ";" + std::to_string(row) + "]" + SGPhase->Cells(ColKey, row);
  if (col != 0) text += ":" + SGPhase->Cells(col, 0);
  StBar->SetPanelText(0, text);
  if (row > 0) ShowDatasetPanels(row);
}

void TPhaseWnd::ShowDatasetPanels(int row) {
  std::string name, phase;
  // Splits the key into name and phase and finds the first matching dataset; if none is found (n <
  // 1), panels 4 and 5 are emptied.
  if (row > 0) SplitNamePhase(SGPhase->Cells(ColKey, row), name, phase);
  const int n = row > 0 ? FindFirstDataset(name, phase) : 0;
  StBar->SetPanelText(4, n >= 1 ? DatasetTable.Text(n, FieldDescription) : std::string());
  StBar->SetPanelText(5, n >= 1 ? DatasetTable.Text(n, FieldComment) : std::string());
}

void TPhaseWnd::GridMouseDown(MouseButton button, ShiftState shift, int x, int y) {
  ActivePhaseSlot = Slot();
  int col = -1, row = -1;
  SGPhase->MouseToCell(x, y, col, row);
  // A click on a header cell of columns 0 to 4 shows the row count or the sum of that column.
  if (row == 0 && col >= 0 && col <= 4) ShowColumnSum(col);
  // Ctrl with the left button widens the selection to take in the clicked cell; Ctrl on the
  // top-left corner selects the whole header row.
  if (button == MouseButton::Left && (shift & ssCtrl) != 0 && col >= 0 && row >= 0) {
    if (col == 0 && row == 0) {
      SGPhase->SetSelection({0, 0, SGPhase->ColCount() - 1, 0});
    } else {
      GridRect s = SGPhase->Selection();
      s.Left = std::min(s.Left, col);
      s.Right = std::max(s.Right, col);
      s.Top = std::min(s.Top, row);
      s.Bottom = std::max(s.Bottom, row);
      SGPhase->SetSelection(s);
    }
  }
}

void TPhaseWnd::GridSetEditText(int col, int, const std::string& text) {
  // Kept for the Enter check in the grid's key handler.
  LastEditCol = col;
  LastEditText = text;
  // A comment is no input of the calculation, but it is part of the system.
  if (col != ColComment) MarkPhaseEdited();
  else MarkSystemChanged();
  // Sums are refreshed right away for the input and output columns, whose panels show sums.
  if (col == ColIn || col == ColOut) ShowColumnSum(col);
}

// --- closing --------------------------------------------------------------------------------

void TPhaseWnd::FormCloseQuery(bool& canClose) {
  // Blocks closing while a calculation runs and logs why.
  if (RefuseDuringCalculation("Closing " + Caption())) canClose = false;
}

void TPhaseWnd::FormClose(CloseAction& action) {
  const int s = Slot();
  // Only a window without any substance gives its slot back; a window that holds one (in
  // any row, whatever the order of the rows) is only minimised.
  if (ValidPhaseSlot(s) && PhaseSlotTable[s].Window == this && !GridHoldsSubstance(*SGPhase)) {
    action = CloseAction::Hide;
    if (PhaseWindowHost) PhaseWindowHost->ClosePhaseWindow(s);
    return;
  }
  // The window stays open but minimised and keeps its slot.
  action = CloseAction::Minimize;
}

// --- settings -------------------------------------------------------------------------------

void SavePhaseWindowSettings(TPhaseWnd& w, int slot) {
  // Font and colour are written to this slot's own section, and the section is then stored.
  SettingsReader& store = SettingsStore();
  const std::string section = PhaseSettingsSection(slot);
  store.SelectSection(section);
  store.WriteFontSettings(w.SGPhase->Font(), section);
  store.SelectSection(section);
  store.SetKeyValue("Color", std::to_string(w.SGPhase->Color()));
  store.WriteSection(section);
}

void LoadPhaseWindowSettings(TPhaseWnd& w, int slot) {
  SettingsReader& store = SettingsStore();
  // If the user settings file does not open with result 1, the window keeps its current font and
  // colour.
  if (store.OpenSettingsFile(store.UserSettingsFile) != 1) return;
  const std::string section = PhaseSettingsSection(slot);
  // Once the shared font is set, every window takes it instead of reading its own section; only
  // the first window loaded reads the font from settings.
  if (PhaseGridFontSet) {
    w.SGPhase->SetFont(PhaseGridFont);
    w.SGPhase->SetDefaultRowHeight(std::abs(PhaseGridFont.PixelHeight()) + 6);
  } else {
    FontInfo font = w.SGPhase->Font();
    store.ReadFontSettings(font, section);
    PhaseGridFont = font;
    PhaseGridFontSet = true;
    w.SGPhase->SetFont(font);
  }
  store.ReadGridLayout(w.SGPhase, section);
  store.SelectSection(section);
  const std::string value = store.GetKeyValue("Color");
  if (!value.empty()) {
    // The colour is stored as a decimal number; negative values are ignored.
    long long c = std::atoll(value.c_str());
    if (c >= 0) w.SGPhase->SetColor(TColor(c));
  }
}

}  // namespace quorel
