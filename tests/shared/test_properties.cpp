// Property evaluation under the seven equations of state, checked against published values
// and against relations of thermodynamics that do not depend on how the code computes them.
//
// Reference rows: tests/shared/fixtures/db_reference_rows.tdb (each row names its source).
#include "shared/QuorelDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <string>

using namespace quorel;


namespace {

const std::string kRows = std::string(QUOREL_TEST_DIR) + "/fixtures/db_reference_rows.tdb";

// Composite Simpson rule with n (even) intervals.
double Simpson(const std::function<double(double)>& f, double a, double b, int n = 2000) {
  const double h = (b - a) / n;
  double s = f(a) + f(b);
  for (int i = 1; i < n; ++i) s += f(a + i * h) * (i % 2 ? 4 : 2);
  return s * h / 3;
}

bool Finite(const PropertyResult& r) {
  return std::isfinite(r.Z) && std::isfinite(r.Cp) && std::isfinite(r.H) && std::isfinite(r.S) &&
         std::isfinite(r.G) && std::isfinite(r.Hr) && std::isfinite(r.Sr) && std::isfinite(r.Gr);
}

class PropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDatabase();
    SetGasConstant(DefaultGasConstant);
    ASSERT_GT(LoadDatabase(kRows), 10) << kRows;
  }
  void TearDown() override { ClearDatabase(); }

  static int Row(const char* name, const char* phase) {
    const int row = FindFirstDataset(name, phase);
    EXPECT_GT(row, 0) << name << phase;
    return row;
  }
  static PropertyResult Eval(int row, int eos, double P, double T) {
    PropertyResult r;
    EvaluateProperties(row, eos, r, P, T);
    return r;
  }
};

// ---------------------------------------------------------------------------------------------
// Published values

// Rows built from the Shomate coefficients of the NIST Chemistry WebBook (Chase 1998), against
// the NIST-JANAF Thermochemical Tables (M. W. Chase, 4th ed., J. Phys. Chem. Ref. Data
// Monograph 9, 1998) at 1000 K and 1 bar: Cp [J/(mol K)], H - H(298.15) [kJ/mol], S [J/(mol K)].
TEST_F(PropertiesTest, CpHSOfShomateRowsMatchJanafAt1000K) {
  struct Case {
    const char* name;
    double Cp, dH, S;
  } cases[] = {
      {"CO2", 54.308, 33.397, 269.299},
      {"CH4", 71.795, 38.179, 247.549},
      {"H2O", 41.268, 26.000, 232.738},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int row = Row(c.name, "(g)");
    const PropertyResult hot = Eval(row, EosIdealGas, 1.0, 1000);
    const PropertyResult ref = Eval(row, EosIdealGas, 1.0, 298.15);
    ASSERT_EQ(hot.status, StatusIdeal);
    EXPECT_NEAR(hot.Cp, c.Cp, 5e-4 * c.Cp);
    EXPECT_NEAR((hot.H - ref.H) / 1000, c.dH, 5e-4 * c.dH);
    EXPECT_NEAR(hot.S, c.S, 5e-4 * c.S);
    EXPECT_DOUBLE_EQ(hot.G, hot.H - 1000 * hot.S);
  }
}

// Smith, Van Ness & Abbott, Introduction to Chemical Engineering Thermodynamics, 7th ed.,
// Example 3.9 and Table 3.1: saturated n-butane at 350 K and 9.4573 bar (Tc 425.1 K, Pc 37.96
// bar, w 0.200); van der Waals Z^v 0.8667. The book's SRK uses Soave's m(w); this system uses the Graboski-Daubert m(w),
// which moves Z^v by less than one unit of the last digit given.
TEST_F(PropertiesTest, ButaneRootsMatchTheTextbook) {
  struct Case {
    int eos;
    double Zv, Zl;
  } cases[] = {
      // Redlich and Kwong's equation in its three forms: one equation, the same roots.
      {EosRedlichKwong, 0.8305, 0.04331},
      {EosGeneralizedRedlichKwong, 0.8305, 0.04331},
      {EosRedlichKwongVle, 0.8305, 0.04331},
      {EosSoaveRedlichKwong, 0.8191, 0.04153},
      {EosPengRobinson, 0.8081, 0.03659},
  };
  const int gas = Row("C4H10", "(g)"), liquid = Row("C4H10", "(l)");
  for (const auto& c : cases) {
    SCOPED_TRACE(EosCaption(c.eos));
    const PropertyResult v = Eval(gas, c.eos, 9.4573, 350);
    EXPECT_EQ(v.status, StatusRealGas);
    EXPECT_NEAR(v.Z, c.Zv, 1e-4);
    EXPECT_NEAR(EvaluateZ(c.eos, 37.96, 9.4573, 425.1, 350, 0.2), v.Z, 1e-12);
    const PropertyResult l = Eval(liquid, c.eos, 9.4573, 350);
    EXPECT_EQ(l.status, StatusRealLiquid);
    EXPECT_NEAR(l.Z, c.Zl, 1e-5);
    EXPECT_NEAR(LastLiquidMolarVolume(), l.Z * GasConstant() * 350 / 9.4573e5, 1e-12);
  }
  // The book's Redlich-Kwong liquid volume: 133.3 cm3/mol.
  Eval(liquid, EosRedlichKwongVle, 9.4573, 350);
  EXPECT_NEAR(LastLiquidMolarVolume() * 1e6, 133.3, 0.1);
  const PropertyResult vdw = Eval(gas, EosVanDerWaals, 9.4573, 350);
  EXPECT_EQ(vdw.status, StatusRealGas);
  EXPECT_NEAR(vdw.Z, 0.8667, 2e-4);
  EXPECT_EQ(EvaluateZ(EosVanDerWaals, 37.96, 9.4573, 425.1, 350, 0.2), vdw.Z);
}

