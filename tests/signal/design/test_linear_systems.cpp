// Linear-system conversions and frequency transformations against scipy.signal
// (tests/data/make_linsys.py writes linsys.txt), plus the closed cases and the errors.
//
// Where a routine may choose its own ordering or state basis, results are compared through their
// frequency responses, evaluated here in double from the singles the routine returned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <numbers>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "numeric/KalMath.h"
#include "signal/design/LinearSystems.h"
#include "tests/numeric/ConvertFixture.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/support/RootSets.h"
#include "tests/support/SystemResponse.h"

namespace kalvo::linsys_test {

using testing::Load;
using testing::Raised;
using testing::TRefCase;
using testing::TRefField;
using testing::SsAt;
using testing::ZpkAt;
using Cd = std::complex<double>;
using CdVec = std::vector<Cd>;

const std::map<std::string, TRefCase>& Cases() {
  static const auto cases = testing::LoadReferenceCases<TRefField>("linsys.txt");
  return cases;
}

const TRefCase& Ref(const std::string& Name) {
  auto it = Cases().find(Name);
  if (it == Cases().end()) {
    ADD_FAILURE() << "no reference case " << Name;
    static const TRefCase empty;
    return empty;
  }
  return it->second;
}

/// The names of the cases "<Prefix>/<name>", by name.
std::vector<std::string> Names(const std::string& Prefix) {
  std::vector<std::string> r;
  for (const auto& [name, c] : Cases())
    if (name.rfind(Prefix + "/", 0) == 0) r.push_back(name.substr(Prefix.size() + 1));
  EXPECT_FALSE(r.empty()) << "no cases " << Prefix;
  return r;
}

const TRefField& Field(const TRefCase& C, const std::string& Name) {
  static const TRefField none;
  auto it = C.find(Name);
  if (it == C.end()) {
    ADD_FAILURE() << "no field " << Name;
    return none;
  }
  return it->second;
}

double Scalar(const TRefCase& C, const std::string& Name) { return Field(C, Name).Values.at(0); }

/// Complex values of a field: complex pairs (c) or interleaved doubles (d).
CdVec Cplx(const TRefField& F) {
  CdVec r;
  for (size_t i = 0; i + 1 < F.Values.size(); i += 2) r.emplace_back(F.Values[i], F.Values[i + 1]);
  return r;
}

/// The elements of V as complex numbers.
CdVec Roots(const TVec& V) { return testing::ElementsOf(V); }

/// The singles of a real vector.
std::vector<double> Reals(const TVec& V) {
  EXPECT_FALSE(V.Complex());
  return {V.Values(), V.Values() + V.Length()};
}

CdVec JOmega(const std::vector<double>& W) {
  CdVec s;
  for (double w : W) s.emplace_back(0, w);
  return s;
}

CdVec UnitCircle(const std::vector<double>& W) {
  CdVec z;
  for (double w : W) z.push_back(std::polar(1.0, w));
  return z;
}

/// Every point within Tol·max(|ref|, Floor·max|ref|) of the reference: relative where the
/// response is large, absolute (relative to the peak) near its zeros.
void ExpectResponse(const CdVec& Got, const CdVec& Want, double Tol, double Floor, const std::string& What) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  double peak = 0;
  for (const Cd& w : Want) peak = std::max(peak, std::abs(w));
  for (size_t i = 0; i < Got.size(); ++i) {
    const double err = std::abs(Got[i] - Want[i]);
    EXPECT_LE(err, Tol * std::max(std::abs(Want[i]), Floor * peak))
        << What << " at point " << i << ": got " << Got[i] << " want " << Want[i];
  }
}

/// The same multiset: each wanted value matched with the nearest computed one not matched yet,
/// within Tol·max(1, |want|).
void ExpectSameSet(const CdVec& Got, const CdVec& Want, double Tol, const std::string& What) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  const std::vector<size_t> match = testing::NearestMatch(Got, Want);
  for (size_t k = 0; k < Want.size(); ++k) {
    const Cd& w = Want[k];
    const Cd& got = Got[match[k]];
    EXPECT_LE(std::abs(got - w), Tol * std::max(1.0, std::abs(w))) << What << ": " << w << " got " << got;
  }
}

