// Real fluids in Orvanto's calculation: gas species where their equation has no vapour root,
// and the shipped examples under the equations of state they name.
//
// Reference values:
// - The vapour pressure of water at 298.15 K, 0.031699 bar, and the molar volume of liquid water
//   there, 18.07 cm3/mol at 1 bar and 17.91 cm3/mol at 200 bar (IAPWS-95, W. Wagner and A. Pruss,
//   J. Phys. Chem. Ref. Data 31 (2002) 387, computed with python3-iapws 1.5).
// - Water in compressed nitrogen at 25 C: y(H2O) P rises from the vapour pressure at 1 bar to
//   about 0.04-0.05 bar at 200 bar (the Poynting factor of the liquid, 1.16 at 200 bar from the
//   volume above, and the fugacity coefficient of water in the gas; A. H. Harvey and E. W. Lemmon,
//   Int. J. Thermophys. 17 (1996) 817, and the measurements they cite).
// - The fugacity coefficient of a pure gas under Peng-Robinson: D.-Y. Peng, D. B. Robinson,
//   Ind. Eng. Chem. Fundam. 15 (1976) 59, eqs. (9)-(18), with Omega_a and Omega_b from the
//   critical-point conditions of the equation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "equilibrium/Compounds.h"
#include "orvanto_support.h"
#include "records_charts/TablOprt.h"
#include "shared/TDynOprt.h"

using namespace quorel;
using orvtest::OrvantoTest;

