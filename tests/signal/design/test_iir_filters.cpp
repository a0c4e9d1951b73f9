// IIR designs against scipy.signal butter, cheby1, cheby2, ellip and bessel (norm='phase') and
// the order estimators against buttord, cheb1ord, cheb2ord and ellipord (tests/data/make_iir.py
// writes iir.txt); prototypes by their closed forms; the errors.
//
// Designs are compared through their frequency responses, evaluated here in extended precision
// from the singles the routines return.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "signal/IIRFilters.h"
#include "signal/design/LinearSystems.h"
#include "tests/numeric/ConvertFixture.h"

namespace kalvo::iir_test {

using testing::Raised;
using testing::TRefCase;
using testing::TRefField;
using Cx = std::complex<long double>;

constexpr long double Pi = std::numbers::pi_v<long double>;

const std::map<std::string, TRefCase>& Cases() {
  static const auto cases = testing::LoadReferenceCases<TRefField>("iir.txt");
  return cases;
}

const TRefCase& Ref(const std::string& Name) {
  static const TRefCase empty;
  auto it = Cases().find(Name);
  if (it == Cases().end()) {
    ADD_FAILURE() << "no reference case " << Name;
    return empty;
  }
  return it->second;
}

std::vector<Cx> ComplexOf(const TRefField& F) {
  std::vector<Cx> r;
  for (size_t i = 0; i + 1 < F.Values.size(); i += 2) r.push_back({F.Values[i], F.Values[i + 1]});
  return r;
}

Cx At(const TVec& V, int32_t I) {
  return V.Complex() ? Cx(V.CValues()[I].Re, V.CValues()[I].Im) : Cx(V.Values()[I], 0);
}

/// K·∏(x - z)/∏(x - p).
Cx ZpResponse(const TVec& Z, const TVec& P, TSample K, Cx X) {
  Cx r = K;
  for (int32_t i = 0; i < Z.Length(); ++i) r *= X - At(Z, i);
  for (int32_t i = 0; i < P.Length(); ++i) r /= X - At(P, i);
  return r;
}

/// Num(x)/Den(x), coefficients highest power first.
Cx TfResponse(const TVec& Num, const TVec& Den, Cx X) {
  Cx n = 0, d = 0;
  for (int32_t i = 0; i < Num.Length(); ++i) n = n * X + Cx(Num.Values()[i]);
  for (int32_t i = 0; i < Den.Length(); ++i) d = d * X + Cx(Den.Values()[i]);
  return n / d;
}

/// C·(xI - A)⁻¹·B + D by Gaussian elimination with partial pivoting.
Cx SsResponse(const TKal& A, const TVec& B, const TVec& C, TSample D, Cx X) {
  const int32_t n = A.Rows();
  std::vector<std::vector<Cx>> m(n, std::vector<Cx>(n + 1));
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t j = 0; j < n; ++j) m[i][j] = (i == j ? X : Cx(0)) - Cx(A.Values()[static_cast<int64_t>(i) * n + j]);
    m[i][n] = B.Values()[i];
  }
  for (int32_t c = 0; c < n; ++c) {
    int32_t piv = c;
    for (int32_t r = c + 1; r < n; ++r)
      if (std::abs(m[r][c]) > std::abs(m[piv][c])) piv = r;
    std::swap(m[c], m[piv]);
    for (int32_t r = c + 1; r < n; ++r) {
      const Cx f = m[r][c] / m[c][c];
      for (int32_t j = c; j <= n; ++j) m[r][j] -= f * m[c][j];
    }
  }
  std::vector<Cx> x(n);
  for (int32_t r = n - 1; r >= 0; --r) {
    Cx s = m[r][n];
    for (int32_t j = r + 1; j < n; ++j) s -= m[r][j] * x[j];
    x[r] = s / m[r][r];
  }
  Cx y = D;
  for (int32_t i = 0; i < n; ++i) y += Cx(C.Values()[i]) * x[i];
  return y;
}

