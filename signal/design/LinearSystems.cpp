// Conversions between the zero-pole, transfer-function and state-space descriptions, and the
// analog, bilinear and digital frequency transformations.
#include "signal/design/LinearSystems.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "numeric/routines/Polynoms.h"
#include "signal/design/LinearSystemsCommon.h"
#include "signal/SignalUtils.h"

namespace kalvo {

using namespace linsys;

namespace linsys {

// Call it right after an inversion or eigenvalue computation, before the result is read: a nonzero
// status becomes an exception with the matrix's own error text.
void CheckSolved(const TKal& M) {
  if (M.SolveInfo() != 0) RaiseKalvoError(M.SolveErrorText());
}

// Each Q yields the two roots of s² − 2Q·s + Wo² = 0, so their sum is 2Q and their product Wo². Q
// = −5 with Wo = 3 gives r = 0.8 and the roots −9 and −1. The plus roots fill the first half and
// the minus roots the second, so partners lie n apart. No Q may be 0.
std::vector<TCplxX> SplitRoots(const std::vector<TCplxX>& Q, long double Wo) {
  const size_t n = Q.size();
  std::vector<TCplxX> out(2 * n);
  for (size_t i = 0; i < n; ++i) {
    const TCplxX r = std::sqrt(1.0L - (Wo / Q[i]) * (Wo / Q[i]));
    out[i] = Q[i] * (1.0L + r);
    out[n + i] = Q[i] * (1.0L - r);
  }
  return out;
}

// Recovers the edges from their geometric mean and width: F1·F2 = Wn² and F2 − F1 = Bw. Wn = 2 and
// Bw = 3 give 1 and 4.
void BandEdges(long double Wn, long double Bw, long double& F1, long double& F2) {
  F1 = (std::sqrt(4 * Wn * Wn + Bw * Bw) - Bw) / 2;
  F2 = F1 + Bw;
}

// Computes the two coefficients of the second-order all-pass that replaces z in a lowpass with
// edge Wc. Frequencies are fractions of half the sampling rate, hence the factors of π. For a band
// pass with edges 0.25 and 0.75 and Wc = 0.5, beta is 0 and k is 1, so both coefficients vanish
// and z is replaced by −z².
void BandTransform(long double Wn, long double Bw, long double Wc, bool Stop, long double& A1, long double& A2,
                   long double& F1, long double& F2) {
  constexpr long double pi = std::numbers::pi_v<long double>;
  BandEdges(Wn, Bw, F1, F2);
  const long double wc = pi * Wc, w1 = pi * F1, w2 = pi * F2;
  // Beta is the cosine of the band's centre angle, the point where the transformed response
  // matches the lowpass at z = 1 (band pass) or z = −1 (band stop).
  const long double beta = std::cos((w2 + w1) / 2) / std::cos((w2 - w1) / 2);
  if (Stop) {
    const long double k = std::tan((w2 - w1) / 2) * std::tan(wc / 2);
    A1 = 2 * beta / (k + 1);
    A2 = (1 - k) / (1 + k);
  } else {
    const long double k = std::tan(wc / 2) / std::tan((w2 - w1) / 2);
    A1 = 2 * beta * k / (k + 1);
    A2 = (k - 1) / (k + 1);
  }
}

}  // namespace linsys

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
constexpr long double Eps = 1.192093e-7L;

/// Dst := the values of Src as a complex vector (Src and Dst may be one vector).
void ComplexCopy(const TVec& Src, TVec& Dst) {
  if (&Src != &Dst) Dst.Copy(Src);
  Dst.ExtendToComplex(true);
}

/// Dst := Values as a complex vector.
void StoreComplex(const std::vector<TCplxX>& Values, TVec& Dst) {
  Dst.Size(static_cast<int32_t>(Values.size()), true);
  for (size_t i = 0; i < Values.size(); ++i) Dst.CValues()[i] = ToCplx(Values[i]);
}

// Returns a widened copy, so a caller may overwrite V with results computed from it.
std::vector<TCplxX> ValuesOf(const TVec& V) {
  std::vector<TCplxX> out(static_cast<size_t>(V.Length()));
  for (int32_t i = 0; i < V.Length(); ++i) out[static_cast<size_t>(i)] = ValueAt(V, i);
  return out;
}

/// ∏(S − v) over the values v of V; 1 for an empty V.
TCplxX ProductOf(const TVec& V, TCplxX S) {
  TCplxX prod = 1;
  for (int32_t i = 0; i < V.Length(); ++i) prod *= S - ValueAt(V, i);
  return prod;
}

/// Roots as a complex copy, conjugate pairs together and the real roots last.
void SortedRoots(const TVec& Roots, TVec& Dst) {
  ComplexCopy(Roots, Dst);
  long double norm = 0;
  for (int32_t i = 0; i < Dst.Length(); ++i) norm += std::norm(ValueAt(Dst, i));
  // The tolerance for matching conjugates grows with the number and size of the roots, and the + 1
  // keeps it above 0 when they are all 0. Two roots of magnitude 1 give about 3.4e-5.
  const long double tol = (100.0L * Dst.Length() * std::sqrt(norm) + 1) * Eps;
  SortConjugatePairs(Dst, static_cast<TSample>(tol));
}

/// A state-space system built section by section into the n×n A, B, C of the caller.
class TSeriesBuilder {
public:
  // Keeps references to the caller's A, B and C, which must outlive the builder. N must equal the
  // sum of the orders added later. Clearing A matters because Add writes only the lower block
  // triangle and the blocks on the diagonal.
  TSeriesBuilder(TKal& A, TVec& B, TVec& C, int32_t N) : FA(A), FB(B), FC(C), FN(N) {
    FA.Size(N, N, false);
    FA.SetZero();
    FB.Size(N, false);
    FB.SetZero();
    FC.Size(N, false);
    FC.SetZero();
  }

