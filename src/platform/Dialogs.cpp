/*
 * Runs file, font and colour dialogs through the dialog service on a copy, so a cancelled dialog
 * leaves the component unchanged. File dialogs share one remembered folder, read when the caller
 * gives none and updated from each chosen file.
 */
#include "platform/Dialogs.h"

namespace platform {

namespace {

std::string& LastFolder() {
  static std::string folder;
  return folder;
}

// The folder part of a path ("" for a bare name); both separators are read.
std::string FolderPart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return {};
  // A slash at position 0 keeps it, so "/a.txt" gives "/" rather than "", and a root folder still
  // counts.
  return path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

const std::string& LastDialogFolder() { return LastFolder(); }
void SetLastDialogFolder(std::string_view folder) { LastFolder() = std::string(folder); }

bool OpenDialog::Execute() {
  FileDialogRequest r = request_;
  r.Files.clear();
  if (r.InitialDir.empty() && FolderPart(r.FileName).empty()) r.InitialDir = LastFolder();
  if (!Dialogs().FileDialog(r)) return false;
  if (const std::string folder = FolderPart(r.FileName); !folder.empty()) LastFolder() = folder;
  request_.FileName = r.FileName;
  request_.FilterIndex = r.FilterIndex;
  request_.Files = r.Files;
  // An answer with no Files list still reports the one chosen FileName there.
  if (request_.Files.empty() && !request_.FileName.empty()) request_.Files.push_back(request_.FileName);
  return true;
}

bool FontDialog::Execute() {
  FontInfo f = font_;
  if (!Dialogs().FontDialog(f)) return false;
  font_ = f;
  return true;
}

bool ColorDialog::Execute() {
  TColor c = color_;
  if (!Dialogs().ColorDialog(c)) return false;
  color_ = c;
  return true;
}

}  // namespace platform
