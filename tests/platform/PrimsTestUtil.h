// Test helpers for the primitive routines: the reference fixture written by
// tests/data/make_prims.py, distances in units in the last place, and guarded buffers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prims/Types.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo::prims::test {

/// One array of a reference case; complex arrays hold real and imaginary parts in turn.
struct Field {
  char Kind = 0;
  std::vector<double> Values;

  std::vector<float> Floats() const { return {Values.begin(), Values.end()}; }
  std::vector<Cplx> Cplxs() const {
    std::vector<Cplx> r(Values.size() / 2);
    for (size_t i = 0; i < r.size(); ++i)
      r[i] = {static_cast<float>(Values[2 * i]), static_cast<float>(Values[2 * i + 1])};
    return r;
  }
  template <class T>
  std::vector<T> As() const {
    std::vector<T> r;
    for (double v : Values) r.push_back(static_cast<T>(v));
    return r;
  }
};

using Case = std::map<std::string, Field>;

/// The cases of prims.txt by name, read once.
inline const std::map<std::string, Case>& References() {
  static const std::map<std::string, Case> cases = kalvo::testing::LoadReferenceCases<Field>("prims.txt");
  return cases;
}

/// The named reference case; fails the test when it is missing.
inline const Case& Ref(const std::string& name) {
  const auto& all = References();
  auto it = all.find(name);
  if (it == all.end()) {
    ADD_FAILURE() << "no reference case " << name;
    static const Case empty;
    return empty;
  }
  return it->second;
}

/// Steps between two singles on the float grid (0 for two NaNs; huge for NaN against a number).
inline int64_t UlpSteps(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  auto ordered = [](float x) {
    int32_t i;
    std::memcpy(&i, &x, 4);
    return i < 0 ? -static_cast<int64_t>(i & 0x7FFFFFFF) : static_cast<int64_t>(i);
  };
  const int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

/// Error of x against an exact value, in units in the last place of a single at that value.
inline double UlpError(float x, double exact) {
  if (std::isnan(exact)) return std::isnan(x) ? 0 : INFINITY;
  if (std::isinf(exact) || std::fabs(exact) > 3.4028234663852886e38)
    return std::isinf(x) && (x > 0) == (exact > 0) ? 0 : INFINITY;
  int e;
  std::frexp(exact, &e);  // |exact| in [2^(e-1), 2^e)
  const double ulp = std::ldexp(1.0, std::max(e - 24, -149));
  return std::fabs(x - exact) / ulp;
}

/// Checks every element against the reference within maxSteps units in the last place.
inline void ExpectUlps(const std::vector<float>& got, const std::vector<float>& want, int64_t maxSteps,
                       const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_LE(UlpSteps(got[i], want[i]), maxSteps) << what << " [" << i << "] got " << got[i] << " want " << want[i];
}

/// Complex values, each part within maxSteps, or within maxSteps units of the larger part
/// (a part much smaller than the modulus carries the modulus's absolute error).
inline void ExpectCplx(const std::vector<Cplx>& got, const std::vector<Cplx>& want, int64_t maxSteps,
                       const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    const double scale = std::max(std::fabs(want[i].Re), std::fabs(want[i].Im));
    const double tol = maxSteps * std::ldexp(scale, -23);
    for (auto [g, w] : {std::pair{got[i].Re, want[i].Re}, std::pair{got[i].Im, want[i].Im}}) {
      if (UlpSteps(g, w) <= maxSteps) continue;
      EXPECT_LE(std::fabs(double(g) - w), tol) << what << " [" << i << "] got (" << got[i].Re << ", "
                                                << got[i].Im << ") want (" << want[i].Re << ", " << want[i].Im << ")";
    }
  }
}

/// An output array with guard elements before and after, to catch writes out of bounds.
template <class T>
class Guarded {
public:
  explicit Guarded(size_t n, T guard) : FData(n + 2, guard), FGuard(guard) {}
  T* data() { return FData.data() + 1; }
  std::vector<T> values() const { return {FData.begin() + 1, FData.end() - 1}; }
  bool GuardsIntact() const { return Same(FData.front()) && Same(FData.back()); }

private:
  bool Same(const T& x) const { return std::memcmp(&x, &FGuard, sizeof(T)) == 0; }
  std::vector<T> FData;
  T FGuard;
};

constexpr float kGuard = -12345.5f;
constexpr Cplx kCGuard = {-12345.5f, 54321.5f};

}  // namespace kalvo::prims::test