// The Gibbs energies of the liquid and gas rows of water cross at the normal boiling point,
// 373.124 K at 1.01325 bar (IAPWS-95, W. Wagner and A. Pruss, J. Phys. Chem. Ref. Data 31
// (2002) 387). The gas row extrapolates its 500-1700 K fit, so 1 K is allowed.
TEST_F(PropertiesTest, WaterLiquidAndGasCrossNearTheBoilingPoint) {
  const int gas = Row("H2O", "(g)"), liquid = Row("H2O", "(l)");
  for (int eos : {EosIdealGas, EosGeneralizedRedlichKwong}) {
    SCOPED_TRACE(eos);
    auto gap = [&](double T) {
      return Eval(liquid, eos, 1.01325, T).G - Eval(gas, eos, 1.01325, T).G;
    };
    double lo = 340, hi = 400;
    ASSERT_LT(gap(lo), 0);  // liquid stable below
    ASSERT_GT(gap(hi), 0);  // gas stable above
    for (int i = 0; i < 60; ++i) (gap((lo + hi) / 2) < 0 ? lo : hi) = (lo + hi) / 2;
    EXPECT_NEAR(lo, 373.124, 1.0);
  }
}

// ---------------------------------------------------------------------------------------------
// Relations of thermodynamics

// H(T) - H(T0) is the integral of Cp, S(T) - S(T0) the integral of Cp / T.
TEST_F(PropertiesTest, EnthalpyAndEntropyAreIntegralsOfCp) {
  for (const char* name : {"CO2", "CH4", "H2O", "Synthetic"}) {
    const int row = Row(name, "(g)");
    const double T0 = DatasetTable.Value(row, FieldT0);
    const PropertyResult ref = Eval(row, EosIdealGas, 1.0, T0);
    EXPECT_NEAR(ref.H, DatasetTable.Value(row, FieldH0), 1e-9);
    EXPECT_NEAR(ref.S, DatasetTable.Value(row, FieldS0), 1e-12);
    for (double T : {350.0, 900.0, 1700.0}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(T));
      const auto cp = [&](double t) { return Eval(row, EosIdealGas, 1.0, t).Cp; };
      const PropertyResult r = Eval(row, EosIdealGas, 1.0, T);
      const double dH = Simpson(cp, T0, T), dS = Simpson([&](double t) { return cp(t) / t; }, T0, T);
      EXPECT_NEAR(r.H - ref.H, dH, 1e-7 * std::fabs(dH) + 1e-6);
      EXPECT_NEAR(r.S - ref.S, dS, 1e-7 * std::fabs(dS) + 1e-9);
    }
  }
}

// For every real-gas equation, Gr / RT = integral from 0 to P of (Z - 1) / P dP along the
// isotherm.
TEST_F(PropertiesTest, ResidualGibbsEnergyIsTheIntegralOfZ) {
  struct Case {
    const char* name;
    double T, P;
  } cases[] = {{"CO2", 350, 100}, {"CO2", 600, 300}, {"CO2", 305, 74},  // near the critical point
               {"C4H10", 350, 9.0}, {"HotGas", 900, 50}};
  for (int eos = EosVanDerWaals; eos < EosTypeCount; ++eos) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(EosCaption(eos)) + ", " + c.name + " " + std::to_string(c.T));
      const int row = Row(c.name, "(g)");
      const double RT = GasConstant() * c.T;
      const auto integrand = [&](double p) { return (Eval(row, eos, p, c.T).Z - 1) / p; };
      const double p0 = 1e-4;
      const double integral = integrand(p0) * p0 + Simpson(integrand, p0, c.P, 4000);
      const PropertyResult r = Eval(row, eos, c.P, c.T);
      ASSERT_EQ(r.status, StatusRealGas);
      EXPECT_NEAR(r.Gr / RT, integral, 1e-6);
      EXPECT_NEAR(r.Gr, r.Hr - c.T * r.Sr, 1e-9 * std::fabs(r.Hr) + 1e-9);
    }
  }
}

// Hr = -R T^2 d(Gr/RT)/dT at constant P: checks the temperature slope of alpha, for the vapour
// and the liquid root.
TEST_F(PropertiesTest, ResidualEnthalpyIsTheSlopeOfGr) {
  struct Case {
    const char* name;
    const char* phase;
    double T, P;
  } cases[] = {{"CO2", "(g)", 350, 50},  {"C4H10", "(g)", 350, 9.0}, {"C4H10", "(l)", 300, 5},
               {"C4H10", "(l)", 400, 30}, {"HotGas", "(g)", 937.3, 20}, {"HotGas", "(g)", 668.2, 20}};
  for (int eos = EosVanDerWaals; eos < EosTypeCount; ++eos) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(EosCaption(eos)) + ", " + c.name + c.phase + " " + std::to_string(c.T));
      const int row = Row(c.name, c.phase);
      const double R = GasConstant(), h = 0.01;
      // The cubic's own departure functions, for either root.
      const CubicPhase phase = std::string(c.phase) == "(g)" ? CubicPhase::Gas : CubicPhase::Liquid;
      const double Tc = DatasetTable.Value(row, FieldTc), Pc = DatasetTable.Value(row, FieldPc);
      const double w = DatasetTable.Value(row, FieldOmega);
      const auto residuals = [&](double T) {
        ResidualValues rv;
        EXPECT_TRUE(CubicResiduals(eos, Pc, c.P, Tc, T, w, phase, rv));
        return rv;
      };
      const auto g = [&](double T) { return residuals(T).Gr / (R * T); };
      const ResidualValues r = residuals(c.T);
      const double slope = -R * c.T * c.T * (g(c.T + h) - g(c.T - h)) / (2 * h);
      EXPECT_NEAR(r.Hr, slope, 1e-5 * std::fabs(r.Hr) + 1e-2);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Faults that the evaluation must not have

