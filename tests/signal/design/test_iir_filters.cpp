// IIR designs against scipy.signal butter, cheby1, cheby2, ellip and bessel (norm='phase') and
// the order estimators against buttord, cheb1ord, cheb2ord and ellipord (tests/data/make_iir.py
// writes iir.txt); prototypes by their closed forms; the errors.
//
// Designs are compared through their frequency responses, evaluated here in extended precision
// from the singles the routines return.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/support/SystemResponse.h"

namespace kalvo::iir_test {

using testing::Raised;
using testing::TRefCase;
using testing::TRefField;
using Cx = std::complex<double>;

constexpr double Pi = std::numbers::pi;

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

Cx At(const TVec& V, int32_t I) { return testing::ElementsOf(V).at(static_cast<size_t>(I)); }

/// K·∏(x - z)/∏(x - p).
Cx ZpResponse(const TVec& Z, const TVec& P, TSample K, Cx X) { return testing::ZpkAt(Z, P, K, {X})[0]; }

/// Num(x)/Den(x), coefficients highest power first.
Cx TfResponse(const TVec& Num, const TVec& Den, Cx X) {
  Cx n = 0, d = 0;
  for (int32_t i = 0; i < Num.Length(); ++i) n = n * X + Cx(Num.Values()[i]);
  for (int32_t i = 0; i < Den.Length(); ++i) d = d * X + Cx(Den.Values()[i]);
  return n / d;
}

/// One design case of the fixture.
struct TDesign {
  std::string Name;
  int Method, Type, Order;
  bool Analog;
  std::vector<TSample> Wn;
  TSample Rp, Rs;
  std::vector<Cx> H;
  double GRef = 1;
};

std::vector<TDesign> Designs() {
  std::vector<TDesign> r;
  for (const auto& [name, ref] : testing::CasesWithPrefix(Cases(), "design")) {
    const TRefCase& c = *ref;
    TDesign d{name, c.at("method").Int(0), c.at("type").Int(0), c.at("order").Int(0), c.at("analog").Int(0) != 0,
              c.at("wn").Floats(), c.at("rp").Scalar(), c.at("rs").Scalar(), ComplexOf(c.at("h"))};
    if (c.count("gref")) d.GRef = c.at("gref").Values[0];
    r.push_back(d);
  }
  return r;
}

/// The points where the responses are compared: e^(jπf) or jω.
std::vector<Cx> Points(bool Analog) {
  std::vector<Cx> r;
  for (double f : Ref(Analog ? "grid/analog" : "grid/digital").at("f").Values)
    r.push_back(Analog ? Cx(0, f) : std::polar(1.0, Pi * f));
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

/// Our response against the expected one: within Db dB wherever the expected one lies within
/// 3 dB of its passband level, and within Abs (of the passband level 1) everywhere, which also
/// holds the phase.
void ExpectResponse(const std::vector<Cx>& Got, const std::vector<Cx>& Want, double Abs, const std::string& What,
                    double Db = 0.05) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  double worstDb = 0, worstAbs = 0;
  for (size_t i = 0; i < Got.size(); ++i) {
    if (std::abs(Want[i]) >= std::pow(10.0, -3.0 / 20))
      worstDb = std::max(worstDb, std::fabs(20 * std::log10(std::abs(Got[i]) / std::abs(Want[i]))));
    worstAbs = std::max(worstAbs, std::abs(Got[i] - Want[i]));
  }
  EXPECT_LT(worstDb, Db) << What;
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
      ExpectResponse(got, want, d.Order > 6 ? 2e-2 : 2e-3, std::string("zp ") + TransformName(t));
      if (d.Order > 6) continue;
      DesignTf(d, num, den, t);
      EXPECT_EQ(num.Length(), den.Length());
      got.clear();
      for (Cx x : pts) got.push_back(TfResponse(num, den, x));
      // Single-precision coefficients of a polynomial of degree 12 (a band design of order 6)
      // move the response of an elliptic band, whose poles lie closest to the unit circle, by up
      // to a tenth of a dB; the zero-pole form above, which the filter runs, holds 2e-3.
      const bool degree12 = d.Order == 6 && d.Type >= 2;
      ExpectResponse(got, want, degree12 ? 2e-2 : 5e-3, std::string("tf ") + TransformName(t), degree12 ? 0.15 : 0.05);
    }
    if (d.Order > 6) continue;
    TKal a;
    TVec b, c;
    TSample dd;
    DesignSs(d, a, b, c, dd);
    EXPECT_EQ(a.Rows(), d.Order * (d.Type >= 2 ? 2 : 1));
    ExpectResponse(testing::SsAt(a, b, c, dd, pts), d.H, 2e-3, "ss");
  }
}

}  // namespace kalvo::iir_test

