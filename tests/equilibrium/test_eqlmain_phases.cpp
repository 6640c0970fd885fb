// The phases of the products as Orvanto's calculation decides them: from the result, whatever
// the calculation starts from, so that a vapour over its own liquid is never lost, and ions
// that leave the products neutral.
//
// Reference values:
// - NASA RP-1311 (S. Gordon, B. J. McBride, 1994-96), example 14: H2 100 mol + O2 60 mol in the
//   gas with H2O, OH, H, O, HO2, H2O2 and O3, liquid water beside it, 0.05 atm. The gas keeps
//   10 mol O2 and takes up water to x = Psat / P as long as liquid is left; Psat from the
//   database's own G of H2O (l) and H2O (g) (ln Psat = -(G_g - G_l) / R T, G_g at 1 bar). NASA
//   CEA on the NASA Glenn data: no liquid down to 305 K; 15.57, 19.88, 27.37 and 76.94 mol of
//   liquid at 304.3, 304.2, 304 and 300 K (the database is a refit of those data).
// - NASA RP-1311, example 11, the chamber: Li 1 mol + F2 0.5556 mol at 5680.81 K and
//   68.9475729 bar (1000 psia); NASA CEA: x(LiF) 0.657145, x(F) 0.208535, x(Li) 0.117664,
//   x(Li+) 0.007327, x(F-) 0.004577, x(e-) 0.002893.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "eqkernel_database.h"
#include "equilibrium/Compounds.h"
#include "orvanto_support.h"
#include "shared/TDynOprt.h"

using namespace quorel;
using orvtest::OrvantoTest;

namespace {

constexpr double kExample14P = 0.0506625;  // bar (0.05 atm)

// Psat of water from the database's own Gibbs energies, bar.
double WaterVapourPressure(double T) {
  return std::exp(-(eqtest::DbGOverRT("H2O", "(g)", T) - eqtest::DbGOverRT("H2O", "(l)", T)));
}

// Vapour beside `gas` mol of other gases over `water` mol of water in all at T and P.
double VapourOver(double gas, double water, double T, double P) {
  const double x = WaterVapourPressure(T) / P;
  return x >= water / (water + gas) ? water : gas * x / (1 - x);
}

// Net charge of the products of the gas slot, mol of elementary charges, and the amount of
// charge the ions carry; from the names: each '+' a positive, each '-' a negative charge.
struct Charge {
  double net = 0, carried = 0;
};

class PhasesTest : public OrvantoTest {
 protected:
  void TearDown() override {
    EosType = DefaultEosType;
    OrvantoTest::TearDown();
  }
  // A fresh window: nothing is left of an earlier result.
  void Fresh(int eos, const std::string& precision = "0.01") {
    Stop();
    Start();
    TDynOprtWnd->RGgrl->UserSelect(eos);
    windows->Kernel->EditPrec->SetText(precision);
  }
  void Example14() {
    Fill(1, {{"H2 (g)", "100"}, {"O2 (g)", "60"}, {"H2O (g)", "0"}, {"OH (g)", "0"}, {"H (g)", "0"}, {"O (g)", "0"},
             {"HO2 (g)", "0"}, {"H2O2 (g)", "0"}, {"O3 (g)", "0"}});
    Fill(3, {{"H2O (l)", "0"}});
  }
  double Vapour() { return Cell(1, ColOut, 3); }
  double Liquid() { return Cell(3, ColOut, 1); }
  Charge GasCharge() {
    Charge c;
    for (int r = 1; r < Grid(1).RowCount(); ++r) {
      const std::string name = Grid(1).Cells(ColKey, r).substr(0, Grid(1).Cells(ColKey, r).find(' '));
      const double q = double(std::count(name.begin(), name.end(), '+') - std::count(name.begin(), name.end(), '-'));
      const double n = Cell(1, ColOut, r);
      c.net += q * n;
      c.carried += std::fabs(q) * n;
    }
    return c;
  }
};

// Example 14 from a first Calculation of a fresh system at every Precision: the vapour and the
// liquid within 0.5 % of the saturation (the liquid's 0 exactly), as CEA has them.
TEST_F(PhasesTest, AVapourOverItsLiquidIsFoundFromAFirstCalculation) {
  ASSERT_TRUE(eqtest::ShippedDatabase());
  struct Case {
    double T, vapour, liquidCEA;  // vapour from Psat as the issue of the fault measured it
  };
  const Case cases[] = {{350, 100, 0},         {305, 100, 0},         {304.3, 84.37, 15.57}, {304.2, 80.06, 19.88},
                        {304, 72.58, 27.37},   {300, 23.05, 76.94},   {290, 6.10, -1}};
  for (const char* precision : {"1e-2", "1e-4", "1e-6"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("Precision ") + precision + ", T " + std::to_string(c.T));
      const double vapour = VapourOver(10, 100, c.T, kExample14P);
      EXPECT_NEAR(vapour, c.vapour, 0.01);
      Fresh(EosIdealGas, precision);
      Example14();
      Calculate(FloatToShortText(c.T), FloatToShortText(kExample14P));
      ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
      EXPECT_NEAR(Vapour(), vapour, 0.005 * vapour);
      if (vapour < 100) {
        EXPECT_NEAR(Liquid(), 100 - vapour, 0.005 * (100 - vapour));
      } else {
        EXPECT_EQ(Liquid(), 0);
      }
      if (c.liquidCEA >= 0) {
        EXPECT_NEAR(Liquid(), c.liquidCEA, 0.1);
      }
      // the gas carries the pressure
      EXPECT_FALSE(Logged(1682)) << Text(1682);
      EXPECT_NEAR(Cell(1, ColActivity, 2) + Cell(1, ColActivity, 3), kExample14P, 1e-3 * kExample14P);
    }
  }
}