  /// Connects the section (A1, B1, C1, D1) of order K (1 or 2) after what is built.
  void Add(const long double A1[2][2], const long double B1[2], const long double C1[2], long double D1, int32_t K) {
    // The new section is fed by the output C·x + D·u of what is already there, so its rows in A
    // receive B1·C and its entries in B receive B1·D. Both read the old C and D, which is why
    // those are updated only afterwards.
    TSample* a = FA.Values();
    for (int32_t i = 0; i < K; ++i) {
      const int32_t row = FOrder + i;
      for (int32_t j = 0; j < FOrder; ++j) a[static_cast<int64_t>(row) * FN + j] = static_cast<TSample>(B1[i] * FC.Values()[j]);
      for (int32_t j = 0; j < K; ++j) a[static_cast<int64_t>(row) * FN + FOrder + j] = static_cast<TSample>(A1[i][j]);
      FB.Values()[row] = static_cast<TSample>(B1[i] * FD);
    }
    // The output now passes through the new section, so earlier states reach it only by way of D1.
    // A section with D1 = 0 wipes their direct share, and they act through the coupling in A
    // alone.
    for (int32_t j = 0; j < FOrder; ++j) FC.Values()[j] = static_cast<TSample>(D1 * FC.Values()[j]);
    for (int32_t j = 0; j < K; ++j) FC.Values()[FOrder + j] = static_cast<TSample>(C1[j]);
    FD = D1 * FD;
    FOrder += K;
  }

  // Stays 1 while each section has a direct term of 1, and becomes 0 for good once one has none.
  long double D() const { return FD; }

private:
  TKal& FA;
  TVec& FB;
  TVec& FC;
  // The full order, used as the row stride of A; FOrder counts the states filled so far.
  int32_t FN;
  int32_t FOrder = 0;
  long double FD = 1;
};

/// Monic real polynomial s² + c1·s + c0 of a root pair.
void PairPolynomial(const TCplxX& R1, const TCplxX& R2, long double& C1, long double& C0) {
  // Holds for a conjugate pair or two real roots, where the imaginary parts cancel. −1 ± 2j gives
  // c1 = 2 and c0 = 5.
  C1 = -(R1 + R2).real();
  C0 = (R1 * R2).real();
}

/// Balanced companion form of a pole pair: A₁ and wn.
long double PolePairSection(const TCplxX& P1, const TCplxX& P2, long double A1[2][2], long double& D1, long double& D2) {
  PairPolynomial(P1, P2, D1, D2);
  // Splitting the constant term D2 into −D2/wn and wn gives off-diagonal entries of equal size
  // without changing the characteristic polynomial s² + D1·s + D2. The poles −1 ± 2j give ∓2.236
  // instead of −5 and 1. The second state carries an extra factor wn, which callers divide out of
  // c1[1].
  long double wn = std::sqrt(std::abs(P1 * P2));
  // A pole at 0 makes the product 0; any nonzero scale is then correct, and 1 avoids the division
  // by zero.
  if (wn == 0) wn = 1;
  A1[0][0] = -D1;
  A1[0][1] = -D2 / wn;
  A1[1][0] = wn;
  A1[1][1] = 0;
  return wn;
}

/// A square A with B and C of its order; anything else would be read outside its values.
void CheckSizes(const TKal& A, const TVec& B, const TVec& C) {
  if (A.Rows() != B.Length() || B.Length() != C.Length() || A.Cols() != A.Rows())
    RaiseKalvoError("State-space sizes do not match");
}

/// Dst (1 × n) := C·M for the n×n M, in extended precision.
std::vector<long double> RowTimes(const TVec& C, const TKal& M) {
  const int32_t n = M.Rows();
  std::vector<long double> out(static_cast<size_t>(n), 0.0L);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t k = 0; k < n; ++k) out[j] += static_cast<long double>(C.Values()[k]) * M.Values()[static_cast<int64_t>(k) * n + j];
  return out;
}