namespace kalvo::iir_test {

/// Magnitude in dB of the Butterworth filter of order N with natural frequencies Wn at the
/// frequency F, through the equivalent analog lowpass of cutoff 1 (digital: pre-warped).
double ButterDb(int Type, int N, const std::vector<TSample>& Wn, double F, bool Analog) {
  auto warp = [&](double f) { return Analog ? f : std::tan(Pi * f / 2); };
  const double u = warp(F), u1 = warp(Wn[0]), u2 = Wn.size() > 1 ? warp(Wn[1]) : 0;
  double omega;
  switch (Type) {
    case 0: omega = u / u1; break;
    case 1: omega = u1 / u; break;
    case 2: omega = std::fabs((u * u - u1 * u2) / (u * (u2 - u1))); break;
    default: omega = std::fabs(u * (u2 - u1) / (u * u - u1 * u2)); break;
  }
  return -10 * std::log10(1 + std::pow(omega, 2.0 * N));
}

// Orders equal scipy's for every family and type. Chebyshev I and elliptic designs take the
// passband edges as natural frequencies, Chebyshev II its own, as scipy does. The Butterworth
// natural frequencies put the tighter stopband edge at exactly -Rs (scipy puts the passband
// edge at -Rp instead): the design meets both bands, and the stopband exactly.
TEST(IirFilters, OrdersMatchScipy) {
  using TOrderFn = int32_t (*)(std::span<const TSample>, uint8_t, TSample, TSample, std::span<TSample>, bool);
  const TOrderFn fns[] = {ButterOrder, ChebyshevIOrder, ChebyshevIIOrder, EllipticOrder};
  for (const auto& [name, ref] : testing::CasesWithPrefix(Cases(), "order")) {
    SCOPED_TRACE(name);
    const TRefCase& c = *ref;
    const int family = name[6] - '0', type = name[8] - '0';
    const std::vector<TSample> edges = c.at("edges").Floats();
    const bool analog = c.at("analog").Int(0) != 0;
    const TSample rp = c.at("gpass").Scalar(), rs = c.at("gstop").Scalar();
    std::vector<TSample> wn(type >= 2 ? 2 : 1);
    const int32_t n = fns[family](edges, static_cast<uint8_t>(type), rp, rs, wn, analog);
    EXPECT_EQ(n, c.at("n").Int(0));
    const std::vector<double>& want = c.at("wn").Values;
    ASSERT_EQ(wn.size(), want.size());
    if (family != 0) {
      // A bandstop's passband edges are moved to the flat minimum of its order by a
      // single-precision search, good to about the square root of the single epsilon.
      const double tol = type == 3 ? 1e-3 : 2e-5;
      for (size_t i = 0; i < wn.size(); ++i) EXPECT_NEAR(wn[i], want[i], tol * std::max(1.0, want[i])) << i;
      continue;
    }
    // Passband edges, then stopband edges, as the bands lie.
    std::vector<TSample> pass, stop;
    switch (type) {
      case 0: pass = {edges[0]}, stop = {edges[1]}; break;
      case 1: pass = {edges[1]}, stop = {edges[0]}; break;
      case 2: pass = {edges[1], edges[2]}, stop = {edges[0], edges[3]}; break;
      default: pass = {edges[0], edges[3]}, stop = {edges[1], edges[2]}; break;
    }
    double tightest = -1e9;
    for (TSample f : pass) EXPECT_GE(ButterDb(type, n, wn, f, analog), -rp - 1e-3) << f;
    for (TSample f : stop) {
      const double db = ButterDb(type, n, wn, f, analog);
      EXPECT_LE(db, -rs + 1e-3) << f;
      tightest = std::max(tightest, db);
    }
    EXPECT_NEAR(tightest, -rs, 0.01);
  }
}

// Specifications whose ripple ratio k1² lies near or below the single-precision epsilon: the
// order, the natural frequencies and the zeros of scipy's ellipord/ellip, and a stopband that
// holds the attenuation asked for.
TEST(IirFilters, EllipticDesignsWithTinyRippleRatio) {
  for (const auto& [name, ref] : testing::CasesWithPrefix(Cases(), "ellip")) {
    SCOPED_TRACE(name);
    const TRefCase& c = *ref;
    const int type = c.at("type").Int(0);
    const std::vector<TSample> edges = c.at("edges").Floats();
    const TSample rp = c.at("rp").Scalar(), rs = c.at("rs").Scalar();
    std::vector<TSample> wn(type >= 2 ? 2 : 1);
    const int32_t n = EllipticOrder(edges, static_cast<uint8_t>(type), rp, rs, wn, false);
    ASSERT_EQ(n, c.at("n").Int(0));
    for (size_t i = 0; i < wn.size(); ++i) EXPECT_NEAR(wn[i], c.at("wn").Values[i], 1e-6);
    TVec z, p;
    TSample k;
    EllipticZp(n, wn, rp, rs, static_cast<uint8_t>(type), false, z, p, k, ftZeroPoleAnalog);
    // Zeros on the unit circle: compare their angles.
    std::vector<double> got, want;
    for (int32_t i = 0; i < z.Length(); ++i) got.push_back(std::arg(At(z, i)));
    for (const Cx& w : ComplexOf(c.at("z"))) want.push_back(std::arg(w));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 2e-4 * std::fabs(want[i])) << i;
    // The stopband (beyond the stopband edges) holds Rs within a hundredth of a dB.
    std::vector<std::pair<double, double>> stop;
    if (type == 0) stop = {{edges[1], 1}};
    else stop = {{0, edges[0]}, {edges[3], 1}};
    double worst = -1e9;
    for (auto [lo, hi] : stop)
      for (int i = 0; i <= 2000; ++i) {
        const double f = lo + (hi - lo) * i / 2000;
        worst = std::max(worst, 20 * std::log10(std::abs(ZpResponse(z, p, k, std::polar(1.0, Pi * f)))));
      }
    EXPECT_LE(worst, -rs + 0.01);
  }
}

