// Display down-sampling: long vectors become a few points per screen pixel for the charts.
// Pairs of extremes per block keep every peak visible; the X values of a pair are equal.
#include <algorithm>
#include <cmath>

#include "numeric/Kalvo.h"
#include "numeric/vecops/KalvoVecOpsCommon.h"
#include "platform/prims/Complex.h"
#include "platform/prims/Move.h"
#include "platform/prims/Stats.h"

namespace kalvo {

using vecops::CopyRange;

namespace {

enum TBlockReduce { brMax, brMin, brPairs };

// The source range must lie inside Src, and the reductions work on real values.
void CheckSource(const TVec& Src, int32_t Index, int32_t Len) {
  if (Index < 0 || Len < 0 || int64_t{Index} + Len > Src.Length()) RaiseKalvoError("Index+Len > Src.Length");
  if (Src.Complex()) RaiseKalvoError("Src.Complex = True");
}

// With both X vectors, SrcX must cover the source range (its values at both ends are read).
void CheckSourceX(const TVec* SrcX, const TVec* DstX, int32_t Index, int32_t Len) {
  if (SrcX && DstX && int64_t{Index} + Len > SrcX->Length()) RaiseKalvoError("Index+Len > Src.Length");
}

// Count values Offset + i·Step, each written Repeat times in a row.
void RampRepeated(TVec& X, int32_t Count, int32_t Repeat, TSample Offset, TSample Step) {
  X.Size(Count * Repeat);
  TSample* x = X.Values();
  for (int32_t i = 0; i < Count; ++i) {
    const auto v = static_cast<TSample>(double(Offset) + i * double(Step));
    for (int32_t r = 0; r < Repeat; ++r) x[i * Repeat + r] = v;
  }
}

// The X values of Blocks blocks (Repeat values per block): from SrcX across the source range
// when both X vectors are given, else the block starts 0, Block, 2·Block, ...
void BlockX(const TVec* SrcX, TVec* DstX, int32_t Index, int32_t Len, int32_t Block, int32_t Blocks, int32_t Repeat) {
  if (!DstX) return;
  if (SrcX) {
    const TSample x0 = SrcX->Values()[Index];
    const TSample x1 = SrcX->Values()[Index + Len - 1];
    RampRepeated(*DstX, Blocks, Repeat, x0, (x1 - x0) / static_cast<TSample>(Blocks));
  } else {
    RampRepeated(*DstX, Blocks, Repeat, 0, static_cast<TSample>(Block));
  }
}

// Too few values per block to reduce: Dst copies the range, DstX copies SrcX when both are given.
void CopyUnreduced(TVec& Dst, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX, TVec* DstX) {
  CopyRange(Dst, Src, Index, Len);
  if (SrcX && DstX) CopyRange(*DstX, *SrcX, Index, Len);
}

// Blocks of Block values from Index; the last one ends with the range.
void ReduceBlocks(TVec& Dst, const TVec& Src, int32_t Index, int32_t Len, int32_t Block, TBlockReduce Reduce) {
  const int32_t blocks = Len / Block + (Len % Block != 0 ? 1 : 0);
  const int32_t perBlock = Reduce == brPairs ? 2 : 1;
  Dst.Size(blocks * perBlock);
  TSample* d = Dst.Values();
  for (int32_t b = 0; b < blocks; ++b) {
    const TSample* s = Src.Values() + Index + int64_t{b} * Block;
    const int32_t count = std::min(Block, Len - b * Block);
    if (Reduce == brMax) {
      d[b] = prims::Max_32f(s, count);
    } else if (Reduce == brMin) {
      d[b] = prims::Min_32f(s, count);
    } else {
      prims::MinMax_32f(s, count, d[2 * b + 1], d[2 * b]);
    }
  }
}

// Trunc(Len / Width); a width of 0 or below gives 1 (nothing to reduce).
int32_t BlockLength(int32_t Len, int32_t Width) {
  return Width > 0 ? static_cast<int32_t>(std::trunc(double(Len) / Width)) : 1;
}

void DownSampleExtremeReal(TVec& Dst, int32_t Width, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX,
                           TVec* DstX, TBlockReduce Reduce) {
  CheckSource(Src, Index, Len);
  CheckSourceX(SrcX, DstX, Index, Len);
  const int32_t block = BlockLength(Len, Width);
  if (block <= 2) {
    CopyUnreduced(Dst, Src, Index, Len, SrcX, DstX);
    return;
  }
  ReduceBlocks(Dst, Src, Index, Len, block, Reduce);
  BlockX(SrcX, DstX, Index, Len, block, Dst.Length(), 1);
}

// Mode 0: the pairs are buckets of equal X steps. The source is walked in order; a bucket ends
// where SrcX reaches the next grid value, the last one takes the rest, and an empty bucket
// repeats the previous pair.
void PixelBucketsBlock(TVec& Dst, int32_t block, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX,
                       TVec* DstX) {
  // Checked whatever ConditionCheck says: without them the walk would leave the arrays.
  if (!SrcX || !DstX) RaiseKalvoError("(X = nil) or (NX = nil)");
  if (Index < 0 || Len < 0 || int64_t{Index} + Len > SrcX->Length()) RaiseKalvoError("Index+Len > Src.Length");
  if (SrcX->Length() != Src.Length()) RaiseKalvoError("SrcX.Length <> SrcY.Length");
  if (Src.Complex()) RaiseKalvoError("Src.Complex = True");
  if (block <= 2) {
    CopyUnreduced(Dst, Src, Index, Len, SrcX, DstX);
    return;
  }
  const int32_t pairs = Len / block + (Len % block != 0 ? 1 : 0);
  const TSample* x = SrcX->Values() + Index;
  const TSample* y = Src.Values() + Index;
  const TSample x0 = x[0];
  const TSample step = 2 * (x[Len - 1] - x0) / static_cast<TSample>(2 * pairs);
  // The grid values are the X of the pairs: DstX[2j] is the lower edge of bucket j.
  RampRepeated(*DstX, pairs, 2, x0, step);
  const TSample* grid = DstX->Values();
  Dst.Size(2 * pairs);
  TSample* d = Dst.Values();
  TSample prevMax = y[0];
  TSample prevMin = y[0];
  int32_t k = 0;
  for (int32_t j = 0; j < pairs; ++j) {
    const bool last = j == pairs - 1;
    bool any = false;
    TSample hi = 0;
    TSample lo = 0;
    for (; k < Len && (last || x[k] < grid[2 * (j + 1)]); ++k) {
      if (!any || y[k] > hi) hi = y[k];
      if (!any || y[k] < lo) lo = y[k];
      any = true;
    }
    if (any) {
      prevMax = hi;
      prevMin = lo;
    }
    d[2 * j] = prevMax;
    d[2 * j + 1] = prevMin;
  }
}

void PixelBucketsReal(TVec& Dst, int32_t Width, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX,
                      TVec* DstX) {
  PixelBucketsBlock(Dst, BlockLength(Len, Width), Src, Index, Len, SrcX, DstX);
}

// Modes other than 0: blocks of Len div Width values give (maximum, minimum) pairs.
void PixelBlocksReal(TVec& Dst, int32_t Width, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX,
                     TVec* DstX, int32_t Mode) {
  CheckSource(Src, Index, Len);
  CheckSourceX(SrcX, DstX, Index, Len);
  const int32_t block = Width > 0 ? Len / Width : 1;
  if (block <= (Mode == 2 ? 3 : 2)) {
    CopyUnreduced(Dst, Src, Index, Len, SrcX, DstX);
    return;
  }
  ReduceBlocks(Dst, Src, Index, Len, block, brPairs);
  BlockX(SrcX, DstX, Index, Len, block, Dst.Length() / 2, 2);
}

// Runs a real reduction Reduce(Dst, Src, SrcX, DstX) over Src. A complex Src is split into its
// parts, each part is reduced (the imaginary part through the same X, into a scratch DstX, so that
// both parts get the same blocks), and Dst joins the two results. Sources that are also outputs
// are read from copies.
template <class F>
void RunReduction(TVec& Dst, const TVec& Src, const TVec* SrcX, TVec* DstX, F&& Reduce) {
  const bool aliased = &Dst == &Src || (SrcX && (&Dst == SrcX || DstX == SrcX)) || DstX == &Src;
  if (aliased) {
    auto [src, srcX] = CreateTemps<TVec, TVec>();
    CopyRange(*src, Src, 0, Src.Length());
    if (SrcX) CopyRange(*srcX, *SrcX, 0, SrcX->Length());
    RunReduction(Dst, *src, SrcX ? srcX : nullptr, DstX, Reduce);
    return;
  }
  if (!Src.Complex()) {
    Reduce(Dst, Src, SrcX, DstX);
    return;
  }
  auto [re, im, dre, dim, scratchX] = CreateTemps<TVec, TVec, TVec, TVec, TVec>();
  re->Size(Src.Length());
  im->Size(Src.Length());
  prims::CplxToReal_32fc(prims::AsCplx(Src.CValues()), re->Values(), im->Values(), Src.Length());
  Reduce(*dre, *re, SrcX, DstX);
  Reduce(*dim, *im, SrcX, SrcX ? scratchX : nullptr);
  Dst.Size(dre->Length(), true);
  prims::RealToCplx_32f(dre->Values(), dim->Values(), prims::AsCplx(Dst.CValues()), Dst.Length());
}

void DownSampleExtreme(TVec& Dst, int32_t Width, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX,
                       TVec* DstX, TBlockReduce Reduce) {
  RunReduction(Dst, Src, SrcX, DstX, [&](TVec& D, const TVec& S, const TVec* SX, TVec* DX) {
    DownSampleExtremeReal(D, Width, S, Index, Len, SX, DX, Reduce);
  });
}

}  // namespace

void PixelDownSample(TVec& Dst, int32_t Width, const TVec& Src, const TVec* SrcX, TVec* DstX, int32_t Mode) {
  PixelDownSample(Dst, Width, Src, 0, Src.Length(), SrcX, DstX, Mode);
}

void PixelDownSample(TVec& Dst, int32_t Width, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX,
                     TVec* DstX, int32_t Mode) {
  RunReduction(Dst, Src, SrcX, DstX, [&](TVec& D, const TVec& S, const TVec* SX, TVec* DX) {
    if (Mode == 0)
      PixelBucketsReal(D, Width, S, Index, Len, SX, DX);
    else
      PixelBlocksReal(D, Width, S, Index, Len, SX, DX, Mode);
  });
}

void PixelDownSampleBlocks(TVec& Dst, int32_t BlockLength, const TVec& Src, const TVec& SrcX, TVec& DstX) {
  RunReduction(Dst, Src, &SrcX, &DstX, [&](TVec& D, const TVec& S, const TVec* SX, TVec* DX) {
    PixelBucketsBlock(D, BlockLength, S, 0, S.Length(), SX, DX);
  });
}

void DownSampleMax(TVec& Dst, int32_t Width, const TVec& Src, const TVec* SrcX, TVec* DstX) {
  DownSampleExtreme(Dst, Width, Src, 0, Src.Length(), SrcX, DstX, brMax);
}

void DownSampleMax(TVec& Dst, int32_t Width, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX,
                   TVec* DstX) {
  DownSampleExtreme(Dst, Width, Src, Index, Len, SrcX, DstX, brMax);
}

void DownSampleMin(TVec& Dst, int32_t Width, const TVec& Src, const TVec* SrcX, TVec* DstX) {
  DownSampleExtreme(Dst, Width, Src, 0, Src.Length(), SrcX, DstX, brMin);
}

void DownSampleMin(TVec& Dst, int32_t Width, const TVec& Src, int32_t Index, int32_t Len, const TVec* SrcX,
                   TVec* DstX) {
  DownSampleExtreme(Dst, Width, Src, Index, Len, SrcX, DstX, brMin);
}

}  // namespace kalvo
