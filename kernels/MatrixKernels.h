// Single-precision matrix kernels of the kernel library: zero or copy a triangle, exchange columns
// or rows, transpose (plainly or conjugated, a square matrix in place or any matrix into another
// block), copy blocks between matrices of different row lengths, and the product of an array.
//
// A matrix is a row-major block: element (r, c) lies at r * Stride + c. Strides, rows, columns and
// indexes count elements (a complex element once). Elements of a row between the column count and
// the stride are never read or written. Out-of-place kernels need non-overlapping blocks. Diagonal
// is a Boolean in the low byte of its argument; when set, the diagonal belongs to the triangle.
// Members without 'c' work on singles, members ending in "c_s" on complex elements.
#pragma once

#include <stdint.h>

#include "kernels/KernelExport.h"
#include "kernels/KernelTypes.h"

/// Row r < Rows: zeroes columns r (with Diagonal) or r + 1 up to Cols - 1.
KALVO_EXPORT void ZeroUpperTriangle_s(float* A, int32_t Rows, int32_t Cols, int32_t Stride, int32_t Diagonal);
KALVO_EXPORT void ZeroUpperTrianglec_s(TKernelCplx* A, int32_t Rows, int32_t Cols, int32_t Stride, int32_t Diagonal);
/// Row r < Rows: zeroes columns 0 up to r (with Diagonal) or r - 1, cut at Cols - 1.
KALVO_EXPORT void ZeroLowerTriangle_s(float* A, int32_t Rows, int32_t Cols, int32_t Stride, int32_t Diagonal);
KALVO_EXPORT void ZeroLowerTrianglec_s(TKernelCplx* A, int32_t Rows, int32_t Cols, int32_t Stride, int32_t Diagonal);
/// Copies the upper triangle of Src to the same places of Dst; the rest of Dst stays.
KALVO_EXPORT void UpperTriangle_s(const float* Src, float* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                                  int32_t DstStride, int32_t Diagonal);
KALVO_EXPORT void UpperTrianglec_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Rows, int32_t Cols,
                                   int32_t SrcStride, int32_t DstStride, int32_t Diagonal);
/// Copies the lower triangle of Src to the same places of Dst; the rest of Dst stays.
KALVO_EXPORT void LowerTriangle_s(const float* Src, float* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                                  int32_t DstStride, int32_t Diagonal);
KALVO_EXPORT void LowerTrianglec_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Rows, int32_t Cols,
                                   int32_t SrcStride, int32_t DstStride, int32_t Diagonal);
/// Exchanges columns Col1 and Col2 in rows 0 to Rows - 1.
KALVO_EXPORT void ColExchange_s(float* A, int32_t Col1, int32_t Col2, int32_t Rows, int32_t Stride);
KALVO_EXPORT void ColExchangec_s(TKernelCplx* A, int32_t Col1, int32_t Col2, int32_t Rows, int32_t Stride);
/// Exchanges rows Row1 and Row2 in columns 0 to Cols - 1.
KALVO_EXPORT void RowExchange_s(float* A, int32_t Row1, int32_t Row2, int32_t Cols, int32_t Stride);
KALVO_EXPORT void RowExchangec_s(TKernelCplx* A, int32_t Row1, int32_t Row2, int32_t Cols, int32_t Stride);
/// Transposes the N x N matrix in place.
KALVO_EXPORT void TransposeSquareMatrix_s(float* A, int32_t N, int32_t Stride);
KALVO_EXPORT void TransposeSquareMatrixc_s(TKernelCplx* A, int32_t N, int32_t Stride);
/// Conjugate transpose of the N x N complex matrix in place.
KALVO_EXPORT void AdjungateSquareMatrixc_s(TKernelCplx* A, int32_t N, int32_t Stride);
/// Element (c, r) of Dst := element (r, c) of Src for r < Rows, c < Cols.
KALVO_EXPORT void TransposeMatrix_s(const float* Src, float* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                                    int32_t DstStride);
KALVO_EXPORT void TransposeMatrixc_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Rows, int32_t Cols,
                                     int32_t SrcStride, int32_t DstStride);
/// As TransposeMatrixc_s, each element conjugated.
KALVO_EXPORT void AdjungateMatrixc_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Rows, int32_t Cols,
                                     int32_t SrcStride, int32_t DstStride);
/// Copies the Rows x Cols block at the origin of Src to the origin of Dst; the rest of Dst stays.
KALVO_EXPORT void ResizeMatrix_s(const float* Src, float* Dst, int32_t Rows, int32_t Cols, int32_t SrcStride,
                                 int32_t DstStride);
KALVO_EXPORT void ResizeMatrixc_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t Rows, int32_t Cols,
                                  int32_t SrcStride, int32_t DstStride);
/// Copies the Rows x Cols block starting at (SrcRow, SrcCol) of Src to the block starting at
/// (DstRow, DstCol) of Dst.
KALVO_EXPORT void CopySubMatrix_s(const float* Src, float* Dst, int32_t SrcRow, int32_t SrcCol, int32_t DstRow,
                                  int32_t DstCol, int32_t Rows, int32_t Cols, int32_t SrcStride, int32_t DstStride);
KALVO_EXPORT void CopySubMatrixc_s(const TKernelCplx* Src, TKernelCplx* Dst, int32_t SrcRow, int32_t SrcCol,
                                   int32_t DstRow, int32_t DstCol, int32_t Rows, int32_t Cols, int32_t SrcStride,
                                   int32_t DstStride);
/// Stores the product of the Count singles at Res (1 for an empty array).
KALVO_EXPORT void Product_s(const float* Src, int32_t Count, float* Res);
/// Stores the complex product of the Count elements at Res (1 + 0i for an empty array).
KALVO_EXPORT void Productc_s(const TKernelCplx* Src, int32_t Count, TKernelCplx* Res);
