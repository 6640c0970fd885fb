// The six real-gas equations of state, all in the one generic cubic form
//
//   P = R T / (V - b) - a(T) / ((V + epsilon b) (V + sigma b)),
//   a(T) = Omega_a alpha(Tr) R^2 Tc^2 / Pc,   b = Omega_b R Tc / Pc,
//
// each given by its two numbers epsilon, sigma, its Omega_a, Omega_b and its alpha function:
//
//   type                         epsilon    sigma      Omega_a    Omega_b    alpha(Tr)
//   1 van der Waals              0          0          27/64      1/8        1
//   2 Redlich-Kwong              0          1          0.42748    0.08664    1 / sqrt(Tr)
//   3 generalized Redlich-Kwong  0          1          0.42748    0.08664    1 / sqrt(Tr)
//   4 Redlich-Kwong (VLE)        0          1          0.42748    0.08664    1 / sqrt(Tr)
//   5 Soave-Redlich-Kwong        0          1          0.42748    0.08664    (1 + m (1 - sqrt Tr))^2
//   6 Peng-Robinson              1 - sqrt2  1 + sqrt2  0.457235   0.077796   (1 + m (1 - sqrt Tr))^2
//
// Types 2, 3 and 4 are one equation: the generalized form writes Redlich and Kwong's equation
// in Tr and Pr (Z = 1/(1 - h) - (4.934 / Tr^1.5) h / (1 + h), h = 0.08664 Pr / (Tr Z), and
// 4.934 = 0.42748 / 0.08664), and so they give the same values in both phases.
//
// Z is the exact real root of the cubic in Z (closed form, polished by Newton steps); the
// residual (departure) functions of a gas are those of the same equation, and a liquid, whose
// dataset already is the real liquid at 1 bar, gains its compression from 1 bar to P at the
// equation's liquid volume.
//
// References: J. M. Smith, H. C. Van Ness, M. M. Abbott, Introduction to Chemical Engineering
// Thermodynamics, 7th ed., McGraw-Hill 2005, sections 3.6 and 6.6 (generic cubic, its
// parameters and departure functions); G. Soave, Chem. Eng. Sci. 27 (1972) 1197 with the m(w) of
// Graboski and Daubert (1978); D.-Y. Peng, D. B. Robinson, Ind. Eng. Chem. Fundam. 15 (1976) 59.
#pragma once

namespace quorel {

enum class AlphaForm { One, InverseSqrtTr, Soave, PengRobinson };

// The parameters of one equation in the generic form.
struct CubicEquation {
  double epsilon = 0;
  double sigma = 0;
  double omegaA = 0;
  double omegaB = 0;
  double criticalZ = 0;  // Z at the equation's own critical point: 3/8, 1/3, 0.30740
  AlphaForm alpha = AlphaForm::One;
};

// The parameters of eosType 1..6; false for the ideal gas (0) and any other value.
bool CubicEquationOf(int eosType, CubicEquation& equation);

// Residual (real-fluid) parts and roots.
struct ResidualValues {
  double Hr = 0;              // J/mol
  double Sr = 0;              // J/(mol K)
  double Gr = 0;              // J/mol
  double Cpr = 0;             // residual heat capacity, dHr/dT at constant P, J/(mol K)
  double Z = 1;               // Z the residuals were computed with
  double VapourZ = 0;         // gas: the vapour root (at SpinodalP where the vapour root has ended)
  double LiquidZ = 0;         // liquid: the liquid root
  double LiquidVolume = 0;    // liquid: molar volume, m3/mol; 0 where there is no liquid root
  double LiquidExpansion = 0; // liquid: (dV/dT) at constant P, m3/(mol K)
  double LiquidExpansionSlope = 0;  // liquid: (d2V/dT2) at constant P, m3/(mol K2)
  double SpinodalP = 0;       // gas without a vapour root: the pressure its values were taken at, bar
  bool Converged = false;     // a root was found
  bool NoVapourRoot = false;  // gas below Tc whose only root at P is denser than the equation's
                              // critical point: no vapour exists at (T, P)
};

enum class CubicPhase { Gas, Liquid };

// Residuals of a gas (phase Gas) or the roots of a liquid (phase Liquid) under eosType 1..6, w
// the acentric factor (used by types 5 and 6). The roots are the cubic's exact real roots with
// Z > B: the vapour root is the largest, the liquid root the smallest. Where only one such root
// is left, it is the liquid's when T < Tc and it is denser than the equation's critical point
// (V < Vc), else the vapour's.
// - Gas: the departure functions at the vapour root. Where the vapour root has ended (no vapour
//   at T and P, out.NoVapourRoot), Gr is that of the vapour at the highest pressure of T where
//   it still exists, the vapour spinodal (out.SpinodalP): a gas species is never computed on a
//   liquid's root. Sr, Hr and Cpr are then those of that Gr as it follows the spinodal in T
//   (Sr = -dGr/dT, Hr = Gr + T Sr, Cpr = dHr/dT).
// - Liquid: Z, volume and expansion of the liquid root, and its departure functions; false
//   where there is no liquid root (out.LiquidVolume 0, no residuals).
// Cpr is the analytic slope of Hr in T at constant P, so that Cp = dH/dT holds up to the end of
// a root, where it grows without bound.
// False when Pc, P, Tc or T is not positive. Type 0: true, zero residuals.
bool CubicResiduals(int eosType, double Pc, double P, double Tc, double T, double w, CubicPhase phase,
                    ResidualValues& out);

// What an equation adds to a liquid's dataset, which already is the real liquid at 1 bar: its
// compression from 1 bar to P at the liquid volume V_l(T, P) of the equation,
//   Gr = V_l (P - 1 bar),  Sr = -(dV_l/dT)_P (P - 1 bar),  Hr = Gr + T Sr,
//   Cpr = -T (d2V_l/dT2)_P (P - 1 bar),
// so that G = G_data + Gr, S = S_data + Sr, S = -dG/dT and Cp = dH/dT. Z, LiquidZ, LiquidVolume and
// LiquidExpansion as CubicResiduals gives them. False (no residuals) where the equation has no
// liquid root.
bool LiquidResiduals(int eosType, double Pc, double P, double Tc, double T, double w, ResidualValues& out);

// The highest pressure [bar] at T where the vapour root of eosType exists (the vapour
// spinodal); 0 at and above Tc, where the fluid has a vapour's root at every pressure, and for
// unusable arguments.
double VapourSpinodalPressure(int eosType, double Pc, double Tc, double T, double w);

// Z of a gas: the vapour root (at the vapour spinodal where it has ended) under types 1..6; 1
// for the ideal gas and where nothing usable comes out. The five-argument form uses the
// acentric factor read by the last EvaluateProperties.
double EvaluateZ(int eosType, double Pc, double P, double Tc, double T, double w);
double EvaluateZ(int eosType, double Pc, double P, double Tc, double T);

}  // namespace quorel
