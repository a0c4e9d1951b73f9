// Filling chart series from vectors: against the index, against an offset and step or against a
// second vector, optionally reduced to a few points per pixel of the chart's width.
#pragma once

#include <span>

#include "numeric/Kalvo.h"
#include "visual/chart/ChartSeries.h"

namespace kalvo {

class TKalGridSeries;

/// What a complex signal is reduced to before drawing.
KALVO_ENUM(TComplexSignalPart, cspReal, cspImaginary, cspMagnitude)

/// Y = Vec, X[i] = Offset + i·Step. With PixelDownSample on and a series in a chart W pixels
/// wide, a vector longer than 3·W is cut into blocks of Length div (3·W) samples, each giving its
/// maximum then its minimum at one X (blocks of 2 or fewer samples are drawn in full). Non-finite
/// samples are left out. EKalvoException "Y.Complex" for a complex Vec.
void DrawVector(const TVec& Vec, TChartSeries& Series, bool PixelDownSample, TSample Offset, TSample Step);
/// The series views Vec (Y) against Offset + i·Step without copying it: it draws the vector's
/// current values at every paint, reduced per pixel column. Vec stays alive and its length
/// unchanged while the series shows it; after changing its values the owner calls
/// Series.DataChanged(), after resizing it ViewVector again. EKalvoException "Y.Complex" for a
/// complex Vec.
void ViewVector(const TVec& Vec, TChartSeries& Series, double Offset, double Step);
/// X list = Offset + i·Step, value list k (k >= 1) = Vectors[k−1], values copied as they are.
/// EKalvoException "Length(Vectors) = 0" without vectors, "Length(Vectors) < ValueListCount-1"
/// when the series has more value lists than vectors given.
void DrawVectors(std::span<const TVec* const> Vectors, TChartSeries& Series, TSample Offset, TSample Step);
/// Y against X; with PixelDownSample on, a pair longer than 3·W is reduced to (maximum, minimum)
/// pairs over bins of equal X width. Pairs with a non-finite X or Y are left out.
/// EKalvoException "X.Complex <> Y.Complex" when either is complex, "X.Length <> Y.Length".
void DrawVectorXY(const TVec& X, const TVec& Y, TChartSeries& Series, bool PixelDownSample);

/// The grid series shows a copy of A, with its cached view forgotten. EKalvoException "A.Complex"
/// for a complex A (the series is left as it was).
void DrawMatrix(const TKal& A, TKalGridSeries& Series);

}  // namespace kalvo
