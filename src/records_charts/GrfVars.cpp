/*
 * Lets the user assign record-table columns to chart series: each Y page holds rows whose Record
 * Field cell is an index into the field list, and row r of page k feeds series 10*(k-1)+r.
 * ApplyGraphicVariables turns the pages into the shared SeriesAssignment table, includes or
 * excludes the chart's axes, shows or hides its series and the matching tabs of the format dialog
 * GrfParaDlg. OK runs that apply step and then refreshes the chart. WriteGraphicDefinition and
 * ReadGraphicDefinition move the pages, the X column, the time unit, the assignment and the
 * chart's look to and from settings lines. After the record definition changes, FindXColumn,
 * RenumberSeriesColumn and then ClearRenumberMarks move the assignments to their new column
 * numbers.
 */
#include "records_charts/GrfVars.h"

#include <algorithm>

#include "platform/Services.h"
#include "records_charts/GrfPara.h"
#include "records_charts/TablOprt.h"
#include "shared/AplMsg.h"
#include "shared/AplStgs.h"
#include "shared/GridTools.h"
#include "shared/PTools.h"

namespace quorel {

using namespace platform;

// The one dialog instance: the constructor sets it before building any component, and the
// destructor clears it only while it still points at that dialog.
TGrfVarDlg* GrfVarDlg = nullptr;

namespace {

constexpr const char* kCaption = "Graphic Variables";

// A series number as the "[Assign]" keys write it: two digits ("00" for X).
std::string SeriesKey(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// A flag as the settings hold it.
const char* Flag(bool on) { return on ? "1" : "0"; }

// A column of the record table that a series or X can be fed from.
bool AssignableColumn(int c) { return c >= 0 && c <= ChartLastAssignableColumn; }

// The series of row r of page k.
int SeriesOf(int k, int r) { return 10 * (k - 1) + r; }

}  // namespace

// Builds the whole form in code: buttons and status bar along the bottom, the field panel on the
// left, and one tab per variable page with a name edit and a three-column grid. DoCreate is called
// last, after every component exists.
TGrfVarDlg::TGrfVarDlg(Component* owner) : Form(owner, "GrfVarDlg") {
  GrfVarDlg = this;
  SetCaption(kCaption);
  SetBounds(160, 100, 580, 380);

  StatusBar1 = Make<StatusBar>(this, "StatusBar1");
  StatusBar1->SetAlign(Align::Bottom);
  StatusBar1->SetHeight(19);
  StatusBar1->SetSimplePanel(true);
  PanelButtons = Make<Panel>(this, "PanelButtons");
  PanelButtons->SetAlign(Align::Bottom);
  PanelButtons->SetHeight(38);
  PanelButtons->SetBevelOuter(BevelStyle::None);
  ButtonOK = Make<Button>(PanelButtons, "ButtonOK");
  ButtonOK->SetCaption("OK");
  ButtonOK->SetBounds(208, 7, 75, 25);
  ButtonOK->SetDefault(true);
  ButtonCancel = Make<Button>(PanelButtons, "ButtonCancel");
  ButtonCancel->SetCaption("Cancel");
  ButtonCancel->SetBounds(296, 7, 75, 25);
  ButtonCancel->SetCancel(true);

  PanelFields = Make<Panel>(this, "PanelFields");
  PanelFields->SetAlign(Align::Left);
  PanelFields->SetWidth(216);
  PanelFields->SetBevelOuter(BevelStyle::None);
  // Both helpers place their control in the field panel at a fixed width and height, so only the
  // name, caption and position vary.
  auto label = [this](const char* name, const char* caption, int top) {
    Label* l = Make<Label>(PanelFields, name);
    l->SetCaption(caption);
    l->SetBounds(8, top, 200, 13);
    return l;
  };
  auto button = [this](const char* name, const char* caption, int left, int top) {
    Button* b = Make<Button>(PanelFields, name);
    b->SetCaption(caption);
    b->SetBounds(left, top, 97, 25);
    return b;
  };
  LabelY = label("LabelY", "Y Variable", 8);
  CBY = Make<ComboBox>(PanelFields, "CBY");
  CBY->SetStyle(ComboStyle::DropDownList);
  CBY->SetBounds(8, 24, 200, 21);
  ButtonAdd = button("ButtonAdd", "Add  ->", 8, 52);
  ButtonAsgn = button("ButtonAsgn", "Assign <-", 111, 52);
  ButtonDel = button("ButtonDel", "Del Selection", 8, 82);
  ButtonClear = button("ButtonClear", "Delete All", 111, 82);
  LabelX = label("LabelX", "X Variable", 120);
  CBX = Make<ComboBox>(PanelFields, "CBX");
  CBX->SetStyle(ComboStyle::DropDownList);
  CBX->SetBounds(8, 136, 200, 21);
  CBxTime = Make<CheckBox>(PanelFields, "CBxTime");
  CBxTime->SetCaption("[Time]");
  CBxTime->SetBounds(8, 163, 100, 17);
  LabelCaption = label("LabelCaption", "Caption", 192);
  EditCaption = Make<Edit>(PanelFields, "EditCaption");
  EditCaption->SetBounds(8, 208, 200, 21);
  LabelXvar = label("LabelXvar", "X Description", 238);
  EditXvar = Make<Edit>(PanelFields, "EditXvar");
  EditXvar->SetBounds(8, 254, 200, 21);

  PageControl1 = Make<PageControl>(this, "PageControl1");
  PageControl1->SetAlign(Align::Client);
  for (int k = 1; k <= ChartVariablePageCount; ++k) {
    const std::string n = std::to_string(k);
    TabSheet* sheet = Make<TabSheet>(PageControl1, "TS" + n);
    sheet->SetCaption("Y" + n);
    // The tag holds the page number k, which ActivePageNumber reads back to find the page that is
    // shown.
    sheet->SetTag(k);
    Panel* top = Make<Panel>(sheet, "PanelName" + n);
    top->SetAlign(Align::Top);
    top->SetHeight(32);
    top->SetBevelOuter(BevelStyle::None);
    Label* name = Make<Label>(top, "LabelName" + n);
    name->SetCaption("Name");
    name->SetBounds(8, 10, 40, 13);
    Edit* edit = Make<Edit>(top, "Edit" + n);
    edit->SetBounds(52, 6, 180, 21);
    edit->SetTag(k);
    StringGrid* g = Make<StringGrid>(sheet, "StringGrid" + n);
    g->SetAlign(Align::Client);
    g->SetTag(k);
    // A page starts with the header row plus one empty data row; column 0 (the ID) is fixed, so it
    // cannot be selected.
    g->SetColCount(3);
    g->SetRowCount(2);
    g->SetFixedCols(1);
    g->SetFixedRows(1);
    g->SetDefaultRowHeight(18);
    g->SetColWidths(GrfVarColId, 28);
    g->SetColWidths(GrfVarColVariable, 170);
    g->SetColWidths(GrfVarColField, 84);
    g->SetCells(GrfVarColId, 0, "ID");
    g->SetCells(GrfVarColVariable, 0, "Variable");
    g->SetCells(GrfVarColField, 0, "Record Field");
    // The page tables are filled at indices 1..ChartVariablePageCount, so a page number indexes
    // them directly.
    TS[static_cast<std::size_t>(k)] = sheet;
    EditName[static_cast<std::size_t>(k)] = edit;
    Grids[static_cast<std::size_t>(k)] = g;
    // Row 1 is the first data row, so Assign and Del act on it until another cell is selected.
    SelectedRow[static_cast<std::size_t>(k)] = 1;
    // Each handler captures k, so one method serves every page.
    edit->OnChange = [this, k](Component*) { EditNameChange(k); };
    g->OnSelectCell = [this, k](Component*, int col, int row, bool& canSelect) { GridSelectCell(k, col, row, canSelect); };
    g->OnMouseDown = [this, k](Component*, MouseButton, ShiftState, int x, int y) { GridMouseDown(k, x, y); };
  }
  // The first page is shown at start.
  PageControl1->SetActivePage(TS[1]);

  ButtonAdd->OnClick = [this](Component*) { ButtonAddClick(); };
  ButtonAsgn->OnClick = [this](Component*) { ButtonAsgnClick(); };
  ButtonDel->OnClick = [this](Component*) { ButtonDelClick(); };
  ButtonClear->OnClick = [this](Component*) { ButtonClearClick(); };
  ButtonOK->OnClick = [this](Component* s) { ButtonOKClick(s); };
  ButtonCancel->OnClick = [this](Component*) { ButtonCancelClick(); };
  // Enter in the Y list acts like Add; key is set to 0 so the key goes no further.
  CBY->OnKeyDown = [this](Component*, int& key, ShiftState) { CBYKeyDown(key); };
  PageControl1->OnChange = [this](Component*) { PageControl1Change(); };
  DoCreate();
}

TGrfVarDlg::~TGrfVarDlg() {
  DoDestroy();
  if (GrfVarDlg == this) GrfVarDlg = nullptr;
}

// The grid whose row-0 headers name the fields: a set fieldGrid_ first, else the record table
// window's grid, null when neither exists.
StringGrid* TGrfVarDlg::FieldGrid() const {
  if (fieldGrid_) return fieldGrid_;
  return TablOprtWnd ? TablOprtWnd->SGT : nullptr;
}

// The page number always comes back in 1..ChartVariablePageCount (1 when no page is active or a
// tag is out of range), so callers can index the page tables without their own check.
int TGrfVarDlg::ActivePageNumber() const {
  const TabSheet* page = PageControl1->ActivePage();
  const int k = page ? page->Tag() : 1;
  return k >= 1 && k <= ChartVariablePageCount ? k : 1;
}

// Row 0 is the header, so it and any row past the grid give an empty field.
std::string TGrfVarDlg::RecordField(int k, int row) const {
  const StringGrid& g = *Grids[static_cast<std::size_t>(k)];
  return row >= 1 && row < g.RowCount() ? Trim(g.Cells(GrfVarColField, row)) : std::string();
}

int TGrfVarDlg::PageRows(int k) const {
  const StringGrid& g = *Grids[static_cast<std::size_t>(k)];
  for (int r = std::min(g.RowCount() - 1, ChartRowsPerPage); r >= 1; --r)
    if (!RecordField(k, r).empty()) return r;
  return 0;
}

// The field is read as an index into the Y list. Example: "3" with five items gives item 3. Text
// that is not a number, or an index outside the list, gives "?".
std::string TGrfVarDlg::FieldItemText(const std::string& field) const {
  int i = -1;
  if (!TryTextToInt(field, i) || i < 0 || i >= CBY->Items().Count()) return "?";
  return CBY->Items()[i];
}

// ---------------------------------------------------------------------------------------------
// Dialog commands

void TGrfVarDlg::ButtonAddClick() {
  // With no fields listed there is nothing to add.
  if (CBY->Items().Count() == 0) return;
  const int k = ActivePageNumber();
  StringGrid& g = *Grids[static_cast<std::size_t>(k)];
  // The new row goes after the last used row, so blank rows in between are not filled again.
  const int i = PageRows(k);
  if (i >= ChartRowsPerPage) {
    MessageBox("Maximum is 10 !", kCaption, mbOk | mbIconInformation);
    return;
  }
  // Only the columns the chart's tables reach can be assigned.
  const int column = CBY->ItemIndex();
  // ItemIndex is -1 when nothing is selected, and AssignableColumn rejects that value.
  if (!AssignableColumn(column) || column >= CBY->Items().Count()) {
    Status("?");
    return;
  }
  // The grid grows only when needed. Example: i = 1 with two rows (header and row 1) grows to
  // three rows for the new row 2.
  if (g.RowCount() < i + 2) g.SetRowCount(i + 2);
  g.SetCells(GrfVarColId, i + 1, std::to_string(i + 1));
  g.SetCells(GrfVarColVariable, i + 1, CBY->Text());
  g.SetCells(GrfVarColField, i + 1, std::to_string(column));
  // The first row added to an unnamed page names it "G" plus the page number, which also becomes
  // its tab caption.
  if (i == 0 && EditName[static_cast<std::size_t>(k)]->Text().empty()) SetPageName(k, "G" + std::to_string(k));
}

// Assign changes only the Record Field of the selected row; the Variable text shown in the row
// stays as it was.
void TGrfVarDlg::ButtonAsgnClick() {
  const int k = ActivePageNumber();
  StringGrid& g = *Grids[static_cast<std::size_t>(k)];
  const int row = SelectedRow[static_cast<std::size_t>(k)];
  const int column = CBY->ItemIndex();
  if (row < 1 || row >= g.RowCount() || !AssignableColumn(column) || column >= CBY->Items().Count()) {
    Status("?");
    return;
  }
  g.SetCells(GrfVarColField, row, std::to_string(column));
  Status(CBY->Text());
}

void TGrfVarDlg::ButtonDelClick() {
  const int k = ActivePageNumber();
  const int row = SelectedRow[static_cast<std::size_t>(k)];
  // The IDs are renumbered after the delete so that they again run 1..n.
  DeleteGridRow(row, *Grids[static_cast<std::size_t>(k)]);
  RenumberAssignmentPage(k);
  Status(std::to_string(row));
}

void TGrfVarDlg::ButtonClearClick() {
  const int k = ActivePageNumber();
  StringGrid& g = *Grids[static_cast<std::size_t>(k)];
  // The grid is then cut back to its header and one data row, and the ID cell of that row is
  // emptied on its own.
  ClearGridRange(1, 1, g);
  g.SetRowCount(2);
  g.SetCells(GrfVarColId, 1, "");
  RenumberAssignmentPage(k);
}

// The assignment is applied first, so that the table hook and the chart's axis format and update
// work on the new SeriesAssignment.
void TGrfVarDlg::ButtonOKClick(Component* sender) {
  ApplyGraphicVariables();
  if (TableChangedHook) TableChangedHook(0);
  if (GrfWnd) {
    GrfWnd->FormatAxisClick(nullptr);
    GrfWnd->MnuUpdateClick(nullptr);
  }
  // The dialog closes only when a button sent the click; SetXColumn passes null, so the dialog
  // stays open there.
  if (sender) Close();
}

void TGrfVarDlg::ButtonCancelClick() { Close(); }

void TGrfVarDlg::CBYKeyDown(int& key) {
  if (key != Key::Enter) return;
  key = 0;
  ButtonAddClick();
}

void TGrfVarDlg::GridSelectCell(int k, int col, int row, bool& canSelect) {
  // Only a data row in the Variable column can be selected. The chosen row is remembered per page
  // for Assign and Del, and the status bar shows its field name.
  canSelect = col == GrfVarColVariable && row >= 1;
  if (!canSelect) return;
  SelectedRow[static_cast<std::size_t>(k)] = row;
  Status(FieldItemText(RecordField(k, row)));
}

// The status bar shows the field of the row under the mouse without selecting that row.
void TGrfVarDlg::GridMouseDown(int k, int x, int y) {
  int col = -1, row = -1;
  Grids[static_cast<std::size_t>(k)]->MouseToCell(x, y, col, row);
  if (row >= 1) Status(FieldItemText(RecordField(k, row)));
}

// The tab caption is updated at once through EditNameChange.
void TGrfVarDlg::SetPageName(int k, const std::string& name) {
  EditName[static_cast<std::size_t>(k)]->SetText(name);
  EditNameChange(k);
}

void TGrfVarDlg::EditNameChange(int k) {
  // A page without a name keeps its axis on its tab, so that the tabs can be told apart.
  const std::string& name = EditName[static_cast<std::size_t>(k)]->Text();
  TS[static_cast<std::size_t>(k)]->SetCaption(Trim(name).empty() ? "Y" + std::to_string(k) : name);
}

// On a page switch the IDs are renumbered and the selection goes back to the first data row.
void TGrfVarDlg::PageControl1Change() {
  const int k = ActivePageNumber();
  RenumberAssignmentPage(k);
  Grids[static_cast<std::size_t>(k)]->SetCurrent(GrfVarColVariable, 1);
  SelectedRow[static_cast<std::size_t>(k)] = 1;
}

// Writes 1..rows into the ID column and returns the row count. A page number outside the page
// range gives 0 and changes nothing.
int TGrfVarDlg::RenumberAssignmentPage(int k) {
  if (k < 1 || k > ChartVariablePageCount) return 0;
  StringGrid& g = *Grids[static_cast<std::size_t>(k)];
  const int rows = PageRows(k);
  for (int r = 1; r <= rows; ++r) g.SetCells(GrfVarColId, r, std::to_string(r));
  return rows;
}

// ---------------------------------------------------------------------------------------------
// The assignment

// The check box of series n fed by column; a series new on the chart is shown at once when
// the record table has that column.
void TGrfVarDlg::ShowAssignedSeries(TGrfWnd& chart, int n, int column, const std::string& caption) {
  // The series counts as fresh when it had no check box or its box was hidden before
  // ShowSeriesCheckBox. A series that was already visible keeps its checked state.
  const CheckBox* before = chart.Series[static_cast<std::size_t>(n)].checkBox;
  const bool fresh = !before || !before->Visible();
  chart.ShowSeriesCheckBox(n, caption);
  const StringGrid* table = FieldGrid();
  // A fresh series is ticked and marked shown only if the record table exists and has that column.
  if (!fresh || !table || column < 0 || column >= table->ColCount()) return;
  chart.Series[static_cast<std::size_t>(n)].checkBox->SetChecked(true);
  chart.Series[static_cast<std::size_t>(n)].shown = 1;
}

void TGrfVarDlg::ApplyGraphicVariables() {
  SeriesAssignmentTable& a = SeriesAssignment;
  // Entry 0 stands for X: series 0, fed from column 0 unless a column is picked below.
  a.seriesNumber[0] = 0;
  a.column[0] = 0;
  a.axisOfColumn[0] = 0;
  // Every other column entry is reset to -1; entries 1..count are rewritten below.
  for (int e = 1; e < ChartColumnCount; ++e) a.column[static_cast<std::size_t>(e)] = -1;
  TGrfWnd* chart = GrfWnd;
  if (CBX->Items().Count() > 0) {
    // When nothing is selected, X falls back to column 0.
    const int x = std::max(CBX->ItemIndex(), 0);
    a.column[0] = x;
    // axisOfColumn maps a record column to the axis it feeds; 0 marks the X column.
    if (AssignableColumn(x)) a.axisOfColumn[static_cast<std::size_t>(x)] = 0;
    // X takes its name from the list only when it is not a time axis and an item is really
    // selected.
    if (!CBxTime->Checked() && CBX->ItemIndex() >= 0) {
      XFieldName = CBX->Text();
      if (chart) chart->Axis[0].name = XFieldName;
    }
  }
  a.count = 0;
  unsigned mask = 0;
  // Check box clicks are suppressed while series are shown and hidden below; they are turned back
  // on after the loop.
  if (chart) chart->SuppressCheckBoxClicks = true;
  for (int k = 1; k <= ChartVariablePageCount; ++k) {
    const std::size_t ki = static_cast<std::size_t>(k);
    // The format page is built before its Sheet entry is read further down in this loop.
    if (GrfParaDlg) GrfParaDlg->BuildAxisPage(k);
    const StringGrid& g = *Grids[ki];
    const int rows = PageRows(k);
    bool any = false;
    for (int r = 1; r <= rows; ++r) {
      const std::string field = RecordField(k, r);
      if (field.empty()) continue;
      any = true;
      // Entries are numbered in page order, then row order. Example: rows 1 and 2 of page 1 and
      // row 1 of page 2 give entries 1..3 for series 1, 2 and 11.
      a.count += 1;
      // A field that renumbering set to -1 still takes an entry, but it maps no axis.
      const int column = TextToInt(field);
      a.column[static_cast<std::size_t>(a.count)] = column;
      a.seriesNumber[static_cast<std::size_t>(a.count)] = SeriesOf(k, r);
      if (AssignableColumn(column)) a.axisOfColumn[static_cast<std::size_t>(column)] = k;
      if (chart) ShowAssignedSeries(*chart, SeriesOf(k, r), column, Trim(g.Cells(GrfVarColVariable, r)));
    }
    TabSheet* formatSheet = GrfParaDlg ? GrfParaDlg->Sheet[ki] : nullptr;
    // A page with no assigned row hides its format tab and takes its axis off the chart.
    if (!any) {
      if (formatSheet) formatSheet->SetTabVisible(false);
      if (chart) chart->Axis[ki].include = false;
    } else {
      Edit* name = EditName[ki];
      if (name->Text().empty()) SetPageName(k, "G" + std::to_string(k));
      if (chart) {
        // An axis that comes into use is fitted while the chart's auto size is on: one newly
        // included, and one already included that had no series (Y1 of a new system), whatever
        // its box was left at by the system before.
        CheckBox* autoBox = GrfParaDlg ? GrfParaDlg->AutoSizeBox[ki] : nullptr;
        const bool comesIntoUse = !chart->Axis[ki].include || !PageInUse[ki];
        if (comesIntoUse && chart->AutoSize() && autoBox) autoBox->SetChecked(true);
        chart->Axis[ki].include = true;
        chart->Axis[ki].name = name->Text();
        chart->GbxY[ki]->SetCaption(name->Text());
      }
      if (formatSheet) formatSheet->SetTabVisible(true);
      // Bit k-1 marks page k as used. Example: pages 1 and 3 in use give a mask of 5.
      mask |= 1u << (k - 1);
    }
    // Remembered for the next apply, where comesIntoUse reads it.
    PageInUse[ki] = any;
    // Every row of the page without a record field plots nothing.
    if (chart)
      for (int m = 1; m <= ChartRowsPerPage; ++m)
        if (m > rows || RecordField(k, m).empty()) chart->HideSeries(SeriesOf(k, m));
  }
  // Without a chart, only the table and the pages are updated.
  if (!chart) return;
  chart->SuppressCheckBoxClicks = false;
  chart->ChartCaption = EditCaption->Text();
  chart->XVariableText = EditXvar->Text();
  // The chart lays out one axis group per bit set in mask.
  chart->LayoutAxisGroups(mask, true);
  TGrfParaDlg* format = GrfParaDlg;
  // A ticked time box with no unit yet starts in hours (3600 seconds).
  if (CBxTime->Visible() && CBxTime->Checked() && chart->xTime <= 0) chart->xTime = 3600;
  if (format) {
    // The format dialog offers the time-unit list only for a time X and the log box only
    // otherwise. A hidden log box is unticked and X is made linear.
    format->CBxTime->SetVisible(CBxTime->Checked());
    format->CBlX->SetVisible(!CBxTime->Checked());
    if (!format->CBlX->Visible()) {
      format->CBlX->SetChecked(false);
      chart->Axis[0].log = false;
    }
  }
  // A visible but unticked time box sets xTime to -1. With the box hidden, xTime is left
  // unchanged.
  if (CBxTime->Visible() && !CBxTime->Checked()) chart->xTime = -1;
  chart->ApplyTimeUnit();
}

// Empties the chart and every page. Only Y1 stays included, with the default names and the "[Yk]"
// group captions, and the layout shows only the first axis group (mask 1).
void TGrfVarDlg::ResetGraphicVariables() {
  TGrfWnd* chart = GrfWnd;
  if (chart) {
    chart->ClearChartData();
    chart->ForgetAxisFits();
  }
  for (int k = 1; k <= ChartVariablePageCount; ++k) {
    const std::size_t ki = static_cast<std::size_t>(k);
    StringGrid& g = *Grids[ki];
    ClearGridRange(0, 1, g);
    g.SetRowCount(2);
    SetPageName(k, "");
    PageInUse[ki] = false;
    if (chart) chart->Axis[ki].include = k == 1;
  }
  EditCaption->SetText("");
  EditXvar->SetText("");
  if (chart) {
    chart->HideSeries(0);
    chart->ChartCaption.clear();
    chart->XVariableText.clear();
    chart->Axis[0].name = "x";
    chart->Axis[1].name = "y";
    for (int k = 1; k <= ChartGroupCount; ++k)
      chart->GbxY[static_cast<std::size_t>(k)]->SetCaption("[Y" + std::to_string(k) + "]");
    chart->SetCaption("Graphic");
    chart->LayoutAxisGroups(1, true);
    // No read-out of the chart before stays in its status bar.
    for (int panel = 0; panel < chart->StBar->PanelCount(); ++panel) chart->StBar->SetPanelText(panel, "");
  }
  // Both lists hold just "C" until FillFieldCombos reads the table again.
  CBY->Items().Assign({"C"});
  CBY->SetItemIndex(0);
  CBX->Items().Assign({"C"});
  CBX->SetItemIndex(0);
  // Nothing of the old assignment stays: a feed after the reset opens no point.
  SeriesAssignmentTable& a = SeriesAssignment;
  a.count = 0;
  a.column.fill(-1);
  a.seriesNumber.fill(0);
  a.axisOfColumn.fill(0);
}

// One list item per column of the field grid, taken from its row-0 header: an empty header shows
// as "C" for column 0 and as "[undef]" for any other column.
void TGrfVarDlg::FillFieldCombos() {
  const int x = CBX->ItemIndex();
  const int y = CBY->ItemIndex();
  std::vector<std::string> items;
  if (const StringGrid* g = FieldGrid())
    for (int c = 0; c < g->ColCount(); ++c) {
      const std::string h = Trim(g->Cells(c, 0));
      items.push_back(!h.empty() ? h : c == 0 ? "C" : "[undef]");
    }
  const int n = static_cast<int>(items.size());
  CBX->Items().Assign(items);
  CBY->Items().Assign(items);
  // A selection that is still in range is kept. Otherwise X goes to item 0 and Y to item 1, or to
  // 0 when there is only one item. Example: three items and a Y index of 5 give Y = 1; no items
  // give -1 for both.
  CBX->SetItemIndex(x >= 0 && x < n ? x : n > 0 ? 0 : -1);
  CBY->SetItemIndex(y >= 0 && y < n ? y : n > 1 ? 1 : n > 0 ? 0 : -1);
  if (GrfWnd) {
    EditCaption->SetText(GrfWnd->ChartCaption);
    EditXvar->SetText(GrfWnd->XVariableText);
  }
}

// A negative column is ignored. A column past the list refills it first, and the call gives up if
// the column is still out of range. The pages are then applied as OK does, but the dialog stays
// open.
void TGrfVarDlg::SetXColumn(int column) {
  if (column < 0) return;
  if (column >= CBX->Items().Count()) FillFieldCombos();
  if (column >= CBX->Items().Count()) return;
  CBX->SetItemIndex(column);
  ButtonOKClick(nullptr);
}

// ---------------------------------------------------------------------------------------------
// The graphic definition of a document

void TGrfVarDlg::StoreGraphicDefinition() { WriteGraphicDefinition(SettingsStore().FileLines()); }

void TGrfVarDlg::WriteGraphicDefinition(std::vector<std::string>& list) {
  // The pages: names, and the variable names of their rows.
  for (int k = 1; k <= ChartVariablePageCount; ++k) {
    const std::size_t ki = static_cast<std::size_t>(k);
    // The IDs are renumbered first, and OC is the last row that has a field, so blank rows before
    // it are written too.
    const int rows = RenumberAssignmentPage(k);
    list.push_back("[GB" + std::to_string(k) + "]");
    list.push_back("  Alias=" + EditName[ki]->Text());
    list.push_back("  OC=" + std::to_string(rows));
    for (int r = 1; r <= rows; ++r)
      list.push_back("  Y" + std::to_string(r) + "=" + Grids[ki]->Cells(GrfVarColVariable, r));
  }
  TGrfWnd* chart = GrfWnd;
  // A time X needs the box visible and ticked and a unit above 0; anything else is written as -1,
  // or as 0 in the X section when the box is visible. Example: a visible, unticked box with xTime
  // 60 writes "xTime=0". The chart keeps the value written.
  int timeUnit = chart ? chart->xTime : 0;
  // X is a time axis only with the box ticked and a unit of time.
  const bool time = CBxTime->Visible() && CBxTime->Checked() && timeUnit > 0;
  if (!time) timeUnit = -1;
  if (CBX->Items().Count() > 0) {
    list.push_back("[X]");
    list.push_back("  Alias=" + (chart ? chart->Axis[0].name : std::string()));
    if (CBxTime->Visible()) {
      if (!time) timeUnit = 0;
      list.push_back("  xTime=" + std::to_string(timeUnit));
    }
  }
  if (chart) chart->xTime = timeUnit;
  const SeriesAssignmentTable& a = SeriesAssignment;
  list.push_back("[Assign]");
  // Style comes from series 0, or is 1 without a chart.
  list.push_back("  Style=" + std::to_string(chart ? chart->Series[0].style : 1));
  // Entry 0 writes "00" with the X column; entries 1..count write their series number and column,
  // at most ChartSeriesCount of them.
  for (int e = 0; e <= std::min(a.count, ChartSeriesCount); ++e)
    list.push_back("  " + SeriesKey(a.seriesNumber[static_cast<std::size_t>(e)]) + "=" +
                   std::to_string(a.column[static_cast<std::size_t>(e)]));
  if (!chart) return;
  // The chart's look: keys that come twice keep their first place, as the chart's own writer
  // sets them.
  SettingsReader section;
  const std::string name = "Graphic";
  section.SelectSection(name);
  auto set = [&section](const std::string& key, const std::string& value) { section.SetKeyValue(key, value); };
  const auto colour = ChartColourText;
  set("Caption", chart->ChartCaption);
  section.WriteFontSettings(chart->ChartFont, name);
  set("GbxWidth", std::to_string(chart->PnlVarbox->Width()));
  set("Style", std::to_string(chart->Series[0].style));
  set("GrafBG", colour(chart->GrafBG));
  set("GrafFrame", colour(chart->GrafFrame));
  set("GrafScale", colour(chart->GrafScale));
  set("GrafFG", colour(chart->GrafFG));
  set("GrafFntCol", colour(chart->GrafFntCol));
  set("ToolBars", Flag(chart->PopToolBar->Checked()));
  set("StatusBar", Flag(chart->PopStBar->Checked()));
  set("VariableBox", Flag(chart->PopVarBox->Checked()));
  set("AutoFormat", Flag(chart->AutoSize()));
  // Only series that have a check box are written; sv is 1 only when that box is both visible and
  // ticked.
  for (int n = 1; n <= ChartSeriesCount; ++n) {
    const ChartSeries& s = chart->Series[static_cast<std::size_t>(n)];
    if (!s.checkBox) continue;
    set("sv" + SeriesKey(n), Flag(s.checkBox->Visible() && s.checkBox->Checked()));
    set("cl" + SeriesKey(n), colour(s.colour));
  }
  const ChartAxis& x = chart->Axis[0];
  set("grf0fxa", FloatToFullText(x.from));
  set("grf0fxe", FloatToFullText(x.to));
  set("grf0dx", std::to_string(x.tiles));
  set("grf0LogX", Flag(x.log));
  set("grf0dx", std::to_string(x.tiles));
  set("grf0vx", x.name);
  // Only Y axes whose page the format dialog shows are written. The scale exponent is written only
  // while that page's scale list is visible.
  for (int k = 1; k <= ChartYAxisCount; ++k) {
    if (!GrfParaDlg || !GrfParaDlg->PageShown(k)) continue;
    const ChartAxis& y = chart->Axis[static_cast<std::size_t>(k)];
    const std::string p = "grf" + std::to_string(k);
    set(p + "fya", FloatToFullText(y.from));
    set(p + "fye", FloatToFullText(y.to));
    set(p + "dy", std::to_string(y.tiles));
    set(p + "sw", Flag(y.include));
    set(p + "vy", y.name);
    set(p + "LogY", Flag(y.log));
    const ComboBox* combo = GrfParaDlg->ScaleCombo[static_cast<std::size_t>(k)];
    if (combo && combo->Visible()) set(p + "ex10", std::to_string(AxisScaleExponent[static_cast<std::size_t>(k)]));
  }
  set("xTime", std::to_string(chart->xTime));
  set("Xvar", chart->XVariableText);
  set("FollowTime", Flag(chart->PopFollowTime->Checked()));
  section.WriteSection(name);
  // The section's lines go at the end of the given list, after the pages, X and Assign.
  list.insert(list.end(), section.FileLines().begin(), section.FileLines().end());
}

void TGrfVarDlg::ReadGraphicDefinition() {
  SettingsReader& store = SettingsStore();
  TGrfWnd* chart = GrfWnd;
  // Every page is emptied first. The fields are then read again, so that the X index below is
  // checked against the current list.
  for (int k = 1; k <= ChartVariablePageCount; ++k) {
    StringGrid& g = *Grids[static_cast<std::size_t>(k)];
    ClearGridRange(0, 1, g);
    g.SetRowCount(2);
  }
  FillFieldCombos();
  // The title and the X description.
  store.SelectSection("Graphic");
  EditCaption->SetText(store.GetKeyValue("Caption"));
  EditXvar->SetText(store.GetKeyValue("Xvar"));
  if (chart) {
    chart->ChartCaption = EditCaption->Text();
    chart->XVariableText = EditXvar->Text();
  }
  // The columns: a row keeps its place by its series number.
  SeriesAssignmentTable& a = SeriesAssignment;
  store.SelectSection("Assign");
  // The X column is stored even when the list has no such item; only the list selection is checked
  // against the range.
  const int x = TextToInt(store.GetKeyValue("00"));
  a.column[0] = x;
  if (x >= 0 && x < CBX->Items().Count()) CBX->SetItemIndex(x);
  int count = 0;
  // Series keys are read in number order. Only non-empty values naming an assignable column are
  // taken, and the entries are numbered by those found.
  for (int n = 1; n <= ChartVariablePageCount * ChartRowsPerPage; ++n) {
    const std::string value = Trim(store.GetKeyValue(SeriesKey(n)));
    if (value.empty()) continue;
    const int column = TextToInt(value);
    if (!AssignableColumn(column)) continue;
    // Page and row come back from the series number. Example: n = 23 gives page 3, row 3; n = 20
    // gives page 2, row 10. The grid grows to that row, and rows in between stay empty, so each
    // row keeps its place.
    const int k = (n - 1) / 10 + 1, r = n - 10 * (k - 1);
    ++count;
    a.column[static_cast<std::size_t>(count)] = column;
    a.seriesNumber[static_cast<std::size_t>(count)] = n;
    StringGrid& g = *Grids[static_cast<std::size_t>(k)];
    if (g.RowCount() < r + 1) g.SetRowCount(r + 1);
    g.SetCells(GrfVarColField, r, std::to_string(column));
    g.SetCells(GrfVarColId, r, std::to_string(r));
  }
  a.count = count;
  // X.
  if (store.SelectSection("X") > 0) {
    const std::string alias = store.GetKeyValue("Alias");
    if (!alias.empty() && chart) chart->Axis[0].name = alias;
    const std::string xvar = store.GetKeyValue("Xvar");
    if (!xvar.empty()) {
      EditXvar->SetText(xvar);
      if (chart) chart->XVariableText = xvar;
    }
    // A program without the time box (Lunetta) has no time axis, whatever a file says; a file
    // that does not say has none either, whatever the file before had.
    if (CBxTime->Visible()) {
      CBxTime->SetChecked(false);
      if (chart) chart->xTime = 0;
    }
    const std::string time = Trim(store.GetKeyValue("xTime"));
    if (!time.empty() && CBxTime->Visible()) {
      const int unit = TextToInt(time);
      if (chart) chart->xTime = unit;
      CBxTime->SetChecked(unit > 0);
    }
  }
  // The names of the pages and of their rows.
  for (int k = 1; k <= ChartVariablePageCount; ++k) {
    const std::size_t ki = static_cast<std::size_t>(k);
    // A page without its section has no name (as one written without a name reads back).
    if (store.SelectSection("GB" + std::to_string(k)) <= 0) {
      SetPageName(k, "");
      continue;
    }
    // OC is capped at the page size. Names go only into rows the Assign section created; names of
    // rows past the grid are dropped.
    const int oc = std::min(TextToInt(store.GetKeyValue("OC")), ChartRowsPerPage);
    SetPageName(k, store.GetKeyValue("Alias"));
    StringGrid& g = *Grids[ki];
    for (int r = 1; r <= oc && r < g.RowCount(); ++r)
      g.SetCells(GrfVarColVariable, r, store.GetKeyValue("Y" + std::to_string(r)));
  }
}

// ---------------------------------------------------------------------------------------------
// Renumbering after the record definition changed

void TGrfVarDlg::FindXColumn() {
  // X falls back to column 0 unless the list holds the saved X field name.
  SeriesAssignment.column[0] = 0;
  const int i = CBX->Items().IndexOf(XFieldName);
  if (i >= 0) {
    SeriesAssignment.column[0] = i;
    CBX->SetItemIndex(i);
    return;
  }
  // The list says so too, so that the pages applied next keep X at column 0.
  if (CBX->Items().Count() > 0) CBX->SetItemIndex(0);
  PostLogMessage(LevelImportant, ChartXFieldMissingId, "No Records for x/t-Coordinate  " + XFieldName);
}

// Rewrites only the first row, in page and row order, whose field equals the old number, then
// returns; each call moves one row. A new column of 0 or less counts as missing: the field becomes
// -1 and a critical message is posted.
void TGrfVarDlg::RenumberSeriesColumn(int oldColumn, int newColumn) {
  const std::string old = std::to_string(oldColumn);
  for (int k = 1; k <= ChartVariablePageCount; ++k) {
    StringGrid& g = *Grids[static_cast<std::size_t>(k)];
    for (int r = 1; r < g.RowCount(); ++r) {
      if (Trim(g.Cells(GrfVarColField, r)) != old) continue;
      const std::string variable = g.Cells(GrfVarColVariable, r);
      if (newColumn > 0) {
        // The mark keeps the row from matching a later old number.
        g.SetCells(GrfVarColField, r, "+" + std::to_string(newColumn));
        PostLogMessage(LevelInfo, ChartSeriesRenumberedId, variable + " Rec. ID:" + std::to_string(newColumn));
      } else {
        g.SetCells(GrfVarColField, r, "-1");
        PostLogMessage(LevelCritical, ChartSeriesFieldMissingId, "No Records for " + variable);
      }
      return;
    }
  }
}

// Run after all RenumberSeriesColumn calls: it strips the "+" marks so that the fields are plain
// column numbers again.
void TGrfVarDlg::ClearRenumberMarks() {
  for (int k = 1; k <= ChartVariablePageCount; ++k) {
    StringGrid& g = *Grids[static_cast<std::size_t>(k)];
    for (int r = 1; r < g.RowCount(); ++r) {
      const std::string& cell = g.Cells(GrfVarColField, r);
      if (!cell.empty() && cell[0] == '+') g.SetCells(GrfVarColField, r, cell.substr(1));
    }
  }
}

// The fit needs both the format dialog and a field grid; without either nothing is fitted.
void TGrfVarDlg::AutoSizeFromRecordTable() {
  if (GrfParaDlg && FieldGrid()) GrfParaDlg->AutoSizeAxes(*FieldGrid());
}

// Each row with a numeric field takes its Variable text from the table header of that column when
// the table has it, and the series caption is set from that text. The X axis is then named after
// the selected X item.
void TGrfVarDlg::LabelCurvesFromTable() {
  const StringGrid* table = FieldGrid();
  for (int k = 1; k <= ChartVariablePageCount; ++k) {
    StringGrid& g = *Grids[static_cast<std::size_t>(k)];
    for (int r = 1; r <= PageRows(k); ++r) {
      const std::string field = RecordField(k, r);
      int column = -1;
      // An empty field or one that is not a number is skipped; "-1" passes here but is outside the
      // table, so only the caption step runs for it.
      if (field.empty() || !TryTextToInt(field, column)) continue;
      if (table && column >= 0 && column < table->ColCount()) g.SetCells(GrfVarColVariable, r, table->Cells(column, 0));
      if (GrfWnd) GrfWnd->SetSeriesCaption(SeriesOf(k, r), g.Cells(GrfVarColVariable, r));
    }
  }
  // The X name changes only when a valid X item is selected.
  if (GrfWnd && CBX->ItemIndex() >= 0 && CBX->ItemIndex() < CBX->Items().Count()) GrfWnd->Axis[0].name = CBX->Text();
}

}  // namespace quorel