// Types 1 to 3 once took their residuals from the virial correlation with an "effective"
// acentric factor, whose B1 vanishes at Tr = 1.052 (CO2 near 320 K): Hr and Cp swung there.
// Their residuals now are the departure functions of their own cubic and stay finite and
// smooth. At 1 bar the real-gas enthalpy of CO2 near 320 K is about -35 J/mol (P (B - T dB/dT)
// with B of about -105 cm3/mol).
TEST_F(PropertiesTest, ResidualsAreSmoothWhereTheVirialB1Vanishes) {
  const int row = Row("CO2", "(g)");
  const double Tc = DatasetTable.Value(row, FieldTc);
  struct Case {
    double P;
    double maxStep;  // largest change of Hr between neighbouring points 0.06 K apart
    double bound;    // |Hr| stays below (the faulty form reached hundreds of kJ/mol)
  } cases[] = {{1, 0.5, 60}, {20, 10, 2000}, {60, 25, 6000}};
  for (int eos : {EosVanDerWaals, EosRedlichKwong, EosGeneralizedRedlichKwong}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(EosCaption(eos)) + " P=" + std::to_string(c.P));
      PropertyResult prev;
      double largest = 0;
      for (int i = 0; i <= 150; ++i) {
        const double T = Tc * (1.04 + 0.0002 * i);
        const PropertyResult r = Eval(row, eos, c.P, T);
        ASSERT_EQ(r.status, StatusRealGas) << T;
        ASSERT_TRUE(Finite(r)) << T;
        EXPECT_LT(std::fabs(r.Hr), c.bound) << T;
        if (c.P == 1) {
          EXPECT_GT(r.Hr, -60) << T;
          EXPECT_LT(r.Hr, -15) << T;
        }
        if (i > 0) {
          largest = std::max(largest, std::fabs(r.Hr - prev.Hr));
          EXPECT_LT(std::fabs(r.Gr - prev.Gr), c.maxStep) << T;
          EXPECT_LT(std::fabs(r.Cp - prev.Cp), 0.05 * r.Cp) << T;
        }
        prev = r;
      }
      EXPECT_LT(largest, c.maxStep);
    }
  }
}

// Types 1 to 3 are cubics of their own: Z, Hr, Sr and Gr come from one equation.
// - Van der Waals: P = RT/(V - b) - a/V^2, a = 27 R^2 Tc^2 / (64 Pc), b = R Tc / (8 Pc), whose
//   departure functions are Hr = P V - R T - a / V and Sr = R ln(P (V - b) / (R T)) (Smith, Van
//   Ness & Abbott, 7th ed., eqs. 6.66-6.68 with epsilon = sigma = 0); V solved here by Newton's
//   method from the ideal gas.
// - Redlich-Kwong (a / sqrt(T) in place of a) in its plain and its generalized form is the
//   equation of the vapour-liquid type 4: the same values in both phases.
TEST_F(PropertiesTest, VanDerWaalsAndRedlichKwongTakeTheirResidualsFromTheirOwnCubic) {
  struct Case {
    const char* name;
    const char* phase;
    double T, P;
  } cases[] = {
      {"H2O", "(g)", 700, 100},    {"H2O", "(g)", 500, 5},      {"CO2", "(g)", 350, 9.4573},
      {"CO2", "(g)", 400, 30},     {"C4H10", "(g)", 350, 9.4573}, {"C4H10", "(g)", 500, 100},
      {"C4H10", "(l)", 350, 9.4573}, {"C4H10", "(l)", 300, 50},
  };
  const double R = GasConstant();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.phase + " " + std::to_string(c.T) + " K " + std::to_string(c.P) + " bar");
    const int row = Row(c.name, c.phase);
    const PropertyResult rk = Eval(row, EosRedlichKwongVle, c.P, c.T);
    ASSERT_GT(rk.status, 0);
    for (int eos : {EosRedlichKwong, EosGeneralizedRedlichKwong}) {
      const PropertyResult r = Eval(row, eos, c.P, c.T);
      EXPECT_EQ(r.status, rk.status);
      EXPECT_EQ(r.Z, rk.Z);
      EXPECT_EQ(r.Hr, rk.Hr);
      EXPECT_EQ(r.Sr, rk.Sr);
      EXPECT_EQ(r.Cp, rk.Cp);
      EXPECT_EQ(r.G, rk.G);
    }
    if (std::string(c.phase) != "(g)") continue;
    const double Tc = DatasetTable.Value(row, FieldTc), Pc = DatasetTable.Value(row, FieldPc) * 1e5;
    const double a = 27 * R * R * Tc * Tc / (64 * Pc), b = R * Tc / (8 * Pc), P = c.P * 1e5;
    // The largest root: down from ten times the ideal gas's volume to the first sign change of
    // P(V) - P, then bisection.
    const auto excess = [&](double v) { return R * c.T / (v - b) - a / (v * v) - P; };
    double hi = 10 * R * c.T / P, lo = hi;
    while (excess(lo) < 0) hi = lo, lo /= 1.01;
    for (int i = 0; i < 200; ++i) (excess((lo + hi) / 2) < 0 ? hi : lo) = (lo + hi) / 2;
    const double V = (lo + hi) / 2;
    const PropertyResult vdw = Eval(row, EosVanDerWaals, c.P, c.T);
    ASSERT_EQ(vdw.status, StatusRealGas);
    EXPECT_NEAR(vdw.Z, P * V / (R * c.T), 1e-10);
    const double Hr = P * V - R * c.T - a / V, Sr = R * std::log(P * (V - b) / (R * c.T));
    EXPECT_NEAR(vdw.Hr, Hr, 1e-8 * std::fabs(Hr) + 1e-9);
    EXPECT_NEAR(vdw.Sr, Sr, 1e-8 * std::fabs(Sr) + 1e-12);
    EXPECT_NEAR(vdw.Gr, Hr - c.T * Sr, 1e-8 * std::fabs(Hr) + 1e-9);
  }
}

