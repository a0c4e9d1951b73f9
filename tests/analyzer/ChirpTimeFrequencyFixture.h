// The spectrogram of a linear chirp, computed by the spectrogram holder from a WAV file sox
// makes, shown by the spectrogram charts form docked in a test host.
#pragma once

#include <QTest>
#include <cmath>
#include <string>

#include "analyzer/slots/Slots.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/TimeFrequency.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/DualChartsFixture.h"
#include "tests/visual/FormsFixture.h"
#include "visual/chart/Chart.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo::test {

/// A sweep from 500 Hz to 2500 Hz over 2 s at 8192 Hz ("synth 2 sine 500:2500": ':' sweeps
/// linearly), cut into Hann frames of 256 samples at a hop of 128: 32 Hz per bin, 1/64 s per
/// spectrum.
/// Makes the chirp in Folder, puts it in slot 0 of Count slots (Hann frames of 256 samples, 50 %
/// overlap; More sets the slot up further) and computes its spectrogram in Holder.
template <typename TMore = void (*)(TSlotItem&)>
void ComputeChirpSpectrogram(
    const TTempFolder& Folder, TSlotList& Slots, int Count, TSpectrogramProcessing& Holder, TKalPositionPanel& Panel,
    TMore More = [](TSlotItem&) {}) {
  RunSox(Folder.Path, "-n -r 8192 -c 1 -b 16 chirp.wav synth 2 sine 500:2500 vol 0.5");
  Slots.SetCount(Count);
  TSlotItem& s = *Slots.Items(0);
  s.SetFileName((Folder.Path / "chirp.wav").string());
  More(s);
  s.SetFrameLength(256);
  s.SetOverlappingPercent(50);
  Slots.SetSelectedIndex(0);
  Holder.SetSlotList(&Slots);
  Holder.SetProgressPanel(&Panel);
  Holder.SpectrumAnalyzerList()->GetItems(0)->SetWindow(wtHanning);
  Holder.SpectrumAnalyzerList()->GetItems(0)->SetZeroPadding(1);
  Holder.Start(0);
  Holder.ComputeSpectrogramThread().WaitFor();
}

class TChirpSpectrogram {
public:
  static constexpr double Fs = 8192, FrameLength = 256, Hop = 128;

  TChirpSpectrogram() {
    ComputeChirpSpectrogram(Dir, Slots, 1, Holder, Panel, [](TSlotItem& S) { S.SetName("chirp"); });
    Form.SetSlotList(&Slots);
  }

  /// The sweep's frequency at T seconds.
  static double Sweep(double T) { return 500 + 1000 * T; }
  /// Middle of stored spectrum J, where its window weighs most (seconds).
  static double FrameMiddle(int J) { return (Hop * J + FrameLength / 2) / Fs; }

  TSpectrogram& Spectrogram() { return *Holder.SpectrogramList()->GetItems(0); }
  /// Shows view Mode with the chirp's spectrogram, the host on screen (laid out).
  void Show(TViewMode Mode) {
    Form.SetupView(Mode, Host);
    Form.ShowSpectrograms(Holder.SpectrogramList(), Mode);
    Host.Area.resize(1000, 700);
    Host.Area.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Host.Area, 60000));
    RepaintCharts();
  }
  /// Paints the charts of views 6 and 7 now, so that their geometry maps values to pixels.
  void RepaintCharts() {
    for (TChart* c : {Form.PeriodogramChart2(), static_cast<TChart*>(Form.SpectrumChart()),
                      static_cast<TChart*>(Form.SignalChart()), Form.PeriodogramChart3()})
      if (c->isVisible()) c->repaint();
  }
  /// Pixel of (X, Y) in Chart's last layout.
  static QPoint At(TChart* Chart, double X, double Y) {
    const TChartGeometry& g = Chart->Geometry();
    return QPoint(static_cast<int>(std::floor(g.Map(asBottom).ToPixel(X))),
                  static_cast<int>(std::floor(g.Map(asLeft).ToPixel(Y))));
  }

  bool App = (FormsApp(), true);  // before the widgets
  TTempFolder Dir;
  TSlotList Slots;
  TSpectrogramProcessing Holder;
  TKalPositionPanel Panel;
  TSpectrogramChartsForm Form;
  TTestHost Host;
};

}  // namespace kalvo::test
