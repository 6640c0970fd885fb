// Database file, dataset lookups, and property evaluation under the seven equations of state.
// The method references are listed in QuorelDatabase.h.
#include "shared/QuorelDatabase.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>
#include <system_error>

#include "platform/System.h"
#include "platform/Text.h"
#include "shared/AplMsg.h"
#include "shared/PTools.h"

namespace quorel {

// The one loaded database: for each field a list of texts (Lists) and for the numeric fields a
// column of doubles (Columns), both indexed by row.
DatasetTableData DatasetTable;
DatasetRecord CurrentDataset;
// Items[0] holds the number of candidates; the rows that BuildCandidateList found follow from
// index 1.
CandidateListData CandidateList;
// Not owned: the caller keeps the vector alive. With nullptr no element counts as selected, so
// MadeOfSelectedElements rejects every composition that names a symbol.
const std::vector<std::string>* SelectedElements = nullptr;
int EosType = DefaultEosType;

namespace {

// Lets Text return a reference for requests outside the table.
const std::string kEmpty;

// Compared as unsigned, so TAB and every control code count as blank, while bytes above 127 do
// not.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimField(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsControlOrBlank(s[b])) ++b;
  while (e > b && IsControlOrBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number without allocating (the evaluation reads field 16 this way).
// allCommas: every ',' is a point, else only the first. Values beyond the double range fail;
// values too small for it read as 0.
bool ReadDecimal(std::string_view text, bool allCommas, double& value) {
  // A fixed buffer avoids allocation; texts of 128 characters or more fail.
  char buf[128];
  if (text.empty() || text.size() >= sizeof buf) return false;
  bool first = true;
  size_t n = 0;
  for (char c : text) {
    // With allCommas false only the first comma becomes a point: "1,5" reads 1.5, while "1,5,0"
    // keeps its second comma and fails the number check.
    if (c == ',' && (allCommas || first)) {
      c = '.';
      first = false;
    }
    buf[n++] = c;
  }
  std::string_view s(buf, n);
  if (!IsDecimalNumber(s)) return false;
  const char* b = buf;
  const char* e = buf + n;
  bool negative = false;
  // The sign is removed before std::from_chars, which does not accept a leading '+', and applied
  // again at the end.
  if (*b == '+' || *b == '-') {
    negative = *b == '-';
    ++b;
  }
  double v = 0;
  auto [ptr, ec] = std::from_chars(b, e, v, std::chars_format::general);
  // Out of range with a '-' after the exponent letter is an underflow and reads as 0 ("1e-400" ->
  // 0); an overflow such as "1e400" fails.
  if (ec == std::errc::result_out_of_range) {
    std::string_view rest(b, e - b);
    auto ep = rest.find_first_of("eE");
    if (ep == std::string_view::npos || rest.find('-', ep) == std::string_view::npos) return false;
    v = 0;
  } else if (ec != std::errc() || ptr != e) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  value = negative ? -v : v;
  return true;
}

void ResetRecord(DatasetRecord& r) { r = DatasetRecord{}; }

// ---- loading ------------------------------------------------------------------------------

void EnsureAllocated() {
  if (!DatasetTable.Allocated) AllocateDatasetTable();
}

// Resizing keeps the existing values and fills new slots with 0.
void GrowColumns(int capacity) {
  DatasetTable.Capacity = capacity;
  for (auto& column : DatasetTable.Columns) column.resize(static_cast<size_t>(capacity), 0.0);
}

// Only the texts are cleared: the columns keep old numbers, which is why ProcessLine zeroes each
// new row.
void ClearRows() {
  for (auto& list : DatasetTable.Lists) list.clear();
  DatasetTable.RowCount = 0;
}

// Processes one line (CRs already dropped, not empty) as the next row.
int ProcessLine(std::string_view line) {
  // Everything up to the first TAB is dropped; list 0 holds the row index, not that text:
  // "7\tCO2\t(g)" gives field 1 "CO2" and field 2 "(g)".
  auto tab = line.find('\t');
  if (tab != std::string_view::npos) line.remove_prefix(tab + 1);

  const int r = DatasetTable.RowCount;
  // Each list gets exactly one entry per row, so all list sizes equal RowCount; FinishLoad checks
  // that.
  DatasetTable.RowCount = r + 1;
  DatasetTable.Lists[0].push_back(std::to_string(r));
  for (int k = 1; k < DatasetListCount; ++k) DatasetTable.Lists[k].emplace_back();
  // Growing once RowCount reaches Capacity keeps the columns longer than the row count, so index r
  // below is always inside them.
  if (DatasetTable.RowCount >= DatasetTable.Capacity)
    GrowColumns(DatasetTable.Capacity + DatasetCapacityStep);
  // A new row starts with zeros: a short line must not inherit the numbers of a row that an
  // earlier load left at this place.
  for (auto& column : DatasetTable.Columns) column[static_cast<size_t>(r)] = 0.0;

  int field = 0;
  size_t pos = 0;
  while (true) {
    const size_t next = line.find('\t', pos);
    const bool last = next == std::string_view::npos;
    // A TAB at the very end closes the last field and opens no new one.
    if (!last || pos < line.size() || field == 0) {
      ++field;
      // Text beyond DatasetFieldCount fields stops the row with a critical log entry; the fields
      // read so far stay.
      if (field > DatasetFieldCount) {
        PostLogMessage(LevelCritical, 526,
                       "Dataset " + std::to_string(r + 2) + ": (" + DatasetTable.Lists[0][r] +
                           ") is possibly irregular " + " (QuorelDatabase)");
        break;
      }
      std::string_view text = TrimField(line.substr(pos, last ? std::string_view::npos : next - pos));
      DatasetTable.Lists[field][r].assign(text.data(), text.size());
      // Only fields FieldTmin..FieldOmega are converted; the others keep their text only.
      if (field >= FieldTmin && field <= FieldOmega)
        DatasetTable.Columns[field][static_cast<size_t>(r)] = ParseDatasetNumber(text);
    }
    if (last) break;
    pos = next + 1;
    if (pos >= line.size()) break;  // trailing TAB
  }
  return r;
}

// Feeds a buffer of file text through the line splitter. pending keeps an unfinished line.
void FeedText(std::string_view text, std::string& pending) {
  for (char c : text) {
    // A CR is dropped wherever it stands, so CR LF and LF end lines alike while a lone CR ends
    // none.
    if (c == '\r') continue;
    if (c == '\n') {
      // Empty lines take no row.
      if (!pending.empty()) ProcessLine(pending);
      pending.clear();
    } else {
      pending += c;
    }
  }
}

void FinishLoad(std::string& pending) {
  // The last line is loaded even when the file does not end with a line feed.
  if (!pending.empty()) ProcessLine(pending);
  pending.clear();
  for (int k = 1; k < DatasetListCount; ++k) {
    if (static_cast<int>(DatasetTable.Lists[k].size()) != DatasetTable.RowCount)
      PostLogMessage(LevelError, 427,
                     "Filds data " + std::to_string(k) + " is possibly irregular ");
  }
  // The candidate list is reset to count 0, with room reserved for one entry per row.
  CandidateList.Items.assign(1, 0);
  CandidateList.Items.reserve(static_cast<size_t>(std::max(DatasetTable.RowCount, 1)));
  // 1 marks a loaded table; FindDataset needs a state above 0, LoadDatabase sets -1 for a missing
  // file and allocation sets 0.
  DatasetTable.DatabaseLoadState = 1;
}

// ---- properties ---------------------------------------------------------------------------

bool AllFinite(const PropertyResult& r) {
  return std::isfinite(r.Z) && std::isfinite(r.Cp) && std::isfinite(r.H) && std::isfinite(r.S) &&
         std::isfinite(r.G) && std::isfinite(r.Hr) && std::isfinite(r.Sr) && std::isfinite(r.Gr);
}

// Unit state left by the evaluation.
char g_lastPhase[8] = {};
double g_lastLiquidVolume = 0;
double g_lastOmega = 0;
bool g_lastOmegaPresent = false;

void SetLastPhase(std::string_view phase) {
  // A phase longer than 7 characters is cut so the terminating zero still fits.
  const size_t n = std::min(phase.size(), sizeof g_lastPhase - 1);
  std::memcpy(g_lastPhase, phase.data(), n);
  g_lastPhase[n] = 0;
}

// Neutral values (Z 1, everything else 0) with the status; returning false lets callers write
// return Fail(...).
bool Fail(PropertyResult& result, int status) {
  result.Z = 1;
  result.Cp = result.H = result.S = result.G = 0;
  result.Hr = result.Sr = result.Gr = 0;
  result.status = status;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Table

const std::string& DatasetTableData::Text(int row, int field) const {
  // Out-of-range rows and fields give the shared empty string instead of failing.
  if (row < 0 || row >= RowCount || field < 0 || field >= DatasetListCount) return kEmpty;
  const auto& list = Lists[field];
  if (static_cast<size_t>(row) >= list.size()) return kEmpty;
  return list[row];
}

double DatasetTableData::Value(int row, int field) const {
  // Only fields from FieldTmin up to DatasetColumnCount have columns; any other field reads 0.
  if (row < 0 || row >= RowCount || field < FieldTmin || field >= DatasetColumnCount) return 0;
  const auto& column = Columns[field];
  if (static_cast<size_t>(row) >= column.size()) return 0;
  return column[row];
}

void AllocateDatasetTable() {
  // The lists are cleared only on first allocation; ClearRows below empties them in either case.
  if (!DatasetTable.Allocated) {
    for (auto& list : DatasetTable.Lists) list.clear();
    DatasetTable.Allocated = true;
  }
  for (auto& column : DatasetTable.Columns) column.assign(InitialDatasetCapacity, 0.0);
  DatasetTable.Capacity = InitialDatasetCapacity;
  ClearRows();
  CandidateList.Items.assign(1, 0);
  CandidateList.Items.reserve(256);
  DatasetTable.DatabaseLoadState = 0;
  // R starts as PeriodicaGasConstant(); SetGasConstant changes both together.
  DatasetTable.R = PeriodicaGasConstant();
}

void FreeDatasetTable() {
  // Swapping with empty vectors releases the memory, which clear would keep.
  for (auto& list : DatasetTable.Lists) std::vector<std::string>().swap(list);
  for (auto& column : DatasetTable.Columns) std::vector<double>().swap(column);
  DatasetTable.Capacity = 0;
  DatasetTable.RowCount = 0;
  DatasetTable.DatabaseLoadState = 0;
  DatasetTable.Allocated = false;
  std::vector<int>(1, 0).swap(CandidateList.Items);
}

// Drops the file name, the current dataset and the element selection, then allocates an empty
// table, so the table stays usable.
void ClearDatabase() {
  FreeDatasetTable();
  DatasetTable.DatabaseFileName.clear();
  ResetRecord(CurrentDataset);
  SelectedElements = nullptr;
  AllocateDatasetTable();
  g_lastPhase[0] = 0;
  g_lastLiquidVolume = 0;
  g_lastOmega = 0;
  g_lastOmegaPresent = false;
}

void SetGasConstant(double r) {
  SetPeriodicaGasConstant(r);
  DatasetTable.R = r;
}

double GasConstant() { return DatasetTable.R; }

int LoadDatabase(std::string_view path) {
  EnsureAllocated();
  ClearRows();
  DatasetTable.DatabaseFileName = std::string(path);

  // Stored paths may use either separator.
  std::string file(path);
  std::error_code ec;
  const auto exists = [&ec](const std::string& p) {
    return !p.empty() && std::filesystem::exists(platform::NativePath(p), ec);
  };
  // The path is tried as given, then with native separators; neither existing gives -1 and load
  // state -1.
  if (!exists(file)) {
    std::string native = NativeSeparators(path);
    if (native != file && exists(native)) file = native;
  }
  if (!exists(file)) {
    DatasetTable.DatabaseLoadState = -1;
    return -1;
  }
  CandidateList.Items.assign(1, 0);
  // A file that cannot be read to its end loads nothing: half a database is no database.
  std::string bytes;
  // A failed read gives -2 after the rows were already cleared; otherwise the result is the number
  // of rows loaded.
  if (!platform::ReadWholeFile(file, bytes)) return -2;
  std::string pending;
  pending.reserve(512);
  FeedText(bytes, pending);
  FinishLoad(pending);
  return DatasetTable.RowCount;
}

int LoadDatabaseText(std::string_view text, std::string_view name) {
  EnsureAllocated();
  ClearRows();
  DatasetTable.DatabaseFileName = std::string(name);
  CandidateList.Items.assign(1, 0);
  std::string pending;
  FeedText(text, pending);
  FinishLoad(pending);
  return DatasetTable.RowCount;
}

// CR and LF are removed wherever they stand; an empty line gives -1. FinishLoad does not run, so
// the candidate list is left as it was.
int AppendDatasetLine(std::string_view line) {
  EnsureAllocated();
  std::string clean;
  clean.reserve(line.size());
  for (char c : line)
    if (c != '\r' && c != '\n') clean += c;
  if (clean.empty()) return -1;
  const int row = ProcessLine(clean);
  if (DatasetTable.DatabaseLoadState <= 0) DatasetTable.DatabaseLoadState = 1;
  return row;
}

double ParseDatasetNumber(std::string_view text) {
  // ".5" -> "0.5", "7." -> "7.0"; every ',' is a point.
  if (text.empty()) return 0;
  char buf[130];
  // Longer texts give 0; the limit leaves room for the two characters that may be added.
  if (text.size() > 120) return 0;
  size_t n = 0;
  // ",5" becomes "0.5" and "7." becomes "7.0"; text that is no number gives 0.
  if (text.front() == '.' || text.front() == ',') buf[n++] = '0';
  for (char c : text) buf[n++] = c == ',' ? '.' : c;
  if (buf[n - 1] == '.') buf[n++] = '0';
  double v = 0;
  return ReadDecimal(std::string_view(buf, n), true, v) ? v : 0;
}

bool TryParseDatasetValue(std::string_view text, double& value) {
  double v = 0;
  // Only the first comma counts as a point and there is no ".5" repair; failure, an empty text
  // included, sets value to 0.
  if (!ReadDecimal(text, false, v)) {
    value = 0;
    return false;
  }
  value = v;
  return true;
}

int DatasetCount() { return DatasetTable.RowCount; }

// ---------------------------------------------------------------------------------------------
// Lookups

void ClearCandidateList() { CandidateList.Items.assign(1, 0); }

void SetSelectedElements(const std::vector<std::string>* symbols) { SelectedElements = symbols; }

int SelectDataset(int row, bool probe, std::string_view name, std::string_view phase, double T) {
  const auto& t = DatasetTable;
  // Name and phase must match the row exactly, else -1.
  if (!t.ValidRow(row) || t.Text(row, FieldName) != name || t.Text(row, FieldPhase) != phase)
    return -1;
  auto& cd = CurrentDataset;
  cd.Tmin = t.Value(row, FieldTmin);
  cd.Tmax = t.Value(row, FieldTmax);
  cd.RangeStatus = T < cd.Tmin ? RangeBelow : (T > cd.Tmax ? RangeAbove : RangeInside);
  // A probe outside the range updates only Tmin, Tmax and RangeStatus, so the other fields of
  // CurrentDataset still hold an earlier dataset.
  if (probe && cd.RangeStatus != RangeInside) return row;
  cd.Name = t.Text(row, FieldName);
  cd.Phase = t.Text(row, FieldPhase);
  cd.T0 = t.Value(row, FieldT0);
  cd.H0 = t.Value(row, FieldH0);
  cd.S0 = t.Value(row, FieldS0);
  cd.a = t.Value(row, FieldA);
  cd.b = t.Value(row, FieldB);
  cd.c = t.Value(row, FieldC);
  cd.d = t.Value(row, FieldD);
  cd.e = t.Value(row, FieldE);
  cd.f = t.Value(row, FieldF);
  cd.Tc = t.Value(row, FieldTc);
  cd.Pc = t.Value(row, FieldPc);
  cd.w = t.Text(row, FieldOmega).empty() ? 0 : t.Value(row, FieldOmega);
  cd.Composition = t.Text(row, FieldComposition);
  cd.Description = t.Text(row, FieldDescription);
  cd.References = t.Text(row, FieldReferences);
  return row;
}

int FindDataset(std::string_view name, std::string_view phase, double T) {
  if (DatasetTable.DatabaseLoadState <= 0) return -1;
  int best = -1;
  double bestDistance = 0;
  const int n = CandidateList.Count();
  // The first candidate whose range holds T wins; otherwise the candidate with the nearest range
  // end, the earlier one on ties. For T = 2500 and ranges [298, 1000] and [1000, 2000] the
  // distances are 1500 and 500, so the second is selected.
  for (int i = 1; i <= n && i < static_cast<int>(CandidateList.Items.size()); ++i) {
    const int row = SelectDataset(CandidateList.Row(i), true, name, phase, T);
    // Rejects -1 and also row 0, so row 0 is never found.
    if (row < 1) continue;
    if (CurrentDataset.RangeStatus == RangeInside) return row;
    const double d = std::min(std::fabs(T - CurrentDataset.Tmin), std::fabs(T - CurrentDataset.Tmax));
    if (best < 0 || d < bestDistance) {
      best = row;
      bestDistance = d;
    }
  }
  if (best < 0) return -1;
  return SelectDataset(best, false, name, phase, T);
}

int BuildCandidateList(std::string_view name, std::string_view phase) {
  // Appends to the existing list without clearing it; "(u)" and "(*)" accept any phase.
  const bool anyPhase = phase == "(u)" || phase == "(*)";
  auto& items = CandidateList.Items;
  if (items.empty()) items.push_back(0);
  int added = 0;
  for (int row = 0; row < DatasetTable.RowCount; ++row) {
    if (DatasetTable.Text(row, FieldName) != name) continue;
    if (!anyPhase && DatasetTable.Text(row, FieldPhase) != phase) continue;
    const int n = items[0] + 1;
    if (static_cast<int>(items.size()) <= n) items.resize(static_cast<size_t>(n) + 1);
    items[n] = row;
    items[0] = n;
    ++added;
  }
  return added;
}

int FindFirstDataset(std::string_view name, std::string_view phase) {
  // Only "(*)" accepts any phase here, not "(u)".
  const bool anyPhase = phase == "(*)";
  for (int row = 0; row < DatasetTable.RowCount; ++row) {
    if (DatasetTable.Text(row, FieldName) != name) continue;
    if (anyPhase || DatasetTable.Text(row, FieldPhase) == phase) return row;
  }
  return -1;
}

bool IsMixtureDataset(int row) {
  // Row 0 never counts as a mixture.
  return row > 0 && DatasetTable.ValidRow(row) &&
         DatasetTable.Text(row, FieldReferences).find(MixtureMarker) != std::string::npos;
}

std::string DatasetFormula(std::string_view name, std::string_view phase) {
  for (int row = 0; row < DatasetTable.RowCount; ++row)
    if (DatasetTable.Text(row, FieldName) == name && DatasetTable.Text(row, FieldPhase) == phase)
      return DatasetTable.Text(row, FieldComposition);
  return {};
}

std::string StripFormulaCounts(std::string_view text) {
  std::string s(TrimField(text));
  if (s.empty()) return s;
  // Walking backwards, counts and the characters '+', ',', '-', '.' become blanks while letters
  // stay: "C1H3C1O2H1" gives "C H C O H " and "Cl2" gives "Cl ".
  bool flag = IsDigit(s.back()) || s.back() == '.';
  for (size_t i = s.size(); i-- > 0;) {
    const char c = s[i];
    // '+', ',' and '-' belong to a count ("C1,5", "E-1"): they do not end it.
    if ((c < '.' || c > '9') && c != '+' && c != ',' && c != '-') flag = false;
    if (c == '+' || c == ',' || c == '-' || c == '.' || flag) s[i] = ' ';
    if (c >= 'A' && c <= 'Z') flag = true;
  }
  return s;
}

bool MadeOfSelectedElements(int row, std::string_view phaseLetter, std::string_view needed) {
  if (!DatasetTable.ValidRow(row)) return false;
  if (phaseLetter != "*") {
    const std::string& phase = DatasetTable.Text(row, FieldPhase);
    // The letter is compared with the second character of the phase, the 'g' of "(g)"; "*" skips
    // the test.
    if (phaseLetter.empty() || phase.size() < 2 || phase[1] != phaseLetter[0]) return false;
  }
  const std::string symbols = StripFormulaCounts(DatasetTable.Text(row, FieldComposition));
  // A non-blank needed text must occur in the stripped composition.
  if (!TrimField(needed).empty() && symbols.find(needed) == std::string::npos) return false;
  // Every symbol of the composition must be a selected element. Each symbol is compared
  // whole, so a composition that names an element twice (C1H3C1O2H1) is accepted, and a
  // selected C does not consume the C of Cl.
  std::string_view rest(symbols);
  while (true) {
    size_t b = 0;
    while (b < rest.size() && rest[b] == ' ') ++b;
    if (b == rest.size()) return true;
    size_t e = b;
    while (e < rest.size() && rest[e] != ' ') ++e;
    const std::string_view symbol = rest.substr(b, e - b);
    bool selected = false;
    if (SelectedElements) {
      for (const auto& s : *SelectedElements)
        if (TrimField(s) == symbol) {
          selected = true;
          break;
        }
    }
    if (!selected) return false;
    rest.remove_prefix(e);
  }
}

// ---------------------------------------------------------------------------------------------
// Equations of state

std::string_view EosCaption(int eosType) {
  static constexpr std::string_view kCaptions[EosTypeCount] = {
      "Ideal Gas - Clapeyron, 1834",
      "van der Waals, 1873",
      "Redlich Kwong, 1949",
      "Generalized Redlich Kwong, 1949",
      "Redlich-Kwong, Vap.Liq.Eql., 1949",
      "Soave-Redlich-Kwong, Vap. Liq. Eql., 1972",
      "Peng-Robinson, Vap. Liq. Eql., 1976",
  };
  // Outside 0..EosTypeCount-1 the caption is empty.
  if (eosType < 0 || eosType >= EosTypeCount) return {};
  return kCaptions[eosType];
}

// ---------------------------------------------------------------------------------------------
// Property evaluation

namespace {

// The ideal part of row (the dataset's polynomial; gases in the Cp form get -R ln P). Fills
// Cp, H, S, G of result; false when a number the form needs is unusable.
bool IdealPart(int row, double P, double T, bool gas, PropertyResult& result) {
  const auto& t = DatasetTable;
  const double a = t.Value(row, FieldA), b = t.Value(row, FieldB), c = t.Value(row, FieldC);
  const double d = t.Value(row, FieldD), e = t.Value(row, FieldE), f = t.Value(row, FieldF);
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(d) ||
      !std::isfinite(e) || !std::isfinite(f))
    return false;
  const std::string& refs = t.Text(row, FieldReferences);
  // The H/G form needs neither T0, H0, S0 nor the pressure term; S follows from G = H - T S.
  if (refs.starts_with(HgFormMarker)) {
    // H/G form: H = a + b T + c T^2, G = d + e T + f T^2.
    result.H = a + b * T + c * T * T;
    result.Cp = b + 2 * c * T;
    result.G = d + e * T + f * T * T;
    result.S = (result.H - result.G) / T;
    return true;
  }
  const double T0 = t.Value(row, FieldT0), H0 = t.Value(row, FieldH0), S0 = t.Value(row, FieldS0);
  if (!(T0 > 0) || !std::isfinite(T0) || !std::isfinite(H0) || !std::isfinite(S0)) return false;
  // Cp = a + b' T + c' / T^2 + d' T^2 + e' / T^3 + f' T^3 with the stored scaling.
  const double b1 = b / 1000, c1 = c * 1e6, d1 = d * 1e-6, e1 = e * 1e9, f1 = f * 1e-9;
  const double T2 = T * T, T3 = T2 * T, T02 = T0 * T0, T03 = T02 * T0;
  result.Cp = a + b1 * T + c1 / T2 + d1 * T2 + e1 / T3 + f1 * T3;
  result.H = H0 + a * (T - T0) + b1 / 2 * (T2 - T02) - c1 * (1 / T - 1 / T0) + d1 / 3 * (T3 - T03) -
             e1 / 2 * (1 / T2 - 1 / T02) + f1 / 4 * (T2 * T2 - T02 * T02);
  result.S = S0 + a * std::log(T / T0) + b1 * (T - T0) - c1 / 2 * (1 / T2 - 1 / T02) +
             d1 / 2 * (T2 - T02) - e1 / 3 * (1 / T3 - 1 / T03) + f1 / 3 * (T3 - T03);
  if (gas) result.S -= t.R * std::log(P);  // P in bar: 1 bar is the standard state
  result.G = result.H - T * result.S;
  return true;
}

bool BadArguments(int row, double P, double T) {
  // A NaN T or P fails the !(x > 0) tests too.
  return !DatasetTable.ValidRow(row) || !(T > 0) || !(P > 0) || !std::isfinite(T) ||
         !std::isfinite(P);
}

bool IsHgForm(int row) {
  const std::string& refs = DatasetTable.Text(row, FieldReferences);
  return refs.starts_with(HgFormMarker);
}

}  // namespace

bool EvaluateIdealProperties(int row, PropertyResult& result, double P, double T) {
  // The result is reset first; on success the residual parts are those of the reset result.
  result = PropertyResult{};
  if (BadArguments(row, P, T)) return Fail(result, StatusBadInput);
  const bool gas = DatasetTable.Text(row, FieldPhase) == "(g)";
  if (!IdealPart(row, P, T, gas, result) || !AllFinite(result)) return Fail(result, StatusBadInput);
  result.status = StatusIdeal;
  return true;
}

bool EvaluateProperties(int row, int eosType, PropertyResult& result, double P, double T) {
  // Only Z and the residual fields are reset here; IdealPart fills Cp, H, S and G later.
  result.Hr = result.Sr = result.Gr = 0;
  result.Z = 1;
  result.NoVapourRoot = false;
  result.SpinodalP = 0;
  if (BadArguments(row, P, T) || eosType < 0 || eosType >= EosTypeCount) {
    // Bad input also clears the remembered phase.
    g_lastPhase[0] = 0;
    return Fail(result, StatusBadInput);
  }
  result.status = StatusIdeal;
  const auto& t = DatasetTable;
  const std::string& phase = t.Text(row, FieldPhase);
  SetLastPhase(phase);
  const double Tc = t.Value(row, FieldTc), Pc = t.Value(row, FieldPc);
  double w = 0;
  // An empty or unreadable omega field counts as absent and gives w = 0.
  const bool wPresent = TryParseDatasetValue(t.Text(row, FieldOmega), w);
  g_lastOmega = w;
  g_lastOmegaPresent = wPresent;
  if (!std::isfinite(Tc) || !std::isfinite(Pc) || !std::isfinite(w)) return Fail(result, StatusBadInput);

  const bool gas = phase == "(g)";
  const bool liquid = phase == "(l)";
  const bool solid = phase == "(s)";
  const bool critical = Tc > 0 && Pc > 0;
  // The residual model of this row: none, the cubic's departure functions of a gas, or the
  // compression of a liquid at the cubic's liquid volume.
  enum class Model { None, Gas, Liquid } model = Model::None;
  int type = eosType;
  // A gas takes the cubic only with both critical constants and a non-ideal equation; without
  // omega the equations after EosRedlichKwongVle are replaced by EosGeneralizedRedlichKwong.
  if (gas && critical && eosType > EosIdealGas) {
    if (!wPresent && eosType > EosRedlichKwongVle) type = EosGeneralizedRedlichKwong;
    model = Model::Gas;
  } else if (liquid && critical) {
    // Above Tc a liquid (and below, a solid with critical data) has no phase; a liquid under the
    // ideal-gas equation keeps its ideal values.
    if (T > Tc) return Fail(result, StatusNoPhase);
    if (eosType > EosIdealGas) model = Model::Liquid;
  } else if (solid && critical && T > Tc) {
    return Fail(result, StatusNoPhase);
  }
  const double wUsed = wPresent ? w : 0;
  ResidualValues rv;
  if (model == Model::Gas) {
    // When CubicResiduals fails the status stays ideal and the residuals are not added, but Z,
    // NoVapourRoot and SpinodalP are still taken; Z is 1 without a positive vapour root.
    if (CubicResiduals(type, Pc, P, Tc, T, w, CubicPhase::Gas, rv)) result.status = StatusRealGas;
    result.Z = rv.VapourZ > 0 ? rv.VapourZ : 1;
    result.NoVapourRoot = rv.NoVapourRoot;
    result.SpinodalP = rv.SpinodalP;
  } else if (model == Model::Liquid) {
    const bool ok = LiquidResiduals(type, Pc, P, Tc, T, wUsed, rv);
    g_lastLiquidVolume = rv.LiquidVolume;
    // Without a liquid root there is no liquid at (P, T) for this equation.
    if (!ok) return Fail(result, StatusNoPhase);
    result.status = StatusRealLiquid;
    result.Z = rv.LiquidZ;
  }
  // The residual enthalpy's slope belongs to Cp: the equation gives it analytically.
  double dHr = 0;
  if (result.status != StatusIdeal) {
    result.Hr = rv.Hr;
    result.Sr = rv.Sr;
    result.Gr = rv.Gr;
    dHr = rv.Cpr;
  } else {
    result.Z = 1;
  }

  if (!IdealPart(row, P, T, gas, result)) return Fail(result, StatusBadInput);
  // H/G-form rows keep their ideal values; their Hr, Sr and Gr are still reported.
  if (!IsHgForm(row)) {
    result.Cp += dHr;
    result.H += result.Hr;
    result.S += result.Sr;
    result.G += result.Gr;
  }
  if (!AllFinite(result)) return Fail(result, StatusBadInput);
  return true;
}

bool ComputedAsIdealGas(int row, int eosType) {
  // True for a gas row from 1 on that lacks Tc or Pc under a non-ideal equation;
  // EvaluateProperties gives such rows ideal values.
  if (eosType <= EosIdealGas || eosType >= EosTypeCount || row < 1 || row >= DatasetTable.RowCount) return false;
  if (DatasetTable.Text(row, FieldPhase) != "(g)") return false;
  return !(DatasetTable.Value(row, FieldTc) > 0 && DatasetTable.Value(row, FieldPc) > 0);
}

void PostIdealGasFallback(int eosType, const std::vector<std::string>& keys) {
  if (keys.empty()) return;
  std::string list;
  // Keys are joined by ", ": {"CO(g)", "H2(g)"} gives "CO(g), H2(g)".
  for (const std::string& key : keys) list += (list.empty() ? "" : ", ") + key;
  PostLogMessage(LevelImportant, IdealGasFallbackId,
                 "Without critical data (Tc, Pc), computed as ideal gases under [" +
                     std::string(EosCaption(eosType)) + "]: " + list);
}

void PostNoVapourRoot(int eosType, const std::string& key, double P, double T, double spinodalP) {
  std::string text = key + ": no vapour root under [" + std::string(EosCaption(eosType)) + "] at T[K]:" +
                     FloatToShortText(T) + "; P[bar]:" + FloatToShortText(P);
  // The spinodal pressure is named only when it is positive.
  if (spinodalP > 0) text += ", its real-gas part taken where the vapour ends, at P[bar]:" + FloatToShortText(spinodalP);
  PostLogMessage(LevelImportant, NoVapourRootId, text);
}

std::string_view LastEvaluatedPhase() { return g_lastPhase; }
double LastLiquidMolarVolume() { return g_lastLiquidVolume; }
double LastAcentricFactor(bool* present) {
  // present is optional; nullptr skips it.
  if (present) *present = g_lastOmegaPresent;
  return g_lastOmega;
}

}  // namespace quorel
