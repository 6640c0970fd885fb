// Readers on shapes that once cost far more than their files: 24 KB of empty lines and one line
// of TABs as a table file, a paste and a "[RecordDefinition]" section (the grid once grew to
// the widest line times the number of lines: 2 GB), one line of 80 MB of TABs read by
// Table > Open and as a system file's "[Records]" and "[Gas1]" (each line once cut into all its
// 80 million cells before the column cap applied: 4.2 to 4.64 GB), and 20,000
// activity-coefficient relations (once loaded by searching the whole section for every key:
// 5.8 s). Each reports the time and the heap the grid holds afterwards, or the peak memory of
// the read.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "equilibrium/EqlMain.h"
#include "equilibrium/afc.h"
#include "platform/Grid.h"
#include "platform/Headless.h"
#include "records_charts/TablOprt.h"
#include "shared/AplStgs.h"
#include "shared/GridTools.h"
#include "shared/PTools.h"
#include "shared/Periodica.h"
#include "shared/QuorelDatabase.h"

namespace {

namespace fs = std::filesystem;

// n empty lines, then one line of n TABs.
std::string WideText(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "\r\n";
  return text + std::string(std::size_t(n), '\t') + "x\r\n";
}

std::string TempFile(const std::string& name, const std::string& bytes) {
  const std::string path = (fs::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

double HeapInUse() {
  malloc_trim(0);
  return double(mallinfo2().uordblks);
}

// Runs fill on a fresh grid per iteration; the counter is the heap that grid holds.
template <typename Fill>
void GridShape(benchmark::State& state, Fill fill) {
  double bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto grid = std::make_unique<platform::StringGrid>();
    const double before = HeapInUse();
    state.ResumeTiming();
    fill(*grid);
    state.PauseTiming();
    bytes = HeapInUse() - before;
    benchmark::DoNotOptimize(grid->RowCount());
    grid.reset();
    state.ResumeTiming();
  }
  state.counters["grid_MB"] = bytes / 1e6;
}

void BM_WideTableFile(benchmark::State& state) {
  const std::string path = TempFile("bench_wide.asc", WideText(12000));
  GridShape(state, [&](platform::StringGrid& g) { quorel::LoadGridText(path, 0, g, true, 0); });
  fs::remove(path);
}
BENCHMARK(BM_WideTableFile)->Unit(benchmark::kMillisecond);

void BM_WidePaste(benchmark::State& state) {
  const std::string text = WideText(12000);
  GridShape(state, [&](platform::StringGrid& g) { quorel::PasteTextToGrid(text, 0, 0, g); });
}
BENCHMARK(BM_WidePaste)->Unit(benchmark::kMillisecond);

// The first line of a section sets the column count: 12,000 TABs, then 12,000 short lines.
void BM_WideRecordDefinitionSection(benchmark::State& state) {
  std::string text = "[RecordDefinition]\r\n" + std::string(12000, '\t') + "ID\r\n";
  for (int i = 0; i < 12000; ++i) text += "1\r\n";
  const std::string path = TempFile("bench_wide.eql", text);
  quorel::SettingsReader& store = quorel::SettingsStore();
  GridShape(state, [&](platform::StringGrid& g) {
    store.ResetSettingsCache();
    store.OpenSettingsFile(path);
    quorel::LoadGridFromSection(g, "RecordDefinition");
  });
  fs::remove(path);
}
BENCHMARK(BM_WideRecordDefinitionSection)->Unit(benchmark::kMillisecond);

// --- one long line of TABs (8 and 80 MB) ---

// A kB figure of /proc/self/status ("VmRSS", "VmHWM"); -1 where there is none.
long StatusKb(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, key.size() + 1, key + ":") == 0) return std::stol(line.substr(key.size() + 1));
  return -1;
}

// The peak memory of what runs between its making and PeakMB: the resident set's high-water
// mark is set back to the resident set (Linux, /proc/self/clear_refs) and read afterwards.
class PeakProbe {
 public:
  PeakProbe() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    start_ = StatusKb("VmRSS");
  }
  // The growth of the resident set at its peak, in MB; -1 where the system cannot tell.
  double PeakMB() const {
    const long hwm = StatusKb("VmHWM");
    return start_ < 0 || hwm < 0 ? -1 : double(hwm - start_) / 1024;
  }

 private:
  long start_ = -1;
};

// The long line: state.range(0) MB of TABs and an "x".
std::size_t LongLine(const benchmark::State& state) { return std::size_t(state.range(0)) * 1'000'000; }

// Runs read once per iteration (the argument: the line's MB); the counter is the peak of the
// read, in MB above what the process held before it.
template <typename Read>
void PeakOfRead(benchmark::State& state, Read read) {
  double peak = 0;
  for (auto _ : state) {
    PeakProbe probe;
    read();
    peak = probe.PeakMB();
  }
  state.counters["peak_MB"] = peak;
  if (peak < 0) state.SkipWithError("the system tells no peak memory");
}

