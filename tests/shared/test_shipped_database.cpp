// The shipped database data/Quorel.tdb and its companions data/Quorel.ref and data/Quorel.sys,
// built by tools/make_database.py from the NASA Glenn polynomials (McBride, Zehe and Gordon,
// NASA TP-2002-211556), a critical-property compilation and its supplement (the PSRK table of
// Horstmann et al., Fluid Phase Equilibria 227 (2005) 157, and Yaws 2014).
//
// 1. Every row against its source: the Cp form of the row reproduces the NASA 9-coefficient
//    polynomial of the same species and range (Cp within 0.5 %, H within 100 J/mol, S within
//    0.1 J/(mol K)); the test reads the NASA file itself.
// 2. Published values that no one here computed: NIST-JANAF tables (M. W. Chase, NIST-JANAF
//    Thermochemical Tables, 4th ed., J. Phys. Chem. Ref. Data Monograph 9, 1998).
// 3. The boiling point of water at 1 atm from the Gibbs energies of liquid and gas.
#include "shared/QuorelDatabase.h"

#include "platform/Headless.h"
#include "shared/AplMsg.h"
#include "shared/AplStgs.h"
#include "shared/PTools.h"
#include "shared/Periodica.h"
#include "shared/TDynOprt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace quorel;

namespace {

namespace fs = std::filesystem;

const fs::path kRepo = QUOREL_SOURCE_DIR;
const fs::path kDatabase = kRepo / "data" / "Quorel.tdb";
const fs::path kNasaFile = kRepo / ".." / "shared" / "data" / "nasa-glenn-thermo.inp";
const fs::path kSupplement = kRepo / ".." / "shared" / "data" / "critical-properties-supplement.tsv";

constexpr double kNasaR = 8.314510;  // gas constant of the NASA Glenn polynomials, J/(mol K)

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TrimText(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// Lines split at LF with every CR dropped; the text after the last LF is not a line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string cur;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return lines;
}

// ---------------------------------------------------------------------------------------------
// The database file read independently of the loader: the tag before the first TAB dropped,
// fields 1..22 trimmed.

struct Row {
  std::vector<std::string> f;  // f[1..22]
  double Num(int k) const { return std::strtod(f[k].c_str(), nullptr); }
};

std::vector<Row> ReadDatabaseRows() {
  std::vector<Row> rows;
  for (const std::string& line : SplitLines(ReadBytes(kDatabase))) {
    if (line.empty()) continue;
    size_t tab = line.find('\t');
    std::string rest = tab == std::string::npos ? line : line.substr(tab + 1);
    Row r;
    r.f.push_back("");
    size_t start = 0;
    while (true) {
      size_t t = rest.find('\t', start);
      r.f.push_back(TrimText(rest.substr(start, t == std::string::npos ? t : t - start)));
      if (t == std::string::npos) break;
      start = t + 1;
    }
    rows.push_back(r);
  }
  return rows;
}

// Cp, H, S at 1 bar of a row in the Cp form (the scaling of the stored coefficients:
// b/1e3, c*1e6, d*1e-6, e*1e9, f*1e-9).
struct Props {
  double Cp, H, S;
};

Props EvaluateRowForm(const Row& r, double T) {
  const double T0 = r.Num(5), H0 = r.Num(6), S0 = r.Num(7);
  const double a = r.Num(8), b = r.Num(9) / 1e3, c = r.Num(10) * 1e6, d = r.Num(11) * 1e-6,
               e = r.Num(12) * 1e9, f = r.Num(13) * 1e-9;
  Props p;
  p.Cp = a + b * T + c / (T * T) + d * T * T + e / (T * T * T) + f * T * T * T;
  p.H = H0 + a * (T - T0) + b / 2 * (T * T - T0 * T0) - c * (1 / T - 1 / T0) +
        d / 3 * (T * T * T - T0 * T0 * T0) - e / 2 * (1 / (T * T) - 1 / (T0 * T0)) +
        f / 4 * (std::pow(T, 4) - std::pow(T0, 4));
  p.S = S0 + a * std::log(T / T0) + b * (T - T0) - c / 2 * (1 / (T * T) - 1 / (T0 * T0)) +
        d / 2 * (T * T - T0 * T0) - e / 3 * (1 / (T * T * T) - 1 / (T0 * T0 * T0)) +
        f / 3 * (T * T * T - T0 * T0 * T0);
  return p;
}

// ---------------------------------------------------------------------------------------------
// A small reader of the NASA Glenn 9-coefficient format: per species a name line, a line with
// the number of ranges (columns 1-2), then per range a line with Tmin, Tmax (columns 1-11,
// 12-22) and two lines of coefficients a1..a7 and the integration constants b1, b2 (16
// columns each; b1, b2 in columns 49-80 of the second line).

struct NasaRange {
  double tmin = 0, tmax = 0;
  double a[7] = {};
  double b1 = 0, b2 = 0;
  double Cp(double T) const {
    return kNasaR * (a[0] / (T * T) + a[1] / T + a[2] + a[3] * T + a[4] * T * T +
                     a[5] * T * T * T + a[6] * T * T * T * T);
  }
  double H(double T) const {
    return kNasaR * (-a[0] / T + a[1] * std::log(T) + a[2] * T + a[3] * T * T / 2 +
                     a[4] * T * T * T / 3 + a[5] * std::pow(T, 4) / 4 +
                     a[6] * std::pow(T, 5) / 5 + b1);
  }
  double S(double T) const {
    return kNasaR * (-a[0] / (2 * T * T) - a[1] / T + a[2] * std::log(T) + a[3] * T +
                     a[4] * T * T / 2 + a[5] * T * T * T / 3 + a[6] * std::pow(T, 4) / 4 + b2);
  }
};

double Fortran(const std::string& line, size_t pos, size_t len) {
  if (pos >= line.size()) return 0;
  std::string s = line.substr(pos, len);
  std::replace(s.begin(), s.end(), 'D', 'E');
  return std::strtod(s.c_str(), nullptr);
}

struct NasaSpecies {
  double molarMass = 0;  // g/mol, columns 53-65 of the second line
  std::vector<NasaRange> ranges;
};

std::map<std::string, NasaSpecies> ReadNasa(const fs::path& path) {
  std::map<std::string, NasaSpecies> species;
  std::vector<std::string> lines = SplitLines(ReadBytes(path));
  size_t i = 0;
  while (i < lines.size() && lines[i].rfind("thermo", 0) != 0) ++i;
  i += 2;
  while (i < lines.size()) {
    const std::string& l = lines[i];
    if (l.rfind("END REACTANTS", 0) == 0) break;
    if (l.rfind("END PRODUCTS", 0) == 0 || l.empty() || l[0] == '!' || TrimText(l).empty()) {
      ++i;
      continue;
    }
    std::string name = l.substr(0, l.find(' '));
    int n = std::atoi(lines[i + 1].substr(0, 2).c_str());
    size_t j = i + 2 + (n == 0 ? 1 : 0);
    std::vector<NasaRange> ranges;
    for (int k = 0; k < n; ++k, j += 3) {
      NasaRange r;
      r.tmin = Fortran(lines[j], 0, 11);
      r.tmax = Fortran(lines[j], 11, 11);
      for (int m = 0; m < 5; ++m) r.a[m] = Fortran(lines[j + 1], 16 * m, 16);
      r.a[5] = Fortran(lines[j + 2], 0, 16);
      r.a[6] = Fortran(lines[j + 2], 16, 16);
      r.b1 = Fortran(lines[j + 2], 48, 16);
      r.b2 = Fortran(lines[j + 2], 64, 16);
      ranges.push_back(r);
    }
    // A name may stand for several forms one after the other (Fe3O4(cr) below and above its
    // transition): their ranges add up.
    NasaSpecies& sp = species[name];
    sp.molarMass = Fortran(lines[i + 1], 52, 13);
    sp.ranges.insert(sp.ranges.end(), ranges.begin(), ranges.end());
    i = j;
  }
  return species;
}

class ShippedDatabase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { rows_ = new std::vector<Row>(ReadDatabaseRows()); }
  static void TearDownTestSuite() {
    delete rows_;
    rows_ = nullptr;
  }
  static const std::vector<Row>& Rows() { return *rows_; }
  static std::vector<Row>* rows_;
};
std::vector<Row>* ShippedDatabase::rows_ = nullptr;

