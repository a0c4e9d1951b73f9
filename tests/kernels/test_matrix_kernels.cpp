// Matrix kernels on matrices whose rows are longer than their columns: the touched elements, the
// untouched ones, and the padding between Cols and the stride, for real and complex elements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "kernels/MatrixKernels.h"
#include "tests/kernels/KernelTestUtil.h"

using namespace kalvo::test;

namespace {

// Maps an element type to its kernels under common member names, so one typed test body serves
// both types. An element type without a specialization fails to compile.
template <class T>
struct Kernels;

template <>
struct Kernels<float> {
  static constexpr auto ZeroUpper = ZeroUpperTriangle_s;
  static constexpr auto ZeroLower = ZeroLowerTriangle_s;
  static constexpr auto CopyUpper = UpperTriangle_s;
  static constexpr auto CopyLower = LowerTriangle_s;
  static constexpr auto ColExchange = ColExchange_s;
  static constexpr auto RowExchange = RowExchange_s;
  static constexpr auto TransposeSquare = TransposeSquareMatrix_s;
  static constexpr auto Transpose = TransposeMatrix_s;
  static constexpr auto Resize = ResizeMatrix_s;
  static constexpr auto CopySub = CopySubMatrix_s;
};

// The names and parameter orders must match the float version. The conjugating kernels have no
// float counterpart and are tested in separate complex tests below.
template <>
struct Kernels<Cplx> {
  static constexpr auto ZeroUpper = ZeroUpperTrianglec_s;
  static constexpr auto ZeroLower = ZeroLowerTrianglec_s;
  static constexpr auto CopyUpper = UpperTrianglec_s;
  static constexpr auto CopyLower = LowerTrianglec_s;
  static constexpr auto ColExchange = ColExchangec_s;
  static constexpr auto RowExchange = RowExchangec_s;
  static constexpr auto TransposeSquare = TransposeSquareMatrixc_s;
  static constexpr auto Transpose = TransposeMatrixc_s;
  static constexpr auto Resize = ResizeMatrixc_s;
  static constexpr auto CopySub = CopySubMatrixc_s;
};

Cplx Conj(Cplx z) { return {z.Re, -z.Im}; }

// A Rows x Cols matrix stored with a longer stride; the padding of every row and a tail after the
// block hold sentinels. Element (r, c) starts as a value unique to the seed, row and column.
template <class T>
class PaddedMatrix {
public:
  // Elements kept after the last row, so that a kernel running slightly too far hits sentinels
  // inside the buffer.
  static constexpr int32_t kTail = 8;

  // Fills the buffer with sentinels, then overwrites the first Cols elements of each row. Stride
  // must be at least Cols, or rows would overlap.
  PaddedMatrix(int32_t Rows, int32_t Cols, int32_t Stride, float Seed)
      : FRows(Rows), FCols(Cols), FStride(Stride), FBuf(size_t(Rows * Stride + kTail), SentinelValue<T>()) {
    for (int32_t r = 0; r < Rows; ++r)
      for (int32_t c = 0; c < Cols; ++c) At(r, c) = Initial(r, c, Seed);
  }

  // Row 2, column 3 with seed 1 gives 204, or (204, -204.5) for a complex element. Values stay
  // unique while Cols is at most 100. The two parts differ in magnitude, so swapped parts or a
  // missed sign change show up.
  static T Initial(int32_t r, int32_t c, float Seed) {
    const float v = Seed + 100.0f * float(r) + float(c);
    if constexpr (std::is_same_v<T, Cplx>) return Cplx{v, -v - 0.5f};
    else return v;
  }

  T* Data() { return FBuf.data(); }
  int32_t Stride() const { return FStride; }
  T& At(int32_t r, int32_t c) { return FBuf[size_t(r * FStride + c)]; }

  bool PaddingIntact() const {
    for (size_t i = 0; i < FBuf.size(); ++i) {
      // Index i is padding when it lies past the last row or when its column, i % FStride, is Cols
      // or more. With 2 rows, 2 columns and stride 5, indices 2 to 4 and 7 to 9 are row padding
      // and 10 to 17 the tail.
      const bool padding = int32_t(i) >= FRows * FStride || int32_t(i) % FStride >= FCols;
      if (padding && !SameBits(FBuf[i], SentinelValue<T>())) return false;
    }
    return true;
  }

