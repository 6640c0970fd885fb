/*
 * Keeps workbooks in memory and writes them out as .xlsx files through libxlsxwriter. Start must
 * run first; before it every accessor gives null, false, 0 or an empty string. Books and sheets
 * are numbered from 1. Cells hold text, and a parallel Numbers entry when the cell holds a number.
 * Each edit marks its book Changed. Finish writes each changed book with WriteXlsx into folder_ or
 * a fresh temporary folder. When visible_ is set, it then hands the file to opener_; if that
 * fails, the user picks where to keep the book or drops it.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <xlsxwriter.h>

#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "platform/Spreadsheet.h"
#include "platform/Text.h"

namespace platform {

namespace {

// Only ASCII letters are lowered and other bytes pass unchanged, so sheet names are told apart
// ASCII case-insensitively.
std::string LowerAscii(std::string s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return s;
}

// A sheet name the file format accepts, unique (ASCII case-insensitive) among those taken.
std::string MendSheetName(const std::string& wanted, int position, std::set<std::string>& taken) {
  std::string base = wanted;
  for (char& ch : base) {
    // The ch != '\0' test is needed because strchr would otherwise match the string's own
    // terminator and turn an embedded NUL into '_'.
    if (ch != '\0' && std::strchr("[]:*?/\\", ch) != nullptr) ch = '_';
    if (static_cast<unsigned char>(ch) < 0x20) ch = '_';
  }
  // position counts from 1, so an empty third sheet becomes "Sheet3".
  if (base.empty()) base = "Sheet" + std::to_string(position);
  if (LowerAscii(base) == "history") base += "_";  // reserved by the spreadsheet program
  // One Windows-1252 byte is one character of the name; a name neither starts nor ends with an
  // apostrophe.
  const std::size_t kMax = LXW_SHEETNAME_MAX;
  // s is never empty here, because base is non-empty by this point.
  auto fit = [](std::string s) {
    if (s.front() == '\'') s.front() = '_';
    if (s.back() == '\'') s.back() = '_';
    return s;
  };
  std::string name = fit(base.substr(0, kMax));
  // Example: if "data" is taken, the name becomes "Data (2)", then "Data (3)". Base is cut short
  // first so that base plus suffix still fits within kMax characters.
  for (int n = 2; taken.count(LowerAscii(name)) != 0; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    name = fit(base.substr(0, kMax - suffix.size()) + suffix);
  }
  taken.insert(LowerAscii(name));
  return name;
}

// TMPDIR is used when it is set and non-empty; otherwise "/tmp".
std::string TempRoot() {
  const char* dir = std::getenv("TMPDIR");
  return (dir != nullptr && *dir != '\0') ? std::string(dir) : std::string("/tmp");
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool OpenWithDesktop(const std::string& path) { return ShellOpen(path); }

// ---------------------------------------------------------------------------------------------

XlsxSpreadsheet::XlsxSpreadsheet(DocumentOpener opener, std::string folder)
    : opener_(std::move(opener)), folder_(std::move(folder)) {}

// No outside program is involved: this only reports whether Start has run.
bool XlsxSpreadsheet::Attach() { return connected_; }

// Finish hands written books to opener_ only when visible_ is true, and Start resets it to false.
bool XlsxSpreadsheet::Start() {
  connected_ = true;
  visible_ = false;
  return true;
}

// Book 1 is books_[0]. An index out of range, or any call before Start, gives nullptr.
SpreadsheetBook* XlsxSpreadsheet::Book(int book) {
  if (!connected_ || book < 1 || book > static_cast<int>(books_.size())) return nullptr;
  return &books_[static_cast<std::size_t>(book - 1)];
}

const SpreadsheetBook* XlsxSpreadsheet::Book(int book) const {
  if (!connected_ || book < 1 || book > static_cast<int>(books_.size())) return nullptr;
  return &books_[static_cast<std::size_t>(book - 1)];
}

SpreadsheetSheet* XlsxSpreadsheet::Sheet(int book, int sheet) {
  SpreadsheetBook* b = Book(book);
  if (b == nullptr || sheet < 1 || sheet > static_cast<int>(b->Sheets.size())) return nullptr;
  return &b->Sheets[static_cast<std::size_t>(sheet - 1)];
}

bool XlsxSpreadsheet::AddWorkbook() {
  if (!connected_) return false;
  SpreadsheetBook book;
  // booksMade_ only grows, so names stay distinct even after Finish drops a book. If Book2 is
  // dropped, the next book is still Book3.
  book.Name = "Book" + std::to_string(++booksMade_);
  book.Sheets.push_back({"Sheet1", {}, {}});
  books_.push_back(std::move(book));
  return true;
}

std::string XlsxSpreadsheet::WorkbookName(int book) const {
  const SpreadsheetBook* b = Book(book);
  return b ? b->Name : std::string();
}

int XlsxSpreadsheet::SheetCount(int book) const {
  const SpreadsheetBook* b = Book(book);
  return b ? static_cast<int>(b->Sheets.size()) : 0;
}

bool XlsxSpreadsheet::AddSheet(int book) {
  SpreadsheetBook* b = Book(book);
  if (b == nullptr) return false;
  // After a delete the new name can repeat an existing one. Sheets [Sheet2] plus an add gives a
  // second "Sheet2", which MendSheetName writes as "Sheet2 (2)".
  b->Sheets.push_back({"Sheet" + std::to_string(b->Sheets.size() + 1), {}, {}});
  b->Changed = true;
  return true;
}

bool XlsxSpreadsheet::DeleteSheet(int book, int sheet) {
  SpreadsheetBook* b = Book(book);
  // A workbook keeps at least one sheet.
  if (b == nullptr || sheet < 1 || sheet > static_cast<int>(b->Sheets.size()) || b->Sheets.size() < 2) {
    return false;
  }
  b->Sheets.erase(b->Sheets.begin() + (sheet - 1));
  b->Changed = true;
  return true;
}

std::string XlsxSpreadsheet::SheetName(int book, int sheet) const {
  const SpreadsheetBook* b = Book(book);
  if (b == nullptr || sheet < 1 || sheet > static_cast<int>(b->Sheets.size())) return {};
  return b->Sheets[static_cast<std::size_t>(sheet - 1)].Name;
}

bool XlsxSpreadsheet::SetSheetName(int book, int sheet, const std::string& name) {
  SpreadsheetSheet* s = Sheet(book, sheet);
  if (s == nullptr) return false;
  // The name is stored as given; it is mended only when written.
  s->Name = name;
  Book(book)->Changed = true;
  return true;
}

bool XlsxSpreadsheet::SetCell(int book, int sheet, int row, int col, const std::string& text) {
  SpreadsheetSheet* s = Sheet(book, sheet);
  if (s == nullptr || row < 1 || row > kMaxRows || col < 1 || col > kMaxCols || text.size() > kMaxCellText) {
    return false;
  }
  // Text replaces any number in the cell. Empty text removes the cell altogether.
  s->Numbers.erase({row, col});
  if (text.empty()) {
    s->Cells.erase({row, col});
  } else {
    s->Cells[{row, col}] = text;
  }
  Book(book)->Changed = true;
  return true;
}

bool XlsxSpreadsheet::SetNumber(int book, int sheet, int row, int col, double value, const std::string& text) {
  // SetCell stores the display text and clears any old number; the finite value is recorded after
  // it. WriteXlsx then writes the number, not the text.
  if (!std::isfinite(value) || text.empty() || !SetCell(book, sheet, row, col, text)) return false;
  Sheet(book, sheet)->Numbers[{row, col}] = value;
  return true;
}

bool XlsxSpreadsheet::WriteXlsx(const SpreadsheetBook& book, const std::string& path, std::string& error,
                                const std::function<bool()>& beforeReplace) {
  const std::string native = NativePath(path);
  // The file is built under this name beside the target, so the target changes only through the
  // final rename.
  const std::string temp = native + ".~" + std::to_string(::getpid());
  {
    // Checked here so the reason is ours (the library would only print it).
    const std::size_t slash = native.rfind('/');
    // Examples: "/a.xlsx" gives "/", "a.xlsx" gives ".", "/x/y.xlsx" gives "/x".
    const std::string folder = slash == std::string::npos ? "." : native.substr(0, slash == 0 ? 1 : slash);
    struct stat st {};
    int err = 0;
    if (::stat(folder.c_str(), &st) != 0) {
      err = errno;
    } else if (!S_ISDIR(st.st_mode)) {
      err = ENOTDIR;
    } else if (::access(folder.c_str(), W_OK) != 0) {
      err = errno;
    }
    if (err != 0) {
      error = "Cannot write the workbook \"" + path + "\": " + std::strerror(err);
      return false;
    }
  }
  lxw_workbook* workbook = workbook_new(temp.c_str());
  if (workbook == nullptr) {
    error = "Cannot create the workbook \"" + path + "\"";
    return false;
  }
  std::set<std::string> taken;
  int position = 0;
  for (const SpreadsheetSheet& sheet : book.Sheets) {
    // Sheet names are held as Windows-1252 and converted to UTF-8 for the file.
    const std::string name = Cp1252ToUtf8(MendSheetName(sheet.Name, ++position, taken));
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, name.c_str());
    if (worksheet == nullptr) {
      error = "Cannot add the sheet \"" + sheet.Name + "\" to \"" + path + "\"";
      workbook_close(workbook);
      std::remove(temp.c_str());
      return false;
    }
    for (const auto& [cell, text] : sheet.Cells) {
      // Cell keys count from 1; the library counts rows and columns from 0.
      const auto row = static_cast<lxw_row_t>(cell.first - 1);
      const auto col = static_cast<lxw_col_t>(cell.second - 1);
      const auto number = sheet.Numbers.find(cell);
      const lxw_error rc = number != sheet.Numbers.end()
                               ? worksheet_write_number(worksheet, row, col, number->second, nullptr)
                               : worksheet_write_string(worksheet, row, col, Cp1252ToUtf8(text).c_str(), nullptr);
      if (rc != LXW_NO_ERROR) {
        error = "Cannot write a cell of \"" + path + "\": " + lxw_strerror(rc);
        workbook_close(workbook);
        std::remove(temp.c_str());
        return false;
      }
    }
  }
  // The file is actually produced here, so a failure still leaves a temporary file to remove.
  const lxw_error rc = workbook_close(workbook);
  if (rc != LXW_NO_ERROR) {
    error = "Cannot write the workbook \"" + path + "\": " + lxw_strerror(rc);
    std::remove(temp.c_str());
    return false;
  }
  // beforeReplace runs once the new file is complete and before it replaces the target. If it
  // returns false, the target is untouched and error stays empty.
  if (beforeReplace && !beforeReplace()) {
    error.clear();  // the caller said why
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), native.c_str()) != 0) {
    error = "Cannot write the workbook \"" + path + "\": " + std::strerror(errno);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

// The loop repeats until a write succeeds or the user cancels. On cancel it returns "".
std::string XlsxSpreadsheet::SaveWorkbookElsewhere(const SpreadsheetBook& book) {
  SaveDialog dialog;
  dialog.SetTitle("No program opens the workbook: save it as");
  dialog.SetFilter("Excel Workbook (*.xlsx)|*.xlsx|All Files (*.*)|*.*");
  dialog.SetFileName(book.Name + ".xlsx");
  for (;;) {
    if (!dialog.Execute()) return {};
    std::string path = dialog.FileName();
    // Filter 1 (or none) is the xlsx filter. "Report.XLSX" is kept as is, while "Report" or a name
    // under five characters gets ".xlsx" appended.
    if (dialog.FilterIndex() <= 1 && path.size() >= 5) {
      std::string ext = path.substr(path.size() - 5);
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext != ".xlsx") path += ".xlsx";
    } else if (dialog.FilterIndex() <= 1) {
      path += ".xlsx";
    }
    std::string why;
    if (WriteXlsx(book, path, why)) return path;
    MessageBox(why, "Save Workbook", mbOk | mbIconExclamation);
    // The dialog reopens on the path that just failed.
    dialog.SetFileName(path);
  }
}

bool XlsxSpreadsheet::Finish(std::string& error) {
  error.clear();
  bool ok = true;
  // Only the first failure's reason is kept; later failures only make the result false.
  auto fail = [&](std::string why) {
    if (ok) error = std::move(why);
    ok = false;
  };
  // Without Start there is nothing to write, which counts as success.
  if (!connected_) return true;
  bool declined = false;
  for (SpreadsheetBook& book : books_) {
    if (!book.Changed) continue;
    // The temporary folder is made once and reused for later books. ownFolder_ marks it as ours to
    // remove.
    if (folder_.empty()) {
      std::string pattern = TempRoot() + "/quorel-XXXXXX";
      if (::mkdtemp(pattern.data()) == nullptr) {
        fail("Cannot make a folder for the workbook in \"" + PathFromNative(TempRoot()) + "\": " +
             std::strerror(errno));
        return false;
      }
      folder_ = PathFromNative(pattern);
      ownFolder_ = true;
    }
    // The first path is remembered so that later writes of the book replace the same file.
    if (book.WrittenPath.empty()) book.WrittenPath = folder_ + "/" + book.Name + ".xlsx";
    std::string why;
    if (!WriteXlsx(book, book.WrittenPath, why)) {
      fail(why);
      // The remaining books are still written; the result becomes false.
      continue;
    }
    book.Changed = false;
    if (visible_ && (!opener_ || !opener_(book.WrittenPath))) {
      // No program takes it: the user says where the workbook goes instead of a temporary folder,
      // and nothing of it stays in the temporary folder.
      const std::string kept = SaveWorkbookElsewhere(book);
      if (ownFolder_) {
        std::remove(NativePath(book.WrittenPath).c_str());
        // rmdir fails while other books' files remain there, so folder_ then stays in use for
        // them.
        if (::rmdir(NativePath(folder_).c_str()) == 0) {
          folder_.clear();
          ownFolder_ = false;
        }
        book.WrittenPath.clear();
      }
      if (!kept.empty()) {
        book.WrittenPath = kept;
      } else {
        // The user declined to keep it: the workbook is dropped, and no later command asks for
        // it again.
        book.Sheets.clear();
        book.Name.clear();
        declined = true;
      }
    }
  }
  // Only books cleared just above have empty names, because AddWorkbook always names a book.
  if (declined) std::erase_if(books_, [](const SpreadsheetBook& b) { return b.Name.empty(); });
  // Declined with nothing failed: false without a reason, which is nothing to report.
  return ok && !declined;
}

}  // namespace platform
