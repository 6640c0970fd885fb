// The rounds of one calculation: coefficients given by activity relations solved to consistency
// with the result, the constant-volume mode at the pressure of its own gas under a real-gas
// equation, and the internal-energy balance of the adiabatic search in a closed vessel.
//
// Reference values:
// - NASA CEA (S. Gordon, B. J. McBride, NASA RP-1311, 1994; the program on the NASA Glenn data
//   of the shipped database): stoichiometric CH4/air (1 CH4, 2 O2, 7.52 N2) from 298.15 K,
//   in V = 0.26078627950936484 m3 (10.52 mol at 298.15 K and 1 bar), problem "uv": 2584.36 K and
//   8.794 bar; problem "hp" at 1 bar: 2223.66 K.
// - A. T. Larson, R. L. Dodge, J. Am. Chem. Soc. 45 (1923) 2918: x(NH3) = 0.355 to 0.36 in the
//   equilibrium of N2 + 3 H2 at 450 C and 300 atm.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "equilibrium/CalcVar.h"
#include "equilibrium/RcrdDef.h"
#include "equilibrium/afc.h"
#include "orvanto_support.h"
#include "records_charts/TablOprt.h"
#include "shared/TDynOprt.h"

using namespace quorel;
using orvtest::OrvantoTest;