// Near its critical temperature, at a low pressure, the cubic has no liquid root: the liquid
// row is then not evaluated as a liquid (no residuals, no status 2, no liquid volume).
TEST_F(PropertiesTest, LiquidWithoutCubicRootIsNotEvaluated) {
  const int liquid = Row("C4H10", "(l)");
  const double Tc = 425.1, Pc = 37.96, T = 420, P = 1.0, w = 0.2;
  // Independent check that the Peng-Robinson cubic has one real root here: the polynomial
  // (Z - 1 - beta)(Z + eps beta)(Z + sigma beta) + q beta (Z - beta) changes sign once above beta.
  const double Tr = T / Tc, Pr = P / Pc, m = 0.37464 + 1.54226 * w - 0.26992 * w * w;
  const double alpha = std::pow(1 + m * (1 - std::sqrt(Tr)), 2);
  const double beta = 0.077796 * Pr / Tr, q = 0.457235 * alpha / (0.077796 * Tr);
  const double eps = 1 - std::sqrt(2.0), sig = 1 + std::sqrt(2.0);
  auto F = [&](double z) {
    return (z - 1 - beta) * (z + eps * beta) * (z + sig * beta) + q * beta * (z - beta);
  };
  int changes = 0;
  for (int i = 0; i < 20000; ++i) {
    const double z0 = beta + 1e-9 + i * 1e-4, z1 = z0 + 1e-4;
    if ((F(z0) < 0) != (F(z1) < 0)) ++changes;
  }
  ASSERT_EQ(changes, 1);

  for (int eos = EosVanDerWaals; eos < EosTypeCount; ++eos) {
    SCOPED_TRACE(EosCaption(eos));
    PropertyResult r;
    EXPECT_FALSE(EvaluateProperties(liquid, eos, r, P, T));
    EXPECT_EQ(r.status, StatusNoPhase);
    EXPECT_EQ(r.Hr, 0);
    EXPECT_EQ(r.Sr, 0);
    EXPECT_EQ(r.Gr, 0);
    EXPECT_EQ(r.G, 0);
    EXPECT_EQ(LastLiquidMolarVolume(), 0);
    ResidualValues rv;
    EXPECT_FALSE(CubicResiduals(eos, Pc, P, Tc, T, w, CubicPhase::Liquid, rv));
    EXPECT_EQ(rv.LiquidVolume, 0);
  }
  // The same row where the liquid exists.
  EXPECT_EQ(Eval(liquid, EosPengRobinson, 20, 350).status, StatusRealLiquid);
  EXPECT_GT(LastLiquidMolarVolume(), 0);
}

// The lone root of the cubic belongs to the liquid when it is denser than the equation's
// critical point, whatever its Z: water (Tc 647.3 K, Pc 220.5 bar, w 0.344) compressed to
// 1000 bar at 300 K has Z near 0.8, above the critical Z, and is still a liquid; at 1 bar and
// 600 K the lone root is the vapour's. A gas where its root has ended is the vapour at the
// highest pressure of its temperature where the vapour root exists (the vapour spinodal).
TEST_F(PropertiesTest, ALoneRootIsTheLiquidsWhenItIsDenserThanTheCriticalPoint) {
  const double Tc = 647.3, Pc = 220.5, w = 0.344;
  const struct {
    double P, T;
    bool liquid, vapour;
  } cases[] = {
      {1000, 300, true, false},  // compressed liquid, Z > Zc
      {200, 600, true, false},   // compressed liquid near saturation (638.9 K, IAPWS-95)
      {1, 298.15, true, true},   // three roots: liquid and vapour
      {1, 600, false, true},     // a lone vapour root
      {300, 700, false, true},   // above Tc: a fluid, the vapour's side
  };
  for (int eos = EosVanDerWaals; eos < EosTypeCount; ++eos) {
    CubicEquation equation;
    ASSERT_TRUE(CubicEquationOf(eos, equation));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(EosCaption(eos)) + " " + std::to_string(c.P) + " bar " + std::to_string(c.T) + " K");
      ResidualValues gas, liquid;
      ASSERT_TRUE(CubicResiduals(eos, Pc, c.P, Tc, c.T, w, CubicPhase::Gas, gas));
      EXPECT_EQ(gas.NoVapourRoot, !c.vapour);
      EXPECT_EQ(CubicResiduals(eos, Pc, c.P, Tc, c.T, w, CubicPhase::Liquid, liquid), c.liquid);
      // Below Tc the gas is never computed on a liquid's root: its Z is not denser than the
      // critical point's at the pressure it was taken at.
      const double taken = gas.SpinodalP > 0 ? gas.SpinodalP : c.P;
      if (c.T < Tc) {
        EXPECT_GT(gas.VapourZ, equation.criticalZ * (taken / Pc) / (c.T / Tc));
      }
      if (c.vapour) {
        EXPECT_EQ(gas.SpinodalP, 0);
      } else {
        // The vapour where its root ends: below P, and the vapour of that pressure.
        const double spinodal = VapourSpinodalPressure(eos, Pc, Tc, c.T, w);
        EXPECT_GT(gas.SpinodalP, 0);
        EXPECT_LT(gas.SpinodalP, c.P);
        EXPECT_NEAR(gas.SpinodalP, spinodal, 1e-12 * spinodal);
        ResidualValues below, above;
        ASSERT_TRUE(CubicResiduals(eos, Pc, spinodal * (1 - 1e-9), Tc, c.T, w, CubicPhase::Gas, below));
        ASSERT_TRUE(CubicResiduals(eos, Pc, spinodal * (1 + 1e-9), Tc, c.T, w, CubicPhase::Gas, above));
        EXPECT_FALSE(below.NoVapourRoot);
        EXPECT_TRUE(above.NoVapourRoot);
        EXPECT_NEAR(gas.VapourZ, below.VapourZ, 1e-3 * below.VapourZ);
        EXPECT_NEAR(gas.Gr, below.Gr, 1e-6 * std::fabs(below.Gr) + 1e-6);
      }
      if (c.liquid && c.vapour) {
        EXPECT_LT(liquid.LiquidZ, 0.01);
        EXPECT_GT(gas.VapourZ, 0.9);
      }
    }
  }
  ResidualValues compressed;
  ASSERT_TRUE(CubicResiduals(EosPengRobinson, Pc, 1000, Tc, 300, w, CubicPhase::Liquid, compressed));
  EXPECT_GT(compressed.LiquidZ, 0.3074);
  // Its volume lies near that of real water, 17.6 cm3/mol at 1000 bar and 300 K (IAPWS-95);
  // Peng-Robinson's liquid is known to be about 20 % too large for water.
  EXPECT_NEAR(compressed.LiquidVolume * 1e6, 17.6, 0.3 * 17.6);
  // Above the critical temperature the vapour's root exists at every pressure.
  EXPECT_EQ(VapourSpinodalPressure(EosPengRobinson, Pc, Tc, 700, w), 0);
}