TEST_F(ShippedDatabase, FileIsSmallAndEveryLineHasTheTwentyTwoFields) {
  ASSERT_TRUE(fs::exists(kDatabase)) << kDatabase;
  EXPECT_LT(fs::file_size(kDatabase), 10u * 1000 * 1000);
  const std::string bytes = ReadBytes(kDatabase);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), '\n') << "the last line must end with a line feed to be read";
  ASSERT_GT(Rows().size(), 3000u);
  EXPECT_EQ(Rows()[0].f[1], "Name");  // header row
  for (size_t k = 1; k < Rows().size(); ++k) {
    const Row& r = Rows()[k];
    SCOPED_TRACE("row " + std::to_string(k) + " " + r.f[1] + r.f[2]);
    ASSERT_EQ(r.f.size(), 23u);  // fields 1..22
    EXPECT_FALSE(r.f[1].empty());
    EXPECT_EQ(r.f[1].find(' '), std::string::npos) << "names hold no blank";
    EXPECT_TRUE(r.f[2] == "(g)" || r.f[2] == "(l)" || r.f[2] == "(s)");
    EXPECT_LT(r.Num(3), r.Num(4));
    // T0 is 298.15 K where the range holds it, else the lower end of the range.
    const bool holds298 = r.Num(3) <= 298.15 && 298.15 <= r.Num(4);
    EXPECT_DOUBLE_EQ(r.Num(5), holds298 ? 298.15 : r.Num(3));
    EXPECT_FALSE(r.f[17].empty());
    EXPECT_EQ(r.f[19].rfind("[1]", 0), 0u);
    EXPECT_EQ(r.f[19].find("[<hgt>]"), std::string::npos);
    if (r.f[14].empty()) {
      EXPECT_TRUE(r.f[15].empty() && r.f[16].empty());
    } else {
      EXPECT_TRUE(r.f[19] == "[1][2]" || r.f[19] == "[1][3]" || r.f[19] == "[1][4]") << r.f[19];
      EXPECT_GT(r.Num(14), 0);
      EXPECT_GT(r.Num(15), 0);
    }
  }
}

