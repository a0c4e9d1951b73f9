// The simple digital filter view driven through its own controls: the starting design against
// scipy (taps and the response the spectrum chart draws), its stop band, the band and type rules
// of "Method 1", the summed bands of "Method 2", the boxes' settings, and the real-data analysis
// with and without an input.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QTabWidget>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>

#include "analyzer/chartforms/ChartHelpers.h"
#include "analyzer/views/SimpleDigitalFilterForm.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/utils/FilterType.h"
#include "signal/tools/Signal.h"
#include "tests/analyzer/ViewsFixture.h"
#include "tests/support/ReferenceCases.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/series/FastLineSeries.h"

namespace kalvo {
namespace {

using FilterForm = test::ViewsTest;
using test::PickItem;

// Reference data field as the loader fills it; the test below looks fields up by name and reads
// their Values.
struct TField {
  char Kind = 0;
  std::vector<double> Values;
};

/// |H| of the taps at the normalised frequency F (1 = Nyquist), in double precision.
double Response(const TVec& Taps, double F) {
  std::complex<double> h = 0;
  // The transfer function is summed directly, tap n being turned by -pi·F·n, so F may lie anywhere
  // and not just on the lines of a transform. At F = 1 the factors alternate between +1 and -1.
  for (int n = 0; n < Taps.Length(); ++n) h += double(Taps.Values()[n]) * std::polar(1.0, -std::numbers::pi * F * n);
  return std::abs(h);
}

// Takes an amplitude ratio: 0.5 gives -6.02. An exact zero gives minus infinity, which still
// passes the "less than" checks.
double Db(double X) { return 20 * std::log10(X); }

// Looks the taps up in the form at the time of the call, so the tests call it again after moving a
// control.
const TVec& Taps(const TSimpleDigitalFilterForm& F) { return *F.FilterImpulse()->Data(); }

// Dereferences the chart's first item and its series without a check, so the form must already
// have created both.
TChartSeries& SpectrumSeries(const TSimpleDigitalFilterForm& F) {
  return *F.SpectrumChart()->GetSpectrums()->GetItem(0)->Series();
}

TEST_F(FilterForm, TheStartingBandpassIsScipysDesignAndTheChartDrawsItsResponse) {
  static const auto cases = testing::LoadReferenceCases<TField>("simple_filter.txt");
  const auto& ref = testing::CaseNamed(cases, "default_bandpass");
  TSimpleDigitalFilterForm f;
  std::vector<double> edges;
  int type = -1;
  f.Method1Edges(edges, type);
  EXPECT_EQ(type, fltBandpass);
  ASSERT_EQ(edges.size(), 4u);
  const auto& refEdges = testing::CaseNamed(ref, "edges").Values;
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(edges[i], refEdges[i], 1e-12) << i;
  // These follow from a selection of 20 to 40 on a scale where 152 is Nyquist: 20/152 - 0.0125 =
  // 0.11908 and 40/152 + 0.0125 = 0.27566.
  EXPECT_NEAR(edges[0], 0.11908, 1e-5);
  EXPECT_NEAR(edges[3], 0.27566, 1e-5);

  const auto& refTaps = testing::CaseNamed(ref, "taps").Values;
  // The length has to match before the loop, which indexes the form's taps by the reference's
  // size.
  ASSERT_EQ(Taps(f).Length(), int(refTaps.size()));
  for (size_t i = 0; i < refTaps.size(); ++i) ASSERT_NEAR(Taps(f).Values()[i], refTaps[i], 2e-7) << i;

  // The spectrum chart shows 20 log10 |H| on the lines k·2/16384 below the Nyquist frequency (an
  // impulse of 512 in 1024 samples, zero-padded 16 times, at the sampling frequency 2).
  const TChartSeries& s = SpectrumSeries(f);
  ASSERT_EQ(s.Count(), 8192);
  const auto& bins = testing::CaseNamed(ref, "bins").Values;
  const auto& db = testing::CaseNamed(ref, "db").Values;
  for (size_t i = 0; i < bins.size(); ++i) {
    const int k = int(bins[i]);
    EXPECT_NEAR(s.XValues()[k], 2.0 * k / 16384, 1e-6) << k;
    // Compared as amplitudes, because in the stop band a tiny absolute error is a large one in
    // decibels. At -80 dB the wanted value is 1e-4 and the tolerance 3.1e-6, about 0.27 dB; at 0
    // dB it is about 0.009 dB.
    const double want = std::pow(10, db[i] / 20), got = std::pow(10, s.YValues()[k] / 20);
    EXPECT_NEAR(got, want, 3e-6 + 1e-3 * want) << "line " << k << ": " << s.YValues()[k] << " dB, scipy " << db[i];
  }
}

TEST_F(FilterForm, TheStopBandLiesAbout80DbUnderThePassBand) {
  TSimpleDigitalFilterForm f;
  std::vector<double> e;
  int type;
  f.Method1Edges(e, type);
  double pass = 0, stop = 0;
  int n = 0;
  for (double x = 0; x <= 1; x += 1.0 / 8000) {
    const double a = Response(Taps(f), x);
    // Edges run stop, pass, pass, stop. Points between e[0] and e[1], or between e[2] and e[3],
    // are in a transition and count for neither band.
    if (x >= e[1] && x <= e[2]) pass += a, ++n;
    if (x <= e[0] || x >= e[3]) stop = std::max(stop, a);
  }
  // The pass band from about 0.144 to 0.251 holds some 850 of the sampled points, so n is not zero
  // here.
  pass /= n;
  EXPECT_NEAR(Db(pass), 0, 0.01);
  EXPECT_NEAR(Db(stop / pass), -80, 4);
  // "120dB" deepens it by about 40 dB.
  PickItem(f.Panel(), "AttBox", 2);
  // The ripple is the attenuation as an amplitude: 10^(-120/20) = 1e-6.
  EXPECT_DOUBLE_EQ(f.Ripple(), 1e-6);
  f.Method1Edges(e, type);
  stop = 0;
  for (double x = 0; x <= 1; x += 1.0 / 8000)
    if (x <= e[0] || x >= e[3]) stop = std::max(stop, Response(Taps(f), x));
  EXPECT_NEAR(Db(stop), -120, 6);
}

TEST_F(FilterForm, Method1TurnsTheSelectionIntoABandOrAnEdgeFilter) {
  // Centre and Width are slider steps, 152 of them reaching Nyquist. 30 and 20 select 20 to 40, a
  // band. 5 and 20 start at -5, so just the upper edge 15/152 remains and the type is lowpass; 145
  // and 20 end at 155, past the top, which leaves a highpass from 135/152. TypeBox 1 swaps each
  // type for its opposite.
  struct TCase {
    int Centre, Width, TypeBox;
    TFilterType Type;
    std::vector<double> Edges;  // the middle of each transition
    double PassAt, StopAt;      // normalised frequencies inside and outside the passing band
  } cases[] = {
      {30, 20, 0, fltBandpass, {20 / 152.0, 40 / 152.0}, 0.2, 0.05},
      {30, 20, 1, fltBandstop, {20 / 152.0, 40 / 152.0}, 0.05, 0.2},
      {5, 20, 0, fltLowpass, {15 / 152.0}, 0.05, 0.3},  // edges 0.08618 and 0.11118
      {5, 20, 1, fltHighpass, {15 / 152.0}, 0.3, 0.05},
      {145, 20, 0, fltHighpass, {135 / 152.0}, 0.95, 0.5},
      {145, 20, 1, fltLowpass, {135 / 152.0}, 0.5, 0.95},
      {76, 153, 0, fltLowpass, {1.0}, 0.5, -1},
  };
  TSimpleDigitalFilterForm f;
  // One form runs through the rows in turn, so each row starts from the sliders and type the
  // previous one left.
  for (const TCase& c : cases) {
    PickItem(f.Panel(), "FilterTypeBox", c.TypeBox);
    f.BandwidthBar()->setValue(c.Width);
    f.CenterFreqBar()->setValue(c.Centre);
    const std::string label = std::to_string(c.Centre) + "/" + std::to_string(c.Width) + "/" + std::to_string(c.TypeBox);
    // The width is read back from the slider, and its half is an integer division: 153 / 2 = 76,
    // so centre 76 selects 0 to 152.
    EXPECT_EQ(f.SelStart(), c.Centre - f.BandwidthBar()->value() / 2) << label;
    EXPECT_EQ(f.SelEnd(), c.Centre + f.BandwidthBar()->value() / 2) << label;
    std::vector<double> edges;
    int type;
    f.Method1Edges(edges, type);
    EXPECT_EQ(type, c.Type) << label;
    // Each transition has a start and an end, so a lowpass or highpass gives two edges and a band
    // type four.
    ASSERT_EQ(edges.size(), 2 * c.Edges.size()) << label;
    for (size_t i = 0; i < c.Edges.size(); ++i) {
      // A transition is 0.025 wide around its middle and is clipped to 0..1: the last row's middle
      // of 1.0 gives 0.9875 and 1.
      EXPECT_NEAR(edges[2 * i], std::max(c.Edges[i] - 0.0125, 0.0), 1e-6) << label;
      EXPECT_NEAR(edges[2 * i + 1], std::min(c.Edges[i] + 0.0125, 1.0), 1e-6) << label;
    }
    EXPECT_NEAR(Response(Taps(f), c.PassAt), 1, 1e-3) << label;
    // A negative StopAt marks the row whose passing band reaches Nyquist and has no stop band to
    // measure.
    if (c.StopAt >= 0) EXPECT_LT(Db(Response(Taps(f), c.StopAt)), -75) << label;
  }
}

TEST_F(FilterForm, Method2SumsTheCheckedBands) {
  TSimpleDigitalFilterForm f;
  EXPECT_TRUE(f.BandBox(4)->isChecked());
  EXPECT_TRUE(f.BandBox(5)->isChecked());
  EXPECT_FALSE(f.BandBox(6)->isChecked());
  f.FilterMethodPageControl()->setCurrentIndex(1);
  // A symmetric filter of even length has a zero at Nyquist, which would break the bandstop check
  // at 48·b below.
  EXPECT_EQ(Taps(f).Length() % 2, 1);
  // Box k is centred on k/48 and reaches half a step to either side, so the starting boxes 4 and 5
  // pass 3.5·b to 5.5·b.
  const double b = 1 / 48.0;
  EXPECT_NEAR(Response(Taps(f), 4.5 * b), 1, 2e-3);
  EXPECT_NEAR(Response(Taps(f), 3.5 * b), 0.5, 0.01) << "half way down at the band's edge";
  for (double x : {1.0, 2.0, 7.0, 20.0, 47.0}) EXPECT_LT(Db(Response(Taps(f), x * b)), -70) << x;

  f.BandBox(10)->click();
  EXPECT_EQ(f.BandMask().Values()[10], 1);
  EXPECT_NEAR(Response(Taps(f), 10 * b), 1, 2e-3);
  // Neighbouring boxes join into one flat band.
  f.BandBox(11)->click();
  // At 10.5 the two bands meet, each half way down, and their sum must come back to 1.
  for (double x : {10.0, 10.5, 11.0}) EXPECT_NEAR(Response(Taps(f), x * b), 1, 2e-3) << x;

  // A bandstop removes the checked bands and passes the rest.
  PickItem(f.Panel(), "FilterTypeBox", 1);
  for (double x : {4.5, 10.5}) EXPECT_LT(Db(Response(Taps(f), x * b)), -70) << x;
  for (double x : {0.0, 2.0, 20.0, 48.0}) EXPECT_NEAR(Response(Taps(f), x * b), 1, 2e-3) << x;
  f.BandBox(10)->click();
  EXPECT_EQ(f.BandMask().Values()[10], 0);
  EXPECT_NEAR(Response(Taps(f), 10 * b), 1, 2e-3);
}

TEST_F(FilterForm, TheBoxesSetTheirSettings) {
  TSimpleDigitalFilterForm f;
  // Rounds instead of truncating, since a logarithm of 4.9999999 would otherwise read as 4
  // decades.
  auto decades = [&] { return int(std::lround(-std::log10(f.Ripple()))); };
  auto logSpan = [&] { return int(f.SpectrumAnalyzer()->LogSpan()); };
  // Setting is called after the pick, so it reads the form's new state. AttBox goes to index 0
  // last, which makes that pick a real change from index 2.
  struct TCase {
    const char* Box;
    int Index, Expected;
    std::function<int()> Setting;
  } cases[] = {
      {"AttBox", 1, 5, decades},
      {"AttBox", 2, 6, decades},
      {"AttBox", 0, 4, decades},
      {"LogRangeSSBox", 2, ls60, logSpan},
      {"LogRangeSSBox", 6, ls200, logSpan},
      {"PeakMarkModeSSBox", 3, mmModes, [&] { return int(FindSpectrumMarkTool(f.SpectrumChart())->MarkMode()); }},
      {"ValueMarkingModeSSBox", 2, tmZeroCrossing,
       [&] { return int(FindSignalMarkTool(f.SignalChart())->MarkMode()); }},
  };
  for (const TCase& c : cases) {
    PickItem(f.Panel(), c.Box, c.Index);
    EXPECT_EQ(c.Setting(), c.Expected) << c.Box << " " << c.Index;
  }
  auto* att = test::FindControl<QComboBox>(f.Panel(), "AttBox");
  ASSERT_EQ(att->count(), 3);
  EXPECT_EQ(att->itemText(0).toStdString(), "80dB");
  EXPECT_EQ(att->itemText(2).toStdString(), "120dB");
  // The log range box follows the log action.
  EXPECT_TRUE(test::FindControl<QComboBox>(f.Panel(), "LogRangeSSBox")->isEnabled());
  f.Action("LogarithmicYAxisAction")->trigger();
  EXPECT_FALSE(f.SpectrumAnalyzer()->Logarithmic());
  EXPECT_FALSE(test::FindControl<QComboBox>(f.Panel(), "LogRangeSSBox")->isEnabled());
  double top = 0;
  // A series still in decibels would peak near 0 here and fail the check for 1.
  for (int k = 0; k < SpectrumSeries(f).Count(); ++k) top = std::max(top, SpectrumSeries(f).YValues()[k]);
  EXPECT_NEAR(top, 1, 1e-3) << "a linear response, 1 in the pass band";
}

TEST_F(FilterForm, RealDataWithoutASlotSaysSoAndLeavesTheCharts) {
  TSimpleDigitalFilterForm f;
  f.SetupView(Host, &Slots);
  EXPECT_EQ(Host.Area.currentWidget(), f.Panel());
  const int drawn = SpectrumSeries(f).Count();
  // Index 1 chooses real data while no input has been set, which raises the message checked next.
  PickItem(f.Panel(), "AnalysisBox", 1);
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Real data is not preset (no file)!");
  EXPECT_EQ(SpectrumSeries(f).Count(), drawn);
  EXPECT_EQ(f.SignalChart()->GetSignals()->GetItem(0)->GetInput(), f.FilterImpulse());
  // An input without a selected slot is kept, nothing is analysed yet.
  TSignal input(nullptr);
  f.SetInput(&input);
  EXPECT_EQ(f.Input(), &input);
  EXPECT_EQ(Messages.Requests.size(), 1u);
}

TEST_F(FilterForm, RealDataIsTheSelectedSlotsBlockThroughTheFilter) {
  // The slot supplies the selection and the colour; the samples come from the input signal below.
  PutSlot(0, (Dir.Path / "none.wav").string(), 0)->SetColor(0x000080C0);
  Slots.SetSelectedIndex(0);
  // 800 Hz in the pass band (0.2 of the Nyquist frequency), 200 Hz in the stop band.
  TSignal input(nullptr);
  input.SetSamplingFrequency(8000);
  input.Data()->Size(4096, false);
  for (int i = 0; i < 4096; ++i)
    input.Data()->Values()[i] = float(0.3 * std::sin(2 * std::numbers::pi * 800 * i / 8000) +
                                      0.7 * std::sin(2 * std::numbers::pi * 200 * i / 8000));
  TSimpleDigitalFilterForm f;
  f.SetupView(Host, &Slots);
  PickItem(f.Panel(), "AttBox", 1);
  PickItem(f.Panel(), "AnalysisBox", 1);
  // Choosing real data before the input is there raises a message, so the list is emptied to show
  // that SetInput adds none.
  Messages.Requests.clear();
  f.SetInput(&input);
  EXPECT_TRUE(Messages.Requests.empty());
  const TSignal& out = *f.SignalImpulse();
  EXPECT_EQ(out.Length(), 4096);
  EXPECT_FLOAT_EQ(out.SamplingFrequency(), 8000);
  double power = 0;
  // The middle 2048 samples are measured, away from the ends where the filter runs in and out.
  // With the 200 Hz tone still present the RMS would be about 0.54 instead of 0.212.
  for (int i = 1024; i < 3072; ++i) power += double(out.Data()->Values()[i]) * out.Data()->Values()[i];
  EXPECT_NEAR(std::sqrt(power / 2048), 0.3 / std::sqrt(2.0), 1e-3) << "the stop band's tone is gone";
  EXPECT_EQ(f.SpectrumAnalyzer()->Window(), wtKaiser);
  // Follows AttBox index 1, the 100 dB setting.
  EXPECT_FLOAT_EQ(f.SpectrumAnalyzer()->SidelobeAtt(), 100);
  EXPECT_TRUE(f.SpectrumAnalyzer()->DCDump());
  EXPECT_EQ(f.SpectrumAnalyzer()->ZeroPadding(), 4);
  EXPECT_EQ(f.SignalChart()->GetSignals()->GetItem(0)->GetInput(), f.SignalImpulse());
  EXPECT_EQ(SpectrumSeries(f).SeriesColor(), 0x000080C0);
  // Back to the impulse: shown on the slot's frequency axis.
  PickItem(f.Panel(), "AnalysisBox", 0);
  EXPECT_EQ(f.SpectrumAnalyzer()->Window(), wtRectangular);
  EXPECT_EQ(f.SpectrumAnalyzer()->ZeroPadding(), 16);
  const TChartSeries& s = SpectrumSeries(f);
  // The last of 8192 lines lies one step below Nyquist: 4000·8191/8192 = 3999.51 Hz.
  EXPECT_NEAR(s.XValues()[s.Count() - 1], 4000.0 * 8191 / 8192, 1e-3);
  EXPECT_EQ(f.SignalChart()->GetSignals()->GetItem(0)->GetInput(), f.FilterImpulse());
}

}  // namespace
}  // namespace kalvo