// Orvanto's windows on the headless platform with the shipped database, for the readers that
// run in them.
class Orvanto {
 public:
  Orvanto() : home_(fs::temp_directory_path() / ("bench_readers_" + std::to_string(getpid()))) {
    fs::create_directories(home_);
    session_.desktop.documents_folder = home_.string();
    session_.application.program_path = home_.string() + "/orvanto";
    quorel::SetProgramFolder(QUOREL_SOURCE_DIR "/data");
    windows_ = std::make_unique<quorel::OrvantoWindows>();
    windows_->Main->StartUp();
  }
  ~Orvanto() {
    windows_.reset();
    quorel::InitElementTable();
    quorel::ClearDatabase();
    std::error_code ec;
    fs::remove_all(home_, ec);
  }
  quorel::TEqlMainWnd& Main() { return *windows_->Main; }
  platform::HeadlessSession& Session() { return session_; }
  std::string File(const std::string& name) const { return (home_ / name).string(); }

 private:
  fs::path home_;
  platform::HeadlessSession session_;
  std::unique_ptr<quorel::OrvantoWindows> windows_;
};

// Example 1 with a long line as the first line of a section.
std::string SystemFileWithLongLine(const std::string& section, std::size_t length) {
  std::ifstream in(QUOREL_SOURCE_DIR "/examples/1_methane_oxygen_3000K.eql", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string header = "[" + section + "]\r\n";
  std::size_t at = text.find(header);
  if (at == std::string::npos) return {};
  at += header.size();
  if (text.compare(at, 5, "Desc=") == 0) at = text.find('\n', at) + 1;
  return text.insert(at, std::string(length, '\t') + "x\r\n");
}

void BM_LongTabLineTableOpen(benchmark::State& state) {
  Orvanto orvanto;
  const std::string path = orvanto.File("long.asc");
  std::ofstream(path, std::ios::binary) << std::string(LongLine(state), '\t') << "x\r\n";
  PeakOfRead(state, [&] {
    orvanto.Session().dialogs.QueueFileName(path);
    quorel::TablOprtWnd->OpenTable();
  });
  if (quorel::TablOprtWnd->SGT->ColCount() != quorel::MaxGridFileCols) state.SkipWithError("not capped");
}
BENCHMARK(BM_LongTabLineTableOpen)->Arg(8)->Arg(80)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LongTabLineSystemFile(benchmark::State& state, const std::string& section) {
  Orvanto orvanto;
  const std::string path = orvanto.File("long.eql");
  {
    const std::string text = SystemFileWithLongLine(section, LongLine(state));
    if (text.empty()) {
      state.SkipWithError("no such section in the example");
      return;
    }
    std::ofstream(path, std::ios::binary) << text;
  }
  PeakOfRead(state, [&] { orvanto.Main().EqlFileReader(path); });
  if (quorel::TablOprtWnd->SGT->ColCount() > quorel::MaxGridFileCols) state.SkipWithError("not capped");
}
BENCHMARK_CAPTURE(BM_LongTabLineSystemFile, Records, std::string("Records"))
    ->Arg(8)
    ->Arg(80)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LongTabLineSystemFile, Gas1, std::string("Gas1"))
    ->Arg(8)
    ->Arg(80)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

std::vector<std::string> RelationLines(int count) {
  std::vector<std::string> lines{"[ActivityCoefficients]", "  Count=" + std::to_string(count)};
  for (int n = 1; n <= count; ++n)
    lines.push_back("  " + std::to_string(n) + "=Idx:" + std::to_string(n % 10) + ";A:0.5;B:" + std::to_string(n) +
                    ";C:relation " + std::to_string(n) + ";");
  return lines;
}

void BM_LoadRelations(benchmark::State& state) {
  quorel::TAfcWnd afc;
  const std::vector<std::string> lines = RelationLines(int(state.range(0)));
  quorel::SettingsReader& store = quorel::SettingsStore();
  for (auto _ : state) {
    state.PauseTiming();
    store.ResetSettingsCache();
    store.FileLines() = lines;
    state.ResumeTiming();
    afc.LoadActivityCoefficients();
  }
  if (afc.RelationCount() != state.range(0)) state.SkipWithError("not every relation loaded");
}
BENCHMARK(BM_LoadRelations)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_SaveRelations(benchmark::State& state) {
  quorel::TAfcWnd afc;
  quorel::SettingsReader& store = quorel::SettingsStore();
  store.ResetSettingsCache();
  store.FileLines() = RelationLines(int(state.range(0)));
  afc.LoadActivityCoefficients();
  for (auto _ : state) {
    state.PauseTiming();
    store.ResetSettingsCache();
    state.ResumeTiming();
    afc.SaveActivityCoefficients();
  }
  state.counters["lines"] = double(store.FileLines().size());
}
BENCHMARK(BM_SaveRelations)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