/// Complex values of interleaved real and imaginary parts, in double precision.
std::vector<Cx> DoublesOf(const TRefField& F) {
  std::vector<Cx> r;
  for (size_t i = 0; i + 1 < F.Values.size(); i += 2) r.push_back({F.Values[i], F.Values[i + 1]});
  return r;
}

/// Each value rounded to single precision, as a design that is exact up to its result holds it.
std::vector<Cx> RoundedToSingle(const std::vector<Cx>& V) {
  std::vector<Cx> r;
  for (const Cx& v : V) r.push_back({double(float(v.real())), double(float(v.imag()))});
  return r;
}

/// Polynomial (highest power first) at X.
Cx PolyAt(const std::vector<double>& C, Cx X) {
  Cx v = 0;
  for (double c : C) v = v * X + c;
  return v;
}

/// What a response shows of a template: the spread of the pass band and the distance from the
/// pass-band maximum down to the stop-band maximum (dB), and the largest deviation from a
/// reference response in each band: relative in the pass band, absolute in the stop band.
struct TTemplateFit {
  double Ripple = 0, Attenuation = 0, PassDeviation = 0, StopDeviation = 0;
};

TTemplateFit FitOf(const std::vector<Cx>& H, const std::vector<Cx>& Ref, const std::vector<bool>& Pass,
                   const std::vector<bool>& Stop) {
  double passMax = -1e9, passMin = 1e9, stopMax = -1e9;
  TTemplateFit f;
  for (size_t i = 0; i < H.size(); ++i) {
    const double db = 20 * std::log10(std::abs(H[i]));
    if (Pass[i]) {
      passMax = std::max(passMax, db);
      passMin = std::min(passMin, db);
      f.PassDeviation = std::max(f.PassDeviation, std::abs(H[i] - Ref[i]) / std::abs(Ref[i]));
    }
    if (Stop[i]) {
      stopMax = std::max(stopMax, db);
      f.StopDeviation = std::max(f.StopDeviation, std::abs(H[i] - Ref[i]));
    }
  }
  f.Ripple = passMax - passMin;
  f.Attenuation = passMax - stopMax;
  return f;
}