namespace {

constexpr double kCEAVolume = 0.26078627950936484;  // m3

struct EosGuard {
  ~EosGuard() { EosType = DefaultEosType; }
};

class RoundsTest : public OrvantoTest {
 protected:
  TAfcWnd& Afc() { return *windows->Activity; }
  void AddRelation(int type, double a, double b) {
    Afc().MnuType[type]->Click();
    Afc().EditA->UserSetText(FloatToFullText(a));
    Afc().EditB->UserSetText(FloatToFullText(b));
    Afc().BtnAdd->Click();
  }
  void Eos(int type) {
    TDynOprtWnd->RGgrl->UserSelect(type);
    ASSERT_EQ(EosType, type);
  }
  // Benzene and toluene, 1 mol each, in one liquid; both also in the gas; benzene's coefficient
  // the relation [1].
  void BenzeneToluene(const std::string& x = "") {
    Fill(1, {{"C6H6 (g)"}, {"C7H8 (g)"}});
    Fill(3, {{"C6H6 (l)", "1", "", x, "", "[1]"}, {"C7H8 (l)", "1"}});
  }
  // The coefficient a relation cell shows after its reference ("[1]=1.2998").
  double Shown(int slot, int row) {
    const std::string cell = Grid(slot).Cells(ColCoefficient, row);
    const std::size_t eq = cell.find('=');
    EXPECT_NE(eq, std::string::npos) << cell;
    return eq == std::string::npos ? 0 : TextToDouble(cell.substr(eq + 1));
  }
  // Solves of the calculation, from the step text of the log ("...; solves: 6"; 1 without it).
  int Solves() {
    const std::string text = Text(1591);
    const std::size_t at = text.find("solves: ");
    return at == std::string::npos ? 1 : TextToInt(text.substr(at + 8));
  }
  int RecordRows() {
    const platform::StringGrid& t = *TablOprtWnd->SGT;
    const int n = t.RowCount() - 1;
    return n == 1 && Trim(t.Cells(0, 1)).empty() ? 0 : n;
  }
  EosGuard eos;
};

// Three-suffix Margules as the window has it (type 4): log10 gamma = (1 - x)^2 (B + 2x (A - B)).
double Margules(double x, double A, double B) { return std::pow(10.0, (1 - x) * (1 - x) * (B + 2 * x * (A - B))); }

TEST(RelationCells, TheShownCoefficientIsNoPartOfTheReference) {
  struct Case { const char* cell; const char* reference; } cases[] = {
      {"[1]", "[1]"},       {"[1]=1.2998", "[1]"}, {" [12]=2,5 ", "[12]"}, {"[1]=1.2E-05", "[1]"},
      {"[2]x", "[2]x"},     {"[1]=", "[1]="},      {"[1]=abc", "[1]=abc"}, {"[]=1", "[]=1"},
      {"0.5", "0.5"},       {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RelationReferenceOfCell(c.cell), c.reference) << '"' << c.cell << '"';
  EXPECT_EQ(RelationCellText("[3]", 1.29981925), "[3]=1.2998193");
  EXPECT_EQ(RelationReferenceOfCell(RelationCellText("[3]", 1.2998)), "[3]");
}

// Benzene (1 mol) and toluene (1 mol) at 365 K and 1 bar, ideal gas, benzene in the liquid with
// Margules A = B = 0.35. The fixed point of the relation: liquid 1.5155 mol, x(C6H6, l) 0.4296,
// gamma 1.2998 (plain substitution of the coefficient, one calculation per round, takes 28
// rounds to it from the ideal solution). One Calculation reaches it, from an empty x cell or from
// any x in it, and shows the coefficient the result was solved with.
TEST_F(RoundsTest, ARelationIsSolvedWithTheCompositionOfItsOwnResult) {
  Eos(EosIdealGas);
  AddRelation(4, 0.35, 0.35);
  for (const char* start : {"", "0.9", "0.05"}) {
    SCOPED_TRACE(start);
    BenzeneToluene(start);
    for (int press = 1; press <= 2; ++press) {
      SCOPED_TRACE(press);
      Calculate("365");
      ASSERT_TRUE(m->ResultsValidFlag) << Text(1570) << Text(RelationRoundsId);
      const double liquid = Cell(3, ColOut, 1) + Cell(3, ColOut, 2);
      EXPECT_NEAR(liquid, 1.5155, 5e-4);
      EXPECT_NEAR(Cell(1, ColOut, 1) + Cell(1, ColOut, 2), 2 - liquid, 1e-6);
      const double x = Cell(3, ColConc, 1);
      EXPECT_NEAR(x, 0.4296, 5e-4);
      EXPECT_NEAR(Shown(3, 1), Margules(x, 0.35, 0.35), 1e-6 * Margules(x, 0.35, 0.35));
      EXPECT_NEAR(double(EqlKernel->ActivityCoefficient(1 + PhaseSlotTable.SpeciesEnd[2])), Shown(3, 1), 1e-7);
      // the activity shown is x times the coefficient
      EXPECT_NEAR(Cell(3, ColActivity, 1), x * Shown(3, 1), 1e-6);
      EXPECT_EQ(Grid(3).Cells(ColCoefficient, 2), "");
      // accelerated rounds: a handful where plain substitution needs 28
      EXPECT_LE(Solves(), press == 1 ? 10 : 3);
      EXPECT_FALSE(Logged(RelationRoundsId));
    }
  }
}

// "Exp. Coeff." (type 8, B exp(A/T)) on the fugacity coefficient of CO in the methane flame: the
// adiabatic search evaluates it at each trial temperature, and the result shows the coefficient
// at its own temperature.
TEST_F(RoundsTest, ARelationOfTheTemperatureFollowsTheAdiabaticTemperature) {
  Eos(EosIdealGas);
  AddRelation(8, -2000, 2.0);
  m->MnuAdiabatic->Click();
  Fill(1, {{"CH4 (g)", "1"}, {"O2 (g)", "2"}, {"N2 (g)", "7.52"}, {"CO2 (g)"}, {"H2O (g)"},
           {"CO (g)", "", "", "", "", "[1]"}, {"H2 (g)"}, {"OH (g)"}, {"H (g)"}, {"O (g)"}, {"NO (g)"}});
  Calculate("298.15");
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1364) << Text(1416) << Text(AdiabaticNotFoundId);
  const double gamma = 2.0 * std::exp(-2000 / m->T);
  EXPECT_GT(m->T, 2000);
  EXPECT_NEAR(double(EqlKernel->ActivityCoefficient(6)), gamma, 1e-8 * gamma);
  EXPECT_NEAR(Shown(1, 6), gamma, 1e-7 * gamma);
  // not the value at the start temperature, nor at a trial's
  EXPECT_GT(std::abs(gamma - 2.0 * std::exp(-2000 / 298.15)), 0.5);
}

// gamma = 3 / x (type 9, exp(A ln x + B) with A = -1, B = ln 3) holds benzene's activity in the
// liquid at 3 whatever its amount: its vapour would stand at three times its vapour pressure
// (about 1.4 bar at 365 K), far above the 1 bar of the system, so no composition satisfies the
// relation: each round drives benzene out of the liquid and the coefficient up. The rounds end
// after 100, say so at level 2 naming benzene and its last change, and keep the last result on
// screen, marked as no result: no success, no record row.
TEST_F(RoundsTest, RoundsThatDoNotSettleAreSaidAndTheirResultMarked) {
  Eos(EosIdealGas);
  AddRelation(9, -1, std::log(3.0));
  DefineRecords({{"T", "0x 00 00 00 00"}});
  const int rows = RecordRows();
  BenzeneToluene();
  const auto start = std::chrono::steady_clock::now();
  Calculate("365");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  ASSERT_TRUE(Logged(RelationRoundsId));
  const std::string text = Text(RelationRoundsId);
  EXPECT_EQ(text.rfind("C6H6 (l): the activity coefficient of relation [1] did not settle within 100 rounds; "
                       "last change ", 0),
            0u)
      << text;
  for (const auto& e : log->sink.messages)
    if (e.id == RelationRoundsId) {
      EXPECT_EQ(e.level, int(LevelCritical));
    }
  EXPECT_EQ(Solves(), MaxConsistencyRounds);
  EXPECT_FALSE(m->ResultsValidFlag);
  EXPECT_TRUE(m->RoundsNotSettled);
  EXPECT_TRUE(PhasesChangedFlag);
  EXPECT_FALSE(Logged(1593));
  EXPECT_FALSE(Logged(1570));
  EXPECT_EQ(m->StBar->PanelText(3), text);
  EXPECT_EQ(RecordRows(), rows);
  // the last result stays on screen: toluene in the liquid, benzene driven out of it
  EXPECT_GT(Cell(3, ColOut, 2), 0);
  EXPECT_LT(Cell(3, ColConc, 1), 1e-6);
  EXPECT_GT(Shown(3, 1), 1e6);
  EXPECT_EQ(m->BtnCalc->Caption(), "Calculation");
  EXPECT_EQ(CalculationRunState, CalculationRun::Idle);
  // The next calculation of a settling relation counts again.
  AddRelation(4, 0.35, 0.35);
  BenzeneToluene();
  Grid(3).SetCells(ColCoefficient, 1, "[2]");
  Calculate("365");
  EXPECT_TRUE(m->ResultsValidFlag);
  EXPECT_FALSE(m->RoundsNotSettled);
  EXPECT_EQ(RecordRows(), rows + 1);
}

// A failed calculation shows no coefficient of a result: the relation cell keeps its reference.
TEST_F(RoundsTest, AFailedCalculationShowsNoCoefficient) {
  Eos(EosIdealGas);
  AddRelation(4, 0.35, 0.35);
  BenzeneToluene();
  Calculate("365");
  ASSERT_TRUE(m->ResultsValidFlag);
  EXPECT_EQ(Grid(3).Cells(ColCoefficient, 1).rfind("[1]=", 0), 0u);
  windows->Kernel->EditILimit->SetText("1");
  Calculate("365");
  EXPECT_FALSE(m->ResultsValidFlag);
  EXPECT_EQ(Grid(3).Cells(ColCoefficient, 1), "[1]");
}

// A variation over T with the relation: every step is solved to its own composition.
TEST_F(RoundsTest, EveryStepOfAVariationIsSolvedToItsOwnComposition) {
  Eos(EosIdealGas);
  AddRelation(4, 0.35, 0.35);
  BenzeneToluene();
  m->MnuTempK->Click();
  DefineRecords({{"T", "0x 00 00 00 00"}, {"x", "0x 01 03 03 01"}, {"a.c.", "0x 01 03 05 01"}});
  const int before = RecordRows();
  session.modal.QueueModal([this](platform::Form&) {
    TCalcVarDlg& v = *windows->Variation;
    v.ClearVariationGrid();
    v.SGV->SetRowCount(2);
    const std::vector<std::string> row = {"1", "T", "364", "2", "372", "", "", "0x 00 00 00 00"};
    for (int c = 0; c < int(row.size()); ++c) v.SGV->SetCells(c, 1, row[c]);
    v.ButtonStart->Click();
  });
  m->MnuCalcVar->Click();
  const platform::StringGrid& t = *TablOprtWnd->SGT;
  ASSERT_EQ(RecordRows(), before + 5);
  double lastX = 1;
  for (int r = before + 1; r <= before + 5; ++r) {
    // column 0 numbers the records
    const double T = TextToDouble(t.Cells(1, r));
    const double x = TextToDouble(t.Cells(2, r));
    const std::string cell = t.Cells(3, r);
    ASSERT_EQ(cell.rfind("[1]=", 0), 0u) << cell;
    const double gamma = TextToDouble(cell.substr(4));
    EXPECT_NEAR(T, 364 + 2 * (r - before - 1), 1e-9);
    EXPECT_NEAR(gamma, Margules(x, 0.35, 0.35), 1e-6 * gamma) << T;
    EXPECT_LT(x, lastX);  // the warmer, the less benzene stays in the liquid
    lastX = x;
  }
}

// N2 + 3 H2 at 723.15 K under Peng-Robinson, in the volume the constant-pressure equilibrium at
// 300 bar fills: the constant-volume calculation finds that pressure again, and with it the same
// equilibrium. Its P and V satisfy V = sum n_i Z_i R T / P (each gas's Z at the result's P and T).
// x(NH3) is 0.3558 under Peng-Robinson, 0.318 for the ideal gas, 0.355 to 0.36 measured at 300
// atm (Larson and Dodge 1923).
TEST_F(RoundsTest, ConstantVolumeUnderARealGasHoldsItsOwnPressure) {
  Eos(EosPengRobinson);
  const std::vector<std::vector<std::string>> rows = {{"N2 (g)", "1"}, {"H2 (g)", "3"}, {"NH3 (g)"}};
  const auto volumeAt = [&](double P) {
    double V = 0;
    for (int j = 1; j <= 3; ++j) {
      const int n = FindDataset(EqlKernel->SpeciesName(j), "(g)", 723.15);
      PropertyResult pr;
      EXPECT_TRUE(EvaluateProperties(n, EosPengRobinson, pr, P, 723.15));
      V += double(EqlKernel->ProductAmount(j)) * pr.Z * GasConstant() * 723.15 / (P * 1e5);
    }
    return V;
  };
  Fill(1, rows);
  Calculate("723.15", "300");
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1570);
  const double V300 = volumeAt(300);
  m->CbxPV->UserSelect(1);
  Fill(1, rows);
  Calculate("723.15", FloatToFullText(V300));
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1570) << Text(PressureRoundsId);
  const double P = m->P;
  EXPECT_NEAR(P, 300, 1e-4);
  EXPECT_NEAR(volumeAt(P), V300, 1e-6 * V300);
  EXPECT_NEAR(double(m->PhaseTotals[1].Fugacity), P, 1e-5 * P);
  const double x = Cell(1, ColConc, 3);
  EXPECT_NEAR(x, 0.358, 0.005);  // Larson and Dodge; the ideal gas gives 0.318
  EXPECT_NE(m->StBar->PanelText(3).find("; P[bar]: " + FloatToShortText(P)), std::string::npos)
      << m->StBar->PanelText(3);
  EXPECT_GE(Solves(), 2);
  EXPECT_LE(Solves(), 12);
  // the constant-pressure equilibrium at that pressure
  m->CbxPV->UserSelect(0);
  Fill(1, rows);
  Calculate("723.15", FloatToFullText(P));
  ASSERT_TRUE(m->ResultsValidFlag);
  EXPECT_NEAR(Cell(1, ColConc, 3), x, 1e-6);
  // Under the ideal gas one solve: the pressure is n R T / V of the products.
  Eos(EosIdealGas);
  m->CbxPV->UserSelect(1);
  Fill(1, rows);
  Calculate("723.15", FloatToFullText(V300));
  ASSERT_TRUE(m->ResultsValidFlag);
  EXPECT_EQ(Solves(), 1);
  const double n = Cell(1, ColOut, 1) + Cell(1, ColOut, 2) + Cell(1, ColOut, 3);
  EXPECT_NEAR(m->P, n * double(SolverGasConstant) * 723.15 / (V300 * 1e5), 1e-6 * m->P);
  EXPECT_NEAR(Cell(1, ColConc, 3), 0.318, 0.005);
}

