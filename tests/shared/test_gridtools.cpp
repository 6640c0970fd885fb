// The string-grid toolkit: table text files, grids from settings sections, clipboard texts,
// structure edits, the three row sorts and the transfer into a spreadsheet.
#include "shared/GridTools.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../support/xlsx_reading.h"
#include "platform/Headless.h"
#include "platform/Spreadsheet.h"
#include "shared/AplMsg.h"
#include "shared/AplStgs.h"

namespace fs = std::filesystem;
using platform::StringGrid;
using quorel::GridToolkit;

namespace {

using Table = std::vector<std::vector<std::string>>;

// Fixture folder built from the QUOREL_TEST_DIR macro; it ends in a slash, so fixture names are
// appended directly.
const std::string kFixtures = std::string(QUOREL_TEST_DIR) + "/fixtures/grid/";

// Binary mode keeps CR LF pairs and bytes above 127 unchanged, so byte-for-byte comparisons of
// saved files are exact. A file that cannot be opened yields an empty string because the iterator
// range is empty.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode writes "\r\n" exactly as given. The temporary stream is flushed and closed at the
// end of the statement, before the code under test reads the file.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A grid holding exactly the table (rows of equal length).
std::unique_ptr<StringGrid> MakeGrid(const Table& t) {
  // Rows are set before columns. Every row must be at least as long as row 0, since cells are read
  // as t[r][c] up to the first row's width. An empty table still gets one column and zero rows.
  // SetCells takes the column first, then the row.
  auto g = std::make_unique<StringGrid>();
  g->SetRowCount(static_cast<int>(t.size()));
  g->SetColCount(static_cast<int>(t.empty() ? 1 : t[0].size()));
  for (int r = 0; r < g->RowCount(); ++r) {
    for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, r, t[r][c]);
  }
  return g;
}

// One vector per grid row, taken through Rows(r). Comparing two dumps compares the row count and
// every cell the rows return.
Table Dump(const StringGrid& g) {
  Table t;
  for (int r = 0; r < g.RowCount(); ++r) t.push_back(g.Rows(r));
  return t;
}

