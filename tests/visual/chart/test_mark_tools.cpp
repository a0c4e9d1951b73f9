// Spectrum mark tool driven by the mouse: harmonic series, side bands, drags, double clicks,
// label lines and labels on the axis, values that cannot be shown, zoom and the peak search band
// following it, and series or charts freed under the tool.
#include <cmath>

#include <QTest>

#include "signal/analysis/FrequencyPeaks.h"
#include "tests/visual/VisualFixture.h"
#include "tests/visual/chart/SineAnalyzerFixture.h"
#include "signal/analysis/CrossFrequencyAnalyzer.h"
#include "visual/chart/actions/ChartActions.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/MarkTools.h"

namespace kalvo::testing {
namespace {

constexpr int kBins = 1024;

// A spectrum of a signal with ten harmonics of 20 Hz: bins of 1 Hz, each harmonic a narrow peak
// over a low floor, falling with its order.
void TenHarmonics(TSpectrum& S) {
  S.SetLength(kBins);
  S.SetSamplingFrequency(2 * kBins);
  TSample* a = S.Amplt()->Values();
  for (int i = 0; i < kBins; ++i) a[i] = 0.001f;
  for (int j = 1; j <= 10; ++j) {
    const int c = 20 * j;
    a[c] = 1.0f / j;
    a[c - 1] = a[c + 1] = 0.4f / j;
  }
  S.Phase()->SetZero();
}

struct TMarkFixture {
  TSpectrumChart Chart{nullptr};
  TSpectrum Spectrum{nullptr};
  TLineSeries Line{nullptr};
  TSignalDiscreteSeries Marks{nullptr};
  TSpectrumMarkTool Tool{nullptr};
  int Fired = 0;

  TMarkFixture() {
    App();
    Chart.resize(700, 400);
    Chart.SetLegendVisible(false);
    Chart.BottomAxis().SetTitle("Frequency [Hz]");
    Chart.BottomAxis().SetMinMax(0, 250);
    Chart.LeftAxis().SetMinMax(0, 1.2);
    Line.SetParentChart(&Chart);
    Marks.SetParentChart(&Chart);
    TSpectrumTeeItem* item = Chart.GetSpectrums()->Add();
    item->SetSeries(&Line);
    item->SetInput(&Spectrum);
    TenHarmonics(Spectrum);
    Spectrum.NotifyConsumers();
    Tool.SetSpectrumChart(&Chart);
    Tool.SetSeries(&Line);
    Tool.SetMarkSeries(&Marks);
    Chart.OnAfterMarkPeak = [this](TObject* Sender) {
      EXPECT_EQ(Sender, &Tool);
      ++Fired;
    };
    Chart.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Chart, 60000));
    Chart.repaint();
  }
  // The pixel of frequency F at mid height of the plot.
  QPoint At(double F) {
    return QPoint(static_cast<int>(std::floor(Chart.Geometry().Map(asBottom).ToPixel(F))),
                  Chart.ChartRect().center().y());
  }
  void Click(double F) {
    QTest::mouseMove(&Chart, At(F));
    QTest::mouseClick(&Chart, Qt::LeftButton, {}, At(F));
  }
  std::vector<double> MarkedFreqs() {
    Spectrum.Marks().SortByFreq();
    std::vector<double> f;
    for (int i = 0; i < Spectrum.Marks().Count(); ++i) f.push_back(Spectrum.Marks().GetItems(i)->Freq);
    return f;
  }
};

class MarkTools : public VisualTest {};

TEST_F(MarkTools, HarmonicModeMarksTenHarmonicsOnce) {
  TMarkFixture f;
  f.Tool.SetMarkMode(mmHarmonic);
  // The mouse a bin beside the fundamental: the preview finds the peak and its harmonics.
  QTest::mouseMove(&f.Chart, f.At(21.3));
  ASSERT_EQ(f.Tool.Preview().size(), 10u);
  EXPECT_EQ(f.Tool.Preview()[0].X, 20);
  EXPECT_EQ(f.Tool.Preview()[9].X, 200);
  EXPECT_EQ(f.Fired, 0);
  QTest::mouseClick(&f.Chart, Qt::LeftButton, {}, f.At(21.3));
  std::vector<double> expected;
  for (int j = 1; j <= 10; ++j) expected.push_back(20.0 * j);
  EXPECT_EQ(f.MarkedFreqs(), expected);
  EXPECT_EQ(f.Fired, 1);
  EXPECT_EQ(f.Marks.Count(), 10);
  EXPECT_FLOAT_EQ(f.Marks.YValues()[1], 0.5f);  // the second harmonic's amplitude
  // Clicking again adds nothing and removes nothing.
  QTest::mouseClick(&f.Chart, Qt::LeftButton, {}, f.At(21.3));
  EXPECT_EQ(f.MarkedFreqs(), expected);
  EXPECT_EQ(f.Marks.Count(), 10);
}

