// The LAPACK and BLAS declarations, family by family, real and complex: each computes a closed-form
// result or matches a plain reference product. Unreferenced triangles, implicit unit diagonals,
// unused band corners and stride gaps hold NaN, so a routine that reads the wrong triangle, flag or
// increment (an argument order or a hidden length out of place) shows NaN or a wrong value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "numeric/KalMath.h"  // the complete TCplx, for cdotc's result
#include "platform/lapack/Lapack.h"

namespace kalvo {
namespace {

// ---- Every character argument has its hidden length at the end -------------------------------

template <class F> struct HiddenLengths;
// Splits a function type into result and parameters, so that the declaration itself is checked at
// compile time and nothing is called. For (const char&, const int32_t&, size_t), n is 3, first
// stops at 2 and chars is 1, which equals 3 − 2.
template <class R, class... P> struct HiddenLengths<R(P...)> {
  static constexpr bool Match() {
    constexpr size_t n = sizeof...(P);
    // The extra false keeps both arrays non-empty for a function without parameters; the loops
    // stop before it.
    constexpr bool isChar[] = {std::is_same_v<P, const char&>..., false};
    constexpr bool isLength[] = {std::is_same_v<P, size_t>..., false};
    // first moves back from the end over the trailing size_t parameters and ends at the index
    // where that run begins.
    size_t chars = 0, first = n;
    while (first > 0 && isLength[first - 1]) --first;
    for (size_t i = 0; i < first; ++i) {
      // A size_t ahead of the trailing run is a length in the wrong place, so it fails even if the
      // totals would agree.
      if (isLength[i]) return false;
      chars += isChar[i];
    }
    // One trailing length per character argument; a routine without character arguments must have
    // none.
    return chars == n - first;
  }
};
// The routine's name is the assertion text, so a build error tells which declaration is out of
// place. The semicolon is part of the macro, which lets the uses below follow one another without
// one.
#define KALVO_CHECK_LENGTHS(f) static_assert(HiddenLengths<decltype(f)>::Match(), #f);
// clang-format off
KALVO_CHECK_LENGTHS(sasum) KALVO_CHECK_LENGTHS(saxpy) KALVO_CHECK_LENGTHS(caxpy)
KALVO_CHECK_LENGTHS(cdotc) KALVO_CHECK_LENGTHS(sgemv) KALVO_CHECK_LENGTHS(cgemv)
KALVO_CHECK_LENGTHS(ssymv) KALVO_CHECK_LENGTHS(chemv) KALVO_CHECK_LENGTHS(strmv)
KALVO_CHECK_LENGTHS(ctrmv) KALVO_CHECK_LENGTHS(sgemm) KALVO_CHECK_LENGTHS(cgemm)
KALVO_CHECK_LENGTHS(ssymm) KALVO_CHECK_LENGTHS(chemm) KALVO_CHECK_LENGTHS(strmm)
KALVO_CHECK_LENGTHS(ctrmm) KALVO_CHECK_LENGTHS(sgesv) KALVO_CHECK_LENGTHS(sgetrf)
KALVO_CHECK_LENGTHS(cgetrf) KALVO_CHECK_LENGTHS(sgetrs) KALVO_CHECK_LENGTHS(cgetrs)
KALVO_CHECK_LENGTHS(sgerfs) KALVO_CHECK_LENGTHS(cgerfs) KALVO_CHECK_LENGTHS(sgecon)
KALVO_CHECK_LENGTHS(cgecon) KALVO_CHECK_LENGTHS(sgetri) KALVO_CHECK_LENGTHS(cgetri)
KALVO_CHECK_LENGTHS(spotrf) KALVO_CHECK_LENGTHS(cpotrf) KALVO_CHECK_LENGTHS(spotrs)
KALVO_CHECK_LENGTHS(cpotrs) KALVO_CHECK_LENGTHS(sporfs) KALVO_CHECK_LENGTHS(cporfs)
KALVO_CHECK_LENGTHS(spocon) KALVO_CHECK_LENGTHS(cpocon) KALVO_CHECK_LENGTHS(spotri)
KALVO_CHECK_LENGTHS(cpotri) KALVO_CHECK_LENGTHS(ssytrf) KALVO_CHECK_LENGTHS(csytrf)
KALVO_CHECK_LENGTHS(chetrf) KALVO_CHECK_LENGTHS(ssytrs) KALVO_CHECK_LENGTHS(csytrs)
KALVO_CHECK_LENGTHS(chetrs) KALVO_CHECK_LENGTHS(ssyrfs) KALVO_CHECK_LENGTHS(csyrfs)
KALVO_CHECK_LENGTHS(cherfs) KALVO_CHECK_LENGTHS(ssycon) KALVO_CHECK_LENGTHS(csycon)
KALVO_CHECK_LENGTHS(checon) KALVO_CHECK_LENGTHS(ssytri) KALVO_CHECK_LENGTHS(csytri)
KALVO_CHECK_LENGTHS(strtrs) KALVO_CHECK_LENGTHS(ctrtrs) KALVO_CHECK_LENGTHS(strrfs)
KALVO_CHECK_LENGTHS(ctrrfs) KALVO_CHECK_LENGTHS(strcon) KALVO_CHECK_LENGTHS(ctrcon)
KALVO_CHECK_LENGTHS(strtri) KALVO_CHECK_LENGTHS(ctrtri) KALVO_CHECK_LENGTHS(spbtrf)
KALVO_CHECK_LENGTHS(cpbtrf) KALVO_CHECK_LENGTHS(spbtrs) KALVO_CHECK_LENGTHS(cpbtrs)
KALVO_CHECK_LENGTHS(spbrfs) KALVO_CHECK_LENGTHS(cpbrfs) KALVO_CHECK_LENGTHS(spbcon)
KALVO_CHECK_LENGTHS(cpbcon) KALVO_CHECK_LENGTHS(sgbtrf) KALVO_CHECK_LENGTHS(cgbtrf)
KALVO_CHECK_LENGTHS(sgbtrs) KALVO_CHECK_LENGTHS(cgbtrs) KALVO_CHECK_LENGTHS(sgbrfs)
KALVO_CHECK_LENGTHS(cgbrfs) KALVO_CHECK_LENGTHS(sgbcon) KALVO_CHECK_LENGTHS(cgbcon)
KALVO_CHECK_LENGTHS(ssytrd) KALVO_CHECK_LENGTHS(chetrd) KALVO_CHECK_LENGTHS(ssterf)
KALVO_CHECK_LENGTHS(spteqr) KALVO_CHECK_LENGTHS(cpteqr) KALVO_CHECK_LENGTHS(sgebal)
KALVO_CHECK_LENGTHS(cgebal) KALVO_CHECK_LENGTHS(sgehrd) KALVO_CHECK_LENGTHS(cgehrd)
KALVO_CHECK_LENGTHS(shseqr) KALVO_CHECK_LENGTHS(chseqr) KALVO_CHECK_LENGTHS(sgels)
KALVO_CHECK_LENGTHS(cgels)
// clang-format on

// ---- Dense column-major helpers for the references -------------------------------------------

using C = std::complex<float>;
// The casts below view arrays of C as arrays of TCplx, so the two must have the same size or
// elements after the first would be read at wrong offsets.
static_assert(sizeof(C) == sizeof(TCplx));
// NaN spreads through sums and products, so one forbidden read is enough to spoil a result.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// Selects the real or complex branch at compile time; the branch not taken is never instantiated,
// so its calls need not fit T.
template <class T> constexpr bool kReal = std::is_same_v<T, float>;

// The same expression hands real and complex arguments to the routines.
float* P(std::vector<float>& v) { return v.data(); }
// A view of the vector's own storage, not a copy: results written by a routine land in v, and the
// pointer is good until v is resized or destroyed.
TCplx* P(std::vector<C>& v) { return reinterpret_cast<TCplx*>(v.data()); }
// Scalars are handed on by reference, so the argument has to live through the call. Named
// constants do, and so does a temporary written inside the call expression.
const float& S(const float& x) { return x; }
const TCplx& S(const C& z) { return reinterpret_cast<const TCplx&>(z); }

// Calls the real or the complex routine of a pair with the same arguments.
#define KALVO_CALL(real, cplx, ...)                            \
  do {                                                         \
    if constexpr (kReal<T>) real(__VA_ARGS__);                 \
    else cplx(__VA_ARGS__);                                    \
  } while (0)

// The imaginary part is dropped for real data: Scalar<T>(2, 1) is 2 for float and 2 + i for
// complex, so one test body gives both element types suitable values.
template <class T> T Scalar(float re, float im) {
  if constexpr (kReal<T>) return re;
  else return C(re, im);
}
// std::conj of a float returns a complex number, which would change the element type of the real
// references; here the type stays T.
template <class T> T Conj(T x) {
  if constexpr (kReal<T>) return x;
  else return std::conj(x);
}

// Column-major storage without padding, as the routines expect: element (i, j), counted from zero,
// is at i + j·r, and r is also the leading dimension. In a 2 × 3 matrix, element (1, 2) is at 1 +
// 2·2 = 5, the last one.
template <class T> struct Mat {
  int32_t r = 0, c = 0;
  std::vector<T> v;
  Mat(int32_t rows, int32_t cols, T fill = T(0)) : r(rows), c(cols), v(size_t(rows) * cols, fill) {}
  T& operator()(int i, int j) { return v[i + size_t(j) * r]; }
  const T& operator()(int i, int j) const { return v[i + size_t(j) * r]; }
};
template <class T> auto P(Mat<T>& m) { return P(m.v); }

// Small deterministic values in −2..2 (both parts for complex).
template <class T> Mat<T> Filled(int r, int c, int seed) {
  // The sums are non-negative, so % 5 gives 0..4 and subtracting 2 gives −2..2. For i = 1, j = 0,
  // seed = 1 the parts are 13 % 5 − 2 = 1 and 6 % 5 − 2 = −1. Small integers keep the products and
  // sums of the references exact or nearly so.
  Mat<T> m(r, c);
  for (int j = 0; j < c; ++j)
    for (int i = 0; i < r; ++i)
      m(i, j) = Scalar<T>(float((i * 7 + j * 3 + seed * 5 + 1) % 5 - 2),
                          float((i * 3 + j * 5 + seed + 2) % 5 - 2));
  return m;
}

template <class T> Mat<T> Op(const Mat<T>& a, char trans) {
  // 'N' gives a plain copy. The other two give a matrix of a.c rows and a.r columns, and 'T' and
  // 'C' agree on real data because Conj leaves it alone.
  if (trans == 'N') return a;
  Mat<T> o(a.c, a.r);
  for (int j = 0; j < a.c; ++j)
    for (int i = 0; i < a.r; ++i) o(j, i) = trans == 'C' ? Conj(a(i, j)) : a(i, j);
  return o;
}

template <class T> Mat<T> Mul(const Mat<T>& a, const Mat<T>& b) {
  // Needs a.c == b.r. The result starts at zero from Mat's default fill, which the accumulation
  // below relies on.
  Mat<T> m(a.r, b.c);
  for (int j = 0; j < b.c; ++j)
    for (int k = 0; k < a.c; ++k)
      for (int i = 0; i < a.r; ++i) m(i, j) += a(i, k) * b(k, j);
  return m;
}

// alpha·ab + beta·c
template <class T> Mat<T> Lin(T alpha, const Mat<T>& ab, T beta, const Mat<T>& c) {
  // The shape comes from c, and ab must have as many elements. A beta of zero does not hide c:
  // zero times NaN is NaN, so c has to be finite even then.
  Mat<T> m = c;
  for (size_t i = 0; i < m.v.size(); ++i) m.v[i] = alpha * ab.v[i] + beta * c.v[i];
  return m;
}

template <class T> Mat<T> Column(std::vector<T> x) {
  // The one-column matrix is allocated first to set its shape, then its storage is replaced by x,
  // which has the same length.
  Mat<T> m(int32_t(x.size()), 1);
  m.v = std::move(x);
  return m;
}

template <class T> Mat<T> Eye(int n) {
  Mat<T> m(n, n);
  for (int i = 0; i < n; ++i) m(i, i) = T(1);
  return m;
}

// b + bᴴ: symmetric for real data, Hermitian (real diagonal) for complex.
template <class T> Mat<T> Hermitian(const Mat<T>& b) { return Lin(T(1), b, T(1), Op(b, 'C')); }
// b + bᵀ: complex symmetric.
template <class T> Mat<T> Symmetric(const Mat<T>& b) { return Lin(T(1), b, T(1), Op(b, 'T')); }
// bᴴ·b + n·I: positive definite.
template <class T> Mat<T> PosDef(const Mat<T>& b) {
  // b must be square. Since bᴴ·b has no negative eigenvalue, adding n to the diagonal lifts the
  // eigenvalues to at least n, which is 4 for a 4 × 4 matrix.
  return Lin(T(1), Mul(Op(b, 'C'), b), T(float(b.r)), Eye<T>(b.r));
}

// The triangle Uplo of a, zero elsewhere, with a unit diagonal when Diag is 'U'.
template <class T> Mat<T> Triangle(const Mat<T>& a, char uplo, char diag) {
  // The letter 'U' means upper for uplo but unit for diag. The diagonal is set after the zeroing
  // test and independently of it, so a stored diagonal value is replaced only for a unit triangle.
  Mat<T> m = a;
  for (int j = 0; j < a.c; ++j)
    for (int i = 0; i < a.r; ++i) {
      if (uplo == 'U' ? i > j : i < j) m(i, j) = T(0);
      if (i == j && diag == 'U') m(i, j) = T(1);
    }
  return m;
}

// a with NaN where a routine told to use triangle Uplo (and an implicit unit diagonal when Diag
// is 'U') must not look.
template <class T> Mat<T> Masked(const Mat<T>& a, char uplo, char diag = 'N') {
  // Both parts become NaN for complex data. References are computed from the unmasked matrix; this
  // copy goes to the routine, so the two differ exactly in what the routine may not read.
  Mat<T> m = a;
  for (int j = 0; j < a.c; ++j)
    for (int i = 0; i < a.r; ++i)
      if ((uplo == 'U' ? i > j : i < j) || (i == j && diag == 'U')) m(i, j) = Scalar<T>(NaN, NaN);
  return m;
}

// The full matrix from the Uplo triangle of a (conjugated mirror when herm).
template <class T> Mat<T> Mirror(const Mat<T>& a, char uplo, bool herm) {
  // Only the opposite triangle is written, from elements of a that stay unchanged, so NaN left
  // there by Masked is replaced. The diagonal is kept as it is.
  Mat<T> m = a;
  for (int j = 0; j < a.c; ++j)
    for (int i = 0; i < a.r; ++i)
      if (uplo == 'U' ? i > j : i < j) m(i, j) = herm ? Conj(a(j, i)) : a(j, i);
  return m;
}

// Norm '1' (largest column sum) or 'I' (largest row sum) of magnitudes.
template <class T> float Norm(const Mat<T>& a, char norm) {
  // For [[1, −3], [2, 0]] the column sums are 3 and 3, so '1' gives 3; the row sums are 4 and 2,
  // so 'I' gives 4. A NaN sum would lose the comparison in std::max and vanish, so pass the full
  // matrix and not a masked one.
  float best = 0;
  const int outer = norm == '1' ? a.c : a.r, inner = norm == '1' ? a.r : a.c;
  for (int o = 0; o < outer; ++o) {
    float s = 0;
    for (int k = 0; k < inner; ++k) s += std::abs(norm == '1' ? a(k, o) : a(o, k));
    best = std::max(best, s);
  }
  return best;
}

// Each element within Tol relative to max(1, |want|); NaN never passes.
template <class T>
void ExpectNear(const std::vector<T>& got, const std::vector<T>& want, float tol = 1e-5f) {
  // A size mismatch leaves this helper at once, which keeps the loop from indexing past the
  // shorter vector; the calling test goes on.
  ASSERT_EQ(got.size(), want.size());
  // With the default tolerance a wanted 10 allows an error of 1e-4, while a wanted 0 still allows
  // 1e-5 instead of demanding equality. The comparison is written as "less or equal" because that
  // is false for NaN.
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_LE(std::abs(got[i] - want[i]), tol * std::max(1.0f, std::abs(want[i])))
        << "element " << i << ": " << got[i] << " <> " << want[i];
}

// Work arrays large enough for every routine used below: Work of the element type, the integer
// work of the real routines and the real work of the complex ones (Aux).
template <class T> struct Work {
  // n is the matrix order. For n = 4 this gives 128 elements, 4 integers and 8 reals. The
  // fixed-size needs are small multiples of n, such as 4n reals for sgecon; the rest is room for
  // routines that take a length.
  explicit Work(int n) : W(size_t(32) * n), IW(n), RW(size_t(2) * n) {}
  auto Buf() { return P(W); }
  // The return type follows T, int32_t* or float*, so one argument list serves both routines of a
  // pair even though their second work arrays differ in type.
  auto Aux() {
    if constexpr (kReal<T>) return IW.data();
    else return RW.data();
  }
  // Counted in elements of T, not in bytes or floats, as the routines expect.
  int32_t LWork() const { return int32_t(W.size()); }
  std::vector<T> W;
  std::vector<int32_t> IW;
  std::vector<float> RW;
};

// Refinement error bounds of a well-conditioned system: small and non-negative.
void ExpectSmallBounds(float ferr, float berr) {
  // The callers start both bounds at −1, so a routine that never writes them fails here, and NaN
  // fails too.
  EXPECT_GE(ferr, 0);
  EXPECT_LT(ferr, 1e-3f);
  EXPECT_GE(berr, 0);
  EXPECT_LT(berr, 1e-5f);
}

// The condition estimators never overestimate the inverse's norm, so the estimate is at least the
// true reciprocal condition number; they are seldom off by more than a factor 3 (3.006 for the
// complex symmetric matrix here, the value SciPy's csycon gives too). Ten times marks a fault.
void ExpectRCond(float rcond, float truth) {
  SCOPED_TRACE("reciprocal condition number");
  // The small slack covers rounding, since truth is itself computed in single precision.
  EXPECT_GE(rcond, truth * (1 - 1e-4f));
  EXPECT_LE(rcond, truth * 10);
}

// Takes its own copy, which is factored and then overwritten by the inverse. The factors and ipiv
// must come from the same getrf call, because getri undoes the row exchanges recorded there.
template <class T> Mat<T> Inverse(Mat<T> a) {
  const int32_t n = a.r;
  std::vector<int32_t> ipiv(n);
  Work<T> w(n);
  // A start value no successful call leaves behind: if a routine does not write info, or the
  // argument lands elsewhere, the comparison with 0 fails.
  int32_t info = -99;
  KALVO_CALL(sgetrf, cgetrf, n, n, P(a), n, ipiv.data(), info);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a matrix.
  EXPECT_EQ(info, 0);
  KALVO_CALL(sgetri, cgetri, n, P(a), n, ipiv.data(), w.Buf(), w.LWork(), info);
  EXPECT_EQ(info, 0);
  return a;
}

template <class T> float TrueRCond(const Mat<T>& a, char norm) {
  // For diag(1, 4) the norms are 4 and 1, so the result is 0.25. Both norms must be of the same
  // kind, and the matrix complete, without masked elements.
  return 1 / (Norm(a, norm) * Norm(Inverse(a), norm));
}

template <class T> std::vector<T> Ramp(int n) {
  // The known solution of the systems below. For n = 4 it is 1, 2, 3, 4 in real form and 1 + i, 2,
  // 3 − i, 4 − 2i in complex form, so a missing conjugation changes the result.
  std::vector<T> x(n);
  for (int i = 0; i < n; ++i) x[i] = Scalar<T>(float(i + 1), float(1 - i));
  return x;
}

// An empty fixture that only carries the element type; the tests get it as TypeParam.
template <class T> class Lapack : public ::testing::Test {};
using Elements = ::testing::Types<float, C>;
// The typed tests run twice, with float and with C, so one body covers both routines of a pair.
TYPED_TEST_SUITE(Lapack, Elements);
const std::vector<char> kTrans = {'N', 'T', 'C'};  // 'C' acts as 'T' on real data
const std::vector<char> kUplo = {'U', 'L'};
const std::vector<char> kDiag = {'N', 'U'};

// Joins the flags of the current case for the trace, so a failure inside the nested loops names
// its combination, such as "LUTN".
std::string Flags(std::initializer_list<char> f) { return std::string(f); }

// ---- BLAS level 1 ------------------------------------------------------------------------------

TEST(Blas1, ClosedForms) {
  std::vector<float> x = {-1, NaN, 2, NaN, -3};  // read with increment 2
  // The count is the number of elements used, not the array length: 1 + 2 + 3 = 6, with the NaN
  // gaps stepped over.
  EXPECT_EQ(sasum(3, x.data(), 2), 6);

  std::vector<float> y = {1, 1, 1};
  // The two increments differ, 2 for x and 1 for y, so exchanging them would read NaN: 2·(−1) + 1
  // = −1, 2·2 + 1 = 5, 2·(−3) + 1 = −5.
  saxpy(3, 2, x.data(), 2, y.data(), 1);
  EXPECT_EQ(y, (std::vector<float>{-1, 5, -5}));

  std::vector<C> cx = {{1, 1}, {2, 0}}, cy = {{0, 1}, {1, -1}};
  const TCplx dot = cdotc(2, P(cx), 1, P(cy), 1);  // conj(1+i)·i + 2·(1−i) = 3 − i
  // Small integers are exact in float, so plain equality is enough. Without the conjugation the
  // sum would be 1 − i.
  EXPECT_EQ(dot.Re, 3);
  EXPECT_EQ(dot.Im, -1);

  caxpy(2, S(C(1, 2)), P(cx), 1, P(cy), 1);  // (1+2i)(1+i) + i = −1 + 4i; (1+2i)·2 + 1 − i = 3 + 3i
  ExpectNear(cy, {{-1, 4}, {3, 3}});
}

// ---- BLAS level 2 and 3 against plain products --------------------------------------------------

TYPED_TEST(Lapack, Gemm) {
  using T = TypeParam;
  // Three different sizes, so that two dimensions passed in the wrong order do not go unnoticed.
  const int32_t m = 2, n = 3, k = 4;
  const T alpha = Scalar<T>(2, 1), beta = Scalar<T>(0.5f, -1);
  for (char ta : kTrans)
    for (char tb : kTrans) {
      SCOPED_TRACE(Flags({ta, tb}));
      // op(a) has to be m × k, so a is stored as 2 × 4 for 'N' and as 4 × 2 otherwise; its leading
      // dimension follows and is taken from a.r.
      Mat<T> a = ta == 'N' ? Filled<T>(m, k, 1) : Filled<T>(k, m, 1);
      Mat<T> b = tb == 'N' ? Filled<T>(k, n, 2) : Filled<T>(n, k, 2);
      Mat<T> c = Filled<T>(m, n, 3);
      // Computed before the call, because the routine overwrites c.
      const Mat<T> want = Lin(alpha, Mul(Op(a, ta), Op(b, tb)), beta, c);
      KALVO_CALL(sgemm, cgemm, ta, tb, m, n, k, S(alpha), P(a), a.r, P(b), b.r, S(beta), P(c), m);
      ExpectNear(c.v, want.v);
    }
}

TYPED_TEST(Lapack, SymmHemm) {
  using T = TypeParam;
  const int32_t m = 2, n = 3;
  const T alpha = Scalar<T>(2, 1), beta = Scalar<T>(0.5f, -1);
  for (char side : {'L', 'R'})
    for (char uplo : kUplo) {
      SCOPED_TRACE(Flags({side, uplo}));
      // The symmetric factor is square and takes the order of the side it stands on: 2 on the
      // left, 3 on the right.
      const int32_t na = side == 'L' ? m : n;
      const Mat<T> full = Hermitian(Filled<T>(na, na, 4));
      // The routine sees one triangle while the reference uses the full matrix. For complex data
      // chemm must also conjugate the mirrored elements, or the products differ.
      Mat<T> a = Masked(full, uplo);
      Mat<T> b = Filled<T>(m, n, 5), c = Filled<T>(m, n, 6);
      const Mat<T> want = Lin(alpha, side == 'L' ? Mul(full, b) : Mul(b, full), beta, c);
      KALVO_CALL(ssymm, chemm, side, uplo, m, n, S(alpha), P(a), na, P(b), m, S(beta), P(c), m);
      ExpectNear(c.v, want.v);
    }
}

TYPED_TEST(Lapack, Trmm) {
  using T = TypeParam;
  const int32_t m = 2, n = 3;
  const T alpha = Scalar<T>(2, 1);
  for (char side : {'L', 'R'})
    for (char uplo : kUplo)
      for (char trans : kTrans)
        for (char diag : kDiag) {
          SCOPED_TRACE(Flags({side, uplo, trans, diag}));
          const int32_t na = side == 'L' ? m : n;
          // full spells out the zeros and unit diagonal that the routine has to assume; the copy
          // in a has NaN in those places.
          const Mat<T> full = Triangle(Filled<T>(na, na, 7), uplo, diag);
          Mat<T> a = Masked(full, uplo, diag);
          Mat<T> b = Filled<T>(m, n, 8);
          // Transposition comes after the triangle was cut out: uplo describes the stored matrix,
          // so an upper triangle acts as a lower one under 'T' or 'C'.
          const Mat<T> opA = Op(full, trans);
          // With a zero beta the last argument only supplies the shape. The product has to be
          // taken now, since the routine writes its result over b.
          const Mat<T> want = Lin(alpha, side == 'L' ? Mul(opA, b) : Mul(b, opA), T(0), b);
          KALVO_CALL(strmm, ctrmm, side, uplo, trans, diag, m, n, S(alpha), P(a), na, P(b), m);
          ExpectNear(b.v, want.v);
        }
}

// x spread with increment 2 over a vector whose gaps are NaN.
template <class T> std::vector<T> Spread(const std::vector<T>& x) {
  // {5, 7} becomes {5, NaN, 7, NaN}: the last element has a gap after it too, which lets Gather
  // halve the length.
  std::vector<T> s(2 * x.size(), Scalar<T>(NaN, NaN));
  for (size_t i = 0; i < x.size(); ++i) s[2 * i] = x[i];
  return s;
}
template <class T> std::vector<T> Gather(const std::vector<T>& s) {
  // The inverse of Spread: takes the elements at even positions and ignores the gaps.
  std::vector<T> x(s.size() / 2);
  for (size_t i = 0; i < x.size(); ++i) x[i] = s[2 * i];
  return x;
}

TYPED_TEST(Lapack, Gemv) {
  using T = TypeParam;
  const int32_t m = 2, n = 3;
  const T alpha = Scalar<T>(2, 1), beta = Scalar<T>(0.5f, -1);
  for (char trans : kTrans) {
    SCOPED_TRACE(Flags({trans}));
    Mat<T> a = Filled<T>(m, n, 1);
    // x has 3 elements for 'N' and 2 otherwise, and y the reverse.
    const Mat<T> x = Filled<T>(trans == 'N' ? n : m, 1, 2);
    Mat<T> y = Filled<T>(trans == 'N' ? m : n, 1, 3);
    const Mat<T> want = Lin(alpha, Mul(Op(a, trans), x), beta, y);
    std::vector<T> xs = Spread(x.v);
    // m and n describe the stored matrix for any trans, so they are not exchanged. x has increment
    // 2 and y increment 1, which shows a swap of the two.
    KALVO_CALL(sgemv, cgemv, trans, m, n, S(alpha), P(a), m, P(xs), 2, S(beta), P(y), 1);
    ExpectNear(y.v, want.v);
  }
}

TYPED_TEST(Lapack, SymvHemv) {
  using T = TypeParam;
  const int32_t n = 3;
  const T alpha = Scalar<T>(2, 1), beta = Scalar<T>(0.5f, -1);
  for (char uplo : kUplo) {
    SCOPED_TRACE(Flags({uplo}));
    const Mat<T> full = Hermitian(Filled<T>(n, n, 4));
    // The NaN triangle proves that the product is formed from the named triangle alone, with the
    // rest inferred by symmetry.
    Mat<T> a = Masked(full, uplo);
    const Mat<T> x = Filled<T>(n, 1, 2);
    Mat<T> y = Filled<T>(n, 1, 3);
    const Mat<T> want = Lin(alpha, Mul(full, x), beta, y);
    std::vector<T> xs = Spread(x.v);
    KALVO_CALL(ssymv, chemv, uplo, n, S(alpha), P(a), n, P(xs), 2, S(beta), P(y), 1);
    ExpectNear(y.v, want.v);
  }
}

TYPED_TEST(Lapack, Trmv) {
  using T = TypeParam;
  const int32_t n = 3;
  for (char uplo : kUplo)
    for (char trans : kTrans)
      for (char diag : kDiag) {
        SCOPED_TRACE(Flags({uplo, trans, diag}));
        const Mat<T> full = Triangle(Filled<T>(n, n, 7), uplo, diag);
        Mat<T> a = Masked(full, uplo, diag);
        const Mat<T> x = Filled<T>(n, 1, 2);
        // The routine replaces its vector by the product, so it works on this spread copy and x
        // stays intact for the reference.
        std::vector<T> xs = Spread(x.v);
        KALVO_CALL(strmv, ctrmv, uplo, trans, diag, n, P(a), n, P(xs), 2);
        ExpectNear(Gather(xs), Mul(Op(full, trans), x).v);
      }
}

// ---- LAPACK: general matrices ------------------------------------------------------------------

TEST(LapackReal, GesvSolvesAnIntegerSystem) {
  // [[2, 1, 1], [4, −6, 0], [−2, 7, 2]]·(1, 2, 3) = (7, −8, 18), column by column.
  std::vector<float> a = {2, 4, -2, 1, -6, 7, 1, 0, 2}, b = {7, -8, 18};
  std::vector<int32_t> ipiv(3);
  int32_t info = -99;
  // The largest element of the first column is the 4 in row two, so the solve needs a row
  // exchange. The call leaves the factors in a and the solution in b.
  sgesv(3, 1, a.data(), 3, ipiv.data(), b.data(), 3, info);
  EXPECT_EQ(info, 0);
  ExpectNear(b, {1, 2, 3});
}

TYPED_TEST(Lapack, LuFactorSolveRefineConditionInverse) {
  using T = TypeParam;
  const int32_t n = 4;
  // Adding 8 to the diagonal, against parts of at most 2 in size, gives it the greatest weight, so
  // the single-precision tolerances below can be met.
  Mat<T> a = Lin(T(1), Filled<T>(n, n, 1), T(8), Eye<T>(n));
  // Two copies are needed: lu is overwritten by the factors, while refinement, the norms and the
  // final product use the original a.
  Mat<T> lu = a;
  std::vector<int32_t> ipiv(n);
  Work<T> w(n);
  int32_t info = -99;
  KALVO_CALL(sgetrf, cgetrf, n, n, P(lu), n, ipiv.data(), info);
  // Stops here on failure, since the steps below all depend on these factors.
  ASSERT_EQ(info, 0);
  const std::vector<T> x = Ramp<T>(n);
  for (char trans : kTrans) {
    SCOPED_TRACE(Flags({trans}));
    // The right-hand side is built from the known x. The solver overwrites xs, and refinement
    // needs the untouched b to form the residual.
    Mat<T> b = Mul(Op(a, trans), Column(x)), xs = b;
    KALVO_CALL(sgetrs, cgetrs, trans, n, 1, P(lu), n, ipiv.data(), P(xs), n, info);
    EXPECT_EQ(info, 0);
    ExpectNear(xs.v, x, 1e-4f);
    float ferr = -1, berr = -1;
    // Takes the original matrix, the factors and the right-hand side, and improves xs in place.
    // ferr and berr are arrays with one entry per right-hand side, hence pointers to single floats
    // here.
    KALVO_CALL(sgerfs, cgerfs, trans, n, 1, P(a), n, P(lu), n, ipiv.data(), P(b), n, P(xs), n,
               &ferr, &berr, w.Buf(), w.Aux(), info);
    EXPECT_EQ(info, 0);
    ExpectSmallBounds(ferr, berr);
    // Ten times tighter than the check before refinement.
    ExpectNear(xs.v, x, 1e-5f);
  }
  for (char norm : {'1', 'I'}) {
    SCOPED_TRACE(Flags({norm}));
    float rcond = -1;
    // The estimator sees only the factors, so the norm of the original matrix is passed in, and it
    // must be of the kind named by norm.
    KALVO_CALL(sgecon, cgecon, norm, n, P(lu), n, Norm(a, norm), rcond, w.Buf(), w.Aux(), info);
    EXPECT_EQ(info, 0);
    ExpectRCond(rcond, TrueRCond(a, norm));
  }
  // Has to come last, because it replaces the factors that the solves and estimates above read.
  KALVO_CALL(sgetri, cgetri, n, P(lu), n, ipiv.data(), w.Buf(), w.LWork(), info);
  EXPECT_EQ(info, 0);
  ExpectNear(Mul(a, lu).v, Eye<T>(n).v, 1e-5f);

  Mat<T> singular(2, 2);  // [[1, 2], [2, 4]]: U(2, 2) = 0
  singular.v = {T(1), T(2), T(2), T(4)};
  KALVO_CALL(sgetrf, cgetrf, 2, 2, P(singular), 2, ipiv.data(), info);
  // Elimination starts from the larger pivot 2 in row two and leaves 2 − 0.5·4 = 0. Info is the
  // one-based position of that zero pivot.
  EXPECT_EQ(info, 2);
}

TEST(LapackReal, InvalidArgumentReturnsItsNumber) {
  // The library reports an invalid argument through Info and returns (it does not stop the
  // process): the matrix routines turn that into their "parameter is invalid" texts.
  float a = 1;
  int32_t ipiv = 0, info = 0;
  // The negative row count is the first argument and so is 'X' below, hence −1 both times. Since
  // info starts at 0, the value must come from the routine.
  sgetrf(-1, 1, &a, 1, &ipiv, info);
  EXPECT_EQ(info, -1);
  spotrf('X', 1, &a, 1, info);
  EXPECT_EQ(info, -1);
}

// ---- LAPACK: positive definite -------------------------------------------------------------

TYPED_TEST(Lapack, CholeskyFactorSolveRefineConditionInverse) {
  using T = TypeParam;
  const int32_t n = 4;
  const Mat<T> full = PosDef(Filled<T>(n, n, 2));
  const std::vector<T> x = Ramp<T>(n);
  Work<T> w(n);
  for (char uplo : kUplo) {
    SCOPED_TRACE(Flags({uplo}));
    // Both copies keep the NaN triangle: a serves as the original for refinement, and f is
    // factored within the named triangle.
    Mat<T> a = Masked(full, uplo), f = a;
    int32_t info = -99;
    KALVO_CALL(spotrf, cpotrf, uplo, n, P(f), n, info);
    ASSERT_EQ(info, 0);
    // Built from full, because a product with the masked copy would be NaN.
    Mat<T> b = Mul(full, Column(x)), xs = b;
    KALVO_CALL(spotrs, cpotrs, uplo, n, 1, P(f), n, P(xs), n, info);
    EXPECT_EQ(info, 0);
    ExpectNear(xs.v, x, 1e-4f);
    float ferr = -1, berr = -1, rcond = -1;
    KALVO_CALL(sporfs, cporfs, uplo, n, 1, P(a), n, P(f), n, P(b), n, P(xs), n, &ferr, &berr,
               w.Buf(), w.Aux(), info);
    EXPECT_EQ(info, 0);
    ExpectSmallBounds(ferr, berr);
    // No norm flag: for a symmetric or Hermitian matrix the largest column sum and row sum are
    // equal.
    KALVO_CALL(spocon, cpocon, uplo, n, P(f), n, Norm(full, '1'), rcond, w.Buf(), w.Aux(), info);
    EXPECT_EQ(info, 0);
    ExpectRCond(rcond, TrueRCond(full, '1'));
    // Overwrites the factor with one triangle of the inverse, so it follows the solve and the
    // estimate, and Mirror has to complete the result before it is multiplied.
    KALVO_CALL(spotri, cpotri, uplo, n, P(f), n, info);
    EXPECT_EQ(info, 0);
    ExpectNear(Mul(full, Mirror(f, uplo, true)).v, Eye<T>(n).v, 1e-5f);
  }
  Mat<T> indefinite(2, 2);  // [[1, 2], [2, 1]]: eigenvalues 3 and −1
  indefinite.v = {T(1), T(2), T(2), T(1)};
  int32_t info = -99;
  KALVO_CALL(spotrf, cpotrf, 'L', 2, P(indefinite), 2, info);
  // The first step gives 1, the second leaves 1 − 2·2 = −3, which has no real root; Info names the
  // order of the leading minor that is not positive.
  EXPECT_EQ(info, 2);
}

// ---- LAPACK: symmetric and Hermitian indefinite ---------------------------------------------

enum TBunchKaufman { bkSymmetric, bkHermitian };

// Bunch-Kaufman family on full (symmetric, or Hermitian): factor, solve, refine, condition
// estimate, and the inverse where the family has one.
template <class T, TBunchKaufman kind> void CheckBunchKaufman(const Mat<T>& full) {
// Defined inside the function because it tests kind as well as T. For float, kind makes no
// difference: symmetric and Hermitian are the same there.
#define KALVO_BK_CALL(real, cplxSym, herm, ...)             \
  do {                                                      \
    if constexpr (kReal<T>) real(__VA_ARGS__);              \
    else if constexpr (kind == bkSymmetric) cplxSym(__VA_ARGS__); \
    else herm(__VA_ARGS__);                                 \
  } while (0)
  const int32_t n = full.r;
  const std::vector<T> x = Ramp<T>(n);
  Work<T> w(n);
  for (char uplo : kUplo) {
    SCOPED_TRACE(Flags({uplo}));
    Mat<T> a = Masked(full, uplo), f = a;
    std::vector<int32_t> ipiv(n);
    int32_t info = -99;
    // ipiv records exchanges and also, by its sign, which pivots are 2 × 2 blocks, so it belongs
    // to f and has to go with it unchanged into the calls below.
    KALVO_BK_CALL(ssytrf, csytrf, chetrf, uplo, n, P(f), n, ipiv.data(), w.Buf(), w.LWork(), info);
    ASSERT_EQ(info, 0);
    Mat<T> b = Mul(full, Column(x)), xs = b;
    KALVO_BK_CALL(ssytrs, csytrs, chetrs, uplo, n, 1, P(f), n, ipiv.data(), P(xs), n, info);
    EXPECT_EQ(info, 0);
    ExpectNear(xs.v, x, 1e-4f);
    float ferr = -1, berr = -1, rcond = -1;
    KALVO_BK_CALL(ssyrfs, csyrfs, cherfs, uplo, n, 1, P(a), n, P(f), n, ipiv.data(), P(b), n,
                  P(xs), n, &ferr, &berr, w.Buf(), w.Aux(), info);
    EXPECT_EQ(info, 0);
    ExpectSmallBounds(ferr, berr);
    const float anorm = Norm(full, '1');
    // Written out because the argument lists differ: the real estimator takes an integer work
    // array after the real one, the complex ones do not.
    if constexpr (kReal<T>)
      ssycon(uplo, n, P(f), n, ipiv.data(), anorm, rcond, w.Buf(), w.IW.data(), info);
    else if constexpr (kind == bkSymmetric)
      csycon(uplo, n, P(f), n, ipiv.data(), anorm, rcond, w.Buf(), info);
    else
      checon(uplo, n, P(f), n, ipiv.data(), anorm, rcond, w.Buf(), info);
    EXPECT_EQ(info, 0);
    ExpectRCond(rcond, TrueRCond(full, '1'));
    if constexpr (kind == bkSymmetric) {
      KALVO_CALL(ssytri, csytri, uplo, n, P(f), n, ipiv.data(), w.Buf(), info);
      EXPECT_EQ(info, 0);
      // The inverse of a complex symmetric matrix is symmetric, not Hermitian, so the mirror must
      // not conjugate.
      ExpectNear(Mul(full, Mirror(f, uplo, false)).v, Eye<T>(n).v, 1e-4f);
    }
  }
#undef KALVO_BK_CALL
}

TEST(LapackReal, SymmetricIndefinite) {
  // b + bᵀ − I over these values is indefinite and needs 2 × 2 pivots.
  CheckBunchKaufman<float, bkSymmetric>(
      Lin(1.0f, Symmetric(Filled<float>(4, 4, 3)), -1.0f, Eye<float>(4)));
  Mat<float> singular(2, 2, 1.0f);
  std::vector<int32_t> ipiv(2);
  std::vector<float> work(64);
  int32_t info = -99;
  // The matrix is all ones: after the first pivot 1 the remainder is 1 − 1·1 = 0, so a positive
  // Info reports an exactly zero pivot.
  ssytrf('U', 2, P(singular), 2, ipiv.data(), work.data(), 64, info);
  EXPECT_GT(info, 0);
}

TEST(LapackComplex, SymmetricIndefinite) {
  // Plain transposition leaves complex values on the diagonal, which tells the csy routines from
  // the che ones.
  CheckBunchKaufman<C, bkSymmetric>(Symmetric(Filled<C>(4, 4, 3)));
}

TEST(LapackComplex, HermitianIndefinite) {
  CheckBunchKaufman<C, bkHermitian>(Hermitian(Filled<C>(4, 4, 3)));
}

// ---- LAPACK: triangular ------------------------------------------------------------------

TYPED_TEST(Lapack, TriangularSolveRefineConditionInverse) {
  using T = TypeParam;
  const int32_t n = 4;
  const std::vector<T> x = Ramp<T>(n);
  Work<T> w(n);
  for (char uplo : kUplo)
    for (char diag : kDiag) {
      // The shift is added before the triangle is cut; with diag 'U' the diagonal is then replaced
      // by ones and the shift has no effect.
      const Mat<T> full =
          Triangle(Lin(T(1), Filled<T>(n, n, 5), T(4), Eye<T>(n)), uplo, diag);
      // A triangular matrix needs no factorization, so this one array goes to the solve, the
      // bounds and the estimates, none of which changes it.
      Mat<T> a = Masked(full, uplo, diag);
      int32_t info = -99;
      for (char trans : kTrans) {
        SCOPED_TRACE(Flags({uplo, trans, diag}));
        Mat<T> b = Mul(Op(full, trans), Column(x)), xs = b;
        KALVO_CALL(strtrs, ctrtrs, uplo, trans, diag, n, 1, P(a), n, P(xs), n, info);
        EXPECT_EQ(info, 0);
        ExpectNear(xs.v, x, 1e-4f);
        float ferr = -1, berr = -1;
        // Unlike the other families, this routine only computes the bounds and leaves xs as it is,
        // so xs is not compared again.
        KALVO_CALL(strrfs, ctrrfs, uplo, trans, diag, n, 1, P(a), n, P(b), n, P(xs), n, &ferr,
                   &berr, w.Buf(), w.Aux(), info);
        EXPECT_EQ(info, 0);
        ExpectSmallBounds(ferr, berr);
      }
      for (char norm : {'1', 'I'}) {
        SCOPED_TRACE(Flags({norm, uplo, diag}));
        float rcond = -1;
        // The matrix itself is passed, not factors of another one, so the routine works out the
        // norm and takes no argument for it.
        KALVO_CALL(strcon, ctrcon, norm, uplo, diag, n, P(a), n, rcond, w.Buf(), w.Aux(), info);
        EXPECT_EQ(info, 0);
        ExpectRCond(rcond, TrueRCond(full, norm));
      }
      SCOPED_TRACE(Flags({uplo, diag}));
      // Inverts in place, so it runs after the loops that still read a.
      KALVO_CALL(strtri, ctrtri, uplo, diag, n, P(a), n, info);
      EXPECT_EQ(info, 0);
      // The inverse has the same triangular shape. Triangle replaces the NaN in the other half,
      // and on a unit diagonal, by the zeros and ones they stand for.
      ExpectNear(Mul(full, Triangle(a, uplo, diag)).v, Eye<T>(n).v, 1e-5f);
    }
}

// ---- LAPACK: band matrices ----------------------------------------------------------------

// Band array of full with ku super- and kl sub-diagonals: element (i, j) in row top + ku + i − j
// of column j; everything else (free rows, corners) NaN.
template <class T> Mat<T> Band(const Mat<T>& full, int kl, int ku, int top) {
  // With kl = 1, ku = 2 and top = 1 there are 5 rows. Counted from zero, the diagonal lies in row
  // 3, element (1, 0) in row 4 and element (0, 2) in row 1; row 0 stays free.
  Mat<T> ab(top + kl + ku + 1, full.c, Scalar<T>(NaN, NaN));
  for (int j = 0; j < full.c; ++j)
    for (int i = std::max(0, j - ku); i <= std::min(full.r - 1, j + kl); ++i)
      ab(top + ku + i - j, j) = full(i, j);
  return ab;
}

template <class T> Mat<T> Banded(Mat<T> m, int kl, int ku) {
  // Clears what lies more than kl below or ku above the diagonal, so the full reference holds
  // nothing that Band would leave out.
  for (int j = 0; j < m.c; ++j)
    for (int i = 0; i < m.r; ++i)
      if (i - j > kl || j - i > ku) m(i, j) = T(0);
  return m;
}

TYPED_TEST(Lapack, PositiveDefiniteBand) {
  using T = TypeParam;
  const int32_t n = 5, kd = 2, ldab = kd + 1;
  // Banded keeps the lower half with 2 sub-diagonals and Hermitian mirrors it. The diagonal is
  // then at least 16 − 4 = 12, while at most four neighbours of size up to 2.83 sum to less than
  // 11.4 in a row, so the matrix is positive definite.
  const Mat<T> full =
      Lin(T(1), Hermitian(Banded(Filled<T>(n, n, 6), kd, 0)), T(16), Eye<T>(n));
  const std::vector<T> x = Ramp<T>(n);
  Work<T> w(n);
  for (char uplo : kUplo) {
    SCOPED_TRACE(Flags({uplo}));
    // The diagonal is the last of the three rows for 'U' and the first for 'L', so a wrong flag
    // meets NaN or the wrong diagonals.
    Mat<T> ab = uplo == 'U' ? Band(full, 0, kd, 0) : Band(full, kd, 0, 0), f = ab;
    int32_t info = -99;
    KALVO_CALL(spbtrf, cpbtrf, uplo, n, kd, P(f), ldab, info);
    ASSERT_EQ(info, 0);
    Mat<T> b = Mul(full, Column(x)), xs = b;
    KALVO_CALL(spbtrs, cpbtrs, uplo, n, kd, 1, P(f), ldab, P(xs), n, info);
    EXPECT_EQ(info, 0);
    ExpectNear(xs.v, x, 1e-4f);
    float ferr = -1, berr = -1, rcond = -1;
    KALVO_CALL(spbrfs, cpbrfs, uplo, n, kd, 1, P(ab), ldab, P(f), ldab, P(b), n, P(xs), n, &ferr,
               &berr, w.Buf(), w.Aux(), info);
    EXPECT_EQ(info, 0);
    ExpectSmallBounds(ferr, berr);
    // Takes the factor together with the norm of the full matrix; the masked corners of ab would
    // be of no use for that norm.
    KALVO_CALL(spbcon, cpbcon, uplo, n, kd, P(f), ldab, Norm(full, '1'), rcond, w.Buf(), w.Aux(),
               info);
    EXPECT_EQ(info, 0);
    ExpectRCond(rcond, TrueRCond(full, '1'));
  }
}

TYPED_TEST(Lapack, GeneralBand) {
  using T = TypeParam;
  // Unequal KL and KU, so that a swap of the two shows.
  const int32_t n = 5, kl = 1, ku = 2, ldf = 2 * kl + ku + 1, lda = kl + ku + 1;
  const Mat<T> full = Lin(T(1), Banded(Filled<T>(n, n, 7), kl, ku), T(8), Eye<T>(n));
  // f leaves kl rows free above the band for that growth. ab has none and stays unfactored for the
  // refinement.
  Mat<T> ab = Band(full, kl, ku, 0), f = Band(full, kl, ku, kl);
  std::vector<int32_t> ipiv(n);
  Work<T> w(n);
  int32_t info = -99;
  KALVO_CALL(sgbtrf, cgbtrf, n, n, kl, ku, P(f), ldf, ipiv.data(), info);
  ASSERT_EQ(info, 0);
  const std::vector<T> x = Ramp<T>(n);
  for (char trans : kTrans) {
    SCOPED_TRACE(Flags({trans}));
    Mat<T> b = Mul(Op(full, trans), Column(x)), xs = b;
    KALVO_CALL(sgbtrs, cgbtrs, trans, n, kl, ku, 1, P(f), ldf, ipiv.data(), P(xs), n, info);
    EXPECT_EQ(info, 0);
    ExpectNear(xs.v, x, 1e-4f);
    float ferr = -1, berr = -1;
    // The two arrays have different leading dimensions, each of which must stay next to its own
    // array.
    KALVO_CALL(sgbrfs, cgbrfs, trans, n, kl, ku, 1, P(ab), lda, P(f), ldf, ipiv.data(), P(b), n,
               P(xs), n, &ferr, &berr, w.Buf(), w.Aux(), info);
    EXPECT_EQ(info, 0);
    ExpectSmallBounds(ferr, berr);
  }
  for (char norm : {'1', 'I'}) {
    SCOPED_TRACE(Flags({norm}));
    float rcond = -1;
    KALVO_CALL(sgbcon, cgbcon, norm, n, kl, ku, P(f), ldf, ipiv.data(), Norm(full, norm), rcond,
               w.Buf(), w.Aux(), info);
    EXPECT_EQ(info, 0);
    ExpectRCond(rcond, TrueRCond(full, norm));
  }
}

// ---- LAPACK: eigenvalues ------------------------------------------------------------------

TYPED_TEST(Lapack, TridiagonalEigenvalues) {
  using T = TypeParam;
  // [[2, −i, 0], [i, 2, 0], [0, 0, 5]] (real: ±1 off the diagonal): eigenvalues 1, 3, 5.
  Mat<T> full(3, 3);
  // The leading 2 × 2 block has eigenvalues 2 ± 1, and the 5 stands apart.
  full(0, 0) = full(1, 1) = T(2);
  full(2, 2) = T(5);
  full(0, 1) = Scalar<T>(kReal<T> ? 1 : 0, -1);
  // The conjugate makes the matrix Hermitian, so its eigenvalues are real in the complex case too.
  full(1, 0) = Conj(full(0, 1));
  const int32_t n = 3;
  Work<T> w(n);
  for (char uplo : kUplo) {
    SCOPED_TRACE(Flags({uplo}));
    for (bool posDef : {false, true}) {
      // A fresh copy for either solver, because the reduction overwrites a and the solvers
      // overwrite d and e.
      Mat<T> a = Masked(full, uplo);
      std::vector<float> d(n), e(n - 1), work(4 * n);
      std::vector<T> tau(n - 1), z(1);
      int32_t info = -99;
      // d and e receive the diagonal and off-diagonal of the tridiagonal form. They are real even
      // for a complex matrix, so the float routine ssterf can finish both cases.
      KALVO_CALL(ssytrd, chetrd, uplo, n, P(a), n, d.data(), e.data(), P(tau), w.Buf(), w.LWork(),
                 info);
      ASSERT_EQ(info, 0);
      if (posDef) {
        // Descending order from the positive definite routine.
        KALVO_CALL(spteqr, cpteqr, 'N', n, d.data(), e.data(), P(z), 1, work.data(), info);
        // ssterf returns ascending values, so only this branch is turned round to match the list
        // below.
        std::reverse(d.begin(), d.end());
      } else {
        ssterf(n, d.data(), e.data(), info);
      }
      EXPECT_EQ(info, 0);
      ExpectNear(d, {1, 3, 5});
    }
  }
}

// Sorted by real part (rounded, so that ±i with tiny real parts keep their order), then imaginary.
std::vector<C> Sorted(std::vector<C> v) {
  std::sort(v.begin(), v.end(), [](C a, C b) {
    // Real parts are compared to three decimals: 1e-7 and −1e-7 both round to 0, so the imaginary
    // part decides and −i comes before i.
    const float ra = std::round(a.real() * 1000), rb = std::round(b.real() * 1000);
    return ra != rb ? ra < rb : a.imag() < b.imag();
  });
  return v;
}

TYPED_TEST(Lapack, GeneralEigenvaluesAfterBalancing) {
  using T = TypeParam;
  // A = S·D·S⁻¹ with integer S of determinant 1; D has the eigenvalues.
  const int32_t n = 3;
  // s has ones just above the diagonal, and its exact inverse needs −1 there and 1 in the corner.
  // The products are therefore exact, and a has the eigenvalues of d without rounding error.
  Mat<T> s = Eye<T>(n), sInv = Eye<T>(n), d(n, n);
  s(0, 1) = s(1, 2) = T(1);
  sInv(0, 1) = sInv(1, 2) = T(-1);
  sInv(0, 2) = T(1);
  std::vector<C> want;
  if constexpr (kReal<T>) {
    d(0, 1) = -1;  // rotation block: ±i
    d(1, 0) = 1;
    d(2, 2) = 2;
    // Listed in the order Sorted produces, since the comparison goes element by element.
    want = {{0, -1}, {0, 1}, {2, 0}};
  } else {
    d(0, 0) = C(1, 1);
    d(1, 1) = C(2, 0);
    d(2, 2) = C(-1, 0);
    want = {{-1, 0}, {1, 1}, {2, 0}};
  }
  const Mat<T> a = Mul(Mul(s, d), sInv);
  Work<T> w(n);
  // No balancing, permutation, scaling, or both: these are similarity transforms, so the
  // eigenvalues must come out the same for all four.
  for (char job : {'N', 'P', 'S', 'B'}) {
    SCOPED_TRACE(Flags({job}));
    Mat<T> h = a;
    int32_t ilo = 0, ihi = 0, info = -99;
    std::vector<float> scale(n);
    // ilo and ihi bound the part still to be reduced and must be handed on to the next two
    // routines. scale would matter only for eigenvectors.
    KALVO_CALL(sgebal, cgebal, job, n, P(h), n, ilo, ihi, scale.data(), info);
    ASSERT_EQ(info, 0);
    std::vector<T> tau(n);
    KALVO_CALL(sgehrd, cgehrd, n, ilo, ihi, P(h), n, P(tau), w.Buf(), w.LWork(), info);
    ASSERT_EQ(info, 0);
    std::vector<C> got(n);
    std::vector<T> z(1);
    if constexpr (kReal<T>) {
      std::vector<float> wr(n), wi(n);
      // Eigenvalues only, without Schur vectors, so z is a placeholder with leading dimension 1.
      // The real routine returns real and imaginary parts in separate arrays, which are joined
      // below.
      shseqr('E', 'N', n, ilo, ihi, P(h), n, wr.data(), wi.data(), P(z), 1, w.Buf(), w.LWork(),
             info);
      for (int i = 0; i < n; ++i) got[i] = C(wr[i], wi[i]);
    } else {
      chseqr('E', 'N', n, ilo, ihi, P(h), n, P(got), P(z), 1, w.Buf(), w.LWork(), info);
    }
    EXPECT_EQ(info, 0);
    ExpectNear(Sorted(got), want, 1e-5f);
  }
}

// ---- LAPACK: least squares -----------------------------------------------------------------

TYPED_TEST(Lapack, LeastSquaresAndMinimumNorm) {
  using T = TypeParam;
  // A = s·[[1, 0], [0, 1], [1, 1]] with s = 1 (real) or i (complex).
  const T s = Scalar<T>(kReal<T> ? 1 : 0, kReal<T> ? 0 : 1);
  Mat<T> a(3, 2);
  // Column by column: (s, 0, s) and (0, s, s).
  a.v = {s, T(0), s, T(0), s, s};
  // sgels accepts 'T' and cgels 'C' for the transposed problem; the other letter would be rejected
  // as an invalid argument.
  const char herm = kReal<T> ? 'T' : 'C';
  const float third = 1.0f / 3;
  struct Case {
    char Trans;
    std::vector<T> B;     // LDB = 3 rows
    std::vector<T> Want;  // leading part of B afterwards
  };
  const std::vector<Case> cases = {
      // min ‖A·x − (1, 1, 0)‖: x = (1/3, 1/3)/s
      {'N', {T(1), T(1), T(0)}, {third / s, third / s}},
      // minimum-norm x of Aᴴ·x = (1, 1): x = s·(1/3, 1/3, 2/3)
      {herm, {T(1), T(1), T(0)}, {s * third, s * third, s * (2 * third)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Flags({c.Trans}));
    // A new copy per case, because the routine leaves its factorization in the matrix.
    Mat<T> f = a;
    std::vector<T> b = c.B, query(1);
    int32_t info = -99;
    // A length of −1 asks for the workspace size: it is written to the first work element, and f
    // and b stay untouched for the real call.
    KALVO_CALL(sgels, cgels, c.Trans, 3, 2, 1, P(f), 3, P(b), 3, P(query), -1, info);
    ASSERT_EQ(info, 0);
    // The size comes back as a value of the element type; std::real reads it from float and
    // complex alike.
    const int32_t lwork = int32_t(std::real(query[0]));
    ASSERT_GE(lwork, 1);
    std::vector<T> work(lwork);
    KALVO_CALL(sgels, cgels, c.Trans, 3, 2, 1, P(f), 3, P(b), 3, P(work), lwork, info);
    EXPECT_EQ(info, 0);
    // For 'N' the solution has 2 elements and the third row holds residual data, so it is cut off;
    // the transposed case keeps all 3.
    b.resize(c.Want.size());
    ExpectNear(b, c.Want, 1e-5f);
  }
}

}  // namespace
}  // namespace kalvo
