// The spreadsheet service: the recording fake that window tests script, and the real one that
// writes a genuine .xlsx workbook (read back here with unzip) and hands it to an opener.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Headless.h"
#include "platform/Spreadsheet.h"
#include "../support/xlsx_reading.h"

namespace platform {
namespace {

using xlsxreading::SheetCells;
using xlsxreading::SheetNames;
using xlsxreading::Unzip;
using xlsxreading::WorkbookSheetCells;

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// The fake

TEST(RecordingSpreadsheet, NoProgramAtAllFailsAttachAndStart) {
  // StartFails makes Start fail, and Attach fails here as well, so no instance exists and
  // AddWorkbook and WorkbookCount fail too. Each call is still recorded in Calls in order, except
  // Connected, which is absent from the expected list.
  RecordingSpreadsheet s;
  s.StartFails = true;
  EXPECT_FALSE(s.Attach());
  EXPECT_FALSE(s.Start());
  EXPECT_FALSE(s.Connected());
  EXPECT_FALSE(s.AddWorkbook());
  EXPECT_EQ(s.WorkbookCount(), 0);
  EXPECT_EQ(s.Calls, (std::vector<std::string>{"Attach", "Start", "AddWorkbook", "WorkbookCount"}));
}

TEST(RecordingSpreadsheet, ARunningInstanceIsFoundWithItsStateAndWorkbooks) {
  RecordingSpreadsheet s;
  s.AttachFails = false;
  s.RunningVisible = false;
  // Attach finds a running instance that already holds two workbooks. AddWorkbook therefore makes
  // the third, named Book3 with three sheets, and Start is never called.
  s.RunningWorkbooks = 2;
  ASSERT_TRUE(s.Attach());
  EXPECT_FALSE(s.Visible());
  s.SetVisible(true);
  EXPECT_TRUE(s.Visible());
  ASSERT_TRUE(s.AddWorkbook());
  EXPECT_EQ(s.WorkbookCount(), 3);
  EXPECT_EQ(s.WorkbookName(3), "Book3");
  EXPECT_EQ(s.SheetCount(3), 3);
  EXPECT_EQ(s.CountCalls("Start"), 0);
}

TEST(RecordingSpreadsheet, RecordsTheTransferAndKeepsTheCells) {
  RecordingSpreadsheet s;
  // With one sheet per new workbook, AddSheet makes sheet 2, which is then renamed and filled.
  s.SheetsPerNewWorkbook = 1;
  ASSERT_FALSE(s.Attach());
  ASSERT_TRUE(s.Start());
  EXPECT_FALSE(s.Visible());  // a started instance is hidden until told
  s.SetVisible(true);
  ASSERT_TRUE(s.AddWorkbook());
  ASSERT_TRUE(s.AddSheet(1));
  ASSERT_TRUE(s.SetSheetName(1, 2, "Gas"));
  // The literal is split so the escape ends at \xB0; written as "\xB0C", the hex escape would also
  // take the C.
  ASSERT_TRUE(s.SetCell(1, 2, 1, 1, "T [\xB0" "C]"));
  ASSERT_TRUE(s.SetCell(1, 2, 2, 1, "25"));
  std::string error;
  ASSERT_TRUE(s.Finish(error));
  // Calls holds each call with its arguments as text, a bool as 1. The expected list holds no
  // entry for the reads CellText and Books made afterwards.
  EXPECT_EQ(s.Calls, (std::vector<std::string>{"Attach", "Start", "Visible", "SetVisible 1",
                                                "AddWorkbook", "AddSheet 1", "SetSheetName 1 2 Gas",
                                                "SetCell 1 2 1 1 T [\xB0" "C]", "SetCell 1 2 2 1 25",
                                                "Finish"}));
  EXPECT_EQ(s.CellText(1, 2, 2, 1), "25");
  // A cell never set reads as empty text.
  EXPECT_EQ(s.CellText(1, 1, 2, 1), "");
  EXPECT_EQ(s.Books[0].Sheets[1].Name, "Gas");
}

TEST(RecordingSpreadsheet, ScriptedFailures) {
  RecordingSpreadsheet s;
  // FailingCell is row 3, column 2: that cell fails while its neighbour in column 1 succeeds. Rows
  // start at 1, so row 0 fails, and sheet 4 fails because a new workbook here has three sheets.
  s.FailingCell = {3, 2};
  s.FinishFails = true;
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.AddWorkbook());
  EXPECT_TRUE(s.SetCell(1, 1, 3, 1, "a"));
  EXPECT_FALSE(s.SetCell(1, 1, 3, 2, "b"));
  EXPECT_FALSE(s.SetCell(1, 4, 1, 1, "no such sheet"));
  EXPECT_FALSE(s.SetCell(1, 1, 0, 1, "row 0"));
  // Deleting down to one sheet works; the last one stays.
  EXPECT_TRUE(s.DeleteSheet(1, 3));
  EXPECT_TRUE(s.DeleteSheet(1, 2));
  EXPECT_FALSE(s.DeleteSheet(1, 1));
  EXPECT_EQ(s.SheetCount(1), 1);
  std::string error;
  // A scripted Finish failure reports FinishFails' text FinishError through the error argument.
  EXPECT_FALSE(s.Finish(error));
  EXPECT_EQ(error, s.FinishError);
}

TEST(SpreadsheetService, DefaultsToXlsxAndTakesAnInstalledOne) {
  // With nothing installed, the service is an XlsxSpreadsheet. ScopedSpreadsheetService installs
  // the fake for its scope only, and the check after the block shows the default returns.
  EXPECT_NE(dynamic_cast<XlsxSpreadsheet*>(&SpreadsheetService()), nullptr);
  {
    auto fake = std::make_unique<RecordingSpreadsheet>();
    RecordingSpreadsheet* raw = fake.get();
    ScopedSpreadsheetService scope(std::move(fake));
    EXPECT_EQ(&SpreadsheetService(), raw);
    SpreadsheetService().Attach();
    EXPECT_EQ(raw->Calls, std::vector<std::string>{"Attach"});
  }
  EXPECT_NE(dynamic_cast<XlsxSpreadsheet*>(&SpreadsheetService()), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The real one

class XlsxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp needs the trailing XXXXXX and replaces it in place; data() gives a writable buffer
    // since C++17.
    std::string pattern = std::string(QUOREL_BUILD_DIR) + "/xlsx-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failing removal from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  // An opener that records instead of opening.
  DocumentOpener Recorder(bool answer = true) {
    // The opener captures this, so it must not outlive the fixture. It records each path and
    // reports answer as the result of opening.
    return [this, answer](const std::string& path) {
      opened_.push_back(path);
      return answer;
    };
  }
  std::string dir_;
  std::vector<std::string> opened_;
};

TEST_F(XlsxTest, ModelFollowsTheAutomationRules) {
  XlsxSpreadsheet s(Recorder(), dir_);
  // Before the first Start nothing runs, so Attach fails and AddWorkbook has no instance to add
  // to.
  EXPECT_FALSE(s.Attach());  // nothing running before the first start
  EXPECT_FALSE(s.AddWorkbook());
  ASSERT_TRUE(s.Start());
  EXPECT_TRUE(s.Attach());  // the started one stays for later transfers
  EXPECT_FALSE(s.Visible());
  ASSERT_TRUE(s.AddWorkbook());
  EXPECT_EQ(s.WorkbookCount(), 1);
  EXPECT_EQ(s.WorkbookName(1), "Book1");
  EXPECT_EQ(s.SheetCount(1), 1);
  EXPECT_EQ(s.SheetName(1, 1), "Sheet1");
  ASSERT_TRUE(s.AddSheet(1));
  EXPECT_EQ(s.SheetName(1, 2), "Sheet2");
  // Workbook 2 does not exist: its sheet count reads 0 and adding a sheet to it fails.
  EXPECT_EQ(s.SheetCount(2), 0);
  EXPECT_FALSE(s.AddSheet(2));
  // Cells outside the sheet's limits fail, so the transfer can report them.
  EXPECT_FALSE(s.SetCell(1, 1, 0, 1, "x"));
  // One past each limit fails, while a cell exactly at kMaxRows by kMaxCols succeeds.
  EXPECT_FALSE(s.SetCell(1, 1, 1, XlsxSpreadsheet::kMaxCols + 1, "x"));
  EXPECT_FALSE(s.SetCell(1, 1, XlsxSpreadsheet::kMaxRows + 1, 1, "x"));
  EXPECT_FALSE(s.SetCell(1, 1, 1, 1, std::string(XlsxSpreadsheet::kMaxCellText + 1, 'a')));
  EXPECT_FALSE(s.SetCell(1, 3, 1, 1, "no such sheet"));
  EXPECT_TRUE(s.SetCell(1, 1, XlsxSpreadsheet::kMaxRows, XlsxSpreadsheet::kMaxCols, "corner"));
  // Deleting sheet 1 moves Sheet2 to position 1; a lone sheet cannot be deleted.
  EXPECT_TRUE(s.DeleteSheet(1, 1));
  EXPECT_FALSE(s.DeleteSheet(1, 1));  // the last sheet stays
  EXPECT_EQ(s.SheetName(1, 1), "Sheet2");
}

TEST_F(XlsxTest, WritesAGenuineWorkbookWithSheetsInOrderAndTextCells) {
  XlsxSpreadsheet s(Recorder(), dir_);
  ASSERT_TRUE(s.Start());
  s.SetVisible(true);
  ASSERT_TRUE(s.AddWorkbook());
  ASSERT_TRUE(s.AddSheet(1));
  ASSERT_TRUE(s.SetSheetName(1, 1, "Gas"));
  // In the written workbook the brackets become underscores and the byte \xB0 becomes UTF-8 C2 B0,
  // as the sheet names read back below show.
  ASSERT_TRUE(s.SetSheetName(1, 2, "T [\xB0" "C]"));  // '[' and ']' are not allowed in names
  ASSERT_TRUE(s.SetCell(1, 1, 1, 1, "Name"));
  ASSERT_TRUE(s.SetCell(1, 1, 1, 2, "T [\xB0" "C]"));
  ASSERT_TRUE(s.SetCell(1, 1, 2, 1, "H2O(g)"));
  ASSERT_TRUE(s.SetCell(1, 1, 2, 2, "1.5E-7"));  // numbers stay text
  // The cells read back keep XML escaping, so this text is expected as "a &lt; b &amp; c".
  ASSERT_TRUE(s.SetCell(1, 1, 3, 2, "a < b & c"));
  ASSERT_TRUE(s.SetCell(1, 1, 3, 3, ""));         // an empty text leaves no cell
  // Column 27 is AA: A to Z take 1 to 26.
  ASSERT_TRUE(s.SetCell(1, 2, 1, 27, "AA1"));

  std::string error;
  ASSERT_TRUE(s.Finish(error)) << error;
  ASSERT_EQ(opened_.size(), 1u);
  const std::string path = opened_[0];
  // The file is named after the workbook, inside the folder given to the constructor.
  EXPECT_EQ(path, dir_ + "/Book1.xlsx");
  ASSERT_TRUE(fs::exists(path));
  // Exactly one entry means the write leaves no temporary file beside the workbook.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left

  const std::string workbook = Unzip(path, "xl/workbook.xml");
  ASSERT_FALSE(workbook.empty()) << "unzip could not read " << path;
  EXPECT_EQ(SheetNames(workbook), (std::vector<std::string>{"Gas", "T _\xC2\xB0" "C_"}));

  const std::string sst = Unzip(path, "xl/sharedStrings.xml");
  EXPECT_NE(sst.find("T [\xC2\xB0" "C]"), std::string::npos);  // "°" as UTF-8
  const auto sheet1 = SheetCells(Unzip(path, "xl/worksheets/sheet1.xml"), sst);
  EXPECT_EQ(sheet1, (std::map<std::string, std::string>{{"A1", "Name"},
                                                        {"B1", "T [\xC2\xB0" "C]"},
                                                        {"A2", "H2O(g)"},
                                                        {"B2", "1.5E-7"},
                                                        {"B3", "a &lt; b &amp; c"}}));
  const auto sheet2 = SheetCells(Unzip(path, "xl/worksheets/sheet2.xml"), sst);
  EXPECT_EQ(sheet2, (std::map<std::string, std::string>{{"AA1", "AA1"}}));

  // Nothing changed since: nothing is written or opened again. A later transfer into a new
  // workbook of the same instance gets its own file.
  ASSERT_TRUE(s.Finish(error));
  EXPECT_EQ(opened_.size(), 1u);
  // The started instance stays attachable after Finish; its next workbook is Book2 and gets a file
  // of its own.
  ASSERT_TRUE(s.Attach());
  ASSERT_TRUE(s.AddWorkbook());
  ASSERT_TRUE(s.SetCell(2, 1, 1, 1, "second"));
  ASSERT_TRUE(s.Finish(error)) << error;
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1], dir_ + "/Book2.xlsx");
}