// Three templates designed at the order and natural frequencies of ellipord, against scipy's
// ellip (make_elliptic_templates.py). The rounding model is scipy's design with its zeros,
// poles and gain (or its coefficients) rounded to single precision: the filter meets its
// template as closely as that model does, and lies as close to scipy's response as the model,
// by every route of the zero-pole form and in the transfer-function form.
TEST(IirFilters, EllipticDesignsMeetTheirTemplates) {
  static const auto cases = testing::LoadReferenceCases<TRefField>("elliptic_templates.txt");
  std::vector<Cx> grid;
  for (int i = 0; i <= 20000; ++i) grid.push_back(std::polar(1.0, Pi * i / 20000));
  for (const auto& [name, ref] : testing::CasesWithPrefix(cases, "template")) {
    SCOPED_TRACE(name);
    const TRefCase& c = *ref;
    const int type = c.at("type").Int(0);
    const std::vector<TSample> edges = c.at("edges").Floats(), wn = c.at("wn").Floats();
    const TSample rp = c.at("rp").Scalar(), rs = c.at("rs").Scalar();
    std::vector<TSample> estimated(wn.size());
    const int32_t n = EllipticOrder(edges, static_cast<uint8_t>(type), rp, rs, estimated, false);
    ASSERT_EQ(n, c.at("n").Int(0));
    for (size_t i = 0; i < wn.size(); ++i) EXPECT_NEAR(estimated[i], wn[i], 1e-6);

    std::vector<bool> pass, stop;
    for (int i = 0; i <= 20000; ++i) {
      const double f = i / 20000.0;
      pass.push_back(type == 0 ? f <= edges[0] : f >= edges[1] && f <= edges[2]);
      stop.push_back(type == 0 ? f >= edges[1] : f <= edges[0] || f >= edges[3]);
    }
    const std::vector<Cx> z = DoublesOf(c.at("z")), p = DoublesOf(c.at("p"));
    const double k = c.at("k").Values[0];
    const std::vector<Cx> want = testing::ZpkAt(z, p, k, grid);
    const TTemplateFit model =
        FitOf(testing::ZpkAt(RoundedToSingle(z), RoundedToSingle(p), double(float(k)), grid), want, pass, stop);
    EXPECT_NEAR(c.at("ripple").Values[0], rp, 1e-6);
    EXPECT_NEAR(c.at("attenuation").Values[0], rs, 1e-6);
    // What the model misses the template by, or a millionth of a dB where it meets it.
    const double rippleSlack = std::max(model.Ripple - rp, 1e-6), attSlack = std::max(rs - model.Attenuation, 1e-6);

    for (TIirFrequencyTransform t : {ftStateSpaceAnalog, ftZeroPoleAnalog, ftZeroPoleDiscrete}) {
      SCOPED_TRACE(TransformName(t));
      TVec zs, ps;
      TSample ks;
      EllipticZp(n, wn, rp, rs, static_cast<uint8_t>(type), false, zs, ps, ks, t);
      // The discrete route sets its own gain (1 at z = 1 for a lowpass, at the band centre for a
      // bandpass): its response is compared for shape, at scipy's gain.
      const double scale = t == ftZeroPoleDiscrete ? k / ks : 1;
      const TTemplateFit got = FitOf(testing::ZpkAt(zs, ps, ks * scale, grid), want, pass, stop);
      EXPECT_LE(got.Ripple, rp + 2 * rippleSlack);
      EXPECT_GE(got.Attenuation, rs - 2 * attSlack);
      EXPECT_LE(got.PassDeviation, 2 * model.PassDeviation);
      EXPECT_LE(got.StopDeviation, 2 * model.StopDeviation);
    }

    // The transfer function against scipy's coefficients rounded to single precision.
    TVec num, den;
    EllipticTf(n, wn, rp, rs, static_cast<uint8_t>(type), false, num, den, ftZeroPoleAnalog);
    std::vector<double> b = c.at("b").Values, a = c.at("a").Values;
    for (double& v : b) v = float(v);
    for (double& v : a) v = float(v);
    std::vector<Cx> tfModel, tf;
    for (const Cx& x : grid) {
      tfModel.push_back(PolyAt(b, x) / PolyAt(a, x));
      tf.push_back(TfResponse(num, den, x));
    }
    const TTemplateFit tfGot = FitOf(tf, want, pass, stop), tfRounded = FitOf(tfModel, want, pass, stop);
    EXPECT_LE(tfGot.PassDeviation, 2 * tfRounded.PassDeviation);
    EXPECT_LE(tfGot.StopDeviation, 2 * tfRounded.StopDeviation);
  }
}