// A fresh temporary folder per test.
class TempDir {
 public:
  // mkdtemp replaces the six Xs in the writable buffer and creates the folder under that unique
  // name, so parallel tests never share a folder.
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "quorel-grid-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Joins with "/" so tests can write dir / "copy.asc" and get a plain path string.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A toolkit with its own copy buffer and spare grid, as the record table window lends them.
struct Toolkit {
  // Members are built in declaration order, so buffer and spare exist before kit takes their
  // addresses.
  platform::Memo buffer;
  StringGrid spare;
  GridToolkit kit{&buffer, &spare};
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Table text files (".asc")

TEST(TableTextFile, RoundTripKeepsEveryByte) {
  // The headless session records dialogs and clipboard traffic instead of showing them, which
  // later checks read.
  platform::HeadlessSession session;
  TempDir dir;
  const std::string original = ReadBytes(kFixtures + "records.asc");
  StringGrid grid;
  grid.SetColCount(1);
  grid.SetRowCount(1);
  // The arguments are the path, the start column, the grid, whether columns may grow, and the
  // start row. The result is the number of rows up to and including the last line written. The 1 x
  // 1 grid grows to the file's four columns and five rows.
  EXPECT_EQ(quorel::LoadGridText(kFixtures + "records.asc", 0, grid, true, 0), 5);
  EXPECT_EQ(grid.ColCount(), 4);
  EXPECT_EQ(grid.RowCount(), 5);
  // Cells takes the column first, then the row, so (1, 0) is the second header cell.
  EXPECT_EQ(grid.Cells(1, 0), "T [\xB0" "C]");  // Windows-1252 degree sign kept as its byte
  EXPECT_EQ(grid.Cells(3, 0), "CO2(g) | 0x 01 02 03 04");
  EXPECT_EQ(grid.Cells(3, 4), "1.5E-7");  // numbers stay text exactly as written
  EXPECT_EQ(grid.Cells(2, 2), "");

  // A result of 1 means saved. Identical bytes mean the file is written as TAB-separated cells
  // with CR LF after each row, as the fixture is.
  ASSERT_EQ(quorel::SaveGridText(grid, dir / "copy.asc"), 1);
  EXPECT_EQ(ReadBytes(dir / "copy.asc"), original);
  // Nothing of the temporary file is left beside the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(TableTextFile, TrailingTabAddsNoCellAndEmptyLinesTakeARow) {
  StringGrid grid;
  grid.SetColCount(1);
  grid.SetRowCount(1);
  // "a\t" gives one cell; the empty line stores nothing but row 2 is still taken by "c".
  EXPECT_EQ(quorel::TableTextToGrid("a\t\r\n\r\nc\td\r\n", 0, grid, true, 0), 3);
  EXPECT_EQ(Dump(grid), (Table{{"a", ""}, {"", ""}, {"c", "d"}}));
  // Columns grow only when asked; cells beyond are dropped.
  StringGrid narrow;
  narrow.SetColCount(2);
  narrow.SetRowCount(1);
  // With column growth off, the two-column grid keeps its width and the third cell is dropped. The
  // result still counts the one row.
  EXPECT_EQ(quorel::TableTextToGrid("1\t2\t3\r\n", 0, narrow, false, 0), 1);
  EXPECT_EQ(Dump(narrow), (Table{{"1", "2"}}));
}

// A last line without a line end is kept, and CR-only line ends are line ends.
TEST(TableTextFile, LastLineWithoutLineEndAndCrOnlyLineEnds) {
  const Table expected{{"A", "B"}, {"1", "2"}, {"3", "4"}};
  // Both fixtures must give the same table; SCOPED_TRACE names the file when one of them fails.
  for (const char* name : {"no_final_eol.asc", "cr_only.asc"}) {
    SCOPED_TRACE(name);
    StringGrid grid;
    grid.SetColCount(1);
    grid.SetRowCount(1);
    EXPECT_EQ(quorel::LoadGridText(kFixtures + name, 0, grid, true, 0), 3);
    EXPECT_EQ(Dump(grid), expected);
  }
}

TEST(TableTextFile, ShorterFileLeavesTheRestOfTheGrid) {
  StringGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(10);
  for (int r = 0; r < 10; ++r) grid.SetCells(0, r, "old" + std::to_string(r));
  // Loading never shrinks the grid: the row count stays 10 although the file fills only rows 0 to
  // 2.
  EXPECT_EQ(quorel::LoadGridText(kFixtures + "no_final_eol.asc", 0, grid, true, 0), 3);
  EXPECT_EQ(grid.RowCount(), 10);
  EXPECT_EQ(grid.Cells(0, 2), "3");
  for (int r = 3; r < 10; ++r) EXPECT_EQ(grid.Cells(0, r), "old" + std::to_string(r));
}

TEST(TableTextFile, LoadAtAnOffset) {
  StringGrid grid;
  grid.SetColCount(1);
  grid.SetRowCount(1);
  // Start column 2 and start row 1 place the line's cells in columns 2 and 3 of row 1. Columns and
  // rows before the start stay empty. The result is 2, the rows up to the written one.
  EXPECT_EQ(quorel::TableTextToGrid("x\ty", 2, grid, true, 1), 2);
  EXPECT_EQ(Dump(grid), (Table{{"", "", "", ""}, {"", "", "x", "y"}}));
  // Negative starts count as 0.
  EXPECT_EQ(quorel::TableTextToGrid("z", -5, grid, true, -3), 1);
  EXPECT_EQ(grid.Cells(0, 0), "z");
}

// Grids made from files, sections and pastes stop at 65,536 rows and 1,024 columns, and say
// so with the source's name. A grid costs what its cells hold: 24 KB of empty lines and one
// line of TABs once made a grid of 12,000 x 12,000 cells.
TEST(GridCaps, FilesSectionsAndPastesStopAtTheCapsAndSaySo) {
  platform::HeadlessSession session;
  // The recorder collects every logged message into log.sink while it is in scope, so each section
  // below checks only its own messages.
  quorel::ScopedLogRecorder log;
  TempDir dir;
  const std::string capped = ": only the first 65536 rows and 1024 columns are read";
  // Yields an empty string when nothing was logged, so a missing message fails the comparison
  // instead of reading past the end.
  auto lastMessage = [&] { return log.sink.messages.empty() ? std::string() : log.sink.messages.back().text; };

  std::string wide;
  for (int i = 0; i < 12000; ++i) wide += "\r\n";
  // The last line has 12,000 TABs before "x", so "x" would be column 12,000. Only the column count
  // hits the cap; the 12,001 rows stay below the row cap.
  wide += std::string(12000, '\t') + "x\r\n";
  ASSERT_GE(wide.size(), 24000u);
  const std::string widePath = dir / "wide.asc";
  WriteBytes(widePath, wide);
  StringGrid grid;
  EXPECT_EQ(quorel::LoadGridText(widePath, 0, grid, true, 0), 12001);
  EXPECT_EQ(grid.RowCount(), 12001);
  EXPECT_EQ(grid.ColCount(), quorel::MaxGridFileCols);
  // The last kept column of the last row is empty because "x" lay far beyond the cap.
  EXPECT_EQ(grid.Cells(quorel::MaxGridFileCols - 1, 12000), "");
  // Exactly one message for the whole load, at level 0, not one per cut line or cell.
  ASSERT_EQ(log.sink.messages.size(), 1u);
  EXPECT_EQ(log.sink.messages[0].level, 0);
  EXPECT_EQ(log.sink.messages[0].id, quorel::GridSizeCappedId);
  EXPECT_EQ(lastMessage(), widePath + capped);

  std::string tall;
  // LF-only line ends. Row i holds the text of i, so the last kept row, 65,535, must hold "65535".
  for (int i = 0; i < 70000; ++i) tall += std::to_string(i) + "\n";
  const std::string tallPath = dir / "tall.asc";
  WriteBytes(tallPath, tall);
  StringGrid rows;
  EXPECT_EQ(quorel::LoadGridText(tallPath, 0, rows, true, 0), quorel::MaxGridFileRows);
  EXPECT_EQ(rows.RowCount(), quorel::MaxGridFileRows);
  EXPECT_EQ(rows.Cells(0, quorel::MaxGridFileRows - 1), "65535");
  EXPECT_EQ(lastMessage(), tallPath + capped);

  // A settings section of the same shape.
  quorel::SettingsReader& store = quorel::SettingsStore();
  store.ResetSettingsCache();
  const std::string eql = dir / "wide.eql";
  // The section's first line sets the columns (3,000 TABs, capped). It is followed by the 70,000
  // numbered lines, so row 1 holds "0" and the row cap cuts the numbers.
  WriteBytes(eql, "[RecordDefinition]\r\n" + std::string(3000, '\t') + "ID\r\n" + tall);
  ASSERT_EQ(store.OpenSettingsFile(eql), 1);
  StringGrid section;
  ASSERT_TRUE(quorel::LoadGridFromSection(section, "RecordDefinition"));
  EXPECT_EQ(section.RowCount(), quorel::MaxGridFileRows);
  EXPECT_EQ(section.ColCount(), quorel::MaxGridFileCols);
  EXPECT_EQ(section.Cells(0, 1), "0");
  // For a section the message names the file followed by the section in brackets.
  EXPECT_EQ(lastMessage(), eql + " [RecordDefinition]" + capped);

  // A paste through the copy buffer.
  session.clipboard.has_text = true;
  session.clipboard.text = tall;
  Toolkit t;
  // The paste first fills the copy buffer from the clipboard; MemoToGrid then writes the buffer
  // into a grid.
  ASSERT_TRUE(t.kit.PasteClipboardText());
  StringGrid pasted;
  t.kit.MemoToGrid(0, 1, pasted);
  EXPECT_EQ(pasted.RowCount(), quorel::MaxGridFileRows);
  EXPECT_EQ(pasted.Cells(0, quorel::MaxGridFileRows - 1), "65534");
  EXPECT_EQ(lastMessage(), "Clipboard" + capped);

  // Within the caps nothing is said.
  log.sink.Clear();
  StringGrid small;
  // 1,023 TABs give exactly 1,024 cells. The cap is inclusive: "last" lands in the last allowed
  // column and nothing is logged.
  quorel::TableTextToGrid(std::string(quorel::MaxGridFileCols - 1, '\t') + "last\n", 0, small, true, 0);
  EXPECT_EQ(small.Cells(quorel::MaxGridFileCols - 1, 0), "last");
  EXPECT_TRUE(log.sink.messages.empty());
}

// One line of a million TABs (an 80 MB one once took gigabytes: it was cut into all its cells
// before the cap applied) fills the columns a grid can hold, no more: a table file, a section
// whose first line sets the columns, and rows of a grid of fixed columns.
TEST(GridCaps, ALongLineOfTabsGivesAtMostTheColumnCap) {
  platform::HeadlessSession session;
  quorel::ScopedLogRecorder log;
  TempDir dir;
  // One line of 1,000,000 TABs and an "x", used alike by the table file, the section and the
  // fixed-column grid below.
  const std::string line = std::string(1'000'000, '\t') + "x";
  const std::string capped = ": only the first 65536 rows and 1024 columns are read";
  const int cap = quorel::MaxGridFileCols;

  const std::string asc = dir / "long.asc";
  // The short first line comes before the long one, to show that capping the columns keeps earlier
  // cells such as "b".
  WriteBytes(asc, "a\tb\r\n" + line + "\r\n");
  StringGrid table;
  EXPECT_EQ(quorel::LoadGridText(asc, 0, table, true, 0), 2);
  EXPECT_EQ(table.ColCount(), cap);
  EXPECT_EQ(table.Cells(1, 0), "b");
  EXPECT_EQ(table.Cells(cap - 1, 1), "");
  ASSERT_EQ(log.sink.messages.size(), 1u);
  EXPECT_EQ(log.sink.messages[0].text, asc + capped);

  quorel::SettingsReader& store = quorel::SettingsStore();
  store.ResetSettingsCache();
  const std::string eql = dir / "long.eql";
  // Two sections: Records, whose first line is the long one, and Gas1, a key line followed by a
  // two-cell line and the long line again.
  WriteBytes(eql, "[Records]\r\n" + line + "\r\n1\t2\r\n[Gas1]\r\nDesc=Gas\r\nCO2 (g)\t1\r\n" + line + "\r\n");
  ASSERT_EQ(store.OpenSettingsFile(eql), 1);
  StringGrid records;
  ASSERT_TRUE(quorel::LoadGridFromSection(records, "Records"));
  EXPECT_EQ(records.ColCount(), cap);
  EXPECT_EQ(records.RowCount(), 2);
  // The line after the long one is still read as row 1, so cutting a long line does not shift
  // later lines.
  EXPECT_EQ(records.Cells(1, 1), "2");
  EXPECT_EQ(log.sink.messages.back().text, eql + " [Records]" + capped);

  // A grid of fixed columns takes the first cells of each line.
  ASSERT_GT(store.SelectSection("Gas1"), 1);
  const std::vector<std::string>& gas = store.SectionLines();
  StringGrid phase;
  phase.SetColCount(10);
  phase.SetRowCount(2);
  // After the first two entries of SectionLines are skipped, the two-cell line fills row 0 and the
  // long line fills row 1. The grid keeps its ten columns and two rows.
  EXPECT_FALSE(quorel::ListToGrid(std::span(gas).subspan(2), phase, true, false));
  EXPECT_EQ(phase.ColCount(), 10);
  EXPECT_EQ(phase.RowCount(), 2);
  EXPECT_EQ(phase.Cells(1, 0), "1");
  EXPECT_EQ(phase.Cells(9, 1), "");
  // Writing from column 9 puts only the line's first cell, the empty text before its first TAB,
  // into column 9; every later cell falls outside the ten columns.
  quorel::TabLineToGridRow(9, 0, line, phase);
  EXPECT_EQ(phase.Cells(9, 0), "");
}

TEST(TableTextFile, MissingFileIsMinusOne) {
  StringGrid grid;
  // A file that cannot be opened gives -1 and no rows.
  EXPECT_EQ(quorel::LoadGridText(kFixtures + "no such file.asc", 0, grid, true, 0), -1);
}

TEST(TableTextFile, SaveBacksUpTheOldFile) {
  platform::HeadlessSession session;
  TempDir dir;
  const std::string path = dir / "table.asc";
  WriteBytes(path, "old\r\n");
  auto grid = MakeGrid({{"a", "b"}, {"", "c"}});
  // The old file is moved aside before writing. The backup name replaces the extension with
  // "~asc".
  ASSERT_EQ(quorel::SaveGridText(*grid, path), 1);
  // An empty cell still has its TAB separator, so row 1 begins with "\t".
  EXPECT_EQ(ReadBytes(path), "a\tb\r\n\tc\r\n");
  EXPECT_EQ(ReadBytes(dir / "table.~asc"), "old\r\n");
  // A successful save shows no dialog.
  EXPECT_TRUE(session.dialogs.messages.empty());
}

// A write that fails is reported, never taken for a saved table.
TEST(TableTextFile, FailedSaveIsReported) {
  platform::HeadlessSession session;
  TempDir dir;
  auto grid = MakeGrid({{"a"}});
  // A path in a folder that does not exist and a folder itself both give -1. Each shows its own
  // dialog, hence two messages.
  EXPECT_EQ(quorel::SaveGridText(*grid, dir / "missing folder/table.asc"), -1);
  EXPECT_EQ(quorel::SaveGridText(*grid, dir.path()), -1);  // a folder is no file
  ASSERT_EQ(session.dialogs.messages.size(), 2u);
  const auto& box = session.dialogs.messages[0];
  EXPECT_EQ(box.text, "File can not be saved");
  EXPECT_EQ(box.caption, "Table");
  // MsgIcon and MsgButtons split the recorded flags into the icon part and the button part.
  EXPECT_EQ(platform::MsgIcon(box.flags), platform::mbIconExclamation);
  EXPECT_EQ(platform::MsgButtons(box.flags), platform::mbOk);
}

// ---------------------------------------------------------------------------------------------
// Grids from settings sections

class GridSection : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test reaches the store through SettingsStore(), so its cache is reset before the next
    // file is opened.
    store().ResetSettingsCache();
    path_ = dir_ / "system.eql";
    // The fixture is copied into the temporary folder so that saving the section in a test changes
    // only the copy. The untouched fixture stays available for comparison.
    WriteBytes(path_, ReadBytes(kFixtures + "system.eql"));
    ASSERT_EQ(store().OpenSettingsFile(path_), 1);
  }
  static quorel::SettingsReader& store() { return quorel::SettingsStore(); }
  TempDir dir_;
  std::string path_;
};