/// M·B for the n×n M.
std::vector<long double> TimesColumn(const TKal& M, const TVec& B) {
  const int32_t n = M.Rows();
  std::vector<long double> out(static_cast<size_t>(n), 0.0L);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t k = 0; k < n; ++k) out[i] += static_cast<long double>(M.Values()[static_cast<int64_t>(i) * n + k]) * B.Values()[k];
  return out;
}

// The length is taken from X, so Y must have at least as many real values.
long double Dot(const std::vector<long double>& X, const TVec& Y) {
  long double s = 0;
  for (size_t i = 0; i < X.size(); ++i) s += X[i] * Y.Values()[i];
  return s;
}

/// Inv := A⁻¹; raises when A is singular.
void Inverse(const TKal& A, TKal& Inv) {
  Inv.Copy(A);
  Inv.Invert(ktGeneral);
  CheckSolved(Inv);
}

/// The blocks of a 2n×2n state matrix [[A11, W12·I], [W21·I, 0]] with A11 = F·M.
void Block2(TKal& A, const TKal& M, long double F, long double W12, long double W21) {
  // M must not be the matrix A, since A is resized and cleared before M is read.
  const int32_t n = M.Rows();
  const int32_t n2 = 2 * n;
  A.Size(n2, n2, false);
  A.SetZero();
  TSample* a = A.Values();
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j)
      a[static_cast<int64_t>(i) * n2 + j] = static_cast<TSample>(F * M.Values()[static_cast<int64_t>(i) * n + j]);
    a[static_cast<int64_t>(i) * n2 + n + i] = static_cast<TSample>(W12);
    a[static_cast<int64_t>(n + i) * n2 + i] = static_cast<TSample>(W21);
  }
}

/// V := [V; zeros] of twice the length.
void ExtendWithZeros(TVec& V, const std::vector<long double>& Head) {
  const int32_t n = static_cast<int32_t>(Head.size());
  V.Size(2 * n, false);
  V.SetZero();
  for (int32_t i = 0; i < n; ++i) V.Values()[i] = static_cast<TSample>(Head[static_cast<size_t>(i)]);
}

/// The three shared inverse terms of the highpass and bandstop transformations: A⁻¹, A⁻¹·B and
/// C·A⁻¹, and D − C·A⁻¹·B.
struct TInverseTerms {
  // The inverse matrix itself is not kept here but handed back through the Inv argument of
  // InverseTerms.
  std::vector<long double> InvB, CInv;
  long double D;
};

TInverseTerms InverseTerms(const TKal& A, const TVec& B, const TVec& C, TSample D, TKal& Inv) {
  CheckSizes(A, B, C);
  Inverse(A, Inv);
  TInverseTerms t;
  t.InvB = TimesColumn(Inv, B);
  t.CInv = RowTimes(C, Inv);
  // This is the system's response at s = 0. The highpass and bandstop substitutions send s → ∞ to
  // that point, so it becomes the direct term of the new system.
  t.D = D - Dot(t.CInv, B);
  return t;
}

void StoreVector(const std::vector<long double>& Values, long double F, TVec& Dst) {
  Dst.Size(static_cast<int32_t>(Values.size()), false);
  for (size_t i = 0; i < Values.size(); ++i) Dst.Values()[i] = static_cast<TSample>(F * Values[i]);
}

// Coefficients are given highest power first, the order in which SubstituteRoots aligns them.
void SetPolynomial(TVec& V, std::initializer_list<long double> Coefficients) {
  V.Size(static_cast<int32_t>(Coefficients.size()), false);
  int32_t i = 0;
  for (long double c : Coefficients) V.Values()[i++] = static_cast<TSample>(c);
}

