// Orvanto's start-up readers of the user settings file (".usr"): the main window's section
// "MainWnd" (ReadMainSettings) and the sections of the phase windows (LoadPhaseWindowSettings),
// whose font is read as when no shared phase-grid font is recorded yet. Any file reads without
// a fault and leaves fonts a window can show; the settings written by "Save Now", read and
// written again give the same bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "equilibrium/EqlMain.h"
#include "equilibrium/Phase.h"
#include "fuzz_programs.h"
#include "shared/AplStgs.h"

using namespace quorel;
using fuzzsupport::Env;

namespace {

// The readers and the writer take the store's user settings file: each is pointed at path
// for its call.
class UserSettings {
 public:
  explicit UserSettings(TEqlMainWnd& main) : main_(main) {}
  bool Read(const std::string& path) {
    SettingsReader& store = SettingsStore();
    const std::string own = store.UserSettingsFile;
    store.UserSettingsFile = path;
    store.ResetSettingsCache();
    main_.ReadMainSettings();
    PhaseGridFontSet = false;
    for (int s = 1; s <= PhaseSlotCount; ++s)
      if (TPhaseWnd* w = PhaseSlotTable[s].Window) LoadPhaseWindowSettings(*w, s);
    store.UserSettingsFile = own;
    return true;
  }
  bool Write(const std::string& path) {
    SettingsReader& store = SettingsStore();
    const std::string own = store.UserSettingsFile;
    store.UserSettingsFile = path;
    const bool saved = main_.MnuSaveNowClick() == 1;
    store.UserSettingsFile = own;
    return saved;
  }

 private:
  TEqlMainWnd& main_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Env();
  static const std::unique_ptr<OrvantoWindows> windows = fuzzsupport::StartOrvanto();
  SettingsStore().NoBackupFlag = true;
  UserSettings settings(*windows->Main);
  const std::string file = Env().File("orvanto.usr");
  fuzzsupport::WriteFile(file, fuzzsupport::AsText(data, size));
  settings.Read(file);

  for (int s = 1; s <= PhaseSlotCount; ++s) {
    const TPhaseWnd* w = PhaseSlotTable[s].Window;
    if (!w) continue;
    const platform::FontInfo& font = w->SGPhase->Font();
    FUZZ_CHECK(font.Size >= MinFontSize && font.Size <= MaxFontSize);
    FUZZ_CHECK(font.PixelHeight() < 0);
  }

  fuzzsupport::CheckWriteReadWrite(
      "orvanto.usr", [&settings](const std::string& path) { return settings.Read(path); },
      [&settings](const std::string& path) { return settings.Write(path); });
  return 0;
}