TEST_F(ShippedDatabase, RangesOfOneNameAndPhaseFollowEachOtherWithoutOverlap) {
  std::map<std::string, std::vector<std::pair<double, double>>> ranges;
  for (size_t k = 1; k < Rows().size(); ++k)
    ranges[Rows()[k].f[1] + Rows()[k].f[2]].push_back({Rows()[k].Num(3), Rows()[k].Num(4)});
  for (const auto& [key, list] : ranges) {
    for (size_t i = 1; i < list.size(); ++i)
      EXPECT_LE(list[i - 1].second, list[i].first + 1e-9) << key << " ranges out of order";
  }
  // Species a chemist starts with.
  for (const char* key : {"CO2(g)", "CO(g)", "H2O(g)", "H2O(l)", "H2O(s)", "OH(g)", "H(g)",
                          "O(g)", "NO(g)", "NO2(g)", "SO2(g)", "H2S(g)", "CH4(g)", "N2(g)",
                          "O2(g)", "Ar(g)", "C(s)", "CaCO3(s)", "CaO(s)", "SiO2(s)", "Fe(s)",
                          "Fe2O3(s)", "Al2O3(s)", "NaCl(s)", "KCl(s)", "CaCl2(s)", "Cu(s)",
                          "e-(g)", "CO2+(g)", "OH-(g)"}) {
    EXPECT_TRUE(ranges.count(key)) << key << " missing";
  }
}

// Every row against the NASA polynomial of its source species (field 20) over its whole
// range, at 50 temperatures including both ends.
TEST_F(ShippedDatabase, EveryRowReproducesItsNasaPolynomial) {
  if (!fs::exists(kNasaFile)) GTEST_SKIP() << "NASA Glenn source file not found: " << kNasaFile;
  const auto nasa = ReadNasa(kNasaFile);
  ASSERT_GT(nasa.size(), 1500u);
  double worst = 0;
  std::string worstText;
  int failures = 0;
  for (size_t k = 1; k < Rows().size(); ++k) {
    const Row& r = Rows()[k];
    const std::string id = r.f[1] + r.f[2] + " " + r.f[3] + "-" + r.f[4] + " K";
    auto it = nasa.find(r.f[20]);
    if (it == nasa.end()) {
      ADD_FAILURE() << id << ": source species " << r.f[20] << " not in the NASA file";
      continue;
    }
    const double tmin = r.Num(3), tmax = r.Num(4);
    const NasaRange* src = nullptr;
    for (const NasaRange& nr : it->second.ranges)
      if (nr.tmin <= tmin + 1e-6 && tmax <= nr.tmax + 1e-6) src = &nr;
    if (!src) {
      ADD_FAILURE() << id << ": no NASA range of " << r.f[20] << " holds it";
      continue;
    }
    // H0 and S0 are the polynomial's values at T0.
    const double T0 = r.Num(5);
    EXPECT_NEAR(r.Num(6), src->H(T0), 1e-6 * std::max(1.0, std::fabs(src->H(T0)))) << id;
    EXPECT_NEAR(r.Num(7), src->S(T0), 1e-9 * std::max(1.0, std::fabs(src->S(T0)))) << id;
    for (int i = 0; i < 50; ++i) {
      const double T = tmin + (tmax - tmin) * i / 49.0;
      const Props p = EvaluateRowForm(r, T);
      const double ecp = std::fabs(p.Cp - src->Cp(T)) / std::fabs(src->Cp(T));
      const double eh = std::fabs(p.H - src->H(T));
      const double es = std::fabs(p.S - src->S(T));
      const double rel = std::max({ecp / 0.005, eh / 100.0, es / 0.1});
      if (rel > worst) {
        worst = rel;
        worstText = id + " at " + std::to_string(T) + " K: Cp " + std::to_string(ecp * 100) +
                    " %, H " + std::to_string(eh) + " J/mol, S " + std::to_string(es) +
                    " J/(mol K)";
      }
      if (rel > 1 && ++failures <= 20) ADD_FAILURE() << "out of tolerance: " << worstText;
    }
  }
  EXPECT_EQ(failures, 0);
  std::cout << "[ worst    ] " << worstText << "\n";

  // The rows of a source species tile each of its NASA ranges: no part of a range is lost
  // when a range is split for the fit.
  std::map<std::string, std::vector<std::pair<double, double>>> bySource;
  for (size_t k = 1; k < Rows().size(); ++k)
    bySource[Rows()[k].f[20]].push_back({Rows()[k].Num(3), Rows()[k].Num(4)});
  for (auto& [source, parts] : bySource) {
    auto it = nasa.find(source);
    if (it == nasa.end()) continue;
    std::sort(parts.begin(), parts.end());
    for (const NasaRange& nr : it->second.ranges) {
      double reached = nr.tmin;
      for (const auto& [lo, hi] : parts)
        if (std::fabs(lo - reached) < 1e-6 && hi <= nr.tmax + 1e-6) reached = hi;
      EXPECT_NEAR(reached, nr.tmax, 1e-6) << source << " range " << nr.tmin << "-" << nr.tmax;
    }
  }
}

