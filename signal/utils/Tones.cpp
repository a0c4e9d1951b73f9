// Tone and triangle generators.
#include "signal/utils/Tones.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/prims/Tone.h"

namespace kalvo {

namespace {

void CheckBlock(const TVec& Dst, bool Complex, bool Initialized) {
  if (Dst.Complex() != Complex) RaiseKalvoError("Dst.Complex <> ToneState.Complex");
  if (!Initialized) RaiseKalvoError("not ToneState.Initialized");
}

}  // namespace

TSample FoldFrequency(bool Complex, TSample RelFreq) {
  const double f = RelFreq;
  const double d = f >= 0 ? std::fmod(f + 0.5, 1.0) - 0.5 : std::fmod(f - 0.5, 1.0) + 0.5;
  return static_cast<TSample>(Complex ? d : std::fabs(d));
}

double WrapPhase(double Phase) {
  constexpr double turn = 2.0 * std::numbers::pi;
  double r = std::fmod(Phase, turn);
  if (r < 0) r += turn;
  return r < turn ? r : 0.0;
}

void ToneInit(TCToneState& State, bool Complex, TSample Magnitude, double Phase, TSample RelFreq) {
  State.Magnitude = Magnitude;
  State.Complex = Complex;
  const TSample d = FoldFrequency(Complex, RelFreq);
  State.Negative = d < 0;
  State.RelFreq = std::fabs(d);
  State.ConstantOutput = d == 0 || d == 0.5f;
  // The generator makes cosines; a quarter turn back makes the tone a sine.
  State.Phase = WrapPhase(Phase - std::numbers::pi / 2);
  State.Initialized = true;
}

void ToneGenerate(TVec& Dst, TCToneState& State) {
  const int32_t n = Dst.Length();
  if (n == 0) return;
  CheckBlock(Dst, State.Complex, State.Initialized);
  // Frequencies 0 and 0.5 (ConstantOutput) go through the same generator: it gives the constant
  // at 0 and the alternating samples at 0.5, and advances the phase by half a turn per sample
  // there, so that the next block continues the waveform.
  if (State.Complex) {
    prims::Tone_32fc(prims::AsCplx(Dst.CValues()), n, State.Magnitude, State.RelFreq, &State.Phase);
    if (State.Negative) Dst.Conj();
  } else {
    prims::Tone_32f(Dst.Values(), n, State.Magnitude, State.RelFreq, &State.Phase);
  }
}

void TriangleInit(TCTriangleState& State, bool Complex, TSample Asymmetry, TSample Magnitude, double Phase,
                  TSample RelFreq) {
  State.Complex = Complex;
  State.RelFreq = FoldFrequency(Complex, RelFreq);
  State.Phase = WrapPhase(Phase);
  State.Magnitude = Magnitude;
  State.Asymmetry = std::clamp(Asymmetry, -pi, pi);
  State.Initialized = true;
}

void TriangleGenerate(TVec& Dst, TCTriangleState& State) {
  const int32_t n = Dst.Length();
  if (n == 0) return;
  CheckBlock(Dst, State.Complex, State.Initialized);
  // The clamped single pi lies a hair above the double one; the generator needs |asym| <= pi.
  const double asym = std::clamp<double>(State.Asymmetry, -std::numbers::pi, std::numbers::pi);
  if (State.Complex)
    prims::Triangle_32fc(prims::AsCplx(Dst.CValues()), n, State.Magnitude, State.RelFreq, asym, &State.Phase);
  else
    prims::Triangle_32f(Dst.Values(), n, State.Magnitude, State.RelFreq, asym, &State.Phase);
}

}  // namespace kalvo
