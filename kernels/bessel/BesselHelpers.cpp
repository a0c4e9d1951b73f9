/*
 * Supplies the numeric groundwork of the Bessel routines: log gamma from a table or a shifted
 * Stirling series, a modulus that avoids overflow in its squares, complex sinh and cosh, and the
 * handling of values near the exponent limits. For the last, TScaleLevels turns a tolerance into
 * factors and bounds, and AdvanceScaleState uses them to move a pair of recurrence members from
 * one scale to the next. CUCHK judges a member that is still carried in scaled form. No state is
 * kept between calls except what the caller holds in the levels and in KFLAG.
 */
#include "kernels/bessel/BesselHelpers.h"

#include <algorithm>
#include <limits>

namespace kalvo::bessel {

namespace {

// ln Gamma(n) = ln((n-1)!) for n = 1..100, correctly rounded.
// clang-format off
constexpr double kLogFactorial[100] = {
    0.0, 0.0, 0.6931471805599453, 1.791759469228055,
    3.1780538303479458, 4.787491742782046, 6.579251212010101, 8.525161361065415,
    10.60460290274525, 12.801827480081469, 15.104412573075516, 17.502307845873887,
    19.987214495661885, 22.552163853123425, 25.19122118273868, 27.89927138384089,
    30.671860106080672, 33.50507345013689, 36.39544520803305, 39.339884187199495,
    42.335616460753485, 45.38013889847691, 48.47118135183523, 51.60667556776438,
    54.78472939811232, 58.00360522298052, 61.261701761002, 64.55753862700634,
    67.88974313718154, 71.25703896716801, 74.65823634883016, 78.0922235533153,
    81.55795945611504, 85.05446701758152, 88.58082754219768, 92.1361756036871,
    95.7196945421432, 99.33061245478743, 102.96819861451381, 106.63176026064346,
    110.32063971475739, 114.0342117814617, 117.77188139974507, 121.53308151543864,
    125.3172711493569, 129.12393363912722, 132.95257503561632, 136.80272263732635,
    140.67392364823425, 144.5657439463449, 148.47776695177302, 152.40959258449735,
    156.3608363030788, 160.3311282166309, 164.32011226319517, 168.32744544842765,
    172.3527971391628, 176.39584840699735, 180.45629141754378, 184.53382886144948,
    188.6281734236716, 192.7390472878449, 196.86618167289, 201.00931639928152,
    205.1681994826412, 209.34258675253685, 213.53224149456327, 217.73693411395422,
    221.95644181913033, 226.1905483237276, 230.43904356577696, 234.70172344281826,
    238.97838956183432, 243.2688490029827, 247.57291409618688, 251.8904022097232,
    256.22113555000954, 260.5649409718632, 264.9216497985528, 269.2910976510198,
    273.6731242856937, 278.0675734403661, 282.4742926876304, 286.893133295427,
    291.3239500942703, 295.76660135076065, 300.22094864701415, 304.6868567656687,
    309.1641935801469, 313.65282994987905, 318.1526396202093, 322.66349912672615,
    327.1852877037752, 331.7178871969285, 336.26118197919845, 340.815058870799,
    345.37940706226686, 349.95411804077025, 354.5390855194408, 359.1342053695754};

// Stirling series coefficients B(2k) / (2k (2k-1)), k = 1..22, with the Bernoulli numbers B(2k).
constexpr double kStirling[22] = {
    0.08333333333333333, -0.002777777777777778, 0.0007936507936507937,
    -0.0005952380952380953, 0.0008417508417508417, -0.0019175269175269176,
    0.00641025641025641, -0.029550653594771242, 0.17964437236883057,
    -1.3924322169059011, 13.402864044168393, -156.84828462600203,
    2193.1033333333335, -36108.77125372499, 691472.268851313,
    -15238221.539407415, 382900751.39141417, -10882266035.784391,
    347320283765.00226, -12369602142269.275, 488788064793079.3,
    -2.1320333960919372e+16};
// clang-format on

// ln(2 pi).
constexpr double CON = 1.8378770664093456;

}  // namespace

double GAMLN(double Z, int32_t& IERR) {
  IERR = 0;
  // A NaN passes this test and comes back as NaN with IERR still 0.
  if (Z <= 0.0) {
    IERR = 1;
    return std::numeric_limits<double>::quiet_NaN();
  }

  // Integers up to 100 come from the table.
  int32_t NZ = 0;
  if (Z <= 101.0) {
    NZ = static_cast<int32_t>(Z);
    const double FZ = Z - NZ;
    // The entry for n sits at index n - 1: Z = 5 reads index 4, ln 24. For Z below 1, NZ is 0 but
    // FZ is not, so index -1 is never read. Z = 101 passes the outer test but goes on to the
    // series.
    if (FZ == 0.0 && NZ <= 100) return kLogFactorial[NZ - 1];
  }

  // Below ZMIN the argument is shifted up by whole steps so that the Stirling series converges.
  const double WDTOL = std::max(D1MACH(4), 0.5e-18);
  // RLN is the number of decimal digits a double holds. With 53 mantissa bits it is about 15.95,
  // so FLN is about 12.95, ZM about 6.82 and ZMIN becomes 7.
  const double RLN = D1MACH(5) * I1MACH(14);
  const double FLN = std::max(std::min(RLN, 20.0), 3.0) - 3.0;
  const double ZM = 1.8 + 0.3875 * FLN;
  const int32_t MZ = static_cast<int32_t>(ZM) + 1;
  const double ZMIN = MZ;
  double ZDMY = Z;
  double ZINC = 0.0;
  if (Z < ZMIN) {
    // NZ is the integer part of Z, already set because ZMIN is far below 101. The shift is
    // therefore a whole number: Z = 2.5 gives ZINC = 5 and ZDMY = 7.5.
    ZINC = ZMIN - NZ;
    ZDMY = Z + ZINC;
  }

  // Stirling series in 1/ZDMY.
  double ZP = 1.0 / ZDMY;
  const double T1 = kStirling[0] * ZP;
  double S = T1;
  // For very large arguments the first term alone is enough, and the loop is skipped.
  if (ZP >= WDTOL) {
    const double ZSQ = ZP * ZP;
    const double TST = T1 * WDTOL;
    for (int k = 1; k < 22; ++k) {
      ZP *= ZSQ;
      const double TRM = kStirling[k] * ZP;
      // The cutoff is relative to the first term. The series is asymptotic, so its terms would
      // eventually grow again; the shift to at least ZMIN lets it stop before that.
      if (std::abs(TRM) < TST) break;
      S += TRM;
    }
  }

  if (ZINC == 0.0) {
    const double TLG = std::log(Z);
    return Z * (TLG - 1.0) + 0.5 * (CON - TLG) + S;
  }
  // Undo the shift: Gamma(Z) = Gamma(Z + NI) / (Z (Z + 1) ... (Z + NI - 1)).
  double P = 1.0;
  const int32_t NI = static_cast<int32_t>(ZINC);
  // Multiplying first needs one logarithm instead of NI. For Z = 2.5 the product is 2.5 * 3.5 *
  // 4.5 * 5.5 * 6.5, and its logarithm is subtracted from the result at 7.5.
  for (int32_t i = 0; i < NI; ++i) P *= Z + i;
  const double TLG = std::log(ZDMY);
  return ZDMY * (TLG - 1.0) - std::log(P) + 0.5 * (CON - TLG) + S;
}

double ZABS(TComplex Z) {
  const double U = std::abs(Z.real());
  const double V = std::abs(Z.imag());
  // Zero must leave here, since the quotient below would be 0/0.
  if (U + V == 0.0) return 0.0;
  if (U > V) {
    const double Q = V / U;
    return U * std::sqrt(1.0 + Q * Q);
  }
  // Dividing by the larger part keeps the ratio at or below 1, so its square cannot overflow. For
  // 3 + 4i, Q = 0.75 and the result is 4 * 1.25 = 5.
  const double Q = U / V;
  return V * std::sqrt(1.0 + Q * Q);
}

int32_t CUCHK(TComplex Y, double ASCLE, double TOL) {
  const double YR = std::abs(Y.real());
  const double YI = std::abs(Y.imag());
  const double ST = std::min(YR, YI);
  if (ST > ASCLE) return 0;
  const double SS = std::max(YR, YI);
  // A small part matters only if the larger part is less than 1/TOL times as big; otherwise its
  // loss is below the tolerance. A part that is exactly zero gives 0, even when both are.
  return SS < ST / TOL ? 1 : 0;
}

// Uses sinh(x + iy) = sinh x cos y + i cosh x sin y and the matching form for cosh. Z is passed by
// value, so either output may be the caller's own argument.
void CSHCH(TComplex Z, TComplex& CSH, TComplex& CCH) {
  const double SH = std::sinh(Z.real());
  const double CH = std::cosh(Z.real());
  const double SN = std::sin(Z.imag());
  const double CN = std::cos(Z.imag());
  CSH = {SH * CN, CH * SN};
  CCH = {CH * CN, SH * SN};
}

TScaleLevels::TScaleLevels(double TOL) {
  // Index 0 is filler that lets KFLAG, 1 to 3, index the arrays directly. In each real state CSS
  // and CSR are reciprocals.
  CSS[0] = CSR[0] = BRY[0] = 0.0;
  CSS[1] = 1.0 / TOL;
  CSS[2] = 1.0;
  CSS[3] = TOL;
  CSR[1] = TOL;
  CSR[2] = 1.0;
  CSR[3] = 1.0 / TOL;
  BRY[1] = 1000.0 * D1MACH(1) / TOL;
  BRY[2] = 1.0 / BRY[1];
  BRY[3] = D1MACH(2);
}

void AdvanceScaleState(const TScaleLevels& L, TComplex& S1, TComplex& S2, int32_t& KFLAG) {
  // State 3 is the last; going on would read CSS past its end.
  if (KFLAG >= 3) return;
  // The test uses the true size of S2, not the carried one, and a value exactly at the bound stays
  // in its state.
  if (MaxPart(S2 * L.CSR[KFLAG]) <= L.BRY[KFLAG]) return;
  // Undoes the old scale and applies the new one, so it must be formed before KFLAG changes. Both
  // steps give TOL: TOL * 1 from state 1, 1 * TOL from state 2. S1 and S2 need the same factor, or
  // the next recurrence step would mix two scales.
  const double factor = L.CSR[KFLAG] * L.CSS[KFLAG + 1];
  ++KFLAG;
  S1 *= factor;
  S2 *= factor;
}

}  // namespace kalvo::bessel