/// Element by element, within Tol·max(1, |want|).
void ExpectSameList(const CdVec& Got, const CdVec& Want, double Tol, const std::string& What) {
  ASSERT_EQ(Got.size(), Want.size()) << What;
  for (size_t i = 0; i < Got.size(); ++i)
    EXPECT_LE(std::abs(Got[i] - Want[i]), Tol * std::max(1.0, std::abs(Want[i])))
        << What << " [" << i << "]: got " << Got[i] << " want " << Want[i];
}

void ExpectRelNear(double Got, double Want, double Tol, const std::string& What) {
  EXPECT_LE(std::fabs(Got - Want), Tol * std::fabs(Want)) << What << ": got " << Got << " want " << Want;
}

/// Zeros, poles and gain of a case (z, p, k).
struct TZpk {
  TVec Z, P;
  TSample K = 0;
  explicit TZpk(const TRefCase& R) {
    Load(Z, Field(R, "z"));
    Load(P, Field(R, "p"));
    K = static_cast<TSample>(Scalar(R, "k"));
  }
};

/// The state space of a system case (scipy's controller form, rounded to singles).
struct TSs {
  TKal A;
  TVec B, C;
  TSample D = 0;
  explicit TSs(const TRefCase& R) {
    Load(B, Field(R, "b"));
    Load(C, Field(R, "c"));
    const TSingleArray a = Field(R, "a").Floats();
    A.SetIt(B.Length(), B.Length(), false, std::span<const TSample>(a.data(), a.size()));
    D = static_cast<TSample>(Scalar(R, "d"));
  }
};

/// The message and class of a failure: a plain Exception or an EKalvoException, as named.
void ExpectFailure(const std::function<void()>& F, const std::string& Message, const std::type_info& Class) {
  const testing::TRaised r = Raised(F);
  EXPECT_EQ(r.Message, Message);
  ASSERT_NE(r.Type, nullptr) << Message;
  EXPECT_TRUE(*r.Type == Class) << Message << ": raised " << r.Type->name() << ", want " << Class.name();
}

// Tolerances. Responses: the routines work in single precision, so about 1e-4 relative where
// the response is large, at least 2e-6 of its peak near zeros (Tol 1e-4, Floor 0.02). Roots
// from direct formulas: some tens of units of single rounding. Roots from eigenvalues: 1e-4.
constexpr double RespTol = 1e-4, RespFloor = 0.02, FormulaTol = 2e-6, EigTol = 1e-4;

class LinearSystems : public testing::KalvoCacheTest {};

TEST_F(LinearSystems, PreWarpAndUnWarp) {
  EXPECT_FLOAT_EQ(PreWarp(0.5f, 2), 4.0f);
  EXPECT_FLOAT_EQ(UnWarp(4, 2), 0.5f);
  EXPECT_FLOAT_EQ(UnWarp(1, 2), static_cast<float>(2 / std::numbers::pi * std::atan(0.25)));
  EXPECT_FLOAT_EQ(PreWarp(0.25f, 48000), static_cast<float>(96000 * std::tan(std::numbers::pi / 8)));
  EXPECT_NEAR(UnWarp(PreWarp(0.7f, 8), 8), 0.7f, 2e-7);
}

TEST_F(LinearSystems, ZpToTfMatchesScipy) {
  for (const std::string& name : Names("sys")) {
    const TRefCase& r = Ref("sys/" + name);
    TZpk s(r);
    TVec num, den;
    ZpToTf(s.Z, s.P, s.K, num, den);
    const std::vector<double>& wantNum = Field(r, "num").Values;
    const std::vector<double>& wantDen = Field(r, "den").Values;
    const std::vector<double> gotNum = Reals(num), gotDen = Reals(den);
    ASSERT_EQ(gotNum.size(), wantNum.size()) << name;
    ASSERT_EQ(gotDen.size(), wantDen.size()) << name;
    double numPeak = 0, denPeak = 0;
    for (size_t i = 0; i < wantNum.size(); ++i) {
      numPeak = std::max(numPeak, std::fabs(wantNum[i]));
      denPeak = std::max(denPeak, std::fabs(wantDen[i]));
    }
    for (size_t i = 0; i < wantNum.size(); ++i) {
      EXPECT_NEAR(gotNum[i], wantNum[i], 1e-6 * numPeak) << name << " num[" << i << "]";
      EXPECT_NEAR(gotDen[i], wantDen[i], 1e-6 * denPeak) << name << " den[" << i << "]";
    }
  }
  // No zeros: the numerator is K in the last place.
  TVec z, p, num, den;
  z.Size(0, true);
  p.SetIt({TCplx{-1, 0}, TCplx{-2, 0}});
  ZpToTf(z, p, 3, num, den);
  EXPECT_EQ(Reals(den), (std::vector<double>{1, 3, 2}));
  EXPECT_EQ(Reals(num), (std::vector<double>{0, 0, 3}));
}

