// Reference values of the element-wise arithmetic (tests/data/arith.txt, made by make_arith.py)
// and helpers to load them into vectors and compare results with them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"

namespace kalvo::testing {

/// One array: real values, or real and imaginary parts in turn.
struct TRefArray {
  bool Complex = false;
  std::vector<float> Floats;
  int32_t Length() const { return static_cast<int32_t>(Complex ? Floats.size() / 2 : Floats.size()); }
  TCplx C(size_t I = 0) const { return {Floats[2 * I], Floats[2 * I + 1]}; }
};

using TRefCase = std::map<std::string, TRefArray>;

/// The cases of arith.txt by name, read once.
inline const std::map<std::string, TRefCase>& ArithCases() {
  static const std::map<std::string, TRefCase> cases = [] {
    std::map<std::string, TRefCase> all;
    std::ifstream in(std::string(KALVO_TEST_DATA) + "/arith.txt");
    EXPECT_TRUE(in.good()) << "arith.txt missing";
    std::string line;
    TRefCase* current = nullptr;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      if (line[0] == '@') {
        current = &all[line.substr(2)];
        continue;
      }
      std::istringstream words(line);
      std::string name, kind, token;
      size_t count = 0;
      words >> name >> kind >> count;
      TRefArray a;
      a.Complex = kind == "c";
      while (words >> token) a.Floats.push_back(std::strtof(token.c_str(), nullptr));
      EXPECT_EQ(a.Floats.size(), a.Complex ? 2 * count : count) << line.substr(0, 40);
      if (current) (*current)[name] = std::move(a);
    }
    return all;
  }();
  return cases;
}

/// Array Field of case Name; fails the test when it is missing.
inline const TRefArray& Ref(const std::string& Name, const std::string& Field = "out") {
  static const TRefArray none;
  const auto& all = ArithCases();
  auto c = all.find(Name);
  if (c == all.end() || !c->second.count(Field)) {
    ADD_FAILURE() << "no reference " << Name << " " << Field;
    return none;
  }
  return c->second.at(Field);
}

inline const TRefArray& Input(const std::string& Field) { return Ref("inputs", Field); }
inline float Scalar(const std::string& Field) { return Ref("scalars", Field).Floats.at(0); }
inline TCplx CScalar(const std::string& Field) { return Ref("scalars", Field).C(); }

/// V becomes a vector holding A's values (complex as A).
inline void Load(TVec& V, const TRefArray& A) {
  V.Size(A.Length(), A.Complex);
  std::copy(A.Floats.begin(), A.Floats.end(), V.Values());
}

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
inline void ExpectValues(const TKalvo& V, const TRefArray& Want, TTol Tol, const std::string& What) {
  ASSERT_EQ(V.Complex(), Want.Complex) << What;
  ASSERT_EQ(V.Length(), Want.Length()) << What;
  const size_t step = Want.Complex ? 2 : 1;
  for (size_t i = 0; i < Want.Floats.size(); ++i) {
    const float got = V.Values()[i];
    const float want = Want.Floats[i];
    if (std::isnan(want) || Tol.Ulps == 0) {
      if (std::isnan(want))
        EXPECT_TRUE(std::isnan(got)) << What << " float " << i;
      else
        EXPECT_EQ(got, want) << What << " float " << i;
      continue;
    }
    const size_t first = i / step * step;
    float scale = std::fabs(Want.Floats[first]);
    if (step == 2) scale = std::max(scale, std::fabs(Want.Floats[first + 1]));
    const double tol = Tol.Ulps * std::ldexp(std::max(scale, Tol.Floor), -23);
    EXPECT_NEAR(got, want, tol) << What << " float " << i;
  }
}

}  // namespace kalvo::testing