/// The roots of N(z) − R·D(z) for every R of Roots, in order.
void SubstituteRoots(TVec& Roots, const TVec& N, const TVec& D) {
  // Solves N(z)/D(z) = R for each root R, which gives as many new roots per old one as the degree
  // of the polynomials. The results are collected in out, because Roots is both the source and the
  // destination.
  const int32_t len = std::max(N.Length(), D.Length());
  auto [poly, found] = CreateTemps<TVec, TVec>();
  std::vector<TCplxX> out;
  for (int32_t r = 0; r < Roots.Length(); ++r) {
    const TCplxX root = ValueAt(Roots, r);
    poly->Size(len, true);
    // Both polynomials aligned at their constant terms.
    for (int32_t k = 0; k < len; ++k) {
      // A negative index marks a power that the shorter polynomial lacks; it counts as 0.
      const int32_t kn = k - (len - N.Length()), kd = k - (len - D.Length());
      const TCplxX n = kn >= 0 ? ValueAt(N, kn) : 0;
      const TCplxX d = kd >= 0 ? ValueAt(D, kd) : 0;
      poly->CValues()[k] = ToCplx(n - root * d);
    }
    PolyRoots(*poly, *found);
    for (int32_t i = 0; i < found->Length(); ++i) out.push_back(ValueAt(*found, i));
  }
  StoreComplex(out, Roots);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frequency warping

TSample PreWarp(TSample F, TSample Fs) {
  // F is a fraction of half the sampling rate. F = 0.5 with Fs = 2 gives 4·tan(π/4) = 4, and the
  // result grows without bound as F nears 1.
  return static_cast<TSample>(2.0L * Fs * std::tan(Pi * F / 2));
}

// The inverse of PreWarp for the same Fs: W = 4 with Fs = 2 gives 0.5 again.
TSample UnWarp(TSample W, TSample Fs) {
  return static_cast<TSample>(2.0L / Pi * std::atan(W / (2.0L * Fs)));
}

// ---------------------------------------------------------------------------------------------
// Conversions

void ZpToSs(const TVec& Z, const TVec& P, TSample K, TKal& A, TVec& B, TVec& C, TSample& D) {
  // More zeros than poles would need a response that grows with s, which A, B, C and D cannot
  // express. The system is built as a chain of sections of order 1 and 2, each taking its poles
  // and zeros from the sorted lists.
  if (Z.Length() > P.Length()) throw Exception("Z.Lenght > P.Length");
  auto [zs, ps] = CreateTemps<TVec, TVec>();
  SortedRoots(Z, *zs);
  SortedRoots(P, *ps);
  const std::vector<TCplxX> z = ValuesOf(*zs), p = ValuesOf(*ps);
  int32_t nz = zs->Length(), np = ps->Length();

  TSeriesBuilder series(A, B, C, np);
  // The input enters each section through its first state, so b1 never changes; a1 and c1 are
  // refilled for each section.
  long double a1[2][2] = {}, b1[2] = {1, 0}, c1[2] = {};
  // The odd root of either set, taken from the end where the real roots are.
  if (np % 2 == 1 && nz % 2 == 1) {
    // The section (s − z)/(s − p) is written as 1 + (p − z)/(s − p). With p = −1 and z = −3 that
    // is 1 + 2/(s + 1).
    a1[0][0] = p[np - 1].real();
    c1[0] = p[np - 1].real() - z[nz - 1].real();
    series.Add(a1, b1, c1, 1, 1);
    --np;
    --nz;
  } else if (np % 2 == 1) {
    a1[0][0] = p[np - 1].real();
    c1[0] = 1;
    series.Add(a1, b1, c1, 0, 1);
    --np;
  } else if (nz % 2 == 1) {
    // The spare real zero joins the last pole pair as (s − z)/(s² + d1·s + d2). An odd number of
    // zeros not above an even number of poles means at least two poles are left to take. After
    // this step both counts are even.
    long double d1, d2;
    const long double wn = PolePairSection(p[np - 2], p[np - 1], a1, d1, d2);
    c1[0] = 1;
    c1[1] = -z[nz - 1].real() / wn;
    series.Add(a1, b1, c1, 0, 2);
    np -= 2;
    --nz;
  }
  // Zero pairs with pole pairs in order, then the remaining pole pairs.
  for (int32_t i = 0; i + 1 < np; i += 2) {
    // There are never more zero pairs than pole pairs at this point, so the loop uses up the zeros
    // too.
    long double d1, d2;
    const long double wn = PolePairSection(p[i], p[i + 1], a1, d1, d2);
    if (i + 1 < nz) {
      long double v1, v2;
      PairPolynomial(z[i], z[i + 1], v1, v2);
      // The numerator minus the denominator, (v1 − d1)·s + (v2 − d2), is what remains once the
      // direct term 1 is split off.
      c1[0] = v1 - d1;
      c1[1] = (v2 - d2) / wn;
      series.Add(a1, b1, c1, 1, 2);
    } else {
      c1[0] = 0;
      c1[1] = 1 / wn;
      series.Add(a1, b1, c1, 0, 2);
    }
  }
  // The gain scales only the output side; B is left as built. D ends up as K when zeros and poles
  // are equal in number, and 0 otherwise.
  C.Mul(K);
  D = static_cast<TSample>(K * series.D());
}

void SsToZp(const TKal& A, const TVec& B, const TVec& C, TSample D, TVec& Z, TVec& P, TSample& K) {
  if (A.Length() == 0) {
    K = D;
    return;
  }
  // The eigenvalues are taken from a copy, since SsZeros still needs A as it was given.
  TKalvoTemp<TKal> a;
  a->Copy(A);
  a->Eig(P, ktGeneral);
  CheckSolved(*a);
  if (!P.Complex()) P.ExtendToComplex(true);
  SsZeros(A, B, C, D, Z, K);
}

void TfToSs(const TVec& Num, const TVec& Den, TKal& A, TVec& B, TVec& C, TSample& D) {
  if (Num.Length() != Den.Length()) throw Exception("Num.Lenght <> Den.Length");
  const int32_t n = Den.Length();
  if (n == 0) {
    A.Size(0, 0, false);
    B.Size(0, false);
    C.Size(0, false);
    D = 0;
    return;
  }
  // Dividing by the leading denominator coefficient makes the denominator monic, as the companion
  // form requires, so Den[0] must not be 0. Only the real parts of the coefficients are used.
  const long double den0 = ValueAt(Den, 0).real();
  auto num = [&](int32_t i) { return ValueAt(Num, i).real() / den0; };
  auto den = [&](int32_t i) { return ValueAt(Den, i).real() / den0; };
  const int32_t order = n - 1;
  A.Size(order, order, false);
  A.SetZero();
  B.Size(order, false);
  B.SetZero();
  C.Size(order, false);
  for (int32_t j = 0; j < order; ++j) {
    A.Values()[j] = static_cast<TSample>(-den(j + 1));
    // num(0) goes into D as the direct term, and C holds what remains of the numerator. For {1, 2}
    // over {1, 3}: D = 1, C = 2 − 3 = −1 and A = −3, that is 1 − 1/(s + 3) = (s + 2)/(s + 3).
    C.Values()[j] = static_cast<TSample>(num(j + 1) - num(0) * den(j + 1));
  }
  // The ones below the diagonal make each state the source of the next one.
  for (int32_t i = 1; i < order; ++i) A.Values()[static_cast<int64_t>(i) * order + i - 1] = 1;
  if (order > 0) B.Values()[0] = 1;
  D = static_cast<TSample>(num(0));
}

void TfToZp(const TVec& Num, const TVec& Den, TVec& Z, TVec& P, TSample& K) {
  if (Num.Length() > Den.Length()) throw Exception("num.Length > den.Length");
  if (Num.Length() == 0) throw Exception("num.Length = 0");
  const TCplxX den0 = ValueAt(Den, 0);
  if (std::abs(den0) < Eps) throw Exception("abs(den[0]) < EPS");
  if (Num.Complex() != Den.Complex()) throw Exception("num.Complex <> den.Complex");

  const bool cplx = Den.Complex();
  const int32_t n = Den.Length();
  auto [num, den, lead] = CreateTemps<TVec, TVec, TVec>();
  num->Size(n, cplx);
  den->Size(n, cplx);
  for (int32_t i = 0; i < n; ++i) {
    // A shorter numerator is aligned at its first coefficient and filled with zeros at the end, as
    // for polynomials in z⁻¹. {1} over {1, −0.5} becomes z/(z − 0.5), with a zero at 0.
    const TCplxX a = i < Num.Length() ? ValueAt(Num, i) / den0 : TCplxX(0);
    const TCplxX b = ValueAt(Den, i) / den0;
    if (cplx) {
      num->CValues()[i] = ToCplx(a);
      den->CValues()[i] = ToCplx(b);
    } else {
      num->Values()[i] = static_cast<TSample>(a.real());
      den->Values()[i] = static_cast<TSample>(b.real());
    }
  }
  // The gain is the first nonzero numerator coefficient once the denominator is monic; a numerator
  // of zeros alone gives K = 0.
  StripLeadingZeros(*num, *lead);
  K = lead->Length() == 0 ? 0.0f : static_cast<TSample>(cplx ? std::abs(ValueAt(*lead, 0)) : ValueAt(*lead, 0).real());
  PolyRoots(*num, Z);
  PolyRoots(*den, P);
  Z.ExtendToComplex(true);
  P.ExtendToComplex(true);
}

void ZpToTf(const TVec& Z, const TVec& P, TSample K, TVec& Num, TVec& Den) {
  if (P.Length() == 0) RaiseKalvoError("p.Length = 0");
  if (Z.Length() > P.Length()) RaiseKalvoError("z.Length > p.Length");
  auto [pd, pn] = CreateTemps<TVec, TVec>();
  PolyFromRoots(P, *pd);
  PolyFromRoots(Z, *pn);
  const int32_t n = pd->Length(), nn = pn->Length();
  Den.Size(n, false);
  // Only the real parts are kept, so complex roots must come in conjugate pairs.
  for (int32_t i = 0; i < n; ++i) Den.Values()[i] = static_cast<TSample>(ValueAt(*pd, i).real());
  // Num gets the length of Den, with its coefficients pushed to the end so that equal indexes mean
  // equal powers. One zero at −1 with two poles gives {0, K, K}.
  Num.Size(n, false);
  Num.SetZero();
  for (int32_t i = 0; i < nn; ++i)
    Num.Values()[n - nn + i] = static_cast<TSample>(K * ValueAt(*pn, i).real());
}

// ---------------------------------------------------------------------------------------------
// Bilinear transform

void BilinearZp(TVec& Z, TVec& P, TSample& K, TSample Fs, bool FillZeros) {
  if (Z.Length() > P.Length()) throw Exception("z.Length > p.Length");
  const long double f = 2.0L * Fs;
  // Must be taken before the roots are mapped: substituting s = f·(z − 1)/(z + 1) pulls a factor f
  // − r out of each term s − r. For K = 1, Fs = 2 and the single pole −1, K becomes 1/5 and the
  // pole 0.6; with the added zero at −1 the response at z = 1 is 0.2·2/0.4 = 1.
  const TCplxX ratio = ProductOf(Z, f) / ProductOf(P, f);
  K = static_cast<TSample>(K * ratio.real());
  auto map = [&](TVec& V) {
    for (int32_t i = 0; i < V.Length(); ++i) {
      const TCplxX r = ValueAt(V, i);
      const TCplxX m = (1.0L + r / f) / (1.0L - r / f);
      if (V.Complex()) V.CValues()[i] = ToCplx(m);
      else V.Values()[i] = static_cast<TSample>(m.real());
    }
  };
  map(Z);
  map(P);
  if (FillZeros) {
    const int32_t nz = Z.Length(), np = P.Length();
    // Zeros at infinity of the analog filter land at z = −1. Filling them in gives as many zeros
    // as poles, which the digital transformations rely on, since they move only the zeros listed.
    Z.Resize(np);
    for (int32_t i = nz; i < np; ++i) {
      if (Z.Complex()) Z.CValues()[i] = TCplx{-1.0f, 0.0f};
      else Z.Values()[i] = -1.0f;
    }
  }
}

void BilinearSs(TKal& A, TVec& B, TVec& C, TSample& D, TSample Fs) {
  CheckSizes(A, B, C);
  const int32_t n = A.Rows();
  if (n == 0) return;
  const long double t = 1.0L / Fs;
  auto [t2, rhs, x] = CreateTemps<TKal, TKal, TKal>();
  TKalvoTemp<TVec> y;
  // T2 = I − A·t/2 and the right-hand sides [T1 | B] with T1 = I + A·t/2.
  t2->Size(n, n, false);
  rhs->Size(n, n + 1, false);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) {
      const long double a = A.Values()[static_cast<int64_t>(i) * n + j] * t / 2;
      const long double id = i == j ? 1 : 0;
      t2->Values()[static_cast<int64_t>(i) * n + j] = static_cast<TSample>(id - a);
      rhs->Values()[static_cast<int64_t>(i) * (n + 1) + j] = static_cast<TSample>(id + a);
    }
    // B rides along as an extra column, so one solve yields both the new state matrix T2⁻¹·T1 and
    // T2⁻¹·B.
    rhs->Values()[static_cast<int64_t>(i) * (n + 1) + n] = B.Values()[i];
  }
  t2->Solve(*rhs, *x, ktGeneral, opNone);
  t2->Solve(C, *y, ktGeneral, opTrans);  // yᵀ = C·T2⁻¹
  // Uses the old B, so it has to come before the loop that overwrites it. For A = −1, B = C = 1, D
  // = 0 and Fs = 2: t = 0.5, y = 1/1.25 = 0.8 and d = 0.25·0.8 = 0.2, the gain BilinearZp finds
  // for the same filter.
  const long double d = D + t / 2 * Dot(std::vector<long double>(y->Values(), y->Values() + n), B);
  // Both factors equal √t: the total factor t is shared evenly between input and output.
  const long double bScale = t / std::sqrt(t), cScale = std::sqrt(t);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j)
      A.Values()[static_cast<int64_t>(i) * n + j] = x->Values()[static_cast<int64_t>(i) * (n + 1) + j];
    B.Values()[i] = static_cast<TSample>(bScale * x->Values()[static_cast<int64_t>(i) * (n + 1) + n]);
    C.Values()[i] = static_cast<TSample>(cScale * y->Values()[i]);
  }
  D = static_cast<TSample>(d);
}