// 0-1 kHz pass 1 dB, 1.5-24 kHz stop 60 dB at 48 kHz: the estimated elliptic design is within
// 0.1 dB of scipy's ellip(*ellipord(...)) in the passband.
TEST(IirFilters, EllipticAcceptanceTemplate) {
  const TRefCase& c = Ref("accept/ellip");
  std::vector<TSample> wn(1);
  const int32_t n = EllipticOrder(std::vector<TSample>{1000.0f / 24000, 1500.0f / 24000}, 0, 1, 60, wn, false);
  EXPECT_EQ(n, c.at("order").Int(0));
  EXPECT_NEAR(wn[0], c.at("wn").Values[0], 1e-6);
  TVec z, p;
  TSample k;
  EllipticZp(n, wn, 1, 60, 0, false, z, p, k, ftZeroPoleAnalog);
  const std::vector<Cx> want = ComplexOf(c.at("h"));
  const std::vector<Cx> pts = Points(false);
  int passband = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (std::abs(want[i]) < std::pow(10.0, -1.01 / 20)) continue;
    ++passband;
    EXPECT_NEAR(20 * std::log10(std::abs(ZpResponse(z, p, k, pts[i]))), 20 * std::log10(std::abs(want[i])), 0.1) << i;
  }
  EXPECT_GT(passband, 0);
}

}  // namespace kalvo::iir_test