TEST_F(LinearSystems, ZpToSsHasTheResponseOfTheSystem) {
  for (const std::string& name : Names("sys")) {
    const TRefCase& r = Ref("sys/" + name);
    TZpk s(r);
    TKal a;
    TVec b, c;
    TSample d = -7;
    ZpToSs(s.Z, s.P, s.K, a, b, c, d);
    ASSERT_EQ(a.Rows(), s.P.Length()) << name;
    ExpectResponse(SsAt(a, b, c, d, JOmega(Field(r, "w").Values)), Cplx(Field(r, "h")), RespTol, RespFloor,
                   "ZpToSs " + name);
  }
  // One real pole at -1, gain 2.
  TVec z, p, b, c;
  TKal a;
  TSample d = -7;
  z.Size(0, true);
  p.SetIt({TCplx{-1, 0}});
  ZpToSs(z, p, 2, a, b, c, d);
  ASSERT_EQ(a.Rows(), 1);
  ASSERT_EQ(a.Cols(), 1);
  EXPECT_EQ(*a.RealPtr(0, 0), -1.0f);
  EXPECT_EQ(Reals(b), (std::vector<double>{1}));
  EXPECT_EQ(Reals(c), (std::vector<double>{2}));
  EXPECT_EQ(d, 0.0f);
}

TEST_F(LinearSystems, TfToSsHasTheResponseOfTheSystem) {
  for (const std::string& name : Names("sys")) {
    const TRefCase& r = Ref("sys/" + name);
    TVec num, den, b, c;
    num.CopyFromArray(Field(r, "num").Floats());
    den.CopyFromArray(Field(r, "den").Floats());
    TKal a;
    TSample d = -7;
    TfToSs(num, den, a, b, c, d);
    ASSERT_EQ(a.Rows(), den.Length() - 1) << name;
    ExpectResponse(SsAt(a, b, c, d, JOmega(Field(r, "w").Values)), Cplx(Field(r, "h")), RespTol, RespFloor,
                   "TfToSs " + name);
  }
  // A leading denominator coefficient other than 1 is divided out.
  TVec num, den, b, c;
  TKal a;
  TSample d = 0;
  num.SetIt(false, {2, 4, 6});
  den.SetIt(false, {2, 6, 4});
  TfToSs(num, den, a, b, c, d);
  EXPECT_EQ(d, 1.0f);
  const CdVec s = {Cd(0, 0.5), Cd(0, 3)};
  ExpectResponse(SsAt(a, b, c, d, s), ZpkAt(CdVec{{-1, std::sqrt(2.0)}, {-1, -std::sqrt(2.0)}}, CdVec{-1.0, -2.0}, 1, s),
                 1e-6, 0, "TfToSs scaled");
  // Both empty: the empty system.
  num.Size(0);
  den.Size(0);
  d = 5;
  TfToSs(num, den, a, b, c, d);
  EXPECT_EQ(a.Rows(), 0);
  EXPECT_EQ(b.Length(), 0);
  EXPECT_EQ(c.Length(), 0);
  EXPECT_EQ(d, 0.0f);
}