// Beyond the vapour spinodal a gas keeps the real-gas part of the vapour where its root ends:
// its G is continuous there and rises with P as R T ln P, like a vapour's, and its Z stays the
// vapour's. Water at 298.15 K (data row of the fixture: Tc 647.14 K, Pc 220.64 bar).
TEST_F(PropertiesTest, AGasBeyondItsVapourSpinodalRisesWithPressureLikeAVapour) {
  const int row = Row("H2O", "(g)");
  const double T = 298.15, RT = GasConstant() * T;
  for (int eos = EosVanDerWaals; eos < EosTypeCount; ++eos) {
    SCOPED_TRACE(EosCaption(eos));
    const double spinodal = VapourSpinodalPressure(eos, 220.64, 647.14, T, 0.344);
    ASSERT_GT(spinodal, 0.0317);  // above the vapour pressure (IAPWS-95: 0.0317 bar)
    ASSERT_LT(spinodal, 220.64);
    const PropertyResult before = Eval(row, eos, spinodal * (1 - 1e-7), T);
    const PropertyResult after = Eval(row, eos, spinodal * (1 + 1e-7), T);
    EXPECT_FALSE(before.NoVapourRoot);
    EXPECT_TRUE(after.NoVapourRoot);
    EXPECT_NEAR(after.G, before.G, 0.01);
    EXPECT_NEAR(after.Z, before.Z, 1e-2);
    for (double factor : {2.0, 10.0, 1000.0}) {
      const PropertyResult far = Eval(row, eos, spinodal * factor, T);
      EXPECT_TRUE(far.NoVapourRoot);
      EXPECT_NEAR(far.SpinodalP, spinodal, 1e-9 * spinodal);
      EXPECT_NEAR(far.G - after.G, RT * std::log(factor), 1e-6 * RT);
      EXPECT_NEAR(far.Z, after.Z, 1e-3 * after.Z);
      EXPECT_NEAR(far.Gr, after.Gr, 1e-6 * std::fabs(after.Gr));
    }
  }
}

// Cp = dH/dT and S = -dG/dT at every temperature of a phase, up to the end of its root: water at
// 200 and 215 bar from 600 to 660 K in 0.1 K steps, where the vapour's root ends (near 629-645 K)
// and its Cp grows without bound as T nears the end; the liquid's root ends a little higher. The
// gas row has values at every T: below the end it is the vapour of its spinodal, whose S and H
// are those of its G. The slopes are central differences over +-0.01 K; within 1 K of a root's
// end the step is a hundredth of the distance, so that both sides stay on the root and the
// difference follows the steep shape there. The liquid's data, extrapolated beyond 500 K, bring
// its S through zero: S is held to 1 % of the larger of S and its residual part.
TEST_F(PropertiesTest, CpAndSAreTheSlopesOfHAndGUpToTheEndOfEachRoot) {
  const int gas = Row("H2O", "(g)"), liquid = Row("H2O", "(l)");
  for (int eos = EosVanDerWaals; eos < EosTypeCount; ++eos) {
    for (double P : {200.0, 215.0}) {
      for (int row : {gas, liquid}) {
        SCOPED_TRACE(std::string(EosCaption(eos)) + " " + std::to_string(P) + " bar" + (row == gas ? " gas" : " liquid"));
        // Which root T is on: 0 none, 1 the vapour of the spinodal, 2 the phase's own root.
        const auto branch = [&](double T) {
          const PropertyResult r = Eval(row, eos, P, T);
          return r.status <= 0 ? 0 : r.NoVapourRoot ? 1 : 2;
        };
        double end = 0;
        for (int i = 0; i < 600; ++i) {
          double a = 600 + 0.1 * i, b = a + 0.1;
          if (branch(a) == branch(b)) continue;
          ASSERT_EQ(end, 0) << "the root ends once";
          for (int k = 0; k < 60; ++k) {
            const double m = (a + b) / 2;
            (branch(m) == branch(a) ? a : b) = m;
          }
          end = a;
        }
        ASSERT_GT(end, 625);  // the vapour's and the liquid's root end in the range
        ASSERT_LT(end, 650);
        int rows = 0;
        double steepest = 0;
        for (int i = 0; i <= 600; ++i) {
          const double T = 600 + 0.1 * i;
          SCOPED_TRACE(T);
          const PropertyResult r = Eval(row, eos, P, T);
          if (row == gas) {
            ASSERT_EQ(r.status, StatusRealGas);
            EXPECT_EQ(r.NoVapourRoot, T < end);
          } else if (T > end) {
            EXPECT_EQ(r.status, StatusNoPhase);
            continue;
          }
          ++rows;
          const double h = std::min(0.01, std::fabs(T - end) / 100);
          const PropertyResult lo = Eval(row, eos, P, T - h), hi = Eval(row, eos, P, T + h);
          ASSERT_EQ(branch(T - h), branch(T + h));
          const double dH = (hi.H - lo.H) / (2 * h), dG = (hi.G - lo.G) / (2 * h);
          EXPECT_NEAR(r.Cp, dH, 0.01 * std::fabs(dH) + 0.5);
          EXPECT_NEAR(r.S, -dG, 0.01 * std::max(std::fabs(r.S), std::fabs(r.Sr)));
          EXPECT_NEAR(r.H, r.G + T * r.S, 1e-9 * std::fabs(r.G));
          if (!r.NoVapourRoot) steepest = std::max(steepest, std::fabs(r.Cp));
        }
        EXPECT_EQ(rows, row == gas ? 601 : int((end - 600) / 0.1) + 1);
        // The rows come close enough to the end to see Cp rise steeply.
        EXPECT_GT(steepest, 500);
      }
    }
  }
}