TEST_F(MarkTools, SideBandsNeedTwoClicksAndFireOnce) {
  TMarkFixture f;
  f.Tool.SetMarkMode(mmSideBand);
  f.Click(100);
  EXPECT_EQ(f.MarkedFreqs(), (std::vector<double>{100}));
  EXPECT_EQ(f.Tool.PendingFrequency(), 100);
  EXPECT_EQ(f.Fired, 0);
  // The second click at a side band s: s, 2c − s and |c − s|.
  f.Click(120);
  EXPECT_EQ(f.MarkedFreqs(), (std::vector<double>{20, 80, 100, 120}));
  EXPECT_EQ(f.Tool.PendingFrequency(), -1);
  EXPECT_EQ(f.Fired, 1);
}

TEST_F(MarkTools, DragMarksNothingDoubleClickClearsEverything) {
  TMarkFixture f;
  // A drag across a peak: press and release at different pixels (the chart zooms).
  QTest::mouseMove(&f.Chart, f.At(60));
  QTest::mousePress(&f.Chart, Qt::LeftButton, {}, f.At(60));
  QTest::mouseMove(&f.Chart, f.At(62));
  QTest::mouseRelease(&f.Chart, Qt::LeftButton, {}, f.At(62));
  EXPECT_TRUE(f.MarkedFreqs().empty());
  EXPECT_EQ(f.Fired, 0);

  // Three single peaks: labels alternate between the two label lines.
  f.Chart.UndoZoom();
  f.Chart.repaint();
  for (double freq : {40.0, 100.0, 160.0}) f.Click(freq);
  ASSERT_EQ(f.MarkedFreqs(), (std::vector<double>{40, 100, 160}));
  f.Chart.repaint();  // before drawing, the marks are shown again
  ASSERT_EQ(f.Marks.Labels().size(), 3u);
  EXPECT_EQ(f.Marks.Labels()[0], "40.00");
  EXPECT_EQ(f.Marks.Labels()[1], "\r100.00");
  EXPECT_EQ(f.Marks.Labels()[2], "160.00");
  EXPECT_EQ(f.Chart.BottomAxis().Title(), "\rFrequency [Hz]");
  // The bottom axis shows the marks' labels in place of its values.
  std::vector<std::string> onAxis;
  for (const TAxisTick& t : f.Chart.Geometry().Ticks[asBottom]) onAxis.push_back(t.Label);
  EXPECT_EQ(onAxis, f.Marks.Labels());
  // Clicking a mark again removes it.
  f.Click(100);
  EXPECT_EQ(f.MarkedFreqs(), (std::vector<double>{40, 160}));

  // A double click, as the window system delivers it: clears, fires, removes the title's break.
  const int fired = f.Fired;
  QTest::mouseMove(&f.Chart, f.At(160));
  QTest::mouseClick(&f.Chart, Qt::LeftButton, {}, f.At(160));
  QTest::mouseDClick(&f.Chart, Qt::LeftButton, {}, f.At(160));
  QTest::mouseRelease(&f.Chart, Qt::LeftButton, {}, f.At(160));
  EXPECT_TRUE(f.MarkedFreqs().empty());
  EXPECT_EQ(f.Marks.Count(), 0);
  EXPECT_EQ(f.Chart.BottomAxis().Title(), "Frequency [Hz]");
  EXPECT_GT(f.Fired, fired);

  // With DoubleClickClear off a double click leaves the marks.
  f.Click(40);
  f.Tool.SetDoubleClickClear(false);
  QTest::mouseDClick(&f.Chart, Qt::LeftButton, {}, f.At(40));
  QTest::mouseRelease(&f.Chart, Qt::LeftButton, {}, f.At(40));
  EXPECT_EQ(f.MarkedFreqs(), (std::vector<double>{40}));
}

TEST_F(MarkTools, MarksThatCannotBeShownAreNotAdded) {
  TMarkFixture f;
  f.Tool.SetMarkMode(mmFreeStyle);
  f.Spectrum.Amplt()->Values()[230] = std::numeric_limits<TSample>::quiet_NaN();
  f.Spectrum.Amplt()->Values()[240] = std::numeric_limits<TSample>::infinity();
  f.Click(230.2);
  f.Click(240.2);
  f.Click(60.2);  // the free style bin at the mouse, a finite value
  f.Chart.repaint();
  EXPECT_EQ(f.Marks.Count(), 1);
  EXPECT_EQ(f.Marks.XValues()[0], 60);
  EXPECT_EQ(f.Tool.ShownMarks().Count(), 1);
}