TEST_F(LinearSystems, SsToZpAndSsZerosMatchTheSystemPencil) {
  for (const std::string& name : Names("sys")) {
    const TRefCase& r = Ref("sys/" + name);
    const TSs ss(r);
    TVec z, p;
    TSample k = 0;
    SsToZp(ss.A, ss.B, ss.C, ss.D, z, p, k);
    ExpectSameSet(Roots(p), Cplx(Field(r, "ss_p")), EigTol, "SsToZp poles " + name);
    ExpectSameSet(Roots(z), Cplx(Field(r, "ss_z")), EigTol, "SsToZp zeros " + name);
    ExpectRelNear(k, Scalar(r, "ss_k"), EigTol, "SsToZp gain " + name);

    TVec z2;
    TSample k2 = 0;
    SsZeros(ss.A, ss.B, ss.C, ss.D, z2, k2);
    ExpectSameSet(Roots(z2), Cplx(Field(r, "ss_z")), EigTol, "SsZeros " + name);
    ExpectRelNear(k2, Scalar(r, "ss_k"), EigTol, "SsZeros gain " + name);
  }
}

TEST_F(LinearSystems, SsToZpOfAnEmptySystemIsItsFeedthrough) {
  TKal a;
  TVec b, c, z, p;
  z.Size(0, true);
  p.Size(0, true);
  TSample k = 0;
  SsToZp(a, b, c, 2.5f, z, p, k);
  EXPECT_EQ(k, 2.5f);
  EXPECT_EQ(z.Length(), 0);
  EXPECT_EQ(p.Length(), 0);
  k = 0;
  SsZeros(a, b, c, -1.5f, z, k);
  EXPECT_EQ(k, -1.5f);
  EXPECT_EQ(z.Length(), 0);
}

TEST_F(LinearSystems, ConversionsRoundTrip) {
  // Zeros, poles and gain through the state space and back.
  for (const std::string& name : Names("sys")) {
    const TRefCase& r = Ref("sys/" + name);
    TZpk s(r);
    TKal a;
    TVec b, c, z, p;
    TSample d = 0, k = 0;
    ZpToSs(s.Z, s.P, s.K, a, b, c, d);
    SsToZp(a, b, c, d, z, p, k);
    ExpectSameSet(Roots(p), Roots(s.P), EigTol, "round trip poles " + name);
    ExpectSameSet(Roots(z), Roots(s.Z), EigTol, "round trip zeros " + name);
    ExpectRelNear(k, s.K, EigTol, "round trip gain " + name);
  }
}

TEST_F(LinearSystems, TfToZpMatchesScipy) {
  for (const std::string& name : Names("tf2zpk")) {
    const TRefCase& r = Ref("tf2zpk/" + name);
    TVec num, den, z, p;
    num.CopyFromArray(Field(r, "b").Floats());
    den.CopyFromArray(Field(r, "a").Floats());
    TSample k = 0;
    TfToZp(num, den, z, p, k);
    ExpectRelNear(k, Scalar(r, "k"), 1e-6, "TfToZp gain " + name);
    // Repeated zeros (at -1 in the Butterworth case) are ill-conditioned as roots but not as
    // a response; the poles are distinct.
    EXPECT_EQ(z.Length(), Field(r, "z").Count() / 2) << name;
    ExpectSameSet(Roots(p), Cplx(Field(r, "p")), EigTol, "TfToZp poles " + name);
    ExpectResponse(ZpkAt(z, p, k, UnitCircle(Field(r, "wd").Values)), Cplx(Field(r, "h")), RespTol, RespFloor,
                   "TfToZp " + name);
  }
  // Complex coefficients: the gain is the magnitude of the first numerator coefficient.
  TVec num, den, z, p;
  TSample k = 0;
  num.SetIt({TCplx{0, 2}, TCplx{0, -1}});
  den.SetIt({TCplx{1, 0}, TCplx{-0.5f, 0}});
  TfToZp(num, den, z, p, k);
  EXPECT_FLOAT_EQ(k, 2);
  ExpectSameList(Roots(z), {0.5}, 1e-6, "complex zeros");
  ExpectSameList(Roots(p), {0.5}, 1e-6, "complex poles");
}