// At constant volume an input given as a gas volume is the amount of that volume at 1 bar and
// its own temperature, whatever pressure the rounds find in the vessel.
TEST_F(RoundsTest, InputVolumesAtConstantVolumeAreTakenAtOneBar) {
  Eos(EosPengRobinson);
  m->CbxPV->UserSelect(1);
  Fill(1, {{"N2 (g)", "100 l"}, {"H2 (g)", "300 l"}, {"NH3 (g)"}});
  Calculate("723.15", "0.0006");
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1570) << Text(PressureRoundsId);
  EXPECT_GT(m->P, 20);
  EXPECT_GE(Solves(), 2);
  for (int j = 1; j <= 2; ++j) {
    PropertyResult pr;
    ASSERT_TRUE(EvaluateProperties(FindDataset(EqlKernel->SpeciesName(j), "(g)", 723.15), EosPengRobinson, pr, 1.0,
                                   723.15));
    const double litres = j == 1 ? 100 : 300;
    EXPECT_NEAR(double(EqlKernel->InputAmount(j)), 1e5 * litres * 1e-3 / (pr.Z * GasConstant() * 723.15), 1e-9)
        << EqlKernel->SpeciesName(j);
  }
}

// The closed vessel balances the internal energy, the open flame at constant pressure the
// enthalpy: stoichiometric CH4/air from 298.15 K, ideal gas, against NASA CEA (uv and hp).
TEST_F(RoundsTest, AnAdiabaticVesselBalancesItsInternalEnergy) {
  Eos(EosIdealGas);
  m->MnuAdiabatic->Click();
  const std::vector<std::vector<std::string>> rows = {
      {"CH4 (g)", "1"}, {"O2 (g)", "2"}, {"N2 (g)", "7.52"}, {"CO2 (g)"}, {"H2O (g)"}, {"CO (g)"},
      {"H2 (g)"},       {"OH (g)"},      {"H (g)"},          {"O (g)"},   {"NO (g)"},  {"N (g)"}};
  m->CbxPV->UserSelect(1);
  Fill(1, rows);
  Calculate("298.15", FloatToFullText(kCEAVolume));
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1364) << Text(1416) << Text(AdiabaticNotFoundId);
  EXPECT_NEAR(m->T, 2584.36, 2);
  EXPECT_NEAR(m->P, 8.794, 0.005 * 8.794);
  EXPECT_NE(Text(1419).find("< T <"), std::string::npos);
  EXPECT_EQ(Text(1419).substr(Text(1419).size() - 25), "; U(products) = U(inputs)");
  const std::string status = m->StBar->PanelText(3);
  EXPECT_EQ(status.rfind("Calculation success, dt: ", 0), 0u);
  EXPECT_NE(status.find("; U(products) = U(inputs); P[bar]: " + FloatToShortText(m->P)), std::string::npos) << status;
  // The balance closes: U of the products at T equals U of the inputs at 298.15 K.
  EqlKernel->CalcEnthalpyBalance();
  EXPECT_NEAR(double(m->ProductsEnergy() - m->InputEnergyTotal), 0, 1e-3 * 10.52 * 8.3143 * 2584);
  const double Tv = m->T;
  m->CbxPV->UserSelect(0);
  Fill(1, rows);
  Calculate("298.15", "1");
  ASSERT_TRUE(m->ResultsValidFlag) << Text(1364) << Text(1416) << Text(AdiabaticNotFoundId);
  EXPECT_NEAR(m->T, 2223.66, 1);
  EXPECT_EQ(Text(1419).substr(Text(1419).size() - 25), "; H(products) = H(inputs)");
  EXPECT_NE(m->StBar->PanelText(3).find("; H(products) = H(inputs)"), std::string::npos);
  EXPECT_EQ(m->StBar->PanelText(3).find("P[bar]"), std::string::npos);
  EXPECT_GT(Tv - m->T, 300);  // the vessel does no work on its surroundings
}