// Beyond its vapour spinodal a gas keeps Gr of the vapour where its root ends, at the spinodal
// pressure of its own temperature: its S and H are those of that G, S = -dG/dT and H = G + T S,
// and Cp = dH/dT, at pressures from just above the spinodal to 1000 bar. Its G meets the
// vapour's where the root ends; its S there lies above the vapour's by R (1 - Z) T Ps'/Ps, Ps
// the spinodal pressure, since G rises with P as R T ln P beyond the spinodal and as the
// vapour's own volume before it.
TEST_F(PropertiesTest, AGasBeyondItsVapourSpinodalHasTheEntropyAndEnthalpyOfItsGibbsEnergy) {
  const int row = Row("H2O", "(g)");
  for (int eos = EosVanDerWaals; eos < EosTypeCount; ++eos) {
    for (double P : {50.0, 150.0, 1000.0}) {
      for (double T = 300; T <= 600; T += 25) {
        SCOPED_TRACE(std::string(EosCaption(eos)) + " " + std::to_string(P) + " bar " + std::to_string(T) + " K");
        const PropertyResult r = Eval(row, eos, P, T);
        if (!r.NoVapourRoot) continue;
        ASSERT_EQ(r.status, StatusRealGas);
        const double h = 0.01;
        const PropertyResult lo = Eval(row, eos, P, T - h), hi = Eval(row, eos, P, T + h);
        ASSERT_TRUE(lo.NoVapourRoot && hi.NoVapourRoot);
        EXPECT_NEAR(r.S, -(hi.G - lo.G) / (2 * h), 1e-5 * r.S);
        EXPECT_NEAR(r.Cp, (hi.H - lo.H) / (2 * h), 1e-4 * r.Cp);
        EXPECT_NEAR(r.H, r.G + T * r.S, 1e-9 * std::fabs(r.G));
        EXPECT_GT(r.Cp, 0);
      }
    }
    // Where the root ends at 200 bar: G continuous, S above the vapour's by R (1 - Z) T Ps'/Ps,
    // with Ps' from the spinodal pressures one and two steps below.
    double a = 500, b = 647;
    for (int k = 0; k < 60; ++k) {
      const double m = (a + b) / 2;
      (Eval(row, eos, 200, m).NoVapourRoot ? a : b) = m;
    }
    const PropertyResult below = Eval(row, eos, 200, a), above = Eval(row, eos, 200, b);
    ASSERT_TRUE(below.NoVapourRoot);
    ASSERT_FALSE(above.NoVapourRoot);
    EXPECT_NEAR(below.G, above.G, 1e-6 * std::fabs(above.G));
    const double d = 0.01;
    const double Ps = below.SpinodalP;
    const double dPs = (3 * Ps - 4 * Eval(row, eos, 200, a - d).SpinodalP + Eval(row, eos, 200, a - 2 * d).SpinodalP) / (2 * d);
    ASSERT_GT(Ps, 0);
    const double jump = GasConstant() * (1 - below.Z) * a * dPs / Ps;
    EXPECT_NEAR(below.S - above.S, jump, 1e-3 * jump);
  }
}

// A liquid under a real-fluid equation is its data at 1 bar plus its compression at the
// equation's liquid volume V_l(T, P): Gr = V_l (P - 1 bar), Sr = -(dV_l/dT)_P (P - 1 bar),
// Hr = Gr + T Sr, so that S = -dG/dT and Cp = dH/dT hold for the liquid too.
TEST_F(PropertiesTest, ALiquidGainsItsCompression) {
  const int row = Row("C4H10", "(l)");
  for (int eos = EosVanDerWaals; eos < EosTypeCount; ++eos) {
    SCOPED_TRACE(EosCaption(eos));
    const PropertyResult ideal = Eval(row, EosIdealGas, 30, 350);
    const PropertyResult r = Eval(row, eos, 30, 350);
    ASSERT_EQ(r.status, StatusRealLiquid);
    const double V = LastLiquidMolarVolume();
    EXPECT_GT(V, 5e-5);
    EXPECT_LT(V, 3e-4);
    EXPECT_DOUBLE_EQ(r.Gr, V * 29e5);
    // The liquid expands on heating: its entropy falls with pressure.
    const auto volume = [&](double T) {
      Eval(row, eos, 30, T);
      return LastLiquidMolarVolume();
    };
    const double expansion = (volume(350.01) - volume(349.99)) / 0.02;
    EXPECT_GT(expansion, 0);
    EXPECT_NEAR(r.Sr, -expansion * 29e5, 1e-6 * expansion * 29e5);
    EXPECT_NEAR(r.Hr, r.Gr + 350 * r.Sr, 1e-9 * std::fabs(r.Gr));
    EXPECT_DOUBLE_EQ(r.H, ideal.H + r.Hr);
    EXPECT_DOUBLE_EQ(r.S, ideal.S + r.Sr);
    const double h = 0.01;
    const PropertyResult lo = Eval(row, eos, 30, 350 - h), hi = Eval(row, eos, 30, 350 + h);
    EXPECT_NEAR(r.S, -(hi.G - lo.G) / (2 * h), 1e-6 * r.S);
    EXPECT_NEAR(r.Cp, (hi.H - lo.H) / (2 * h), 1e-4 * r.Cp);
    const PropertyResult one = Eval(row, eos, 1, 350);
    EXPECT_EQ(one.Hr, 0);
    EXPECT_EQ(one.Sr, 0);
    EXPECT_DOUBLE_EQ(one.G, Eval(row, EosIdealGas, 1, 350).G);
  }
}