TEST_F(GridSection, LinesAfterTheHeaderBecomeRowsFromRowZero) {
  StringGrid grid;
  grid.SetColCount(6);
  grid.SetRowCount(8);
  grid.SetColWidths(0, 40);
  grid.SetColWidths(2, 90);
  grid.SetCells(4, 6, "stale");
  // The grid starts larger than the section (6 x 8) with a stale cell, so the check shows the grid
  // is resized to the section's three columns and three rows, not merely overwritten.
  EXPECT_TRUE(quorel::LoadGridFromSection(grid, "RecordDefinition"));
  // Indentation is trimmed away; the grid shrinks to 2 x 2 and grows to the lines.
  EXPECT_EQ(Dump(grid), (Table{{"Nr", "T [K]", "P [bar]"}, {"1", "298.15", "1"}, {"2", "500", "1.5"}}));
  // Column widths set before the load survive it, for columns that still exist after resizing.
  EXPECT_EQ(grid.ColWidths(0), 40);
  EXPECT_EQ(grid.ColWidths(2), 90);
}

// Loading twice, or a missing section twice, gives the same grid, and the section keeps its
// header for a later WriteSection.
TEST_F(GridSection, LoadingTwiceChangesNothing) {
  StringGrid grid;
  ASSERT_TRUE(quorel::LoadGridFromSection(grid, "RecordDefinition"));
  const Table first = Dump(grid);
  ASSERT_TRUE(quorel::LoadGridFromSection(grid, "RecordDefinition"));
  EXPECT_EQ(Dump(grid), first);
  EXPECT_EQ(first[0][0], "Nr");

  auto other = MakeGrid({{"keep", "me"}, {"1", "2"}, {"3", "4"}});
  const Table before = Dump(*other);
  // A missing section returns false and leaves the grid exactly as it was, cells and size.
  EXPECT_FALSE(quorel::LoadGridFromSection(*other, "Missing"));
  EXPECT_FALSE(quorel::LoadGridFromSection(*other, "Missing"));
  EXPECT_EQ(Dump(*other), before);

  ASSERT_TRUE(quorel::LoadGridFromSection(grid, "RecordDefinition"));
  store().WriteSection("RecordDefinition");
  ASSERT_EQ(store().SaveSettingsFile(path_), 1);
  // Writing the section back reproduces the fixture byte for byte, so loading a section does not
  // alter its stored lines.
  EXPECT_EQ(ReadBytes(path_), ReadBytes(kFixtures + "system.eql"));
}

