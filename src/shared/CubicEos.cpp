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

// One equation at one (Tr, Pr): beta = b P / (R T), q = a / (b R T), qD = T (da/dT) / (b R T),
// qDD = T^2 (d2a/dT2) / (b R T), and the real roots with Z > beta (the others have no physical
// meaning), ascending.
struct CubicState {
  double Tr = 0, Pr = 0;
  double beta = 0, q = 0, qD = 0, qDD = 0;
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
  // The second derivative likewise: T^2 d2(alpha)/dT2 is 3/4 alpha for 1/sqrt(Tr) and
  // m sqrt(Tr) (m sqrt(Tr) + kappa) / 2 for SRK and PR.
  double alpha = 1, qDFactor = 0, qDDFactor = 0;  // qD = qDFactor * omegaA / (omegaB Tr), qDD alike
  switch (eq.alpha) {
    case AlphaForm::One:
      break;
    case AlphaForm::InverseSqrtTr:
      alpha = 1 / sqrtTr;
      qDFactor = -0.5 * alpha;
      qDDFactor = 0.75 * alpha;
      break;
    case AlphaForm::Soave:
    case AlphaForm::PengRobinson: {
      const double m = AlphaSlope(eq.alpha, w);
      const double kappa = 1 + m * (1 - sqrtTr);
      alpha = kappa * kappa;
      qDFactor = -m * sqrtTr * kappa;
      qDDFactor = 0.5 * m * sqrtTr * (m * sqrtTr + kappa);
      break;
    }
  }
  s.beta = eq.omegaB * Pr / Tr;
  s.q = eq.omegaA * alpha / (eq.omegaB * Tr);
  s.qD = eq.omegaA * qDFactor / (eq.omegaB * Tr);
  s.qDD = eq.omegaA * qDDFactor / (eq.omegaB * Tr);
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

// I = integral of the attraction term; ln((Z + sigma beta) / (Z + eps beta)) / (sigma - eps),
// which becomes beta / (Z + eps beta) where sigma = eps (van der Waals).
double AttractionIntegral(const CubicEquation& eq, const CubicState& s, double Z) {
  if (eq.sigma == eq.epsilon) return s.beta / (Z + eq.epsilon * s.beta);
  const double ratio = (Z + eq.sigma * s.beta) / (Z + eq.epsilon * s.beta);
  return ratio > 0 ? std::log(ratio) / (eq.sigma - eq.epsilon) : 0;
}

// The partial derivatives of P(T, V) of the equation at one root, SI units (Pa, m3/mol, K):
//   P = R T / (V - b) - a(T) / W,  W = (V + eps b)(V + sigma b).
struct PressureSlopes {
  double V = 0;                        // molar volume of the root
  double PT = 0, PV = 0;               // (dP/dT)_V, (dP/dV)_T
  double PTT = 0, PTV = 0, PVV = 0;    // second derivatives
};

PressureSlopes SlopesAt(const CubicEquation& eq, const CubicState& s, double Z, double T, double Pbar) {
  const double R = GasConstant(), L = R * T / (Pbar * 1e5);  // R T / P: V = Z L, b = beta L
  const double b = s.beta * L, u = Z + eq.epsilon * s.beta, v = Z + eq.sigma * s.beta;
  const double W = u * v * L * L, WV = (u + v) * L, vb = (Z - s.beta) * L;
  const double a = s.q * b * R * T, a1 = s.qD * b * R, a2 = s.qDD * b * R / T;  // a, da/dT, d2a/dT2
  PressureSlopes p;
  p.V = Z * L;
  p.PT = R / vb - a1 / W;
  p.PV = -R * T / (vb * vb) + a * WV / (W * W);
  p.PTT = -a2 / W;
  p.PTV = -R / (vb * vb) + a1 * WV / (W * W);
  p.PVV = 2 * R * T / (vb * vb * vb) + 2 * a * (1 / (W * W) - WV * WV / (W * W * W));
  return p;
}

// The departure functions of one root:
//   Hr = R T (Z - 1 + (qD - q) I),  Sr = R (ln(Z - beta) + qD I),  Gr = Hr - T Sr.
bool Departures(const CubicEquation& eq, const CubicState& s, double Z, double T, ResidualValues& out) {
  if (!(Z > s.beta)) return false;
  const double R = GasConstant();
  const double I = AttractionIntegral(eq, s, Z);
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

// The residual heat capacity of one root, the slope of its Hr in T at constant P:
//   Cpr = Cvr + T (dP/dT)_V^2 / (-(dP/dV)_T) - R,  Cvr = R qDD I,
// which grows without bound as the root nears its end, where (dP/dV)_T reaches zero (0 there).
double RootHeatCapacity(const CubicEquation& eq, const CubicState& s, double Z, double T, double Pbar) {
  const PressureSlopes p = SlopesAt(eq, s, Z, T, Pbar);
  if (!(-p.PV > 0)) return 0;
  const double R = GasConstant();
  const double Cpr = R * s.qDD * AttractionIntegral(eq, s, Z) + T * p.PT * p.PT / -p.PV - R;
  return std::isfinite(Cpr) ? Cpr : 0;
}

// A gas beyond its vapour spinodal keeps Gr(T, Ps(T)) of the vapour where its root ends, at the
// spinodal pressure Ps(T) of its own temperature. Its entropy and enthalpy are those of that
// Gibbs energy, so that S = -dG/dT and Cp = dH/dT hold along the spinodal as well:
//   Sr = -dGr/dT = Sr(T, Ps) + R (1 - Z) T Ps'/Ps,
//   Hr = Gr + T Sr,
//   Cpr = Cvr - R + 2 R (T Ps'/Ps) - R (T Ps'/Ps)^2 + (1 - Z) R T^2 Ps''/Ps,
// with Ps' = (dP/dT)_V at the spinodal (where (dP/dV)_T = 0), Ps'' = P_TT + P_TV Vs' and
// Vs' = -P_TV / P_VV, the slope of the spinodal volume. (dGr/dP)_T = R T (Z - 1) / P gives the
// second term of Sr; the second derivative of G along the spinodal, -Cv/T + V Ps'', the rest.
void FollowSpinodal(const CubicEquation& eq, const CubicState& s, double Z, double T, double PsBar,
                    ResidualValues& out) {
  const double R = GasConstant();
  const PressureSlopes p = SlopesAt(eq, s, Z, T, PsBar);
  const double Ps = PsBar * 1e5;
  const double slope = T * p.PT / Ps;                                     // T Ps' / Ps
  const double curvature = T * T * (p.PTT - p.PTV * p.PTV / p.PVV) / Ps;  // T^2 Ps'' / Ps
  const double Cvr = R * s.qDD * AttractionIntegral(eq, s, Z);
  const double Sr = out.Sr + R * (1 - Z) * slope;
  const double Cpr = Cvr - R + R * slope * (2 - slope) + (1 - Z) * R * curvature;
  if (!std::isfinite(Sr) || !std::isfinite(Cpr)) return;
  out.Sr = Sr;
  out.Hr = out.Gr + T * Sr;
  out.Cpr = Cpr;
}

bool Usable(double Pc, double P, double Tc, double T) {
  return Pc > 0 && Tc > 0 && P > 0 && T > 0 && std::isfinite(Pc) && std::isfinite(Tc) && std::isfinite(P) &&
         std::isfinite(T);
}

// The vapour spinodal at Tr: the reduced pressure below which the vapour root exists (above it,
// at Pr, it has ended) and the vapour's Z there. Geometric bisection between a pressure with a
// vapour root and one without brackets it; Newton steps on (dP/dV)_T = 0 then give it to full
// precision, where a root's existence alone would leave it uncertain to the square root of the
// bisection's tolerance in Z. Pr 0 when none is found.
struct Spinodal {
  double Pr = 0;
  double Z = 0;
};

Spinodal VapourSpinodal(const CubicEquation& eq, double w, double Tr, double Pr) {
  double hi = Pr, lo = Pr / 2;
  int widen = 0;
  while (!HasVapourRoot(eq, Solve(eq, w, Tr, lo))) {
    hi = lo;
    lo /= 10;
    if (++widen > 40 || !(lo > 0)) return {};
  }
  for (int i = 0; i < 80 && hi / lo - 1 > 1e-13; ++i) {
    const double mid = std::sqrt(lo * hi);
    (HasVapourRoot(eq, Solve(eq, w, Tr, mid)) ? lo : hi) = mid;
  }
  const CubicState s = Solve(eq, w, Tr, lo);
  Spinodal out{lo, s.roots[s.count - 1]};
  // In y = V / b at this temperature the equation reads beta(y) = 1/(y - 1) - q / ((y + eps)(y + sigma))
  // (beta = b P / (R T)); the spinodal is the maximum of beta(y) on the vapour's side.
  const double q = s.q, e = eq.epsilon, g = eq.sigma;
  double y = out.Z / s.beta;
  for (int i = 0; i < 20; ++i) {
    const double W = (y + e) * (y + g), Wy = 2 * y + e + g, y1 = y - 1;
    const double d1 = -1 / (y1 * y1) + q * Wy / (W * W);
    const double d2 = 2 / (y1 * y1 * y1) + 2 * q * (1 / (W * W) - Wy * Wy / (W * W * W));
    if (!(d2 < 0)) return out;  // not near the maximum: keep the bisection's value
    const double step = d1 / d2;
    y -= step;
    if (!(y > 1) || !std::isfinite(y)) return out;
    if (std::fabs(step) <= 1e-15 * y) break;
  }
  const double beta = 1 / (y - 1) - q / ((y + e) * (y + g));
  const double refined = beta * Tr / eq.omegaB;
  // The refinement stays within the bracket's tolerance, or it went astray.
  if (!(std::fabs(refined / lo - 1) < 1e-9)) return out;
  return {refined, beta * y};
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
    double Z = s.roots[s.count - 1];
    if (LoneDenseRoot(eq, s)) {
      // No vapour at (T, P): the vapour where its root ends.
      out.NoVapourRoot = true;
      const Spinodal spinodal = VapourSpinodal(eq, w, Tr, Pr);
      if (spinodal.Pr > 0) {
        s = Solve(eq, w, Tr, spinodal.Pr);
        Z = spinodal.Z;
        out.SpinodalP = spinodal.Pr * Pc;
      }
    }
    out.VapourZ = Z;
    out.Converged = true;
    if (!Departures(eq, s, Z, T, out)) return false;
    if (out.SpinodalP > 0)
      FollowSpinodal(eq, s, Z, T, out.SpinodalP, out);
    else
      out.Cpr = RootHeatCapacity(eq, s, Z, T, P);
    return true;
  }

  // No liquid root at (P, T): the liquid is not evaluated here (no residuals, no volume).
  if (!HasLiquidRoot(eq, s)) return false;
  const double Z = s.roots[0];
  if (!Departures(eq, s, Z, T, out)) return false;
  out.Cpr = RootHeatCapacity(eq, s, Z, T, P);
  out.LiquidZ = Z;
  out.Converged = true;
  // The volume and its first two slopes in T at constant P, from P(T, V(T)) = P:
  //   V' = -P_T / P_V,  V'' = -(P_TT + 2 P_TV V' + P_VV V'^2) / P_V.
  // None at or beyond the root's stability limit, where P_V no longer is negative.
  const PressureSlopes p = SlopesAt(eq, s, Z, T, P);
  out.LiquidVolume = p.V;
  if (p.PV < 0) {
    const double slope = -p.PT / p.PV;
    const double curvature = -(p.PTT + 2 * p.PTV * slope + p.PVV * slope * slope) / p.PV;
    if (std::isfinite(slope) && std::isfinite(curvature)) {
      out.LiquidExpansion = slope;
      out.LiquidExpansionSlope = curvature;
    }
  }
  return true;
}

bool LiquidResiduals(int eosType, double Pc, double P, double Tc, double T, double w, ResidualValues& out) {
  if (!CubicResiduals(eosType, Pc, P, Tc, T, w, CubicPhase::Liquid, out)) return false;
  const double dP = (P - 1) * 1e5;  // Pa
  out.Gr = out.LiquidVolume * dP;
  out.Sr = -out.LiquidExpansion * dP;
  out.Hr = out.Gr + T * out.Sr;
  out.Cpr = -T * out.LiquidExpansionSlope * dP;  // dHr/dT = -T (d2V/dT2)_P (P - 1 bar)
  if (!std::isfinite(out.Hr) || !std::isfinite(out.Sr) || !std::isfinite(out.Gr) || !std::isfinite(out.Cpr)) {
    out.Hr = out.Sr = out.Gr = out.Cpr = 0;
    return false;
  }
  return true;
}

double VapourSpinodalPressure(int eosType, double Pc, double Tc, double T, double w) {
  CubicEquation eq;
  if (!CubicEquationOf(eosType, eq) || !Usable(Pc, 1, Tc, T) || !(T < Tc)) return 0;
  if (!std::isfinite(w)) w = 0;
  // Above the critical pressure no vapour root is left below Tc.
  return VapourSpinodal(eq, w, T / Tc, 1.0).Pr * Pc;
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