// SRK and PR: alpha = (1 + m (1 - sqrt Tr))^2 reaches zero at Tr = (1 + 1/m)^2 (Tc 100 K, w 0:
// 937.3 K for SRK, 668.2 K for PR). The evaluation passes through that point without NaN.
TEST_F(PropertiesTest, AlphaReachingZeroLeavesNoNaN) {
  const int row = Row("HotGas", "(g)");
  for (int eos : {EosSoaveRedlichKwong, EosPengRobinson}) {
    const double m = eos == EosSoaveRedlichKwong ? 0.48508 : 0.37464;
    const double Tzero = 100 * std::pow(1 + 1 / m, 2);
    PropertyResult prev;
    for (int i = -50; i <= 50; ++i) {
      const double T = Tzero + 0.1 * i;
      const PropertyResult r = Eval(row, eos, 20, T);
      ASSERT_EQ(r.status, StatusRealGas) << T;
      ASSERT_TRUE(Finite(r)) << T;
      if (i > -50) {
        EXPECT_LT(std::fabs(r.Hr - prev.Hr), 1.0) << T;
      }
      prev = r;
    }
    ResidualValues rv;
    ASSERT_TRUE(CubicResiduals(eos, 30, 20, 100, Tzero, 0, CubicPhase::Gas, rv));
    EXPECT_TRUE(std::isfinite(rv.Hr) && std::isfinite(rv.Sr) && std::isfinite(rv.Gr));
  }
}

TEST_F(PropertiesTest, UnusableRowsAndArgumentsGiveStatusMinusOne) {
  const int good = Row("CO2", "(g)");
  const int badT0 = Row("BadT0", "(g)");
  struct Case {
    const char* what;
    int row, eos;
    double P, T;
  } cases[] = {
      {"T0 = 0", badT0, EosIdealGas, 1, 500},
      {"row -1", -1, EosIdealGas, 1, 500},
      {"row = count", DatasetCount(), EosIdealGas, 1, 500},
      {"P = 0", good, EosIdealGas, 0, 500},
      {"T = 0", good, EosIdealGas, 1, 0},
      {"T < 0", good, EosPengRobinson, 1, -5},
      {"T NaN", good, EosPengRobinson, 1, std::numeric_limits<double>::quiet_NaN()},
      {"P inf", good, EosPengRobinson, std::numeric_limits<double>::infinity(), 500},
      {"EosType 7", good, 7, 1, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PropertyResult r;
    r.H = 123;
    r.Hr = 4;
    EXPECT_FALSE(EvaluateProperties(c.row, c.eos, r, c.P, c.T));
    EXPECT_EQ(r.status, StatusBadInput);
    EXPECT_EQ(r.Cp, 0);
    EXPECT_EQ(r.H, 0);
    EXPECT_EQ(r.S, 0);
    EXPECT_EQ(r.G, 0);
    EXPECT_EQ(r.Hr, 0);
    EXPECT_TRUE(Finite(r));
  }
}

TEST_F(PropertiesTest, NonFiniteNumbersInTheRowGiveStatusMinusOne) {
  const int row = Row("CO2", "(g)");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int field : {FieldT0, FieldH0, FieldS0, FieldA, FieldC, FieldF, FieldTc, FieldPc}) {
    for (int eos : {EosIdealGas, EosGeneralizedRedlichKwong, EosPengRobinson}) {
      SCOPED_TRACE(std::to_string(field) + " / " + std::to_string(eos));
      const double saved = DatasetTable.Columns[field][row];
      DatasetTable.Columns[field][row] = nan;
      PropertyResult r;
      EXPECT_FALSE(EvaluateProperties(row, eos, r, 1, 500));
      EXPECT_EQ(r.status, StatusBadInput);
      EXPECT_TRUE(Finite(r));
      DatasetTable.Columns[field][row] = saved;
    }
  }
  // A finite coefficient so large that H overflows.
  DatasetTable.Columns[FieldF][row] = 1e308;
  PropertyResult r;
  EXPECT_FALSE(EvaluateProperties(row, EosIdealGas, r, 1, 1000));
  EXPECT_EQ(r.status, StatusBadInput);
  EXPECT_TRUE(Finite(r));
}

// ---------------------------------------------------------------------------------------------
// Behaviour of the evaluation

TEST_F(PropertiesTest, IdealGasPressureTermAndReferencePoint) {
  const int row = Row("CO2", "(g)");
  const PropertyResult p1 = Eval(row, EosIdealGas, 1, 500), p10 = Eval(row, EosIdealGas, 10, 500);
  EXPECT_EQ(p1.status, StatusIdeal);
  EXPECT_EQ(p1.Z, 1);
  EXPECT_EQ(p1.Hr, 0);
  EXPECT_EQ(p1.Sr, 0);
  EXPECT_EQ(p1.Gr, 0);
  EXPECT_NEAR(p1.S - p10.S, 19.144, 5e-4);  // R ln 10
  EXPECT_DOUBLE_EQ(p1.H, p10.H);
  const PropertyResult at0 = Eval(row, EosIdealGas, 1, 298.15);
  EXPECT_DOUBLE_EQ(at0.H, -393520);
  EXPECT_DOUBLE_EQ(at0.S, 213.79);
  // A liquid has no pressure term.
  const int liquid = Row("H2O", "(l)");
  EXPECT_DOUBLE_EQ(Eval(liquid, EosIdealGas, 1, 350).S, Eval(liquid, EosIdealGas, 10, 350).S);
}

