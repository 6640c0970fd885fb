/*
 * Keeps a settings text file of "[section]" headers and "key=value" lines as a cache of lines,
 * lets callers work on one section at a time, and writes the file back with the old version kept
 * as a backup. OpenSettingsFile fills fileLines_, rereading only when the file's name, stamp or
 * size changed. SelectSection copies one section into sectionLines_, GetKeyValue and SetKeyValue
 * work on that copy, and WriteSection splices it back into fileLines_, so the same name must be
 * selected before it is written. SaveSettingsFile then joins the lines and replaces the file. The
 * font, window placement and grid helpers each follow that select, set and write order, and the
 * settings window owns the store that SettingsStore hands out.
 */
#include "shared/AplStgs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Services.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "shared/AplMsg.h"
#include "shared/PTools.h"

namespace quorel {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Text form

std::string_view SettingsTrimView(std::string_view text) {
  // Every byte up to 32 counts as blank (space, TAB, CR and the other controls); the unsigned cast
  // keeps bytes of 128 and above as text. Example: "  a=1\t" gives "a=1"; an all-blank line gives
  // an empty view.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return text.substr(b, e - b);
}

std::string SettingsTrim(std::string_view text) { return std::string(SettingsTrimView(text)); }

// A line that ends a section, for reading and for rewriting alike: trimmed, it begins with "["
// and holds a "]". The writer indents every line of a section but its header by two blanks, so
// an indented line counts only when it is a whole "[...]": a note such as "  [1] see below" or
// a grid row "  \t[2]\t1.5" stays in its section, and so does "[note". A line holding a TAB is
// a grid row, never a header: its cells are joined by TABs and a cell may begin like a header
// ("\t\t\t\t\t[1]", "[Memo] note\t1", "[x]\t\t"), while headers never hold one.
bool IsSectionHeaderLine(std::string_view line) {
  if (line.find('\t') != std::string_view::npos) return false;
  const std::string_view t = SettingsTrimView(line);
  if (t.size() < 2 || t.front() != '[' || t.find(']', 1) == std::string_view::npos) return false;
  const bool indented = line.size() >= 2 && line[0] == ' ' && line[1] == ' ';
  // Examples: "[A] x" at the left edge is a header; "  [1] see below" is indented and does not end
  // in "]", so it is not; "[]" passes with its two characters.
  return !indented || t.back() == ']';
}

std::vector<std::string> SplitSettingsLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Each line is made at its own size (a line built up char by char would hold up to twice
    // its length).
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    if (end > pos) lines.emplace_back(bytes.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

std::string JoinSettingsLines(const std::vector<std::string>& lines) {
  std::string out;
  size_t size = 0;
  // Each line is followed by CR and LF, two bytes.
  for (const auto& l : lines) size += l.size() + 2;
  out.reserve(size);
  for (const auto& l : lines) {
    // A line break inside a line (a pasted cell, a value) would split it when read again.
    for (char c : l) out += (c == '\r' || c == '\n') ? ' ' : c;
    out += "\r\n";
  }
  return out;
}

namespace {
// Index of the dot that starts the extension, npos when there is none.
size_t ExtensionDot(std::string_view path) {
  // The last dot, slash, backslash or colon decides: "dir.x/file" ends at the slash and has no
  // extension, "a.b" gives index 1.
  size_t dot = path.find_last_of(".\\/:");
  if (dot == std::string_view::npos || path[dot] != '.') return std::string_view::npos;
  return dot;
}

std::int64_t FileSize(const fs::path& native) {
  std::error_code ec;
  auto n = fs::file_size(native, ec);
  // -1 stands for an unreadable size.
  return ec ? -1 : static_cast<std::int64_t>(n);
}

// The line opens the section of this header ("[" + name + "]"): trimmed it begins with the
// header, and it is a line that would end the section before it. A grid row or note whose text
// begins like a header ("\t[Memo]\t", "  [1] see below") stays a line of its own section.
bool StartsSection(std::string_view line, std::string_view header) {
  return IsSectionHeaderLine(line) && SettingsTrimView(line).starts_with(header);
}

// The value of "key=value" when the trimmed line begins with key + "=".
bool MatchKey(std::string_view line, std::string_view key, std::string* value) {
  const std::string_view t = SettingsTrimView(line);
  // The key must be followed directly by "=": key "Left" does not match "LeftX=5" or "Left =5".
  // The value keeps blanks after "=" but not at the line's end: "  Top= 7 " gives " 7".
  if (t.size() < key.size() + 1 || t.compare(0, key.size(), key) != 0 || t[key.size()] != '=') return false;
  if (value) *value = std::string(t.substr(key.size() + 1));
  return true;
}
}  // namespace

std::string BackupFileName(std::string_view path) {
  size_t dot = ExtensionDot(path);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : path.substr(dot);
  std::string stem(dot == std::string_view::npos ? path : path.substr(0, dot));
  // "a.cfg" becomes "a.~cfg"; "a" and "a." both become "a.~".
  if (ext.size() < 2) return stem + ".~";
  return stem + ".~" + std::string(ext.substr(1));
}

std::int64_t FileAge(const std::string& path) {
  // A stamp of 0 or below becomes 0, which OpenSettingsFile treats as a failed read and which
  // never matches its cache check.
  if (path.empty()) return 0;
  std::int64_t stamp = platform::FileStamp(path);
  return stamp > 0 ? stamp : 0;
}

std::string GridColumnKey(int column) {
  // Columns 0 to 9 get two digits ("CW00".."CW09"), later ones their plain number ("CW10").
  return column <= 9 ? "CW0" + std::to_string(column) : "CW" + std::to_string(column);
}

// ---------------------------------------------------------------------------------------------
// Store: files and cache

SettingsReader::SettingsReader() : selectedSection_("\t") {}

// The name "~" and size -1 with age 0 make sure the next OpenSettingsFile rereads whatever path it
// is given.
void SettingsReader::ResetSettingsCache() {
  fileLines_.clear();
  sectionLines_.clear();
  cachedFileName_ = "~";
  selectedSection_ = "~";
  cachedFileAge_ = 0;
  cachedFileSize_ = -1;
  readFailed_ = false;
  endsInsideLine_ = false;
  cutLine_.clear();
}

int SettingsReader::OpenSettingsFile(const std::string& path) {
  // While WritingMark is set nothing is read: only the file already cached counts as open.
  if (WritingMark) return path == cachedFileName_ ? 1 : -1;
  std::error_code ec;
  const fs::path native(platform::NativePath(path));
  // An error while checking counts as a missing file.
  if (path.empty() || !fs::exists(native, ec)) {
    // Nothing stored: start the file from nothing, so that no lines of the file cached before
    // are saved under this name.
    fileLines_.clear();
    sectionLines_.clear();
    selectedSection_.clear();
    cachedFileName_ = path;
    cachedFileAge_ = 0;
    readFailed_ = false;
    endsInsideLine_ = false;
    cutLine_.clear();
    return 0;
  }
  std::int64_t age = FileAge(path);
  std::int64_t size = FileSize(native);
  // A cache hit returns without touching sectionLines_ or the selected section, so a section
  // selected before stays selected.
  if (path == cachedFileName_ && cachedFileAge_ > 0 && age == cachedFileAge_ && size == cachedFileSize_) return 1;

  fileLines_.clear();
  sectionLines_.clear();
  // An empty selected name never takes SelectSection's early return, so the next selection is
  // rebuilt from the new lines.
  selectedSection_.clear();
  cachedFileAge_ = age;
  cachedFileSize_ = size;
  cachedFileName_ = path;
  readFailed_ = false;
  endsInsideLine_ = false;
  cutLine_.clear();

  std::string bytes;
  const bool ok = platform::ReadWholeFile(path, bytes);
  // A stamp of 0 counts as a failure even when the bytes were read.
  if (!ok || age == 0) {
    // The next open tries again; until then nothing may be saved over the file.
    cachedFileAge_ = 0;
    readFailed_ = true;
    PostLogMessage(LevelError, 241, path + " can not be open !");
    return -1;
  }
  fileLines_ = SplitSettingsLines(bytes);
  // When the last byte is not a line break, the last line is moved out of fileLines_ into
  // cutLine_, so it is neither read as a key nor written back by a save; the system settings file
  // and ".ref" files keep it as an ordinary line.
  endsInsideLine_ = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r';
  const bool readWhole = path == SystemSettingsFile || LowerExtension(path) == ".ref";
  if (endsInsideLine_ && !readWhole && !fileLines_.empty()) {
    // Moved out and trimmed where it is: the line may be most of the file.
    std::string& last = fileLines_.back();
    const std::string_view t = SettingsTrimView(last);
    // The offsets are taken before the move, since the view points into the string the move
    // empties; erasing the tail first keeps from valid. Example "  a=1 ": from 2, count 3,
    // erase(5) leaves "  a=1", erase(0, 2) leaves "a=1".
    const std::size_t from = std::size_t(t.data() - last.data()), count = t.size();
    cutLine_ = std::move(last);
    fileLines_.pop_back();
    cutLine_.erase(from + count);
    cutLine_.erase(0, from);
  }
  // With the flag cleared, CutShortSection reports nothing for these files.
  if (readWhole) endsInsideLine_ = false;
  return 1;
}

// Gives the name of the last header left in fileLines_, the section the cut line ended in: lines
// "[A]", "x=1", "[B] note" give "B". Empty when no line was cut or no header exists.
std::string SettingsReader::CutShortSection() const {
  if (!endsInsideLine_) return {};
  for (auto line = fileLines_.rbegin(); line != fileLines_.rend(); ++line) {
    if (!IsSectionHeaderLine(*line)) continue;
    const std::string t = SettingsTrim(*line);
    return t.substr(1, t.find(']', 1) - 1);
  }
  return {};
}

std::string SettingsReader::CutLineKey() const {
  // The trimmed text before the first "="; without any "=" the whole trimmed line.
  return SettingsTrim(std::string_view(cutLine_).substr(0, cutLine_.find('=')));
}

bool SettingsReader::BackupFile(const std::string& path) const {
  // With backups switched off or no old file there is nothing to keep, which counts as success.
  if (NoBackupFlag) return true;
  if (!platform::FileExists(path)) return true;
  const std::string backup = BackupFileName(path);
  std::string copyReason, reason;
  switch (platform::BackUpFile(path, backup, &copyReason, &reason)) {
    case platform::BackupResult::Copied:
      // A success clears a failure recorded earlier for the same path.
      if (failedBackup_ == path) failedBackup_.clear();
      return true;
    case platform::BackupResult::Linked:
      // No room for a copy: the old file itself is kept under the backup name.
      PostLogMessage(LevelError, 241, backup + " can not be saved ! (" + copyReason + "); " + path +
                                          " is kept under that name");
      if (failedBackup_ == path) failedBackup_.clear();
      return true;
    case platform::BackupResult::Failed:
      break;
  }
  PostLogMessage(LevelError, 241, backup + " can not be saved ! (" + copyReason + "; " + reason + ")");
  // The path is remembered so that the next SaveSettingsFile of it is refused.
  failedBackup_ = path;
  return false;
}

bool ReplaceFileContents(const std::string& path, const std::string& bytes) {
  return platform::SaveFileContents(path, bytes);
}

bool SettingsReader::ReplaceWithBackup(const std::string& path, std::string_view bytes) const {
  bool backupFailed = false;
  // The callback runs BackupFile and returns whether it worked; a false result is kept in
  // backupFailed.
  const bool saved = platform::SaveFileContents(path, bytes, nullptr, [&] {
    backupFailed = !BackupFile(path);
    return !backupFailed;
  });
  if (backupFailed) failedBackup_.clear();  // it ended this save, not a later one
  return saved;
}

int SettingsReader::SaveSettingsFile(const std::string& path) {
  // Never over a file whose read failed (its lines are not in the cache), never over a
  // read-only file, and never without the old version kept as the backup.
  const bool backupFailed = failedBackup_ == path;  // an earlier BackupFile of this save failed
  // Cleared before the attempt, so a recorded failure blocks one save only.
  failedBackup_.clear();
  const bool refused = (readFailed_ && path == cachedFileName_) || platform::IsReadOnlyFile(path) || backupFailed;
  if (refused || !ReplaceWithBackup(path, JoinSettingsLines(fileLines_))) {
    PostLogMessage(LevelError, 241, path + " can not be saved !");
    return -1;
  }
  // The cache now holds exactly what the file holds.
  cachedFileName_ = path;
  // Stamp and size are read again so that the next OpenSettingsFile of this path is a cache hit
  // instead of a reread.
  cachedFileAge_ = FileAge(path);
  cachedFileSize_ = FileSize(fs::path(platform::NativePath(path)));
  readFailed_ = false;
  endsInsideLine_ = false;
  cutLine_.clear();
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Store: sections and keys

int SettingsReader::SelectSection(const std::string& name) {
  // The unnamed section (empty name) never takes this shortcut and is copied again each time.
  if (!name.empty() && name == selectedSection_) return 1;
  selectedSection_ = name;
  sectionLines_.clear();
  const std::string header = "[" + name + "]";
  // "*" copies the whole file, an empty name the lines before the first header, and any other name
  // searches for its header, which may be followed by text ("[A] note" opens A).
  enum { CopyAll, Copying, Searching } state = name == "*" ? CopyAll : name.empty() ? Copying : Searching;
  for (const auto& line : fileLines_) {
    // This test runs before the switch below, so a named section's own header is copied and
    // copying stops at the next header.
    if (state == Copying && IsSectionHeaderLine(line)) return static_cast<int>(sectionLines_.size());
    if (state == Searching && StartsSection(line, header)) state = Copying;
    if (state != Searching) sectionLines_.push_back(line);
  }
  if (state != Searching) return static_cast<int>(sectionLines_.size());
  // Not found: the copy holds only the new header, so SetKeyValue followed by WriteSection appends
  // a new section; the 0 makes readers such as ReadFontSettings skip it.
  sectionLines_.push_back(header);
  return 0;
}

// The key is trimmed and the first matching line wins, so " Left " finds "Left=..." as well.
std::string SettingsReader::GetKeyValue(std::string_view key) const {
  std::string k = SettingsTrim(key);
  std::string value;
  for (const auto& line : sectionLines_)
    if (MatchKey(line, k, &value)) return value;
  return {};
}

std::unordered_map<std::string, std::string> SettingsReader::SectionKeyValues() const {
  std::unordered_map<std::string, std::string> values;
  for (const auto& line : sectionLines_) {
    const std::string_view t = SettingsTrimView(line);
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos) continue;
    // A key is found by its text before the first "=", exactly (GetKeyValue trims the key).
    const std::string_view key = t.substr(0, eq);
    if (key.empty() || SettingsTrimView(key) != key) continue;
    // try_emplace keeps the first occurrence of a key, as GetKeyValue does.
    values.try_emplace(std::string(key), t.substr(eq + 1));
  }
  return values;
}

void SettingsReader::SetKeyValue(std::string_view key, std::string_view value) {
  std::string k = SettingsTrim(key);
  // The new line keeps the key as given, untrimmed; the first matching line is replaced in place,
  // else the line is added at the section's end.
  std::string line = std::string(key) + "=" + std::string(value);
  for (auto& l : sectionLines_) {
    if (MatchKey(l, k, nullptr)) {
      l = std::move(line);
      return;
    }
  }
  sectionLines_.push_back(std::move(line));
}

SectionRange SettingsReader::FindSectionRange(std::string_view name) const {
  SectionRange r;
  const int n = static_cast<int>(fileLines_.size());
  if (name == "*") {
    // The whole file, as SelectSection("*") copies it.
    r.first = 0;
    r.last = n - 1;
    return r;
  }
  if (name.empty()) {
    // The unnamed section exists only when the file is empty or does not begin with a header.
    if (n == 0 || !IsSectionHeaderLine(fileLines_[0])) r.first = 0;
  } else {
    const std::string header = "[" + std::string(name) + "]";
    for (int i = 0; i < n; ++i) {
      if (StartsSection(fileLines_[i], header)) {
        r.first = i;
        break;
      }
    }
  }
  if (r.first < 0) return r;
  // The unnamed section's first line is no header; a named section's first line is its own.
  for (int i = name.empty() ? r.first : r.first + 1; i < n; ++i) {
    // Example: lines "[A]", "x=1", "[B]" and name "A" give first 0, last 1, endedAtHeader true.
    if (IsSectionHeaderLine(fileLines_[i])) {
      r.last = i - 1;
      r.endedAtHeader = true;
      return r;
    }
  }
  // An empty file and an empty name give first 0 and last -1, an empty range where WriteSection
  // inserts at the start.
  r.last = n - 1;
  return r;
}

void SettingsReader::WriteSection(std::string_view name) {
  std::vector<std::string> prepared;
  prepared.reserve(sectionLines_.size());
  for (size_t i = 0; i < sectionLines_.size(); ++i) {
    const std::string& l = sectionLines_[i];
    // The first line (a named section's header) stays as it is; every other line gets the
    // two-blank indent unless it already starts with two blanks.
    if (i == 0 || l.starts_with("  "))
      prepared.push_back(l);
    else
      prepared.push_back("  " + l);
  }
  SectionRange r = FindSectionRange(name);
  if (r.first >= 0) {
    // The old lines are replaced by the copy at the same place; a section not in the file is
    // appended at its end.
    if (r.last >= r.first) fileLines_.erase(fileLines_.begin() + r.first, fileLines_.begin() + r.last + 1);
    fileLines_.insert(fileLines_.begin() + r.first, prepared.begin(), prepared.end());
  } else {
    fileLines_.insert(fileLines_.end(), prepared.begin(), prepared.end());
  }
}

// ---------------------------------------------------------------------------------------------
// Fonts

void SettingsReader::WriteFontSettings(const platform::FontInfo& font, const std::string& section) {
  SelectSection(section);
  // A style number is written only for fonts without underline or strikeout: bold gives 1, italic
  // 2, both 3, and bold with underline gives 0.
  const bool plain = !font.Underline && !font.StrikeOut;
  int style = 0;
  if (plain && font.Bold && !font.Italic) style = 1;
  if (plain && !font.Bold && font.Italic) style = 2;
  if (plain && font.Bold && font.Italic) style = 3;
  char color[16];
  // Written as "0x" with eight hex digits, e.g. a colour value of 255 gives "0x000000FF"; the "0x"
  // makes ReadFontSettings read it as hex.
  std::snprintf(color, sizeof color, "0x%08X", static_cast<unsigned>(font.Color));
  SetKeyValue("FontName", font.Name);
  SetKeyValue("FontSize", std::to_string(font.Size));
  SetKeyValue("FontColor", color);
  SetKeyValue("FontStyle", std::to_string(style));
  WriteSection(section);
}

void SettingsReader::ReadFontSettings(platform::FontInfo& font, const std::string& section) {
  // A missing or empty section leaves the font unchanged.
  if (SelectSection(section) <= 0) return;
  std::string name = GetKeyValue("FontName");
  if (!name.empty()) font.Name = name;
  const std::string sizeText = GetKeyValue("FontSize");
  const int size = TextToInt(sizeText);
  // A size of 0 leaves the font's size; a size outside the allowed range is clamped and reported
  // at the critical level, which brings the log window to the front.
  if (size != 0) {
    font.Size = std::clamp(size, MinFontSize, MaxFontSize);
    if (font.Size != size)
      PostLogMessage(LevelCritical, FontSizeOutOfRangeId,
                     cachedFileName_ + ": FontSize=" + sizeText + " is outside " + std::to_string(MinFontSize) + ".." +
                         std::to_string(MaxFontSize) + ", " + std::to_string(font.Size) + " is taken");
  }
  std::string color = GetKeyValue("FontColor");
  if (!color.empty()) {
    font.Color = color.find("0x") != std::string::npos ? HexToInt(color)
                                                        : static_cast<platform::TColor>(TextToInt(color));
  }
  int style = TextToInt(GetKeyValue("FontStyle"));
  // Styles 1 to 3 also clear underline and strikeout; any other number leaves the font's style as
  // it is.
  if (style >= 1 && style <= 3) {
    font.Bold = style == 1 || style == 3;
    font.Italic = style == 2 || style == 3;
    font.Underline = false;
    font.StrikeOut = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Paths

SettingsPaths MakeSettingsPaths(const std::string& programFolder, const std::string& programName,
                                const std::string& documentsFolder) {
  auto join = [](std::string folder, const std::string& name) {
    // A separator is added unless the folder already ends in one; an empty folder gives the bare
    // name.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder + name;
  };
  SettingsPaths p;
  p.system = join(programFolder, "Quorel.sys");
  p.user = join(programFolder, programName + ".usr");
  if (documentsFolder.empty()) return p;
  const std::string dir = join(documentsFolder, ".Quorel");
  std::error_code ec;
  const fs::path native(platform::NativePath(dir));
  if (!fs::is_directory(native, ec)) fs::create_directories(native, ec);
  // The user file moves to the ".Quorel" folder only when that folder exists or could be made;
  // otherwise it stays beside the program.
  if (fs::is_directory(native, ec)) p.user = join(dir, programName + ".usr");
  return p;
}

std::string ProgramName() {
  std::string path = platform::Application().ProgramPath();
  size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = ExtensionDot(name);
  // "dir\\Tool.exe" gives "Tool"; the dot > 0 test keeps a name such as ".hidden" whole, and an
  // empty result falls back to "Quorel".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? std::string("Quorel") : name;
}

// ---------------------------------------------------------------------------------------------
// Window placement and grid layouts

void SettingsReader::WriteFormPlacement(platform::Form* form, std::string section) {
  if (!form) return;
  if (section.empty()) section = form->Name();
  SelectSection(section);
  const bool maximized = form->GetWindowState() == platform::WindowState::Maximized;
  SetKeyValue("Maximized", maximized ? "1" : "0");
  // A maximized window writes only the flag; Left, Top, Width and Height from an earlier save stay
  // in the section.
  if (!maximized) {
    SetKeyValue("Left", std::to_string(form->Left()));
    SetKeyValue("Top", std::to_string(form->Top()));
    SetKeyValue("Width", std::to_string(form->Width()));
    SetKeyValue("Height", std::to_string(form->Height()));
  }
  WriteSection(section);
}

void SettingsReader::ReadFormPlacement(platform::Form* form, std::string section) {
  if (!form) return;
  if (section.empty()) section = form->Name();
  SelectSection(section);
  // A maximized window takes no stored bounds.
  if (GetKeyValue("Maximized") == "1") {
    form->SetWindowState(platform::WindowState::Maximized);
    return;
  }
  form->SetWindowState(platform::WindowState::Normal);
  const int sw = platform::Screen::Width();
  const int sh = platform::Screen::Height();
  // Left and top are capped at the screen size less 100, with no lower bound, so a negative value
  // stays.
  int left = std::min(TextToInt(GetKeyValue("Left")), sw - 100);
  int top = std::min(TextToInt(GetKeyValue("Top")), sh - 100);
  int width = form->Width();
  int height = form->Height();
  int w = TextToInt(GetKeyValue("Width"));
  if (w > 32) width = w;
  // Stored widths of 32 or less are ignored and any width is capped at 1024: Width=1500 gives
  // 1024, Width=20 keeps the form's own width. The height has no cap.
  if (width > 1024) width = 1024;
  int h = TextToInt(GetKeyValue("Height"));
  if (h > 32) height = h;
  form->SetBounds(left, top, width, height);
}

void SettingsReader::ReadGridLayout(platform::StringGrid* grid, std::string section) {
  if (!grid) return;
  if (section.empty()) section = grid->Name();
  if (SelectSection(section) <= 0) return;
  for (int c = 0; c < grid->ColCount(); ++c) {
    int w = TextToInt(GetKeyValue(GridColumnKey(c)));
    // Widths of 0 or below, and row heights below 2, keep the grid's own values.
    if (w > 0) grid->SetColWidths(c, w);
  }
  int rh = TextToInt(GetKeyValue("RH"));
  if (rh > 1) grid->SetDefaultRowHeight(rh);
}

void SettingsReader::WriteGridLayout(platform::StringGrid* grid, std::string section) {
  if (!grid) return;
  if (section.empty()) section = grid->Name();
  SelectSection(section);
  // One key per current column; keys of columns beyond the current count stay from an earlier
  // save.
  for (int c = 0; c < grid->ColCount(); ++c) SetKeyValue(GridColumnKey(c), std::to_string(grid->ColWidths(c)));
  SetKeyValue("RH", std::to_string(grid->DefaultRowHeight()));
  WriteSection(section);
}

// ---------------------------------------------------------------------------------------------
// Settings window

TAplStgsWnd* AplStgsWnd = nullptr;

SettingsReader& SettingsStore() {
  // The window's store and the function-static one are separate readers, so a file opened through
  // one is not cached in the other.
  if (AplStgsWnd) return AplStgsWnd->Store;
  static SettingsReader own;
  return own;
}

TAplStgsWnd::TAplStgsWnd(platform::Component* owner) : platform::Form(owner, "AplStgsWnd") {
  using namespace platform;
  SetCaption("Settings");
  SetPosition(FormPosition::ScreenCenter);
  SetBounds(0, 0, 480, 360);
  // Key preview lets FormKeyDown see Escape before the focused control does.
  SetKeyPreview(true);

  ToolBar1 = Make<ToolBar>(this, "ToolBar1");
  ToolBar1->SetAlign(Align::Top);
  ToolButtonOpen = Make<ToolButton>(ToolBar1, "ToolButtonOpen");
  ToolButtonOpen->SetHint("Open");
  ToolButtonSave = Make<ToolButton>(ToolBar1, "ToolButtonSave");
  ToolButtonSave->SetHint("Save");
  ToolButtonColor = Make<ToolButton>(ToolBar1, "ToolButtonColor");
  ToolButtonColor->SetHint("Color");
  ToolButtonFont = Make<ToolButton>(ToolBar1, "ToolButtonFont");
  ToolButtonFont->SetHint("Font");
  ToolButtonExit = Make<ToolButton>(ToolBar1, "ToolButtonExit");
  ToolButtonExit->SetHint("Exit");
  for (ToolButton* b : {ToolButtonOpen, ToolButtonSave, ToolButtonColor, ToolButtonFont, ToolButtonExit})
    b->SetShowHint(true);

  Memo1 = Make<Memo>(this, "Memo1");
  Memo1->SetAlign(Align::Client);
  Memo1->SetColor(clBlack);
  FontInfo font;
  font.Name = "Courier";
  font.Size = 10;
  font.Color = clLime;
  Memo1->SetParentFont(false);
  Memo1->SetFont(font);
  Memo1->SetScrollBars(ScrollStyle::Both);
  Memo1->SetWordWrap(false);
  Memo1->Lines().Add("Quorel settings");

  StatusBar1 = Make<StatusBar>(this, "StatusBar1");
  StatusBar1->SetAlign(Align::Bottom);

  ColorDialog1 = Make<ColorDialog>(this, "ColorDialog1");
  FontDialog1 = Make<FontDialog>(this, "FontDialog1");
  OpenDialog1 = Make<OpenDialog>(this, "OpenDialog1");
  SaveDialog1 = Make<SaveDialog>(this, "SaveDialog1");

  ToolButtonColor->OnClick = [this](Component* s) { ToolButtonColorClick(s); };
  ToolButtonFont->OnClick = [this](Component* s) { ToolButtonFontClick(s); };
  ToolButtonExit->OnClick = [this](Component* s) { ToolButtonExitClick(s); };
  OnKeyDown = [this](Component* s, int& key, ShiftState shift) { FormKeyDown(s, key, shift); };

  // The store's file names are fixed here, before any settings can be read through it.
  SettingsPaths paths = MakeSettingsPaths(ProgramFolder(), ProgramName(), platform::DocumentsFolder());
  Store.SystemSettingsFile = paths.system;
  Store.UserSettingsFile = paths.user;

  SetVisible(false);
  AplStgsWnd = this;
  DoCreate();
}

TAplStgsWnd::~TAplStgsWnd() {
  DoDestroy();
  // Only the window that is still the global one clears it; SettingsStore then falls back to its
  // own reader.
  if (AplStgsWnd == this) AplStgsWnd = nullptr;
}

void TAplStgsWnd::ToolButtonColorClick(platform::Component*) {
  // Both dialogs start from the memo's current colour or font, and the memo changes only when the
  // dialog is confirmed.
  ColorDialog1->SetDialogColor(Memo1->Color());
  if (ColorDialog1->Execute()) Memo1->SetColor(ColorDialog1->DialogColor());
}

void TAplStgsWnd::ToolButtonFontClick(platform::Component*) {
  FontDialog1->SetDialogFont(Memo1->Font());
  if (FontDialog1->Execute()) Memo1->SetFont(FontDialog1->DialogFont());
}

void TAplStgsWnd::ToolButtonExitClick(platform::Component*) { Close(); }

void TAplStgsWnd::FormKeyDown(platform::Component*, int& key, platform::ShiftState) {
  if (key == platform::Key::Escape) {
    // The key is zeroed so that Escape is not handled again after the form closes.
    key = 0;
    Close();
  }
}

}  // namespace quorel
