#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "kernels/Toeplitz.h"
#include "tests/kernels/ReferenceRecords.h"

using kalvo::reftest::ReadRecords;
using kalvo::reftest::TRecord;

extern "C" void SolveExampleFromC(float* x);  // toeplitz_from_c.c

namespace {

std::vector<float> Singles(const std::vector<double>& v) { return {v.begin(), v.end()}; }

std::vector<TKernelCplx> Complexes(const std::vector<double>& v) {
  std::vector<TKernelCplx> c(v.size() / 2);
  for (size_t i = 0; i < c.size(); ++i) c[i] = {static_cast<float>(v[2 * i]), static_cast<float>(v[2 * i + 1])};
  return c;
}

// Scratch of exactly the documented sizes (M - 1 elements each), so that the sanitizer reports
// any access beyond them.
struct TScratch {
  explicit TScratch(int32_t m) : C1(m - 1), C2(m - 1) {}
  std::vector<float> C1, C2;
};

std::vector<float> SolveReal(const std::vector<float>& a1, const std::vector<float>& a2,
                             const std::vector<float>& b) {
  const int32_t m = static_cast<int32_t>(a1.size());
  std::vector<float> x(m);
  TScratch s(m);
  TSLS1(a1.data(), a2.data(), b.data(), x.data(), s.C1.data(), s.C2.data(), &m);
  return x;
}

std::vector<TKernelCplx> SolveComplex(const std::vector<TKernelCplx>& a1,
                                      const std::vector<TKernelCplx>& a2,
                                      const std::vector<TKernelCplx>& b) {
  const int32_t m = static_cast<int32_t>(a1.size());
  std::vector<TKernelCplx> x(m), c1(m - 1), c2(m - 1);
  TSLC1(a1.data(), a2.data(), b.data(), x.data(), c1.data(), c2.data(), &m);
  return x;
}

// Single-precision work on well-conditioned systems: errors of a few units in the last place of
// the largest solution component, growing slowly with the order.
double Tolerance(const std::vector<double>& reference) {
  double largest = 0.0;
  for (double v : reference) largest = std::max(largest, std::fabs(v));
  return 2e-6 * largest * std::sqrt(static_cast<double>(reference.size()));
}

TEST(Toeplitz, RealSolutionsMatchScipy) {
  const std::vector<TRecord> cases = ReadRecords("toeplitz_real");
  ASSERT_EQ(cases.size(), 6u);
  for (const TRecord& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<float> x = SolveReal(Singles(c["A1"]), Singles(c["A2"]), Singles(c["B"]));
    const std::vector<double>& ref = c["X"];
    ASSERT_EQ(x.size(), ref.size());
    for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], ref[i], Tolerance(ref)) << "i=" << i;
  }
}

TEST(Toeplitz, ComplexSolutionsMatchScipy) {
  const std::vector<TRecord> cases = ReadRecords("toeplitz_complex");
  ASSERT_EQ(cases.size(), 3u);
  for (const TRecord& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<TKernelCplx> x = SolveComplex(Complexes(c["A1"]), Complexes(c["A2"]), Complexes(c["B"]));
    const std::vector<double>& ref = c["X"];
    ASSERT_EQ(2 * x.size(), ref.size());
    for (size_t i = 0; i < x.size(); ++i) {
      EXPECT_NEAR(x[i].Re, ref[2 * i], Tolerance(ref)) << "i=" << i;
      EXPECT_NEAR(x[i].Im, ref[2 * i + 1], Tolerance(ref)) << "i=" << i;
    }
  }
}

// Real data through the complex solver takes the same steps with zero imaginary parts: the same
// values, to the last bit.
TEST(Toeplitz, ComplexSolverOnRealDataEqualsRealSolver) {
  for (const TRecord& c : ReadRecords("toeplitz_real")) {
    SCOPED_TRACE(c.Name);
    auto widen = [](const std::vector<double>& v) {
      std::vector<TKernelCplx> w(v.size());
      for (size_t i = 0; i < v.size(); ++i) w[i] = {static_cast<float>(v[i]), 0.0f};
      return w;
    };
    const std::vector<float> real = SolveReal(Singles(c["A1"]), Singles(c["A2"]), Singles(c["B"]));
    const std::vector<TKernelCplx> cplx = SolveComplex(widen(c["A1"]), widen(c["A2"]), widen(c["B"]));
    for (size_t i = 0; i < real.size(); ++i) {
      EXPECT_EQ(cplx[i].Re, real[i]) << "i=" << i;
      EXPECT_EQ(cplx[i].Im, 0.0f) << "i=" << i;
    }
  }
}

// Order 1 reads A1[0] and B[0] only: null pointers for A2, C1 and C2 prove it. A zero pivot
// gives a non-finite result and no error.
TEST(Toeplitz, OrderOneDividesOnly) {
  const int32_t m = 1;
  const float b = 3.0f;
  for (float a : {2.0f, 0.0f}) {
    float x = -1.0f;
    TSLS1(&a, nullptr, &b, &x, nullptr, nullptr, &m);
    EXPECT_EQ(x, b / a);
  }
  const TKernelCplx bc{1.0f, 2.0f};
  const TKernelCplx ac{0.0f, 2.0f};
  TKernelCplx xc{};
  TSLC1(&ac, nullptr, &bc, &xc, nullptr, nullptr, &m);
  EXPECT_FLOAT_EQ(xc.Re, 1.0f);  // (1 + 2i) / 2i = 1 - 0.5i
  EXPECT_FLOAT_EQ(xc.Im, -0.5f);
  const TKernelCplx zero{0.0f, 0.0f};
  TSLC1(&zero, nullptr, &bc, &xc, nullptr, nullptr, &m);
  EXPECT_TRUE(std::isnan(xc.Re) && std::isnan(xc.Im));
}

// An order below 1 is an empty system: nothing is stored.
TEST(Toeplitz, EmptyOrderStoresNothing) {
  const float a = 2.0f, b = 3.0f;
  const TKernelCplx ac{2.0f, 0.0f}, bc{3.0f, 0.0f};
  for (int32_t m : {0, -5}) {
    float x = 7.0f;
    TSLS1(&a, &a, &b, &x, nullptr, nullptr, &m);
    EXPECT_EQ(x, 7.0f);
    TKernelCplx xc{7.0f, 7.0f};
    TSLC1(&ac, &ac, &bc, &xc, nullptr, nullptr, &m);
    EXPECT_EQ(xc.Re, 7.0f);
    EXPECT_EQ(xc.Im, 7.0f);
  }
}

// T = [[0, 1], [1, 0]] is regular, but its leading 1 x 1 system is singular: the recursion breaks
// down into non-finite values and still returns normally.
TEST(Toeplitz, SingularLeadingSystemGivesNonFiniteValues) {
  const std::vector<float> x = SolveReal({0.0f, 1.0f}, {1.0f}, {1.0f, 2.0f});
  EXPECT_FALSE(std::isfinite(x[0]) && std::isfinite(x[1]));
}

TEST(Toeplitz, CallableFromC) {
  float x[3] = {0.0f, 0.0f, 0.0f};
  SolveExampleFromC(x);
  EXPECT_NEAR(x[0], -4.0 / 65.0, 1e-6);
  EXPECT_NEAR(x[1], 29.0 / 65.0, 1e-6);
  EXPECT_NEAR(x[2], 26.0 / 65.0, 1e-6);
}

}  // namespace
