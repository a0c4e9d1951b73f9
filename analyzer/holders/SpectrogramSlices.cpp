/*
 * Reads three kinds of cut out of a stored spectrogram: a spectrum index for a time, one bin's
 * amplitude along time, and a window reduced to a plot grid. The two amplitude cuts copy a range
 * into a temporary matrix first and shape the result from that. Inputs are checked before the
 * output is touched, so a refused cut leaves the previous result standing.
 */
#include "analyzer/holders/SpectrogramSlices.h"

#include <algorithm>
#include <cmath>

#include "signal/analysis/TimeFrequency.h"
#include "signal/tools/Signal.h"

namespace kalvo {

TSurfaceGrid SurfaceGridSize(double Resolution, double XScale, double YScale, int WindowRows, int WindowCols) {
  const double r = Resolution;
  int rows = static_cast<int>(std::lround(std::sqrt(r * r / (XScale / YScale))));
  // Dividing by the already rounded rows keeps the product near r * r: 6400 / 51 gives 125. Rows
  // can round to 0 at extreme scale ratios, hence the guard.
  int cols = rows > 0 ? static_cast<int>(std::lround(r * r / rows)) : 0;
  rows = std::min(rows, WindowRows);
  cols = std::min(cols, WindowCols);
  if (rows <= 0 || cols <= 0) return {};
  return {rows, cols};
}

TSpectrogramSlices::TSpectrogramSlices() : FSignal(std::make_unique<TSignal>(nullptr)) {}

// Defined here because unique_ptr needs the complete TSignal to delete it, and the header only
// forward-declares it.
TSpectrogramSlices::~TSpectrogramSlices() = default;

int TSpectrogramSlices::SpectrumIndexAtTime(const TSpectrogram& Spectrogram, double Time) {
  const double index = std::round(Time / Spectrogram.SpectralDt());
  // The negated test also rejects NaN, and it runs before the cast, which is undefined for values
  // outside int.
  if (!(index >= 0 && index < Spectrogram.GetSpectrumCount())) return -1;
  return static_cast<int>(index);
}

bool TSpectrogramSlices::CutAmplitudeAtFrequency(const TSpectrogram& Spectrogram, double Frequency) {
  if (Spectrogram.GetSpectrumCount() == 0) return false;
  const TSample hz = Spectrogram.GetSpectrums(0)->HzRes();
  const double index = hz > 0 ? std::round(Frequency / hz) : -1;
  if (!(index >= 0 && index < Spectrogram.GetSpectrums(0)->Length())) return false;
  // The bin of every stored spectrum, read without making analyzers of them: the range starts
  // and ends half a bin (half a spectrum) inside, so that truncation lands on the bin itself.
  const int count = Spectrogram.GetSpectrumCount();
  const TSample dt = Spectrogram.SpectralDt();
  TKalvoTemp<TKal> row;
  // With hz = 2 and bin 10 the range starts at 21 Hz, and 21 / 2 truncates to 10.
  Spectrogram.CopyAmpltRange(*row, 0, static_cast<TSample>((count + 0.5) * dt), static_cast<TSample>((index + 0.5) * hz),
                             static_cast<TSample>((index + 2) * hz));
  FSignal->SetLength(count);
  std::copy(row->Values(), row->Values() + std::min(count, row->Length()), FSignal->Data()->Values());
  FSignal->SetSamplingFrequency(Spectrogram.SpectralSamplingFrequency());
  return true;
}

bool TSpectrogramSlices::CutSurface(const TSpectrogram& Spectrogram, const TSpectrogramWindow& Window,
                                    double Resolution, double XScale, double YScale, bool Peak, TKal& Surface) {
  if (Spectrogram.GetSpectrumCount() == 0) return false;
  TKalvoTemp<TKal> window;
  Spectrogram.CopyAmpltRange(*window, static_cast<TSample>(Window.Left), static_cast<TSample>(Window.Right),
                             static_cast<TSample>(Window.Bottom), static_cast<TSample>(Window.Top));
  const TSurfaceGrid grid = SurfaceGridSize(Resolution, XScale, YScale, window->Rows(), window->Cols());
  if (grid.Rows <= 0 || grid.Cols <= 0) return false;
  TKalvoTemp<TKal> reduced;
  reduced->Size(grid.Rows, grid.Cols, false);
  // The rectangle's right and bottom are the last column and row, inclusive.
  window->PixelDownSample(*reduced, TRect{0, 0, window->Cols() - 1, window->Rows() - 1}, Peak ? pdsPeak : pdsAverage);
  // A 51 × 125 grid makes a 126 × 52 surface.
  Surface.Size(grid.Cols + 1, grid.Rows + 1, false);
  Surface.SetZero();
  Surface.CopyBlock(*reduced, 0, 0, 1, 1, grid.Rows, grid.Cols, true);
  return true;
}

}  // namespace kalvo
