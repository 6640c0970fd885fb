/*
 * Moves the contents of string grids between TAB-separated table text, files, settings sections,
 * HTML, a spreadsheet application, an xlsx file and the clipboard, and reshapes or sorts grids in
 * place. Row 0 is treated as a header: the sorts and InsertGridRow leave it in place. Reading
 * stops at MaxGridFileRows rows and MaxGridFileCols columns, and ReportGridCapped logs any text
 * cut off that way. Spreadsheet transfer shares workbookIndex and sheetCount: StartExcel sets
 * them, then GridToExcel and PrepareExcelWorkbook use them and FinishExcelTransfer hands the
 * workbook over, the order TransferGridsToExcel follows. Clipboard copy goes through GridToolkit's
 * Buffer lines (reset, fill, copy), and paste fills the buffer and then MemoToGrid.
 */
#include "shared/GridTools.h"

#include <algorithm>
#include <climits>

#include "platform/Services.h"
#include "platform/Spreadsheet.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "shared/AplMsg.h"
#include "shared/AplStgs.h"
#include "shared/PTools.h"

namespace quorel {

using platform::StringGrid;

namespace {

int LastCol(const StringGrid& grid) { return grid.ColCount() - 1; }
int LastRow(const StringGrid& grid) { return grid.RowCount() - 1; }

// Cuts one line at TAB characters: a cell ends at each TAB and at the line end, but a line end
// right after a TAB (or an empty line) adds no cell. No more than `most` cells are kept, so a
// line of millions of TABs costs no more than the cells a grid can hold; `more` tells whether
// the line holds further cells.
std::vector<std::string> CutTabLine(std::string_view line, std::size_t most, bool* more = nullptr) {
  std::vector<std::string> cells;
  if (more) *more = false;
  std::size_t pos = 0;
  // Looping only while text is left means a trailing TAB adds no empty cell, but TABs in a row do:
  // "a\t\tb" gives "a", "", "b", while "a\tb\t" gives "a", "b".
  while (pos < line.size()) {
    // Anything left is a cell: a TAB ends one, a text before the line end is one.
    if (cells.size() >= most) {
      if (more) *more = true;
      break;
    }
    const std::size_t tab = line.find('\t', pos);
    if (tab == std::string_view::npos) {
      cells.emplace_back(line.substr(pos));
      break;
    }
    cells.emplace_back(line.substr(pos, tab - pos));
    pos = tab + 1;
  }
  return cells;
}

void SwapRows(StringGrid& grid, int a, int b) {
  if (a == b) return;
  for (int c = 0; c < grid.ColCount(); ++c) {
    // The copy is taken before row a is overwritten, so each pair of cells swaps cleanly.
    std::string t = grid.Cells(c, a);
    grid.SetCells(c, a, grid.Cells(c, b));
    grid.SetCells(c, b, t);
  }
}

// The selection sort both value sorts use: position i takes the row with the largest
// (smallest) value among rows i.., the uppermost of equal values.
void SelectionSortByValue(StringGrid& grid, int col, bool largestFirst) {
  const int rows = grid.RowCount();
  // Fewer than 3 rows means the header plus at most one data row, so there is nothing to order.
  if (col < 0 || col >= grid.ColCount() || rows < 3) return;
  // Each value is parsed once and is indexed by row, with values[0] unused. Swapping values along
  // with rows keeps them aligned.
  std::vector<double> values(static_cast<std::size_t>(rows));
  for (int r = 1; r < rows; ++r) values[r] = TextToDouble(grid.Cells(col, r));
  for (int i = 1; i < rows - 1; ++i) {
    int chosen = i;
    for (int r = i + 1; r < rows; ++r) {
      // The comparison is strict, so among equal values the uppermost stays chosen. For example,
      // with values 2, 5, 5 in rows 1 to 3 and largestFirst, row 2 is chosen for position 1.
      if (largestFirst ? values[r] > values[chosen] : values[r] < values[chosen]) chosen = r;
    }
    if (chosen != i) {
      SwapRows(grid, i, chosen);
      std::swap(values[i], values[chosen]);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Table text files

std::string GridToTableText(const StringGrid& grid) {
  // Each row, including the last, ends with CRLF, and cells are joined by TAB and written as they
  // stand.
  std::string out;
  for (int r = 0; r < grid.RowCount(); ++r) {
    for (int c = 0; c < grid.ColCount(); ++c) {
      if (c > 0) out.push_back('\t');
      out += grid.Cells(c, r);
    }
    out += "\r\n";
  }
  return out;
}

int SaveGridText(const StringGrid& grid, const std::string& path) {
  // A read-only file is not replaced, nor a file whose old version could not be kept.
  if (platform::IsReadOnlyFile(path) || !SettingsStore().ReplaceWithBackup(path, GridToTableText(grid))) {
    platform::MessageBox("File can not be saved", "Table",
                         platform::mbOk | platform::mbIconExclamation);
    // Returns -1 after telling the user, and 1 when the file was written.
    return -1;
  }
  return 1;
}

// CR, LF and CRLF each end one line. Empty lines between line ends are kept, and a last line with
// no line end is kept only when it holds characters. For example, "a\r\n\r\nb" gives "a", "", "b",
// and "a\n" gives only "a".
std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // characters since the last line end
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      // A moved-from string has an unspecified value, so clear() puts it back to empty before
      // reuse.
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      // The LF of a CRLF is skipped, so the pair ends just one line.
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(ch);
      open = true;
    }
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}

void ReportGridCapped(std::string_view source) {
  PostLogMessage(LevelError, GridSizeCappedId,
                 std::string(source) + ": only the first " + std::to_string(MaxGridFileRows) + " rows and " +
                     std::to_string(MaxGridFileCols) + " columns are read");
}

int TableTextToGrid(std::string_view bytes, int startCol, StringGrid& grid, bool growCols,
                    int startRow, std::string_view source) {
  // Clamping startCol to MaxGridFileCols leaves a column budget of 0, so every non-empty line is
  // then reported as capped.
  startCol = std::clamp(startCol, 0, MaxGridFileCols);
  int row = std::clamp(startRow, 0, MaxGridFileRows);
  bool capped = false;
  // Line by line, without a list of all lines: the text is read once.
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", pos);
    const std::string_view line =
        bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (end == std::string_view::npos) pos = bytes.size();
    else pos = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    if (row >= MaxGridFileRows) {
      // Empty lines past the cap store nothing; anything else is lost and is told.
      if (!line.empty()) {
        capped = true;
        break;
      }
      continue;
    }
    bool more = false;
    // The cell budget is the columns left from startCol to the cap. Cells past it set `more` and
    // are reported.
    const std::vector<std::string> cells = CutTabLine(line, std::size_t(MaxGridFileCols - startCol), &more);
    capped = capped || more;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const int col = startCol + static_cast<int>(k);
      // Only with growCols does the grid widen. Without it, cells past ColCount are skipped at the
      // next check without a report, while rows are always added.
      if (growCols && grid.ColCount() < col + 1) grid.SetColCount(col + 1);
      if (row >= grid.RowCount()) grid.SetRowCount(row + 1);
      if (col < grid.ColCount()) grid.SetCells(col, row, cells[k]);
    }
    ++row;
  }
  if (capped) ReportGridCapped(source);
  // Returns the row after the last line read, which is where a following read can continue.
  return row;
}

int TableTextColumnCount(std::string_view bytes) {
  // Each non-empty line counts its TABs plus one, so "a\tb\t" counts 3. Empty lines are ignored,
  // empty text gives 0, and the result is limited to MaxGridFileCols.
  int most = 0, cells = 1;
  bool open = false;
  for (const char ch : bytes) {
    if (ch == '\r' || ch == '\n') {
      if (open) most = std::max(most, cells);
      cells = 1;
      open = false;
    } else {
      open = true;
      if (ch == '\t') ++cells;
    }
  }
  if (open) most = std::max(most, cells);
  return std::min(most, MaxGridFileCols);
}

int LoadGridText(const std::string& path, int startCol, StringGrid& grid, bool growCols,
                 int startRow) {
  std::string bytes;
  // Returns -1 when the file cannot be read; the path is the source named in any cap report.
  if (!platform::ReadWholeFile(path, bytes)) return -1;
  return TableTextToGrid(bytes, startCol, grid, growCols, startRow, path);
}

// ---------------------------------------------------------------------------------------------
// Settings sections

void TabLineToGridRow(int col, int row, std::string_view line, StringGrid& grid) {
  // A negative column is raised to 0. The grid is never grown here, so an out-of-range row or
  // column writes nothing.
  col = std::max(col, 0);
  if (row < 0 || row >= grid.RowCount()) return;
  if (col >= grid.ColCount()) return;
  // Only cells that fit up to the grid's last column are taken, each trimmed with SettingsTrim.
  // Cells the line lacks keep their old text.
  for (const std::string& cell : CutTabLine(line, std::size_t(grid.ColCount() - col))) {
    grid.SetCells(col, row, SettingsTrim(cell));
    ++col;
  }
}

bool ListToGrid(std::span<const std::string> lines, StringGrid& grid, bool growRows, bool growCols) {
  // Returns true when rows or columns were cut, which is checked only for the dimensions allowed
  // to grow.
  if (lines.empty()) return false;
  bool capped = false;
  const int n = static_cast<int>(std::min<std::size_t>(lines.size(), std::size_t(MaxGridFileRows)));
  if (growRows) {
    if (lines.size() > std::size_t(n)) capped = true;
    if (grid.RowCount() < n) grid.SetRowCount(n);
  }
  if (growCols) {
    // The column count comes from the first line only. Wider later lines are cut to the grid's
    // width without a report.
    const auto tabs = static_cast<std::size_t>(std::count(lines[0].begin(), lines[0].end(), '\t'));
    if (tabs >= std::size_t(MaxGridFileCols)) capped = true;
    const int cols = static_cast<int>(std::min<std::size_t>(tabs + 1, std::size_t(MaxGridFileCols)));
    if (grid.ColCount() < cols) grid.SetColCount(cols);
  }
  // The i < RowCount bound matters when growRows is false: only rows the grid already has are
  // filled.
  for (int i = 0; i < n && i < grid.RowCount(); ++i) TabLineToGridRow(0, i, lines[static_cast<std::size_t>(i)], grid);
  return capped;
}

bool LoadGridFromSection(StringGrid& grid, const std::string& section) {
  SettingsReader& store = SettingsStore();
  const int oldCols = grid.ColCount();
  std::vector<int> widths;
  // Widths of up to the first 255 columns are saved so they can be put back after the grid is
  // reshaped below.
  for (int c = 0; c < std::min(oldCols, 255); ++c) widths.push_back(grid.ColWidths(c));

  // A selection that is already made answers 1 even for a section that is not in the file
  // (its lines then hold only the header the store put there for writers): such a section is
  // as absent as on the first call.
  if (store.SelectSection(section) <= 0) return false;
  const std::vector<std::string>& lines = store.SectionLines();
  // A section with only its header line that FindSectionRange cannot locate counts as absent, and
  // the grid is left untouched.
  if (lines.size() <= 1 && store.FindSectionRange(section).first < 0) return false;

  // Cells are blanked from (1, 1) to the bottom-right corner, and the grid shrinks to 2 by 2
  // before ListToGrid grows it to the section's size.
  ClearGridRange(1, 1, grid);
  grid.SetColCount(2);
  grid.SetRowCount(2);
  // The lines after the header, one more than the cap so that ListToGrid sees the cut (read
  // where they are: a section line may be as long as the file).
  std::span<const std::string> rows;
  // At most MaxGridFileRows + 1 data lines are passed. For example, with a cap of 1000 and 5000
  // section lines, 1001 go in, 1000 are read and the cut is reported.
  if (lines.size() > 1) rows = std::span<const std::string>(lines).subspan(1, std::min<std::size_t>(lines.size() - 1, std::size_t(MaxGridFileRows) + 1));
  if (ListToGrid(rows, grid, true, true)) ReportGridCapped(store.CachedFileName() + " [" + section + "]");
  for (int c = 0; c < static_cast<int>(widths.size()) && c < grid.ColCount(); ++c) {
    grid.SetColWidths(c, widths[static_cast<std::size_t>(c)]);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Structure

void CopyGrid(const StringGrid& source, StringGrid& dest) {
  // Copying a grid onto itself is skipped. Otherwise dest takes the source's shape and then every
  // cell.
  if (&source == &dest) return;
  dest.SetColCount(source.ColCount());
  dest.SetRowCount(source.RowCount());
  for (int r = 0; r < source.RowCount(); ++r) {
    for (int c = 0; c < source.ColCount(); ++c) dest.SetCells(c, r, source.Cells(c, r));
  }
}

int InsertGridColumn(int index, StringGrid& grid) {
  // An index equal to ColCount appends a column. Cells shift right from the old last column down
  // to index, so nothing is overwritten before it is moved. For example, inserting at 1 in 3
  // columns copies column 2 to 3, then 1 to 2, then blanks 1.
  index = std::clamp(index, 0, grid.ColCount());
  const int oldLast = LastCol(grid);
  grid.SetColCount(grid.ColCount() + 1);
  for (int r = 0; r < grid.RowCount(); ++r) {
    for (int c = oldLast; c >= index; --c) grid.SetCells(c + 1, r, grid.Cells(c, r));
    grid.SetCells(index, r, "");
  }
  return grid.RowCount();
}

int DeleteGridColumn(int index, StringGrid& grid) {
  // A negative index changes nothing and returns 0, while an index past the end deletes the last
  // column.
  if (index < 0) return 0;
  index = std::min(index, LastCol(grid));
  // A grid keeps at least one column: its only column is blanked rather than removed, and 0 is
  // returned.
  if (grid.ColCount() == 1) {
    for (int r = 0; r < grid.RowCount(); ++r) grid.SetCells(0, r, "");
    return 0;
  }
  for (int r = 0; r < grid.RowCount(); ++r) {
    for (int c = index; c < LastCol(grid); ++c) grid.SetCells(c, r, grid.Cells(c + 1, r));
  }
  grid.SetColCount(grid.ColCount() - 1);
  return grid.RowCount();
}

int InsertGridRow(int index, StringGrid& grid) {
  // The lower bound of 1 keeps row 0 in place, so an index of 0 inserts below it.
  index = std::clamp(index, 1, grid.RowCount());
  const int oldLast = LastRow(grid);
  grid.SetRowCount(grid.RowCount() + 1);
  for (int r = oldLast; r >= index; --r) {
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, r + 1, grid.Cells(c, r));
  }
  for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, index, "");
  return grid.RowCount();
}

int DeleteGridRow(int index, StringGrid& grid) {
  // Returns -1 for a row outside the grid; otherwise the new row count.
  if (index < 0 || index >= grid.RowCount()) return -1;
  // The first visible column is remembered and restored at the end, so the horizontal scroll
  // position survives the removal.
  const int leftCol = grid.LeftCol();
  for (int r = index; r < LastRow(grid); ++r) {
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, r, grid.Cells(c, r + 1));
  }
  // A grid with fewer than 3 rows keeps its row count and blanks its last row instead. For
  // example, deleting row 1 of 2 rows copies nothing and blanks row 1.
  if (grid.RowCount() < 3) {
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, LastRow(grid), "");
  } else {
    grid.SetRowCount(grid.RowCount() - 1);
  }
  if (grid.LeftCol() != leftCol) grid.SetLeftCol(leftCol);
  return grid.RowCount();
}

