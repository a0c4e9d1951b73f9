// The simple digital filter view's signal work: the two designs of a linear-phase FIR filter (one
// Kaiser-window band from a track bar's selection, or the sum of equally spaced windowed bands
// switched on by a mask) and the analysis of either the filter's own impulse response or a block
// of data filtered through it. Frequencies are normalised: 1 is half the sampling frequency (the
// designs use sampling frequency 2). The holder owns the taps, the work signal and the spectrum
// analyzer; it never owns widgets: the view keeps its controls and charts and calls the holder.
#pragma once

#include <memory>
#include <vector>

#include "numeric/Kalvo.h"
#include "signal/utils/FilterType.h"

namespace kalvo {

class TSignal;
class TSpectrumAnalyzer;

/// Number of equally spaced bands of the summed design ("Method 2").
inline constexpr int FilterBandCount = 49;
/// Length of the block the impulse response is analysed in; the impulse of the same height sits in
/// its middle.
inline constexpr int kFilterImpulseLength = 1024;

/// The band a selection designs: two or four edges (normalised) and the filter type.
struct TFilterBand {
  std::vector<double> Edges;
  TFilterType Type = fltBandpass;
};

class TSimpleFilterProcessing {
public:
  /// FilterImpulse (no taps) and SignalImpulse at sampling frequency 2; the analyzer reads
  /// SignalImpulse: decibels over 200 dB, phase -pi..pi, no averaging, numeric peak
  /// interpolation, 10 harmonics.
  TSimpleFilterProcessing();
  ~TSimpleFilterProcessing();

  /// The band of the selection SelStart .. SelEnd (not clipped) of a bar from Min to Max: its
  /// ends L and U (clipped, over Max, in single precision) with transitions ±0.0125 around them
  /// (kept inside 0 .. 1). A selection inside the bar gives a bandpass (Pass) or bandstop; one
  /// reaching the top end a highpass (lowpass when not Pass) from L; one reaching the bottom end
  /// a lowpass (highpass) up to U.
  static TFilterBand SelectionBand(int SelStart, int SelEnd, int Min, int Max, bool Pass);
  /// Taps := the Kaiser-window design of Band with Ripple, gain 1, its estimated length.
  static void DesignBand(TVec& Taps, const TFilterBand& Band, double Ripple);
  /// Taps := the sum of the windowed bands of BandMask (1: on), or of those off with Bandstop:
  /// a lowpass up to half the spacing b = 1/(N - 1), bandpasses of width b centred on i·b and a
  /// highpass from 1 - b/2, all of the odd length the Kaiser estimate gives for a transition of
  /// b and Ripple and under one Kaiser window, so that neighbouring bands join flat.
  static void DesignBands(TVec& Taps, const TVec& BandMask, bool Bandstop, double Ripple);

  /// SignalImpulse := kFilterImpulseLength zeros but half that value in the middle, at its
  /// sampling frequency; the analyzer zero-pads 16 times with a rectangular window and keeps DC.
  /// Then Filter: the spectrum is the taps' frequency response.
  void AnalyseImpulse();
  /// SignalImpulse := Input's data and sampling frequency; the analyzer zero-pads 4 times with a
  /// Kaiser window of side-lobe attenuation -20 log10 Ripple dB and removes DC. Then Filter.
  void AnalyseSignal(const TSignal& Input, double Ripple);
  /// Decibels (On) or linear amplitudes; the spectrum is recomputed.
  void SetLogarithmic(bool On);

  /// The designed taps.
  TSignal* FilterImpulse() const { return FFilterImpulse.get(); }
  /// The filtered, analysed block.
  TSignal* SignalImpulse() const { return FSignalImpulse.get(); }
  TSpectrumAnalyzer* SpectrumAnalyzer() const { return FSpectrumAnalyzer.get(); }

private:
  /// SignalImpulse through the taps, aligned to its input; the consumers of both signals are
  /// told and the analyzer updates.
  void Filter();

  std::unique_ptr<TSignal> FFilterImpulse;
  std::unique_ptr<TSignal> FSignalImpulse;
  std::unique_ptr<TSpectrumAnalyzer> FSpectrumAnalyzer;
};

}  // namespace kalvo