TEST(GridLines, TabLineToGridRowAndListToGrid) {
  StringGrid grid;
  grid.SetColCount(3);
  grid.SetRowCount(1);
  // The arguments are the start column 1, row 0, the line and the grid. " a " is trimmed to "a",
  // the empty second cell lands in column 2, and "b" and "dropped" fall beyond three columns.
  // Column 0 is not touched.
  quorel::TabLineToGridRow(1, 0, " a \t\tb\tdropped", grid);
  EXPECT_EQ(Dump(grid), (Table{{"", "a", ""}}));
  // The grid is not grown for a row outside it.
  quorel::TabLineToGridRow(0, 5, "outside", grid);  // a row outside the grid is ignored
  EXPECT_EQ(grid.RowCount(), 1);

  StringGrid list;
  list.SetColCount(1);
  list.SetRowCount(1);
  // The first line's three cells set the width. The shorter second line leaves its missing third
  // cell empty, and the rows grow to the two lines.
  quorel::ListToGrid(std::vector<std::string>{"h1\th2\th3", "1\t2"}, list, true, true);
  EXPECT_EQ(Dump(list), (Table{{"h1", "h2", "h3"}, {"1", "2", ""}}));
}

// ---------------------------------------------------------------------------------------------
// Clipboard texts

TEST(ClipboardText, TabTextOfARangeAndOfOneCell) {
  platform::HeadlessSession session;
  Toolkit t;
  auto grid = MakeGrid({{"T", "x", "y"}, {"1", "", "2.5"}, {"2", "a b", ""}});
  // The buffer is emptied before each copy so that only this range ends up on the clipboard.
  t.kit.ResetMemoBuffer();
  // After the start column, start row and grid come the last row and then the last column. (0, 0,
  // …, 2, 2) copies all nine cells, and (1, 2, …, 2, 1) copies only cell (1, 2).
  t.kit.GridRangeToMemo(0, 0, *grid, 2, 2);
  t.kit.CopyMemoToClipboard();
  // Cells are joined by TAB and rows by CR LF, with no line end after the last row. The trailing
  // TAB is the separator before the empty last cell.
  EXPECT_EQ(session.clipboard.text, "T\tx\ty\r\n1\t\t2.5\r\n2\ta b\t");

  t.kit.ResetMemoBuffer();
  t.kit.GridRangeToMemo(1, 2, *grid, 2, 1);
  t.kit.CopyMemoToClipboard();
  EXPECT_EQ(session.clipboard.text, "a b");  // no TAB, no line end

  // Ctrl+C copies the grid's selection.
  grid->SetSelection({1, 1, 2, 2});
  int key = 'C';
  EXPECT_TRUE(t.kit.GridKeyDown(*grid, key, platform::ssCtrl));
  // A handled key is set to 0 so that the grid does not also act on it.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(session.clipboard.text, "\t2.5\r\na b\t");
}

TEST(ClipboardText, ToolkitWithoutALentBufferStillCopies) {
  platform::HeadlessSession session;
  // Built without a lent buffer or spare grid, the toolkit still copies to the clipboard and swaps
  // grids.
  GridToolkit kit;
  auto grid = MakeGrid({{"a", "b"}});
  kit.ResetMemoBuffer();
  kit.GridRangeToMemo(0, 0, *grid, 0, 1);
  kit.CopyMemoToClipboard();
  EXPECT_EQ(session.clipboard.text, "a\tb");
  auto other = MakeGrid({{"1"}, {"2"}});
  kit.SwapGrids(*grid, *other);
  EXPECT_EQ(Dump(*grid), (Table{{"1"}, {"2"}}));
}

TEST(ClipboardText, HtmlTableIsExactAndEscaped) {
  platform::HeadlessSession session;
  Toolkit t;
  // With HTML mode on, the copy buffer goes to the clipboard as an HTML table instead of TAB text.
  t.kit.HtmlCopyMode = true;
  auto grid = MakeGrid({{"H<2>O & CO2", " ", "5"}, {"a", "b", "c"}});
  t.kit.ResetMemoBuffer();
  t.kit.GridRangeToMemo(0, 0, *grid, 0, 2);
  t.kit.CopyMemoToClipboard();
  // "<", ">" and "&" are escaped, and a cell holding one space becomes &nbsp;. One row's cells
  // share a single line inside their <tr>.
  EXPECT_EQ(session.clipboard.text,
            "<table style=\"width: 100%;\" border=\"1\" cellpadding=\"0\" cellspacing=\"0\">\n"
            "  <tr>\n"
            "   <td>H&lt;2&gt;O &amp; CO2</td><td>&nbsp;</td><td>5</td>\n"
            "  </tr>\n"
            "</table>\n");
  // Each grid row becomes its own <tr> block, here column 1 of rows 0 and 1.
  EXPECT_EQ(quorel::GridToHtml(*grid, 1, 1, 1, 0),
            "<table style=\"width: 100%;\" border=\"1\" cellpadding=\"0\" cellspacing=\"0\">\n"
            "  <tr>\n   <td>&nbsp;</td>\n  </tr>\n"
            "  <tr>\n   <td>b</td>\n  </tr>\n"
            "</table>\n");
}

TEST(ClipboardText, PasteWritesTheLinesFromTheStartCell) {
  platform::HeadlessSession session;
  Toolkit t;
  // Every kind of line end, and a last line without one.
  for (const char* text : {"1\t2\r\n3\t4", "1\t2\r3\t4\r", "1\t2\n3\t4\n"}) {
    SCOPED_TRACE(text);
    session.clipboard.has_text = true;
    session.clipboard.text = text;
    auto grid = MakeGrid({{"T", "a", "b"}, {"1", "old", "old"}});
    ASSERT_TRUE(t.kit.PasteClipboardText());
    // A line end after the last line does not add an empty buffer line.
    EXPECT_EQ(t.kit.MemoLineCount(), 2);
    EXPECT_EQ(t.kit.MemoLine(1), "3\t4");
    // Asking for a line past the end gives an empty string.
    EXPECT_EQ(t.kit.MemoLine(2), "");
    // Written from column 1, row 1, the two lines overwrite the old cells and add row 2. Its
    // column 0, outside the written block, stays empty.
    t.kit.MemoToGrid(1, 1, *grid);
    EXPECT_EQ(Dump(*grid), (Table{{"T", "a", "b"}, {"1", "1", "2"}, {"", "3", "4"}}));
  }
}

TEST(ClipboardText, CopyThenPasteGivesTheSameCells) {
  platform::HeadlessSession session;
  Toolkit t;
  auto source = MakeGrid({{"Nr", "T [\xB0" "C]", "x"}, {"1", "25", ""}, {"2", "", "0.5"}});
  t.kit.ResetMemoBuffer();
  t.kit.GridRangeToMemo(0, 0, *source, 2, 2);
  t.kit.CopyMemoToClipboard();
  StringGrid dest;
  dest.SetColCount(3);
  dest.SetRowCount(1);
  // The pasted text is the one just copied, so the round trip must give back every cell, including
  // the degree sign's single byte and the empty cells.
  ASSERT_TRUE(t.kit.PasteClipboardText());
  // The destination starts as one row of three columns; rows grow to the three lines while the
  // width already fits.
  t.kit.MemoToGrid(0, 0, dest);
  EXPECT_EQ(Dump(dest), Dump(*source));
}