void ClearGridRange(int col, int row, StringGrid& grid) {
  // The rectangle runs from (col, row) to the bottom-right corner. Note ClearGridRect's argument
  // order (c1, r2, c2, r1).
  ClearGridRect(grid, col, LastRow(grid), LastCol(grid), row);
}

void ClearGridRect(StringGrid& grid, int c1, int r2, int c2, int r1) {
  // A negative or too-large right or bottom edge means the last column or row, and negative left
  // or top edges become 0.
  if (c2 < 0 || c2 > LastCol(grid)) c2 = LastCol(grid);
  if (r2 < 0 || r2 > LastRow(grid)) r2 = LastRow(grid);
  c1 = std::max(c1, 0);
  r1 = std::max(r1, 0);
  if (r2 < r1) return;
  for (int r = r1; r <= r2; ++r) {
    for (int c = c1; c <= c2; ++c) grid.SetCells(c, r, "");
  }
}

// ---------------------------------------------------------------------------------------------
// HTML

std::string EscapeHtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    switch (ch) {
      // Only &, < and > are replaced. Quotes pass through unchanged.
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(ch);
    }
  }
  return out;
}

// The rectangle is clipped to the grid, with the same argument order as ClearGridRect.
std::string GridToHtml(const StringGrid& grid, int c1, int r2, int c2, int r1) {
  c1 = std::max(c1, 0);
  r1 = std::max(r1, 0);
  c2 = std::min(c2, LastCol(grid));
  r2 = std::min(r2, LastRow(grid));
  std::string html =
      "<table style=\"width: 100%;\" border=\"1\" cellpadding=\"0\" cellspacing=\"0\">\n";
  for (int r = r1; r <= r2; ++r) {
    html += "  <tr>\n";
    for (int c = c1; c <= c2; ++c) {
      html += c == c1 ? "   <td>" : "<td>";
      const std::string& text = grid.Cells(c, r);
      // A blank cell, judged after trimming, gets &nbsp; so the table cell is not empty. Other
      // text is escaped untrimmed.
      if (SettingsTrim(text).empty()) {
        html += "&nbsp;</td>";
      } else {
        html += EscapeHtmlText(text);
        html += "</td>";
      }
    }
    html += "\n  </tr>\n";
  }
  html += "</table>\n";
  return html;
}