  // Compares bytes over the whole buffer, so a changed sentinel counts as a difference too. The
  // shapes are not compared; callers must pass matrices of the same shape.
  bool Equals(const PaddedMatrix& other) const { return FBuf.size() == other.FBuf.size() &&
                                                        std::memcmp(FBuf.data(), other.FBuf.data(), FBuf.size() * sizeof(T)) == 0; }

private:
  int32_t FRows, FCols, FStride;
  std::vector<T> FBuf;
};

template <class T>
class MatrixKernels : public ::testing::Test {};
using ElementTypes = ::testing::Types<float, Cplx>;
TYPED_TEST_SUITE(MatrixKernels, ElementTypes);

// The triangle each case selects, as a set of (row, column).
struct TriangleCase {
  bool Upper;
  // A nonzero low byte of Diagonal adds the main diagonal to the strict triangle.
  int32_t Rows, Cols, Diagonal;
  std::set<std::pair<int32_t, int32_t>> Cells;
};

// Upper cells have column > row, lower cells column < row, with equality allowed when the diagonal
// is included. In the first 4 x 2 upper case row 1 would start at column 2, which does not exist.
// 0x100 has low byte 0 and leaves the diagonal out; 0x3FF has 0xFF and includes it.
const TriangleCase kTriangles[] = {
    {true, 3, 3, 0, {{0, 1}, {0, 2}, {1, 2}}},
    {true, 3, 3, 1, {{0, 0}, {0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}}},
    {true, 4, 2, 0, {{0, 1}}},  // stops once a row has nothing left
    {true, 4, 2, 1, {{0, 0}, {0, 1}, {1, 1}}},
    {true, 2, 4, 0, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}}},
    {false, 2, 4, 0, {{1, 0}}},
    {false, 2, 4, 1, {{0, 0}, {1, 0}, {1, 1}}},
    {false, 4, 2, 0, {{1, 0}, {2, 0}, {2, 1}, {3, 0}, {3, 1}}},  // every row, cut at Cols
    {false, 3, 3, 1, {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}}},
    // Only the low byte of Diagonal counts.
    {true, 3, 3, 0x100, {{0, 1}, {0, 2}, {1, 2}}},
    {false, 2, 4, 0x3FF, {{0, 0}, {1, 0}, {1, 1}}},
    {true, 0, 3, 1, {}},
    {false, 3, 0, 1, {}},
};

TYPED_TEST(MatrixKernels, ZeroTriangle) {
  using T = TypeParam;
  for (const TriangleCase& c : kTriangles) {
    SCOPED_TRACE(::testing::Message() << (c.Upper ? "upper " : "lower ") << c.Rows << "x" << c.Cols << " diag " << c.Diagonal);
    // Seed 1 keeps the initial values nonzero; with seed 0, element (0, 0) of a float matrix would
    // start as 0 and pass even if the kernel missed it.
    PaddedMatrix<T> a(c.Rows, c.Cols, c.Cols + 3, 1.0f);
    (c.Upper ? Kernels<T>::ZeroUpper : Kernels<T>::ZeroLower)(a.Data(), c.Rows, c.Cols, a.Stride(), c.Diagonal);
    for (int32_t r = 0; r < c.Rows; ++r)
      for (int32_t col = 0; col < c.Cols; ++col) {
        const T want = c.Cells.count({r, col}) ? T{} : PaddedMatrix<T>::Initial(r, col, 1.0f);
        EXPECT_TRUE(SameBits(a.At(r, col), want)) << r << "," << col;
      }
    EXPECT_TRUE(a.PaddingIntact());
  }
}

