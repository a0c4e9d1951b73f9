// Reductions over arrays of singles. Sums, norms and dot products accumulate in double
// precision and round once. A NaN among the values makes every extreme NaN (its index is the
// first NaN's); ties between equal extremes go to the first occurrence.
#pragma once

#include "platform/prims/Types.h"

namespace kalvo::prims {

/// Mean of the values; NaN for len <= 0.
float Mean_32f(const float* src, int len);
Cplx Mean_32fc(const Cplx* src, int len);

/// Largest (smallest) value; NaN for len <= 0.
float Max_32f(const float* src, int len);
float Min_32f(const float* src, int len);
/// The extreme and the index of its first occurrence (-1 for len <= 0).
float MaxIndx_32f(const float* src, int len, int& index);
float MinIndx_32f(const float* src, int len, int& index);
/// Both extremes.
void MinMax_32f(const float* src, int len, float& min, float& max);
void MinMaxIndx_32f(const float* src, int len, float& min, int& minIndex, float& max, int& maxIndex);

/// Extremes of count segments of rows rows of channels interleaved values, lying one after the
/// other from src: channel k of segment j gets its largest value at max[j·step + k] and its
/// smallest at min[j·step + k]. Nothing for rows or channels < 1.
void SegmentMinMax_32f(const float* src, int channels, int rows, int count, float* max, float* min, int64_t step);

/// Euclidean norm sqrt(sum x^2); 0 for len <= 0.
float Norm_L2_32f(const float* src, int len);
/// Euclidean norm sqrt(sum |z|^2) of complex values, as a double.
double Norm_L2_32fc64f(const Cplx* src, int len);

/// Sample standard deviation (divisor len - 1); NaN for len < 2.
float StdDev_32f(const float* src, int len);

/// sum a[i]*b[i]; 0 for len <= 0.
float DotProd_32f(const float* a, const float* b, int len);

}  // namespace kalvo::prims