// Nitrogen and water over liquid water at 300 K: the gas takes up water to Psat at every
// pressure, from a first Calculation.
TEST_F(PhasesTest, NitrogenOverWaterTakesUpTheVapourPressureAtEveryPressure) {
  ASSERT_TRUE(eqtest::ShippedDatabase());
  for (double P : {0.04, 0.05, 0.06, 0.2}) {
    SCOPED_TRACE(P);
    Fresh(EosIdealGas);
    Fill(1, {{"N2 (g)", "1"}, {"H2O (g)", "10"}});
    Fill(3, {{"H2O (l)", "0"}});
    Calculate("300", FloatToShortText(P));
    ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
    const double vapour = VapourOver(1, 10, 300, P);
    EXPECT_NEAR(Cell(1, ColOut, 2), vapour, 1e-4 * vapour);
    EXPECT_NEAR(Cell(3, ColOut, 1), 10 - vapour, 1e-4 * (10 - vapour));
  }
  // at 0.05 bar x = Psat / P = 0.707 (the figure)
  EXPECT_NEAR(WaterVapourPressure(300) / 0.05, 0.707, 0.001);
}

// One system, one answer: a first press, a second and a third give the same amounts, under the
// ideal gas and under Peng-Robinson.
TEST_F(PhasesTest, EveryPressOfCalculationGivesTheSameAmounts) {
  ASSERT_TRUE(eqtest::ShippedDatabase());
  for (int eos : {EosIdealGas, EosPengRobinson}) {
    for (const char* T : {"305", "304.2", "300"}) {
      SCOPED_TRACE(std::string(EosCaption(eos)) + " " + T);
      Fresh(eos);
      Example14();
      std::vector<std::pair<double, double>> presses;
      for (int press = 1; press <= 3; ++press) {
        Calculate(T, FloatToShortText(kExample14P));
        ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
        presses.emplace_back(Vapour(), Liquid());
      }
      EXPECT_GT(presses[0].first, 5);  // never all of it in the liquid
      for (int press = 1; press < 3; ++press) {
        EXPECT_NEAR(presses[press].first, presses[0].first, 1e-6 * presses[0].first);
        EXPECT_NEAR(presses[press].second, presses[0].second, 1e-6 * std::max(presses[0].second, 1.0));
      }
    }
  }
}

// The volume the gas of example 14 fills at 300 K and 0.05 atm: a first constant-volume
// calculation finds the same vapour, liquid and pressure.
TEST_F(PhasesTest, ConstantVolumeFindsTheSameVapour) {
  ASSERT_TRUE(eqtest::ShippedDatabase());
  const double T = 300, vapour = VapourOver(10, 100, T, kExample14P);
  const double V = (10 + vapour) * double(SolverGasConstant) * T / (kExample14P * 1e5);
  Fresh(EosIdealGas, "1e-6");
  m->CbxPV->UserSelect(1);
  Example14();
  Calculate("300", FloatToFullText(V));
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
  EXPECT_NEAR(Vapour(), vapour, 1e-4 * vapour);
  EXPECT_NEAR(Liquid(), 100 - vapour, 1e-4 * (100 - vapour));
  EXPECT_NEAR(m->P, kExample14P, 1e-4 * kExample14P);
}