TYPED_TEST(MatrixKernels, CopyTriangleLeavesTheRest) {
  using T = TypeParam;
  for (const TriangleCase& c : kTriangles) {
    SCOPED_TRACE(::testing::Message() << (c.Upper ? "upper " : "lower ") << c.Rows << "x" << c.Cols << " diag " << c.Diagonal);
    // The strides differ, so a kernel that mixes them up goes wrong from the second row on. Source
    // values start at 5000 and destination values stay below 400, so each shows its origin.
    PaddedMatrix<T> src(c.Rows, c.Cols, c.Cols + 2, 5000.0f), dst(c.Rows, c.Cols, c.Cols + 5, 1.0f);
    (c.Upper ? Kernels<T>::CopyUpper : Kernels<T>::CopyLower)(src.Data(), dst.Data(), c.Rows, c.Cols, src.Stride(),
                                                              dst.Stride(), c.Diagonal);
    for (int32_t r = 0; r < c.Rows; ++r)
      for (int32_t col = 0; col < c.Cols; ++col) {
        const T want = PaddedMatrix<T>::Initial(r, col, c.Cells.count({r, col}) ? 5000.0f : 1.0f);
        EXPECT_TRUE(SameBits(dst.At(r, col), want)) << r << "," << col;
      }
    EXPECT_TRUE(src.PaddingIntact() && dst.PaddingIntact());
  }
}

TYPED_TEST(MatrixKernels, ExchangeColumnsAndRows) {
  using T = TypeParam;
  const auto init = PaddedMatrix<T>::Initial;
  PaddedMatrix<T> a(3, 4, 6, 0.0f);
  // Swaps columns 1 and 3 in the first 2 rows: row 0 ends with 3 in column 1 and 1 in column 3,
  // while row 2 keeps 201 and 203.
  Kernels<T>::ColExchange(a.Data(), 1, 3, 2, a.Stride());  // rows 0 and 1 only
  for (int32_t r = 0; r < 3; ++r) {
    EXPECT_TRUE(SameBits(a.At(r, 1), init(r, r < 2 ? 3 : 1, 0.0f))) << r;
    EXPECT_TRUE(SameBits(a.At(r, 3), init(r, r < 2 ? 1 : 3, 0.0f))) << r;
    EXPECT_TRUE(SameBits(a.At(r, 0), init(r, 0, 0.0f)) && SameBits(a.At(r, 2), init(r, 2, 0.0f))) << r;
  }
  EXPECT_TRUE(a.PaddingIntact());

  PaddedMatrix<T> b(3, 4, 6, 0.0f);
  Kernels<T>::RowExchange(b.Data(), 0, 2, 3, b.Stride());  // columns 0 to 2 only
  for (int32_t c = 0; c < 4; ++c) {
    EXPECT_TRUE(SameBits(b.At(0, c), init(c < 3 ? 2 : 0, c, 0.0f))) << c;
    EXPECT_TRUE(SameBits(b.At(2, c), init(c < 3 ? 0 : 2, c, 0.0f))) << c;
    EXPECT_TRUE(SameBits(b.At(1, c), init(1, c, 0.0f))) << c;
  }
  EXPECT_TRUE(b.PaddingIntact());

  // The same column or row twice changes nothing.
  PaddedMatrix<T> c(3, 4, 6, 0.0f);
  const PaddedMatrix<T> original(3, 4, 6, 0.0f);
  // Both indices name the same elements here, so a swap built from sums and differences would zero
  // them, while one that saves a value first leaves them alone.
  Kernels<T>::ColExchange(c.Data(), 2, 2, 3, c.Stride());
  Kernels<T>::RowExchange(c.Data(), 1, 1, 4, c.Stride());
  EXPECT_TRUE(c.Equals(original));
}

TYPED_TEST(MatrixKernels, TransposeSquareInPlace) {
  using T = TypeParam;
  // Size 0 must write nothing, size 1 has the diagonal alone, and 5 leaves a remainder for code
  // working in even blocks.
  for (int32_t n : {0, 1, 2, 5}) {
    PaddedMatrix<T> a(n, n, n + 3, 0.0f);
    const PaddedMatrix<T> original(n, n, n + 3, 0.0f);
    Kernels<T>::TransposeSquare(a.Data(), n, a.Stride());
    for (int32_t r = 0; r < n; ++r)
      for (int32_t c = 0; c < n; ++c)
        EXPECT_TRUE(SameBits(a.At(r, c), PaddedMatrix<T>::Initial(c, r, 0.0f))) << n << ": " << r << "," << c;
    EXPECT_TRUE(a.PaddingIntact());
    Kernels<T>::TransposeSquare(a.Data(), n, a.Stride());
    EXPECT_TRUE(a.Equals(original)) << n;
  }
}