TEST(ClipboardText, PasteWithoutTextAsksNothingAndSaysSo) {
  platform::HeadlessSession session;
  Toolkit t;
  t.kit.AddMemoLine("kept");
  // No text on the clipboard: the paste returns false and keeps the buffer's old line.
  EXPECT_FALSE(t.kit.PasteClipboardText());
  EXPECT_EQ(t.kit.MemoLine(0), "kept");
  ASSERT_EQ(session.dialogs.messages.size(), 1u);
  EXPECT_EQ(session.dialogs.messages[0].text, "Unknown format in clipboard");
  EXPECT_EQ(session.dialogs.messages[0].caption, "Quorel");
  EXPECT_EQ(platform::MsgIcon(session.dialogs.messages[0].flags), platform::mbIconInformation);
}

TEST(ClipboardText, MemoToGridClearsTheCoveredRectangleAndKeepsTheColumnCount) {
  Toolkit t;
  t.kit.AddMemoLine("a\t\tc\td");
  t.kit.AddMemoLine("e");
  auto grid = MakeGrid({{"0", "1", "2", "3"}, {"x", "x", "x", "x"}, {"y", "y", "y", "y"}});
  t.kit.MemoToGrid(1, 1, *grid);
  // The first line has four cells from column 1, but the grid keeps its four columns, so "d" is
  // dropped. The block the lines cover, columns 1 to 3 of rows 1 to 2, is cleared first: row 2
  // ends with empty cells where "y" stood. Column 0 stays untouched.
  EXPECT_EQ(Dump(*grid), (Table{{"0", "1", "2", "3"}, {"x", "a", "", "c"}, {"y", "e", "", ""}}));
  // Rows grow to take every line.
  t.kit.MemoToGrid(0, 2, *grid);
  // Writing from row 2 needs rows 2 and 3, so the grid grows by one row.
  EXPECT_EQ(Dump(*grid), (Table{{"0", "1", "2", "3"}, {"x", "a", "", "c"}, {"a", "", "c", "d"}, {"e", "", "", ""}}));
}

// ---------------------------------------------------------------------------------------------
// Structure

struct EditCase {
  const char* what;
  Table before;
  // Each operation returns an int compared with result. The clearing cases return 0 from their
  // lambda to fit this shape.
  std::function<int(StringGrid&)> op;
  int result;
  Table after;
};

TEST(GridStructure, InsertAndDeleteEdgeCases) {
  const Table two{{"T", "U"}, {"a", "b"}};
  const Table four{{"T", "U"}, {"a", "b"}, {"c", "d"}, {"e", "f"}};
  // Deleting a row returns the row count afterwards. A grid of one or two rows keeps its row count
  // and gets an empty last row; four rows shrink to three. An index below 0 or past the end
  // returns -1 and changes nothing. Row insertion never goes above row 1 and appends past the end.
  const std::vector<EditCase> cases = {
      {"delete the only data row", two, [](StringGrid& g) { return quorel::DeleteGridRow(1, g); }, 2,
       {{"T", "U"}, {"", ""}}},
      {"delete row 0 of two rows", two, [](StringGrid& g) { return quorel::DeleteGridRow(0, g); }, 2,
       {{"a", "b"}, {"", ""}}},
      {"delete the only row", {{"T", "U"}}, [](StringGrid& g) { return quorel::DeleteGridRow(0, g); }, 1,
       {{"", ""}}},
      {"delete a middle row", four, [](StringGrid& g) { return quorel::DeleteGridRow(2, g); }, 3,
       {{"T", "U"}, {"a", "b"}, {"e", "f"}}},
      {"delete below 0", two, [](StringGrid& g) { return quorel::DeleteGridRow(-1, g); }, -1, two},
      {"delete past the end", two, [](StringGrid& g) { return quorel::DeleteGridRow(2, g); }, -1, two},
      {"insert at row 0 inserts at 1", two, [](StringGrid& g) { return quorel::InsertGridRow(0, g); }, 3,
       {{"T", "U"}, {"", ""}, {"a", "b"}}},
      {"insert below 0", two, [](StringGrid& g) { return quorel::InsertGridRow(-7, g); }, 3,
       {{"T", "U"}, {"", ""}, {"a", "b"}}},
      {"insert past the end appends", two, [](StringGrid& g) { return quorel::InsertGridRow(99, g); }, 3,
       {{"T", "U"}, {"a", "b"}, {"", ""}}},
      {"insert column below 0", two, [](StringGrid& g) { return quorel::InsertGridColumn(-3, g); }, 2,
       {{"", "T", "U"}, {"", "a", "b"}}},
      {"insert column past the end", two, [](StringGrid& g) { return quorel::InsertGridColumn(9, g); }, 2,
       {{"T", "U", ""}, {"a", "b", ""}}},
      {"insert column in the middle", two, [](StringGrid& g) { return quorel::InsertGridColumn(1, g); }, 2,
       {{"T", "", "U"}, {"a", "", "b"}}},
      {"delete column below 0", two, [](StringGrid& g) { return quorel::DeleteGridColumn(-1, g); }, 0, two},
      {"delete column past the end", two, [](StringGrid& g) { return quorel::DeleteGridColumn(5, g); }, 2,
       {{"T"}, {"a"}}},
      {"delete column 0", two, [](StringGrid& g) { return quorel::DeleteGridColumn(0, g); }, 2,
       {{"U"}, {"b"}}},
      {"delete the only column", {{"T"}, {"a"}}, [](StringGrid& g) { return quorel::DeleteGridColumn(0, g); },
       0, {{""}, {""}}},
      {"clear a rectangle with negative starts", four,
       [](StringGrid& g) { quorel::ClearGridRect(g, -4, 1, 0, -2); return 0; }, 0,
       {{"", "U"}, {"", "b"}, {"c", "d"}, {"e", "f"}}},
      {"clear a rectangle to the last column and row", four,
       [](StringGrid& g) { quorel::ClearGridRect(g, 1, -1, 99, 2); return 0; }, 0,
       {{"T", "U"}, {"a", "b"}, {"c", ""}, {"e", ""}}},
      {"clear nothing when the rows are reversed", four,
       [](StringGrid& g) { quorel::ClearGridRect(g, 0, 1, 1, 2); return 0; }, 0, four},
      {"clear a range from a negative start", four,
       [](StringGrid& g) { quorel::ClearGridRange(-1, -1, g); return 0; }, 0,
       {{"", ""}, {"", ""}, {"", ""}, {"", ""}}},
      {"clear a range", four, [](StringGrid& g) { quorel::ClearGridRange(1, 1, g); return 0; }, 0,
       {{"T", "U"}, {"a", ""}, {"c", ""}, {"e", ""}}},
  };
  // Each case starts from a fresh grid, so no case sees another's edits.
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto grid = MakeGrid(c.before);
    EXPECT_EQ(c.op(*grid), c.result);
    EXPECT_EQ(Dump(*grid), c.after);
  }
}

