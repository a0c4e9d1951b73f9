// Reference values of the element-wise arithmetic (tests/data/arith.txt, made by make_arith.py)
// and their comparison with results within a tolerance that fits each operation.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/Kalvo.h"
#include "tests/numeric/ConvertFixture.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo::testing {

/// Array Field of case Name of arith.txt; fails the test when it is missing.
inline const TRefField& ArithRef(const std::string& Name, const std::string& Field = "out") {
  static const auto cases = LoadReferenceCases<TRefField>("arith.txt");
  static const TRefField none;
  auto c = cases.find(Name);
  if (c == cases.end() || !c->second.count(Field)) {
    ADD_FAILURE() << "no reference " << Name << " " << Field;
    return none;
  }
  return c->second.at(Field);
}

inline const TRefField& ArithInput(const std::string& Field) { return ArithRef("inputs", Field); }
inline float ArithScalar(const std::string& Field) { return ArithRef("scalars", Field).Scalar(); }
inline TCplx ArithCScalar(const std::string& Field) { return ArithRef("scalars", Field).Cplxs().at(0); }

/// Tolerance in steps of 2^-23 of the larger of Floor and the reference's magnitude (for complex
/// values the larger part). Ulps 0 asks for the very value.
struct TTol {
  int Ulps = 0;
  float Floor = 0;
};
inline constexpr TTol Exact{};
/// One rounding apart, or a product of a complex sum of two products (cancellation: the error
/// scales with the operands, which the magnitude of the larger part bounds).
inline constexpr TTol Rounded{4, 0};
/// Scaled sums Self + Factor·Vec: the error scales with the terms (up to about 30 here), not with
/// a sum that may cancel.
inline constexpr TTol Scaled{4, 32};

/// V must be as complex as Want, as long, and hold its values within Tol.
inline void ExpectValues(const TKalvo& V, const TRefField& Want, TTol Tol, const std::string& What) {
  if (Tol.Ulps == 0) {
    ExpectExact(V, Want, What);
    return;
  }
  ASSERT_EQ(V.Complex(), Want.Kind == 'c') << What;
  const size_t step = V.Complex() ? 2 : 1;
  ExpectNear(V, Want, Tol.Ulps, What, [&](size_t i) {
    const size_t first = i / step * step;
    double scale = std::fabs(Want.Values[first]);
    if (step == 2) scale = std::max(scale, std::fabs(Want.Values[first + 1]));
    return std::max(scale, double{Tol.Floor});
  });
}

}  // namespace kalvo::testing
