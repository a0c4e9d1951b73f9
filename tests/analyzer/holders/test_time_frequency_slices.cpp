// The spectrogram cuts of the analysis and surface views without widgets, on a spectrogram whose
// amplitudes are known: bin i of spectrum k holds 100 k + i. The spectrum at a time is the one
// nearest to it, the amplitude at a frequency is that bin's row, and the surface is the window
// reduced by blocks (the average of a block of a linear field is its centre, the peak its far
// corner), transposed as the surface plot draws it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analyzer/holders/SpectrogramSlices.h"
#include "signal/analysis/TimeFrequency.h"
#include "signal/tools/Signal.h"

namespace kalvo {
namespace {

constexpr int kBins = 64;
constexpr int kSpectra = 8;

/// kSpectra spectra of kBins bins (1 Hz apart), SpectralDt 0.5 s; bin i of spectrum k: 100 k + i.
class SpectrogramSlices : public ::testing::Test {
protected:
  SpectrogramSlices() {
    Spectrogram.SetMaxSpectrumCount(kSpectra);
    Spectrogram.SetSpectralDt(0.5f);
    TSpectrum s(nullptr);
    s.SetLength(kBins);
    s.SetSamplingFrequency(2 * kBins);
    for (int k = 0; k < kSpectra; ++k) {
      for (int i = 0; i < kBins; ++i) s.Amplt()->Values()[i] = static_cast<TSample>(100 * k + i);
      Spectrogram.AddSpectrum(s);
    }
  }
  TSpectrogram Spectrogram{nullptr};
  TSpectrogramSlices Slices;
};

TEST_F(SpectrogramSlices, TheSpectrumAtATimeIsTheNearestStoredOne) {
  ASSERT_EQ(Spectrogram.GetSpectrumCount(), kSpectra);
  struct TCase {
    double Time;
    int Index;
  } cases[] = {{0, 0},    {0.2, 0},  {0.26, 1},  {1.0, 2},   {3.7, 7},
               {3.76, -1}, {-0.3, -1}, {-0.2, 0}, {1e9, -1}, {std::numeric_limits<double>::quiet_NaN(), -1}};
  for (const TCase& c : cases) EXPECT_EQ(TSpectrogramSlices::SpectrumIndexAtTime(Spectrogram, c.Time), c.Index) << c.Time;
}

TEST_F(SpectrogramSlices, TheAmplitudeAtAFrequencyIsThatBinsRow) {
  struct TCase {
    double Frequency;
    int Bin;  // -1: no cut
  } cases[] = {{0, 0}, {10.4, 10}, {10.6, 11}, {63, 63}, {63.6, -1}, {-0.6, -1}};
  for (const TCase& c : cases) {
    Slices.Signal()->SetLength(3);
    const bool cut = Slices.CutAmplitudeAtFrequency(Spectrogram, c.Frequency);
    ASSERT_EQ(cut, c.Bin >= 0) << c.Frequency;
    if (!cut) {
      EXPECT_EQ(Slices.Signal()->Length(), 3) << "left untouched";
      continue;
    }
    const TSignal& row = *Slices.Signal();
    ASSERT_EQ(row.Length(), kSpectra) << c.Frequency;
    EXPECT_EQ(row.SamplingFrequency(), 2) << "one value per spectrum";
    for (int k = 0; k < kSpectra; ++k) EXPECT_EQ(row.Data()->Values()[k], 100 * k + c.Bin) << c.Frequency << " " << k;
  }
  TSpectrogram empty(nullptr);
  EXPECT_FALSE(Slices.CutAmplitudeAtFrequency(empty, 1));
}

TEST_F(SpectrogramSlices, TheSurfaceIsTheWindowReducedByBlocksAndTransposed) {
  // Resolution 8 with scale factors 1 and 4: a grid of 16 x 4, so that 4 bins x 2 spectra fall on
  // one point of the whole 64 x 8 window.
  const TSurfaceGrid grid = SurfaceGridSize(8, 1, 4, kBins, kSpectra);
  ASSERT_EQ(grid.Rows, 16);
  ASSERT_EQ(grid.Cols, 4);
  const TSpectrogramWindow whole{-1, 100, -1, 1000};
  for (bool peak : {false, true}) {
    TKal surface;
    ASSERT_TRUE(TSpectrogramSlices::CutSurface(Spectrogram, whole, 8, 1, 4, peak, surface));
    ASSERT_EQ(surface.Rows(), grid.Cols + 1);
    ASSERT_EQ(surface.Cols(), grid.Rows + 1);
    for (int c = 0; c <= grid.Cols; ++c)
      for (int r = 0; r <= grid.Rows; ++r) {
        double expected = 0;  // row and column 0 are not drawn
        if (c > 0 && r > 0) {
          const int k0 = 2 * (c - 1), i0 = 4 * (r - 1);
          expected = peak ? 100 * (k0 + 1) + i0 + 3 : 100 * (k0 + 0.5) + i0 + 1.5;
        }
        EXPECT_NEAR(surface.GetValue(c, r), expected, 1e-4) << peak << " " << c << " " << r;
      }
  }
  // A window of bins 10 .. 20 of spectra 1 .. 3: the grid is no finer than the window.
  TKal surface;
  ASSERT_TRUE(TSpectrogramSlices::CutSurface(Spectrogram, {0.5, 1.5, 10, 20}, 80, 2.5, 1, true, surface));
  EXPECT_EQ(surface.Rows(), 2 + 1);
  EXPECT_EQ(surface.Cols(), 10 + 1);
  EXPECT_EQ(surface.GetValue(1, 1), 100 * 1 + 10);
  EXPECT_EQ(surface.GetValue(2, 10), 100 * 2 + 19);
}

TEST_F(SpectrogramSlices, GridSidesFollowTheScaleFactorsAndEmptyGridsCutNothing) {
  struct TCase {
    double Resolution, XScale, YScale;
    int WindowRows, WindowCols, Rows, Cols;
  } cases[] = {{80, 2.5, 1, 1000, 1000, 51, 125}, {80, 2.5, 1, 20, 30, 20, 30}, {80, 1, 1, 1000, 1000, 80, 80},
               {0, 1, 1, 100, 100, 0, 0},          {80, 1, 1, 0, 10, 0, 0}};
  for (const TCase& c : cases) {
    const TSurfaceGrid g = SurfaceGridSize(c.Resolution, c.XScale, c.YScale, c.WindowRows, c.WindowCols);
    EXPECT_EQ(g.Rows, c.Rows) << c.Resolution << " " << c.XScale << " " << c.WindowRows;
    EXPECT_EQ(g.Cols, c.Cols) << c.Resolution << " " << c.XScale << " " << c.WindowRows;
  }
  TKal surface;
  surface.Size(2, 2);
  EXPECT_FALSE(TSpectrogramSlices::CutSurface(Spectrogram, {0, 3, 0, 10}, 0, 1, 1, false, surface));
  TSpectrogram empty(nullptr);
  EXPECT_FALSE(TSpectrogramSlices::CutSurface(empty, {0, 3, 0, 10}, 80, 1, 1, false, surface));
  EXPECT_EQ(surface.Rows(), 2) << "left untouched";
}

}  // namespace
}  // namespace kalvo
