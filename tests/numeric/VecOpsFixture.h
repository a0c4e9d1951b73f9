// Reference records of tests/data/vecops.txt (made by make_vecops.py) and helpers that turn them
// into vectors and matrices and compare results with them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo::testing {

/// The records of vecops.txt by name (complex values interleaved, matrices row by row).
class TVecOpsReference {
public:
  static const std::vector<double>& Values(const std::string& Name) {
    static const TVecOpsReference ref;
    auto it = ref.FRecords.find(Name);
    if (it == ref.FRecords.end()) throw std::runtime_error("vecops.txt has no record " + Name);
    return it->second;
  }

private:
  TVecOpsReference() {
    std::ifstream in(std::string(KALVO_TEST_DATA) + "/vecops.txt");
    if (!in) throw std::runtime_error("vecops.txt missing");
    std::string name;
    size_t count = 0;
    while (in >> name >> count) {
      std::vector<double> values(count);
      std::string token;  // read as text: the stream's number reader refuses "nan"
      for (auto& v : values) {
        in >> token;
        v = std::strtod(token.c_str(), nullptr);
      }
      FRecords[name] = std::move(values);
    }
  }
  std::map<std::string, std::vector<double>> FRecords;
};

/// The message of the exception f raises when its class is exactly E; otherwise a text naming
/// the other class, or "no exception".
template <class E>
std::string RaisesExactly(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    if (typeid(e) == typeid(E)) return e.Message();
    return std::string("other class ") + typeid(e).name() + ": " + e.Message();
  }
  return "no exception";
}

/// V := the record's values, complex pairs when Complex.
inline void LoadVec(TVec& V, const std::string& Name, bool Complex) {
  const auto& r = TVecOpsReference::Values(Name);
  std::vector<float> floats(r.begin(), r.end());
  V.SetIt(Complex, floats);
}

/// M := the record as a Rows × Cols matrix (complex pairs when Complex).
inline void LoadKal(TKal& M, const std::string& Name, int32_t Rows, int32_t Cols, bool Complex) {
  const auto& r = TVecOpsReference::Values(Name);
  std::vector<float> floats(r.begin(), r.end());
  M.SetIt(Rows, Cols, Complex, floats);
}

/// V's floats (2·Length for complex data).
inline std::vector<double> FloatsAsDoubles(const TKalvo& V) {
  const int32_t n = V.Complex() ? 2 * V.Length() : V.Length();
  return std::vector<double>(V.Values(), V.Values() + n);
}

/// V has the record's kind and values within Tol·(1 + |reference|) per float; Tol 0 asks for
/// the reference rounded to single exactly (moved, not computed, values).
inline void ExpectMatches(const TKalvo& V, const std::string& Name, bool Complex, double Tol) {
  const auto& ref = TVecOpsReference::Values(Name);
  EXPECT_EQ(V.Complex(), Complex) << Name;
  const auto got = FloatsAsDoubles(V);
  ASSERT_EQ(got.size(), ref.size()) << Name;
  for (size_t i = 0; i < ref.size(); ++i) {
    if (std::isnan(ref[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << Name << " float " << i;
      continue;
    }
    if (Tol == 0)
      EXPECT_EQ(static_cast<float>(got[i]), static_cast<float>(ref[i])) << Name << " float " << i;
    else
      EXPECT_NEAR(got[i], ref[i], Tol * (1 + std::fabs(ref[i]))) << Name << " float " << i;
  }
}

/// V's floats equal Expected exactly.
inline void ExpectFloats(const TKalvo& V, const std::vector<float>& Expected) {
  const auto got = FloatsAsDoubles(V);
  ASSERT_EQ(got.size(), Expected.size());
  for (size_t i = 0; i < Expected.size(); ++i) EXPECT_EQ(got[i], Expected[i]) << "float " << i;
}

}  // namespace kalvo::testing
