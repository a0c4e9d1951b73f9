// Matrix layout kernels and array products. Each kernel is written once for both element kinds; the
// exported names bind it to singles or complex elements. Row offsets are formed in pointer width.
#include "kernels/MatrixKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

using Cplx = TKernelCplx;

inline bool DiagonalSet(int32_t Diagonal) { return (Diagonal & 0xFF) != 0; }

template <class T>
inline T* Row(T* A, int32_t r, int32_t Stride) {
  return A + static_cast<ptrdiff_t>(r) * Stride;
}

inline float Conj(float x) { return x; }
inline Cplx Conj(Cplx z) { return {z.Re, -z.Im}; }

// Calls f(r, first, count) for every row's run of the upper triangle. Runs start at column r or
// r + 1 and end at Cols - 1; once a run would start at or past Cols no later row has one.
template <class F>
void ForUpperRuns(int32_t Rows, int32_t Cols, int32_t Diagonal, F f) {
  const int32_t shift = DiagonalSet(Diagonal) ? 0 : 1;
  for (int32_t r = 0; r < Rows; ++r) {
    const int32_t first = r + shift;
    if (first >= Cols) break;
    f(r, first, Cols - first);
  }
}

// Calls f(r, 0, count) for every row's run of the lower triangle: columns 0 to r (or r - 1), cut at
// Cols - 1. Every row is visited.
template <class F>
void ForLowerRuns(int32_t Rows, int32_t Cols, int32_t Diagonal, F f) {
  const int32_t shift = DiagonalSet(Diagonal) ? 1 : 0;
  for (int32_t r = 0; r < Rows; ++r) {
    const int32_t count = std::min(Cols, r + shift);
    if (count > 0) f(r, 0, count);
  }
}

template <class T>
void ZeroUpper(T* A, int32_t Rows, int32_t Cols, int32_t Stride, int32_t Diagonal) {
  ForUpperRuns(Rows, Cols, Diagonal, [=](int32_t r, int32_t c, int32_t n) {
    std::fill_n(Row(A, r, Stride) + c, n, T{});
  });
}

template <class T>
void ZeroLower(T* A, int32_t Rows, int32_t Cols, int32_t Stride, int32_t Diagonal) {
  ForLowerRuns(Rows, Cols, Diagonal, [=](int32_t r, int32_t c, int32_t n) {
    std::fill_n(Row(A, r, Stride) + c, n, T{});
  });
}

// Copies one run of n elements. memmove: a caller copying a block onto itself does no harm.
template <class T>
inline void CopyRun(const T* Src, T* Dst, int32_t n) {
  std::memmove(Dst, Src, static_cast<size_t>(n) * sizeof(T));
}

template <class T>
void CopyUpper(const T* Src, T* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride, int32_t DstStride,
               int32_t Diagonal) {
  ForUpperRuns(Rows, Cols, Diagonal, [=](int32_t r, int32_t c, int32_t n) {
    CopyRun(Row(Src, r, SrcStride) + c, Row(Dst, r, DstStride) + c, n);
  });
}

template <class T>
void CopyLower(const T* Src, T* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride, int32_t DstStride,
               int32_t Diagonal) {
  ForLowerRuns(Rows, Cols, Diagonal, [=](int32_t r, int32_t c, int32_t n) {
    CopyRun(Row(Src, r, SrcStride) + c, Row(Dst, r, DstStride) + c, n);
  });
}

template <class T>
void CopyBlock(const T* Src, T* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride, int32_t DstStride) {
  if (Cols <= 0) return;
  for (int32_t r = 0; r < Rows; ++r) CopyRun(Row(Src, r, SrcStride), Row(Dst, r, DstStride), Cols);
}

template <class T>
void ColExchange(T* A, int32_t Col1, int32_t Col2, int32_t Rows, int32_t Stride) {
  for (int32_t r = 0; r < Rows; ++r) std::swap(Row(A, r, Stride)[Col1], Row(A, r, Stride)[Col2]);
}

template <class T>
void RowExchange(T* A, int32_t Row1, int32_t Row2, int32_t Cols, int32_t Stride) {
  if (Row1 == Row2 || Cols <= 0) return;
  std::swap_ranges(Row(A, Row1, Stride), Row(A, Row1, Stride) + Cols, Row(A, Row2, Stride));
}

