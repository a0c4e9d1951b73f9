// Streaming FIR kernels.
//
// Single rate: the block is appended to the last TapCount - 1 inputs (the work buffer), and
// y[n] = sum h[k]·work[TapCount - 1 + n - k]. The direct form adds one tap at a time over a
// chunk of outputs that stays in the first-level cache, so the inner loop is a plain
// multiply-add over consecutive samples that the compiler vectorises. Overlap-save transforms
// segments of the work buffer: outputs from position TapCount - 1 of a segment's circular
// convolution on are exact whatever follows them, so a short last chunk needs no more input.
//
// Multirate (polyphase): output j of a block is the up-sampled stream at m = j·Down + DownPhase;
// only the taps h[r + Up·i], r = (m - UpPhase) mod Up, meet input samples there. Outputs of one
// phase read inputs a fixed step apart, so they are computed together a chunk at a time, tap by
// tap over the chunk, zero taps left out. A real interpolating or decimating filter whose phases
// are long runs each phase as its own single-rate handle instead (through the FFT): the
// interpolator interleaves the phases' outputs, the decimator sums them.
#include "signal/utils/FirKernels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

#include "numeric/fft/FftCache.h"
#include "platform/prims/Arith.h"
#include "platform/prims/Complex.h"

namespace kalvo {

namespace {

constexpr int32_t kChunk = 256;  // outputs per pass of the direct form
constexpr const char* kFftPrefix = "FirFilter: ";

inline void Mac(TSample& Acc, TSample H, TSample X) { Acc += H * X; }
inline void Mac(TCplx& Acc, const TCplx& H, const TCplx& X) {
  Acc.Re += H.Re * X.Re - H.Im * X.Im;
  Acc.Im += H.Re * X.Im + H.Im * X.Re;
}

template <class T> constexpr int32_t FloatsPer() { return static_cast<int32_t>(sizeof(T) / sizeof(TSample)); }

int32_t NextPow2(int64_t N) {
  int32_t p = 1;
  while (p < N) p *= 2;
  return p;
}

// Costs in multiply-adds of a chunk of Len outputs: the direct form, and one transform pair
// with the spectrum product (about 2.5 N log2 N for the two transforms and 3 N for the product).
double FftCost(int32_t Size) {
  int32_t log2 = 0;
  while ((1 << log2) < Size) ++log2;
  return Size * (2.5 * log2 + 3.0);
}

}  // namespace


TFirHandle::TFirHandle(const TSample* Taps, int32_t TapCount, int32_t Up, int32_t UpPhase, int32_t Down,
                       int32_t DownPhase)
    : FComplex(false), FTapCount(TapCount), FUp(Up), FUpPhase(UpPhase), FDown(Down), FDownPhase(DownPhase),
      FTaps(Taps, Taps + TapCount) {
  SetMethod(fmAuto);
}

TFirHandle::TFirHandle(const TCplx* Taps, int32_t TapCount, int32_t Up, int32_t UpPhase, int32_t Down,
                       int32_t DownPhase)
    : FComplex(true), FTapCount(TapCount), FUp(Up), FUpPhase(UpPhase), FDown(Down), FDownPhase(DownPhase),
      FTaps(reinterpret_cast<const TSample*>(Taps), reinterpret_cast<const TSample*>(Taps) + 2 * TapCount) {
  SetMethod(fmAuto);
}

void TFirHandle::SetMethod(TFirMethod Method) {
  const bool singleRate = FUp == 1 && FDown == 1;
  // History: TapCount - 1 inputs for the single-rate forms; the polyphase form reads up to one
  // input before the block's first one more.
  const int32_t history = singleRate ? FTapCount - 1 : (FTapCount + FUp - 1) / FUp + 1;
  FHistory.resize(static_cast<size_t>(history) * (FComplex ? 2 : 1), 0.0f);
  const bool fft = singleRate && (Method == fmFft || (Method == fmAuto && FTapCount >= FirFftMinTaps));
  // A real interpolating filter with long phases (and both phases 0) runs each phase as a
  // single-rate filter of the input, through the FFT, and interleaves their outputs.
  // Likewise a real decimating filter with long phases: output j sums the phases r, each the
  // single-rate filter h[r + Down·i] of the input samples at j·Down + DownPhase - r.
  FPhaseHandles.clear();
  FDecimHistory.clear();
  const bool interpolating = FDown == 1 && FUp > 1 && FUpPhase == 0 && FDownPhase == 0;
  const bool decimating = FUp == 1 && FDown > 1;
  const int32_t phases = interpolating ? FUp : FDown;
  if (!FComplex && Method == fmAuto && (interpolating || decimating) && FTapCount / phases >= FirFftMinTaps) {
    std::vector<TSample> phase;
    for (int32_t r = 0; r < phases; ++r) {
      phase.clear();
      for (int32_t k = r; k < FTapCount; k += phases) phase.push_back(FTaps[static_cast<size_t>(k)]);
      FPhaseHandles.push_back(std::make_unique<TFirHandle>(phase.data(), static_cast<int32_t>(phase.size()), 1, 0, 1, 0));
    }
    if (decimating) FDecimHistory.assign(static_cast<size_t>(FDown), 0.0f);
    else PrepareInterpolatingPhases();
  }
  if (!fft) {
    FFftSize = 0;
    FSpectrum.clear();
    return;
  }
  // Segments of about four filter lengths (at least 256 points, where the cost of a call still
  // counts): each transform then yields three quarters new outputs.
  PrepareFft(std::max(NextPow2(4 * static_cast<int64_t>(FTapCount)), 256));
}

void TFirHandle::PrepareFft(int32_t Size) {
  FFftSize = Size;
  const float scale = 1.0f / static_cast<float>(Size);
  if (!FComplex) {
    FSegment.assign(static_cast<size_t>(Size) + 2, 0.0f);
    FSegmentSpectrum.assign(static_cast<size_t>(Size) + 2, 0.0f);
    FSpectrum.assign(static_cast<size_t>(Size) + 2, 0.0f);
    std::copy(FTaps.begin(), FTaps.end(), FSegment.begin());
    FFTFromReal(FSegment.data(), FSpectrum.data(), Size, fsfCCS, false, kFftPrefix);
  } else {
    FSegment.assign(2 * static_cast<size_t>(Size), 0.0f);
    FSegmentSpectrum.assign(2 * static_cast<size_t>(Size), 0.0f);
    FSpectrum.assign(2 * static_cast<size_t>(Size), 0.0f);
    std::copy(FTaps.begin(), FTaps.end(), FSegment.begin());
    FFTCplx(reinterpret_cast<const TCplx*>(FSegment.data()), reinterpret_cast<TCplx*>(FSpectrum.data()), Size, false,
            kFftPrefix);
  }
  for (float& v : FSpectrum) v *= scale;
}

void TFirHandle::Filter(const TSample* Src, TSample* Dst, int32_t Iterations) {
  if (FUp == 1 && FDown == 1) FilterSingleRate(Src, Dst, Iterations);
  else FilterMultirate(Src, Dst, Iterations);
}

void TFirHandle::Filter(const TCplx* Src, TCplx* Dst, int32_t Iterations) {
  if (FUp == 1 && FDown == 1) FilterSingleRate(Src, Dst, Iterations);
  else FilterMultirate(Src, Dst, Iterations);
}

template <class T> void TFirHandle::FilterSingleRate(const T* Src, T* Dst, int32_t Len) {
  if (Len <= 0) return;
  constexpr int32_t fp = FloatsPer<T>();
  const size_t hist = FHistory.size();
  const int32_t h = static_cast<int32_t>(hist) / fp;
  if (FFftSize > 0 && Src != Dst && Len > FFftSize) {
    // Overlap-save reading the block where it lies: only the first segment, which starts in the
    // history, goes through the joined copy (the segments are longer than the history).
    const int32_t step = FFftSize - (FTapCount - 1);
    for (int32_t n0 = 0; n0 < Len; n0 += step) {
      const int32_t c = std::min(step, Len - n0);
      const T* work;
      if (n0 < h) {
        FWork.resize(hist + static_cast<size_t>(n0 + c) * fp);
        std::copy(FHistory.begin(), FHistory.end(), FWork.begin());
        std::memcpy(FWork.data() + hist, Src, static_cast<size_t>(n0 + c) * sizeof(T));
        work = reinterpret_cast<const T*>(FWork.data()) + n0;
      } else {
        work = Src + (n0 - h);
      }
      if (static_cast<double>(c) * FTapCount < FftCost(FFftSize)) DirectBlock(work, Dst + n0, c);
      else FftBlock(work, Dst + n0, c);
    }
    // The block is longer than the history: its last inputs are the new history.
    std::memcpy(FHistory.data(), Src + (Len - h), hist * sizeof(TSample));
    return;
  }
  FWork.resize(hist + static_cast<size_t>(Len) * fp);
  std::copy(FHistory.begin(), FHistory.end(), FWork.begin());
  std::memcpy(FWork.data() + hist, Src, static_cast<size_t>(Len) * sizeof(T));
  const T* work = reinterpret_cast<const T*>(FWork.data());
  if (FFftSize == 0) {
    DirectBlock(work, Dst, Len);
  } else {
    const int32_t step = FFftSize - (FTapCount - 1);
    for (int32_t n0 = 0; n0 < Len; n0 += step) {
      const int32_t c = std::min(step, Len - n0);
      // A short chunk (the end of a block) is cheaper by the direct form.
      if (static_cast<double>(c) * FTapCount < FftCost(FFftSize)) DirectBlock(work + n0, Dst + n0, c);
      else FftBlock(work + n0, Dst + n0, c);
    }
  }
  std::copy(FWork.end() - static_cast<std::ptrdiff_t>(hist), FWork.end(), FHistory.begin());
}

template <class T> void TFirHandle::DirectBlock(const T* Work, T* Dst, int32_t Len) const {
  const T* h = reinterpret_cast<const T*>(FTaps.data());
  const int32_t last = FTapCount - 1;
  T acc[kChunk];
  for (int32_t n0 = 0; n0 < Len; n0 += kChunk) {
    const int32_t c = std::min(kChunk, Len - n0);
    std::fill(acc, acc + c, T{});
    for (int32_t k = 0; k < FTapCount; ++k) {
      const T* x = Work + (last - k) + n0;
      const T hk = h[k];
      for (int32_t j = 0; j < c; ++j) Mac(acc[j], hk, x[j]);
    }
    std::copy(acc, acc + c, Dst + n0);
  }
}

template <class T> void TFirHandle::FftBlock(const T* Work, T* Dst, int32_t Len) {
  const int32_t n = FFftSize;
  const int32_t valid = FTapCount - 1 + Len;
  T* seg = reinterpret_cast<T*>(FSegment.data());
  std::copy(Work, Work + valid, seg);
  std::fill(seg + valid, seg + n, T{});
  TCplx* spec = reinterpret_cast<TCplx*>(FSegmentSpectrum.data());
  const TCplx* h = reinterpret_cast<const TCplx*>(FSpectrum.data());
  int32_t bins;
  if constexpr (FloatsPer<T>() == 1) {
    FFTFromReal(FSegment.data(), FSegmentSpectrum.data(), n, fsfCCS, false, kFftPrefix);
    bins = n / 2 + 1;
  } else {
    FFTCplx(seg, spec, n, false, kFftPrefix);
    bins = n;
  }
  for (int32_t k = 0; k < bins; ++k) {
    const TCplx a = spec[k], b = h[k];
    spec[k] = TCplx{a.Re * b.Re - a.Im * b.Im, a.Re * b.Im + a.Im * b.Re};
  }
  if constexpr (FloatsPer<T>() == 1) IFFTToReal(FSegmentSpectrum.data(), FSegment.data(), n, fsfCCS, true, false, kFftPrefix);
  else IFFTCplx(spec, seg, n, true, false, kFftPrefix);
  std::copy(seg + (FTapCount - 1), seg + valid, Dst);
}

template <class T> void TFirHandle::FilterMultirate(const T* Src, T* Dst, int32_t Iterations) {
  if (Iterations <= 0) return;
  if constexpr (FloatsPer<T>() == 1) {
    if (!FPhaseHandles.empty() && FUp == 1) {
      FilterDecimatingPhases(Src, Dst, Iterations);
      return;
    }
    if (!FPhaseHandles.empty()) {
      FilterInterpolatingPhases(Src, Dst, Iterations);
      return;
    }
  }
  constexpr int32_t fp = FloatsPer<T>();
  const int32_t len = Iterations * FDown;
  const size_t histFloats = FHistory.size();
  const int32_t hist = static_cast<int32_t>(histFloats) / fp;
  FWork.resize(histFloats + static_cast<size_t>(len) * fp);
  std::copy(FHistory.begin(), FHistory.end(), FWork.begin());
  std::memcpy(FWork.data() + histFloats, Src, static_cast<size_t>(len) * sizeof(T));
  const T* x = reinterpret_cast<const T*>(FWork.data()) + hist;  // x[-hist .. len-1]
  if (FPhaseOffsets.empty()) PreparePhases();
  const int32_t outputs = Iterations * FUp;
  // Outputs j, j + p, j + 2p, ... share the phase r and read inputs s apart.
  const int32_t g = std::gcd(FUp, FDown), p = FUp / g, s = FDown / g;
  T acc[kChunk];
  for (int32_t c = 0; c < p && c < outputs; ++c) {
    const int32_t t = c * FDown + FDownPhase - FUpPhase;
    const int32_t r = ((t % FUp) + FUp) % FUp;
    const int32_t q = (t - r) / FUp;
    const std::vector<int32_t>& offsets = FPhaseOffsets[static_cast<size_t>(r)];
    const T* values = reinterpret_cast<const T*>(FPhaseValues[static_cast<size_t>(r)].data());
    const int32_t count = (outputs - c + p - 1) / p;
    for (int32_t k0 = 0; k0 < count; k0 += kChunk) {
      const int32_t n = std::min(kChunk, count - k0);
      std::fill(acc, acc + n, T{});
      size_t m = 0;
      if constexpr (FloatsPer<T>() == 1) {
        // Four taps per pass over the chunk: a quarter of the loads and stores of the sums.
        for (; m + 4 <= offsets.size(); m += 4) {
          const T v0 = values[m], v1 = values[m + 1], v2 = values[m + 2], v3 = values[m + 3];
          const T* x0 = x + q + static_cast<ptrdiff_t>(k0) * s - offsets[m];
          const T* x1 = x + q + static_cast<ptrdiff_t>(k0) * s - offsets[m + 1];
          const T* x2 = x + q + static_cast<ptrdiff_t>(k0) * s - offsets[m + 2];
          const T* x3 = x + q + static_cast<ptrdiff_t>(k0) * s - offsets[m + 3];
          if (s == 1)
            for (int32_t k = 0; k < n; ++k) acc[k] += (v0 * x0[k] + v1 * x1[k]) + (v2 * x2[k] + v3 * x3[k]);
          else
            for (int32_t k = 0; k < n; ++k) {
              const ptrdiff_t i = static_cast<ptrdiff_t>(k) * s;
              acc[k] += (v0 * x0[i] + v1 * x1[i]) + (v2 * x2[i] + v3 * x3[i]);
            }
        }
      }
      for (; m < offsets.size(); ++m) {
        const T v = values[m];
        const T* xp = x + q + static_cast<ptrdiff_t>(k0) * s - offsets[m];
        if (s == 1)
          for (int32_t k = 0; k < n; ++k) Mac(acc[k], v, xp[k]);
        else
          for (int32_t k = 0; k < n; ++k) Mac(acc[k], v, xp[static_cast<ptrdiff_t>(k) * s]);
      }
      for (int32_t k = 0; k < n; ++k) Dst[c + static_cast<ptrdiff_t>(k0 + k) * p] = acc[k];
    }
  }
  std::copy(FWork.end() - static_cast<std::ptrdiff_t>(histFloats), FWork.end(), FHistory.begin());
}

void TFirHandle::FilterDecimatingPhases(const TSample* Src, TSample* Dst, int32_t Iterations) {
  const int32_t d = FDown, len = Iterations * d;
  const size_t n = static_cast<size_t>(Iterations);
  FPhaseIn.resize(n);
  FPhaseOut.resize(2 * n);
  TSample* sum = FPhaseOut.data();
  TSample* part = sum + n;
  for (int32_t r = 0; r < d; ++r) {
    // Phase r's inputs; those before the block come from the last Down inputs of the one before.
    const int32_t first = FDownPhase - r;
    int32_t j = 0;
    for (; j < Iterations && first + j * d < 0; ++j) FPhaseIn[static_cast<size_t>(j)] = FDecimHistory[static_cast<size_t>(d + first + j * d)];
    for (; j < Iterations; ++j) FPhaseIn[static_cast<size_t>(j)] = Src[first + j * d];
    FPhaseHandles[static_cast<size_t>(r)]->Filter(FPhaseIn.data(), r == 0 ? sum : part, Iterations);
    if (r > 0)
      for (size_t k = 0; k < n; ++k) sum[k] += part[k];
  }
  std::copy(Src + (len - d), Src + len, FDecimHistory.begin());
  std::copy(sum, sum + n, Dst);
}

void TFirHandle::PrepareInterpolatingPhases() {
  FPhaseTaps = 0;
  for (const auto& h : FPhaseHandles) FPhaseTaps = std::max(FPhaseTaps, h->FTapCount);
  FPhaseHistory.assign(static_cast<size_t>(FPhaseTaps - 1), 0.0f);
  // The length a single-rate handle of the longest phase would take.
  FPhaseFftSize = std::max(NextPow2(4 * static_cast<int64_t>(FPhaseTaps)), 256);
  const size_t floats = static_cast<size_t>(FPhaseFftSize) + 2;
  FSegment.assign(floats, 0.0f);
  FSegmentSpectrum.assign(floats, 0.0f);
  FPhaseSpectra.assign(floats * static_cast<size_t>(FUp), 0.0f);
  const float scale = 1.0f / static_cast<float>(FPhaseFftSize);
  for (int32_t r = 0; r < FUp; ++r) {
    const TFirHandle& h = *FPhaseHandles[static_cast<size_t>(r)];
    std::fill(FSegment.begin(), FSegment.end(), 0.0f);
    std::copy(h.FTaps.begin(), h.FTaps.end(), FSegment.begin());
    TSample* spectrum = FPhaseSpectra.data() + floats * static_cast<size_t>(r);
    FFTFromReal(FSegment.data(), spectrum, FPhaseFftSize, fsfCCS, false, kFftPrefix);
    for (size_t k = 0; k < floats; ++k) spectrum[k] *= scale;
  }
}

void TFirHandle::FilterInterpolatingPhases(const TSample* Src, TSample* Dst, int32_t Iterations) {
  const int32_t t = FPhaseTaps, n = FPhaseFftSize, step = n - (t - 1), up = FUp;
  const size_t hist = FPhaseHistory.size(), floats = static_cast<size_t>(n) + 2;
  // The inputs joined to the last ones: the first chunk's where Src and Dst lie apart (later
  // chunks read the block where it lies, a chunk being longer than the delay line), else all of
  // them (the outputs overwrite Src).
  const bool apart = Src + Iterations <= Dst || Dst + static_cast<ptrdiff_t>(Iterations) * up <= Src;
  const int32_t joined = apart ? std::min(step, Iterations) : Iterations;
  FWork.resize(hist + static_cast<size_t>(joined));
  std::copy(FPhaseHistory.begin(), FPhaseHistory.end(), FWork.begin());
  std::memcpy(FWork.data() + hist, Src, static_cast<size_t>(joined) * sizeof(TSample));
  // One row of n floats per phase: a phase's outputs of the chunk start at t - 1.
  FPhaseOut.resize(static_cast<size_t>(n) * static_cast<size_t>(up));
  const int32_t bins = n / 2 + 1;
  for (int32_t n0 = 0; n0 < Iterations; n0 += step) {
    const int32_t c = std::min(step, Iterations - n0);
    // The longest phase's delay line, then the chunk.
    const TSample* work = n0 < joined ? FWork.data() + n0 : Src + (n0 - static_cast<int32_t>(hist));
    // A short chunk (the end of a block) is cheaper by the direct form, phase by phase.
    const bool direct = static_cast<double>(c) * t < FftCost(n);
    if (!direct) {
      std::copy(work, work + (t - 1 + c), FSegment.begin());
      std::fill(FSegment.begin() + (t - 1 + c), FSegment.end(), 0.0f);
      FFTFromReal(FSegment.data(), FSegmentSpectrum.data(), n, fsfCCS, false, kFftPrefix);
    }
    for (int32_t r = 0; r < up; ++r) {
      const TFirHandle& h = *FPhaseHandles[static_cast<size_t>(r)];
      TSample* row = FPhaseOut.data() + static_cast<ptrdiff_t>(r) * n;
      if (direct) {
        h.DirectBlock(work + (t - h.FTapCount), row + (t - 1), c);
        continue;
      }
      prims::Mul_32fc(reinterpret_cast<const prims::Cplx*>(FSegmentSpectrum.data()),
                      reinterpret_cast<const prims::Cplx*>(FPhaseSpectra.data() + floats * static_cast<size_t>(r)),
                      reinterpret_cast<prims::Cplx*>(FSegment.data()), bins);
      IFFTToReal(FSegment.data(), row, n, fsfCCS, true, false, kFftPrefix);
    }
    // The phases' outputs interleaved into the destination.
    TSample* y = Dst + static_cast<ptrdiff_t>(n0) * up;
    const TSample* first = FPhaseOut.data() + (t - 1);
    if (up == 2) {
      prims::RealToCplx_32f(first, first + n, reinterpret_cast<prims::Cplx*>(y), c);
    } else {
      for (int32_t r = 0; r < up; ++r)
        for (int32_t k = 0; k < c; ++k) y[static_cast<ptrdiff_t>(k) * up + r] = first[static_cast<ptrdiff_t>(r) * n + k];
    }
  }
  if (joined < Iterations) std::copy(Src + (Iterations - static_cast<int32_t>(hist)), Src + Iterations, FPhaseHistory.begin());
  else std::copy(FWork.end() - static_cast<std::ptrdiff_t>(hist), FWork.end(), FPhaseHistory.begin());
}

void TFirHandle::PreparePhases() {
  // The taps of every phase r, h[r + Up·i], without the zeros (half-band filters have every
  // other tap zero), with their input offsets i.
  const int32_t fp = FComplex ? 2 : 1;
  FPhaseOffsets.assign(static_cast<size_t>(FUp), {});
  FPhaseValues.assign(static_cast<size_t>(FUp), {});
  for (int32_t r = 0; r < FUp; ++r)
    for (int32_t k = r, i = 0; k < FTapCount; k += FUp, ++i) {
      const TSample* h = FTaps.data() + static_cast<ptrdiff_t>(k) * fp;
      if (h[0] == 0 && (fp == 1 || h[1] == 0)) continue;
      FPhaseOffsets[static_cast<size_t>(r)].push_back(i);
      FPhaseValues[static_cast<size_t>(r)].insert(FPhaseValues[static_cast<size_t>(r)].end(), h, h + fp);
    }
}

}  // namespace kalvo
