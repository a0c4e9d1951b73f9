// A spectrum analyzer on a sampled sine of 1024 samples at 1024 Hz (bins of 1 Hz), and a spectrum
// chart showing it with a line and a stem series for marks, for the chart tests that need a live
// spectrum.
#pragma once

#include <cmath>

#include "signal/analysis/FrequencyAnalyzer.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/series/SignalSeries.h"

namespace kalvo::testing {

struct TSineSpectrum {
  TSignal In{nullptr};
  TVec X;
  TSpectrumAnalyzer Analyzer{nullptr};

  TSineSpectrum(double Amplitude, double Freq) {
    X.Size(1024);
    for (int i = 0; i < 1024; ++i)
      X.Values()[i] = static_cast<TSample>(Amplitude * std::sin(2 * M_PI * Freq * i / 1024.0));
    In.SetData(&X);
    In.SetSamplingFrequency(1024);
    Analyzer.SetInput(&In);
  }
  ~TSineSpectrum() { Analyzer.SetInput(nullptr); }
};

/// The chart on a sine's analyzer: Line shows the amplitudes, Stems is free for marks.
struct TSineSpectrumChart : TSineSpectrum {
  TSpectrumChart Chart{nullptr};
  TLineSeries Line{nullptr};
  TSignalDiscreteSeries Stems{nullptr};

  TSineSpectrumChart(double Amplitude, double Freq) : TSineSpectrum(Amplitude, Freq) {
    Chart.resize(500, 300);
    Line.SetParentChart(&Chart);
    Stems.SetParentChart(&Chart);
    TSpectrumTeeItem* item = Chart.GetSpectrums()->Add();
    item->SetSeries(&Line);
    item->SetInput(&Analyzer);
  }
};

}  // namespace kalvo::testing