// 2 x 3 into 3 x 2 with exact strides, and a block large enough to cross the tiles, with padding.
TYPED_TEST(MatrixKernels, TransposeIntoAnotherBlock) {
  using T = TypeParam;
  struct Shape {
    int32_t Rows, Cols, SrcStride, DstStride;
  };
  // The destination is Cols x Rows, so DstStride must be at least Rows: 37 x 70 becomes 70 x 37
  // with stride 40. The shape without rows gives four empty destination rows, whose buffer is
  // padding throughout and must keep its sentinels.
  for (const Shape s : {Shape{2, 3, 3, 2}, Shape{37, 70, 75, 40}, Shape{1, 5, 5, 1}, Shape{0, 4, 4, 1}}) {
    // Seed -9000 keeps the destination's initial real parts negative (at most -2064 for the large
    // shape) while the source's start at 0, so a skipped element cannot match by chance.
    PaddedMatrix<T> src(s.Rows, s.Cols, s.SrcStride, 0.0f), dst(s.Cols, s.Rows, s.DstStride, -9000.0f);
    Kernels<T>::Transpose(src.Data(), dst.Data(), s.Rows, s.Cols, s.SrcStride, s.DstStride);
    for (int32_t r = 0; r < s.Rows; ++r)
      for (int32_t c = 0; c < s.Cols; ++c) ASSERT_TRUE(SameBits(dst.At(c, r), src.At(r, c))) << r << "," << c;
    EXPECT_TRUE(src.PaddingIntact() && dst.PaddingIntact()) << s.Rows << "x" << s.Cols;
  }
}

TYPED_TEST(MatrixKernels, ResizeCopiesTheBlockAtTheOrigin) {
  using T = TypeParam;
  // 2 x 2 with stride 2 into a matrix with stride 3: column 2 (padding here) and row 2 stay.
  PaddedMatrix<T> src(2, 2, 2, 500.0f), dst(3, 2, 3, 0.0f);
  // The last two arguments are the source and destination strides. Element (1, 0), value 600, is
  // read at index 2 and written at index 3, so copying four consecutive elements would fail.
  Kernels<T>::Resize(src.Data(), dst.Data(), 2, 2, 2, 3);
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 2; ++c)
      EXPECT_TRUE(SameBits(dst.At(r, c), PaddedMatrix<T>::Initial(r, c, r < 2 ? 500.0f : 0.0f))) << r << "," << c;
  EXPECT_TRUE(dst.PaddingIntact());
}

TYPED_TEST(MatrixKernels, CopySubMatrix) {
  using T = TypeParam;
  PaddedMatrix<T> src(4, 5, 6, 500.0f), dst(5, 4, 7, 0.0f);
  Kernels<T>::CopySub(src.Data(), dst.Data(), 1, 2, 2, 1, 2, 3, src.Stride(), dst.Stride());
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t c = 0; c < 4; ++c) {
      // The call copies 2 rows and 3 columns from source (1, 2) to destination (2, 1), so
      // destination (3, 3) must hold source (2, 4), which is 704.
      const bool inBlock = r >= 2 && r < 4 && c >= 1 && c < 4;
      const T want = inBlock ? src.At(r - 1, c + 1) : PaddedMatrix<T>::Initial(r, c, 0.0f);
      EXPECT_TRUE(SameBits(dst.At(r, c), want)) << r << "," << c;
    }
  EXPECT_TRUE(src.PaddingIntact() && dst.PaddingIntact());

  // No rows or no columns: nothing moves.
  const PaddedMatrix<T> before = dst;
  Kernels<T>::CopySub(src.Data(), dst.Data(), 0, 0, 0, 0, 0, 3, src.Stride(), dst.Stride());
  Kernels<T>::CopySub(src.Data(), dst.Data(), 0, 0, 0, 0, 3, 0, src.Stride(), dst.Stride());
  Kernels<T>::Resize(src.Data(), dst.Data(), 3, 0, src.Stride(), dst.Stride());
  EXPECT_TRUE(dst.Equals(before));
}