TEST(GridStructure, DeleteRowKeepsTheLeftVisibleColumn) {
  StringGrid grid;
  grid.SetColCount(20);
  grid.SetRowCount(5);
  grid.SetFixedCols(1);
  grid.SetLeftCol(7);
  ASSERT_EQ(grid.LeftCol(), 7);
  // Deleting row 2 of five leaves four rows without scrolling the view back to the first column.
  EXPECT_EQ(quorel::DeleteGridRow(2, grid), 4);
  EXPECT_EQ(grid.LeftCol(), 7);
}

TEST(GridStructure, CopyAndSwap) {
  Toolkit t;
  auto a = MakeGrid({{"a", "b", "c"}});
  auto b = MakeGrid({{"1"}, {"2"}});
  // A swap exchanges whole grids, sizes included: the one-row grid becomes two rows and the other
  // way round.
  t.kit.SwapGrids(*a, *b);
  EXPECT_EQ(Dump(*a), (Table{{"1"}, {"2"}}));
  EXPECT_EQ(Dump(*b), (Table{{"a", "b", "c"}}));
  quorel::CopyGrid(*b, *a);
  // After CopyGrid both grids hold the same cells and size.
  EXPECT_EQ(Dump(*a), Dump(*b));
}

TEST(GridStructure, GridKeysChangeRowHeightAndFirstColumnWidth) {
  Toolkit t;
  StringGrid grid;
  grid.SetDefaultRowHeight(10);
  grid.SetColWidths(0, 10);
  int key = platform::Key::Up;
  // Alt+Up lowers the default row height by one, from 10 to 9.
  EXPECT_TRUE(t.kit.GridKeyDown(grid, key, platform::ssAlt));
  EXPECT_EQ(grid.DefaultRowHeight(), 9);
  key = platform::Key::Up;
  t.kit.GridKeyDown(grid, key, platform::ssAlt);  // 8 is not above 8
  EXPECT_EQ(grid.DefaultRowHeight(), 9);
  key = platform::Key::Down;
  t.kit.GridKeyDown(grid, key, platform::ssAlt);
  // Alt+Down raises the height by one.
  EXPECT_EQ(grid.DefaultRowHeight(), 10);
  key = platform::Key::Right;
  t.kit.GridKeyDown(grid, key, platform::ssAlt);
  // Alt+Right and Alt+Left widen and narrow only column 0, by one each.
  EXPECT_EQ(grid.ColWidths(0), 11);
  key = platform::Key::Left;
  t.kit.GridKeyDown(grid, key, platform::ssAlt);
  EXPECT_EQ(grid.ColWidths(0), 10);
  key = platform::Key::Left;
  // Without Alt an arrow key is not handled: the result is false and the key is left for the grid.
  EXPECT_FALSE(t.kit.GridKeyDown(grid, key, platform::ssNone));
  EXPECT_EQ(key, platform::Key::Left);
}

// ---------------------------------------------------------------------------------------------
// Sorting

struct SortCase {
  const char* what;
  // Each sort takes the grid and the column to sort on; row 0 stays in place as the header.
  void (*sort)(StringGrid&, int);
  // Column 2 is filled with "o" plus the row number, so whole-row moves can be checked.
  std::vector<std::string> values;  // column 1 of rows 1..
  std::vector<std::string> order;   // column 0 (the original row numbers) afterwards
};

TEST(GridSort, SortTable) {
  const std::vector<SortCase> cases = {
      {"up: text counts as 0", quorel::SortGridDataUp, {"10", "9", "x", "-1"}, {"4", "3", "2", "1"}},
      {"down", quorel::SortGridDataDown, {"10", "9", "x", "-1"}, {"1", "2", "3", "4"}},
      {"up: comma and exponent", quorel::SortGridDataUp, {"2,5", "1E1", " 0.5 ", "-1e-3"},
       {"4", "3", "1", "2"}},
      // Selection sort: rows 1 and 3 hold equal values; the exchange of rows 1 and 4 puts row 1
      // behind row 3.
      {"down: equal values are not kept in order", quorel::SortGridDataDown, {"1", "2", "1", "3"},
       {"4", "2", "3", "1"}},
      {"up: of equal values the uppermost comes first", quorel::SortGridDataUp, {"5", "1", "1"},
       {"2", "3", "1"}},
      {"by name: case-insensitive and stable", quorel::SortGridByName, {"b", "A", "a"}, {"2", "3", "1"}},
      {"by name: a text before the longer texts it begins", quorel::SortGridByName,
       {"ab", "a", "a b", "10", "9"}, {"4", "5", "2", "3", "1"}},
      {"by name: empty cells first", quorel::SortGridByName, {"x", "", "X"}, {"2", "1", "3"}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    Table t{{"Nr", "Value", "Other"}};
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      // Column 0 holds the row's original number, so the order column 0 ends up in is the
      // permutation the sort made.
      t.push_back({std::to_string(i + 1), c.values[i], "o" + std::to_string(i + 1)});
    }
    auto grid = MakeGrid(t);
    c.sort(*grid, 1);
    EXPECT_EQ(grid->Rows(0), (std::vector<std::string>{"Nr", "Value", "Other"}));
    std::vector<std::string> order;
    for (int r = 1; r < grid->RowCount(); ++r) {
      order.push_back(grid->Cells(0, r));
      // The tag in column 2 must still match the row number in column 0.
      EXPECT_EQ(grid->Cells(2, r), "o" + grid->Cells(0, r));  // whole rows move
    }
    EXPECT_EQ(order, c.order);
  }
}

TEST(GridSort, OneDataRowOrAColumnOutsideChangesNothing) {
  const Table one{{"Nr", "v"}, {"1", "x"}};
  const Table three{{"Nr", "v"}, {"1", "3"}, {"2", "1"}};
  for (auto sort : {quorel::SortGridDataDown, quorel::SortGridDataUp, quorel::SortGridByName}) {
    auto g1 = MakeGrid(one);
    // With a single data row there is nothing to reorder.
    sort(*g1, 1);
    EXPECT_EQ(Dump(*g1), one);
    auto g3 = MakeGrid(three);
    // Columns 5 and -1 lie outside the two-column grid, so no sort touches it.
    sort(*g3, 5);
    sort(*g3, -1);
    EXPECT_EQ(Dump(*g3), three);
  }
}

// ---------------------------------------------------------------------------------------------
// Spreadsheet transfer against the recording fake

class ExcelTransfer : public ::testing::Test {
 protected:
  ExcelTransfer() {
    // The raw pointer is kept before ownership moves into the scoped service, which installs the
    // spreadsheet for this test's lifetime.
    auto fake = std::make_unique<platform::RecordingSpreadsheet>();
    xl_ = fake.get();
    scope_ = std::make_unique<platform::ScopedSpreadsheetService>(std::move(fake));
    // Transfer state is reset before and after each test, so no workbook index carries over
    // between tests.
    quorel::ResetExcelTransfer();
  }
  ~ExcelTransfer() override { quorel::ResetExcelTransfer(); }
  // Ids of all logged messages in the order they were logged.
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const auto& m : log_.sink.messages) ids.push_back(m.id);
    return ids;
  }
  platform::HeadlessSession session_;
  quorel::ScopedLogRecorder log_;
  platform::RecordingSpreadsheet* xl_ = nullptr;
  std::unique_ptr<platform::ScopedSpreadsheetService> scope_;
};