namespace kalvo::iir_test {

double AbsProduct(const TVec& V) {
  double r = 1;
  for (int32_t i = 0; i < V.Length(); ++i) r *= std::abs(At(V, i));
  return r;
}

int CountReal(const TVec& V) {
  int r = 0;
  for (int32_t i = 0; i < V.Length(); ++i) r += At(V, i).imag() == 0;
  return r;
}

// Prototypes by their closed forms.
TEST(IirFilters, Prototypes) {
  TVec z, p;
  TSample k;
  ButterPrototype(1, z, p, k);
  EXPECT_EQ(z.Length(), 0);
  ASSERT_EQ(p.Length(), 1);
  EXPECT_EQ(At(p, 0), Cx(-1));
  EXPECT_EQ(k, 1);
  ButterPrototype(3, z, p, k);
  ASSERT_EQ(p.Length(), 3);
  EXPECT_EQ(At(p, 2), Cx(-1));
  EXPECT_NEAR(At(p, 0).real(), -0.5, 1e-6);
  EXPECT_NEAR(std::fabs(At(p, 0).imag()), std::sqrt(3.0) / 2, 1e-6);
  EXPECT_EQ(At(p, 1), std::conj(At(p, 0)));
  EXPECT_NEAR(k, 1, 1e-6);

  for (int n : {3, 4}) {
    ChebyshevIPrototype(n, z, p, 1, k);
    const double eps2 = std::pow(10.0, 0.1) - 1;
    EXPECT_NEAR(k, AbsProduct(p) / (n % 2 == 0 ? std::sqrt(1 + eps2) : 1), 1e-6) << n;
  }

  // Odd elliptic orders: one real pole and (N-1)/2 pairs of poles and of zeros; even orders
  // N/2 pairs of each.
  for (int n : {2, 4, 5, 7}) {
    EllipticPrototype(n, z, p, 1, 40, k);
    EXPECT_EQ(p.Length(), n);
    EXPECT_EQ(z.Length(), n % 2 == 1 ? n - 1 : n);
    EXPECT_EQ(CountReal(p), n % 2);
    EXPECT_EQ(CountReal(z), 0);
    for (int32_t i = 0; i < z.Length(); ++i) EXPECT_NEAR(At(z, i).real(), 0, 1e-6);
  }

  // Bessel of order 3: the roots of s³ + 6s² + 15s + 15 divided by 15^(1/3).
  BesselPrototype(3, z, p, k);
  ASSERT_EQ(p.Length(), 3);
  EXPECT_EQ(k, 1);
  for (int32_t i = 0; i < 3; ++i) {
    const Cx s = At(p, i) * std::cbrt(15.0);
    EXPECT_LT(std::abs(((s + 6.0) * s + 15.0) * s + 15.0), 1e-4) << i;
  }
  EXPECT_NEAR(AbsProduct(p), 1, 1e-6);
}

// Closed properties of the digital routes.
TEST(IirFilters, DigitalRoutes) {
  TVec z, p, z2, p2;
  TSample k, k2;
  const std::vector<TSample> lp = {0.3f}, band = {0.2f, 0.5f};
  // Butterworth lowpass: N zeros at -1 and unit gain at z = 1.
  ButterZp(5, lp, 0, false, z, p, k, ftZeroPoleAnalog);
  ASSERT_EQ(z.Length(), 5);
  for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(std::abs(At(z, i) + 1.0), 0, 1e-6) << i;
  EXPECT_NEAR(std::abs(ZpResponse(z, p, k, 1)), 1, 1e-5);
  // Chebyshev I and elliptic bandstops of even order: gain exactly 1 at z = 1.
  ChebyshevIZp(4, band, 1, 3, false, z, p, k, ftZeroPoleAnalog);
  EXPECT_NEAR(ZpResponse(z, p, k, 1).real(), 1, 1e-6);
  EllipticZp(4, band, 1, 40, 3, false, z, p, k, ftZeroPoleAnalog);
  EXPECT_NEAR(ZpResponse(z, p, k, 1).real(), 1, 1e-6);
  // The discrete route designs a digital Butterworth filter even when asked for an analog one.
  ButterZp(4, lp, 0, true, z, p, k, ftZeroPoleDiscrete);
  ButterZp(4, lp, 0, false, z2, p2, k2, ftZeroPoleDiscrete);
  for (double f : {0.1, 0.3, 0.6}) {
    const Cx x = std::polar(1.0, Pi * f);
    EXPECT_NEAR(std::abs(ZpResponse(z, p, k, x) - ZpResponse(z2, p2, k2, x)), 0, 1e-6) << f;
  }
  // The state-space route gives the all-pole families their exact zeros.
  ChebyshevIZp(3, band, 1, 2, false, z, p, k, ftStateSpaceAnalog);
  ASSERT_EQ(z.Length(), 6);
  EXPECT_EQ(At(z, 0), Cx(1));
  EXPECT_EQ(At(z, 5), Cx(-1));
}

// The messages of the designs and estimators.
TEST(IirFilters, Errors) {
  TVec z, p, num, den, b, c;
  TKal a;
  TSample k, d;
  std::vector<TSample> wn1(1), wn2(2);
  const std::vector<TSample> lp = {0.3f}, band = {0.2f, 0.5f}, three = {0.1f, 0.2f, 0.5f};
  struct TCase {
    std::function<void()> Call;
    std::string Message;
  } const cases[] = {
      {[&] { EllipticPrototype(0, z, p, 1, 40, k); }, "not (1 < Order < MaxIirOrder)"},
      {[&] { EllipticPrototype(51, z, p, 1, 40, k); }, "not (1 < Order < MaxIirOrder)"},
      {[&] { EllipticPrototype(4, z, p, 50, 40, k); }, "Ripple out of range!"},
      {[&] { BesselPrototype(0, z, p, k); }, "TVec.Length can not be smaller than zero!"},
      {[&] { ChebyshevISs(51, lp, 1, 0, false, a, b, c, d); }, "Order > MaxIirOrder"},
      {[&] { EllipticSs(51, lp, 1, 40, 0, false, a, b, c, d); }, "Order > MaxIirOrder"},
      {[&] { ChebyshevIISs(4, three, 40, 2, false, a, b, c, d); }, "CutoffFreq.Length > 2"},
      {[&] { ChebyshevIZp(4, lp, 1, 0, true, z, p, k, ftZeroPoleDiscrete); }, "Analog not supported with ftZeroPoleDiscrete"},
      {[&] { EllipticTf(4, lp, 1, 40, 0, true, num, den, ftZeroPoleDiscrete); }, "Analog not supported with ftZeroPoleDiscrete"},
      {[&] { ButterTf(4, band, 0, false, num, den, ftZeroPoleAnalog); }, "(Length(CutoffFreq) <> 1)"},
      {[&] { BesselZp(4, lp, 2, false, z, p, k, ftZeroPoleDiscrete); }, "(Length(CutoffFreq) <> 2)"},
      {[&] { ButterOrder(std::vector<TSample>{0.2f, 0.3f}, 0, 1, 40, wn2, false); },
       "(Length(CuttoffFreq)*2) <> Length(BEdges)"},
      {[&] { ChebyshevIIOrder(std::vector<TSample>{0.2f, 0.3f}, 0, 1, 40, wn2, false); },
       "(Length(CuttoffFreq) div 2) <> Length(BEdges)"},
      {[&] { EllipticOrder(std::vector<TSample>{0.1f, 0.2f, 0.3f, 0.4f}, 0, 1, 40, wn2, false); }, "Length(Src) <> 2"},
      {[&] { ChebyshevIOrder(std::vector<TSample>{0.2f, 0.3f}, 2, 1, 40, wn1, false); }, "Length(Src) <> 4"},
      {[&] { EllipticOrder(std::vector<TSample>{0.2f, 0.2f}, 0, 1, 40, wn1, false); }, "Order = Inf"},
  };
  for (const TCase& t : cases) EXPECT_EQ(Raised(t.Call).Message, t.Message);
  // Edges that admit no finite order give 0 (which the filter component refuses).
  EXPECT_EQ(ButterOrder(std::vector<TSample>{0.2f, 0.2f}, 0, 1, 40, wn1, false), 0);
  EXPECT_EQ(ChebyshevIOrder(std::vector<TSample>{0.3f, 0.2f}, 0, 1, 40, wn1, false), 0);
}

}  // namespace kalvo::iir_test
