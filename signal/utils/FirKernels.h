// Streaming FIR kernels behind the FIR filter states: direct form, FFT overlap-save for long
// filters, and the polyphase form of the multirate filter (long interpolating filters run each
// phase as a single-rate filter). One handle filters one kind of data (real or complex) with one
// set of taps and keeps its own delay line.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "numeric/KalMath.h"

namespace kalvo {

/// Tap count from which a single-rate filter runs by FFT overlap-save. Measured on blocks of
/// 48,000 samples (bench_filter_states, BM_FirMethod): the two forms cost the same at about 28
/// taps; the direct form is faster below, overlap-save above (twice as fast at 64 taps).
inline constexpr int32_t FirFftMinTaps = 32;

/// How a single-rate handle computes its blocks.
enum TFirMethod { fmAuto, fmDirect, fmFft };

/// One FIR filter with its delay line (zeros at the start).
class TFirHandle {
public:
  /// Real taps for real data, or complex taps for complex data. Phases as the multirate FIR
  /// defines them: the up-sampled stream holds input k at k·Up + UpPhase; output j is taken at
  /// j·Down + DownPhase.
  TFirHandle(const TSample* Taps, int32_t TapCount, int32_t Up, int32_t UpPhase, int32_t Down, int32_t DownPhase);
  TFirHandle(const TCplx* Taps, int32_t TapCount, int32_t Up, int32_t UpPhase, int32_t Down, int32_t DownPhase);
  TFirHandle(const TFirHandle&) = delete;
  TFirHandle& operator=(const TFirHandle&) = delete;

  /// Iterations·Down inputs to Iterations·Up outputs; Src may equal Dst.
  void Filter(const TSample* Src, TSample* Dst, int32_t Iterations);
  void Filter(const TCplx* Src, TCplx* Dst, int32_t Iterations);

  bool Complex() const { return FComplex; }
  int32_t TapCount() const { return FTapCount; }
  /// Forces the direct form or overlap-save for single-rate filters (measurements and tests).
  void SetMethod(TFirMethod Method);
  /// Whether blocks of single-rate filters go through the FFT.
  bool UsesFft() const { return FFftSize > 0; }

private:
  template <class T> void FilterSingleRate(const T* Src, T* Dst, int32_t Len);
  template <class T> void FilterMultirate(const T* Src, T* Dst, int32_t Iterations);
  template <class T> void DirectBlock(const T* Work, T* Dst, int32_t Len) const;
  template <class T> void FftBlock(const T* Work, T* Dst, int32_t Len);
  void PrepareFft(int32_t Size);
  /// The non-zero taps of every phase of a multirate filter.
  void PreparePhases();
  /// Decimation through the single-rate phase handles (long real filters).
  void FilterDecimatingPhases(const TSample* Src, TSample* Dst, int32_t Iterations);
  /// Interpolation by the phases of a long real filter: one transform of each input segment
  /// serves every phase, and the phases' outputs go interleaved straight into Dst.
  void FilterInterpolatingPhases(const TSample* Src, TSample* Dst, int32_t Iterations);
  /// Sets up FilterInterpolatingPhases once the phase handles are made.
  void PrepareInterpolatingPhases();

  bool FComplex;
  int32_t FTapCount;
  int32_t FUp, FUpPhase, FDown, FDownPhase;
  // Taps and delay line as floats (complex values as pairs).
  std::vector<TSample> FTaps;
  std::vector<TSample> FHistory;  // the last inputs, oldest first
  std::vector<TSample> FWork;     // delay line followed by the block
  // Overlap-save: transform length, the taps' spectrum scaled by 1/length, one segment.
  int32_t FFftSize = 0;
  std::vector<TSample> FSpectrum;
  std::vector<TSample> FSegment;
  std::vector<TSample> FSegmentSpectrum;
  // Polyphase form: per phase the non-zero taps (complex values as pairs) and their input offsets.
  std::vector<std::vector<int32_t>> FPhaseOffsets;
  std::vector<std::vector<TSample>> FPhaseValues;
  // Interpolation or decimation by single-rate phase filters (long real filters): the filters,
  // their inputs and outputs, and for decimation the last Down inputs of the block before.
  std::vector<std::unique_ptr<TFirHandle>> FPhaseHandles;
  std::vector<TSample> FPhaseIn;
  std::vector<TSample> FPhaseOut;
  std::vector<TSample> FDecimHistory;
  // Interpolation by phases: the longest phase's tap count, the transform length, every phase's
  // spectrum at that length (shorter phases padded with zeros, scaled by 1/length) and the last
  // inputs, as many as the longest phase needs.
  int32_t FPhaseTaps = 0;
  int32_t FPhaseFftSize = 0;
  std::vector<TSample> FPhaseSpectra;
  std::vector<TSample> FPhaseHistory;
};

}  // namespace kalvo
