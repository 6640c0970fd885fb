// The generic cubic equation of state: its roots, its departure functions, the vapour spinodal
// and a liquid's compression. The equations and references are listed in CubicEos.h.
#include "shared/CubicEos.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "shared/QuorelDatabase.h"

namespace quorel {

namespace {

// m(w) of the alpha function (1 + m (1 - sqrt Tr))^2.
double AlphaSlope(AlphaForm form, double w) {
  if (form == AlphaForm::Soave) return 0.48508 + 1.55171 * w - 0.15613 * w * w;
  return 0.37464 + 1.54226 * w - 0.26992 * w * w;
}

// The cubic in Z: Z^3 + c2 Z^2 + c1 Z + c0 = 0.
struct CubicPolynomial {
  double c2, c1, c0;
  double F(double z) const { return ((z + c2) * z + c1) * z + c0; }
  double dF(double z) const { return (3 * z + 2 * c2) * z + c1; }
};

// Newton steps from a point close to a root.
double PolishRoot(const CubicPolynomial& p, double z) {
  for (int i = 0; i < 8; ++i) {
    const double d = p.dF(z);
    if (d == 0 || !std::isfinite(d)) break;
    const double step = p.F(z) / d;
    if (!std::isfinite(step)) break;
    z -= step;
    if (std::fabs(step) <= 1e-15 * std::fabs(z)) break;
  }
  return z;
}

// Real roots in ascending order; returns their number (1 or 3).
int RealRoots(const CubicPolynomial& p, double roots[3]) {
  const double a = p.c2, b = p.c1, c = p.c0;
  const double Q = (a * a - 3 * b) / 9;
  const double R = (2 * a * a * a - 9 * a * b + 27 * c) / 54;
  const double Q3 = Q * Q * Q;
  if (R * R < Q3) {
    const double theta = std::acos(std::clamp(R / std::sqrt(Q3), -1.0, 1.0));
    const double m = -2 * std::sqrt(Q);
    roots[0] = m * std::cos(theta / 3) - a / 3;
    roots[1] = m * std::cos((theta + 2 * std::numbers::pi) / 3) - a / 3;
    roots[2] = m * std::cos((theta - 2 * std::numbers::pi) / 3) - a / 3;
    for (int i = 0; i < 3; ++i) roots[i] = PolishRoot(p, roots[i]);
    std::sort(roots, roots + 3);
    return 3;
  }
  const double A = -std::copysign(std::cbrt(std::fabs(R) + std::sqrt(R * R - Q3)), R);
  const double B = A == 0 ? 0 : Q / A;
  roots[0] = PolishRoot(p, A + B - a / 3);
  return 1;
}

// One equation at one (Tr, Pr): beta = b P / (R T), q = a / (b R T), qD = q d ln(alpha) / d ln(T),
// and the real roots with Z > beta (the others have no physical meaning), ascending.
struct CubicState {
  double Tr = 0, Pr = 0;
  double beta = 0, q = 0, qD = 0;
  double roots[3] = {0, 0, 0};
  int count = 0;
};

CubicState Solve(const CubicEquation& eq, double w, double Tr, double Pr) {
  CubicState s;
  s.Tr = Tr;
  s.Pr = Pr;
  const double sqrtTr = std::sqrt(Tr);
  // alpha and the product q D, D = d ln(alpha) / d ln(T), taken analytically: for SRK and PR,
  // q D = -Omega_a m sqrt(Tr) kappa / (Omega_b Tr) with kappa = 1 + m (1 - sqrt(Tr)), which
  // stays finite where alpha = kappa^2 reaches zero at high Tr (ln(alpha) would be -inf there).
  double alpha = 1, qDFactor = 0;  // qD = qDFactor * omegaA / (omegaB Tr)
  switch (eq.alpha) {
    case AlphaForm::One:
      break;
    case AlphaForm::InverseSqrtTr:
      alpha = 1 / sqrtTr;
      qDFactor = -0.5 * alpha;
      break;
    case AlphaForm::Soave:
    case AlphaForm::PengRobinson: {
      const double m = AlphaSlope(eq.alpha, w);
      const double kappa = 1 + m * (1 - sqrtTr);
      alpha = kappa * kappa;
      qDFactor = -m * sqrtTr * kappa;
      break;
    }
  }
  s.beta = eq.omegaB * Pr / Tr;
  s.q = eq.omegaA * alpha / (eq.omegaB * Tr);
  s.qD = eq.omegaA * qDFactor / (eq.omegaB * Tr);
  const double e = eq.epsilon * s.beta, g = eq.sigma * s.beta, opb = 1 + s.beta;
  const CubicPolynomial poly{e + g - opb, e * g - opb * (e + g) + s.q * s.beta, -opb * e * g - s.q * s.beta * s.beta};
  double roots[3];
  const int n = RealRoots(poly, roots);
  for (int i = 0; i < n; ++i)
    if (roots[i] > s.beta && std::isfinite(roots[i])) s.roots[s.count++] = roots[i];
  return s;
}

// A lone root that belongs to a liquid: below Tc and denser than the equation's critical point,
// V < Vc, that is Z < Zc Pr / Tr. (Z alone would not tell: a liquid compressed to 1000 bar has
// Z above Zc.)
bool DenseRoot(const CubicEquation& eq, const CubicState& s, double Z) {
  return s.Tr < 1 && Z < eq.criticalZ * s.Pr / s.Tr;
}

// Three roots: liquid, the unstable middle one, vapour. One (or one left of two): the liquid's
// when it is dense below Tc, else the vapour's.
bool LoneDenseRoot(const CubicEquation& eq, const CubicState& s) {
  return s.count > 0 && s.count < 3 && DenseRoot(eq, s, s.roots[s.count - 1]);
}
bool HasVapourRoot(const CubicEquation& eq, const CubicState& s) { return s.count > 0 && !LoneDenseRoot(eq, s); }
bool HasLiquidRoot(const CubicEquation& eq, const CubicState& s) {
  return s.count == 3 || (s.count == 1 && LoneDenseRoot(eq, s));
}

// The departure functions of one root.
bool Departures(const CubicEquation& eq, const CubicState& s, double Z, double T, ResidualValues& out) {
  if (!(Z > s.beta)) return false;
  const double R = GasConstant();
  // I = integral of the attraction term; ln((Z + sigma beta) / (Z + eps beta)) / (sigma - eps),
  // which becomes beta / (Z + eps beta) where sigma = eps (van der Waals).
  double I = 0;
  if (eq.sigma != eq.epsilon) {
    const double ratio = (Z + eq.sigma * s.beta) / (Z + eq.epsilon * s.beta);
    if (ratio > 0) I = std::log(ratio) / (eq.sigma - eq.epsilon);
  } else {
    I = s.beta / (Z + eq.epsilon * s.beta);
  }
  out.Z = Z;
  out.Hr = R * T * (Z - 1 + (s.qD - s.q) * I);
  out.Sr = R * (std::log(Z - s.beta) + s.qD * I);
  out.Gr = out.Hr - T * out.Sr;
  if (!std::isfinite(out.Hr) || !std::isfinite(out.Sr) || !std::isfinite(out.Gr)) {
    out.Hr = out.Sr = out.Gr = 0;
    return false;
  }
  return true;
}

// (dV/dT) at constant P of a root, m3/(mol K): -(dP/dT)_V / (dP/dV)_T of the equation, written in
// Z and beta:  (R / P) [1/(Z - beta) - qD beta / (u v)] / [1/(Z - beta)^2 - q beta (u + v) / (u v)^2]
// with u = Z + eps beta, v = Z + sigma beta (P in Pa).
double Expansion(const CubicEquation& eq, const CubicState& s, double Z, double P) {
  const double u = Z + eq.epsilon * s.beta, v = Z + eq.sigma * s.beta, zb = Z - s.beta;
  const double numerator = 1 / zb - s.qD * s.beta / (u * v);
  const double denominator = 1 / (zb * zb) - s.q * s.beta * (u + v) / (u * v * u * v);
  if (!(denominator > 0)) return 0;  // at or beyond the root's stability limit
  const double slope = GasConstant() / (P * 1e5) * numerator / denominator;
  return std::isfinite(slope) ? slope : 0;
}

bool Usable(double Pc, double P, double Tc, double T) {
  return Pc > 0 && Tc > 0 && P > 0 && T > 0 && std::isfinite(Pc) && std::isfinite(Tc) && std::isfinite(P) &&
         std::isfinite(T);
}

// The vapour spinodal at Tr, as a reduced pressure: the vapour root exists below it, and at a
// reduced pressure Pr above it (which has none) it has ended. Geometric bisection between a
// pressure with a vapour root and one without, to a relative 1e-13. 0 when none is found.
double SpinodalReducedPressure(const CubicEquation& eq, double w, double Tr, double Pr) {
  double hi = Pr, lo = Pr / 2;
  int widen = 0;
  while (!HasVapourRoot(eq, Solve(eq, w, Tr, lo))) {
    hi = lo;
    lo /= 10;
    if (++widen > 40 || !(lo > 0)) return 0;
  }
  for (int i = 0; i < 80 && hi / lo - 1 > 1e-13; ++i) {
    const double mid = std::sqrt(lo * hi);
    (HasVapourRoot(eq, Solve(eq, w, Tr, mid)) ? lo : hi) = mid;
  }
  return lo;
}

}  // namespace

bool CubicEquationOf(int eosType, CubicEquation& eq) {
  constexpr double kSqrt2 = std::numbers::sqrt2;
  switch (eosType) {
    case EosVanDerWaals:
      eq = {0.0, 0.0, 27.0 / 64.0, 1.0 / 8.0, 3.0 / 8.0, AlphaForm::One};
      return true;
    case EosRedlichKwong:
    case EosGeneralizedRedlichKwong:
    case EosRedlichKwongVle:
      eq = {0.0, 1.0, 0.42748, 0.08664, 1.0 / 3.0, AlphaForm::InverseSqrtTr};
      return true;
    case EosSoaveRedlichKwong:
      eq = {0.0, 1.0, 0.42748, 0.08664, 1.0 / 3.0, AlphaForm::Soave};
      return true;
    case EosPengRobinson:
      eq = {1.0 - kSqrt2, 1.0 + kSqrt2, 0.457235, 0.077796, 0.307401, AlphaForm::PengRobinson};
      return true;
    default:
      return false;
  }
}

bool CubicResiduals(int eosType, double Pc, double P, double Tc, double T, double w, CubicPhase phase,
                    ResidualValues& out) {
  out = ResidualValues{};
  if (eosType == EosIdealGas) return true;
  CubicEquation eq;
  if (!CubicEquationOf(eosType, eq) || !Usable(Pc, P, Tc, T)) return false;
  if (!std::isfinite(w)) w = 0;
  const double Tr = T / Tc, Pr = P / Pc;
  CubicState s = Solve(eq, w, Tr, Pr);

  if (phase == CubicPhase::Gas) {
    if (s.count == 0) {
      out.VapourZ = 1;
      return false;
    }
    if (LoneDenseRoot(eq, s)) {
      // No vapour at (T, P): the vapour where its root ends.
      out.NoVapourRoot = true;
      const double spinodal = SpinodalReducedPressure(eq, w, Tr, Pr);
      if (spinodal > 0) {
        s = Solve(eq, w, Tr, spinodal);
        out.SpinodalP = spinodal * Pc;
      }
    }
    const double Z = s.roots[s.count - 1];
    out.VapourZ = Z;
    out.Converged = true;
    return Departures(eq, s, Z, T, out);
  }

  // No liquid root at (P, T): the liquid is not evaluated here (no residuals, no volume).
  if (!HasLiquidRoot(eq, s)) return false;
  const double Z = s.roots[0];
  if (!Departures(eq, s, Z, T, out)) return false;
  out.LiquidZ = Z;
  out.Converged = true;
  out.LiquidVolume = Z * GasConstant() * T / (P * 1e5);
  out.LiquidExpansion = Expansion(eq, s, Z, P);
  return true;
}

bool LiquidResiduals(int eosType, double Pc, double P, double Tc, double T, double w, ResidualValues& out) {
  if (!CubicResiduals(eosType, Pc, P, Tc, T, w, CubicPhase::Liquid, out)) return false;
  const double dP = (P - 1) * 1e5;  // Pa
  out.Gr = out.LiquidVolume * dP;
  out.Sr = -out.LiquidExpansion * dP;
  out.Hr = out.Gr + T * out.Sr;
  if (!std::isfinite(out.Hr) || !std::isfinite(out.Sr) || !std::isfinite(out.Gr)) {
    out.Hr = out.Sr = out.Gr = 0;
    return false;
  }
  return true;
}

double VapourSpinodalPressure(int eosType, double Pc, double Tc, double T, double w) {
  CubicEquation eq;
  if (!CubicEquationOf(eosType, eq) || !Usable(Pc, 1, Tc, T) || !(T < Tc)) return 0;
  if (!std::isfinite(w)) w = 0;
  // Above the critical pressure no vapour root is left below Tc.
  return SpinodalReducedPressure(eq, w, T / Tc, 1.0) * Pc;
}

double EvaluateZ(int eosType, double Pc, double P, double Tc, double T, double w) {
  ResidualValues rv;
  if (eosType <= EosIdealGas || !CubicResiduals(eosType, Pc, P, Tc, T, w, CubicPhase::Gas, rv)) return 1;
  return rv.VapourZ > 0 && std::isfinite(rv.VapourZ) ? rv.VapourZ : 1;
}

double EvaluateZ(int eosType, double Pc, double P, double Tc, double T) {
  return EvaluateZ(eosType, Pc, P, Tc, T, LastAcentricFactor());
}

}  // namespace quorel