// In-place transpose over the strictly lower triangle; Adjoint also conjugates every element, the
// diagonal once.
template <bool Adjoint, class T>
void TransposeSquare(T* A, int32_t N, int32_t Stride) {
  for (int32_t r = 0; r < N; ++r) {
    T* row = Row(A, r, Stride);
    for (int32_t c = 0; c < r; ++c) {
      T& lower = row[c];
      T& upper = Row(A, c, Stride)[r];
      const T t = lower;
      lower = Adjoint ? Conj(upper) : upper;
      upper = Adjoint ? Conj(t) : t;
    }
    if (Adjoint) row[r] = Conj(row[r]);
  }
}

// Transposes the 4 × 4 singles at Src into Dst. Returns false where no vector unit serves.
inline bool Transpose4x4(const float* Src, float* Dst, int32_t SrcStride, int32_t DstStride) {
#if defined(__SSE__)
  __m128 r0 = _mm_loadu_ps(Row(Src, 0, SrcStride)), r1 = _mm_loadu_ps(Row(Src, 1, SrcStride));
  __m128 r2 = _mm_loadu_ps(Row(Src, 2, SrcStride)), r3 = _mm_loadu_ps(Row(Src, 3, SrcStride));
  _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
  _mm_storeu_ps(Row(Dst, 0, DstStride), r0);
  _mm_storeu_ps(Row(Dst, 1, DstStride), r1);
  _mm_storeu_ps(Row(Dst, 2, DstStride), r2);
  _mm_storeu_ps(Row(Dst, 3, DstStride), r3);
  return true;
#else
  return false;
#endif
}

// Out-of-place transpose in square tiles, so that both the rows read and the rows written stay in
// cache for large matrices. Singles go in 4 × 4 blocks through vector registers (a matrix handed to
// the column-major solvers is transposed on every solve).
template <bool Adjoint, class T>
void TransposeTo(const T* Src, T* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride, int32_t DstStride) {
  constexpr int32_t Tile = 32;
  for (int32_t r0 = 0; r0 < Rows; r0 += Tile) {
    const int32_t r1 = std::min(Rows, r0 + Tile);
    for (int32_t c0 = 0; c0 < Cols; c0 += Tile) {
      const int32_t c1 = std::min(Cols, c0 + Tile);
      int32_t r = r0;
      if constexpr (std::is_same_v<T, float>) {
        for (; r + 4 <= r1; r += 4) {
          int32_t c = c0;
          for (; c + 4 <= c1; c += 4)
            if (!Transpose4x4(Row(Src, r, SrcStride) + c, Row(Dst, c, DstStride) + r, SrcStride, DstStride)) break;
          for (; c < c1; ++c)
            for (int32_t k = r; k < r + 4; ++k) Row(Dst, c, DstStride)[k] = Row(Src, k, SrcStride)[c];
        }
      }
      for (; r < r1; ++r) {
        const T* src = Row(Src, r, SrcStride);
        for (int32_t c = c0; c < c1; ++c) Row(Dst, c, DstStride)[r] = Adjoint ? Conj(src[c]) : src[c];
      }
    }
  }
}

}  // namespace

void ZeroUpperTriangle_s(float* A, int32_t Rows, int32_t Cols, int32_t Stride, int32_t Diagonal) {
  ZeroUpper(A, Rows, Cols, Stride, Diagonal);
}

void ZeroUpperTrianglec_s(Cplx* A, int32_t Rows, int32_t Cols, int32_t Stride, int32_t Diagonal) {
  ZeroUpper(A, Rows, Cols, Stride, Diagonal);
}

void ZeroLowerTriangle_s(float* A, int32_t Rows, int32_t Cols, int32_t Stride, int32_t Diagonal) {
  ZeroLower(A, Rows, Cols, Stride, Diagonal);
}

void ZeroLowerTrianglec_s(Cplx* A, int32_t Rows, int32_t Cols, int32_t Stride, int32_t Diagonal) {
  ZeroLower(A, Rows, Cols, Stride, Diagonal);
}

void UpperTriangle_s(const float* Src, float* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                     int32_t DstStride, int32_t Diagonal) {
  CopyUpper(Src, Dst, Rows, Cols, SrcStride, DstStride, Diagonal);
}

void UpperTrianglec_s(const Cplx* Src, Cplx* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                      int32_t DstStride, int32_t Diagonal) {
  CopyUpper(Src, Dst, Rows, Cols, SrcStride, DstStride, Diagonal);
}

void LowerTriangle_s(const float* Src, float* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                     int32_t DstStride, int32_t Diagonal) {
  CopyLower(Src, Dst, Rows, Cols, SrcStride, DstStride, Diagonal);
}