TEST_F(XlsxTest, SheetNamesAreMendedIntoValidUniqueNames) {
  SpreadsheetBook book;
  book.Name = "Book1";
  // Each sheet is a name followed by two empty members. Expected mending: '/' becomes '_'. "A/B"
  // then clashes with "a_b" regardless of case and gets " (2)". The empty name becomes Sheet3
  // after its position. 40 x's are cut to 31, and the second copy is cut to 27 so that 27 + 4
  // characters of " (2)" still fit in 31.
  book.Sheets = {{"a/b", {}, {}},
                 {"A/B", {}, {}},
                 {"", {}, {}},
                 {std::string(40, 'x'), {}, {}},
                 {std::string(40, 'x'), {}, {}},
                 {"'quoted'", {}, {}}};
  const std::string path = dir_ + "/names.xlsx";
  std::string error;
  // WriteXlsx is static: it writes a book straight to a path without any instance.
  ASSERT_TRUE(XlsxSpreadsheet::WriteXlsx(book, path, error)) << error;
  EXPECT_EQ(SheetNames(Unzip(path, "xl/workbook.xml")),
            (std::vector<std::string>{"a_b", "A_B (2)", "Sheet3", std::string(31, 'x'),
                                      std::string(27, 'x') + " (2)", "_quoted_"}));
}