namespace {

// Nitrogen (1 mol) over liquid water (1 mol) at 25 C: the gas takes up water to the liquid's
// fugacity at every pressure. Where water's vapour root has ended (above its vapour spinodal,
// a few bar at 25 C) its gas keeps the vapour's fugacity coefficient from there, so y(H2O) P
// rises smoothly with P instead of jumping to the liquid's Gibbs energy.
TEST_F(OrvantoTest, NitrogenOverLiquidWaterHoldsWaterNearItsVapourPressureUpTo200Bar) {
  for (int eos = EosIdealGas; eos < EosTypeCount; ++eos) {
    SCOPED_TRACE(EosCaption(eos));
    TDynOprtWnd->RGgrl->UserSelect(eos);
    double previous = 0;
    for (const char* pressure : {"1", "10", "50", "100", "200"}) {
      SCOPED_TRACE(std::string(pressure) + " bar");
      Fill(1, {{"N2 (g)", "1"}, {"H2O (g)", "0"}});
      Fill(3, {{"H2O (l)", "1"}});
      Calculate("298.15", pressure);
      ASSERT_TRUE(m->ResultsValidFlag) << m->StBar->PanelText(3);
      const double yP = Cell(1, ColConc, 2) * TextToDouble(pressure);
      EXPECT_GT(yP, 0.030);
      EXPECT_LT(yP, 0.060);
      EXPECT_GE(yP, previous - 1e-6);
      previous = yP;
      // Almost all the water stays liquid.
      EXPECT_GT(Cell(3, ColOut, 1), 0.9);
    }
  }
  TDynOprtWnd->RGgrl->UserSelect(DefaultEosType);
}

// CO2 + 3 H2 at 250 C and 100 bar under Peng-Robinson: water forms below its critical
// temperature and above its vapour spinodal. Every gas species below its critical temperature
// keeps a vapour's Z, above the equation's critical Z 0.3074 (the liquid's root gave water
// Z = 0.064), both in the Gibbs energy the solver takes and in the volumes written back; the
// run says once that water has no vapour root there.
TEST_F(OrvantoTest, EveryGasSpeciesOfMethanolSynthesisKeepsAVapoursZ) {
  TDynOprtWnd->RGgrl->UserSelect(EosPengRobinson);
  const std::vector<std::string> keys = {"CO2 (g)", "H2 (g)", "CO (g)", "H2O (g)", "CH3OH (g)", "CH4 (g)"};
  Fill(1, {{"CO2 (g)", "1"}, {"H2 (g)", "3"}, {"CO (g)", "0"}, {"H2O (g)", "0"}, {"CH3OH (g)", "0"}, {"CH4 (g)", "0"}});
  Fill(3, {{"-"}});
  PhaseDimensionTable.OutDimension[1] = DimCubicMetre;
  Calculate("523.15", "100");
  PhaseDimensionTable.OutDimension[1] = DimMol;
  ASSERT_TRUE(m->ResultsValidFlag) << m->StBar->PanelText(3);
  const double T = 523.15, P = 100, R = GasConstant();
  const double fugacity = double(m->PhaseTotals[1].Fugacity);
  ASSERT_GT(fugacity, 0);
  const TEqlKernel& kernel = *windows->Kernel;
  for (int j = 1; j <= kernel.SpeciesCount(); ++j) {
    const std::string key = keys[j - 1];
    SCOPED_TRACE(key);
    const std::string name = key.substr(0, key.find(' '));
    ClearCandidateList();
    BuildCandidateList(name, "(g)");
    const int row = FindDataset(name, "(g)", T);
    PropertyResult r;
    ASSERT_TRUE(EvaluateProperties(row, EosPengRobinson, r, P, T));
    EXPECT_NEAR(double(kernel.SpeciesG0(j)), r.G, 1e-6 * std::fabs(r.G));
    // Above its critical temperature a species has one root, a fluid's: methanol (Tc 513 K) at
    // Tr 1.02 and Pr 1.25 is as dense as the critical point.
    const bool belowTc = T < DatasetTable.Value(row, FieldTc);
    EXPECT_EQ(r.NoVapourRoot, name == "H2O");
    if (!belowTc) continue;
    EXPECT_GT(r.Z, 0.3074);
    // The volume written back in m3 is n Z R T / (f 1e5), f the phase's fugacity sum.
    const double volume = Cell(1, ColOut, j);
    const double amount = double(kernel.ProductAmount(j));
    ASSERT_GT(amount, 1e-6);
    EXPECT_GT(volume * fugacity * 1e5 / (amount * R * T), 0.3074);
  }
  EXPECT_EQ(log->sink.Count(NoVapourRootId), 1);
  EXPECT_NE(Text(NoVapourRootId).find("H2O (g)"), std::string::npos) << Text(NoVapourRootId);
  EXPECT_NE(Text(NoVapourRootId).find("where the vapour ends"), std::string::npos) << Text(NoVapourRootId);
  TDynOprtWnd->RGgrl->UserSelect(DefaultEosType);
}

// ln phi of a pure gas under Peng-Robinson at T (K) and P (bar): the largest root of
// Z^3 - (1 - B) Z^2 + (A - 3 B^2 - 2 B) Z - (A B - B^2 - B^3) = 0 and
// ln phi = Z - 1 - ln(Z - B) - A / (2 sqrt2 B) ln((Z + (1 + sqrt2) B) / (Z + (1 - sqrt2) B)).
double PengRobinsonLnPhi(double T, double P, double Tc, double Pc, double w) {
  const double omegaA = 0.45723552892138218, omegaB = 0.077796073903888455;
  const double kappa = 0.37464 + 1.54226 * w - 0.26992 * w * w;
  const double alpha = std::pow(1 + kappa * (1 - std::sqrt(T / Tc)), 2);
  const double A = omegaA * alpha * (P / Pc) / ((T / Tc) * (T / Tc)), B = omegaB * (P / Pc) / (T / Tc);
  auto f = [&](double z) { return ((z - (1 - B)) * z + (A - 3 * B * B - 2 * B)) * z - (A * B - B * B - B * B * B); };
  auto df = [&](double z) { return (3 * z - 2 * (1 - B)) * z + (A - 3 * B * B - 2 * B); };
  double Z = 1 + B;  // above the vapour root; Newton comes down to it
  for (int i = 0; i < 100; ++i) Z -= f(Z) / df(Z);
  const double s2 = std::sqrt(2.0);
  return Z - 1 - std::log(Z - B) - A / (2 * s2 * B) * std::log((Z + (1 + s2) * B) / (Z + (1 - s2) * B));
}

// Example 3 at 450 C and 300 bar: the f column of each gas is its fugacity phi x P, phi the
// fugacity coefficient of the pure gas under the chosen equation (1 for the ideal gas), and
// the record variables that read it (f, f/x, n/f, the phase's sum of fugacities) follow it.
TEST_F(OrvantoTest, TheFColumnOfExampleThreeIsTheFugacityUnderTheChosenEquation) {
  ASSERT_EQ(m->EqlFileReader(QUOREL_SOURCE_DIR "/examples/3_ammonia_synthesis.eql"), 1);
  DefineRecords({{"f NH3", "0x 01 01 04 03"},
                 {"f/x NH3", "0x 01 01 0A 03"},
                 {"n/f NH3", "0x 01 01 0B 03"},
                 {"Summ Fug.", "0x 01 01 0F 00"}});
  const double T = 450 + 273.15, P = 300;
  for (int eos : {EosIdealGas, EosPengRobinson}) {
    SCOPED_TRACE(EosCaption(eos));
    TDynOprtWnd->RGgrl->UserSelect(eos);
    m->BtnCalc->Click();
    ASSERT_TRUE(m->ResultsValidFlag) << m->StBar->PanelText(3);
    double sum = 0, phiNH3 = 0;
    for (int r = 1; r <= 3; ++r) {
      const std::string key = Grid(1).Cells(ColKey, r);
      SCOPED_TRACE(key);
      const std::string name = key.substr(0, key.find(' '));
      ClearCandidateList();
      BuildCandidateList(name, "(g)");
      const int row = FindDataset(name, "(g)", T);
      ASSERT_GT(row, 0);
      const double Tc = DatasetTable.Value(row, FieldTc), Pc = DatasetTable.Value(row, FieldPc);
      const double w = DatasetTable.Value(row, FieldOmega);
      ASSERT_GT(Tc, 0);
      const double phi = eos == EosIdealGas ? 1.0 : std::exp(PengRobinsonLnPhi(T, P, Tc, Pc, w));
      const double x = Cell(1, ColConc, r), f = Cell(1, ColActivity, r);
      EXPECT_NEAR(f / (phi * x * P), 1, 1e-6) << "f " << f << ", x " << x << ", phi " << phi;
      sum += phi * x * P;
      if (name == "NH3") phiNH3 = phi;
    }
    ASSERT_GT(phiNH3, 0);
    if (eos == EosPengRobinson) {
      EXPECT_GT(std::fabs(phiNH3 - 1), 0.01) << "a real gas at 300 bar";
    }
    const platform::StringGrid& table = *TablOprtWnd->SGT;
    const int last = table.RowCount() - 1;
    const double x = Cell(1, ColConc, 3), n = Cell(1, ColOut, 3);
    EXPECT_NEAR(TextToDouble(table.Cells(1, last)) / (phiNH3 * x * P), 1, 1e-6);
    EXPECT_NEAR(TextToDouble(table.Cells(2, last)) / (phiNH3 * P), 1, 1e-6);
    EXPECT_NEAR(TextToDouble(table.Cells(3, last)) * phiNH3 * x * P / n, 1, 1e-6);
    EXPECT_NEAR(TextToDouble(table.Cells(4, last)) / sum, 1, 1e-6);
  }
  TDynOprtWnd->RGgrl->UserSelect(DefaultEosType);
}

// Every shipped example names the equation of state its memo's figures were computed with, so
// that they do not depend on the equation left from an earlier run, and its memo gives what the
// program computes under the equations it names.
TEST_F(OrvantoTest, EachExampleNamesItsEquationAndItsMemoGivesWhatTheProgramComputes) {
  const std::string folder = QUOREL_SOURCE_DIR "/examples/";
  auto open = [&](const char* file) {
    TDynOprtWnd->RGgrl->UserSelect(EosPengRobinson);  // left from an earlier run
    EXPECT_EQ(m->EqlFileReader(folder + file), 1) << file;
    EXPECT_EQ(EosType, EosGeneralizedRedlichKwong) << file;
    std::string memo;
    for (const std::string& line : AplStgsWnd->Memo1->Lines().All()) memo += line + " ";
    return memo;
  };
  auto three = [](double x) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", x);
    return std::string(text);
  };
  auto calculate = [&] {
    m->BtnCalc->Click();
    EXPECT_TRUE(m->ResultsValidFlag) << m->StBar->PanelText(3);
  };
  open("1_methane_oxygen_3000K.eql");
  open("4_calcination.eql");

