// The rounds of one calculation of the main window, and the internal-energy balance of the
// adiabatic search at constant volume.
//
// A coefficient given by an activity relation depends on the composition of the result (and on
// its temperature), and under a real-gas equation the pressure at which the species of a
// constant-volume calculation are evaluated is that of the result: the volume of the gas slot
// holds V = sum n_i Z_i R T / P. Each round solves the system with the values of the round,
// takes from the result what they should have been, and reads and solves the system again with
// the next values, until they agree within ConsistencyTolerance. The next values come from
// Wegstein's step (ConsistencyAccelerator), which needs a few rounds where plain substitution
// needs tens.
#include <algorithm>
#include <cmath>

#include "equilibrium/EqKernel.h"
#include "equilibrium/EqlMain.h"
#include "shared/AplMsg.h"
#include "shared/PTools.h"
#include "shared/QuorelDatabase.h"

namespace quorel {

using namespace platform;

namespace {

constexpr double kSlopeLow = -5;     // damping of an oscillating map: a step of 1/6
constexpr double kSlopeHigh = 0.95;  // acceleration of a slowly converging one: at most 20
constexpr double kLargestStep = 3;   // in the logarithm, per round
constexpr double kNoSecant = 1e-12;  // the last two rounds too close for a slope

std::string ChangeText(double change) { return FloatToShortText(change); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Wegstein's step

std::vector<double> ConsistencyAccelerator::Next(const std::vector<double>& u, const std::vector<double>& g) {
  std::vector<double> next(u.size());
  const bool secant = lastU_.size() == u.size();
  for (std::size_t i = 0; i < u.size(); ++i) {
    double factor = 1;  // plain substitution
    if (secant) {
      const double du = u[i] - lastU_[i];
      if (std::fabs(du) > kNoSecant) {
        const double s = std::clamp((g[i] - lastG_[i]) / du, kSlopeLow, kSlopeHigh);
        factor = 1 / (1 - s);
      }
    }
    next[i] = u[i] + std::clamp(factor * (g[i] - u[i]), -kLargestStep, kLargestStep);
  }
  lastU_ = u;
  lastG_ = g;
  return next;
}

// ---------------------------------------------------------------------------------------------
// Relation cells

std::string RelationReferenceOfCell(const std::string& cell) {
  const std::string text = Trim(cell);
  const std::size_t close = text.size() > 2 && text[0] == '[' ? text.find(']', 2) : std::string::npos;
  if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != '=') return text;
  const std::string shown = Trim(text.substr(close + 2));
  long double value = 0;
  if (shown.empty() || !TryTextToFloat(shown, value)) return text;
  return text.substr(0, close + 1);
}

std::string RelationCellText(const std::string& reference, double coefficient) {
  return reference + "=" + FloatToShortText(coefficient);
}

void TEqlMainWnd::ShowRelationCoefficients(bool shown) {
  if (shown) {
    for (const RelationRow& rr : relationRows_) {
      StringGrid* g = PhaseSlotTable[rr.slot].Grid;
      if (!g || rr.row >= g->RowCount()) continue;
      // The phase grid fits its columns to their values: the coefficient shows whole.
      g->SetCells(ColCoefficient, rr.row, RelationCellText(rr.reference, rr.coefficient));
    }
    return;
  }
  // No result: no coefficient of one stays on screen.
  for (int s = 1; s <= PhaseSlotCount; ++s) {
    StringGrid* g = PhaseSlotTable[s].Grid;
    if (!g) continue;
    for (int r = 1; r < g->RowCount(); ++r) {
      const std::string cell = g->Cells(ColCoefficient, r);
      const std::string reference = RelationReferenceOfCell(cell);
      if (reference != Trim(cell)) g->SetCells(ColCoefficient, r, reference);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The log of the rounds

RepeatFilterLogSink::RepeatFilterLogSink() {
  target_ = CurrentLogSink();
  restore_ = SetLogSink(this);
  RegisterLogSinkSlot(&target_);
  RegisterLogSinkSlot(&restore_);
}

RepeatFilterLogSink::~RepeatFilterLogSink() {
  UnregisterLogSinkSlot(&target_);
  UnregisterLogSinkSlot(&restore_);
  if (CurrentLogSink() == this) SetLogSink(restore_);
  RetireLogSink(this, restore_);
}

bool RepeatFilterLogSink::Seen(int level, int id, std::string_view text) {
  const bool fresh = seen_.emplace(level, id, std::string(text)).second;
  return quiet_ && !fresh;
}

void RepeatFilterLogSink::Post(int level, int id, std::string_view text) {
  if (!Seen(level, id, text) && target_) target_->Post(level, id, text);
}
void RepeatFilterLogSink::PostAlways(int level, int id, std::string_view text) {
  if (!Seen(level, id, text) && target_) target_->PostAlways(level, id, text);
}
void RepeatFilterLogSink::PostUnique(int level, int id, std::string_view text) {
  if (!Seen(level, id, text) && target_) target_->PostUnique(level, id, text);
}

// ---------------------------------------------------------------------------------------------
// The rounds

void TEqlMainWnd::ClearReadState() {
  relationRows_.clear();
  speciesPV_.clear();
  speciesLnPhi_.clear();
  inputRows_.clear();
}

double TEqlMainWnd::ResultComposition(int j) const {
  const EqlSolver& k = *EqlKernel;
  const int slot = k.SpeciesSlot(j);
  if (k.SlotProductTotal(slot) > k.Criteria.ignoreThreshold) return double(k.MoleFraction(j));
  // An absent phase: the composition it would have, from the phase fractions of its species.
  Extended sum = 0;
  for (int i = k.SlotFirst(slot); i <= k.SlotLast(slot); ++i)
    if (k.SpeciesState(i) == 1) sum += k.PhaseFraction(i);
  if (!(sum > 0) || !std::isfinite(double(sum))) return -1;
  return double(k.PhaseFraction(j) / sum);
}

TEqlMainWnd::RoundsOutcome TEqlMainWnd::SolveRounds(int failureId) {
  // Under the ideal gas neither Z nor the real-gas part of G depends on the pressure.
  const bool pressureRounds = PVMode != 0 && EosType != EosIdealGas;
  ConsistencyAccelerator accelerator;
  const auto failed = [&]() {
    ResultsValidFlag = false;
    PhasesChangedFlag = true;
    if (repeatFilter_) repeatFilter_->SetQuiet(false);
    return RoundsOutcome::Failed;
  };
  for (int round = 1;; ++round) {
    EqlKernel->ClearFailureText();
    const int r = EqlKernel->CalcEquilibrium();
    const SolverCounters& c = EqlKernel->Counters();
    runSteps_.I += c.I;
    runSteps_.F += c.F;
    runSteps_.largestP = std::max(runSteps_.largestP, c.largestP);
    ++runSteps_.solves;
    ResultsValidFlag = r == 1;
    if (r != 1) {
      // The solver's own text, a break by the user included ("Break by user !").
      if (MessageText.empty()) MessageText = EqlKernel->FailureText();
      if (MessageText.empty()) MessageText = "Breaking calculation! ";
      PostLogMessage(LevelError, failureId, MessageText);
      return failed();
    }
    // The pressure of the result: the fugacities of the gas in the volume, sum n Z R T / V.
    double found = P;
    if (PVMode != 0) {
      const double sum = double(EqlKernel->PhaseActivitySum(PVMode));
      if (sum > 0 && std::isfinite(sum)) found = sum;
    }
    // What the result gives for the values of the round, as logarithms.
    std::vector<double> used, given;
    std::vector<int> owner;  // index into relationRows_, -1 for the pressure
    for (std::size_t i = 0; i < relationRows_.size(); ++i) {
      const RelationRow& rr = relationRows_[i];
      if (EqlKernel->SpeciesState(rr.species) == 0) continue;  // takes no part
      const double x = ResultComposition(rr.species);
      if (x < 0) continue;
      double value = 1;
      if (!EqlMainHooks.RelationValue || !EqlMainHooks.RelationValue(rr.reference, FloatToFullText(x), T, value)) {
        RefuseRow(RelationUnavailableId, rr.key + ": the relation " + rr.reference + " can not be evaluated");
        return failed();
      }
      if (!(value > 0) || !std::isfinite(value)) {
        std::string name, phase;
        SplitNamePhase(rr.key, name, phase);
        RefuseRow(1121, name + " " + phase +
                            (IsGasSlot(rr.slot) ? "Irregular fugacity coefficient" : "Irregular activity coefficient"));
        return failed();
      }
      used.push_back(std::log(rr.coefficient));
      given.push_back(std::log(value));
      owner.push_back(int(i));
    }
    if (pressureRounds) {
      used.push_back(std::log(P));
      given.push_back(std::log(found));
      owner.push_back(-1);
    }
    double largest = 0;
    int moved = -2;
    for (std::size_t i = 0; i < used.size(); ++i) {
      const double change = std::fabs(std::expm1(given[i] - used[i]));
      if (!(change <= largest)) {
        largest = change;
        moved = owner[i];
      }
    }
    P = found;
    if (largest < ConsistencyTolerance) {
      if (repeatFilter_) repeatFilter_->SetQuiet(false);
      return RoundsOutcome::Settled;
    }
    if (round >= MaxConsistencyRounds) {
      const std::string rounds = " did not settle within " + std::to_string(MaxConsistencyRounds) +
                                 " rounds; last change " + ChangeText(largest);
      if (moved >= 0) {
        const RelationRow& rr = relationRows_[moved];
        MessageText = rr.key + ": the " + (IsGasSlot(rr.slot) ? "fugacity" : "activity") + " coefficient of relation " +
                      rr.reference + rounds;
        PostLogMessage(LevelCritical, RelationRoundsId, MessageText);
      } else {
        MessageText = "The pressure of the gas in the volume" + rounds;
        PostLogMessage(LevelCritical, PressureRoundsId, MessageText);
      }
      ResultsValidFlag = false;
      RoundsNotSettled = true;
      if (repeatFilter_) repeatFilter_->SetQuiet(false);
      return RoundsOutcome::NotSettled;
    }
    const std::vector<double> next = accelerator.Next(used, given);
    for (std::size_t i = 0; i < next.size(); ++i) {
      if (owner[i] < 0) {
        P = std::exp(next[i]);
      } else {
        const RelationRow& rr = relationRows_[owner[i]];
        relationCoefficients_[{rr.slot, rr.row}] = std::exp(next[i]);
      }
    }
    ProcessMessages();
    if (BreakRequested || EqlKernel->SolverBreakFlag) {
      if (MessageText.empty()) MessageText = "Breaking calculation! ";
      PostLogMessage(LevelError, failureId, MessageText);
      return failed();
    }
    // The next round reads and solves the same system: what it says was said already.
    if (repeatFilter_) repeatFilter_->SetQuiet(true);
    if (!ReloadSystem()) {
      if (MessageText.empty()) MessageText = "no calculation because errors";
      return failed();
    }
  }
}

std::string TEqlMainWnd::RunStepsText() const {
  if (runSteps_.solves <= 1) return EqlKernel->StatusText();
  const std::string f = "(" + FormatExtended(EqlKernel->Criteria.approximationFactor) + ")";
  return "1: " + std::to_string(runSteps_.I) + f + "; 2: " + std::to_string(runSteps_.F) + f +
         "; P: " + std::to_string(runSteps_.largestP) + "; solves: " + std::to_string(runSteps_.solves);
}

// ---------------------------------------------------------------------------------------------
// The internal-energy balance

std::string TEqlMainWnd::AdiabaticBalanceText() const {
  return PVMode != 0 ? "U(products) = U(inputs)" : "H(products) = H(inputs)";
}

Extended TEqlMainWnd::ProductsEnergy() const {
  const EqlSolver& k = *EqlKernel;
  Extended u = 0;
  for (int j = 1; j <= k.SpeciesCount(); ++j) {
    const Extended n = k.ProductAmount(j);
    if (!(n > 1e-23L)) continue;
    u += n * (k.SpeciesH(j) - (j < int(speciesPV_.size()) ? speciesPV_[j] : 0));
  }
  return u;
}

// The inputs fill the volume at their own T(in): the gas rows of the volume's slot hold the
// pressure P_in with V = sum n Z(T_in, P_in) R T_in / P_in (each gas row's own Z; under the ideal
// gas Z = 1), and every input row has U = H - Z R T_in (gas) or H - P_in V_m (a liquid with a
// molar volume; else H) there. Without gas in the volume the inputs are taken at 1 bar.
void TEqlMainWnd::EvaluateInputEnergy() {
  const double R = GasConstant();
  const auto pressureOf = [&](double p) {
    double sum = 0;
    for (const InputRow& in : inputRows_) {
      if (in.slot != PVMode) continue;
      double z = 1;
      PropertyResult pr;
      if (EosType != EosIdealGas && EvaluateProperties(in.dataset, EosType, pr, p, in.tin) && pr.Z > 0 &&
          std::isfinite(pr.Z))
        z = pr.Z;
      sum += in.amount * z * R * in.tin;
    }
    return V > 0 ? sum / (V * 1e5) : 0.0;
  };
  double pin = pressureOf(1.0);
  if (EosType != EosIdealGas && pin > 0) {
    for (int i = 0; i < MaxConsistencyRounds; ++i) {
      const double next = pressureOf(pin);
      const bool settled = std::fabs(next / pin - 1) < 1e-12;
      pin = next;
      if (settled || !(pin > 0)) break;
    }
  }
  if (!(pin > 0) || !std::isfinite(pin)) pin = 1.0;
  InputPressureInVolume = pin;
  Extended u = 0;
  for (const InputRow& in : inputRows_) {
    PropertyResult pr;
    double h = in.enthalpy, pv = IsGasSlot(in.slot) ? R * in.tin : 0;
    if (EvaluateProperties(in.dataset, EosType, pr, pin, in.tin)) {
      h = pr.H;
      if (IsGasSlot(in.slot)) {
        pv = (pr.Z > 0 && std::isfinite(pr.Z) ? pr.Z : 1.0) * R * in.tin;
      } else if (pr.status == StatusRealLiquid && LastLiquidMolarVolume() > 0) {
        pv = pin * 1e5 * LastLiquidMolarVolume();
      }
    }
    u += in.amount * (h - pv);
  }
  InputEnergyTotal = u;
}

}  // namespace quorel
