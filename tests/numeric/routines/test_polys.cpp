// Polynomials and the Levinson recursion against numpy.roots, numpy.poly and
// scipy.linalg.solve_toeplitz (tests/data/make_polys.py), plus the small closed cases.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "tests/numeric/KalvoTestUtil.h"
#include "tests/numeric/OptimFixture.h"
#include "numeric/routines/Polynoms.h"
#include "numeric/routines/Levinson.h"
#include "tests/support/RootSets.h"

namespace kalvo::testing::polys {

using Cplx = std::complex<double>;

/// A vector of the given values (pairs re, im when Complex).
inline void Fill(TVec& V, const std::vector<float>& Values, bool Complex) {
  const int32_t n = static_cast<int32_t>(Complex ? Values.size() / 2 : Values.size());
  V.Size(n, Complex);
  for (size_t i = 0; i < Values.size(); ++i) V.Values()[i] = Values[i];
}

/// The elements of V as complex numbers.
inline std::vector<Cplx> Elements(const TVec& V) { return ElementsOf(V); }

inline std::vector<Cplx> Pairs(const std::vector<float>& W) {
  std::vector<Cplx> r;
  for (size_t i = 0; i + 1 < W.size(); i += 2) r.emplace_back(W[i], W[i + 1]);
  return r;
}

/// Expects the same multiset of roots: each expected root is matched with the nearest computed
/// one not matched yet (the eigenvalue order is free).
inline void ExpectSameRootSet(const std::vector<Cplx>& Got, const std::vector<Cplx>& Want, double RelTol) {
  ASSERT_EQ(Got.size(), Want.size());
  const std::vector<size_t> match = NearestMatch(Got, Want);
  for (size_t k = 0; k < Want.size(); ++k) {
    const Cplx& w = Want[k];
    const Cplx& got = Got[match[k]];
    EXPECT_LE(std::abs(got - w), RelTol * (1 + std::abs(w))) << "root " << w << " got " << got;
  }
}

inline void ExpectValues(const TVec& V, const std::vector<Cplx>& Want, double Tol) {
  const auto got = Elements(V);
  ASSERT_EQ(got.size(), Want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_LE(std::abs(got[i] - Want[i]), Tol * (1 + std::abs(Want[i]))) << "element " << i;
}

class Polys : public KalvoCacheTest {};

TEST_F(Polys, RootsMatchNumpy) {
  for (const auto& l : optim::ReadFixture("polys.txt", "roots")) {
    const bool cplx = l[0][1] == "cplx";
    TVec c, roots;
    Fill(c, optim::Floats(l[1]), cplx);
    PolyRoots(c, roots);
    SCOPED_TRACE(l[1].size());
    // Single-precision eigenvalues of a companion matrix of degree up to 7.
    ExpectSameRootSet(Elements(roots), Pairs(optim::Floats(l[2])), 2e-3);
    if (c.Length() - 1 >= 2) {
      EXPECT_TRUE(roots.Complex());
    }
  }
}

TEST_F(Polys, PolyFromRootsMatchesNumpy) {
  for (const auto& l : optim::ReadFixture("polys.txt", "poly")) {
    const bool cplx = l[0][1] == "cplx";
    TVec r, c;
    Fill(r, optim::Floats(l[1]), cplx);
    PolyFromRoots(r, c);
    EXPECT_EQ(c.Complex(), cplx);
    const auto want = optim::Floats(l[2]);
    ExpectValues(c, cplx ? Pairs(want) : std::vector<Cplx>(want.begin(), want.end()), 1e-5);
  }
}

TEST_F(Polys, LevinsonMatchesSolveToeplitz) {
  for (const auto& l : optim::ReadFixture("polys.txt", "levinson")) {
    const bool cplx = l[0][1] == "cplx";
    TVec r, a;
    Fill(r, optim::Floats(l[1]), cplx);
    Levinson(r, a);
    EXPECT_EQ(a.Complex(), cplx);
    const auto want = optim::Floats(l[2]);
    // Single-precision recursion on well-conditioned autocorrelations.
    ExpectValues(a, cplx ? Pairs(want) : std::vector<Cplx>(want.begin(), want.end()), 1e-4);
  }
}

TEST_F(Polys, SmallCasesOfPolyFromRoots) {
  TVec r, c;
  Fill(r, {1, 2}, false);
  PolyFromRoots(r, c);
  ExpectValues(c, {1, -3, 2}, 0);
  Fill(r, {}, false);
  PolyFromRoots(r, c);
  ExpectValues(c, {1}, 0);
  Fill(r, {0, 1, 0, -1}, true);
  PolyFromRoots(r, c);
  EXPECT_TRUE(c.Complex());
  ExpectValues(c, {1, 0, 1}, 0);
  PolyFromRoots(c, c);  // one vector as input and output
  ExpectValues(c, {1, -2, 1, 0}, 0);  // roots 1, 0, 1: (x − 1)²·x
}

TEST_F(Polys, RootsOfShortAndZeroPaddedPolynomials) {
  struct Case {
    std::vector<float> Coeffs;
    bool ComplexResult;
    std::vector<Cplx> Roots;
  };
  const Case cases[] = {
      {{1, -3, 2}, true, {1, 2}},
      {{1, 2, 0}, false, {0, -2}},
      {{1, 0, 0}, false, {0, 0}},
      {{0, 1, 5}, false, {-5}},
      {{0, 1, -3, 2}, true, {1, 2}},
      {{2, 4}, false, {-2}},
      {{0, 0, 3}, false, {}},
  };
  for (const Case& k : cases) {
    TVec c, roots;
    Fill(c, k.Coeffs, false);
    PolyRoots(c, roots);
    SCOPED_TRACE(k.Coeffs.size());
    EXPECT_EQ(roots.Complex(), k.ComplexResult);
    ExpectSameRootSet(Elements(roots), k.Roots, 1e-5);
    ExpectValues(c, std::vector<Cplx>(k.Coeffs.begin(), k.Coeffs.end()), 0);  // input untouched
  }
  // The zero roots come first.
  TVec c, roots;
  Fill(c, {1, 2, 0}, false);
  PolyRoots(c, roots);
  ExpectValues(roots, {0, -2}, 0);
  // A complex linear polynomial keeps its kind: (1 + i)·x − 2 has the root 1 − i.
  Fill(c, {1, 1, -2, 0}, true);
  PolyRoots(c, c);
  EXPECT_TRUE(c.Complex());
  ExpectValues(c, {Cplx(1, -1)}, 1e-6);
}

TEST_F(Polys, RootsNeedANonZeroCoefficient) {
  for (const std::vector<float>& v : {std::vector<float>{0, 0}, std::vector<float>{}}) {
    TVec c, roots;
    Fill(c, v, false);
    EXPECT_EQ(MessageOf([&] { PolyRoots(c, roots); }), "TVec.Length can not be smaller than zero!");
  }
}

TEST_F(Polys, StripZeros) {
  TVec src, dst;
  int32_t first = -9, last = -9;
  Fill(src, {0, 0, 1, 2, 0}, false);
  StripZeros(src, dst, first, last);
  ExpectValues(dst, {1, 2}, 0);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 3);
  StripLeadingZeros(src, dst);
  ExpectValues(dst, {1, 2, 0}, 0);
  // A NaN counts as zero; a complex element is zero only with both parts zero.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Fill(src, {nan, 0, 0, 3, 0, 0}, true);
  StripZeros(src, dst, first, last);
  EXPECT_TRUE(dst.Complex());
  ExpectValues(dst, {Cplx(0, 3)}, 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 1);
  Fill(src, {0, 0}, false);
  StripLeadingZeros(src, dst);
  EXPECT_EQ(dst.Length(), 0);
}

TEST_F(Polys, LevinsonSmallCases) {
  TVec r, a;
  Fill(r, {1, 0.5f}, false);
  Levinson(r, a);
  ExpectValues(a, {1, -0.5}, 0);
  // 2·a1 + a2 = −1 and a1 + 2·a2 = −0.5.
  Fill(r, {2, 1, 0.5f}, false);
  Levinson(r, r);  // one vector as input and output
  ExpectValues(r, {1, -0.5, 0}, 1e-7);
  // Fewer than two lags leave A as it was.
  Fill(r, {1}, false);
  Fill(a, {7, 8, 9}, false);
  Levinson(r, a);
  ExpectValues(a, {7, 8, 9}, 0);
}

TEST_F(Polys, LevinsonRefusesComplexZeroLag) {
  TVec r, a;
  Fill(r, {1, 0.1f, 0.5f, 0.2f}, true);
  Fill(a, {7, 8}, false);
  EXPECT_EQ(MessageOf([&] { Levinson(r, a); }), "Levinson: R[0] must be real");
  EXPECT_THROW(Levinson(r, a), EKalvoException);
  ExpectValues(a, {7, 8}, 0);
}

}  // namespace kalvo::testing::polys