// ---------------------------------------------------------------------------------------------
// Analog transformations, zero-pole form

void LpToLpZp(TVec& Z, TVec& P, TSample& K, TSample Wo) {
  const int32_t nz = Z.Length(), np = P.Length();
  Z.Mul(Wo);
  P.Mul(Wo);
  // Each pole moved out by Wo lowers the response at s = 0 by Wo and each zero raises it, so the
  // power np − nz restores it. A pole at −1 with Wo = 4 becomes 4/(s + 4).
  K = static_cast<TSample>(K * std::pow(static_cast<long double>(Wo), np - nz));
}

void LpToHpZp(TVec& Z, TVec& P, TSample& K, TSample Wo) {
  const int32_t nz = Z.Length(), np = P.Length();
  std::vector<TCplxX> z = ValuesOf(Z), p = ValuesOf(P);
  // The gain that keeps the response at s → ∞ equal to the old one at s = 0, with its sign.
  TCplxX pz = 1, pp = 1;
  // The products need the lowpass roots, so they come before the roots are inverted. No root may
  // be 0, since both this gain and Wo/r divide by it.
  for (const TCplxX& r : z) pz *= -r;
  for (const TCplxX& r : p) pp *= -r;
  K = static_cast<TSample>(K * (pz / pp).real());
  for (TCplxX& r : z) r = static_cast<long double>(Wo) / r;
  for (TCplxX& r : p) r = static_cast<long double>(Wo) / r;
  StoreComplex(p, P);
  if (nz == 0) {
    Z.Size(np, false);
    Z.SetZero();
    return;
  }
  // Every zero at infinity of the lowpass becomes a zero at 0.
  z.resize(static_cast<size_t>(std::max(np, nz)), TCplxX(0));
  StoreComplex(z, Z);
}

