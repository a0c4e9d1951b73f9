// Filter states: records that carry a filter's memory from one block to the next, so that
// filtering consecutive blocks equals filtering their concatenation. Each record is created by
// its Init routine, used block by block and released by its Free routine (or its owner's
// destructor). Also the notch and DC-blocking designs, the wavelet set-up, channel extraction
// and DC removal.
#pragma once

#include <cstdint>
#include <memory>

#include "numeric/Kalvo.h"

namespace kalvo {

class TFirHandle;
class TIirHandle;
/// Releases a FIR or IIR handle (defined with the handles).
struct TFilterHandleDeleter {
  void operator()(TFirHandle* Handle) const;
  void operator()(TIirHandle* Handle) const;
};

/// FIR filter memory, single-rate or multirate. Each handle keeps its own delay line.
struct TFirState {
  /// Real taps for real data (and the real parts of complex data with real taps).
  std::unique_ptr<TFirHandle, TFilterHandleDeleter> RealState;
  /// Real taps for the imaginary parts of complex data.
  std::unique_ptr<TFirHandle, TFilterHandleDeleter> ImagState;
  /// Complex taps, for complex taps or real data through complex taps.
  std::unique_ptr<TFirHandle, TFilterHandleDeleter> ComplexState;
  int32_t UpSample = 0;
  int32_t DownSample = 0;
  uint8_t ComplexTaps = 0;
  uint8_t Initialized = 0;
};

/// IIR filter memory; the sections run in double precision (a single-precision state is not
/// stable for the orders the designs produce).
struct TIirState {
  std::unique_ptr<TIirHandle, TFilterHandleDeleter> RealState;
  /// Present only when made for complex input.
  std::unique_ptr<TIirHandle, TFilterHandleDeleter> ComplexState;
  uint8_t ComplexImpulse = 0;
  uint8_t Initialized = 0;
};

/// Memory of the median filter and of the integer delay: the last Size inputs.
struct THistoryState {
  int32_t Size = 0;
  std::unique_ptr<TVec> History;
};

/// Streaming differentiator: the second-to-last and the last input of the previous block.
struct TDiffState {
  TSample X2Re = 0, X2Im = 0;
  TSample X1Re = 0, X1Im = 0;
};

/// Streaming integrator: the last output and the last two inputs of the previous block.
struct TIntegrateState {
  TSample Y1Re = 0, Y1Im = 0;
  TSample X1Re = 0, X1Im = 0;
  TSample X2Re = 0, X2Im = 0;
};

/// Wavelet set-up: the decomposition that a transform of the data length would run.
struct TWaveletState {
  int32_t Parameter1 = 0;
  int32_t Parameter2 = 0;
  int32_t Order = 0;
  int32_t Level = 0;
  int32_t WaveletType = 0;
  uint8_t Initialized = 0;
};

// ---- FIR ----

/// Creates the handles: single-rate with UpSample = DownSample = 1, else multirate (the input is
/// up-sampled with the sample at phase UpDelay, filtered and down-sampled from phase DownDelay).
void FirInit(const TVec& Taps, TFirState& State, int32_t UpSample = 1, int32_t DownDelay = 0, int32_t DownSample = 1,
             int32_t UpDelay = 0);
/// Frees the handles of an initialised state.
void FirFree(TFirState& State);
/// One block: Dst := Src filtered, y[n] = sum h[k]·x[n-k]; Src.Length must be a multiple of
/// DownSample and Dst gets Src.Length·UpSample/DownSample values.
void FirFilter(const TVec& Src, TVec& Dst, TFirState& State);
/// Filters all of X in place with a temporary state and removes the filter's delay.
void FirFilterCentered(TVec& X, const TVec& Taps, int32_t UpSample = 1, int32_t DownSample = 1);

// ---- IIR ----

/// Taps: the numerator, then the denominator, each Order + 1 coefficients. Complex also makes
/// the state for complex input.
void IirInit(const TVec& Taps, TIirState& State, bool Complex);
/// The same filter from zeros Z, poles P (complex, in conjugate pairs) and gain K, run as a
/// cascade of second-order sections in double precision: high orders with poles close to the
/// unit circle keep their response, which a single-precision transfer function cannot. Returns
/// False (State unchanged) when Z and P do not form a real filter: an unpaired complex value or
/// more zeros than poles.
bool IirInitZp(const TVec& Z, const TVec& P, double K, TIirState& State, bool Complex);
void IirFree(TIirState& State);
/// One block: Dst gets Src's length and complexity.
void IirFilter(const TVec& Src, TVec& Dst, TIirState& State);

// ---- Coefficient designs ----

/// Second-order notch at NotchFrequency with pole radius R.
void NotchFilterDesign(TVec& Num, TVec& Den, TSample Fs, TSample R, TSample NotchFrequency);
/// First-order DC blocker of the given transition bandwidth.
void DCFilterDesign(TVec& Num, TVec& Den, TSample Fs, TSample TransitionBandwidth);
/// First-order DC blocker: a zero at DC, the pole at X, gain X/(X + (1 - X)/2).
void DCFilterFromPole(TVec& Num, TVec& Den, TSample X);

// ---- History filters ----

/// Median of the Size preceding samples (an even Size gets one more).
void MedianInit(int32_t Size, THistoryState& State);
void MedianFree(THistoryState& State);
void MedianFilter(const TVec& Src, TVec& Dst, THistoryState& State);
/// Integer delay of Delay samples.
void DelayInit(int32_t Delay, THistoryState& State);
void DelayFree(THistoryState& State);
void DelayFilter(const TVec& Src, TVec& Dst, THistoryState& State);
/// Dst := the mean absolute value (magnitude) of every frame of FrameSize samples.
void EnvelopeByFrames(const TVec& Src, TVec& Dst, int32_t FrameSize);

// ---- Streaming calculus ----

/// Central difference (x[i] - x[i-2])/(2·Dt), one sample late.
void DifferentiateWithState(const TVec& Src, TVec& Dst, TDiffState& State, TSample Dt);
/// Simpson's rule y[i] = y[i-1] + Dt/6·(x[i-2] + 4·x[i-1] + x[i]).
void IntegrateWithState(const TVec& Src, TVec& Dst, TIntegrateState& State, TSample Dt);

// ---- Wavelet ----

/// Checks and records the decomposition of a power-of-two DataLength to Level.
void WaveletInit(int32_t DataLength, int32_t Parameter1, int32_t Parameter2, TWaveletState& State,
                 int32_t WaveletType, int32_t Level);

// ---- Channels and DC ----

/// Dst := channel ChannelNumber of ChannelCount interleaved channels of Src.
void ExtractChannel(const TVec& Src, TVec& Dst, int32_t ChannelCount, int32_t ChannelNumber);
/// Scatters Src into channel ChannelNumber of the interleaved Dst (ChannelCount·Src.Length values).
void InterleaveChannel(const TVec& Src, TVec& Dst, int32_t ChannelCount, int32_t ChannelNumber);
/// Subtracts the mean of the range (Len = -1: to the end) from the range.
void RemoveDC(TVec& X);
void RemoveDC(TVec& X, int32_t Index, int32_t Len);

}  // namespace kalvo