void LowerTrianglec_s(const Cplx* Src, Cplx* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                      int32_t DstStride, int32_t Diagonal) {
  CopyLower(Src, Dst, Rows, Cols, SrcStride, DstStride, Diagonal);
}

void ColExchange_s(float* A, int32_t Col1, int32_t Col2, int32_t Rows, int32_t Stride) {
  ColExchange(A, Col1, Col2, Rows, Stride);
}

void ColExchangec_s(Cplx* A, int32_t Col1, int32_t Col2, int32_t Rows, int32_t Stride) {
  ColExchange(A, Col1, Col2, Rows, Stride);
}

void RowExchange_s(float* A, int32_t Row1, int32_t Row2, int32_t Cols, int32_t Stride) {
  RowExchange(A, Row1, Row2, Cols, Stride);
}

void RowExchangec_s(Cplx* A, int32_t Row1, int32_t Row2, int32_t Cols, int32_t Stride) {
  RowExchange(A, Row1, Row2, Cols, Stride);
}

void TransposeSquareMatrix_s(float* A, int32_t N, int32_t Stride) { TransposeSquare<false>(A, N, Stride); }

void TransposeSquareMatrixc_s(Cplx* A, int32_t N, int32_t Stride) { TransposeSquare<false>(A, N, Stride); }

void AdjungateSquareMatrixc_s(Cplx* A, int32_t N, int32_t Stride) { TransposeSquare<true>(A, N, Stride); }

void TransposeMatrix_s(const float* Src, float* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                       int32_t DstStride) {
  TransposeTo<false>(Src, Dst, Rows, Cols, SrcStride, DstStride);
}

void TransposeMatrixc_s(const Cplx* Src, Cplx* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                        int32_t DstStride) {
  TransposeTo<false>(Src, Dst, Rows, Cols, SrcStride, DstStride);
}

void AdjungateMatrixc_s(const Cplx* Src, Cplx* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                        int32_t DstStride) {
  TransposeTo<true>(Src, Dst, Rows, Cols, SrcStride, DstStride);
}

void ResizeMatrix_s(const float* Src, float* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                    int32_t DstStride) {
  CopyBlock(Src, Dst, Rows, Cols, SrcStride, DstStride);
}

void ResizeMatrixc_s(const Cplx* Src, Cplx* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                     int32_t DstStride) {
  CopyBlock(Src, Dst, Rows, Cols, SrcStride, DstStride);
}

void CopySubMatrix_s(const float* Src, float* Dst, int32_t SrcRow, int32_t SrcCol, int32_t DstRow,
                     int32_t DstCol, int32_t Rows, int32_t Cols, int32_t SrcStride, int32_t DstStride) {
  CopyBlock(Row(Src, SrcRow, SrcStride) + SrcCol, Row(Dst, DstRow, DstStride) + DstCol, Rows, Cols, SrcStride,
            DstStride);
}

void CopySubMatrixc_s(const Cplx* Src, Cplx* Dst, int32_t SrcRow, int32_t SrcCol, int32_t DstRow,
                      int32_t DstCol, int32_t Rows, int32_t Cols, int32_t SrcStride, int32_t DstStride) {
  CopyBlock(Row(Src, SrcRow, SrcStride) + SrcCol, Row(Dst, DstRow, DstStride) + DstCol, Rows, Cols, SrcStride,
            DstStride);
}

// Four partial products held in double, multiplied together at the end: independent chains run in
// parallel, and double precision keeps intermediate products of singles from overflowing early.
void Product_s(const float* Src, int32_t Count, float* Res) {
  double p[4] = {1.0, 1.0, 1.0, 1.0};
  int32_t i = 0;
  for (; i + 4 <= Count; i += 4)
    for (int k = 0; k < 4; ++k) p[k] *= Src[i + k];
  for (; i < Count; ++i) p[0] *= Src[i];
  *Res = static_cast<float>((p[0] * p[1]) * (p[2] * p[3]));
}

// Sequential complex product in double, (a + bi)(c + di) = (ac - bd) + (ad + bc)i.
void Productc_s(const Cplx* Src, int32_t Count, Cplx* Res) {
  double re = 1.0, im = 0.0;
  for (int32_t i = 0; i < Count; ++i) {
    const double c = Src[i].Re, d = Src[i].Im;
    const double t = re * c - im * d;
    im = re * d + im * c;
    re = t;
  }
  *Res = Cplx{static_cast<float>(re), static_cast<float>(im)};
}