void LpToBpZp(TVec& Z, TVec& P, TSample& K, TSample Wo, TSample Bw) {
  const int32_t nz = Z.Length(), np = P.Length();
  std::vector<TCplxX> q = ValuesOf(P);
  // Replacing s by (s² + Wo²)/(Bw·s) turns a root r into the roots of s² − r·Bw·s + Wo² = 0, which
  // is what SplitRoots solves for Q = r·Bw/2.
  for (TCplxX& r : q) r *= Bw / 2.0L;
  StoreComplex(SplitRoots(q, Wo), P);
  if (nz == 0) {
    Z.Size(np, false);
    Z.SetZero();
    K = static_cast<TSample>(K * std::pow(static_cast<long double>(Bw), np));
    return;
  }
  q = ValuesOf(Z);
  for (TCplxX& r : q) r *= Bw / 2.0L;
  std::vector<TCplxX> z = SplitRoots(q, Wo);
  z.resize(z.size() + static_cast<size_t>(std::max(np - nz, 0)), TCplxX(0));  // zeros at infinity → 0
  StoreComplex(z, Z);
  // Z now holds 2·nz + (np − nz) = np + nz zeros, so the exponent is np − nz. With three poles and
  // two zeros it is 6 − 5 = 1. The new length has to be read after Z is stored.
  K = static_cast<TSample>(K * std::pow(static_cast<long double>(Bw), 2 * np - Z.Length()));
}

