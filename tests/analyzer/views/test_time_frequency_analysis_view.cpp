// Views 6 and 7 of the spectrogram charts form on a linear chirp's spectrogram, worked with the
// mouse: a click places the lines and shows the spectrum at its time (peaking at the sweep's
// frequency) and the amplitude history at its frequency (peaking where the sweep crosses it);
// lines dragged in one chart follow in the others; a traced largest peak follows the sweep; the
// trace list adds and deletes exactly its series; the band under the rectangle becomes the
// surface, and dragging an edge of the rectangle changes it; the surface saves as SVG and PNG.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analyzer/chartforms/ChartHelpers.h"
#include "analyzer/dialogs/AddTraceWizard.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "tests/analyzer/ChirpTimeFrequencyFixture.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/analyzer/MainFormFixture.h"
#include "platform/rtl/Classes.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/chart/tools/ColorLineTool.h"
#include "visual/surface/SurfacePlot3D.h"

namespace kalvo {
namespace {

using test::TChirpSpectrogram;

class AnalysisView : public test::FormsTest, public TChirpSpectrogram {
public:
  TColorLineTool* Line(TChart* Chart, TAxisSide Axis) { return FindColorLineTool(Chart, Axis); }
  TChart* Grid() { return Form.PeriodogramChart2(); }
  /// X of the largest Y among the series' points.
  static double XOfMaximum(const TChartSeries& S) {
    const auto& y = S.YValues().Value;
    return S.XValues().Value[static_cast<size_t>(std::max_element(y.begin(), y.end()) - y.begin())];
  }
  /// The series of Chart whose names start with Prefix, in chart order.
  static std::vector<std::string> Named(TChart* Chart, const std::string& Prefix) {
    std::vector<std::string> r;
    for (int i = 0; i < Chart->SeriesCount(); ++i)
      if (Chart->Series(i)->Name().rfind(Prefix, 0) == 0) r.push_back(Chart->Series(i)->Name());
    return r;
  }
  void Drag(TChart* Chart, QPoint From, QPoint To) {
    QTest::mousePress(Chart, Qt::LeftButton, {}, From);
    QTest::mouseMove(Chart, To);
    QTest::mouseRelease(Chart, Qt::LeftButton, {}, To);
  }
  /// Runs the add-trace action with Work answering the wizard.
  void AddTrace(const std::function<void(TAddTraceForm&)>& Work) {
    test::TModalAnswer answer([&](QDialog&) { Work(*Form.AddTraceForm()); });
    Form.AddTraceActionExecute();
  }
  static void Click(QAbstractButton* B) { B->click(); }
};

// A click at t = 1 s: the spectrum beside the grid peaks within a bin of the sweep's frequency in
// the spectrum shown; the amplitude over time at the clicked frequency peaks where the sweep
// crosses that frequency.
TEST_F(AnalysisView, ClickShowsTheSpectrumAtItsTimeAndTheAmplitudeAtItsFrequency) {
  Show(vmSpectrogramAnalysis);
  const QPoint click = At(Grid(), 1.0, 1800);
  QTest::mouseClick(Grid(), Qt::LeftButton, {}, click);
  const double t = Line(Grid(), asBottom)->Value(), f = Line(Grid(), asLeft)->Value();
  const TChartGeometry& g = Grid()->Geometry();
  EXPECT_NEAR(t, 1.0, std::abs(g.Map(asBottom).ToValue(1) - g.Map(asBottom).ToValue(0)));
  EXPECT_NEAR(f, 1800, std::abs(g.Map(asLeft).ToValue(1) - g.Map(asLeft).ToValue(0)));
  EXPECT_EQ(Line(Form.SpectrumChart(), asLeft)->Value(), f);
  EXPECT_EQ(Line(Form.SignalChart(), asBottom)->Value(), t);
  EXPECT_FALSE(Grid()->Zoomed());

  const double hz = Spectrogram().GetSpectrums(0)->HzRes(), dt = Spectrogram().SpectralDt();
  ASSERT_EQ(hz, 32);
  const int j = static_cast<int>(std::round(t / dt));
  TSpectrumTeeItem* item = Form.SpectrumChart()->GetSpectrums()->GetItem(0);
  EXPECT_EQ(item->Source(), Spectrogram().GetSpectrums(j));
  const double peak = XOfMaximum(*item->Series());
  EXPECT_NEAR(peak, Sweep(FrameMiddle(j)), hz);
  EXPECT_NEAR(peak, Sweep(1.0), hz);

  // The history of the bin nearest the line: largest in the frame whose middle sees the sweep
  // there; drawn against the stored spectra's times.
  TChartSeries* history = Form.SignalChart()->GetSignals()->GetItem(0)->Series();
  ASSERT_EQ(history->Count(), Spectrogram().GetSpectrumCount());
  EXPECT_TRUE(history->Active());
  const double bin = std::round(f / hz) * hz;
  const int top = static_cast<int>(std::round(XOfMaximum(*history) / dt));
  EXPECT_NEAR(FrameMiddle(top), (bin - 500) / 1000, dt);
  const std::string title = Form.SignalChart()->Title();
  ASSERT_EQ(title.rfind("Frequency = ", 0), 0u) << title;
  ASSERT_EQ(title.substr(title.size() - 4), "[Hz]") << title;
  EXPECT_NEAR(std::stod(title.substr(12, title.size() - 16)), f, 1e-3 * f) << title;
  EXPECT_EQ(Form.Signal()->SamplingFrequency(), Spectrogram().SpectralSamplingFrequency());

  // Lines past the last bin or the last spectrum leave both charts as they were.
  const std::vector<double> shown = item->Series()->YValues().Value;
  Form.UpdateColorLines(5000, 3.0);
  Form.ShowSpectrumAtTime(&Spectrogram());
  Form.ShowAmplitudeAtFrequency(&Spectrogram());
  EXPECT_EQ(item->Source(), Spectrogram().GetSpectrums(j));
  EXPECT_EQ(item->Series()->YValues().Value, shown);
  EXPECT_EQ(XOfMaximum(*history), top * dt);
  EXPECT_EQ(Form.SignalChart()->Title(), title);
  Form.UpdateColorLines(f, t);

  // A press that moves 5 pixels, or another button, leaves the lines.
  for (const auto& [button, to] : {std::pair{Qt::LeftButton, click + QPoint(5, 0)},
                                   std::pair{Qt::LeftButton, click + QPoint(0, -5)},
                                   std::pair{Qt::RightButton, click + QPoint(40, 40)}}) {
    QTest::mousePress(Grid(), button, {}, click + QPoint(40, 40));
    QTest::mouseRelease(Grid(), button, {}, to + QPoint(40, 40));
    EXPECT_EQ(Line(Grid(), asBottom)->Value(), t);
    EXPECT_EQ(Line(Grid(), asLeft)->Value(), f);
    if (Grid()->Zoomed()) Grid()->UndoZoom();
  }
}

TEST_F(AnalysisView, LinesDraggedInOneChartFollowInTheOthers) {
  Show(vmSpectrogramAnalysis);
  Form.UpdateColorLines(1000, 0.5);
  RepaintCharts();
  // The frequency line of the spectrum chart, dragged up to 2000 Hz.
  TChart* spectrum = Form.SpectrumChart();
  const int x = spectrum->ChartRect().center().x();
  Drag(spectrum, QPoint(x, At(spectrum, 0, 1000).y()), QPoint(x, At(spectrum, 0, 2000).y()));
  const double f = Line(spectrum, asLeft)->Value();
  EXPECT_NEAR(f, 2000, 20);
  EXPECT_EQ(Line(Grid(), asLeft)->Value(), f);
  EXPECT_EQ(Form.SignalChart()->Title().rfind("Frequency = 19", 0) == 0 ||
                Form.SignalChart()->Title().rfind("Frequency = 20", 0) == 0,
            true)
      << Form.SignalChart()->Title();
  // The time line of the amplitude chart, dragged to 1.5 s: the spectrum shown follows.
  TChart* signal = Form.SignalChart();
  const int y = signal->ChartRect().center().y();
  Drag(signal, QPoint(At(signal, 0.5, 0).x(), y), QPoint(At(signal, 1.5, 0).x(), y));
  const double t = Line(signal, asBottom)->Value();
  EXPECT_NEAR(t, 1.5, 0.02);
  EXPECT_EQ(Line(Grid(), asBottom)->Value(), t);
  const int j = static_cast<int>(std::round(t / Spectrogram().SpectralDt()));
  EXPECT_EQ(Form.SpectrumChart()->GetSpectrums()->GetItem(0)->Source(), Spectrogram().GetSpectrums(j));
  EXPECT_FALSE(Grid()->Zoomed());
  EXPECT_FALSE(signal->Zoomed());

  // Navigating lines off: the four lines go, and the amplitude history with them.
  QAction* lines = Form.Action("NavigatingLinesAction");
  lines->trigger();
  EXPECT_FALSE(lines->isChecked());
  for (TColorLineTool* l : {Line(Grid(), asLeft), Line(Grid(), asBottom), Line(spectrum, asLeft), Line(signal, asBottom)})
    EXPECT_FALSE(l->Active());
  Form.ShowAmplitudeAtFrequency(&Spectrogram());
  EXPECT_FALSE(Form.SignalChart()->GetSignals()->GetItem(0)->Series()->Active());
  lines->trigger();
  EXPECT_TRUE(Line(Grid(), asLeft)->Active());

  // Zooming the grid zooms the spectrum's frequencies and the amplitude chart's times alike.
  const QRect plot = Grid()->ChartRect();
  Drag(Grid(), plot.topLeft() + QPoint(plot.width() / 4, plot.height() / 4), plot.center());
  ASSERT_TRUE(Grid()->Zoomed());
  EXPECT_EQ(signal->BottomAxis().Minimum(), Grid()->BottomAxis().Minimum());
  EXPECT_EQ(signal->BottomAxis().Maximum(), Grid()->BottomAxis().Maximum());
  EXPECT_EQ(spectrum->LeftAxis().Maximum(), Grid()->LeftAxis().Maximum());
  Grid()->UndoZoom();
  TKalGridSeries* grid = Form.Series1();
  EXPECT_EQ(signal->BottomAxis().Maximum(), grid->MaxXValue());
  EXPECT_EQ(spectrum->LeftAxis().Minimum(), grid->MinYValue());
}

// One largest peak traced with a search interval of 5 % of the band: the trace follows the sweep
// within a bin in every full frame, and the last frames (cut by the end of the file) between
// the sweep's frequency at the middle of their samples and at the end.
TEST_F(AnalysisView, LargestPeakTraceFollowsTheChirp) {
  Show(vmSpectrogramAnalysis);
  AddTrace([&](TAddTraceForm& W) {
    Click(W.PeakTrackingGroup()->Button(1));
    Click(W.NextButton());
    test::TypeInto(&W, "TraceIntervalEdit", "5");
    Click(W.NextButton());
    Click(W.PeaksToTraceGroup()->Button(1));
    Click(W.NextButton());
    test::TypeInto(&W, "LargestPeakEdit", "1");
    Click(W.NextButton());
  });
  ASSERT_EQ(Form.TraceList()->GetCount(), 1);
  ASSERT_EQ(Form.TraceListBox()->count(), 1);
  const TTraceItem& t = *Form.TraceList()->GetItems(0);
  const int n = Spectrogram().GetSpectrumCount();
  ASSERT_EQ(t.FreqTrace.Length(), n);
  const double hz = 32, end = 2 * Fs;
  for (int j = 0; j < n; ++j) {
    const double f = t.FreqTrace.Values()[j], start = Hop * j;
    if (start + FrameLength <= end) {
      EXPECT_NEAR(f, Sweep(FrameMiddle(j)), hz) << "spectrum " << j;
    } else {
      EXPECT_GE(f, Sweep((start + end) / 2 / Fs) - hz) << "spectrum " << j;
      EXPECT_LE(f, Sweep(end / Fs) + hz) << "spectrum " << j;
    }
  }
  // Drawn over the grid against time, and its amplitude below; labelled by its first frequency.
  ASSERT_EQ(Named(Grid(), "FreqSeries"), std::vector<std::string>{"FreqSeries0"});
  ASSERT_EQ(Named(Form.SignalChart(), "AmpltSeries"), std::vector<std::string>{"AmpltSeries1"});
  TChartSeries* drawn = Grid()->Series(Grid()->SeriesCount() - 1);
  ASSERT_EQ(drawn->Count(), n);
  EXPECT_DOUBLE_EQ(drawn->XValues().Value[10], 10 * double(Spectrogram().SpectralDt()));
  EXPECT_DOUBLE_EQ(drawn->YValues().Value[10], t.FreqTrace.Values()[10]);
  EXPECT_EQ(Form.TraceListBox()->item(0)->text().toStdString(),
            "Freq = " + std::to_string(static_cast<int>(t.FreqTrace.Values()[0])) + " [Hz]");
}

TEST_F(AnalysisView, TraceListAddsAndDeletesExactlyItsSeries) {
  Show(vmSpectrogramAnalysis);
  // Three fixed-frequency traces at three lines.
  for (double f : {800.0, 1216.0, 1600.0}) {  // bin frequencies (32 Hz apart)
    Form.UpdateColorLines(f, 0.5);
    AddTrace([&](TAddTraceForm& W) {
      Click(W.PeakTrackingGroup()->Button(0));
      Click(W.NextButton());
    });
  }
  ASSERT_EQ(Form.TraceListBox()->count(), 3);
  EXPECT_EQ(Named(Grid(), "FreqSeries"), (std::vector<std::string>{"FreqSeries0", "FreqSeries2", "FreqSeries4"}));
  EXPECT_EQ(Named(Form.SignalChart(), "AmpltSeries"),
            (std::vector<std::string>{"AmpltSeries1", "AmpltSeries3", "AmpltSeries5"}));
  EXPECT_EQ(Form.TraceListBox()->item(1)->text().toStdString(), "Freq = 1216 [Hz]");
  // The fixed-frequency amplitude peaks where the sweep crosses 1216 Hz.
  const TTraceItem& mid = *Form.TraceList()->GetItems(1);
  const TSample* a = mid.AmpltTrace.Values();
  const int top = static_cast<int>(std::max_element(a, a + mid.AmpltTrace.Length()) - a);
  EXPECT_NEAR(FrameMiddle(top), 0.716, Spectrogram().SpectralDt());

  // Deleting the middle one takes its two series and its line, nothing else.
  Form.TraceListBox()->setCurrentRow(1);
  Form.Action("DeleteTraceAction")->trigger();
  EXPECT_EQ(Named(Grid(), "FreqSeries"), (std::vector<std::string>{"FreqSeries0", "FreqSeries4"}));
  EXPECT_EQ(Named(Form.SignalChart(), "AmpltSeries"), (std::vector<std::string>{"AmpltSeries1", "AmpltSeries5"}));
  ASSERT_EQ(Form.TraceListBox()->count(), 2);
  EXPECT_EQ(Form.TraceListBox()->item(1)->text().toStdString(), "Freq = 1600 [Hz]");
  EXPECT_EQ(Form.TraceList()->GetItems(1)->FreqTrace.Caption(), "FreqSeries4");

  // Cancel adds nothing and empties the spectrogram's trace list; numbering goes on afterwards.
  AddTrace([&](TAddTraceForm& W) { Click(W.CancelButton()); });
  EXPECT_EQ(Form.TraceListBox()->count(), 2);
  EXPECT_EQ(Spectrogram().Traces()->GetCount(), 0);
  AddTrace([&](TAddTraceForm& W) {
    Click(W.PeakTrackingGroup()->Button(0));
    Click(W.NextButton());
  });
  EXPECT_EQ(Named(Grid(), "FreqSeries").back(), "FreqSeries6");

  // Closed by its window button: the spectrogram's traces as they are (the last run's one).
  AddTrace([&](TAddTraceForm& W) { W.close(); });
  EXPECT_EQ(Named(Grid(), "FreqSeries").back(), "FreqSeries8");
  EXPECT_EQ(Form.TraceListBox()->count(), 4);

  Form.Action("ClearAllTracesAction")->trigger();
  EXPECT_EQ(Form.TraceListBox()->count(), 0);
  EXPECT_EQ(Form.TraceList()->GetCount(), 0);
  EXPECT_TRUE(Named(Grid(), "FreqSeries").empty());
  EXPECT_TRUE(Named(Form.SignalChart(), "AmpltSeries").empty());
  EXPECT_EQ(Grid()->SeriesCount(), 1);  // the grid itself
}

// Log on: the grid, the spectrum and the amplitude history all show decibels (the floor LogSpan
// below the largest amplitude); off again: the linear values come back.
TEST_F(AnalysisView, LogShowsDecibelsInEveryChart) {
  Show(vmSpectrogramAnalysis);
  QTest::mouseClick(Grid(), Qt::LeftButton, {}, At(Grid(), 1.0, 1500));
  TChartSeries* spectrum = Form.SpectrumChart()->GetSpectrums()->GetItem(0)->Series();
  TChartSeries* history = Form.SignalChart()->GetSignals()->GetItem(0)->Series();
  const auto range = [](const TChartSeries* S) {
    const auto& y = S->YValues().Value;
    return std::pair{*std::min_element(y.begin(), y.end()), *std::max_element(y.begin(), y.end())};
  };
  const auto [linLo, linHi] = range(spectrum);
  EXPECT_GE(linLo, 0);
  QAction* log = Form.Action("LogSpectrumExtAction");
  log->trigger();
  ASSERT_TRUE(Spectrogram().Logarithmic());
  const double span = Spectrogram().LogSpanDb();
  const double top = Form.Series1()->Matrix()->Max();
  const auto [lo, hi] = range(spectrum);
  EXPECT_NEAR(hi - lo, span, 1);  // from the floor to the ridge
  EXPECT_NEAR(hi, 20 * std::log10(linHi), 1);
  // The history of one bin: at the ridge's height (within the scalloping of a Hann window) where
  // the sweep crosses it, never below the floor.
  const auto [historyLo, historyHi] = range(history);
  EXPECT_LE(historyHi, top);
  EXPECT_GE(historyHi, top - 3);
  EXPECT_GE(historyLo, top - span - 1e-3);
  log->trigger();
  EXPECT_FALSE(Spectrogram().Logarithmic());
  EXPECT_EQ(range(spectrum), std::pair(linLo, linHi));
}

// While a run fills the spectrogram (its notifications held off), the views read nothing of it:
// clicks, traces and the surface leave the charts as they are.
TEST_F(AnalysisView, ASpectrogramBeingFilledIsNotRead) {
  Show(vmSpectrogramAnalysis);
  QTest::mouseClick(Grid(), Qt::LeftButton, {}, At(Grid(), 1.0, 1500));
  TSpectrumTeeItem* item = Form.SpectrumChart()->GetSpectrums()->GetItem(0);
  TAnalysis* shown = item->Source();
  Spectrogram().SetSuspendNotifyUpdate(true);
  QTest::mouseClick(Grid(), Qt::LeftButton, {}, At(Grid(), 0.5, 1000));
  EXPECT_EQ(item->Source(), shown);
  int opened = 0;
  AddTrace([&](TAddTraceForm&) { ++opened; });
  EXPECT_EQ(opened, 0);
  Spectrogram().SetSuspendNotifyUpdate(false);
  QTest::mouseClick(Grid(), Qt::LeftButton, {}, At(Grid(), 0.5, 1000));
  EXPECT_NE(item->Source(), shown);
}

TEST_F(AnalysisView, WithoutASpectrogramNothingIsTracedAndTheChartsAreCleared) {
  Show(vmSpectrogramAnalysis);
  QTest::mouseClick(Grid(), Qt::LeftButton, {}, At(Grid(), 1.0, 1500));
  ASSERT_GT(Form.SpectrumChart()->GetSpectrums()->GetItem(0)->Series()->Count(), 0);
  Slots.SetSelectedIndex(-1);
  Form.ShowSpectrograms(Holder.SpectrogramList(), vmSpectrogramAnalysis);
  EXPECT_EQ(Form.Spectrogram(), nullptr);
  EXPECT_EQ(Form.SpectrumChart()->GetSpectrums()->GetItem(0)->Series()->Count(), 0);
  EXPECT_EQ(Form.SignalChart()->GetSignals()->GetItem(0)->Series()->Count(), 0);
  int opened = 0;
  AddTrace([&](TAddTraceForm&) { ++opened; });
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(Form.TraceListBox()->count(), 0);
}

// The charts come back from the settings file with lines, series and tools of their own: the
// views find them again, clicks and drags work on them, and a trace read back is deleted by name.
TEST_F(AnalysisView, ChartsReadBackFromTheSettingsWorkAsBefore) {
  Show(vmSpectrogramAnalysis);
  Form.UpdateColorLines(1216, 0.5);
  AddTrace([&](TAddTraceForm& W) {
    Click(W.PeakTrackingGroup()->Button(0));
    Click(W.NextButton());
  });
  ASSERT_EQ(Form.TraceListBox()->count(), 1);
  TMemoryStream state;
  Form.ChartHandling()->SaveToStream(state);
  state.SetPosition(0);
  Form.ChartHandling()->LoadFromStream(state);
  Show(vmSpectrogramAnalysis);
  EXPECT_EQ(Line(Grid(), asLeft)->Value(), 1216);
  ASSERT_EQ(Named(Grid(), "FreqSeries"), std::vector<std::string>{"FreqSeries0"});

  QTest::mouseClick(Grid(), Qt::LeftButton, {}, At(Grid(), 1.0, 1500));
  EXPECT_NEAR(Line(Form.SignalChart(), asBottom)->Value(), 1.0, 0.02);
  TSpectrumTeeItem* item = Form.SpectrumChart()->GetSpectrums()->GetItem(0);
  ASSERT_NE(item->Series(), nullptr);
  EXPECT_NEAR(XOfMaximum(*item->Series()), Sweep(1.0), 32);
  EXPECT_EQ(Form.SignalChart()->GetSignals()->GetItem(0)->Series()->Count(), Spectrogram().GetSpectrumCount());
  RepaintCharts();
  TChart* spectrum = Form.SpectrumChart();
  const int x = spectrum->ChartRect().center().x();
  const double f = Line(spectrum, asLeft)->Value();
  Drag(spectrum, QPoint(x, At(spectrum, 0, f).y()), QPoint(x, At(spectrum, 0, 2000).y()));
  EXPECT_NEAR(Line(Grid(), asLeft)->Value(), 2000, 20);

  Form.ClearAllTracesActionExecute();
  EXPECT_TRUE(Named(Grid(), "FreqSeries").empty());
  EXPECT_TRUE(Named(Form.SignalChart(), "AmpltSeries").empty());

  // The surface's band, read back, is found and dragged too.
  Show(vmSpectrogramSurface);
  ASSERT_NE(FindColorBandTool(Form.PeriodogramChart3()), nullptr);
  EXPECT_EQ(Form.Plot3D()->ColCount(), 51);
}

// ---- View 7 ----

/// Column of the largest value of plot row Row (the matrix's row 0 and column 0 are not drawn).
int RidgeColumn(const TPlot3D& P, int Row) {
  int best = 1;
  for (int c = 1; c <= P.ColCount(); ++c)
    if (P.Matrix().GetValue(Row, c) > P.Matrix().GetValue(Row, best)) best = c;
  return best;
}

TEST_F(AnalysisView, SurfaceShowsTheBandUnderTheRectangle) {
  Show(vmSpectrogramSurface);
  TSignalColorBandTool* band = FindColorBandTool(Form.PeriodogramChart3());
  ASSERT_NE(band, nullptr);
  const int n = Spectrogram().GetSpectrumCount();
  const double dt = Spectrogram().SpectralDt();
  // The rectangle starts over the whole time and the lower half of the bins (128 bins of 32 Hz
  // from 0 Hz: half of 4064 Hz).
  const int bins = Spectrogram().GetSpectrums(0)->Length();
  ASSERT_EQ(bins, 128);
  EXPECT_EQ(band->LeftValue(), 0);
  EXPECT_DOUBLE_EQ(band->RightValue(), n * dt);
  EXPECT_EQ(band->BottomValue(), 0);
  EXPECT_EQ(band->TopValue(), (bins - 1) * 32 / 2);
  EXPECT_EQ(band->Transparency(), 50);
  EXPECT_TRUE(band->Resize(lbTop) && band->Resize(lbRight));
  // 63 bins × n spectra under it, reduced to 51 frequencies × 125 times.
  const TPlot3D& plot = *Form.Plot3D();
  ASSERT_GT(n, 125);
  ASSERT_EQ(plot.RowCount(), 125);
  ASSERT_EQ(plot.ColCount(), 51);
  EXPECT_EQ(plot.XAxis()->RangeMin(), 0);
  EXPECT_DOUBLE_EQ(plot.XAxis()->RangeMax(), n * dt);
  EXPECT_EQ(plot.YAxis()->RangeMax(), band->TopValue());
  // The ridge follows the sweep: row r holds spectra from r·n/125 on, column c bins from c·64/51.
  const auto checkRidge = [&](int Bins, int Spectra) {
    for (int r = 1; r <= plot.RowCount(); ++r) {
      const double spectrum = (r - 0.5) * Spectra / plot.RowCount();
      const double f = Sweep((Hop * spectrum + FrameLength / 2) / Fs);
      if (f > Bins * 32.0 - 64) break;  // the sweep has left the window
      const double column = (f / 32 + 0.5) * plot.ColCount() / Bins;
      EXPECT_NEAR(RidgeColumn(plot, r), column, 1.5 + plot.ColCount() / double(Bins)) << "row " << r;
    }
  };
  checkRidge(static_cast<int>(band->TopValue() / 32), n);

  // The top edge dragged down to 1000 Hz: 31 bins under the rectangle, shown at their own size.
  Form.PeriodogramChart3()->repaint();
  TChart* chart = Form.PeriodogramChart3();
  const int x = At(chart, 1.0, 0).x();
  Drag(chart, QPoint(x, At(chart, 1.0, band->TopValue()).y()), QPoint(x, At(chart, 1.0, 1000).y()));
  const TAxisMap& left = chart->Geometry().Map(asLeft);
  EXPECT_NEAR(band->TopValue(), 1000, std::abs(left.ToValue(0) - left.ToValue(1)));  // a pixel
  EXPECT_EQ(plot.ColCount(), static_cast<int>(band->TopValue() / 32));
  EXPECT_EQ(plot.RowCount(), 125);
  EXPECT_EQ(plot.YAxis()->RangeMax(), band->TopValue());
  checkRidge(plot.ColCount(), n);
  // A rectangle shorter than 125 spectra keeps its own number of them.
  band->SetRightValue(0.5);
  Form.ColorBandLineDrag();
  EXPECT_EQ(plot.RowCount(), static_cast<int>(0.5 / dt));
  // New data put the rectangle back where it starts.
  Form.ShowSpectrograms(Holder.SpectrogramList(), vmSpectrogramSurface);
  EXPECT_DOUBLE_EQ(band->RightValue(), n * dt);
  EXPECT_EQ(band->TopValue(), (bins - 1) * 32 / 2);
  EXPECT_EQ(plot.RowCount(), 125);
}

TEST_F(AnalysisView, PeakReductionIsNeverBelowTheAverage) {
  Show(vmSpectrogramSurface);
  TKal average;
  average.Assign(&Form.Plot3D()->Matrix());
  test::PickItem(Form.SurfacePanel(), "SurfaceResampleBox", 1);
  const TKal& peak = Form.Plot3D()->Matrix();
  ASSERT_EQ(peak.Rows(), average.Rows());
  ASSERT_EQ(peak.Cols(), average.Cols());
  int above = 0;
  for (int r = 1; r < peak.Rows(); ++r)
    for (int c = 1; c < peak.Cols(); ++c) {
      ASSERT_GE(peak.GetValue(r, c), average.GetValue(r, c) - 1e-6f) << r << " " << c;
      above += peak.GetValue(r, c) > average.GetValue(r, c) * 1.01f;
    }
  EXPECT_GT(above, peak.Rows());
}

TEST_F(AnalysisView, SurfaceSavesAsSvgAndPng) {
  Show(vmSpectrogramSurface);
  test::TFileAnswer files;
  const struct {
    const char* Name;
    bool Written;
  } cases[] = {{"surface.svg", true}, {"surface.PNG", true}, {"surface.wmf", false}, {"surface.bmp", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    files.FileName = (Dir.Path / c.Name).string();
    Messages.Requests.clear();
    Form.Action("SurfaceChartSaveAction")->trigger();
    EXPECT_EQ(std::filesystem::exists(files.FileName), c.Written);
    if (c.Written) {
      EXPECT_TRUE(Messages.Requests.empty());
      QFile f(QString::fromStdString(files.FileName));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      const QByteArray head = f.read(64);
      if (std::string(c.Name).ends_with(".svg")) EXPECT_TRUE(head.contains("<?xml") || head.contains("<svg"));
      else EXPECT_FALSE(QImage(QString::fromStdString(files.FileName)).isNull());
    } else {
      ASSERT_EQ(Messages.Requests.size(), 1u);
      const std::string ext = std::filesystem::path(c.Name).extension().string();
      EXPECT_EQ(Messages.Requests[0].Text, "File format " + ext + "not supported!");
    }
  }
  EXPECT_EQ(files.Requests.at(0).Filter, "SVG drawing (*.svg)|*.svg|PNG image (*.png)|*.png");
}

// In the main window: views 6 and 7 dock their panels and show the selected slot's spectrogram
// after its run; a click in view 6 shows the spectrum at its time.
using SpectrogramAnalysisInMain = test::TMainFormTest;

TEST_F(SpectrogramAnalysisInMain, ViewsSixAndSevenShowTheRun) {
  auto form = Start();
  const std::string f = (Home.Dir.Path / "chirp.wav").string();
  Sox("-n -r 8192 -c 1 -b 16 '" + f + "' synth 2 sine 500:2500");
  ASSERT_TRUE(form->OpenFileInFreeSlot(f));
  QTreeWidget* list = form->SlotListView();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  TSpectrogramChartsForm& charts = form->SpectrogramChartsForm();
  form->Actions()["SpectrogramAnalysisAction"]->trigger();
  ASSERT_EQ(charts.Panel(), charts.PeriodogramPanel2());
  EXPECT_EQ(charts.Series1()->ParentChart(), charts.PeriodogramChart2());
  TSpectrogramProcessing& holder = form->SpectrogramProcessing();
  holder.SetSlotList(AppState->SlotList());
  holder.Start(0);
  holder.ComputeSpectrogramThread().WaitFor();
  TSpectrogram* g = holder.SpectrogramList()->GetItems(0);
  ASSERT_EQ(charts.Spectrogram(), g);
  ASSERT_NE(charts.Series1()->Matrix(), nullptr);
  TChart* grid = charts.PeriodogramChart2();
  grid->repaint();
  QTest::mouseClick(grid, Qt::LeftButton, {}, TChirpSpectrogram::At(grid, 1.0, 1500));
  const double hz = g->GetSpectrums(0)->HzRes();
  TChartSeries* spectrum = charts.SpectrumChart()->GetSpectrums()->GetItem(0)->Series();
  ASSERT_GT(spectrum->Count(), 0);
  const auto& y = spectrum->YValues().Value;
  const double peak = spectrum->XValues().Value[static_cast<size_t>(std::max_element(y.begin(), y.end()) - y.begin())];
  // The frame that starts at 1 s, at its middle.
  const double frame = AppState->SlotList()->Items(0)->FrameLength();
  EXPECT_NEAR(peak, TChirpSpectrogram::Sweep(1.0 + frame / 2 / 8192), hz);

  form->Actions()["SpectrogramSurfaceAction"]->trigger();
  ASSERT_EQ(charts.Panel(), charts.SurfacePanel());
  EXPECT_EQ(charts.Series1()->ParentChart(), charts.PeriodogramChart3());
  EXPECT_GT(charts.Plot3D()->RowCount(), 0);
  EXPECT_LE(charts.Plot3D()->RowCount(), 125);
  EXPECT_LE(charts.Plot3D()->ColCount(), 51);
  EXPECT_TRUE(Messages.empty());
  form->close();
}

}  // namespace
}  // namespace kalvo
