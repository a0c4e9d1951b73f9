// Reference cases of the signal generation and analysis routines (tests/data/routines.txt,
// written by tests/data/make_routines.py) and helpers to compare vectors with them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "numeric/Kalvo.h"
#include "tests/numeric/ConvertFixture.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo::testing {

/// Every case of routines.txt by name.
inline const std::map<std::string, TRefCase>& RoutinesCases() {
  static const auto cases = LoadReferenceCases<TRefField>("routines.txt");
  return cases;
}

/// The named case of routines.txt; fails the test when it is missing.
inline const TRefCase& RoutinesRef(const std::string& Name) {
  return CaseNamed(RoutinesCases(), Name);
}

/// The field F of case C, failing the test when it is missing.
inline const TRefField& FieldOf(const TRefCase& C, const std::string& F) { return CaseNamed(C, F); }

/// V equals the field (same length and complexity) within Tol times the field's largest
/// magnitude (at least 1 when Absolute).
inline void ExpectNear(const TVec& V, const TRefField& F, double Tol, bool Absolute = false,
                       const std::string& What = "") {
  ASSERT_EQ(V.Length(), F.Count()) << What;
  ASSERT_EQ(V.Complex(), F.Kind == 'c') << What;
  const size_t n = F.Values.size();
  double scale = 0;
  for (double v : F.Values) scale = std::max(scale, std::fabs(v));
  if (Absolute) scale = std::max(scale, 1.0);
  for (size_t i = 0; i < n; ++i)
    ASSERT_NEAR(V.Values()[i], F.Values[i], Tol * scale) << What << " float " << i;
}

}  // namespace kalvo::testing

// The tests of the routines share these names.
namespace kalvo::routines_test {
using testing::ExpectNear;
using testing::FieldOf;
using testing::Load;
using testing::MessageOf;
using testing::RoutinesCases;
using testing::RoutinesRef;
inline constexpr double kPi = std::numbers::pi;
}  // namespace kalvo::routines_test
