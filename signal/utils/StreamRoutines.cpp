// Stream routines: integer delay, frame envelope, streaming differentiator and integrator,
// notch and DC-blocking designs, the wavelet set-up, channel extraction and DC removal.
#include <algorithm>
#include <cmath>
#include <climits>
#include <memory>
#include <numbers>

#include "signal/utils/FilterStates.h"

namespace kalvo {


// ---- Integer delay ----

void DelayInit(int32_t Delay, THistoryState& State) {
  // With a Delay of 3, the first three output samples are the zeros stored here. A negative Delay
  // gives an empty line, and DelayFilter then passes data straight through.
  State.Size = Delay;
  State.History = std::make_unique<TVec>();
  State.History->Size(std::max(Delay, 0), false);
  State.History->SetZero();
}

// Size keeps its value, so DelayFilter raises an error on a positive delay until DelayInit runs
// again.
void DelayFree(THistoryState& State) { State.History.reset(); }

// Output is the held samples followed by the input. History keeps the last D input samples, oldest
// first, so splitting a signal into blocks does not change the result.
void DelayFilter(const TVec& Src, TVec& Dst, THistoryState& State) {
  const int32_t D = State.Size, L = Src.Length();
  if (D <= 0) {
    Dst.Copy(Src);
    return;
  }
  if (!State.History) RaiseKalvoError("DelayFilter: State not initialized");
  TVec& hist = *State.History;
  if (hist.Complex() != Src.Complex()) {
    // The delay line follows the data's complexity; held values keep their real parts.
    TKalvoTemp<TVec> old;
    // The held values are set aside because hist is resized before they are converted back into
    // it.
    old->Copy(hist);
    hist.Size(D, Src.Complex());
    if (Src.Complex()) hist.ExtendToComplex(*old, true);
    else hist.RealPart(*old);
  }
  if (L == 0) {
    Dst.Size(Src);
    return;
  }
  TKalvoTemp<TVec> in;
  in->Copy(Src);  // Src may be Dst
  Dst.Size(Src);
  // With D = 3 and L = 5, Dst gets the 3 held samples and then inputs 0 and 1; inputs 2 to 4
  // become the new history.
  if (L >= D) {
    Dst.Copy(*in, 0, D, L - D);
    Dst.Copy(hist, 0, 0, D);
    hist.Copy(*in, L - D, 0, D);
  } else {
    Dst.Copy(hist, 0, 0, L);
    // With D = 5 and L = 2, the two oldest samples have gone out, so the other three move to the
    // front and the input fills places 3 and 4.
    hist.Shift(-L);
    hist.Copy(*in, 0, D - L, L);
  }
}

// Each output value is the mean magnitude of one frame: with FrameSize 2, the samples 3, -1, 2, 2
// give 2, 2. An empty Src gives an empty Dst.
void EnvelopeByFrames(const TVec& Src, TVec& Dst, int32_t FrameSize) {
  if (FrameSize < 1) RaiseKalvoError("EnvelopeByFrames: FrameSize < 1");
  if (Src.Length() % FrameSize != 0) RaiseKalvoError("(Src.Length mod FrameSize) <> 0");
  const int32_t frames = Src.Length() / FrameSize;
  // All magnitudes are stored before Dst is resized, so Dst may be Src.
  TKalvoTemp<TVec> mag;
  mag->Size(Src.Length(), false);
  for (int32_t i = 0; i < Src.Length(); ++i)
    mag->Values()[i] = Src.Complex() ? static_cast<TSample>(std::hypot(static_cast<double>(Src.CValues()[i].Re),
                                                                       static_cast<double>(Src.CValues()[i].Im)))
                                     : std::fabs(Src.Values()[i]);
  Dst.Size(frames, false);
  const TSample* m = mag->Values();
  for (int32_t f = 0; f < frames; ++f) {
    double sum = 0;
    for (int32_t i = 0; i < FrameSize; ++i) sum += m[f * FrameSize + i];
    Dst.Values()[f] = static_cast<TSample>(sum / FrameSize);
  }
}

// ---- Streaming calculus ----

void DifferentiateWithState(const TVec& Src, TVec& Dst, TDiffState& State, TSample Dt) {
  if (Src.Length() == 0) {
    Dst.Size(Src);
    return;
  }
  Dst.Size(Src);
  // The output (x[n] - x[n-2]) / (2·Dt) is the central difference at the previous sample, so it
  // lags by one sample. With Dt = 0.5 and a zero state, 0, 1, 4 gives 0, 1, 4.
  const double a = 1.0 / (2.0 * Dt);
  // Part by part: stride 2 over complex data, the imaginary parts with their own members.
  auto run = [&](const TSample* x, TSample* y, int32_t n, int32_t stride, TSample& x2, TSample& x1) {
    TSample p2 = x2, p1 = x1;
    for (int32_t i = 0; i < n; ++i) {
      // The sample is read before y is written, which lets x and y share a buffer.
      const TSample v = x[i * stride];
      y[i * stride] = static_cast<TSample>(a * (static_cast<double>(v) - p2));
      p2 = p1;
      p1 = v;
    }
    x2 = p2;
    x1 = p1;
  };
  const int32_t n = Src.Length();
  if (Src.Complex()) {
    run(Src.Values(), Dst.Values(), n, 2, State.X2Re, State.X1Re);
    run(Src.Values() + 1, Dst.Values() + 1, n, 2, State.X2Im, State.X1Im);
  } else {
    run(Src.Values(), Dst.Values(), n, 1, State.X2Re, State.X1Re);
  }
}

void IntegrateWithState(const TVec& Src, TVec& Dst, TIntegrateState& State, TSample Dt) {
  if (Src.Length() == 0) {
    Dst.Size(Src);
    return;
  }
  Dst.Size(Src);
  // Simpson's rule over two steps has the factor Dt/3; half of it advances the sum by one step per
  // sample. From a zero state, a constant 1 adds Dt/6, then 5·Dt/6, then Dt each time.
  const double a = Dt / 6.0;
  // The newer sample x1 comes before x2 here, the reverse of the order in DifferentiateWithState.
  auto run = [&](const TSample* x, TSample* y, int32_t n, int32_t stride, TSample& y1, TSample& x1, TSample& x2) {
    TSample q1 = y1, p1 = x1, p2 = x2;
    for (int32_t i = 0; i < n; ++i) {
      const TSample v = x[i * stride];
      // The sum is rounded to TSample at every step, just as it is kept in State, so block
      // boundaries do not alter the result.
      q1 = static_cast<TSample>(q1 + a * (static_cast<double>(p2) + 4.0 * p1 + v));
      y[i * stride] = q1;
      p2 = p1;
      p1 = v;
    }
    y1 = q1;
    x1 = p1;
    x2 = p2;
  };
  const int32_t n = Src.Length();
  if (Src.Complex()) {
    run(Src.Values(), Dst.Values(), n, 2, State.Y1Re, State.X1Re, State.X2Re);
    run(Src.Values() + 1, Dst.Values() + 1, n, 2, State.Y1Im, State.X1Im, State.X2Im);
  } else {
    run(Src.Values(), Dst.Values(), n, 1, State.Y1Re, State.X1Re, State.X2Re);
  }
}

// ---- Designs ----

void NotchFilterDesign(TVec& Num, TVec& Den, TSample Fs, TSample R, TSample NotchFrequency) {
  // Both limits are accepted, and the negated form also rejects NaN. At R = 1, Den equals Num and
  // the notch vanishes.
  if (!(R >= 0 && R <= 1)) RaiseKalvoError("not (0 < r < 1)");
  if (!(NotchFrequency >= 0 && NotchFrequency <= Fs / 2)) RaiseKalvoError("not (0 < NotchFrequency < FS/2)");
  // The zeros lie on the unit circle at the notch angle, the poles at radius R on the same angle.
  // For NotchFrequency = Fs/6 and R = 0.9, Num is 1, -1, 1 and Den is 1, -0.9, 0.81.
  const double c = std::cos(2.0 * std::numbers::pi * NotchFrequency / Fs);
  Num.SetIt(false, {1.0f, static_cast<TSample>(-2.0 * c), 1.0f});
  Den.SetIt(false, {1.0f, static_cast<TSample>(-2.0 * R * c), static_cast<TSample>(static_cast<double>(R) * R)});
}

void DCFilterDesign(TVec& Num, TVec& Den, TSample Fs, TSample TransitionBandwidth) {
  if (!(TransitionBandwidth >= 0 && TransitionBandwidth <= Fs / 2))
    RaiseKalvoError("0 < TransitionBandwidth < FS/2");
  // A wider transition moves the pole away from 1: Fs = 1000 with a bandwidth of 10 gives about
  // 0.969.
  DCFilterFromPole(Num, Den, static_cast<TSample>(1.0 - std::numbers::pi * TransitionBandwidth / Fs));
}

void DCFilterFromPole(TVec& Num, TVec& Den, TSample X) {
  const double x = X;
  // The taps g and -g sum to zero, which blocks a constant. For X = 0.9, g is about 0.947 and the
  // gain at half the sample rate about 0.997.
  const double g = x / (x + (1.0 - x) / 2.0);
  Num.SetIt(false, {static_cast<TSample>(g), static_cast<TSample>(-g)});
  Den.SetIt(false, {1.0f, -X});
}

// ---- Wavelet ----

void WaveletInit(int32_t DataLength, int32_t Parameter1, int32_t Parameter2, TWaveletState& State,
                 int32_t WaveletType, int32_t Level) {
  if (DataLength == 0) throw Exception("Src.Length = 0");
  int32_t order = 0;
  // Halving rounds down, so 12 gives order 3, and the comparison of 8 with 12 rejects it.
  for (int32_t n = DataLength; n > 1; n /= 2) ++order;
  if (DataLength != (int32_t{1} << order)) RaiseKalvoError("DataLength not power of two!");
  if (Parameter1 < 1) RaiseKalvoError("Parameter1 < 1");
  // A length of 8 has order 3 and allows levels up to 2.
  if (Level > order - 1) throw Exception("Level > LagestLog2(Src.Length)!");
  State.Parameter1 = Parameter1;
  State.Parameter2 = Parameter2;
  State.Order = order;
  State.Level = Level;
  // The stored type is one higher than the argument; readers of State must allow for that.
  State.WaveletType = WaveletType + 1;
  State.Initialized = 1;
}

// ---- Channels and DC ----

void ExtractChannel(const TVec& Src, TVec& Dst, int32_t ChannelCount, int32_t ChannelNumber) {
  if (ChannelNumber > ChannelCount - 1) throw Exception("ChannelNumber > ChannelCount-1");
  Dst.DownSample(Src, ChannelCount, ChannelNumber);
}

void InterleaveChannel(const TVec& Src, TVec& Dst, int32_t ChannelCount, int32_t ChannelNumber) {
  // The scatter writes ChannelNumber + k·ChannelCount: only a channel inside the frame stays
  // inside Dst.
  if (ChannelNumber > ChannelCount - 1) throw Exception("ChannelNumber > ChannelCount-1");
  if (ChannelNumber < 0) throw Exception("ChannelNumber < 0");
  // The product is formed in 64 bits so that the limit test sees the true length.
  const int64_t len = int64_t{ChannelCount} * Src.Length();
  if (len > INT32_MAX) RaiseKalvoError("InterleaveChannel: ChannelCount*Src.Length too large");
  // Dst is resized only on a mismatch, so successive calls can fill one channel each without
  // disturbing those already written.
  if (Dst.Length() != len || Dst.Complex() != Src.Complex()) Dst.Size(static_cast<int32_t>(len), Src.Complex());
  Dst.ScatterByIncr(Src, ChannelCount, ChannelNumber);
}

void RemoveDC(TVec& X) { RemoveDC(X, 0, -1); }

void RemoveDC(TVec& X, int32_t Index, int32_t Len) {
  // This must precede the length test: the whole-vector overload passes -1, which has to become
  // the real length first.
  X.CheckRange(Index, Len);
  if (Len <= 0) return;
  if (X.Complex()) {
    TCplx mean;
    X.Mean(mean, Index, Len);
    X.Add(TCplx{-mean.Re, -mean.Im}, Index, Len);
  } else {
    // The samples 1, 2, 6 have mean 3 and become -2, -1, 3.
    X.Add(-X.Mean(Index, Len), Index, Len);
  }
}

}  // namespace kalvo