// ---------------------------------------------------------------------------------------------
// Sorting

void SortGridDataDown(StringGrid& grid, int col) { SelectionSortByValue(grid, col, true); }

void SortGridDataUp(StringGrid& grid, int col) { SelectionSortByValue(grid, col, false); }

void SortGridByName(StringGrid& grid, int col) {
  const int rows = grid.RowCount();
  if (col < 0 || col >= grid.ColCount() || rows < 3) return;
  // A row's key is its text followed by a TAB (a cell holds no TAB), so a text sorts before
  // every longer text it begins; equal texts keep their row order.
  std::vector<int> order;
  std::vector<std::string> keys(static_cast<std::size_t>(rows));
  for (int r = 1; r < rows; ++r) {
    order.push_back(r);
    // For example, "ab" and "ab c" get the keys "ab\t" and "ab c\t".
    keys[static_cast<std::size_t>(r)] = grid.Cells(col, r) + '\t';
  }
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    const int cmp = platform::CompareTextNoCase(keys[static_cast<std::size_t>(a)],
                                                keys[static_cast<std::size_t>(b)]);
    // std::sort is not stable, so ties are broken on the row index to keep equal texts in their
    // row order.
    return cmp != 0 ? cmp < 0 : a < b;
  });
  std::vector<std::vector<std::string>> sorted;
  sorted.reserve(order.size());
  // Rows are copied out before any are written, because writing in place would overwrite rows not
  // yet read.
  for (int r : order) sorted.push_back(grid.Rows(r));
  for (int i = 0; i < static_cast<int>(sorted.size()); ++i) {
    const std::vector<std::string>& cells = sorted[static_cast<std::size_t>(i)];
    for (int c = 0; c < grid.ColCount() && c < static_cast<int>(cells.size()); ++c) {
      grid.SetCells(c, i + 1, cells[static_cast<std::size_t>(c)]);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Spreadsheet transfer

namespace {
// Both are set by StartExcel and read by the later transfer calls, and ResetExcelTransfer zeroes
// them.
int workbookIndex = 0;  // the workbook StartExcel added
int sheetCount = 0;     // the worksheet count read last

const char kNotStarted[] = "MS Excel can not be started!";

// "[A 3]" for columns 0 to 24, "[25;3]" from column 25 on.
std::string CellPositionText(int col, int row) {
  // The row is shown 1-based and the column as a letter up to 24, so (2, 2) gives "[C 3]". From
  // column 25 on the column is shown as its 0-based number, so (25, 0) gives "[25;1]".
  if (col >= 0 && col < 25) {
    return "[" + std::string(1, static_cast<char>('A' + col)) + " " + std::to_string(row + 1) +
           "]";
  }
  return "[" + std::to_string(col) + ";" + std::to_string(row + 1) + "]";
}
}  // namespace

int ExcelWorkbookIndex() { return workbookIndex; }

void ResetExcelTransfer() {
  workbookIndex = 0;
  sheetCount = 0;
}

int StartExcel(int sheets) {
  platform::Spreadsheet& xl = platform::SpreadsheetService();
  // The code attaches to a running application and starts one only if that fails. It returns -1
  // with a critical log when neither works.
  if (!xl.Attach() && !xl.Start()) {
    PostLogMessage(LevelCritical, 1047, kNotStarted);
    return -1;
  }
  if (!xl.Visible()) xl.SetVisible(true);
  if (!xl.AddWorkbook()) {
    PostLogMessage(LevelCritical, 1047, kNotStarted);
    return -1;
  }
  // The workbook count just after AddWorkbook is taken as the new workbook's index.
  workbookIndex = xl.WorkbookCount();
  sheetCount = xl.SheetCount(workbookIndex);
  // Sheets are added until there are at least `sheets` of them. A failed AddSheet ends the loop.
  while (sheetCount < sheets) {
    if (!xl.AddSheet(workbookIndex)) break;  // a refusing application must not hang us
    sheetCount = xl.SheetCount(workbookIndex);
  }
  return workbookIndex;
}

namespace {
// The cells of a grid into a worksheet: a number goes in as a number, a blank cell stays empty,
// any other text is text. False with the position of the first cell that could not be written.
bool WriteGridCells(platform::Spreadsheet& xl, int book, int sheet, const StringGrid& grid, int& failedCol,
                    int& failedRow) {
  for (int r = 0; r < grid.RowCount(); ++r) {
    for (int c = 0; c < grid.ColCount(); ++c) {
      const std::string& text = grid.Cells(c, r);
      double value = 0;
      // Sheet rows and columns are 1-based while the failed position stays 0-based. A parsable
      // number is written with SetNumber, which is also passed the original text.
      const bool written = Trim(text).empty()           ? xl.SetCell(book, sheet, r + 1, c + 1, "")
                           : TryTextToDouble(text, value) ? xl.SetNumber(book, sheet, r + 1, c + 1, value, text)
                                                          : xl.SetCell(book, sheet, r + 1, c + 1, text);
      if (!written) {
        failedCol = c;
        failedRow = r;
        return false;
      }
    }
  }
  return true;
}
}  // namespace

int SaveGridWorkbook(const StringGrid& grid, const std::string& path, const std::string& sheetName) {
  platform::XlsxSpreadsheet book(nullptr);
  int col = 0, row = 0;
  std::string why;
  // The workbook is built in memory with one sheet (book 1, sheet 1). If any step fails, col and
  // row still hold the cell WriteGridCells stopped at, or 0, 0.
  const bool built = book.Start() && book.AddWorkbook() && book.SetSheetName(1, 1, sheetName) &&
                     WriteGridCells(book, 1, 1, grid, col, row);
  if (!built) why = "the cell " + CellPositionText(col, row) + " can not be written";
  // The read-only check happens only after building. WriteXlsx may set `why` itself, and it is
  // given a callback that backs up the old file.
  if (!built || platform::IsReadOnlyFile(path) ||
      !platform::XlsxSpreadsheet::WriteXlsx(book.Books()[0], path, why,
                                            [&path] { return SettingsStore().BackupFile(path); })) {
    if (!why.empty()) PostLogMessage(LevelCritical, 1047, why);
    platform::MessageBox("File can not be saved", "Table", platform::mbOk | platform::mbIconExclamation);
    return -1;
  }
  return 1;
}

int GridToExcel(const StringGrid& grid, int sheet, const std::string& name) {
  platform::Spreadsheet& xl = platform::SpreadsheetService();
  const int book = workbookIndex;
  sheetCount = xl.SheetCount(book);
  // A sheet beyond the count adds just one sheet and writes to the last one. For example, asking
  // for sheet 5 of 3 writes sheet 4.
  if (sheetCount < sheet) {
    xl.AddSheet(book);
    sheetCount = xl.SheetCount(book);
    sheet = sheetCount;
  }
  auto fail = [&](int col, int row) {
    PostLogMessage(LevelCritical, 1053,
                   "Error while write in [" + xl.WorkbookName(book) + "][" + name + "]" +
                       CellPositionText(col, row));
    return -1;
  };
  // A sheet below 1 is reported at cell [A 1] and returns -1.
  if (sheet < 1) return fail(0, 0);
  if (!name.empty()) xl.SetSheetName(book, sheet, name);
  int col = 0, row = 0;
  return WriteGridCells(xl, book, sheet, grid, col, row) ? 1 : fail(col, row);
}

void PrepareExcelWorkbook(int first) {
  platform::Spreadsheet& xl = platform::SpreadsheetService();
  if (!xl.Connected()) return;
  // Sheets are deleted from the last down to `first`, so the indexes of sheets still to delete do
  // not shift. For example, 5 sheets with first 2 delete sheets 5, 4, 3 and 2.
  first = std::max(first, 2);  // a workbook keeps its first sheet
  const int book = workbookIndex;
  const int m = xl.SheetCount(book);
  for (int k = m; k >= first; --k) {
    sheetCount = xl.SheetCount(book);
    // The count is read again each time, and deleting stops once fewer than `first` sheets remain.
    if (first > sheetCount) break;
    xl.DeleteSheet(book, k);
  }
  xl.SetVisible(true);
}

bool FinishExcelTransfer() {
  std::string error;
  if (platform::SpreadsheetService().Finish(error)) return true;
  // The user declined the workbook (cancelled where to keep it): nothing failed.
  if (error.empty()) return false;
  PostLogMessage(LevelCritical, 1047, std::string(kNotStarted) + " (" + error + ")");
  return false;
}

bool TransferGridsToExcel(const std::vector<ExcelSheetGrid>& grids, int sheets,
                          bool keepFirstSheetOnly, int waitLevel) {
  PostLogMessageAlways(waitLevel, 1297, "Data transfer to MS Excel, please wait");
  // Pending messages are processed so the wait notice can show before the transfer begins.
  platform::ProcessMessages();
  if (StartExcel(sheets) < 0) return false;
  bool ok = true;
  for (const ExcelSheetGrid& g : grids) {
    // A failed grid marks the transfer as failed but does not stop the grids after it.
    if (g.grid != nullptr && GridToExcel(*g.grid, g.sheet, g.name) < 0) ok = false;
  }
  // This removes every sheet from the second on, after the grids were written.
  if (keepFirstSheetOnly) PrepareExcelWorkbook(2);
  // Whatever was written is handed to the user; only a whole transfer counts as completed.
  if (!FinishExcelTransfer()) return false;
  if (ok) PostLogMessageAlways(LevelImportant, 1373, "Data transfer to MS Excel is completed");
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Copy buffer and clipboard

void GridToolkit::ResetMemoBuffer() { Buffer().Clear(); }

void GridToolkit::AddMemoLine(std::string_view text) { Buffer().Lines().Add(text); }

void GridToolkit::GridRangeToMemo(int c1, int r1, const StringGrid& grid, int r2, int c2) {
  if (HtmlCopyMode) {
    // In HTML mode the whole table, line ends included, goes in as a single buffer line.
    AddMemoLine(GridToHtml(grid, c1, r2, c2, r1));
    return;
  }
  c1 = std::max(c1, 0);
  r1 = std::max(r1, 0);
  c2 = std::min(c2, LastCol(grid));
  r2 = std::min(r2, LastRow(grid));
  // A single cell is added as it is, with no TAB.
  if (c1 == c2 && r1 == r2) {
    AddMemoLine(grid.Cells(c1, r1));
    return;
  }
  // Each row becomes one TAB-joined buffer line.
  for (int r = r1; r <= r2; ++r) {
    std::string line;
    for (int c = c1; c <= c2; ++c) {
      if (c > c1) line.push_back('\t');
      line += grid.Cells(c, r);
    }
    AddMemoLine(line);
  }
}

void GridToolkit::CopyMemoToClipboard() {
  Buffer().SelectAll();
  platform::Clipboard().SetText(Buffer().Text());
}

bool GridToolkit::PasteClipboardText() {
  platform::ClipboardService& clip = platform::Clipboard();
  if (!clip.HasText()) {
    platform::MessageBox("Unknown format in clipboard", "Quorel",
                         platform::mbOk | platform::mbIconInformation);
    return false;
  }
  // The buffer's old lines are replaced by the clipboard text, split on CR, LF or CRLF.
  Buffer().Lines().Assign(SplitTextLines(clip.Text()));
  return true;
}

std::string GridToolkit::MemoLine(int n) const { return Buffer().Lines()[n]; }

int GridToolkit::MemoLineCount() const { return Buffer().Lines().Count(); }

void GridToolkit::MemoToGrid(int col, int row, StringGrid& grid) {
  int n = MemoLineCount();
  if (n == 0) return;
  col = std::max(col, 0);
  row = std::clamp(row, 0, MaxGridFileRows);
  // Lines beyond the cap are dropped and reported. For example, with a cap of 1000, row 995 and 10
  // lines, only 5 are pasted.
  if (n > MaxGridFileRows - row) {
    ReportGridCapped("Clipboard");
    n = MaxGridFileRows - row;
    if (n == 0) return;
  }
  // Rows grow to fit the paste but columns never do, so cells past the last column are dropped.
  if (grid.RowCount() <= n + row) grid.SetRowCount(n + row);
  const std::string first = MemoLine(0);
  const int tabs = static_cast<int>(std::count(first.begin(), first.end(), '\t'));
  // The target rectangle is blanked first, as wide as the first line's cells, so cells that later
  // lines omit end up empty rather than stale.
  if (col <= LastCol(grid)) ClearGridRect(grid, col, row + n - 1, col + tabs, row);
  for (int i = 0; i < n; ++i) TabLineToGridRow(col, row + i, MemoLine(i), grid);
}

void GridToolkit::SwapGrids(StringGrid& a, StringGrid& b) {
  if (&a == &b) return;
  // SpareGrid is used as the temporary only when it is neither a nor b, since copying through
  // either would overwrite it. Otherwise a local grid is used.
  if (SpareGrid && SpareGrid != &a && SpareGrid != &b) {
    CopyGrid(b, *SpareGrid);
    CopyGrid(a, b);
    CopyGrid(*SpareGrid, a);
    return;
  }
  StringGrid spare;
  CopyGrid(b, spare);
  CopyGrid(a, b);
  CopyGrid(spare, a);
}

void GridToolkit::CopyGridSelection(const StringGrid& grid) {
  const platform::GridRect& s = grid.Selection();
  // The buffer and then the clipboard are replaced by the selection's cells.
  ResetMemoBuffer();
  GridRangeToMemo(s.Left, s.Top, grid, s.Bottom, s.Right);
  CopyMemoToClipboard();
}

GridKeyCommand GridKeyCommandOf(int key, platform::ShiftState shift) {
  // Only Ctrl alone counts: any Alt or Shift held with it yields None.
  if ((shift & (platform::ssCtrl | platform::ssAlt | platform::ssShift)) != platform::ssCtrl)
    return GridKeyCommand::None;
  switch (key) {
    case 'A': case 'a': return GridKeyCommand::SelectAll;
    case 'C': case 'c': return GridKeyCommand::Copy;
    case 'V': case 'v': return GridKeyCommand::Paste;
    default: return GridKeyCommand::None;
  }
}

bool GridToolkit::GridKeyDown(StringGrid& grid, int& key, platform::ShiftState shift) {
  using platform::Key::Down;
  using platform::Key::Left;
  using platform::Key::Right;
  using platform::Key::Up;
  const bool ctrl = (shift & platform::ssCtrl) != 0;
  const bool alt = (shift & platform::ssAlt) != 0;
  // Ctrl+C copies even with Shift held. Setting key to 0 marks the key as handled.
  if (ctrl && !alt && (key == 'C' || key == 'c')) {
    CopyGridSelection(grid);
    key = 0;
    return true;
  }
  // The rest applies only to Alt without Ctrl.
  if (!alt || ctrl) return false;
  if (key == Up || key == Down) {
    const int h = grid.DefaultRowHeight() + (key == Up ? -1 : 1);
    // Sizes change by one pixel and never go below 9. For example, a row height of 9 with Up would
    // become 8, so it stays 9.
    if (h > 8) grid.SetDefaultRowHeight(h);
    key = 0;
    return true;
  }
  if (key == Left || key == Right) {
    const int w = grid.ColWidths(0) + (key == Left ? -1 : 1);
    if (w > 8) grid.SetColWidths(0, w);
    key = 0;
    return true;
  }
  return false;
}

// Every row is appended as a TAB-joined line with no line end, unlike GridToTableText.
void AppendGridRows(std::vector<std::string>& lines, const platform::StringGrid& grid) {
  for (int r = 0; r < grid.RowCount(); ++r) {
    std::string line;
    for (int c = 0; c < grid.ColCount(); ++c) {
      if (c > 0) line += '\t';
      line += grid.Cells(c, r);
    }
    lines.push_back(std::move(line));
  }
}

}  // namespace quorel