TEST_F(ExcelTransfer, NoSpreadsheetProgram) {
  xl_->StartFails = true;
  auto grid = MakeGrid({{"a"}});
  // Each entry gives a grid, a sheet number and a sheet name.
  EXPECT_FALSE(quorel::TransferGridsToExcel({{grid.get(), 1, ""}}, 1));
  // The wait message comes first, then the failure, so the user sees the wait message before being
  // told the start failed.
  EXPECT_EQ(Ids(), (std::vector<int>{1297, 1047}));
  EXPECT_EQ(log_.sink.messages[0].kind, quorel::LoggedMessage::Always);
  EXPECT_EQ(log_.sink.messages[0].text, "Data transfer to MS Excel, please wait");
  EXPECT_EQ(log_.sink.messages[1].text, "MS Excel can not be started!");
  EXPECT_EQ(log_.sink.messages[1].level, 2);
  // Attaching to a running program is tried first; once starting fails, nothing else is called.
  EXPECT_EQ(xl_->Calls, (std::vector<std::string>{"Attach", "Start"}));
  EXPECT_GE(session_.application.pumps, 1);  // the waiting message could show
}

TEST_F(ExcelTransfer, WholeCommandCallSequence) {
  auto grid = MakeGrid({{"T", "x"}, {"1", ""}});
  EXPECT_TRUE(quorel::TransferGridsToExcel({{grid.get(), 1, ""}}, 1));
  // By default attaching fails, so a new program is started. Cells are then written row by row as
  // book, sheet, row and column, counted from 1, with empty cells written too. Finish comes last.
  EXPECT_EQ(xl_->Calls, (std::vector<std::string>{
                            "Attach", "Start", "Visible", "SetVisible 1", "AddWorkbook",
                            "WorkbookCount", "SheetCount 1", "SheetCount 1", "SetCell 1 1 1 1 T",
                            "SetCell 1 1 1 2 x", "SetCell 1 1 2 1 1", "SetCell 1 1 2 2 ", "Finish"}));
  EXPECT_EQ(Ids(), (std::vector<int>{1297, 1373}));
  EXPECT_EQ(log_.sink.messages[1].text, "Data transfer to MS Excel is completed");
}

TEST_F(ExcelTransfer, RunningHiddenInstanceIsReusedAndShown) {
  xl_->AttachFails = false;
  xl_->RunningVisible = false;
  xl_->RunningWorkbooks = 2;
  // With two workbooks already open, the new one gets index 3. The hidden program is made visible
  // and no new one is started.
  EXPECT_EQ(quorel::StartExcel(1), 3);  // the new workbook is the last
  EXPECT_EQ(xl_->CountCalls("Start"), 0);
  EXPECT_EQ(xl_->CountCalls("SetVisible 1"), 1);
  EXPECT_EQ(quorel::ExcelWorkbookIndex(), 3);
  EXPECT_TRUE(log_.sink.messages.empty());

  auto fresh = std::make_unique<platform::RecordingSpreadsheet>();
  fresh->AttachFails = false;
  fresh->RunningVisible = true;
  platform::RecordingSpreadsheet* visible = fresh.get();
  platform::ScopedSpreadsheetService scope(std::move(fresh));
  // On this running program the call again returns workbook 1.
  EXPECT_EQ(quorel::StartExcel(1), 1);
  EXPECT_EQ(visible->CountCalls("SetVisible"), 0);  // a visible instance is left as it is
}

TEST_F(ExcelTransfer, SheetsAreAddedAsNeeded) {
  // The requested nine sheets are made by adding six to the three a new workbook holds.
  EXPECT_EQ(quorel::StartExcel(9), 1);  // a new workbook has 3 sheets: 6 more
  EXPECT_EQ(xl_->CountCalls("AddSheet"), 6);
  EXPECT_EQ(xl_->Books[0].Sheets.size(), 9u);

  auto fake = std::make_unique<platform::RecordingSpreadsheet>();
  platform::RecordingSpreadsheet* three = fake.get();
  platform::ScopedSpreadsheetService scope(std::move(fake));
  ASSERT_EQ(quorel::StartExcel(1), 1);
  auto grid = MakeGrid({{"Nr", "T"}, {"1", "298.15"}});
  // Sheet 5 of a three-sheet book gets one new sheet, number 4, which is named and written, rather
  // than two new ones.
  EXPECT_EQ(quorel::GridToExcel(*grid, 5, "Gas"), 1);  // sheet 5 of 3: one added, sheet 4
  EXPECT_EQ(three->CountCalls("AddSheet"), 1);
  EXPECT_EQ(three->Books[0].Sheets[3].Name, "Gas");
  // CellText takes book, sheet, row and column, counted from 1.
  EXPECT_EQ(three->CellText(1, 4, 1, 1), "Nr");
  EXPECT_EQ(three->CellText(1, 4, 2, 2), "298.15");
}

TEST_F(ExcelTransfer, FailedCellStopsTheGridAndNamesThePosition) {
  ASSERT_EQ(quorel::StartExcel(1), 1);
  auto grid = MakeGrid({{"a", "b", "c"}, {"d", "e", "f"}});
  // FailingCell is the sheet row and column.
  xl_->FailingCell = {1, 2};  // sheet row 1, column 2 = grid cell (1, 0)
  EXPECT_EQ(quorel::GridToExcel(*grid, 1, "Gas"), -1);
  ASSERT_EQ(log_.sink.messages.size(), 1u);
  EXPECT_EQ(log_.sink.messages[0].id, 1053);
  EXPECT_EQ(log_.sink.messages[0].level, 2);
  EXPECT_EQ(log_.sink.messages[0].text, "Error while write in [Book1][Gas][B 1]");
  // The failing cell is the second write; the transfer stops there and reports its position.
  EXPECT_EQ(xl_->CountCalls("SetCell"), 2);  // no cell after the failed one is tried

  // From column 25 on the position is the column number and the row.
  StringGrid wide;
  wide.SetColCount(30);
  wide.SetRowCount(2);
  xl_->FailingCell = {2, 27};
  log_.sink.Clear();
  // An empty sheet name appears as empty brackets in the message.
  EXPECT_EQ(quorel::GridToExcel(wide, 1, ""), -1);
  ASSERT_EQ(log_.sink.messages.size(), 1u);
  EXPECT_EQ(log_.sink.messages[0].text, "Error while write in [Book1][][26;2]");
}

