// Fuzz driver of the chart stream list: lists of a spectrum chart (every series and tool class,
// series data, connector items) and a signal chart, damaged and loaded into two charts that hold
// settings of their own. Beyond the sanitizers it checks that a refused list leaves both charts
// exactly as they were.
#include <QApplication>

#include "platform/rtl/SysUtils.h"
#include "tests/fuzz/FuzzHarness.h"
#include "tests/support/QtLeakSuppressions.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/ChartStream.h"
#include "visual/chart/series/FastLineSeries.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/MarkTools.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/chart/tools/SignalMarkTool.h"

namespace kalvo::fuzz {
namespace {

// Both seeds use index 0 of this list, and a replayed file must have a name starting with
// "charts-" to be accepted.
const std::vector<std::string> kKinds = {"charts"};

// Copies the buffer, so the result outlives the stream.
TBytes Bytes(TMemoryStream& S) { return TBytes(S.Memory(), S.Memory() + S.Size()); }

// The saved form stands for the chart's state: charts are compared by these bytes, so a setting
// that is not saved would not be noticed.
TBytes ChartBytes(TChart& Chart) {
  TMemoryStream s;
  SaveChartToStream(&Chart, s, false);
  return Bytes(s);
}

// Value i of list l is i * 0.5 + l, so three points give 0, 0.5, 1 in list 0 and 1, 1.5, 2 in list
// 1. Zero points leave the lists empty.
template <class S> S* AddSeries(TChart& Chart, const char* Name, int Points) {
  auto* s = new S(&Chart);
  s->SetName(Name);
  s->SetParentChart(&Chart);
  for (int l = 0; l < s->ValueListCount(); ++l) {
    s->ValueList(l).Value.assign(static_cast<size_t>(Points), 0);
    for (int i = 0; i < Points; ++i) s->ValueList(l).Value[static_cast<size_t>(i)] = i * 0.5 + l;
    // Count is kept apart from the vector's size and has to be set to match it.
    s->ValueList(l).Count = Points;
  }
  s->DataChanged();
  return s;
}

TBytes ListOf(bool Full) {
  TSpectrumChart spectrum(nullptr);
  spectrum.SetName("SpectrumChart1");
  spectrum.SetTitle("Spectrum");
  spectrum.LeftAxis().SetMinMax(-3, 7);
  TSignalChart signal(nullptr);
  signal.SetName("SignalChart1");
  auto* line = AddSeries<TLineSeries>(spectrum, "Amplt", Full ? 12 : 2);
  // Three labels and two colours go with 12 points in the full list and 2 in the short one, so
  // neither length equals the point count.
  line->Labels() = {"a", "", "peak"};
  line->ValueColor() = {clBlue, clNone};
  auto* marks = AddSeries<TSignalDiscreteSeries>(spectrum, "Marks", 3);
  if (Full) {
    AddSeries<TKalFastLineSeries>(spectrum, "Fast", 5);
    AddSeries<TSignalHighLowSeries>(spectrum, "Band", 4);
    AddSeries<TKalGridSeries>(spectrum, "Grid", 0);
    auto* band = new TSignalColorBandTool(&spectrum);
    band->SetName("Band1");
    band->SetParentChart(&spectrum);
    band->SetResize(lbLeft, true);
  }
  // The connector and the mark tool refer to line and marks, which is why those two series are
  // created in the short list too.
  spectrum.GetSpectrums()->Add()->SetSeries(line);
  auto* mark = new TSpectrumMarkTool(&spectrum);
  mark->SetName("Mark1");
  mark->SetSpectrumChart(&spectrum);
  mark->SetSeries(line);
  mark->SetMarkSeries(marks);
  auto* scale = new TAxisScaleTool(&spectrum);
  scale->SetName("Scale1");
  scale->SetParentChart(&spectrum);
  scale->SetAxis(&spectrum.LeftAxis());
  scale->SetAxisScaleMode(amPeakHold);
  auto* trace = AddSeries<TLineSeries>(signal, "Trace", 6);
  signal.GetSignals()->Add()->SetSeries(trace);
  auto* signalMark = new TSignalMarkTool(&signal);
  signalMark->SetName("SignalMark1");
  signalMark->SetSignalChart(&signal);
  signalMark->SetSeries(trace);
  TMemoryStream s;
  SaveChartsToStream({&spectrum, &signal}, s);
  return Bytes(s);
}

// Charts are built anew for each input, so no damage carries over to the next run. Their title,
// series and axis text differ from the seed's, which makes a partly applied list visible.
void Check(int, const TBytes& Input) {
  TSpectrumChart spectrum(nullptr);
  spectrum.SetName("SpectrumChart1");
  spectrum.SetTitle("Kept");
  AddSeries<TLineSeries>(spectrum, "Old", 3);
  TSignalChart signal(nullptr);
  signal.SetName("SignalChart1");
  signal.BottomAxis().SetTitle("Time [s]");
  const TBytes before1 = ChartBytes(spectrum), before2 = ChartBytes(signal);
  TMemoryStream in;
  if (!Input.empty()) in.WriteBuffer(Input.data(), static_cast<int64_t>(Input.size()));
  // Writing leaves the position at the end, so without this the loader would find nothing to read.
  in.SetPosition(0);
  try {
    LoadChartsFromStream({&spectrum, &signal}, in);
  } catch (const Exception&) {
    // Both charts are compared, since a refusal while reading one may come after the other was
    // already touched.
    if (ChartBytes(spectrum) != before1 || ChartBytes(signal) != before2)
      throw TFuzzFailure{"a refused list changed a chart"};
    // Passed on to the harness, which counts a runtime error as an acceptable refusal.
    throw;
  }
  // What was accepted saves again.
  ChartBytes(spectrum);
  ChartBytes(signal);
}

}  // namespace
}  // namespace kalvo::fuzz

int main(int argc, char** argv) {
  using namespace kalvo;
  // Has to precede QApplication, which chooses its platform plugin when constructed; this one
  // needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // ListOf creates charts, so the corpus is built only once the application object exists.
  std::vector<fuzz::TSeed> corpus = {{0, fuzz::ListOf(true)}, {0, fuzz::ListOf(false)}};
  return fuzz::RunFuzzer("fuzz_chart_stream_list", KALVO_FUZZ_FOUND "/chart_stream_list", fuzz::kKinds,
                         std::move(corpus), fuzz::Check, argc, argv);
}