// The compositions carry the counts of the source formula: their molar mass is the NASA one
// (within the differences of the atomic weights used), and every key splits back into the
// row's name and phase.
TEST_F(ShippedDatabase, CompositionsAndKeysReadBackAsTheProgramsReadThem) {
  if (!fs::exists(kNasaFile)) GTEST_SKIP() << "NASA Glenn source file not found: " << kNasaFile;
  const auto nasa = ReadNasa(kNasaFile);
  InitElementTable();
  DefineElement("D", "Deuterium", 1, "", 2.01410175);  // as the database start-up does
  for (size_t k = 1; k < Rows().size(); ++k) {
    const Row& r = Rows()[k];
    SCOPED_TRACE(r.f[1] + r.f[2] + " " + r.f[17]);
    auto it = nasa.find(r.f[20]);
    ASSERT_NE(it, nasa.end());
    EXPECT_NEAR(MolarMass(r.f[17]), it->second.molarMass, 1e-3 * it->second.molarMass);
    std::string name, phase;
    ASSERT_TRUE(SplitNamePhase(r.f[1] + r.f[2], name, phase));
    EXPECT_EQ(name, r.f[1]);
    EXPECT_EQ(phase, r.f[2]);
  }
  ResetElementTable();
  // C is counted in C1Ca1O3 but not in the Ca or Cl of the other compositions.
  EXPECT_DOUBLE_EQ(FormulaElementCount("C", "C1Ca1O3"), 1.0);
  EXPECT_DOUBLE_EQ(FormulaElementCount("C", "Ca1Cl2"), 0.0);
}

TEST(ShippedReferenceFiles, ReferenceFileNamesEverySourceAndKeepsTheGasConstant) {
  const std::string ref = ReadBytes(kRepo / "data" / "Quorel.ref");
  ASSERT_FALSE(ref.empty());
  std::vector<std::string> lines = SplitLines(ref);
  std::string section;
  int references = 0;
  for (const std::string& raw : lines) {
    const std::string t = TrimText(raw);
    if (!t.empty() && t.front() == '[' && t.back() == ']') {
      section = t;
      continue;
    }
    if (section == "[Reference]") {
      if (t.rfind("1:", 0) == 0) {
        ++references;
        EXPECT_NE(t.find("NASA TP-2002-211556"), std::string::npos);
      }
      if (t.rfind("2:", 0) == 0) {
        ++references;
        EXPECT_NE(t.find("Yaws"), std::string::npos);
      }
      if (t.rfind("3:", 0) == 0) {
        ++references;
        EXPECT_NE(t.find("Horstmann"), std::string::npos);
        EXPECT_NE(t.find("Fluid Phase Equilibria 227 (2005) 157"), std::string::npos);
      }
      if (t.rfind("4:", 0) == 0) {
        ++references;
        EXPECT_NE(t.find("Yaws, Thermophysical Properties of Chemicals and Hydrocarbons"), std::string::npos);
        EXPECT_NE(t.find("2014"), std::string::npos);
      }
    }
    EXPECT_NE(section, "[Constants]") << "the gas constant stays the programs' default";
    EXPECT_NE(t.rfind("R=", 0), 0u);
  }
  EXPECT_EQ(references, 4);
  EXPECT_NE(ref.find("\r\n"), std::string::npos);
}