TEST_F(XlsxTest, FailuresToWriteOrOpenAreReturned) {
  {
    // The folder does not exist, so the write fails. The error names the file, and the opener is
    // never called.
    XlsxSpreadsheet s(Recorder(), dir_ + "/missing/folder");
    ASSERT_TRUE(s.Start());
    s.SetVisible(true);
    ASSERT_TRUE(s.AddWorkbook());
    ASSERT_TRUE(s.SetCell(1, 1, 1, 1, "x"));
    std::string error;
    EXPECT_FALSE(s.Finish(error));
    EXPECT_NE(error.find("Book1.xlsx"), std::string::npos) << error;
    EXPECT_TRUE(opened_.empty());
  }
  {
    // No program opens it and the user cancels the question where to keep it: declined, which
    // is no failure (no reason), and the workbook is dropped, so no later command asks for it.
    HeadlessSession session;
    XlsxSpreadsheet s(Recorder(false), dir_);
    ASSERT_TRUE(s.Start());
    s.SetVisible(true);
    ASSERT_TRUE(s.AddWorkbook());
    // The error starts as "before" to show that a declined Finish clears it.
    std::string error = "before";
    EXPECT_FALSE(s.Finish(error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(session.dialogs.file_requests.size(), 1u);
    EXPECT_EQ(s.WorkbookCount(), 0);
    // The declined workbook was dropped, so this Finish has nothing to write and asks nothing.
    EXPECT_TRUE(s.Finish(error)) << error;
    EXPECT_EQ(session.dialogs.file_requests.size(), 1u);
  }
}

TEST_F(XlsxTest, AWorkbookThatNoProgramOpensIsSavedWhereTheUserSays) {
  HeadlessSession session;
  XlsxSpreadsheet s(Recorder(false), dir_ + "/temporary");
  fs::create_directories(dir_ + "/temporary");
  ASSERT_TRUE(s.Start());
  s.SetVisible(true);
  ASSERT_TRUE(s.AddWorkbook());
  // Unlike text from SetCell, the number is read back as "#2.5".
  ASSERT_TRUE(s.SetNumber(1, 1, 1, 1, 2.5, "2.5"));
  // A first choice that cannot be written is said, and asked again.
  session.dialogs.QueueFileName(dir_ + "/no/such/folder/kept", 1);
  session.dialogs.QueueFileName(dir_ + "/kept", 1);
  std::string error;
  EXPECT_TRUE(s.Finish(error)) << error;
  ASSERT_EQ(session.dialogs.file_requests.size(), 2u);
  EXPECT_EQ(session.dialogs.file_requests[0].DialogKind, FileDialogKind::Save);
  EXPECT_EQ(session.dialogs.file_requests[0].FileName, "Book1.xlsx");
  // Filter pairs a description with a pattern, separated by '|'.
  EXPECT_EQ(session.dialogs.file_requests[0].Filter, "Excel Workbook (*.xlsx)|*.xlsx|All Files (*.*)|*.*");
  ASSERT_EQ(session.dialogs.messages.size(), 1u);
  EXPECT_EQ(s.Books()[0].WrittenPath, dir_ + "/kept.xlsx");
  EXPECT_EQ(WorkbookSheetCells(dir_ + "/kept.xlsx", 1), (std::map<std::string, std::string>{{"A1", "#2.5"}}));
}

// No program opens the workbook: whether the user keeps it elsewhere or cancels, nothing of it
// stays in the temporary folder (a later transfer makes a folder of its own again).
TEST_F(XlsxTest, AWorkbookNoProgramOpensLeavesNothingInTheTemporaryFolder) {
  // Built without a folder, the instance makes its folder under TMPDIR, so TMPDIR is pointed into
  // dir_ and restored at the end.
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  const std::string temp = dir_ + "/tmp";
  fs::create_directories(temp);
  setenv("TMPDIR", temp.c_str(), 1);
  HeadlessSession session;
  XlsxSpreadsheet s(Recorder(false));
  ASSERT_TRUE(s.Start());
  s.SetVisible(true);
  ASSERT_TRUE(s.AddWorkbook());
  ASSERT_TRUE(s.SetCell(1, 1, 1, 1, "x"));
  session.dialogs.QueueFileName(dir_ + "/kept.xlsx", 1);
  std::string error;
  EXPECT_TRUE(s.Finish(error)) << error;
  ASSERT_EQ(opened_.size(), 1u);
  // The opener still got the temporary Book1.xlsx. After the copy was kept elsewhere, that file
  // and its folder are gone and Folder is empty.
  EXPECT_EQ(fs::path(opened_[0]).filename(), "Book1.xlsx");
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_FALSE(fs::exists(opened_[0]));
  EXPECT_TRUE(s.Folder().empty());
  EXPECT_EQ(s.Books()[0].WrittenPath, dir_ + "/kept.xlsx");
  EXPECT_EQ(WorkbookSheetCells(dir_ + "/kept.xlsx", 1), (std::map<std::string, std::string>{{"A1", "x"}}));
  // The next one is cancelled: nothing is kept, nowhere, and nothing is left to ask for.
  ASSERT_TRUE(s.AddWorkbook());
  session.dialogs.QueueFileCancel();
  EXPECT_FALSE(s.Finish(error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(opened_.size(), 2u);
  EXPECT_TRUE(fs::is_empty(temp));
  EXPECT_EQ(s.WorkbookCount(), 1);
  EXPECT_EQ(s.WorkbookName(1), "Book1");
  // A third workbook asks for itself alone.
  ASSERT_TRUE(s.AddWorkbook());
  EXPECT_EQ(s.WorkbookName(2), "Book3");
  session.dialogs.QueueFileCancel();
  EXPECT_FALSE(s.Finish(error));
  EXPECT_EQ(session.dialogs.file_requests.size(), 3u);
  EXPECT_EQ(session.dialogs.file_requests[2].FileName, "Book3.xlsx");
  EXPECT_TRUE(fs::is_empty(temp));
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
}

TEST_F(XlsxTest, HiddenApplicationWritesWithoutOpeningAndMakesItsOwnFolder) {
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  // Without SetVisible the instance stays hidden. Finish writes the file but calls no opener, and
  // Folder is a new directory directly under TMPDIR.
  setenv("TMPDIR", dir_.c_str(), 1);
  XlsxSpreadsheet s(Recorder());
  ASSERT_TRUE(s.Start());
  ASSERT_TRUE(s.AddWorkbook());
  std::string error;
  EXPECT_TRUE(s.Finish(error)) << error;
  if (old) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  EXPECT_TRUE(opened_.empty());
  ASSERT_FALSE(s.Folder().empty());
  EXPECT_EQ(fs::path(s.Folder()).parent_path(), fs::path(dir_));
  EXPECT_TRUE(fs::exists(s.Folder() + "/Book1.xlsx"));
}

}  // namespace
}  // namespace platform
