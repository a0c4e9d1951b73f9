// Reference cases of the vector conversions, thresholds and data movement (tests/data/convert.txt,
// written by tests/data/make_convert.py), and small helpers to load them into vectors.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo::testing {

/// One array of a case: singles (f), complex pairs (c, parts in turn) or integers (i).
struct TRefField {
  char Kind = 0;
  std::vector<double> Values;

  TSingleArray Floats() const { return {Values.begin(), Values.end()}; }
  TCplxArray Cplxs() const {
    TCplxArray r(Values.size() / 2);
    for (size_t i = 0; i < r.size(); ++i)
      r[i] = {static_cast<float>(Values[2 * i]), static_cast<float>(Values[2 * i + 1])};
    return r;
  }
  TIntegerArray Ints() const {
    TIntegerArray r;
    for (double v : Values) r.push_back(static_cast<int32_t>(v));
    return r;
  }
  /// Element count (a complex pair counts once).
  int32_t Count() const { return static_cast<int32_t>(Kind == 'c' ? Values.size() / 2 : Values.size()); }
  /// The first value as a scalar.
  float Scalar() const { return static_cast<float>(Values.at(0)); }
  int32_t Int(size_t I) const { return static_cast<int32_t>(Values.at(I)); }
};

using TRefCase = std::map<std::string, TRefField>;

/// The named case of convert.txt; fails the test when it is missing.
inline const TRefCase& ConvertRef(const std::string& Name) {
  static const auto cases = LoadReferenceCases<TRefField>("convert.txt");
  return CaseNamed(cases, Name);
}

/// The field's values in V (real or complex as the field is).
inline void Load(TKalvo& V, const TRefField& F) {
  if (F.Kind == 'c') {
    dynamic_cast<TVec&>(V).Size(F.Count(), true);
    for (int32_t i = 0; i < F.Count(); ++i) V.CValues()[i] = F.Cplxs()[i];
  } else {
    V.CopyFromArray(F.Floats());
  }
}

/// A vector of 32-bit integers (IsInteger set).
inline void LoadInts(TVec& V, const TIntegerArray& A) {
  V.Size(static_cast<int32_t>(A.size()), false, true);
  for (size_t i = 0; i < A.size(); ++i) V.IValues()[i] = A[i];
}

/// The singles of V (two per complex element).
inline TSingleArray FloatsOf(const TKalvo& V) {
  const int32_t n = V.Complex() ? 2 * V.Length() : V.Length();
  return TSingleArray(V.Values(), V.Values() + n);
}

/// Bitwise-equal singles, except that any NaN equals any NaN and -0 equals +0.
inline bool SameFloat(float A, float B) { return (std::isnan(A) && std::isnan(B)) || A == B; }

/// V holds exactly the field's values, with the field's complex flag.
inline void ExpectExact(const TKalvo& V, const TRefField& F, const std::string& What) {
  ASSERT_EQ(V.Complex(), F.Kind == 'c') << What;
  ASSERT_EQ(V.Length(), F.Count()) << What;
  const TSingleArray got = FloatsOf(V);
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(SameFloat(got[i], static_cast<float>(F.Values[i])))
        << What << " [" << i << "] got " << got[i] << " want " << F.Values[i];
}

/// Each single of V within Ulps units of the last place of Scale(i) from the field's value,
/// where Scale is the magnitude that carries the error of element i.
inline void ExpectNear(const TKalvo& V, const TRefField& F, double Ulps, const std::string& What,
                       const std::function<double(size_t)>& Scale) {
  ASSERT_EQ(V.Length(), F.Count()) << What;
  const TSingleArray got = FloatsOf(V);
  for (size_t i = 0; i < got.size(); ++i) {
    const double want = F.Values[i];
    const double tol = Ulps * std::ldexp(std::max(Scale(i), 0x1p-126), -23);
    EXPECT_NEAR(got[i], want, tol) << What << " [" << i << "]";
  }
}

/// The message and the exact class of the exception f raises ("no exception" when none).
struct TRaised {
  std::string Message = "no exception";
  const std::type_info* Type = nullptr;
};
inline TRaised Raised(const std::function<void()>& f) {
  TRaised r;
  try {
    f();
  } catch (const Exception& e) {
    r.Message = e.Message();
    r.Type = &typeid(e);
  }
  return r;
}

}  // namespace kalvo::testing