TEST_F(PropertiesTest, RealGasAddsTheResidualParts) {
  const int row = Row("CO2", "(g)");
  for (int eos = EosVanDerWaals; eos < EosTypeCount; ++eos) {
    SCOPED_TRACE(EosCaption(eos));
    const PropertyResult ideal = Eval(row, EosIdealGas, 30, 400), real = Eval(row, eos, 30, 400);
    EXPECT_EQ(real.status, StatusRealGas);
    EXPECT_LT(real.Z, 1);
    EXPECT_GT(real.Z, 0.8);
    EXPECT_LT(real.Hr, 0);
    EXPECT_DOUBLE_EQ(real.H, ideal.H + real.Hr);
    EXPECT_DOUBLE_EQ(real.S, ideal.S + real.Sr);
    EXPECT_NEAR(real.G, ideal.G + real.Gr, 1e-9 * std::fabs(ideal.G));
    // Cp of the real gas is that of the ideal gas plus the slope of Hr.
    const double h = 0.5;
    const double slope = (Eval(row, eos, 30, 400 + h).Hr - Eval(row, eos, 30, 400 - h).Hr) / (2 * h);
    EXPECT_GT(slope, 0.5);
    EXPECT_NEAR(real.Cp, ideal.Cp + slope, 1e-4 * real.Cp);
  }
}

TEST_F(PropertiesTest, MissingAcentricFactorFallsBackToGeneralizedRedlichKwong) {
  const int row = Row("NoOmega", "(g)");
  const PropertyResult three = Eval(row, EosGeneralizedRedlichKwong, 30, 400);
  for (int eos : {EosSoaveRedlichKwong, EosPengRobinson}) {
    const PropertyResult r = Eval(row, eos, 30, 400);
    EXPECT_EQ(r.Z, three.Z);
    EXPECT_EQ(r.H, three.H);
    EXPECT_EQ(r.S, three.S);
    EXPECT_EQ(r.Gr, three.Gr);
  }
  bool present = true;
  EXPECT_EQ(LastAcentricFactor(&present), 0);
  EXPECT_FALSE(present);
  EXPECT_EQ(LastEvaluatedPhase(), "(g)");
  // RK for vapour-liquid equilibrium needs no acentric factor; it is the generalized form's
  // equation itself.
  EXPECT_EQ(Eval(row, EosRedlichKwongVle, 30, 400).Z, three.Z);
}

TEST_F(PropertiesTest, CriticalTemperatureLimitsLiquidsAndSolids) {
  struct Case {
    const char* name;
    const char* phase;
    int eos;
    double T;
    int status;
  } cases[] = {
      {"LowTc", "(l)", EosIdealGas, 310, StatusNoPhase},
      {"LowTc", "(l)", EosPengRobinson, 310, StatusNoPhase},
      {"LowTc", "(l)", EosIdealGas, 290, StatusIdeal},
      {"LowTc", "(l)", EosGeneralizedRedlichKwong, 290, StatusNoPhase},  // no liquid root at 5 bar
      {"NoTc", "(l)", EosPengRobinson, 500, StatusIdeal},
      {"SolidTc", "(s)", EosIdealGas, 310, StatusNoPhase},
      {"SolidTc", "(s)", EosPengRobinson, 290, StatusIdeal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.eos) + " " + std::to_string(c.T));
    PropertyResult r;
    EXPECT_EQ(EvaluateProperties(Row(c.name, c.phase), c.eos, r, 5, c.T), c.status >= 0);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.Hr, 0);
    if (c.status < 0) {
      EXPECT_EQ(r.Cp, 0);
      EXPECT_EQ(r.G, 0);
    } else {
      EXPECT_GT(r.Cp, 0);
    }
  }
}

TEST_F(PropertiesTest, HgFormIgnoresPressureAndResiduals) {
  const int row = Row("HgForm", "(g)");
  const double T = 800;
  const PropertyResult a = Eval(row, EosIdealGas, 1, T), b = Eval(row, EosPengRobinson, 50, T);
  EXPECT_DOUBLE_EQ(a.H, -100000 + 30 * T + 0.002 * T * T);
  EXPECT_DOUBLE_EQ(a.Cp, 30 + 2 * 0.002 * T);
  EXPECT_DOUBLE_EQ(a.G, -50000 - 200 * T - 0.01 * T * T);
  EXPECT_EQ(a.S, (a.H - a.G) / T);
  EXPECT_EQ(b.H, a.H);
  EXPECT_EQ(b.S, a.S);
  EXPECT_EQ(b.G, a.G);
}

TEST_F(PropertiesTest, EvaluateZIsTheGasRootOfTheEvaluation) {
  // CO2 at 400 K and 30 bar.
  for (int eos = EosVanDerWaals; eos < EosTypeCount; ++eos) {
    const double z = EvaluateZ(eos, 73.74, 30, 304.12, 400, 0.225);
    EXPECT_EQ(z, Eval(Row("CO2", "(g)"), eos, 30, 400).Z) << eos;
  }
  EXPECT_EQ(EvaluateZ(EosIdealGas, 73.74, 30, 304.12, 400, 0.225), 1);
  EXPECT_EQ(EvaluateZ(EosPengRobinson, 0, 30, 304.12, 400, 0.225), 1);
  EXPECT_EQ(EvaluateZ(EosGeneralizedRedlichKwong, 73.74, 30, 0, 400, 0.225), 1);
  EXPECT_EQ(EvaluateZ(7, 73.74, 30, 304.12, 400, 0.225), 1);
  // Water at 200 bar and 600 K has no vapour root: its gas takes the Z of the vapour where the
  // root ends, not the liquid's Z near 0.1.
  const double z = EvaluateZ(EosPengRobinson, 220.64, 200, 647.14, 600, 0.344);
  EXPECT_EQ(z, Eval(Row("H2O", "(g)"), EosPengRobinson, 200, 600).Z);
  EXPECT_GT(z, 0.3074);
}

}  // namespace
