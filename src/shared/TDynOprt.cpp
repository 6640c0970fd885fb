/*
 * Holds the window where the equation of state and the database file are chosen, along with the
 * start-up and loading path of the thermochemical database. StartUpDatabase picks a database path
 * from the program folders and the system settings file, allocates the table and, when
 * LoadDatabaseAtStart is set, loads it. LoadDatabaseFile reads the table and then
 * ReadReferenceFile, which reads the ".ref" file beside it for reference texts, elements and the
 * gas constant. The file age stored after each load lets RefreshDatabase reload the file once it
 * changes. The lookup helpers scan DatasetTable from row 1, so the header row is left aside, and
 * RGgrlClick writes the shared EosType.
 */
#include "shared/TDynOprt.h"

#include <string>

#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "platform/System.h"
#include "shared/AplMsg.h"
#include "shared/AplStgs.h"
#include "shared/PTools.h"

namespace quorel {

// Set from the "PrjDir" key of the settings file in StartUpDatabase; stays empty when the key is
// empty or the file or section does not open.
std::string ProjectFolder;
// Set by the constructor; the destructor clears it only while it still points to the window being
// destroyed.
TTDynOprtWnd* TDynOprtWnd = nullptr;

namespace {

// Folder part of a path (without the separator); "" when there is none.
std::string FolderOf(const std::string& path) {
  // Both separators count: "a/b\\c.tdb" gives "a/b".
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Text after the last separator, or the whole path when there is none: "data\\Quorel.ref" gives
// "Quorel.ref".
std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(std::string folder, const std::string& name) {
  // A '/' is added only between a non-empty folder and the name; an empty folder gives the name
  // alone.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + name;
}

}  // namespace

bool IsWebAddress(std::string_view text) {
  std::string lower = LowerCase(Trim(text));
  return lower.starts_with("http://") || lower.starts_with("https://");
}

bool ReferenceEntryFromLine(std::string_view line, std::string& entry) {
  size_t colon = line.find(':');
  // False without a colon, and entry is then left as it was; "12: Smith" becomes "[12]:Smith", and
  // any text from the first ';' on is dropped.
  if (colon == std::string_view::npos) return false;
  std::string number = SettingsTrim(line.substr(0, colon));
  std::string_view rest = line.substr(colon + 1);
  size_t semi = rest.find(';');
  std::string text = semi != std::string_view::npos ? std::string(rest.substr(0, semi)) : SettingsTrim(rest);
  entry = "[" + number + "]:" + text;
  return true;
}

std::string ReferenceFilePathFor(std::string_view databasePath) {
  std::string p(databasePath);
  size_t slash = p.find_last_of("/\\");
  size_t dot = p.find_last_of('.');
  // The extension is cut only when the last dot lies after the last separator: "data/Quorel.tdb"
  // gives "data/Quorel.ref", "my.dir/db" gives "my.dir/db.ref".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
  return p + ".ref";
}

// ---------------------------------------------------------------------------------------------
// Window

TTDynOprtWnd::TTDynOprtWnd(platform::Component* owner) : platform::Form(owner, "TDynOprtWnd") {
  using namespace platform;
  SetCaption("Behaviour of System");
  SetPosition(FormPosition::ScreenCenter);
  SetBounds(0, 0, 400, 330);
  SetConstraints({0, 256, 0, 0});

  Panel1 = Make<Panel>(this, "Panel1");
  Panel1->SetAlign(Align::Bottom);
  Panel1->SetBounds(0, 210, 400, 120);

  GroupBox2 = Make<GroupBox>(Panel1, "GroupBox2");
  GroupBox2->SetCaption("Database");
  GroupBox2->SetAlign(Align::Top);
  GroupBox2->SetBounds(0, 0, 400, 56);
  EditDB = Make<Edit>(GroupBox2, "EditDB");
  EditDB->SetText("Quorel.tdb");
  EditDB->SetBounds(8, 20, 320, 22);
  ButtonDB = Make<Button>(GroupBox2, "ButtonDB");
  ButtonDB->SetCaption(". . .");
  ButtonDB->SetBounds(336, 20, 40, 22);

  ButtonClose = Make<Button>(Panel1, "ButtonClose");
  ButtonClose->SetCaption("Close");
  ButtonClose->SetBounds(162, 70, 75, 25);

  CBExtrapolation = Make<CheckBox>(Panel1, "CBExtrapolation");
  CBExtrapolation->SetCaption("Extrapolation");
  CBExtrapolation->SetBounds(8, 74, 100, 17);
  CBExtrapolation->SetChecked(true);
  CBExtrapolation->SetVisible(false);

  RGgrl = Make<RadioGroup>(this, "RGgrl");
  RGgrl->SetCaption("Behaviour of Fluids");
  RGgrl->SetAlign(Align::Client);
  RGgrl->SetBounds(0, 0, 400, 210);
  // Items are added in EosKind order, so an item's index is the EosType value it stands for.
  for (int eos = 0; eos < EosTypeCount; ++eos) RGgrl->Items().Add(std::string(EosCaption(eos)));
  RGgrl->SetItemIndex(DefaultEosType);
  // The shared EosType gets the default too, so the run uses it before any click.
  EosType = DefaultEosType;

  RGgrl->OnClick = [this](Component* s) { RGgrlClick(s); };
  ButtonDB->OnClick = [this](Component* s) { ButtonDBClick(s); };
  ButtonClose->OnClick = [this](Component* s) { ButtonCloseClick(s); };
  OnResize = [this](Component* s) { FormResize(s); };

  SetVisible(false);
  TDynOprtWnd = this;
  DoCreate();
  // Called once so the layout is set before the first resize event.
  FormResize(this);
}

TTDynOprtWnd::~TTDynOprtWnd() {
  DoDestroy();
  FreeDatasetTable();
  ReleaseElementTable();
  ReferenceList.clear();
  // Cleared so a later ReferenceText call reads the reference file again.
  ReferenceListBuilt = false;
  if (TDynOprtWnd == this) TDynOprtWnd = nullptr;
}

void TTDynOprtWnd::RGgrlClick(platform::Component*) {
  const int index = RGgrl->ItemIndex();
  // -1 means no item is selected; EosType then keeps its value.
  if (index < 0) return;
  EosType = index;
  // Only the items after generalized Redlich-Kwong (indexes 4..6) get the two notes, posted into a
  // cleared message window.
  if (index > DefaultEosType) {
    if (AplMsgWnd) AplMsgWnd->Clear();
    PostLogMessageAlways(LevelImportant, 267,
                         "The algoritm of [" + RGgrl->Items()[index] + "]" +
                             " should only be used for equilibrium of pure substances");
    PostLogMessageAlways(LevelImportant, 269,
                         "The algoritm of [" + RGgrl->Items()[DefaultEosType] +
                             "] should be used for systems with multiple compounds");
    // Notes: listed in the log, which stays where it is.
  }
}

void TTDynOprtWnd::ButtonDBClick(platform::Component*) {
  // A chosen file that failed to load is still the database in use (and is reloaded when it
  // changes), so the edit names it too.
  const std::string before = CurrentDatabasePath;
  if (ChooseDatabaseFile() > 0 || CurrentDatabasePath != before) EditDB->SetText(CurrentDatabasePath);
}

void TTDynOprtWnd::ButtonCloseClick(platform::Component*) { Close(); }

void TTDynOprtWnd::FormResize(platform::Component*) {
  // Centres Close; the edit takes the width minus the button and 32 px of margins, and the button
  // follows 8 px after it.
  ButtonClose->SetLeft(Width() / 2 - ButtonClose->Width() / 2);
  EditDB->SetWidth(Width() - ButtonDB->Width() - 32);
  ButtonDB->SetLeft(EditDB->Left() + EditDB->Width() + 8);
}

// ---------------------------------------------------------------------------------------------
// Start-up and loading

void TTDynOprtWnd::StartUpDatabase() {
  // A second start-up keeps the database in use and the elements of its reference file.
  if (!DatabaseStarted) {
    CurrentDatabasePath = ExpandProgramPath("", "..\\data\\Quorel.tdb");
    // Falls back to the program folder without checking that the file exists there.
    if (!platform::FileExists(CurrentDatabasePath)) CurrentDatabasePath = JoinPath(ProgramFolder(), "Quorel.tdb");
    InitElementTable();
    // Done only on the first start-up, after the element table is set up.
    DefineElement("D", "Deuterium", 1, "", 2.01410175);
  }
  // The open and save tool buttons are hidden on every call, a repeated start-up included.
  if (AplStgsWnd) {
    AplStgsWnd->ToolButtonOpen->SetVisible(false);
    AplStgsWnd->ToolButtonSave->SetVisible(false);
  }
  if (DatabaseStarted) return;
  AllocateDatasetTable();

  SettingsReader& store = SettingsStore();
  // Both the file and the "General" section must open with a positive result; otherwise the path
  // chosen above stays.
  if (store.OpenSettingsFile(store.SystemSettingsFile) > 0 && store.SelectSection("General") > 0) {
    std::string value = store.GetKeyValue("Database");
    // "ActDataBase" is read only when "Database" is empty.
    if (value.empty()) value = store.GetKeyValue("ActDataBase");
    if (!value.empty()) {
      std::string path = ExpandProgramPath("", value);
      // A missing file keeps the path found before and posts error 180.
      if (platform::FileExists(path))
        CurrentDatabasePath = path;
      else
        PostLogMessage(LevelError, 180, value + " :Database does not exists, given in \"Quorel.sys\"");
    }
    std::string prj = store.GetKeyValue("PrjDir");
    if (!prj.empty()) ProjectFolder = ExpandProgramPath("", prj);
    std::string help = store.GetKeyValue("HelpIndex");
    if (!help.empty()) {
      // A web address is kept trimmed without further checks; a file path is taken only when the
      // file exists. "HTHelpIndex" is consulted only when "HelpIndex" is empty.
      if (IsWebAddress(help)) {
        store.HelpIndexPath = Trim(help);
      } else {
        std::string path = ExpandProgramPath("", help);
        if (platform::FileExists(path)) store.HelpIndexPath = path;
      }
    } else {
      std::string ht = store.GetKeyValue("HTHelpIndex");
      if (!ht.empty()) {
        std::string path = ExpandProgramPath("", ht);
        if (platform::FileExists(path)) store.HelpIndexPath = path;
      }
    }
  }
  if (LoadDatabaseAtStart) {
    LoadDatabaseFile(CurrentDatabasePath);
    // The edit names the path even when the load failed.
    EditDB->SetText(CurrentDatabasePath);
  }
  DatabaseStarted = true;
}

std::int64_t TTDynOprtWnd::LoadDatabaseFile(const std::string& path) {
  // Nothing is loaded and CurrentDatabasePath stays; the note names the path still in use, not the
  // missing one.
  if (!platform::FileExists(path)) {
    PostLogMessage(LevelImportant, 437, CurrentDatabasePath + " is using as database ");
    return 0;
  }
  PostLogMessage(LevelInfo, 437, "Setting database :" + path);
  int count;
  {
    // The waiting state covers both the table load and the reference file read.
    platform::RunStateScope busy(platform::RunState::Waiting);
    count = LoadDatabase(path);
    std::string message;
    // A count of 1 means only the header row was read; -1 and -2 are the failure codes of
    // LoadDatabase.
    switch (count) {
      case 0: message = "No dataset in database " + path; break;
      case 1: message = "Irregular database or no dataset in database " + path; break;
      case -2: message = "database file can not be open. File Access Error:" + path; break;
      case -1: message = "database file can not be found :" + path; break;
      default: break;
    }
    if (!message.empty())
      PostLogMessage(LevelError, 240, message);
    else
      EditDB->SetText(path);
    // Taken even after a failed load, so RefreshDatabase watches this file and the reference file
    // follows it.
    CurrentDatabasePath = path;
    ReadReferenceFile();
  }
  DatabaseFileAge = FileAge(path);
  // Only a table with datasets (more than the header row) counts as loaded.
  return count > 1 ? DatabaseFileAge : 0;
}

std::int64_t TTDynOprtWnd::ChooseDatabaseFile() {
  platform::OpenDialog local;
  // Uses the settings window's dialog when that window exists, else a local one for this call.
  platform::OpenDialog* dialog = AplStgsWnd ? AplStgsWnd->OpenDialog1 : &local;
  dialog->SetFileName(CurrentDatabasePath);
  if (platform::FileExists(CurrentDatabasePath)) dialog->SetInitialDir(FolderOf(CurrentDatabasePath));
  dialog->SetTitle("Open Datasource");
  dialog->SetFilter("Quorel Database (*.tdb)|*.tdb|All Files(*)|*.*");
  // Cancel gives 0 and a missing file gives -1; otherwise the result of LoadDatabaseFile, which
  // ButtonDBClick treats as loaded when positive.
  if (!dialog->Execute()) return 0;
  const std::string file = dialog->FileName();
  if (platform::FileExists(file)) {
    std::int64_t result = LoadDatabaseFile(file);
    PostLogMessage(LevelImportant, 194, "Curent Database: " + file);
    return result;
  }
  PostLogMessage(LevelError, 189, "Open Datasource " + file + " does not exist");
  return -1;
}

void TTDynOprtWnd::RefreshDatabase() {
  // Any difference in age, newer or older, triggers a reload.
  if (FileAge(CurrentDatabasePath) != DatabaseFileAge) LoadDatabaseFile(CurrentDatabasePath);
}

void TTDynOprtWnd::ReadReferenceFile() {
  // The reference file follows the database in use.
  ReferenceFilePath = ReferenceFilePathFor(CurrentDatabasePath);
  SetElementReferenceFileName(FileNameOf(ReferenceFilePath));
  // The list is rebuilt from scratch with ReferenceEntryZero first, and marked built before the
  // file is opened, so a missing ".ref" file leaves that one entry and ReferenceText does not
  // retry it.
  ReferenceList.assign(1, std::string(ReferenceEntryZero));
  ReferenceListBuilt = true;

  SettingsReader& store = SettingsStore();
  if (store.OpenSettingsFile(ReferenceFilePath) <= 0) return;
  if (store.SelectSection("Reference") > 0) {
    const std::vector<std::string> lines = store.SectionLines();
    // The first of each section's lines is skipped, here and in the "Elements" loop.
    for (size_t i = 1; i < lines.size(); ++i) {
      std::string entry;
      if (ReferenceEntryFromLine(lines[i], entry)) ReferenceList.push_back(std::move(entry));
    }
  }
  if (store.SelectSection("Elements") > 0) {
    const std::vector<std::string> lines = store.SectionLines();
    for (size_t i = 1; i < lines.size(); ++i) {
      // The count before the line decides the level: a result below it posts 211 (important), one
      // at or above it 212 (critical), a negative one 214 (error); lines that leave no message
      // post nothing.
      const int before = Elements().Count();
      const int result = ValidateElementLine(lines[i]);
      const std::string message = ElementMessage();
      if (message.empty()) continue;
      if (result >= 0)
        PostLogMessage(result < before ? LevelImportant : LevelCritical, result < before ? 211 : 212, message);
      else
        PostLogMessage(LevelError, 214, message);
    }
  }
  if (store.SelectSection("Constants") > 0) {
    const std::string text = store.GetKeyValue("R");
    if (!text.empty()) {
      const double r = TextToDouble(text);
      // Accepted only strictly between 8.314 and 8.315: 8.3145 is taken, 8.31 is rejected and R
      // stays as it was.
      if (r > 8.314 && r < 8.315) {
        SetGasConstant(r);
        PostLogMessage(LevelImportant, 126, "user defined  R=" + text);
      } else {
        PostLogMessage(LevelError, 128, "R=" + text + " my be incorrect");
      }
    }
  }
}

const std::string& TTDynOprtWnd::ReferenceText(int n) {
  // The reference file is read lazily on the first call.
  if (!ReferenceListBuilt) ReadReferenceFile();
  ReferenceTextValue.clear();
  // The result lives in a member, so the returned reference holds only until the next call; row 0
  // (the header) is allowed.
  if (n < 0 || n >= DatasetCount()) return ReferenceTextValue;
  const std::string& field = DatasetTable.Text(n, FieldReferences);
  // Each "[...]" tag is matched against the first entry that begins with it: "[3][7]" with entries
  // "[3]:A" and "[7]:B" gives "[3]:A; [7]:B; ". Tags with no entry add nothing, and an unclosed
  // '[' ends the scan.
  for (size_t open = field.find('['); open != std::string::npos; open = field.find('[', open + 1)) {
    size_t close = field.find(']', open);
    if (close == std::string::npos) break;
    const std::string mark = field.substr(open, close - open + 1);
    for (const auto& entry : ReferenceList) {
      if (entry.starts_with(mark)) {
        ReferenceTextValue += entry + "; ";
        break;
      }
    }
  }
  return ReferenceTextValue;
}

// ---------------------------------------------------------------------------------------------
// Lookups

double TTDynOprtWnd::SubstanceAmountToMol(std::string_view amount, int n) {
  PropertyResult result;
  double z = 1;
  // Z comes from the chosen equation at normal conditions; a failed evaluation or a Z not above 0
  // keeps 1.
  if (EvaluateProperties(n, EosType, result, NormalPressureBar, NormalTemperatureK) && result.Z > 0) z = result.Z;
  double mol = 0;
  // The pressure passed on is normal pressure divided by Z, so Z = 0.98 gives NormalPressureBar /
  // 0.98; a failed conversion returns 0.
  if (!AmountToMol(amount, "", NormalPressureBar / z, NormalTemperatureK, mol)) return 0;
  return mol;
}

int TTDynOprtWnd::DatasetTemperatureRange(std::string_view name, std::string_view phase, double& tmin,
                                          double& tmax) {
  // With no matching row the result is 0 and both bounds stay -1.
  tmin = -1.0;
  tmax = -1.0;
  int count = 0;
  for (int row = 1; row < DatasetTable.RowCount; ++row) {
    // Exact name and phase only; rows 300..1000 and 1000..3000 K give 300 and 3000.
    if (DatasetTable.Text(row, FieldName) != name || DatasetTable.Text(row, FieldPhase) != phase) continue;
    const double lo = DatasetTable.Value(row, FieldTmin);
    const double hi = DatasetTable.Value(row, FieldTmax);
    if (count == 0 || lo < tmin) tmin = lo;
    if (count == 0 || hi > tmax) tmax = hi;
    ++count;
  }
  return count;
}

int TTDynOprtWnd::FindDatasetAnyPhase(std::string_view name, std::string_view phase, double T) {
  int row = FindDataset(name, phase, T);
  // Only when no present candidate fits are the rows of every phase of name added, and the search
  // is repeated.
  if (row >= 1) return row;
  // Other names' candidates stay: FindDataset checks name and phase again.
  BuildCandidateList(name, "(*)");
  return FindDataset(name, phase, T);
}

std::string TTDynOprtWnd::DatasetField(std::string_view key, int k) {
  std::string name, phase;
  if (!SplitNamePhase(key, name, phase)) {
    // An unsplittable key returns "Error"; a key with no row returns " not exist".
    PostLogMessage(LevelError, 519, "Substance " + std::string(key) + " does not exists");
    return "Error";
  }
  for (int row = 1; row < DatasetTable.RowCount; ++row) {
    // The first matching row wins; Text gives "" when k is not a field number.
    if (DatasetTable.Text(row, FieldName) == name && DatasetTable.Text(row, FieldPhase) == phase)
      return DatasetTable.Text(row, k);
  }
  return " not exist";
}

}  // namespace quorel
