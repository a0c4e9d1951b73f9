// Helpers of the matrix tests: matrices from the reference records of tests/data/matrix.txt and
// comparisons against reference values.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/kernels/ReferenceRecords.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo::testing {

using reftest::TRecord;

/// Every record of a kind in matrix.txt; fails the test when there is none.
inline std::vector<TRecord> MatrixRecords(const std::string& Kind) {
  auto records = reftest::ReadRecords(Kind, "matrix.txt");
  EXPECT_FALSE(records.empty()) << "no " << Kind << " records in matrix.txt";
  return records;
}

/// K := the matrix of field Key ("<Key>_shape" rows, columns; values row-major, complex
/// interleaved).
inline void LoadKal(const TRecord& R, const std::string& Key, bool Complex, TKal& K) {
  const auto& shape = R[Key + "_shape"];
  const auto& v = R[Key];
  K.Size(int32_t(shape[0]), int32_t(shape[1]), Complex);
  ASSERT_EQ(v.size(), size_t(Complex ? 2 : 1) * size_t(K.Length())) << R.Name << " " << Key;
  for (size_t i = 0; i < v.size(); ++i) K.Values()[i] = float(v[i]);
}

/// Largest magnitude among interleaved (complex) or plain reference values.
inline double MaxMagnitude(const std::vector<double>& Ref, bool Complex) {
  double m = 0;
  for (size_t i = 0; i < Ref.size(); i += Complex ? 2 : 1)
    m = std::max(m, Complex ? std::hypot(Ref[i], Ref[i + 1]) : std::fabs(Ref[i]));
  return m;
}

/// Count floats at Values equal Ref within Tol relative to the largest reference magnitude.
inline void ExpectValuesNear(const float* Values, const std::vector<double>& Ref, bool Complex, double Tol,
                             const std::string& What) {
  const double scale = std::max(1.0, MaxMagnitude(Ref, Complex));
  for (size_t i = 0; i < Ref.size(); ++i)
    ASSERT_NEAR(Values[i], Ref[i], Tol * scale) << What << " float " << i;
}

/// The matrix equals the reference values (row-major) within Tol relative to their magnitude.
inline void ExpectKalNear(const TKal& K, int32_t Rows, int32_t Cols, const std::vector<double>& Ref, double Tol,
                          const std::string& What) {
  ASSERT_EQ(K.Rows(), Rows) << What;
  ASSERT_EQ(K.Cols(), Cols) << What;
  ASSERT_EQ(size_t(K.Complex() ? 2 : 1) * size_t(K.Length()), Ref.size()) << What;
  ExpectValuesNear(K.Values(), Ref, K.Complex(), Tol, What);
}

/// Element (Row, Col) as a complex double, of a real or complex matrix.
inline std::complex<double> At(const TKal& K, int32_t Row, int32_t Col) {
  if (K.Complex()) {
    const TCplx z = K.GetCplxValue(Row, Col);
    return {z.Re, z.Im};
  }
  return {K.GetValue(Row, Col), 0.0};
}

/// Reference product op1(A)·op2(B) in double precision, for operands whose other paths are
/// checked against NumPy.
inline std::vector<std::complex<double>> Product(const TKal& A, const TKal& B, TKalOperation Op1, TKalOperation Op2,
                                                 int32_t& Rows, int32_t& Cols) {
  auto el = [](const TKal& K, TKalOperation Op, int32_t r, int32_t c) {
    if (Op == opNone) return At(K, r, c);
    return Op == opTrans ? At(K, c, r) : std::conj(At(K, c, r));
  };
  Rows = Op1 == opNone ? A.Rows() : A.Cols();
  const int32_t inner = Op1 == opNone ? A.Cols() : A.Rows();
  Cols = Op2 == opNone ? B.Cols() : B.Rows();
  std::vector<std::complex<double>> c(size_t(Rows) * Cols);
  for (int32_t i = 0; i < Rows; ++i)
    for (int32_t j = 0; j < Cols; ++j)
      for (int32_t k = 0; k < inner; ++k) c[size_t(i) * Cols + j] += el(A, Op1, i, k) * el(B, Op2, k, j);
  return c;
}

/// Interleaves complex values (or takes the real parts when Complex is false).
inline std::vector<double> Floats(const std::vector<std::complex<double>>& Z, bool Complex) {
  std::vector<double> f;
  for (const auto& z : Z) {
    f.push_back(z.real());
    if (Complex) f.push_back(z.imag());
  }
  return f;
}

}  // namespace kalvo::testing