TEST_F(LinearSystems, BilinearZpMatchesScipy) {
  for (const std::string& name : Names("bilinear")) {
    const TRefCase& r = Ref("bilinear/" + name);
    const TRefCase& sys = Ref("sys/" + name);
    const TSample fs = static_cast<TSample>(Scalar(r, "fs"));
    const CdVec wantZ = Cplx(Field(r, "z"));
    for (bool fill : {true, false}) {
      TZpk s(sys);
      const int32_t nz = s.Z.Length();
      BilinearZp(s.Z, s.P, s.K, fs, fill);
      // Each root maps in place; the zeros at -1 follow the mapped zeros.
      ExpectSameList(Roots(s.Z), fill ? wantZ : CdVec(wantZ.begin(), wantZ.begin() + nz), FormulaTol,
                     "BilinearZp zeros " + name);
      ExpectSameList(Roots(s.P), Cplx(Field(r, "p")), FormulaTol, "BilinearZp poles " + name);
      ExpectRelNear(s.K, Scalar(r, "k"), FormulaTol, "BilinearZp gain " + name);
      if (fill)
        ExpectResponse(ZpkAt(s.Z, s.P, s.K, UnitCircle(Field(r, "wd").Values)), Cplx(Field(r, "h")), RespTol,
                       RespFloor, "BilinearZp " + name);
    }
  }
  // A pole at -1 with Fs = 2: the pole 3/5, one zero at -1, K / 5.
  TVec z, p;
  z.Size(0, true);
  p.SetIt({TCplx{-1, 0}});
  TSample k = 1;
  BilinearZp(z, p, k, 2, true);
  ExpectSameList(Roots(z), {-1.0}, 0, "zero");
  ExpectSameList(Roots(p), {0.6}, 1e-7, "pole");
  EXPECT_FLOAT_EQ(k, 0.2f);
}

TEST_F(LinearSystems, BilinearSsMatchesScipy) {
  for (const std::string& name : Names("bilinear")) {
    const TRefCase& r = Ref("bilinear/" + name);
    TSs ss(Ref("sys/" + name));
    BilinearSs(ss.A, ss.B, ss.C, ss.D, static_cast<TSample>(Scalar(r, "fs")));
    ExpectResponse(SsAt(ss.A, ss.B, ss.C, ss.D, UnitCircle(Field(r, "wd").Values)), Cplx(Field(r, "h")), RespTol,
                   RespFloor, "BilinearSs " + name);
  }
}

/// Applies one analog transformation in zero-pole form to the case sys/Name with the
/// parameters of Ref.
using TZpTransform = std::function<void(TVec&, TVec&, TSample&, const TRefCase&)>;
using TSsTransform = std::function<void(TKal&, TVec&, TVec&, TSample&, const TRefCase&)>;

TSample Wo(const TRefCase& R) { return static_cast<TSample>(Scalar(R, "wo")); }
TSample Bw(const TRefCase& R) { return static_cast<TSample>(Scalar(R, "bw")); }

struct TAnalogTransform {
  std::string Kind;  // lp2lp, lp2hp, lp2bp, lp2bs
  TZpTransform Zp;
  TSsTransform Ss;
};

const std::vector<TAnalogTransform>& AnalogTransforms() {
  static const std::vector<TAnalogTransform> all = {
      {"lp2lp", [](TVec& Z, TVec& P, TSample& K, const TRefCase& R) { LpToLpZp(Z, P, K, Wo(R)); },
       [](TKal& A, TVec& B, TVec& C, TSample& D, const TRefCase& R) { LpToLpSs(A, B, C, D, Wo(R)); }},
      {"lp2hp", [](TVec& Z, TVec& P, TSample& K, const TRefCase& R) { LpToHpZp(Z, P, K, Wo(R)); },
       [](TKal& A, TVec& B, TVec& C, TSample& D, const TRefCase& R) { LpToHpSs(A, B, C, D, Wo(R)); }},
      {"lp2bp", [](TVec& Z, TVec& P, TSample& K, const TRefCase& R) { LpToBpZp(Z, P, K, Wo(R), Bw(R)); },
       [](TKal& A, TVec& B, TVec& C, TSample& D, const TRefCase& R) { LpToBpSs(A, B, C, D, Wo(R), Bw(R)); }},
      {"lp2bs", [](TVec& Z, TVec& P, TSample& K, const TRefCase& R) { LpToBsZp(Z, P, K, Wo(R), Bw(R)); },
       [](TKal& A, TVec& B, TVec& C, TSample& D, const TRefCase& R) { LpToBsSs(A, B, C, D, Wo(R), Bw(R)); }},
  };
  return all;
}