TEST(ShippedReferenceFiles, SystemFileNamesTheDatabaseRelativeToTheProgramFolder) {
  const std::string sys = ReadBytes(kRepo / "data" / "Quorel.sys");
  EXPECT_NE(sys.find("[General]\r\n"), std::string::npos);
  EXPECT_NE(sys.find("  Database=..\\data\\Quorel.tdb\r\n"), std::string::npos);
  // The programs live in build/: the path taken from there reaches the shipped file.
  std::string rel = "..\\data\\Quorel.tdb";
  std::replace(rel.begin(), rel.end(), '\\', '/');
  EXPECT_TRUE(fs::exists((kRepo / "build" / rel).lexically_normal()));
}

// The shipped files in the layout of an installation (programs in build/, data/ beside it):
// the start-up finds the database through Quorel.sys, reads the reference file, and posts
// nothing but its information messages.
TEST(ShippedReferenceFiles, StartUpFindsTheDatabaseThroughTheSystemFile) {
  const fs::path root = fs::temp_directory_path() / ("quorel_shipped_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "build");
  fs::create_directories(root / "data");
  fs::copy_file(kRepo / "data" / "Quorel.sys", root / "build" / "Quorel.sys");
  for (const char* f : {"Quorel.tdb", "Quorel.ref"})
    fs::copy_file(kRepo / "data" / f, root / "data" / f);
  // A Quorel.tdb beside the program would be the fallback; there is none, so only the path of
  // Quorel.sys (and the default) can reach data/.
  const std::string previous = ProgramFolder();
  SetProgramFolder((root / "build").string());
  {
    platform::HeadlessSession session;
    session.desktop.documents_folder = (root / "docs").string();
    session.application.program_path = (root / "build" / "Orvanto").string();
    ScopedLogRecorder rec;
    SetGasConstant(DefaultGasConstant);
    auto stgs = std::make_unique<TAplStgsWnd>();
    auto dyn = std::make_unique<TTDynOprtWnd>();
    dyn->StartUpDatabase();
    EXPECT_TRUE(fs::equivalent(dyn->CurrentDatabasePath, root / "data" / "Quorel.tdb"))
        << dyn->CurrentDatabasePath;
    EXPECT_EQ(DatasetCount(), static_cast<int>(ReadDatabaseRows().size()));
    ASSERT_EQ(dyn->ReferenceList.size(), 5u);
    EXPECT_EQ(dyn->ReferenceList[1].rfind("[1]: B. J. McBride, M. J. Zehe, S. Gordon", 0), 0u);
    EXPECT_EQ(dyn->ReferenceList[2].rfind("[2]: Critical temperature", 0), 0u);
    EXPECT_DOUBLE_EQ(GasConstant(), DefaultGasConstant);
    for (const LoggedMessage& m : rec.sink.messages)
      EXPECT_GE(m.level, 4) << m.id << " " << m.text;
    dyn.reset();
    stgs.reset();
  }
  SetProgramFolder(previous);
  ClearDatabase();
  InitElementTable();
  std::error_code ec;
  fs::remove_all(root, ec);
}

// ---------------------------------------------------------------------------------------------
// Critical data of the supplement: every row of it reaches every phase of its name, with its
// reference; the commonest gases have theirs.

struct SupplementRow {
  std::string name, composition, source;
  double tc = 0, pc = 0, w = 0;
};

std::vector<SupplementRow> ReadSupplement() {
  std::vector<SupplementRow> rows;
  bool header = true;
  for (const std::string& line : SplitLines(ReadBytes(kSupplement))) {
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> c;
    std::stringstream ss(line);
    for (std::string cell; std::getline(ss, cell, '\t');) c.push_back(TrimText(cell));
    if (c.size() < 8) continue;
    rows.push_back({c[0], c[1], c[7], std::strtod(c[4].c_str(), nullptr), std::strtod(c[5].c_str(), nullptr),
                    std::strtod(c[6].c_str(), nullptr)});
  }
  return rows;
}

// Every row of name, with its Tc, Pc and acentric factor checked; the rows' phases.
std::vector<std::string> ExpectCriticalDataOfEveryRow(const std::vector<Row>& rows, const std::string& name,
                                                      double tc, double pc, double w) {
  std::vector<std::string> phases;
  for (size_t k = 1; k < rows.size(); ++k) {
    const Row& r = rows[k];
    if (r.f[1] != name) continue;
    phases.push_back(r.f[2]);
    EXPECT_DOUBLE_EQ(r.Num(14), tc) << r.f[2];
    EXPECT_DOUBLE_EQ(r.Num(15), pc) << r.f[2];
    EXPECT_FALSE(r.f[16].empty()) << r.f[2];
    EXPECT_DOUBLE_EQ(r.Num(16), w) << r.f[2];
  }
  return phases;
}

TEST_F(ShippedDatabase, EverySupplementRowReachesEveryPhaseOfItsName) {
  if (!fs::exists(kSupplement)) GTEST_SKIP() << "supplement not found: " << kSupplement;
  const std::vector<SupplementRow> supplement = ReadSupplement();
  ASSERT_EQ(supplement.size(), 72u);
  for (const SupplementRow& s : supplement) {
    SCOPED_TRACE(s.name);
    const std::vector<std::string> phases = ExpectCriticalDataOfEveryRow(Rows(), s.name, s.tc, s.pc, s.w);
    EXPECT_NE(std::find(phases.begin(), phases.end(), "(g)"), phases.end());
    for (size_t k = 1; k < Rows().size(); ++k) {
      const Row& r = Rows()[k];
      if (r.f[1] != s.name) continue;
      EXPECT_EQ(r.f[17], s.composition);
      EXPECT_EQ(r.f[19], s.source == "PSRK" ? "[1][3]" : "[1][4]");
    }
  }
}

TEST_F(ShippedDatabase, TheCommonestGasesHaveCriticalData) {
  // Typed from the PSRK table of pure-component data (S. Horstmann, A. Jabloniec,
  // J. Krafczyk, K. Fischer, J. Gmehling, Fluid Phase Equilibria 227 (2005) 157-164):
  // Tc [K], Pc [bar], acentric factor.
  struct Case {
    const char* name;
    double tc, pc, w;
  } cases[] = {
      {"H2O", 647.3, 220.5, 0.344}, {"NH3", 405.6, 112.8, 0.25}, {"H2", 33.2, 12.97, -0.22},
      {"He", 5.3, 2.32, -0.387},    {"Ar", 150.8, 48.74, -0.004}, {"H2S", 372.8, 89.37, 0.1},
      {"SO2", 430.8, 78.83, 0.251}, {"HCl", 324.6, 83.09, 0.12},  {"Cl2", 417, 77.01, 0.073},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ExpectCriticalDataOfEveryRow(Rows(), c.name, c.tc, c.pc, c.w).empty());
  }
  // Gases with critical data: 86 from the first compilation, 72 from the supplement.
  std::map<std::string, bool> gases;
  for (size_t k = 1; k < Rows().size(); ++k)
    if (Rows()[k].f[2] == "(g)") gases[Rows()[k].f[1]] = gases[Rows()[k].f[1]] || Rows()[k].Num(14) > 0;
  int withData = 0;
  for (const auto& [name, has] : gases) withData += has ? 1 : 0;
  EXPECT_EQ(withData, 158) << "of " << gases.size() << " gases";
}