void LpToBsZp(TVec& Z, TVec& P, TSample& K, TSample Wo, TSample Bw) {
  const int32_t nz = Z.Length(), np = P.Length();
  std::vector<TCplxX> q = ValuesOf(P);
  // The inverse substitution Bw·s/(s² + Wo²) puts r in the denominator, so no lowpass root may be
  // 0.
  for (TCplxX& r : q) r = (Bw / 2.0L) / r;
  StoreComplex(SplitRoots(q, Wo), P);
  const TCplxX jwo(0, Wo);
  std::vector<TCplxX> z;
  if (nz == 0) {
    z.assign(static_cast<size_t>(2 * np), jwo);
    std::fill(z.begin() + np, z.end(), -jwo);
  } else {
    q = ValuesOf(Z);
    for (TCplxX& r : q) r = (Bw / 2.0L) / r;
    z = SplitRoots(q, Wo);
    // Every zero at infinity of the lowpass becomes the pair ±j·Wo.
    for (int32_t i = nz; i < np; ++i) {
      z.push_back(-jwo);
      z.push_back(jwo);
    }
  }
  StoreComplex(z, Z);
  // Zeros and poles are now equal in number, so K is the response for s → ∞. It is set to 1
  // whatever gain came in.
  K = 1;
}

// ---------------------------------------------------------------------------------------------
// Analog transformations, state-space form

void LpToLpSs(TKal& A, TVec& B, TVec& C, TSample& D, TSample Wo) {
  // Replacing s by s/Wo scales only the state equation; C and D carry over unchanged.
  A.Mul(Wo);
  B.Mul(Wo);
}

void LpToHpSs(TKal& A, TVec& B, TVec& C, TSample& D, TSample Wo) {
  TKalvoTemp<TKal> inv;
  // The terms are worked out from the untouched A, B and C before any of them is replaced. A
  // lowpass with a pole at s = 0 has a singular A, and the call raises.
  const TInverseTerms t = InverseTerms(A, B, C, D, *inv);
  A.Copy(*inv);
  A.Mul(Wo);
  StoreVector(t.InvB, -static_cast<long double>(Wo), B);
  StoreVector(t.CInv, 1, C);
  D = static_cast<TSample>(t.D);
}

void LpToBpSs(TKal& A, TVec& B, TVec& C, TSample& D, TSample Wo, TSample Bw) {
  CheckSizes(A, B, C);
  // Block2 clears A before filling it, so the old matrix is read from this copy. The order
  // doubles, and D needs no change.
  TKalvoTemp<TKal> a;
  a->Copy(A);
  Block2(A, *a, Bw, -static_cast<long double>(Wo), Wo);
  std::vector<long double> b(B.Values(), B.Values() + B.Length()), c(C.Values(), C.Values() + C.Length());
  for (long double& v : b) v *= Bw;
  ExtendWithZeros(B, b);
  ExtendWithZeros(C, c);
}