  // 2: the adiabatic flame of methane in air.
  std::string memo = open("2_methane_air_adiabatic.eql");
  calculate();
  const double celsius = TextToDouble(m->EditTsys->Text());
  EXPECT_EQ(std::lround(celsius), 1950);
  EXPECT_EQ(std::lround(celsius + 273.15), 2224);
  EXPECT_NE(memo.find("near 2224 K (1950 \xB0" "C)"), std::string::npos) << memo;

  // 3: ammonia under the equation the file names, then under each one its memo names.
  memo = open("3_ammonia_synthesis.eql");
  auto xNH3 = [&](int eos) {
    if (eos >= 0) TDynOprtWnd->RGgrl->UserSelect(eos);
    calculate();
    return three(Cell(1, ColConc, 3));
  };
  EXPECT_NE(memo.find("gives x(NH3) = " + xNH3(-1) + "."), std::string::npos) << memo;
  EXPECT_EQ(xNH3(EosGeneralizedRedlichKwong), "0.368");
  EXPECT_NE(memo.find("Behaviour) gives " + xNH3(EosIdealGas) + ";"), std::string::npos) << memo;
  const std::string pr = xNH3(EosPengRobinson);
  EXPECT_NE(memo.find("gives " + pr + ", as does Soave-Redlich-Kwong"), std::string::npos) << memo;
  EXPECT_EQ(xNH3(EosSoaveRedlichKwong), pr);
  EXPECT_NE(memo.find("van der Waals gives " + xNH3(EosVanDerWaals) + "."), std::string::npos) << memo;
  TDynOprtWnd->RGgrl->UserSelect(DefaultEosType);
}

}  // namespace