TEST_F(MarkTools, ZoomedChartSearchesTheVisibleBins) {
  TMarkFixture f;
  f.Chart.BottomAxis().SetMinMax(90, 130);
  f.Chart.repaint();
  // A few pixels beside the peak at 100 (under a pixel per bin): the local maximum.
  f.Click(101.4);
  EXPECT_EQ(f.MarkedFreqs(), (std::vector<double>{100}));
}

TEST_F(MarkTools, PeakSearchBandFollowsTheZoomWhenAsked) {
  for (bool follow : {false, true}) {
    SCOPED_TRACE(follow);
    TSineSpectrumChart sine(1, 100);
    TSpectrumAnalyzer& analyzer = sine.Analyzer;
    analyzer.Update();
    analyzer.Peaks()->SetBandwidthL(10);
    analyzer.Peaks()->SetBandwidthH(20);
    TSpectrumMarkTool tool(nullptr);
    tool.SetSpectrumChart(&sine.Chart);
    tool.SetSeries(&sine.Line);
    tool.SetMarkSeries(&sine.Stems);
    tool.SetPeakZoomBand(follow);
    sine.Chart.BottomAxis().SetMinMax(90, 130);
    sine.Chart.grab();  // drawn once
    EXPECT_EQ(analyzer.Peaks()->BandwidthL(), follow ? 90 : 10);
    EXPECT_EQ(analyzer.Peaks()->BandwidthH(), follow ? 130 : 20);
  }
}

TEST_F(MarkTools, CursorToolsOfAChartDeactivateAndClear) {
  TMarkFixture f;
  f.Tool.SetCursorActive(false);
  f.Chart.BottomAxis().SetGridVisible(false);
  f.Chart.LeftAxis().SetGridVisible(true);
  f.Chart.BottomAxis().SetLabelsSeparation(25);
  f.Tool.SetCursorActive(true);  // saves the axes; cursor mode: every label, bottom grid, no left grid
  EXPECT_EQ(f.Chart.BottomAxis().LabelsSeparation(), 0);
  EXPECT_TRUE(f.Chart.BottomAxis().GridVisible());
  EXPECT_FALSE(f.Chart.LeftAxis().GridVisible());
  f.Click(40);
  DeactivateCursorTools(f.Chart);
  EXPECT_FALSE(f.Tool.CursorActive());
  // Marks exist: the axes keep the cursor mode until the marks are cleared.
  EXPECT_FALSE(f.Chart.LeftAxis().GridVisible());
  ClearCursorToolMarks(f.Chart);
  EXPECT_EQ(f.Spectrum.Marks().Count(), 0);
  f.Tool.SetCursorActive(false);
  EXPECT_EQ(f.Chart.BottomAxis().LabelsSeparation(), 25);
  EXPECT_FALSE(f.Chart.BottomAxis().GridVisible());
  EXPECT_TRUE(f.Chart.LeftAxis().GridVisible());
  // An inactive cursor previews and marks nothing.
  f.Click(40);
  EXPECT_TRUE(f.Tool.Preview().empty());
  EXPECT_EQ(f.Spectrum.Marks().Count(), 0);
}

TEST_F(MarkTools, ToolSurvivesFreedSeriesFreedChartAndAnEmptyChart) {
  // The marked series freed under the tool.
  {
    TMarkFixture f;
    f.Click(40);
    auto* marks = new TSignalDiscreteSeries(nullptr);
    f.Tool.SetMarkSeries(marks);
    delete marks;
    EXPECT_EQ(f.Tool.MarkSeries(), nullptr);
    f.Click(60);
    f.Chart.repaint();
    auto* line = new TLineSeries(nullptr);
    f.Tool.SetSeries(line);
    delete line;
    EXPECT_EQ(f.Tool.Series(), nullptr);
    f.Click(60);
    f.Chart.repaint();
  }
  // The chart freed first.
  {
    auto chart = std::make_unique<TSpectrumChart>(nullptr);
    TLineSeries line(nullptr);
    TSignalDiscreteSeries marks(nullptr);
    TSpectrumMarkTool tool(nullptr);
    line.SetParentChart(chart.get());
    marks.SetParentChart(chart.get());
    tool.SetSpectrumChart(chart.get());
    tool.SetSeries(&line);
    tool.SetMarkSeries(&marks);
    chart.reset();
    EXPECT_EQ(tool.ParentChart(), nullptr);
    tool.ClearMarks();
    tool.SetCursorActive(false);
  }
  // An empty chart: no items, no data.
  {
    TSpectrumChart chart(nullptr);
    chart.resize(300, 200);
    TLineSeries line(nullptr);
    TSignalDiscreteSeries marks(nullptr);
    TSpectrumMarkTool tool(nullptr);
    line.SetParentChart(&chart);
    marks.SetParentChart(&chart);
    tool.SetSpectrumChart(&chart);
    tool.SetSeries(&line);
    tool.SetMarkSeries(&marks);
    chart.show();
    chart.repaint();
    QTest::mouseMove(&chart, QPoint(150, 100));
    QTest::mouseClick(&chart, Qt::LeftButton, {}, QPoint(150, 100));
    EXPECT_TRUE(tool.Preview().empty());
    EXPECT_EQ(marks.Count(), 0);
  }
}