// Under a real-gas equation the inputs' internal energy is taken at their own T(in) in the
// volume, at the pressure they hold there; under the ideal gas it is that of the ideal gas.
TEST_F(RoundsTest, TheInputsFillTheVolumeAtTheirOwnTemperature) {
  m->MnuAdiabatic->Click();
  m->CbxPV->UserSelect(1);
  for (int eos : {EosIdealGas, EosPengRobinson}) {
    SCOPED_TRACE(eos);
    Eos(eos);
    // 1 mol of N2 at 400 K in 1 litre: about 33 bar.
    Fill(1, {{"N2 (g)", "1", "", "", "", "", "", "", "400"}});
    Calculate("600", "0.001");
    ASSERT_TRUE(m->ResultsValidFlag) << Text(1364) << Text(1416);
    const int n = FindDataset("N2", "(g)", 400);
    PropertyResult pr;
    ASSERT_TRUE(EvaluateProperties(n, eos, pr, m->InputPressureInVolume, 400));
    EXPECT_NEAR(m->InputPressureInVolume, pr.Z * GasConstant() * 400 / (0.001 * 1e5), 1e-6 * m->InputPressureInVolume);
    EXPECT_NEAR(double(m->InputEnergyTotal), pr.H - pr.Z * GasConstant() * 400, 1e-6);
    // nothing reacts: the gas stays at its input temperature
    EXPECT_NEAR(m->T, 400, 0.05);
    if (eos == EosIdealGas) {
      EXPECT_NEAR(m->InputPressureInVolume, GasConstant() * 400 / 100, 1e-9);
    } else {
      EXPECT_GT(std::abs(pr.Z - 1), 0.005);
    }
  }
}

}  // namespace