// A transfer whose grid failed, or whose workbook could not be handed to the user, is not
// reported as completed.
TEST_F(ExcelTransfer, FailuresAreNeverReportedAsCompleted) {
  auto grid = MakeGrid({{"a"}});
  // The same recording spreadsheet serves every step below, so each step resets the flag the step
  // before set.
  xl_->FinishFails = true;
  EXPECT_FALSE(quorel::TransferGridsToExcel({{grid.get(), 1, ""}}, 1));
  EXPECT_EQ(Ids(), (std::vector<int>{1297, 1047}));
  EXPECT_NE(log_.sink.messages[1].text.find("cannot open the workbook"), std::string::npos);

  log_.sink.Clear();
  xl_->FinishFails = false;
  xl_->FailingCell = {1, 1};
  EXPECT_FALSE(quorel::TransferGridsToExcel({{grid.get(), 1, ""}}, 1));
  EXPECT_EQ(Ids(), (std::vector<int>{1297, 1053}));

  log_.sink.Clear();
  // {0, 0} matches no cell, since sheet rows and columns start at 1.
  xl_->FailingCell = {0, 0};
  xl_->AddWorkbookFails = true;
  EXPECT_FALSE(quorel::TransferGridsToExcel({{grid.get(), 1, ""}}, 1));
  EXPECT_EQ(Ids(), (std::vector<int>{1297, 1047}));

  // The user declined the workbook (Cancel where to keep it): not completed, and no failure.
  log_.sink.Clear();
  xl_->AddWorkbookFails = false;
  xl_->FinishDeclined = true;
  EXPECT_FALSE(quorel::TransferGridsToExcel({{grid.get(), 1, ""}}, 1));
  // A declined workbook logs nothing after the wait message.
  EXPECT_EQ(Ids(), (std::vector<int>{1297}));
}

TEST_F(ExcelTransfer, PrepareWorkbookKeepsOnlyTheFirstSheet) {
  ASSERT_EQ(quorel::StartExcel(4), 1);
  // Calls are cleared so that only the preparation's calls are counted.
  xl_->Calls.clear();
  quorel::PrepareExcelWorkbook(2);
  EXPECT_EQ(xl_->Books[0].Sheets.size(), 1u);
  // Sheets are deleted from the last one backwards, so the remaining indices stay valid.
  EXPECT_EQ(xl_->CountCalls("DeleteSheet 1 4"), 1);
  EXPECT_EQ(xl_->CountCalls("DeleteSheet 1 2"), 1);
  EXPECT_EQ(xl_->Calls.back(), "SetVisible 1");
  // With only the first sheet left, nothing is deleted.
  quorel::PrepareExcelWorkbook(0);  // the first sheet always stays
  EXPECT_EQ(xl_->Books[0].Sheets.size(), 1u);
  EXPECT_EQ(xl_->CountCalls("DeleteSheet 1 1"), 0);
}

// ---------------------------------------------------------------------------------------------
// One real workbook: GridToExcel's cells arrive in the .xlsx file.

namespace {
using xlsxreading::Unzip;

std::string XmlText(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  // "&amp;" is replaced last, so an escaped "&amp;lt;" ends up as "&lt;" and is not turned into
  // "<" by an earlier pass.
  for (const auto& [from, to] : entities) {
    for (std::size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, std::strlen(from), to);
  }
  return s;
}

// Cell reference -> text of a sheet; numbers (which this transfer never writes) as "#value".
std::map<std::string, std::string> SheetCells(const std::string& sheetXml, const std::string& sstXml) {
  std::vector<std::string> strings;
  // Shared strings are indexed in file order; only items holding a single plain <t> are matched.
  std::regex si("<si><t(?: [^>]*)?>([^<]*)</t></si>");
  for (std::sregex_iterator it(sstXml.begin(), sstXml.end(), si), end; it != end; ++it) {
    strings.push_back(XmlText((*it)[1]));
  }
  std::map<std::string, std::string> cells;
  // Only cells with a <v> value are matched, so a cell without one has no entry in the map.
  std::regex cell("<c r=\"([A-Z]+[0-9]+)\"([^>]*)><v>([^<]*)</v></c>");
  for (std::sregex_iterator it(sheetXml.begin(), sheetXml.end(), cell), end; it != end; ++it) {
    const std::string attrs = (*it)[2];
    const std::string value = (*it)[3];
    // t="s" marks an index into the shared strings; an index outside them shows as "?".
    if (attrs.find("t=\"s\"") != std::string::npos) {
      const std::size_t index = std::stoul(value);
      cells[(*it)[1]] = index < strings.size() ? strings[index] : "?";
    } else {
      cells[(*it)[1]] = "#" + value;
    }
  }
  return cells;
}

std::vector<std::string> SheetNames(const std::string& workbookXml) {
  std::vector<std::string> names;
  std::regex sheet("<sheet name=\"([^\"]*)\"");
  // Sheet names in the order the workbook lists them.
  for (std::sregex_iterator it(workbookXml.begin(), workbookXml.end(), sheet), end; it != end; ++it) {
    names.push_back(XmlText((*it)[1]));
  }
  return names;
}
}  // namespace

TEST(ExcelWorkbook, GridCellsArriveInTheXlsxFile) {
  platform::HeadlessSession session;
  quorel::ScopedLogRecorder log;
  TempDir dir;
  std::vector<std::string> opened;
  // The callback records each path the transfer asks to open and reports success; workbooks are
  // written into the temporary folder.
  platform::ScopedSpreadsheetService scope(std::make_unique<platform::XlsxSpreadsheet>(
      [&](const std::string& path) {
        opened.push_back(path);
        return true;
      },
      dir.path()));
  quorel::ResetExcelTransfer();

  auto gas = MakeGrid({{"Nr", "T [\xB0" "C]", "x"}, {"1", "25", "1.5E-7"}, {"2", " ", "a<b"}});
  auto liquid = MakeGrid({{"Substance", "n"}, {"H2O(l)", "0,25"}});
  // Two grids go to sheets 1 and 2 under their names; the workbook must be opened exactly once.
  ASSERT_TRUE(quorel::TransferGridsToExcel({{gas.get(), 1, "Gas1"}, {liquid.get(), 2, "Liquid1"}}, 2));
  ASSERT_EQ(opened.size(), 1u);
  const std::string& path = opened[0];
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir.path()));

  const std::string workbook = Unzip(path, "xl/workbook.xml");
  ASSERT_FALSE(workbook.empty()) << "unzip could not read " << path;
  EXPECT_EQ(SheetNames(workbook), (std::vector<std::string>{"Gas1", "Liquid1"}));
  const std::string sst = Unzip(path, "xl/sharedStrings.xml");
  const auto sheet1 = SheetCells(Unzip(path, "xl/worksheets/sheet1.xml"), sst);
  // A number is a numeric cell ("#" and its value as stored), any other text is text exactly
  // as the grid holds it (UTF-8 in the file); an empty cell stays empty.
  EXPECT_EQ(sheet1, (std::map<std::string, std::string>{{"A1", "Nr"}, {"B1", "T [\xC2\xB0" "C]"}, {"C1", "x"},
                                                         {"A2", "#1"}, {"B2", "#25"}, {"C2", "#1.5E-07"},
                                                         {"A3", "#2"}, {"C3", "a<b"}}));
  const auto sheet2 = SheetCells(Unzip(path, "xl/worksheets/sheet2.xml"), sst);
  // "0,25" is read with its comma as a decimal point and stored as the number 0.25.
  EXPECT_EQ(sheet2, (std::map<std::string, std::string>{
                        {"A1", "Substance"}, {"B1", "n"}, {"A2", "H2O(l)"}, {"B2", "#0.25"}}));
  EXPECT_FALSE(log.sink.Has(1047));
  EXPECT_TRUE(log.sink.Has(1373));
  // This test has no fixture to reset the transfer state, so it resets it itself.
  quorel::ResetExcelTransfer();
}
