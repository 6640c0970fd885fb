// Every row of a range or a batch stands on its own, on the shipped database: where no phase of
// the substance exists the row says "no data" and the log says why, once per run; the rows
// around it show their phase and values, whatever the first row is.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "lunetta_support.h"
#include "pure_substance/MdiMain.h"
#include "pure_substance/SubstMain.h"
#include "records_charts/Grfx.h"
#include "shared/AplMsg.h"
#include "shared/Periodica.h"
#include "shared/PTools.h"
#include "shared/QuorelDatabase.h"
#include "shared/TDynOprt.h"

using namespace quorel;

namespace {

class SubstRowsTest : public lunettatest::LunettaFixture {
 protected:
  void SetUp() override {
    LunettaFixture::SetUp();
    StartSubstanceWindow(W());
    W().MnuTempK->Click();
  }
  TPSubstWnd& W() { return *windows->Substance; }
  platform::StringGrid& Grid() { return *W().SGT; }
  void Equation(int eos) { windows->Behaviour->RGgrl->UserSelect(eos); }
  void Range(const std::string& key, const std::string& P, const std::string& t1, const std::string& dt,
             const std::string& t2) {
    log->sink.Clear();
    lunettatest::TypeRangeAndUpdate(W(), key, P, t1, dt, t2);
  }
  // Batch mode with the state points typed into rows 1.., then Update.
  void Batch(const std::string& key, const std::vector<std::pair<std::string, std::string>>& points) {
    if (!W().BatchMode) W().MnuBatchCalculation->Click();
    ASSERT_TRUE(W().BatchMode);
    Grid().SetRowCount(int(points.size()) + 1);
    for (size_t i = 0; i < points.size(); ++i) {
      Grid().UserSetEditText(TableColumnIndex[ColPhase], int(i) + 1, points[i].first);
      Grid().UserSetEditText(TableColumnIndex[ColVariable], int(i) + 1, points[i].second);
    }
    W().CbxSubst->UserSetText(key);
    log->sink.Clear();
    W().ButtonUpdate->Click();
  }
  std::string Cell(int logical, int row) { return W().TableCell(logical, row); }
  std::vector<const LoggedMessage*> Messages(int id) {
    std::vector<const LoggedMessage*> out;
    for (const LoggedMessage& m : log->sink.messages)
      if (m.id == id) out.push_back(&m);
    return out;
  }
};

// ---------------------------------------------------------------------------------------------
// A range that starts where no phase exists

TEST_F(SubstRowsTest, AGasWithoutItsVapourRootGivesNoDataRowsBelowAndGasRowsAbove) {
  Equation(EosPengRobinson);
  const std::string eos = "[" + windows->Behaviour->RGgrl->Items()[EosPengRobinson] + "]";
  struct Case {
    const char* key;
    const char* t1;
    const char* t2;
    const char* formula;  // the composition, of the molar mass
  } cases[] = {
      // Propane (Tc 369.7 K, Pc 42.5 bar) and carbon dioxide (Tc 304.2 K, Pc 73.9 bar) have
      // only gas datasets; at 100 bar under Peng-Robinson their vapour root ends near Tc.
      {"C3H8(u)", "300", "450", "C3H8"},
      {"C3H8(g)", "300", "450", "C3H8"},
      {"CO2(u)", "250", "350", "C1O2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Another substance first: nothing of it may stay in the status bar.
    Range("H2O(u)", "1", "300", "10", "350");
    ASSERT_EQ(W().ErrorState, 0);
    Range(c.key, "100", c.t1, "1", c.t2);
    ASSERT_EQ(W().ErrorState, 0);
    EXPECT_FALSE(log->sink.Has(805));
    const int rows = Grid().RowCount() - 1;
    ASSERT_EQ(rows, std::stoi(c.t2) - std::stoi(c.t1) + 1);
    // "no data" up to the end of the vapour root, gas above; no "change" between them.
    int noData = 0;
    for (int r = 1; r <= rows; ++r) {
      const double T = TextToDouble(Cell(ColVariable, r));
      EXPECT_EQ(T, std::stod(c.t1) + r - 1) << r;
      const int row = FindDataset(W().SubstanceName, "(g)", T);
      ASSERT_GT(row, 0);
      PropertyResult result;
      ASSERT_TRUE(EvaluateProperties(row, EosPengRobinson, result, 100, T));
      if (Cell(ColPhase, r) == BeyondDataText) {
        ++noData;
        EXPECT_EQ(noData, r) << "a row without data after a gas row, at " << T;
        EXPECT_TRUE(result.NoVapourRoot) << T;
        for (int col = ColCp; col < SubstanceColumnCount; ++col) EXPECT_EQ(Trim(Cell(col, r)), "") << col;
      } else {
        EXPECT_EQ(Cell(ColPhase, r), "(g)") << T;
        EXPECT_FALSE(result.NoVapourRoot) << T;
        EXPECT_NEAR(TextToDouble(Cell(ColCp, r)), result.Cp, std::fabs(result.Cp) * 1e-5) << T;
        EXPECT_GT(TextToDouble(Cell(ColZ, r)), 0) << T;
      }
    }
    EXPECT_GT(noData, 0);
    EXPECT_LT(noData, rows);
    // Above the critical temperature a gas root always exists.
    const double lastNoData = std::stod(c.t1) + noData - 1;
    EXPECT_LT(lastNoData, PhaseDatasets[PhaseGas].Record.Tc);
    // One line says why, naming the rows, the equation and the pressure.
    const auto why = Messages(NoPhaseRowsId);
    ASSERT_EQ(why.size(), 1u);
    EXPECT_EQ(why[0]->level, LevelImportant);
    EXPECT_EQ(why[0]->text, std::string(c.key) + ": no data at " + c.t1 + " to " + FloatToShortText(lastNoData) +
                                " [ K ]: no vapour root under " + eos + " at 100 bar");
    // The substance's own molar mass (from the atomic weights) in the status bar and the
    // copied heading; its captions.
    const std::string M = FloatToShortText(MolarMass(c.formula));
    EXPECT_EQ(W().StBar->PanelText(1), M);
    EXPECT_EQ(W().StBar->PanelText(2), c.formula);
    EXPECT_EQ(W().Caption(), c.key);
    EXPECT_EQ(windows->Frame->Caption(), std::string("Pure Substance: ") + c.key);
  }
  EXPECT_EQ(FloatToShortText(MolarMass("C3H8")), "44.09652");
}

TEST_F(SubstRowsTest, ALiquidAboveItsCriticalTemperatureShowsNoDataRows) {
  // Water's liquid has its Tc at 647 K: a (l) run beyond it keeps its rows, without data.
  Equation(EosPengRobinson);
  Range("H2O(l)", "250", "600", "25", "700");
  ASSERT_EQ(W().ErrorState, 0);
  std::vector<std::string> phases;
  for (int r = 1; r < Grid().RowCount(); ++r) phases.push_back(Cell(ColPhase, r));
  ASSERT_EQ(phases.size(), 5u);
  EXPECT_EQ(phases[0], "(l)");
  EXPECT_EQ(phases[4], BeyondDataText);
  // The run's own note names the critical temperature; no second line repeats it.
  EXPECT_TRUE(log->sink.Has(899));
  EXPECT_FALSE(log->sink.Has(NoPhaseRowsId));
}

// ---------------------------------------------------------------------------------------------
// The batch

TEST_F(SubstRowsTest, ABatchRunsEveryRowAndShowsItsPhase) {
  Batch("H2O(u)", {{"298.15", "1"}, {"0.001", "1"}, {"350", "1"}, {"500", "1"}, {"abc", "1"}, {"400", "1"}});
  const int phaseColumn = W().BatchPhaseColumn();
  ASSERT_GE(phaseColumn, SubstanceColumnCount);
  EXPECT_EQ(Grid().Cells(phaseColumn, 0), "Phase");
  const std::vector<std::string> expected = {"(l)", BeyondDataText, "(l)", "(g)", BeyondDataText, "(g)"};
  for (int r = 1; r <= 6; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(Grid().Cells(phaseColumn, r), expected[r - 1]);
    EXPECT_EQ(Trim(Cell(ColH, r)).empty(), expected[r - 1] == BeyondDataText);
  }
  // Liquid water at 298.15 K and 1 bar: Cp 75.33 J/(mol K) (IAPWS-95, 4.1813 kJ/(kg K)); the
  // gas at 500 K: Cp 35.23 J/(mol K) (NIST-JANAF).
  EXPECT_NEAR(TextToDouble(Cell(ColCp, 1)), 75.33, 0.5);
  EXPECT_NEAR(TextToDouble(Cell(ColCp, 4)), 35.23, 0.2);
  // Each bad row is named in the log, with its reason.
  const auto impossible = Messages(BeyondDataId);
  ASSERT_EQ(impossible.size(), 1u);
  EXPECT_EQ(impossible[0]->text, "H2O(u): the data do not reach 0.001 [ K ], no values shown");
  const auto refused = Messages(BatchRowRefusedId);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0]->text, "Row 5: T [ K ] abc, P [bar] 1 is no state point; the row has no data");
  // Off, the phase column goes.
  W().MnuBatchCalculation->Click();
  EXPECT_EQ(Grid().ColCount(), SubstanceColumnCount);
  EXPECT_EQ(W().BatchPhaseColumn(), -1);
}

