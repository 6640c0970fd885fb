/*
 * The About dialog, which also keeps the recent-files menu and answers text translation for the
 * whole program. The constructor builds the controls and registers the form in the global InfoDlg;
 * the free translation functions at the end forward to that form while it exists and otherwise
 * return the text unchanged. UpdateRecentFiles rebuilds the list from the settings store, moves
 * one path to its front, or only refreshes the menu captions. SaveRecentFiles writes the list back
 * through StoredRecentFilePath. OpenHelpIndex opens the help document with the shell, or logs why
 * it cannot.
 */
#include "shared/Info.h"

#include <algorithm>
#include <filesystem>

#include "platform/Services.h"
#include "platform/System.h"
#include "shared/AplMsg.h"
#include "shared/AplStgs.h"
#include "shared/PTools.h"
#include "shared/TDynOprt.h"

namespace quorel {

// Set by the constructor and cleared by the destructor only while it still points to that form;
// the translation wrappers test it for null.
TInfoDlg* InfoDlg = nullptr;

namespace {
// "C:" of "C:\x" (upper-cased), "" for a path without a drive.
std::string DriveOf(std::string_view path) {
  // Only an ASCII letter followed by ':' counts as a drive: "c:\x" gives "C:", "\\srv\x" and
  // "/opt/x" give "".
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
    return UpperCase(path.substr(0, 2));
  return {};
}
}  // namespace

// Doubles every '&' so the menu shows it as a character rather than as an accelerator prefix:
// "A&B.txt" becomes "A&&B.txt".
std::string RecentFileCaption(std::string_view path) {
  std::string caption;
  caption.reserve(path.size());
  for (char c : path) {
    caption += c;
    if (c == '&') caption += '&';
  }
  return caption;
}

std::string StoredRecentFilePath(const std::string& path, const std::string& programFolder) {
  namespace fs = std::filesystem;
  // A path on another drive than the program folder, or any path with a drive letter, stays as
  // given, so only drive-less absolute paths reach the relative form.
  if (DriveOf(path) != DriveOf(programFolder)) return path;
  if (!DriveOf(path).empty()) return path;  // a drive path read from another system: as stored
  fs::path p(path), base(programFolder);
  if (!p.is_absolute() || !base.is_absolute()) return path;
  // With program folder "/opt/q", "/opt/q/data/a.dat" is stored as "data/a.dat" and
  // "/home/u/a.dat" as "../../home/u/a.dat"; an empty result keeps the original path.
  fs::path rel = p.lexically_normal().lexically_relative(base.lexically_normal());
  return rel.empty() ? path : rel.string();
}

// ---------------------------------------------------------------------------------------------
// Dialog

TInfoDlg::TInfoDlg(platform::Component* owner) : platform::Form(owner, "InfoDlg") {
  using namespace platform;
  SetCaption("About");
  SetPosition(FormPosition::DesktopCenter);
  SetBorderStyle(BorderStyle::Dialog);
  SetBounds(0, 0, 420, 300);

  Panel1 = Make<Panel>(this, "Panel1");
  Panel1->SetAlign(Align::Bottom);
  Panel1->SetBounds(0, 259, 420, 41);
  BtnOK = Make<Button>(Panel1, "BtnOK");
  BtnOK->SetCaption("Close");
  BtnOK->SetBounds(172, 8, 75, 25);
  BtnOK->SetCancel(true);  // Escape closes the box

  Memo1 = Make<Memo>(this, "Memo1");
  Memo1->SetAlign(Align::Client);
  Memo1->SetReadOnly(true);
  Memo1->SetWordWrap(false);
  Memo1->SetColor(clNavy);
  FontInfo font = Memo1->Font();
  font.Color = clLime;
  Memo1->SetParentFont(false);
  Memo1->SetFont(font);

  // Read once; UpdateRecentFiles and SaveRecentFiles expand and shorten stored paths against this
  // folder.
  ProgramFolderPath = ProgramFolder();

  BtnOK->OnClick = [this](Component* s) { BtnOKClick(s); };
  OnResize = [this](Component* s) { FormResize(s); };

  SetVisible(false);
  InfoDlg = this;
  DoCreate();
  FormResize(this);
}

TInfoDlg::~TInfoDlg() {
  DoDestroy();
  if (InfoDlg == this) InfoDlg = nullptr;
}

void TInfoDlg::BtnOKClick(platform::Component*) { Close(); }

// Centres the button with integer halves: width 420 and button 75 give left 210 - 37 = 173.
void TInfoDlg::FormResize(platform::Component*) { BtnOK->SetLeft(Width() / 2 - BtnOK->Width() / 2); }

void TInfoDlg::FillAboutText() {
  auto& lines = Memo1->Lines();
  lines.Clear();
  lines.Add("Quorel Thermochemistry 1.0");
  lines.Add("  Orvanto - Calculation of thermodynamic equilibrium");
  lines.Add("  Lunetta - Properties of pure substances");
  lines.Add("");
  // The database line appears only while the operator window exists; the settings and help lines
  // only when their paths are non-empty.
  if (TDynOprtWnd) lines.Add("Database: " + TDynOprtWnd->CurrentDatabasePath);
  const SettingsReader& store = SettingsStore();
  if (!store.UserSettingsFile.empty()) lines.Add("Settings: " + store.UserSettingsFile);
  if (!store.HelpIndexPath.empty()) lines.Add("Help: " + store.HelpIndexPath);
}

void TInfoDlg::OpenHelpIndex(std::string_view target) {
  // An empty target means the help index path of the settings store; either is trimmed, and a web
  // address skips the file-existence check.
  std::string what = Trim(target.empty() ? std::string_view(SettingsStore().HelpIndexPath) : target);
  // The user asked for help: when none can be shown, the log says why.
  if (what.empty()) {
    PostLogMessage(LevelError, HelpNotOpenedId,
                   "No help document: \"Quorel.sys\" names none that exists (HelpIndex in [General])");
    return;
  }
  if (!IsWebAddress(what) && !platform::FileExists(what)) {
    PostLogMessage(LevelError, HelpNotOpenedId, "Help document " + what + " does not exist");
    return;
  }
  if (!platform::ShellOpen(what))
    PostLogMessage(LevelError, HelpNotOpenedId,
                   "Help document " + what + " cannot be opened: no program of the desktop opens it");
}

// ---------------------------------------------------------------------------------------------
// Recent files

void TInfoDlg::UpdateRecentFiles(std::string_view path) {
  // Without a menu nothing changes, not even the list.
  if (!RecentFilesMenu) return;
  // Three modes: an empty path reloads the list from the settings section, "*" only refreshes the
  // menu, any other path moves to the front.
  if (path.empty()) {
    RecentFilesList.clear();
    SettingsReader& store = SettingsStore();
    if (store.SelectSection(RecentFilesSection) > 0) {
      const std::vector<std::string> lines = store.SectionLines();
      for (size_t i = 1; i < lines.size(); ++i) {
        std::string t = SettingsTrim(lines[i]);
        // A line that, written back indented, would begin a section of its own ("\t[Graphic]")
        // names no file.
        if (!t.empty() && !IsSectionHeaderLine("  " + t)) RecentFilesList.push_back(ExpandProgramPath(ProgramFolderPath, t));
      }
    }
  } else if (path != "*") {
    const std::string p(path);
    // Every earlier copy is removed, so the path appears once, at index 0.
    RecentFilesList.erase(std::remove(RecentFilesList.begin(), RecentFilesList.end(), p), RecentFilesList.end());
    RecentFilesList.insert(RecentFilesList.begin(), p);
  }
  const int n = static_cast<int>(RecentFilesList.size());
  RecentFilesMenu->SetVisible(n > 0);
  if (n == 0) return;
  // Items beyond the list are hidden and entries beyond the item count get no item: 3 files and 8
  // items show items 0..2 and hide 3..7.
  for (int i = 0; i < RecentFilesMenu->Count(); ++i) {
    platform::MenuItem* item = RecentFilesMenu->Items(i);
    item->SetVisible(i < n);
    if (i < n) item->SetCaption(RecentFileCaption(RecentFilesList[i]));
  }
}

void TInfoDlg::RemoveRecentFile(std::string_view path) {
  // Searching from the back removes only the last occurrence; std::next(it).base() is the forward
  // iterator of that same element.
  for (auto it = RecentFilesList.rbegin(); it != RecentFilesList.rend(); ++it) {
    if (*it == path) {
      RecentFilesList.erase(std::next(it).base());
      break;
    }
  }
  UpdateRecentFiles("*");
}

void TInfoDlg::SaveRecentFiles() {
  SettingsReader& store = SettingsStore();
  store.SelectSection(RecentFilesSection);
  auto& lines = store.SectionLines();
  // The section is rebuilt from its header; entries beyond MaxStoredRecentFiles are left out of
  // the file but stay in the list in memory.
  lines.assign(1, "[" + RecentFilesSection + "]");
  const size_t n = std::min(RecentFilesList.size(), static_cast<size_t>(MaxStoredRecentFiles));
  for (size_t i = 0; i < n; ++i) lines.push_back(StoredRecentFilePath(RecentFilesList[i], ProgramFolderPath));
  store.WriteSection(RecentFilesSection);
}

std::string TInfoDlg::RecentFilePath(int index) const {
  if (index < 0 || index >= static_cast<int>(RecentFilesList.size())) return {};
  return RecentFilesList[index];
}

// ---------------------------------------------------------------------------------------------
// Translation

bool TInfoDlg::TranslationLoaded(std::string_view) const { return TranslationListsExist; }

std::string TInfoDlg::TranslateText(std::string_view text) const {
  std::string result(text);
  // Language code "44" or no loaded lists return the text unchanged. A line matches when its
  // trimmed, lower-cased start is the lower-cased text plus '=', so "Close" matches " close=X";
  // the result is everything after the first '=' of the untrimmed line.
  if (LanguageCode == "44" || !TranslationListsExist) return result;
  const std::string key = LowerCase(text) + "=";
  for (const auto& line : TranslationLines) {
    if (LowerCase(SettingsTrim(line)).starts_with(key)) {
      size_t eq = line.find('=');
      return line.substr(eq + 1);
    }
  }
  return result;
}

// Unlike TranslateText the key is matched case-sensitively at the start of the untrimmed line, so
// a leading blank prevents a match; the value comes from the trimmed line: "1047=text" gives
// "text".
std::string TInfoDlg::TranslateMessageId(std::string_view key, std::string_view defaultText) const {
  std::string result(defaultText);
  if (!TranslationListsExist) return result;
  const std::string prefix = std::string(key) + "=";
  for (const auto& line : TranslationLines) {
    if (line.starts_with(prefix)) {
      std::string t = SettingsTrim(line);
      size_t eq = t.find('=');
      return eq == std::string::npos ? std::string() : t.substr(eq + 1);
    }
  }
  return result;
}

std::string UntranslatedText(std::string_view text) { return std::string(text); }

// Without the dialog, translation counts as not loaded and every text passes through as given.
bool TranslationLoaded(std::string_view section) { return InfoDlg && InfoDlg->TranslationLoaded(section); }

std::string TranslateText(std::string_view text) {
  return InfoDlg ? InfoDlg->TranslateText(text) : std::string(text);
}

std::string TranslateMessageId(std::string_view key, std::string_view defaultText) {
  return InfoDlg ? InfoDlg->TranslateMessageId(key, defaultText) : std::string(defaultText);
}

}  // namespace quorel