/// The zero-pole transformation T of every case Prefix/name: the roots as sets (the lowpass to
/// lowpass keeps their order), the gain and the response. The bandstop in zero-pole form has
/// gain 1 (unity at DC) instead of scipy's.
void CheckZpTransform(const TAnalogTransform& T, const std::string& Prefix) {
  for (const std::string& name : Names(Prefix)) {
    const TRefCase& r = Ref(Prefix + "/" + name);
    TZpk s(Ref("sys/" + name));
    T.Zp(s.Z, s.P, s.K, r);
    const std::string what = Prefix + " " + name;
    if (T.Kind == "lp2lp") {
      ExpectSameList(Roots(s.Z), Cplx(Field(r, "z")), FormulaTol, what + " zeros");
      ExpectSameList(Roots(s.P), Cplx(Field(r, "p")), FormulaTol, what + " poles");
    } else {
      ExpectSameSet(Roots(s.Z), Cplx(Field(r, "z")), FormulaTol, what + " zeros");
      ExpectSameSet(Roots(s.P), Cplx(Field(r, "p")), FormulaTol, what + " poles");
    }
    const double k = Scalar(r, "k");
    const bool unity = T.Kind == "lp2bs";
    if (unity)
      EXPECT_EQ(s.K, 1.0f) << what;
    else
      ExpectRelNear(s.K, k, FormulaTol, what + " gain");
    CdVec want = Cplx(Field(r, "h"));
    if (unity)
      for (Cd& h : want) h /= k;
    ExpectResponse(ZpkAt(s.Z, s.P, s.K, JOmega(Field(r, "w").Values)), want, RespTol, RespFloor, what);
  }
}

TEST_F(LinearSystems, AnalogTransformsOfPrototypesMatchScipy) {
  for (const TAnalogTransform& t : AnalogTransforms()) CheckZpTransform(t, t.Kind);
}

TEST_F(LinearSystems, AnalogTransformsOfSystemsWithSeveralZerosAtInfinityMatchScipy) {
  // Every zero at infinity of the lowpass becomes a zero at 0 (highpass, bandpass) or a pair at
  // ±j·Wo (bandstop), whatever the order's parity; the highpass keeps the sign of the response.
  for (const TAnalogTransform& t : AnalogTransforms())
    if (t.Kind != "lp2lp") CheckZpTransform(t, "gen-" + t.Kind);
}

TEST_F(LinearSystems, AnalogTransformsInStateSpaceMatchScipy) {
  for (const TAnalogTransform& t : AnalogTransforms())
    for (const std::string& name : Names("sys")) {
      const std::string refName = (Cases().count(t.Kind + "/" + name) ? "" : "gen-") + t.Kind + "/" + name;
      const TRefCase& r = Ref(refName);
      TSs ss(Ref("sys/" + name));
      const int32_t n = ss.A.Rows();
      t.Ss(ss.A, ss.B, ss.C, ss.D, r);
      ASSERT_EQ(ss.A.Rows(), (t.Kind == "lp2bp" || t.Kind == "lp2bs") ? 2 * n : n) << refName;
      ExpectResponse(SsAt(ss.A, ss.B, ss.C, ss.D, JOmega(Field(r, "w").Values)), Cplx(Field(r, "h")), RespTol,
                     RespFloor, "state space " + refName);
    }
}

TEST_F(LinearSystems, LpToHpZpOfAnAllPoleSystemHasZerosAtTheOrigin) {
  TVec z, p;
  z.Size(0, true);
  p.SetIt({TCplx{-0.5f, -0.8660254f}, TCplx{-0.5f, 0.8660254f}, TCplx{-1, 0}});
  TSample k = 1;
  LpToHpZp(z, p, k, 2);
  ExpectSameList(Roots(z), {0.0, 0.0, 0.0}, 0, "zeros");
  ExpectSameSet(Roots(p), {Cd(-1, 1.7320508), Cd(-1, -1.7320508), Cd(-2, 0)}, FormulaTol, "poles");
  EXPECT_NEAR(k, 1.0f, 1e-6);
}