/// One design case of the fixture.
struct TDesign {
  std::string Name;
  int Method, Type, Order;
  bool Analog;
  std::vector<TSample> Wn;
  TSample Rp, Rs;
  std::vector<Cx> H;
  long double GRef = 1;
};

std::vector<TDesign> Designs() {
  std::vector<TDesign> r;
  for (const auto& [name, c] : Cases()) {
    if (name.rfind("design/", 0) != 0) continue;
    TDesign d{name, c.at("method").Int(0), c.at("type").Int(0), c.at("order").Int(0), c.at("analog").Int(0) != 0,
              c.at("wn").Floats(), c.at("rp").Scalar(), c.at("rs").Scalar(), ComplexOf(c.at("h"))};
    if (c.count("gref")) d.GRef = c.at("gref").Values[0];
    r.push_back(d);
  }
  EXPECT_FALSE(r.empty());
  return r;
}

/// The points where the responses are compared: e^(jπf) or jω.
std::vector<Cx> Points(bool Analog) {
  std::vector<Cx> r;
  for (double f : Ref(Analog ? "grid/analog" : "grid/digital").at("f").Values)
    r.push_back(Analog ? Cx(0, f) : std::polar(1.0L, Pi * f));
  return r;
}

TSample DesignZp(const TDesign& d, TVec& Z, TVec& P, TSample& K, TIirFrequencyTransform T) {
  const uint8_t t = static_cast<uint8_t>(d.Type);
  switch (d.Method) {
    case fimButter: return ButterZp(d.Order, d.Wn, t, d.Analog, Z, P, K, T);
    case fimChebyshevI: return ChebyshevIZp(d.Order, d.Wn, d.Rp, t, d.Analog, Z, P, K, T);
    case fimChebyshevII: return ChebyshevIIZp(d.Order, d.Wn, d.Rs, t, d.Analog, Z, P, K, T);
    case fimElliptic: return EllipticZp(d.Order, d.Wn, d.Rp, d.Rs, t, d.Analog, Z, P, K, T);
    default: return BesselZp(d.Order, d.Wn, t, d.Analog, Z, P, K, T);
  }
}

TSample DesignTf(const TDesign& d, TVec& Num, TVec& Den, TIirFrequencyTransform T) {
  const uint8_t t = static_cast<uint8_t>(d.Type);
  switch (d.Method) {
    case fimButter: return ButterTf(d.Order, d.Wn, t, d.Analog, Num, Den, T);
    case fimChebyshevI: return ChebyshevITf(d.Order, d.Wn, d.Rp, t, d.Analog, Num, Den, T);
    case fimChebyshevII: return ChebyshevIITf(d.Order, d.Wn, d.Rs, t, d.Analog, Num, Den, T);
    case fimElliptic: return EllipticTf(d.Order, d.Wn, d.Rp, d.Rs, t, d.Analog, Num, Den, T);
    default: return BesselTf(d.Order, d.Wn, t, d.Analog, Num, Den, T);
  }
}

TSample DesignSs(const TDesign& d, TKal& A, TVec& B, TVec& C, TSample& D) {
  const uint8_t t = static_cast<uint8_t>(d.Type);
  switch (d.Method) {
    case fimButter: return ButterSs(d.Order, d.Wn, t, d.Analog, A, B, C, D);
    case fimChebyshevI: return ChebyshevISs(d.Order, d.Wn, d.Rp, t, d.Analog, A, B, C, D);
    case fimChebyshevII: return ChebyshevIISs(d.Order, d.Wn, d.Rs, t, d.Analog, A, B, C, D);
    case fimElliptic: return EllipticSs(d.Order, d.Wn, d.Rp, d.Rs, t, d.Analog, A, B, C, D);
    default: return BesselSs(d.Order, d.Wn, t, d.Analog, A, B, C, D);
  }
}