TEST_F(MarkTools, OnlyASpectrumChartTakesTheTool) {
  TChart plain(nullptr);
  TSpectrumMarkTool tool(nullptr);
  try {
    tool.SetParentComponent(&plain);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TSpectrumChart type required!");
  }
  EXPECT_EQ(tool.ParentChart(), nullptr);
}

// A marked peak reads in the units its spectrum is in: "Log amplitude" turns its label to decibels
// and back to the linear amplitude, on a chart without an axis-scale tool and with the peak
// tracing off (nothing else looks the marks up again), for the spectrum and the cross-spectrum
// analyzer.
template <class A> void MarkLabelsFollowTheAmplitudeScale() {
  TSineSpectrum sine(100, 100);  // a 100 Hz sine of amplitude 100
  A analyzer(nullptr);
  analyzer.Peaks()->SetActive(false);
  TSpectrumChart chart(nullptr);
  chart.resize(600, 300);
  chart.SetLegendVisible(false);
  TLineSeries line(nullptr);
  TSignalDiscreteSeries stems(nullptr);
  line.SetParentChart(&chart);
  stems.SetParentChart(&chart);
  TSpectrumTeeItem* item = chart.GetSpectrums()->Add();
  item->SetSeries(&line);
  item->SetInput(&analyzer);
  analyzer.Process(&sine.X, std::is_same_v<A, TCrossSpectrumAnalyzer> ? &sine.X : nullptr, 1024);
  ASSERT_GT(analyzer.Length(), 0);
  TSpectrumMarkTool tool(nullptr);
  tool.SetSpectrumChart(&chart);
  tool.SetSeries(&line);
  tool.SetMarkSeries(&stems);
  chart.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart, 60000));
  chart.repaint();
  // The peak marked, as a click on it would.
  TMarkRecord peak;
  peak.Freq = 100;
  peak.Amplt = analyzer.AmpltAt(100);
  analyzer.Marks().Add(peak);
  chart.repaint();
  const TSample freq = peak.Freq;
  TLogarithmicYAxisAction log(nullptr);
  log.SetChart(&chart);
  for (bool decibels : {true, false, true, false}) {
    SCOPED_TRACE(decibels ? "decibels" : "linear");
    log.trigger();
    ASSERT_EQ(analyzer.Logarithmic(), decibels);
    chart.repaint();
    const double expected = decibels ? SpectrumValueAt(analyzer, freq) : analyzer.AmpltAt(freq);
    if (!decibels) EXPECT_GT(expected, 10);
    else EXPECT_LT(std::abs(expected), 10);
    ASSERT_EQ(analyzer.Marks().Count(), 1);
    EXPECT_NEAR(analyzer.Marks().GetItems(0)->Amplt, expected, 1e-3 * std::max(1.0, std::abs(expected)));
    ASSERT_EQ(stems.Count(), 1);
    EXPECT_NEAR(stems.YValues()[0], expected, 1e-3 * std::max(1.0, std::abs(expected)));
    std::string label;
    ASSERT_TRUE(stems.OnGetMarkText);
    stems.OnGetMarkText(0, label);
    EXPECT_NEAR(std::stod(label), expected, 0.01);
  }
}

TEST_F(MarkTools, MarkLabelsFollowTheAmplitudeScaleOfASpectrum) {
  MarkLabelsFollowTheAmplitudeScale<TSpectrumAnalyzer>();
}

TEST_F(MarkTools, MarkLabelsFollowTheAmplitudeScaleOfACrossSpectrum) {
  MarkLabelsFollowTheAmplitudeScale<TCrossSpectrumAnalyzer>();
}

}  // namespace
}  // namespace kalvo::testing