/// The digital transformation of Kind ("dlp", "dhp", "dbp", "dbs") with the case's parameters.
void DigitalTransform(const std::string& Kind, TVec& Z, TVec& P, TSample& K, const TRefCase& R) {
  const auto wn = static_cast<TSample>(Scalar(R, "wn")), bw = static_cast<TSample>(Scalar(R, "bw")),
             wc = static_cast<TSample>(Scalar(R, "wc"));
  if (Kind == "dlp") DigitalLpToLp(Z, P, K, wn, wc);
  if (Kind == "dhp") DigitalLpToHp(Z, P, K, wn, wc);
  if (Kind == "dbp") DigitalLpToBp(Z, P, K, wn, bw, wc);
  if (Kind == "dbs") DigitalLpToBs(Z, P, K, wn, bw, wc);
}

/// The digital transformation Kind of every case Prefix/name: root counts and response.
void CheckDigitalTransform(const std::string& Kind, const std::string& Prefix) {
  for (const std::string& name : Names(Prefix)) {
    const TRefCase& r = Ref(Prefix + "/" + name);
    TZpk s(r);
    const int32_t order = (Kind == "dbp" || Kind == "dbs") ? 2 : 1;
    const int32_t nz = s.Z.Length(), np = s.P.Length();
    DigitalTransform(Kind, s.Z, s.P, s.K, r);
    ASSERT_EQ(s.Z.Length(), order * nz) << Prefix << " " << name;
    ASSERT_EQ(s.P.Length(), order * np) << Prefix << " " << name;
    ExpectResponse(ZpkAt(s.Z, s.P, s.K, UnitCircle(Field(r, "wd").Values)), Cplx(Field(r, "h")), RespTol,
                   RespFloor, Prefix + " " + name);
  }
}

TEST_F(LinearSystems, DigitalTransformsMatchTheTargetDesigns) {
  for (const std::string kind : {"dlp", "dhp", "dbp", "dbs"}) CheckDigitalTransform(kind, kind);
}

TEST_F(LinearSystems, DigitalLpToBpHasUnitGainAtEveryBandCentre) {
  // Centres where the zero and the pole products are both imaginary: the gain at the centre is
  // their ratio, which their real parts (both about 0) do not give.
  CheckDigitalTransform("dbp", "dbp-centre");
}

TEST_F(LinearSystems, ResponseHelpersAndAllPassSubstitution) {
  TVec z, p;
  z.SetIt({TCplx{1, 1}});
  p.SetIt({TCplx{2, 0}, TCplx{0, -1}});
  // Re((3+2j - (1+1j)) / ((3+2j-2)·(3+2j+1j))) = Re((2+1j) / (-3+9j)) = Re((3-21j) / 90).
  EXPECT_FLOAT_EQ(ZpResponseAt(z, p, TCplx{3, 2}), 1.0f / 30.0f);
  // (0.5 - 1) / ((0.5 - 2)·0.5): real argument, complex roots.
  EXPECT_FLOAT_EQ(ZpGainAt(z, p, 0.5f), static_cast<float>(-0.5 / (-1.5 * 0.5)));
  TVec none;
  none.Size(0, true);
  EXPECT_EQ(ZpResponseAt(none, none, TCplx{0.3f, 0.7f}), 1.0f);
  // Re(1 / ((3 - 2)·(3 + 1j))) = Re((3 - 1j) / 10).
  EXPECT_FLOAT_EQ(ZpGainAt(none, p, 3), 0.3f);

  // z - 0.2 - r·(1 - 0.2·z) = 0 for each root r; a second-order mapping doubles the roots.
  TVec n1, d1;
  n1.SetIt(false, {1, -0.2f});
  d1.SetIt(false, {-0.2f, 1});
  z.SetIt({TCplx{0.5f, 0}});
  p.SetIt({TCplx{0, 0.5f}});
  SubstituteAllPass(z, p, n1, d1);
  ExpectSameList(Roots(z), {0.7 / 1.1}, 1e-6, "first-order zero");
  ExpectSameList(Roots(p), {Cd(0.2, 0.5) / Cd(1, 0.1)}, 1e-6, "first-order pole");
  TVec n2, d2;
  n2.SetIt(false, {1, 0, 0});
  d2.SetIt(false, {0, 0, 1});
  z.SetIt({TCplx{0.25f, 0}});
  p.SetIt({TCplx{-0.25f, 0}});
  SubstituteAllPass(z, p, n2, d2);
  ExpectSameSet(Roots(z), {0.5, -0.5}, 1e-6, "second-order zeros");
  ExpectSameSet(Roots(p), {Cd(0, 0.5), Cd(0, -0.5)}, 1e-6, "second-order poles");
}

