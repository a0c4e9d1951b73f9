// Tone and triangle generators whose state records let a waveform continue from block to block.
#pragma once

#include "numeric/Kalvo.h"

namespace kalvo {

/// State of a tone generator, made by ToneInit and advanced by every ToneGenerate.
struct TCToneState {
  TSample RelFreq = 0;    ///< |frequency| in cycles per sample, 0..0.5
  TSample Magnitude = 0;
  /// Phase of the next sample in radians, 0..2 pi, for a cosine; kept in double so that a long run
  /// of short blocks gives the same waveform as one long block.
  double Phase = 0;
  bool Complex = false;
  bool Negative = false;        ///< the frequency was negative: the complex output is conjugated
  bool ConstantOutput = false;  ///< the frequency is 0 or 0.5
  bool Initialized = false;
};

/// State of a triangle generator, made by TriangleInit and advanced by every TriangleGenerate.
struct TCTriangleState {
  TSample RelFreq = 0;  ///< cycles per sample, signed for complex output
  TSample Magnitude = 0;
  double Phase = 0;       ///< phase of the next sample in radians, 0..2 pi
  TSample Asymmetry = 0;  ///< radians, -pi..pi
  bool Complex = false;
  bool Initialized = false;
};

/// RelFreq folded into [-0.5, 0.5) (complex output; a negative frequency may land on +0.5), or
/// its magnitude in [0, 0.5] for real output.
TSample FoldFrequency(bool Complex, TSample RelFreq);
/// Phase wrapped into [0, 2 pi).
double WrapPhase(double Phase);

/// Prepares State for the tone Magnitude·sin(2 pi·RelFreq·n + Phase) (complex output: the
/// matching complex exponential, whose real part is that sine).
void ToneInit(TCToneState& State, bool Complex, TSample Magnitude, double Phase, TSample RelFreq);
/// Fills Dst (its length and complexity as they are) with the next samples of the tone.
void ToneGenerate(TVec& Dst, TCToneState& State);

/// Prepares State for the triangle wave Magnitude·T(2 pi·RelFreq·n + Phase): T starts at +1 at
/// phase 0, falls linearly to -1 at phase pi + Asymmetry and rises linearly back to +1 at 2 pi
/// (Asymmetry 0: the symmetric triangle). Complex output takes T a quarter period later as its
/// imaginary part. Asymmetry is clamped to -pi..pi.
void TriangleInit(TCTriangleState& State, bool Complex, TSample Asymmetry, TSample Magnitude, double Phase,
                  TSample RelFreq);
/// Fills Dst (its length and complexity as they are) with the next samples of the triangle wave.
void TriangleGenerate(TVec& Dst, TCTriangleState& State);

}  // namespace kalvo