void LpToBsSs(TKal& A, TVec& B, TVec& C, TSample& D, TSample Wo, TSample Bw) {
  TKalvoTemp<TKal> inv;
  TInverseTerms t = InverseTerms(A, B, C, D, *inv);
  // The two couplings have the opposite signs to those in LpToBpSs, but their product is again
  // −Wo², which is what the poles depend on.
  Block2(A, *inv, Bw, Wo, -static_cast<long double>(Wo));
  for (long double& v : t.InvB) v *= -static_cast<long double>(Bw);
  ExtendWithZeros(B, t.InvB);
  ExtendWithZeros(C, t.CInv);
  D = static_cast<TSample>(t.D);
}

// ---------------------------------------------------------------------------------------------
// Digital transformations

TSample ZpResponseAt(const TVec& Z, const TVec& P, TCplx S) {
  // The real part of the ratio: equal to the ratio of the real parts wherever the response is
  // real, and still defined where both products are imaginary.
  const TCplxX s(S.Re, S.Im);
  return static_cast<TSample>((ProductOf(Z, s) / ProductOf(P, s)).real());
}

TSample ZpGainAt(const TVec& Z, const TVec& P, TSample X) {
  return ZpResponseAt(Z, P, TCplx{X, 0.0f});
}

// Moves the roots only. The old gain no longer fits them, so each caller sets K afresh from a
// point where the wanted response is 1.
void SubstituteAllPass(TVec& Z, TVec& P, const TVec& N, const TVec& D) {
  SubstituteRoots(Z, N, D);
  SubstituteRoots(P, N, D);
}

void DigitalLpToLp(TVec& Z, TVec& P, TSample& K, TSample Wn, TSample Wc) {
  const long double wc = Pi * Wc, w = Pi * Wn;
  // Alpha is 0 when the two edges coincide, and the roots then stay put. Otherwise a root R moves
  // to (R + alpha)/(1 + alpha·R), which leaves zeros at z = −1 where they are.
  const long double alpha = std::sin((wc - w) / 2) / std::sin((wc + w) / 2);
  auto [n, d] = CreateTemps<TVec, TVec>();
  SetPolynomial(*n, {1, -alpha});
  SetPolynomial(*d, {-alpha, 1});
  SubstituteAllPass(Z, P, *n, *d);
  K = 1 / ZpGainAt(Z, P, 1);
}

void DigitalLpToHp(TVec& Z, TVec& P, TSample& K, TSample Wn, TSample Wc) {
  const long double wc = Pi * Wc, w = Pi * Wn;
  // For edges that mirror each other, such as Wc = 0.25 and Wn = 0.75, alpha is 0 and the
  // substitution is plain z → −z: the lowpass is turned round and its unit gain moves from z = 1
  // to z = −1.
  const long double alpha = -std::cos((wc + w) / 2) / std::cos((wc - w) / 2);
  auto [n, d] = CreateTemps<TVec, TVec>();
  SetPolynomial(*n, {-1, -alpha});
  SetPolynomial(*d, {alpha, 1});
  SubstituteAllPass(Z, P, *n, *d);
  K = 1 / ZpGainAt(Z, P, -1);
}

void DigitalLpToBp(TVec& Z, TVec& P, TSample& K, TSample Wn, TSample Bw, TSample Wc) {
  long double f1, f2, a1, a2;
  // Wn and Bw are the geometric mean and width of the unwarped edges, from which the edges
  // themselves are recovered into f1 and f2.
  BandTransform(Wn, Bw, Wc, false, a1, a2, f1, f2);
  auto [n, d] = CreateTemps<TVec, TVec>();
  SetPolynomial(*n, {-1, a1, -a2});
  SetPolynomial(*d, {a2, -a1, 1});
  SubstituteAllPass(Z, P, *n, *d);
  // The band pass has its unit gain where the lowpass had z = 1, and that point is the geometric
  // mean of the warped edges, not of the digital ones. Edges 0.25 and 0.75 give the angle π/2, so
  // K is set at z = j.
  const long double centre = std::sqrt(static_cast<long double>(PreWarp(static_cast<TSample>(f1), 2)) *
                                       PreWarp(static_cast<TSample>(f2), 2));
  const long double w0 = Pi * UnWarp(static_cast<TSample>(centre), 2);
  K = 1 / ZpResponseAt(Z, P, TCplx{static_cast<TSample>(std::cos(w0)), static_cast<TSample>(std::sin(w0))});
}

void DigitalLpToBs(TVec& Z, TVec& P, TSample& K, TSample Wn, TSample Bw, TSample Wc) {
  long double f1, f2, a1, a2;
  BandTransform(Wn, Bw, Wc, true, a1, a2, f1, f2);
  auto [n, d] = CreateTemps<TVec, TVec>();
  // The numerator has the opposite sign to the band-pass one, so z = 1 maps to itself and the gain
  // can be fixed there.
  SetPolynomial(*n, {1, -a1, a2});
  SetPolynomial(*d, {a2, -a1, 1});
  SubstituteAllPass(Z, P, *n, *d);
  K = 1 / ZpGainAt(Z, P, 1);
}

}  // namespace kalvo