TEST_F(LinearSystems, LpToBsZpAlwaysHasUnitGain) {
  TVec z, p;
  z.SetIt({TCplx{0, 3}, TCplx{0, -3}});
  p.SetIt({TCplx{-0.5f, 1}, TCplx{-0.5f, -1}, TCplx{-2, 0}});
  TSample k = 7.5f;
  LpToBsZp(z, p, k, 1.5f, 0.5f);
  EXPECT_EQ(k, 1.0f);
  EXPECT_EQ(z.Length(), 6);
  EXPECT_EQ(p.Length(), 6);
}

TEST_F(LinearSystems, FailuresRaiseTheirMessages) {
  // Inputs stay apart from the outputs, which are undefined after a failure.
  TVec z3, p2, z1, p0, zOut, pOut, b, c, num, den;
  TKal a;
  TSample d = 0, k = 1;
  z3.SetIt({TCplx{1, 0}, TCplx{2, 0}, TCplx{3, 0}});
  p2.SetIt({TCplx{-1, 0}, TCplx{-2, 0}});
  z1.SetIt({TCplx{1, 0}});
  p0.Size(0, true);
  const std::type_info& general = typeid(Exception);
  ExpectFailure([&] { ZpToSs(z3, p2, 1, a, b, c, d); }, "Z.Lenght > P.Length", general);
  ExpectFailure([&] {
    TVec z, p;
    z.Copy(z3);
    p.Copy(p2);
    BilinearZp(z, p, k, 2, true);
  }, "z.Length > p.Length", general);

  TVec n3, n2;
  n3.SetIt(false, {1, 2, 3});
  n2.SetIt(false, {1, 2});
  ExpectFailure([&] { TfToSs(n2, n3, a, b, c, d); }, "Num.Lenght <> Den.Length", general);

  TVec zero1, cplx2, empty;
  zero1.SetIt(false, {0, 1});
  cplx2.SetIt({TCplx{1, 1}, TCplx{0, 1}});
  empty.Size(0);
  ExpectFailure([&] { TfToZp(n3, n2, zOut, pOut, k); }, "num.Length > den.Length", general);
  // Checked in order: an empty numerator before a zero leading denominator coefficient.
  ExpectFailure([&] { TfToZp(empty, zero1, zOut, pOut, k); }, "num.Length = 0", general);
  ExpectFailure([&] { TfToZp(n2, zero1, zOut, pOut, k); }, "abs(den[0]) < EPS", general);
  ExpectFailure([&] { TfToZp(cplx2, n2, zOut, pOut, k); }, "num.Complex <> den.Complex", general);

  TKal a2;
  a2.SetIt(2, 2, false, {-1, 0, 0, -2});
  TVec b1, c2;
  b1.SetIt(false, {1});
  c2.SetIt(false, {1, 1});
  ExpectFailure([&] { SsZeros(a2, b1, c2, 0, zOut, k); }, "a.Rows <> b.Length", general);
  ExpectFailure([&] { SsZeros(a2, c2, b1, 0, zOut, k); }, "b.Length <> c.Length", general);

  // The zero-pole to transfer-function conversion raises the numeric library's exception; an
  // empty P is reported first.
  ExpectFailure([&] { ZpToTf(z1, p0, 1, num, den); }, "p.Length = 0", typeid(EKalvoException));
  ExpectFailure([&] { ZpToTf(z3, p2, 1, num, den); }, "z.Length > p.Length", typeid(EKalvoException));
}

}  // namespace kalvo::linsys_test