// The builder refuses a supplement row whose composition is not that of the gas it names, and
// one that names no gas of the database, before it writes anything.
TEST(DatabaseBuilder, RefusesASupplementRowThatDoesNotMatchItsGas) {
  const fs::path builder = kRepo / "tools" / "make_database.py";
  if (!fs::exists(kNasaFile) || std::system("python3 -c pass > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "python3 or the NASA Glenn file not found";
  const fs::path folder = fs::temp_directory_path() / ("quorel_builder_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "out");
  const std::string head = "# test\nnasa_name\tcomposition\tname\tcas\tTc_K\tPc_bar\tacentric_factor\tsource\n";
  struct Case {
    const char* row;
    const char* message;
  } cases[] = {
      {"H2O\tH2O2\tWater\t7732-18-5\t647.3\t220.5\t0.344\tPSRK\n", "differs from the database's H2O1"},
      {"Unobtainium\tH2\tNothing\t0-0-0\t100\t10\t0.1\tPSRK\n", "is no gas of the database"},
      {"N2\tN2\tNitrogen\t7727-37-9\t126.2\t33.9\t0.039\tPSRK\n", "already given by the first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const fs::path tsv = folder / "supplement.tsv";
    std::ofstream(tsv, std::ios::binary) << head << c.row;
    const fs::path report = folder / "report.txt";
    const std::string command = "python3 '" + builder.string() + "' --critical-supplement '" + tsv.string() +
                                "' --out '" + (folder / "out").string() + "' > '" + report.string() + "' 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_NE(ReadBytes(report).find(c.message), std::string::npos) << ReadBytes(report);
    EXPECT_FALSE(fs::exists(folder / "out" / "Quorel.tdb"));
  }
  fs::remove_all(folder);
}

// ---------------------------------------------------------------------------------------------
// Published values, through the loader and the property evaluation (ideal gas, 1 bar).

class ShippedDatabaseLoaded : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ClearDatabase();
    ScopedLogRecorder rec;
    loaded_ = LoadDatabase(kDatabase.string());
    messages_ = static_cast<int>(rec.sink.messages.size());
  }
  static void TearDownTestSuite() { ClearDatabase(); }
  static PropertyResult At(const std::string& name, const std::string& phase, double P,
                           double T) {
    ClearCandidateList();
    BuildCandidateList(name, phase);
    PropertyResult r;
    const int row = FindDataset(name, phase, T);
    EXPECT_GT(row, 0) << name << phase;
    EXPECT_EQ(CurrentDataset.RangeStatus, RangeInside) << name << phase << " at " << T;
    EXPECT_TRUE(EvaluateProperties(row, EosIdealGas, r, P, T)) << name << phase;
    return r;
  }
  static int loaded_;
  static int messages_;
};
int ShippedDatabaseLoaded::loaded_ = 0;
int ShippedDatabaseLoaded::messages_ = 0;

TEST_F(ShippedDatabaseLoaded, LoadsEveryLineWithoutAMessage) {
  EXPECT_EQ(loaded_, static_cast<int>(ReadDatabaseRows().size()));
  EXPECT_EQ(messages_, 0);
  EXPECT_EQ(DatasetTable.DatabaseLoadState, 1);
}

struct JanafCase {
  const char* name;
  const char* phase;
  double T;        // K
  double cp;       // J/(mol K)
  double dh;       // H(T) - H(298.15), kJ/mol
  double s;        // J/(mol K)
  double tolCp;    // relative
  double tolDh;    // kJ/mol
  double tolS;     // J/(mol K)
};

TEST_F(ShippedDatabaseLoaded, GasesAgreeWithNistJanaf) {
  ASSERT_GT(loaded_, 3000);
  // NIST-JANAF Thermochemical Tables, 4th ed. (Chase 1998): tables "Carbon Dioxide (CO2)",
  // "Water (H2O)", "Methane (CH4)" and "Nitrogen, Diatomic (N2)", ideal gas at 1 bar; columns
  // Cp, S and H - H(298.15).
  // The shipped data follow the NASA Glenn polynomials, which for water and methane rest on
  // Gurvich (1989, 1991) rather than JANAF. Gurvich's methane includes the anharmonic and
  // rotation-vibration terms that JANAF's 1961 methane analysis leaves out, so at high
  // temperature the two differ by more than the data of the other gases: Cp by 2.6 % at
  // 1000 K and 7.5 % at 2000 K. Those rows carry their wider tolerances.
  const JanafCase cases[] = {
      {"CO2", "(g)", 298.15, 37.129, 0.000, 213.795, 0.005, 0.01, 0.1},
      {"CO2", "(g)", 1000, 54.308, 33.397, 269.299, 0.005, 0.05, 0.1},
      {"CO2", "(g)", 2000, 60.350, 91.439, 309.293, 0.005, 0.1, 0.1},
      {"H2O", "(g)", 298.15, 33.590, 0.000, 188.834, 0.005, 0.01, 0.1},
      {"H2O", "(g)", 1000, 41.268, 26.000, 232.738, 0.005, 0.05, 0.1},
      {"H2O", "(g)", 2000, 51.180, 72.790, 264.769, 0.015, 0.3, 0.2},
      {"N2", "(g)", 298.15, 29.124, 0.000, 191.609, 0.005, 0.01, 0.1},
      {"N2", "(g)", 1000, 32.697, 21.463, 228.170, 0.005, 0.05, 0.1},
      {"N2", "(g)", 2000, 35.971, 56.137, 252.074, 0.005, 0.05, 0.1},
      {"CH4", "(g)", 298.15, 35.639, 0.000, 186.251, 0.005, 0.01, 0.2},
      {"CH4", "(g)", 1000, 71.795, 38.179, 247.549, 0.03, 0.6, 1.0},
      {"CH4", "(g)", 2000, 94.399, 123.592, 305.853, 0.08, 5.0, 4.0},
  };
  for (const JanafCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.phase + " at " + std::to_string(c.T) + " K");
    const PropertyResult r = At(c.name, c.phase, 1.0, c.T);
    const PropertyResult r298 = At(c.name, c.phase, 1.0, 298.15);
    EXPECT_EQ(r.status, StatusIdeal);
    EXPECT_NEAR(r.Cp, c.cp, c.tolCp * c.cp);
    EXPECT_NEAR((r.H - r298.H) / 1000, c.dh, c.tolDh);
    EXPECT_NEAR(r.S, c.s, c.tolS);
    EXPECT_NEAR(r.G, r.H - c.T * r.S, 1e-6 * std::fabs(r.G) + 1e-6);
  }
}

TEST_F(ShippedDatabaseLoaded, StandardEntropiesOfCondensedPhases) {
  ASSERT_GT(loaded_, 3000);
  struct Case {
    const char* name;
    const char* phase;
    double s298;  // J/(mol K)
    double tol;
  };
  const Case cases[] = {
      // NIST-JANAF, table "Carbon (C), reference state - graphite": S(298.15) = 5.740.
      {"C", "(s)", 5.740, 0.02},
      // NIST-JANAF, table "Water (H2O), liquid": S(298.15) = 69.950.
      {"H2O", "(l)", 69.950, 0.05},
      // Calcite: R. A. Robie, B. S. Hemingway, Thermodynamic Properties of Minerals and
      // Related Substances at 298.15 K and 1 Bar, USGS Bulletin 2131 (1995): S = 91.71 +- 0.21.
      {"CaCO3", "(s)", 91.71, 0.21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.phase);
    const PropertyResult r = At(c.name, c.phase, 1.0, 298.15);
    EXPECT_NEAR(r.S, c.s298, c.tol);
  }
  // Graphite is the reference state of carbon: H(298.15) = 0 (JANAF: Delta_f H = 0).
  EXPECT_NEAR(At("C", "(s)", 1.0, 298.15).H, 0.0, 1e-3);
}

TEST_F(ShippedDatabaseLoaded, WaterBoilsAt37312KelvinUnderOneAtmosphere) {
  ASSERT_GT(loaded_, 3000);
  // Normal boiling point of water: 373.124 K (IAPWS-95), 373.12 K on ITS-90. The Gibbs
  // energies of liquid and gas cross there at 1.01325 bar; the NASA data of the liquid and
  // the gas put the crossing about 0.45 K higher, within the 1 K asked for.
  const double P = 1.01325;
  auto dG = [&](double T) { return At("H2O", "(l)", P, T).G - At("H2O", "(g)", P, T).G; };
  double lo = 360, hi = 390;
  ASSERT_LT(dG(lo), 0) << "liquid stable below the boiling point";
  ASSERT_GT(dG(hi), 0) << "gas stable above it";
  for (int i = 0; i < 50; ++i) {
    const double mid = 0.5 * (lo + hi);
    (dG(mid) < 0 ? lo : hi) = mid;
  }
  EXPECT_NEAR(0.5 * (lo + hi), 373.12, 1.0);
}

// The reactant section of the NASA file holds records that stand for mixtures: air (mole %
// N2 78.084, O2 20.9476, Ar 0.9365, CO2 0.0319, Gordon 1982) and kerosene, Jet-A, written as
// the average formula C12H23. They are marked in every range, so that a calculation takes them
// as inputs only; pure substances of the same section (JP-10, toluene) and of the products
// (the non-stoichiometric wustite Fe0.947O included) are not.
TEST_F(ShippedDatabaseLoaded, TheMixturesOfTheReactantSectionAndOnlyThoseAreMarked) {
  ASSERT_GT(loaded_, 3000);
  const std::map<std::string, bool> expected = {
      {"Air(g)", true},      {"Jet-A(g)", true},  {"Jet-A(l)", true},  {"JP-10(g)", false},
      {"C7H8(l)", false},    {"CH3OH(l)", false}, {"N2(g)", false},    {"O2(g)", false},
      {"Fe.947O(s)", false}, {"Fe.947O(l)", false},
  };
  std::map<std::string, int> rows;
  for (int row = 1; row < DatasetTable.RowCount; ++row) {
    const std::string key = DatasetTable.Text(row, FieldName) + DatasetTable.Text(row, FieldPhase);
    const auto e = expected.find(key);
    if (IsMixtureDataset(row)) {
      EXPECT_TRUE(e != expected.end() && e->second) << key << " is marked a mixture";
    } else {
      EXPECT_TRUE(e == expected.end() || !e->second) << key << " is not marked in every range";
    }
    if (e != expected.end()) ++rows[key];
  }
  for (const auto& [key, mixture] : expected) EXPECT_GT(rows[key], 0) << key << " is in the database";
  // The header row and rows beyond the table are none.
  EXPECT_FALSE(IsMixtureDataset(0));
  EXPECT_FALSE(IsMixtureDataset(DatasetTable.RowCount));
}

}  // namespace