TEST(MatrixKernelsComplex, AdjungateSquareInPlace) {
  // Size 1 isolates the diagonal, which moves nowhere but must still be conjugated: (0, -0.5)
  // becomes (0, 0.5).
  for (int32_t n : {1, 2, 5}) {
    PaddedMatrix<Cplx> a(n, n, n + 2, 0.0f);
    const PaddedMatrix<Cplx> original(n, n, n + 2, 0.0f);
    AdjungateSquareMatrixc_s(a.Data(), n, a.Stride());
    for (int32_t r = 0; r < n; ++r)
      for (int32_t c = 0; c < n; ++c)
        EXPECT_TRUE(SameBits(a.At(r, c), Conj(PaddedMatrix<Cplx>::Initial(c, r, 0.0f)))) << n << ": " << r << "," << c;
    EXPECT_TRUE(a.PaddingIntact());
    AdjungateSquareMatrixc_s(a.Data(), n, a.Stride());
    EXPECT_TRUE(a.Equals(original)) << n;
  }
}

TEST(MatrixKernelsComplex, AdjungateIntoAnotherBlock) {
  PaddedMatrix<Cplx> src(3, 40, 43, 0.0f), dst(40, 3, 5, -9000.0f);
  AdjungateMatrixc_s(src.Data(), dst.Data(), 3, 40, src.Stride(), dst.Stride());
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 40; ++c) ASSERT_TRUE(SameBits(dst.At(c, r), Conj(src.At(r, c)))) << r << "," << c;
  EXPECT_TRUE(src.PaddingIntact() && dst.PaddingIntact());
}

TEST(MatrixKernelsProduct, RealProduct) {
  struct Case {
    std::vector<float> Src;
    float Expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The empty product is 1. Multiplying the third case from left to right in float would reach
  // 2^200, beyond the limit of about 2^128, and stay infinite; the expected 7 demands a wider
  // accumulator or large factors paired with small ones.
  const Case cases[] = {
      {{}, 1.0f},
      {{2, -0.5f, 4, 3, 1.5f, 1, 1}, -18.0f},  // four partial products and a tail
      {{0x1p100f, 0x1p100f, 0x1p-100f, 0x1p-100f, 7}, 7.0f},  // no overflow on the way
      {{3, 0, 5}, 0.0f},
      {{2, inf, -1}, -inf},
  };
  for (const Case& c : cases) {
    Guarded<float> res(1);
    // An empty vector may return a null data pointer, so with a count of 0 the kernel must write 1
    // without reading the source.
    Product_s(c.Src.data(), int32_t(c.Src.size()), res.Data());
    EXPECT_TRUE(SameValue(res[0], c.Expected)) << res[0];
    EXPECT_TRUE(res.TailIntact());
  }
  // NaN compares unequal even to itself, so this case stands outside the table and uses isnan.
  Guarded<float> nan(1);
  const float withNaN[] = {1, std::numeric_limits<float>::quiet_NaN(), 2};
  Product_s(withNaN, 3, nan.Data());
  EXPECT_TRUE(std::isnan(nan[0]));
}

TEST(MatrixKernelsProduct, ComplexProduct) {
  struct Case {
    std::vector<Cplx> Src;
    Cplx Expected;
  };
  // In the third case (1 + i)^2 = 2i, whose square is -4; in the fourth 2 * -3i = -6i, times 0.5 +
  // 0.5i gives 3 - 3i. These steps are exact in float.
  const Case cases[] = {
      {{}, {1, 0}},
      {{{0, 1}, {0, 1}}, {-1, 0}},
      {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}, {-4, 0}},
      {{{2, 0}, {0, -3}, {0.5f, 0.5f}}, {3, -3}},
  };
  for (const Case& c : cases) {
    Guarded<Cplx> res(1);
    Productc_s(c.Src.data(), int32_t(c.Src.size()), res.Data());
    EXPECT_TRUE(SameValue(res[0], c.Expected)) << res[0].Re << " " << res[0].Im;
    EXPECT_TRUE(res.TailIntact());
  }
}

}  // namespace
