// FIR filter states over the FIR kernels: real, complex and split-complex paths.
#include "signal/utils/FilterStates.h"
#include "signal/utils/FirKernels.h"

namespace kalvo {

// Runs blocks through FIR handles that hold the delay lines, choosing the handle by whether taps
// and data are real or complex. FirInit must come before the first non-empty block; FirFilter then
// advances the memory with each block until FirFree drops it. With real taps, real and imaginary
// parts pass through separate handles, so a stream should keep one complexity: a real block does
// not advance the imaginary delay line. The centred variant runs the same path once over a whole
// record.
void TFilterHandleDeleter::operator()(TFirHandle* Handle) const { delete Handle; }

void FirInit(const TVec& Taps, TFirState& State, int32_t UpSample, int32_t DownDelay, int32_t DownSample,
             int32_t UpDelay) {
  if (Taps.Length() == 0) throw Exception("FIRTaps.Length = 0");
  if (DownSample < 1 || UpSample < 1) throw Exception("(DownSample < 1) or (UpSample < 1)");
  const bool multirate = UpSample != 1 || DownSample != 1;
  if (multirate && (UpDelay < 0 || UpDelay >= UpSample)) throw Exception("(UpDelay < 0) or (UpDelay >= UpSample)");
  if (multirate && (DownDelay < 0 || DownDelay >= DownSample))
    throw Exception("(DownDelay < 0) or (DownDelay >= DownSample)");
  // At single rate the two phases are not checked, so whatever was passed is replaced by 0.
  if (!multirate) UpDelay = DownDelay = 0;
  const int32_t n = Taps.Length();
  auto [re, cplx] = CreateTemps<TVec, TVec>();
  re->RealPart(Taps);
  if (Taps.Complex()) cplx->Copy(Taps);
  else cplx->ExtendToComplex(Taps, true);
  // Replacing the handles frees any earlier ones and starts with empty delay lines, so a state can
  // be initialised again to clear its memory. The argument checks come first and leave State
  // unchanged when they throw.
  State.RealState.reset(new TFirHandle(re->Values(), n, UpSample, UpDelay, DownSample, DownDelay));
  State.ImagState.reset(new TFirHandle(re->Values(), n, UpSample, UpDelay, DownSample, DownDelay));
  State.ComplexState.reset(new TFirHandle(cplx->CValues(), n, UpSample, UpDelay, DownSample, DownDelay));
  State.UpSample = UpSample;
  State.DownSample = DownSample;
  State.ComplexTaps = Taps.Complex();
  State.Initialized = 1;
}

void FirFree(TFirState& State) {
  if (!State.Initialized) return;
  State.RealState.reset();
  State.ImagState.reset();
  State.ComplexState.reset();
  State.Initialized = 0;
}

void FirFilter(const TVec& Src, TVec& Dst, TFirState& State) {
  // An empty block returns before the Initialized test and leaves the delay lines as they are.
  if (Src.Length() == 0) {
    Dst.Size(Src);
    return;
  }
  if (!State.Initialized) RaiseKalvoError("First.Initialized = false");
  if (Src.Length() % State.DownSample != 0) RaiseKalvoError("FirFilter: (Input.Length mod FirSate.DownSample) <> 0");
  // One iteration takes DownSample inputs and gives UpSample outputs: 1000 samples at 3/2 make 500
  // iterations and 1500 outputs.
  const int32_t iterations = Src.Length() / State.DownSample;
  const int32_t outLen = iterations * State.UpSample;
  const bool complexOut = Src.Complex() || State.ComplexTaps;
  if (Src.Complex() && !State.ComplexTaps) {
    // Real taps on complex data: each part through its own real delay line.
    auto [re, im] = CreateTemps<TVec, TVec>();
    re->RealPart(Src);
    im->ImagPart(Src);
    auto [reOut, imOut] = CreateTemps<TVec, TVec>();
    reOut->Size(outLen, false);
    imOut->Size(outLen, false);
    State.RealState->Filter(re->Values(), reOut->Values(), iterations);
    State.ImagState->Filter(im->Values(), imOut->Values(), iterations);
    Dst.RealToCplx(*reOut, *imOut);
    return;
  }
  // Only complex taps get here, because complex data with real taps has returned above. Real
  // blocks are widened, so real and complex blocks share one delay line. The input is copied
  // before Dst is sized, which lets Dst be Src.
  if (complexOut) {
    TKalvoTemp<TVec> in;
    if (Src.Complex()) in->Copy(Src);
    else in->ExtendToComplex(Src, true);
    Dst.Size(outLen, true);
    State.ComplexState->Filter(in->CValues(), Dst.CValues(), iterations);
    return;
  }
  if (&Src == &Dst && outLen != Src.Length()) {
    // Sizing Dst would drop the samples still to be read.
    TKalvoTemp<TVec> in;
    in->Copy(Src);
    Dst.Size(outLen, false);
    State.RealState->Filter(in->Values(), Dst.Values(), iterations);
    return;
  }
  Dst.Size(outLen, false);
  // Src and Dst may be the same vector here, since the lengths then agree and the kernel copies
  // the block to its work buffer before writing.
  State.RealState->Filter(Src.Values(), Dst.Values(), iterations);
}

void FirFilterCentered(TVec& X, const TVec& Taps, int32_t UpSample, int32_t DownSample) {
  if (X.Length() == 0) return;
  TFirState state;
  FirInit(Taps, state, UpSample, 0, DownSample, 0);
  const int32_t n = X.Length(), taps = Taps.Length();
  // Zeros after the record let the filter's tail out; with rate changes the padded length is
  // rounded up to a whole number of decimation steps.
  int32_t padded = n + taps;
  if (padded % DownSample != 0) padded += DownSample - padded % DownSample;
  auto [in, work] = CreateTemps<TVec, TVec>();
  in->Copy(X);
  in->Resize(padded, true);
  FirFilter(*in, *work, state);
  // At single rate d is the tap count: 101 taps give d / 2 = 50, the delay (101 - 1)/2 of a
  // symmetric filter, so outputs 50 to n + 49 are kept. The products are formed in 64 bits so that
  // long records do not overflow.
  const int32_t d = static_cast<int32_t>(static_cast<int64_t>(UpSample) * taps / DownSample);
  const int32_t outLen = static_cast<int32_t>(static_cast<int64_t>(n) * UpSample / DownSample);
  X.Size(outLen, work->Complex());
  X.Copy(*work, d / 2, 0, outLen);
}

}  // namespace kalvo