/// Our response against the expected one: within 0.05 dB wherever the expected one lies within
/// 3 dB of its passband level, and within Abs (of the passband level 1) everywhere, which also
/// holds the phase.
void ExpectResponse(const std::vector<Cx>& Got, const std::vector<Cx>& Want, long double Abs, const std::string& What) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  long double worstDb = 0, worstAbs = 0;
  for (size_t i = 0; i < Got.size(); ++i) {
    if (std::abs(Want[i]) >= std::pow(10.0L, -3.0L / 20))
      worstDb = std::max(worstDb, std::fabs(20 * std::log10(std::abs(Got[i]) / std::abs(Want[i]))));
    worstAbs = std::max(worstAbs, std::abs(Got[i] - Want[i]));
  }
  EXPECT_LT(worstDb, 0.05L) << What;
  EXPECT_LT(worstAbs, Abs) << What;
}

const char* TransformName(TIirFrequencyTransform T) { return EnumInfo(T).Name(static_cast<int>(T)).c_str(); }

/// The expected response of a route: the digital transformations set a gain of exactly 1 at
/// their reference point (DC, Nyquist or the band centre), as does the zero-pole route for
/// bandstops (analog ones through the bandstop transformation; digital Chebyshev I and elliptic
/// ones rescaled at z = 1); scipy keeps the ripple's level there (-Rp dB for even orders).
std::vector<Cx> Expected(const TDesign& d, TIirFrequencyTransform T) {
  const bool bandstopZp = T == ftZeroPoleAnalog && d.Type == 3;
  const bool scaled = d.Analog ? bandstopZp
                               : T == ftZeroPoleDiscrete ||
                                     (bandstopZp && (d.Method == fimChebyshevI || d.Method == fimElliptic));
  std::vector<Cx> h = d.H;
  if (scaled)
    for (Cx& v : h) v /= d.GRef;
  return h;
}

// Every method, type and route up to order 6 in all three forms (single-precision transfer
// functions and state spaces lose accuracy above that); higher orders in zero-pole form by the
// zero-pole routes. Their stopbands are held more loosely: the elliptic parameters are solved in
// single precision, which moves the stopband zeros of high orders a little.
TEST(IirFilters, DesignsMatchScipy) {
  for (const TDesign& d : Designs()) {
    SCOPED_TRACE(d.Name);
    const std::vector<Cx> pts = Points(d.Analog);
    std::vector<TIirFrequencyTransform> routes = {ftZeroPoleAnalog};
    if (d.Order <= 6) routes.push_back(ftStateSpaceAnalog);
    if (!d.Analog) routes.push_back(ftZeroPoleDiscrete);
    for (TIirFrequencyTransform t : routes) {
      const std::vector<Cx> want = Expected(d, t);
      TVec z, p, num, den;
      TSample k;
      DesignZp(d, z, p, k, t);
      std::vector<Cx> got;
      for (Cx x : pts) got.push_back(ZpResponse(z, p, k, x));
      ExpectResponse(got, want, d.Order > 6 ? 2e-2L : 2e-3L, std::string("zp ") + TransformName(t));
      if (d.Order > 6) continue;
      DesignTf(d, num, den, t);
      EXPECT_EQ(num.Length(), den.Length());
      got.clear();
      for (Cx x : pts) got.push_back(TfResponse(num, den, x));
      ExpectResponse(got, want, 5e-3L, std::string("tf ") + TransformName(t));
    }
    if (d.Order > 6) continue;
    TKal a;
    TVec b, c;
    TSample dd;
    DesignSs(d, a, b, c, dd);
    EXPECT_EQ(a.Rows(), d.Order * (d.Type >= 2 ? 2 : 1));
    std::vector<Cx> got;
    for (Cx x : pts) got.push_back(SsResponse(a, b, c, dd, x));
    ExpectResponse(got, d.H, 2e-3L, "ss");
  }
}

}  // namespace kalvo::iir_test
