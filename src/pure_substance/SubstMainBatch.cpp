// The batch calculation of the substance window: Table>"Batch Calculation" turns the table into
// an input sheet of state points (T in the display unit in logical column 0, P in bar in
// logical column 1), and "Update" evaluates the substance at each of them with the row
// evaluation of the range run.
#include <algorithm>
#include <cmath>

#include "platform/Services.h"
#include "pure_substance/SubstMain.h"
#include "shared/AplMsg.h"
#include "shared/GridTools.h"
#include "shared/PTools.h"

namespace quorel {

namespace {

// The number of a state-point cell; false for an empty text or one that is not a finite
// number (such a cell ends the batch).
bool StatePointValue(const std::string& cell, double& value) {
  const std::string text = Trim(cell);
  return !text.empty() && TryTextToDouble(text, value) && std::isfinite(value);
}

}  // namespace

void TPSubstWnd::MnuBatchCalculationClick(platform::Component* sender) {
  using namespace platform;
  if (sender) MnuBatchCalculation->SetChecked(!MnuBatchCalculation->Checked());
  const bool switchedOff = BatchMode && !MnuBatchCalculation->Checked();
  const bool switchedOn = !BatchMode && MnuBatchCalculation->Checked();
  BatchMode = MnuBatchCalculation->Checked();
  // Off, the first two columns are phase and T or P again: no state point of the batch and no
  // result of it stays under those headers. On, they are T and P: no phase key, no running
  // variable and no result of the range run stays under them; the rows stay to be typed into.
  if (switchedOff) EmptyTable();
  if (switchedOn) ClearGridRange(0, 1, *SGT);
  ShowBatchPhaseColumn(BatchMode);
  if (BatchMode) {
    SGT->SetOptions(SGT->Options() | goEditing);
    // The headers go where T and P stand now; then every column, cells with it, goes back to
    // its own place, so the typed values stand under their headers.
    SetBatchHeaders();
    ResetColumnOrder(SGT);
    if (SubstanceChart.BatchModeChanged) SubstanceChart.BatchModeChanged(*this, true);
  } else {
    if (SubstanceChart.BatchModeChanged) SubstanceChart.BatchModeChanged(*this, false);
    SGT->SetOptions(SGT->Options() & ~goEditing);
    SetTableCell(ColPhase, 0, "Phase");
    SetTableCell(ColVariable, 0, CbxTP->Items()[1]);
    SetTableHeaders(*this);
  }
  PopN1->SetVisible(BatchMode);
  PopPaste->SetVisible(BatchMode);
}

void RunBatchCalculation(TPSubstWnd& w) {
  // The substance at the stored state, as the range run finds it at its start point.
  if (!w.LookUpSubstance(w.ConstP, w.CurrentT)) return;
  const char code = w.PhaseKey.size() > 1 ? w.PhaseKey[1] : 'u';
  // The units of the substance evaluated now (its molar mass), not of the last run.
  w.TakeSelectedSubstance();
  w.ShowBatchPhaseColumn(true);

  // Every row on its own: a row that is no state point, or where no phase exists, shows "no
  // data" and its reason goes to the log; the rows after it are computed all the same.
  auto noResults = [&w](int r, const char* phase) {
    for (int c = ColCp; c < SubstanceColumnCount; ++c) w.SetTableCell(c, r, *phase ? " " : "");
    w.SetBatchPhaseCell(r, phase);
  };
  std::string firstRefused;
  for (int r = 1; r < w.SGT->RowCount(); ++r) {
    const std::string tText = Trim(w.TableCell(ColPhase, r)), pText = Trim(w.TableCell(ColVariable, r));
    // An empty row is no state point to refuse: the sheet simply has room.
    if (tText.empty() && pText.empty()) {
      noResults(r, "");
      continue;
    }
    double T = 0, P = 0;
    const bool numbers = StatePointValue(tText, T) && StatePointValue(pText, P);
    T += w.TemperatureOffset;
    if (!numbers || !(T > 0) || !(P > 0)) {
      const std::string text = "Row " + std::to_string(r) + ": " + w.ColumnHeader(ColPhase) + " " + tText + ", " +
                               w.ColumnHeader(ColVariable) + " " + pText + " is no state point; the row has no data";
      PostLogMessage(LevelCritical, BatchRowRefusedId, text);
      if (firstRefused.empty()) firstRefused = text;
      noResults(r, BeyondDataText);
      continue;
    }
    if (EvaluateTableRow(w, code, P, T) == 0) {
      // No phase at this point: nothing of another row or of a failed evaluation shows.
      PostLogMessage(LevelImportant, NoPhaseRowsId, "Row " + std::to_string(r) + ": " + w.NoPhaseReason);
      noResults(r, BeyondDataText);
      continue;
    }
    // Impossible values (far beyond the data) show as in the range run: no values.
    if (!PlausibleResult(SelectedResult)) {
      noResults(r, BeyondDataText);
      w.NoteImpossibleRow(FloatToShortText(T - w.TemperatureOffset));
      continue;
    }
    w.WriteResultCells(r, P, T, false);
    w.SetBatchPhaseCell(r, SelectedDataset.Phase);
    w.NoteShownRow(T);
  }
  const std::string rowNotes = w.PostRowNotes(w.UnitText);
  // The first row that is no state point is what the user has to mend first.
  std::string status = firstRefused.empty() ? w.EquationName() : firstRefused;
  if (!rowNotes.empty()) status += "; " + rowNotes;
  w.SetFrameStatus(2, status);
  w.SGT->WidenColumnsToText(0, w.SGT->ColCount() - 1);
}

int TPSubstWnd::BatchPhaseColumn() const {
  for (int c = SubstanceColumnCount; c < SGT->ColCount(); ++c)
    if (SGT->Cells(c, 0) == BatchPhaseHeader) return c;
  return -1;
}

void TPSubstWnd::ShowBatchPhaseColumn(bool show) {
  const int at = BatchPhaseColumn();
  if (show && at < 0) {
    SGT->SetColCount(SubstanceColumnCount + 1);
    SGT->SetCells(SubstanceColumnCount, 0, BatchPhaseHeader);
    SGT->SetColWidths(SubstanceColumnCount, 64);
  } else if (!show && at >= 0) {
    SGT->MoveColumn(at, SGT->ColCount() - 1);
    SGT->SetColCount(SubstanceColumnCount);
  }
}

void TPSubstWnd::SetBatchPhaseCell(int row, std::string_view text) {
  const int at = BatchPhaseColumn();
  if (at >= 0) SGT->SetCells(at, row, text);
}

void TPSubstWnd::PopPasteClick(platform::Component*) {
  const int col = std::clamp(SelectedCellCol, 0, SGT->ColCount() - 1);
  const int row = std::max(SelectedCellRow, 1);
  PasteIntoTable(col, row, false);
}

void TPSubstWnd::PasteIntoTable(int col, int row, bool memoToGrid) {
  GridToolkit& kit = TableToolkit();
  if (!kit.PasteClipboardText()) return;
  if (memoToGrid) {
    kit.MemoToGrid(col, row, *SGT);
    return;
  }
  const int n = kit.MemoLineCount();
  if (n == 0) return;
  if (SGT->RowCount() < row + n) SGT->SetRowCount(row + n);
  for (int i = 0; i < n; ++i) TabLineToGridRow(col, row + i, kit.MemoLine(i), *SGT);
}

}  // namespace quorel