TEST_F(SubstRowsTest, ABatchRowWithoutAPhaseSaysWhy) {
  Equation(EosPengRobinson);
  const std::string eos = "[" + windows->Behaviour->RGgrl->Items()[EosPengRobinson] + "]";
  Batch("C3H8(u)", {{"320", "100"}, {"420", "100"}});
  ASSERT_EQ(W().ErrorState, 0);
  const int phaseColumn = W().BatchPhaseColumn();
  EXPECT_EQ(Grid().Cells(phaseColumn, 1), BeyondDataText);
  EXPECT_EQ(Grid().Cells(phaseColumn, 2), "(g)");
  const auto why = Messages(NoPhaseRowsId);
  ASSERT_EQ(why.size(), 1u);
  EXPECT_EQ(why[0]->text, "Row 1: no vapour root under " + eos + " at 320 [ K ] and 100 bar");
  EXPECT_EQ(W().StBar->PanelText(1), FloatToShortText(MolarMass("C3H8")));
}

// ---------------------------------------------------------------------------------------------
// Rows the program itself calls erroneous

TEST_F(SubstRowsTest, ARowCalledErroneousShowsNoData) {
  // At 1e6 bar the ice's data, extrapolated far above their range, would follow the liquid.
  Range("H2O(u)", "1000000", "300", "25", "700");
  ASSERT_EQ(W().ErrorState, 0);
  const auto errors = Messages(994);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.size(), 1u);
  const std::string prefix = "Extremly extrapolations cause errors at T :";
  ASSERT_EQ(errors[0]->text.rfind(prefix, 0), 0u);
  const std::string at = errors[0]->text.substr(prefix.size());
  bool found = false;
  for (int r = 1; r < Grid().RowCount(); ++r) {
    if (Cell(ColVariable, r) != at) continue;
    found = true;
    EXPECT_EQ(Cell(ColPhase, r), BeyondDataText);
    EXPECT_EQ(Trim(Cell(ColH, r)), "");
  }
  EXPECT_TRUE(found) << at;
  // No row shows the extrapolated ice above the liquid's rows.
  bool liquidSeen = false;
  for (int r = 1; r < Grid().RowCount(); ++r) {
    if (Cell(ColPhase, r) == "(l)") liquidSeen = true;
    if (liquidSeen) {
      EXPECT_NE(Cell(ColPhase, r), "(s)") << Cell(ColVariable, r);
    }
  }
}

}  // namespace
