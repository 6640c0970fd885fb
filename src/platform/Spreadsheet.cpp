/*
 * Keeps one process-wide spreadsheet service, made lazily as an XlsxSpreadsheet unless another was
 * installed, and implements the recording fake that tests script and inspect. The fake holds its
 * workbooks in the public Books vector and logs each call, reads included, into Calls before
 * acting. Most writes go through the non-const BookAt, which refuses everything until Attach or
 * Start has connected. CellText reads Books through the const BookAt, so tests can check cells
 * whether or not the fake is connected.
 */
#include "platform/Spreadsheet.h"

namespace platform {

namespace {

// A function-local static, so the slot exists on first use from any translation unit; it stays
// empty until something is installed or first asked for.
std::unique_ptr<Spreadsheet>& InstalledService() {
  static std::unique_ptr<Spreadsheet> service;
  return service;
}

}  // namespace

Spreadsheet& SpreadsheetService() {
  std::unique_ptr<Spreadsheet>& service = InstalledService();
  // An empty slot (never installed, or reset with nullptr) gets a fresh default, so the returned
  // reference is never null; it refers to whatever service is installed at the time of this call.
  if (!service) service = std::make_unique<XlsxSpreadsheet>();
  return *service;
}

std::unique_ptr<Spreadsheet> InstallSpreadsheetService(std::unique_ptr<Spreadsheet> service) {
  // Moving out leaves the slot empty, so a lazily made default is handed to the caller along with
  // its ownership.
  std::unique_ptr<Spreadsheet> previous = std::move(InstalledService());
  InstalledService() = std::move(service);
  return previous;
}

ScopedSpreadsheetService::ScopedSpreadsheetService(std::unique_ptr<Spreadsheet> service)
    : previous_(InstallSpreadsheetService(std::move(service))) {}

ScopedSpreadsheetService::~ScopedSpreadsheetService() {
  // Restores whatever was there before, including an empty slot, in which case the next
  // SpreadsheetService call builds a new default.
  InstallSpreadsheetService(std::move(previous_));
}

// ---------------------------------------------------------------------------------------------

int RecordingSpreadsheet::CountCalls(const std::string& prefix) const {
  int n = 0;
  for (const std::string& call : Calls) {
    // A call shorter than the prefix compares unequal, so it is not counted. A longer one is
    // matched on its start, so "SheetCount 1" also counts "SheetCount 12", and an empty prefix
    // counts every call.
    if (call.compare(0, prefix.size(), prefix) == 0) ++n;
  }
  return n;
}

std::string RecordingSpreadsheet::CellText(int book, int sheet, int row, int col) const {
  const SpreadsheetBook* b = BookAt(book);
  if (b == nullptr || sheet < 1 || sheet > static_cast<int>(b->Sheets.size())) return {};
  const auto& cells = b->Sheets[static_cast<std::size_t>(sheet - 1)].Cells;
  auto it = cells.find({row, col});
  return it == cells.end() ? std::string() : it->second;
}

SpreadsheetBook* RecordingSpreadsheet::BookAt(int book) {
  // Only this overload checks connected_, so mutating calls fail before Attach or Start; the const
  // readers add their own connected_ test where they need one.
  if (!connected_ || book < 1 || book > static_cast<int>(Books.size())) return nullptr;
  return &Books[static_cast<std::size_t>(book - 1)];
}

const SpreadsheetBook* RecordingSpreadsheet::BookAt(int book) const {
  // No connected_ test here, which lets CellText read Books at any time.
  if (book < 1 || book > static_cast<int>(Books.size())) return nullptr;
  return &Books[static_cast<std::size_t>(book - 1)];
}

void RecordingSpreadsheet::NewBook() {
  SpreadsheetBook book;
  // booksMade_ only grows, so names run on as Book1, Book2 ... across Attach and AddWorkbook.
  book.Name = "Book" + std::to_string(++booksMade_);
  for (int i = 1; i <= SheetsPerNewWorkbook; ++i) book.Sheets.push_back({"Sheet" + std::to_string(i), {}, {}});
  Books.push_back(std::move(book));
}

bool RecordingSpreadsheet::Attach() {
  Record("Attach");
  if (AttachFails) return false;
  // A second Attach while connected records the call but leaves visibility and workbooks as they
  // are.
  if (!connected_) {
    connected_ = true;
    visible_ = RunningVisible;
    for (int i = 0; i < RunningWorkbooks; ++i) NewBook();
  }
  return true;
}

bool RecordingSpreadsheet::Start() {
  Record("Start");
  if (StartFails) return false;
  // Start keeps any Books already made and always begins hidden.
  connected_ = true;
  visible_ = false;
  return true;
}

bool RecordingSpreadsheet::Visible() const {
  Record("Visible");
  return connected_ && visible_;
}

void RecordingSpreadsheet::SetVisible(bool visible) {
  Record(std::string("SetVisible ") + (visible ? "1" : "0"));
  if (connected_) visible_ = visible;
}

bool RecordingSpreadsheet::AddWorkbook() {
  Record("AddWorkbook");
  if (!connected_ || AddWorkbookFails) return false;
  NewBook();
  return true;
}

int RecordingSpreadsheet::WorkbookCount() const {
  Record("WorkbookCount");
  return connected_ ? static_cast<int>(Books.size()) : 0;
}

std::string RecordingSpreadsheet::WorkbookName(int book) const {
  Record("WorkbookName " + std::to_string(book));
  const SpreadsheetBook* b = connected_ ? BookAt(book) : nullptr;
  return b ? b->Name : std::string();
}

int RecordingSpreadsheet::SheetCount(int book) const {
  Record("SheetCount " + std::to_string(book));
  const SpreadsheetBook* b = connected_ ? BookAt(book) : nullptr;
  return b ? static_cast<int>(b->Sheets.size()) : 0;
}

bool RecordingSpreadsheet::AddSheet(int book) {
  Record("AddSheet " + std::to_string(book));
  SpreadsheetBook* b = BookAt(book);
  if (b == nullptr) return false;
  // The name comes from the current count, so after deleting the second of three sheets a new
  // sheet is named Sheet3 again.
  b->Sheets.push_back({"Sheet" + std::to_string(b->Sheets.size() + 1), {}, {}});
  return true;
}

bool RecordingSpreadsheet::DeleteSheet(int book, int sheet) {
  Record("DeleteSheet " + std::to_string(book) + " " + std::to_string(sheet));
  SpreadsheetBook* b = BookAt(book);
  // Refuses to remove the only remaining sheet, so a workbook always keeps at least one.
  if (b == nullptr || sheet < 1 || sheet > static_cast<int>(b->Sheets.size()) || b->Sheets.size() < 2) {
    return false;
  }
  b->Sheets.erase(b->Sheets.begin() + (sheet - 1));
  return true;
}

std::string RecordingSpreadsheet::SheetName(int book, int sheet) const {
  Record("SheetName " + std::to_string(book) + " " + std::to_string(sheet));
  const SpreadsheetBook* b = connected_ ? BookAt(book) : nullptr;
  if (b == nullptr || sheet < 1 || sheet > static_cast<int>(b->Sheets.size())) return {};
  return b->Sheets[static_cast<std::size_t>(sheet - 1)].Name;
}

bool RecordingSpreadsheet::SetSheetName(int book, int sheet, const std::string& name) {
  Record("SetSheetName " + std::to_string(book) + " " + std::to_string(sheet) + " " + name);
  SpreadsheetBook* b = BookAt(book);
  if (b == nullptr || sheet < 1 || sheet > static_cast<int>(b->Sheets.size())) return false;
  b->Sheets[static_cast<std::size_t>(sheet - 1)].Name = name;
  return true;
}

bool RecordingSpreadsheet::SetCell(int book, int sheet, int row, int col, const std::string& text) {
  Record("SetCell " + std::to_string(book) + " " + std::to_string(sheet) + " " + std::to_string(row) +
         " " + std::to_string(col) + " " + text);
  SpreadsheetBook* b = BookAt(book);
  if (b == nullptr || sheet < 1 || sheet > static_cast<int>(b->Sheets.size()) || row < 1 || col < 1) {
    return false;
  }
  // Checked only after the bounds test, and rows and columns start at 1, so the default (0, 0)
  // never matches.
  if (FailingCell.first == row && FailingCell.second == col) return false;
  auto& cells = b->Sheets[static_cast<std::size_t>(sheet - 1)].Cells;
  // An empty text removes the cell, which keeps Cells free of empty texts.
  if (text.empty()) {
    cells.erase({row, col});
  } else {
    cells[{row, col}] = text;
  }
  return true;
}

bool RecordingSpreadsheet::Finish(std::string& error) {
  Record("Finish");
  error.clear();
  // FinishFails takes precedence over FinishDeclined; a decline returns false with error left
  // empty.
  if (FinishFails) {
    error = FinishError;
    return false;
  }
  return !FinishDeclined;
}

}  // namespace platform
