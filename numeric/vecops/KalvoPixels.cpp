// TKal.PixelDownSample: a block of matrix cells reduced (or enlarged) to a raster of pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "numeric/Kalvo.h"

namespace kalvo {

namespace {

/// Destination index of each of Count source indexes: Trunc(i·Scale), formed in single precision
/// (kept below Dest, which a rounded-up scale could reach).
std::vector<int32_t> IndexMap(int32_t Count, int32_t Dest, float Scale) {
  std::vector<int32_t> map(static_cast<size_t>(Count));
  for (int32_t i = 0; i < Count; ++i)
    map[static_cast<size_t>(i)] = std::min(Dest - 1, static_cast<int32_t>(static_cast<float>(i) * Scale));
  return map;
}

/// Number of source indexes falling on each destination index.
std::vector<int32_t> Counts(const std::vector<int32_t>& Map, int32_t Dest) {
  std::vector<int32_t> counts(static_cast<size_t>(Dest), 0);
  for (int32_t d : Map) ++counts[static_cast<size_t>(d)];
  return counts;
}

}  // namespace

void TKal::PixelDownSample(TKal& Dst, const TRect& ZoomRect, TPixelDownSample Mode) const {
  if (Dst.Length() == 0) return;
  if (ZoomRect.Left < 0 || ZoomRect.Left > FCols - 1) RaiseKalvoError("ZoomRect.Left out of range!");
  if (ZoomRect.Right < 0 || ZoomRect.Right > FCols - 1) RaiseKalvoError("ZoomRect.Right out of range!");
  if (ZoomRect.Top < 0 || ZoomRect.Top > FRows - 1) RaiseKalvoError("ZoomRect.Top out of range!");
  if (ZoomRect.Bottom < 0 || ZoomRect.Bottom > FRows - 1) RaiseKalvoError("ZoomRect.Bottom out of range!");
  // The raster is written while the source is read: they must be two objects.
  if (&Dst == this) RaiseKalvoError("Dst = Self");
  const int32_t h = Dst.Rows();
  const int32_t w = Dst.Cols();
  if (Dst.Complex()) Dst.Size(h, w, false, false);  // a raster of real values

  const int32_t n = std::abs(ZoomRect.Top - ZoomRect.Bottom) + 1;
  const int32_t m = std::abs(ZoomRect.Left - ZoomRect.Right) + 1;
  const float rowScale = static_cast<float>(h) / static_cast<float>(n);
  const float colScale = static_cast<float>(w) / static_cast<float>(m);
  const std::vector<int32_t> rowMap = IndexMap(n, h, rowScale);
  const std::vector<int32_t> colMap = IndexMap(m, w, colScale);

  const bool average = Mode == pdsAverage || Mode == pdsAverageMagnitude;
  const bool peak = Mode == pdsPeak || Mode == pdsPeakMagnitude;
  const bool magnitude = Mode == pdsAverageMagnitude || Mode == pdsPeakMagnitude;
  TSample* dst = Dst.Values();
  std::fill(dst, dst + Dst.Length(), peak ? -inf : TSample{0});

  // The plain modes read real values (the real parts of complex cells), the magnitude modes
  // magnitudes.
  auto value = [&](int32_t Row, int32_t Col) -> TSample {
    if (FComplex) {
      const TCplx z = GetCplxValue(Row, Col);
      return magnitude ? static_cast<TSample>(std::hypot(z.Re, z.Im)) : z.Re;
    }
    const TSample x = GetValue(Row, Col);
    return magnitude ? std::fabs(x) : x;
  };

  // Rows Top .. Bottom and columns Left .. Right; a reversed pair visits nothing. Each source row
  // is taken in runs of columns that fall on one destination column.
  for (int32_t i = 0; ZoomRect.Top + i <= ZoomRect.Bottom; ++i) {
    const int32_t row = ZoomRect.Top + i;
    TSample* out = dst + int64_t{rowMap[static_cast<size_t>(i)]} * w;
    for (int32_t k = 0; ZoomRect.Left + k <= ZoomRect.Right;) {
      const int32_t col = colMap[static_cast<size_t>(k)];
      double sum = 0;
      TSample largest = -inf;
      bool nonZero = false;
      for (; ZoomRect.Left + k <= ZoomRect.Right && colMap[static_cast<size_t>(k)] == col; ++k) {
        const TSample v = value(row, ZoomRect.Left + k);
        sum += v;
        if (v > largest) largest = v;
        nonZero = nonZero || v != 0;
      }
      TSample& cell = out[col];
      if (average)
        cell += static_cast<TSample>(sum);
      else if (peak)
        cell = std::max(cell, largest);
      else if (nonZero)
        cell = 1;
    }
  }

  if (average && (rowScale < 1 || colScale < 1)) {
    const std::vector<int32_t> rowCounts = Counts(rowMap, h);
    const std::vector<int32_t> colCounts = Counts(colMap, w);
    for (int32_t r = 0; r < h; ++r)
      for (int32_t c = 0; c < w; ++c) {
        // Cells no source reaches hold 0 and are filled by the enlargement below.
        const int32_t cells = std::max(1, rowCounts[static_cast<size_t>(r)]) * std::max(1, colCounts[static_cast<size_t>(c)]);
        dst[int64_t{r} * w + c] /= static_cast<TSample>(cells);
      }
  }

  // Enlarging: a cell no source column reaches repeats the reached cell to its left, a row no
  // source row reaches repeats the row above.
  if (colScale >= 1) {
    std::vector<bool> reached(static_cast<size_t>(w), false);
    for (int32_t c : colMap) reached[static_cast<size_t>(c)] = true;
    for (int32_t r = 0; r < h; ++r)
      for (int32_t c = 1; c < w; ++c)
        if (!reached[static_cast<size_t>(c)]) dst[int64_t{r} * w + c] = dst[int64_t{r} * w + c - 1];
  }
  if (rowScale >= 1) {
    std::vector<bool> reached(static_cast<size_t>(h), false);
    for (int32_t r : rowMap) reached[static_cast<size_t>(r)] = true;
    for (int32_t r = 1; r < h; ++r)
      if (!reached[static_cast<size_t>(r)]) std::copy(dst + int64_t{r - 1} * w, dst + int64_t{r} * w, dst + int64_t{r} * w);
  }
}

}  // namespace kalvo