// Nitrogen and liquid water taken in at 300 K under 0.2 bar: part of the water evaporates and
// cools the products. The adiabatic temperature and the vapour there follow from the database's
// enthalpies and Psat: H(N2, T) + v H(H2O g, T) + (10 - v) H(H2O l, T) = H of the inputs at
// 300 K, v = x / (1 - x) with x = Psat(T) / P.
TEST_F(PhasesTest, TheAdiabaticSearchFindsTheEvaporationThatCools) {
  ASSERT_TRUE(eqtest::ShippedDatabase());
  const double P = 0.2;
  const auto enthalpy = [](const char* name, const char* phase, double T) {
    PropertyResult r;
    EXPECT_TRUE(EvaluateProperties(eqtest::DbDataset(name, phase, T), EosIdealGas, r, 1.0, T));
    return r.H;
  };
  const double input = enthalpy("N2", "(g)", 300) + 10 * enthalpy("H2O", "(l)", 300);
  const double Tad = eqtest::Bisect(
      [&](double T) {
        const double v = VapourOver(1, 10, T, P);
        return enthalpy("N2", "(g)", T) + v * enthalpy("H2O", "(g)", T) + (10 - v) * enthalpy("H2O", "(l)", T) - input;
      },
      274, 300);
  ASSERT_GT(Tad, 285);
  ASSERT_LT(Tad, 299);
  Fresh(EosIdealGas, "1e-6");
  m->MnuAdiabatic->Click();
  Fill(1, {{"N2 (g)", "1"}, {"H2O (g)", "0"}});
  Fill(3, {{"H2O (l)", "10"}});
  Calculate("300", FloatToShortText(P));
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
  EXPECT_NEAR(m->T, Tad, 0.05);
  const double vapour = VapourOver(1, 10, Tad, P);
  EXPECT_NEAR(Cell(1, ColOut, 2), vapour, 0.005 * vapour);
}

// Example 11's chamber: the ions leave the products neutral (the fault left 1.72 mol of negative
// charge: F- 1.083 mol, Li- 0.636 mol, no electron) and CEA's species above 1e-3 agree within 2 %.
TEST_F(PhasesTest, IonsOfTheLithiumFluorineChamberLeaveTheProductsNeutral) {
  ASSERT_TRUE(eqtest::ShippedDatabase());
  Fresh(EosIdealGas);
  Fill(1, {{"Li (g)", "1"},    {"F2 (g)", "0.5556"}, {"e- (g)", "0"},    {"F (g)", "0"},     {"F+ (g)", "0"},
           {"F- (g)", "0"},    {"Li+ (g)", "0"},     {"Li- (g)", "0"},   {"LiF (g)", "0"},   {"Li2 (g)", "0"},
           {"Li2+ (g)", "0"},  {"Li2F2 (g)", "0"},   {"Li3+ (g)", "0"},  {"Li3F3 (g)", "0"}});
  Calculate("5680.81", "68.9475729");
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
  const std::vector<std::pair<std::string, double>> cea = {{"LiF (g)", 0.657145}, {"F (g)", 0.208535},
                                                           {"Li (g)", 0.117664},  {"Li+ (g)", 0.007327},
                                                           {"F- (g)", 0.004577},  {"e- (g)", 0.002893}};
  for (const auto& [key, x] : cea) {
    int row = 0;
    for (int r = 1; r < Grid(1).RowCount(); ++r)
      if (Grid(1).Cells(ColKey, r) == key) row = r;
    ASSERT_GT(row, 0) << key;
    EXPECT_NEAR(Cell(1, ColConc, row), x, 0.02 * x) << key;
  }
  const Charge c = GasCharge();
  EXPECT_GT(c.carried, 0.01);
  EXPECT_LE(std::fabs(c.net), 1e-2 * c.carried);
}

// Air with its ions at 6000 and 9000 K and 1 bar: neutral, the electrons beside the cations.
TEST_F(PhasesTest, AirWithItsIonsStaysNeutral) {
  ASSERT_TRUE(eqtest::ShippedDatabase());
  for (const char* T : {"6000", "9000"}) {
    SCOPED_TRACE(T);
    Fresh(EosIdealGas);
    Fill(1, {{"N2 (g)", "0.79"}, {"O2 (g)", "0.21"}, {"N (g)", "0"},   {"O (g)", "0"},     {"NO (g)", "0"},
             {"NO+ (g)", "0"},   {"e- (g)", "0"},    {"N+ (g)", "0"},  {"O+ (g)", "0"},    {"O- (g)", "0"},
             {"O2+ (g)", "0"},   {"N2+ (g)", "0"}});
    Calculate(T, "1");
    ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
    const Charge c = GasCharge();
    EXPECT_GT(c.carried, 1e-4);
    EXPECT_LE(std::fabs(c.net), 1e-2 * c.carried);
    EXPECT_GT(Cell(1, ColConc, 7), Cell(1, ColConc, 10));  // e- above O-
  }
}

}  // namespace
