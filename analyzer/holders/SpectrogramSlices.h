// Cuts of a spectrogram for the spectrogram analysis and surface views: the spectrum at a time,
// the amplitude over time at a frequency (into a signal the holder owns), and a time-frequency
// window reduced to a surface grid. Headless: the views draw what these return.
#pragma once

#include <memory>

#include "numeric/Kalvo.h"

namespace kalvo {

class TSignal;
class TSpectrogram;

/// A time-frequency window of a spectrogram: times in seconds, frequencies in Hz.
struct TSpectrogramWindow {
  double Left = 0, Right = 0, Bottom = 0, Top = 0;
};

/// Side lengths of a surface grid: about Resolution² points, the sides in the ratio of the
/// axes' scale factors (51 × 125 for 80 with 2.5 and 1), no finer than the window's Rows ×
/// Cols. Zero sides when nothing is to be drawn.
struct TSurfaceGrid {
  int Rows = 0, Cols = 0;
};
TSurfaceGrid SurfaceGridSize(double Resolution, double XScale, double YScale, int WindowRows, int WindowCols);

class TSpectrogramSlices {
public:
  TSpectrogramSlices();
  ~TSpectrogramSlices();

  /// Index of the stored spectrum nearest to Time (Time / SpectralDt rounded); -1 when none is
  /// there.
  static int SpectrumIndexAtTime(const TSpectrogram& Spectrogram, double Time);
  /// Signal := the amplitude of the bin nearest to Frequency in every stored spectrum, at the
  /// spectral sampling frequency. False (Signal untouched) when no spectrum is stored or the bin
  /// lies outside the spectra.
  bool CutAmplitudeAtFrequency(const TSpectrogram& Spectrogram, double Frequency);
  /// The amplitude over time of the last cut.
  TSignal* Signal() const { return FSignal.get(); }

  /// Surface := the amplitudes of Window (bins × spectra), down-sampled (peak or average of the
  /// cells on a point) to the grid SurfaceGridSize gives, laid out as the surface plot draws
  /// it: transposed, so that rows run along time and columns along frequency, with one more row
  /// and column than the grid (row and column 0 are not drawn and stay zero). False (Surface
  /// untouched) when the grid is empty.
  static bool CutSurface(const TSpectrogram& Spectrogram, const TSpectrogramWindow& Window, double Resolution,
                         double XScale, double YScale, bool Peak, TKal& Surface);

private:
  std::unique_ptr<TSignal> FSignal;
};

}  // namespace kalvo
