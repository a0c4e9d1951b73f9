// Chart state: the record against golden bytes from the layout (tests/data/make_chart_state.py),
// flags across slot counts, cursor marks cleared by saving, round trips that find their series
// again, and damaged records refused with nothing changed. Chart helpers: display switches,
// normalisation across a chart's spectra, mark tools and the combo boxes of the tool bars.
#include <gtest/gtest.h>

#include <QComboBox>
#include <cmath>

#include "analyzer/chartforms/ChartHandling.h"
#include "analyzer/chartforms/ChartHelpers.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/analysis/FrequencyPeaks.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "visual/chart/ChartStream.h"
#include "visual/chart/series/FastLineSeries.h"
#include "visual/chart/series/PointSeries.h"

namespace kalvo {
namespace {

using test::ReadBytes;

// Copies the stream from its start to its size whatever the position, so a test can compare a
// record right after saving without rewinding.
std::vector<uint8_t> Bytes(TMemoryStream& M) { return {M.Memory(), M.Memory() + M.Size()}; }

// Rows are charts, columns are slots. Call it after SetSlotCount: a change of the slot count shows
// every slot again and would wipe these flags.
void SetFlags(TChartHandling& H, const std::vector<std::vector<int>>& Rows) {
  for (size_t i = 0; i < Rows.size(); ++i)
    for (size_t j = 0; j < Rows[i].size(); ++j) H.SetSlotShown(int(i), int(j), Rows[i][j] != 0);
}

// The flags come back as ints, one row per chart, so they compare directly with the brace lists
// the tests write. A set with no slots gives empty rows.
std::vector<std::vector<int>> Flags(const TChartHandling& H) {
  std::vector<std::vector<int>> r(size_t(H.ChartCount()));
  for (int i = 0; i < H.ChartCount(); ++i)
    for (int j = 0; j < H.SlotCount(); ++j) r[size_t(i)].push_back(H.GetSlotShown(i, j));
  return r;
}

class ChartState : public ::testing::Test {
protected:
  ChartState() { test::QtApp(); }
};

TEST_F(ChartState, RecordOfUnassignedChartsIsByteExactAndReadsBackIntoAnotherSlotCount) {
  const std::vector<uint8_t> golden = ReadBytes(std::string(KALVO_TEST_DATA) + "/chart_state_unassigned.bin");
  TChartHandling h(3);
  EXPECT_EQ(h.SlotCount(), 0);
  h.SetSlotCount(4);
  EXPECT_EQ(Flags(h), (std::vector<std::vector<int>>{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}})) << "all shown";
  SetFlags(h, {{1, 0, 1, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}});
  TMemoryStream m;
  h.SaveToStream(m);
  EXPECT_EQ(Bytes(m), golden);

  // The reader starts with 2 slots against 4 in the record, so equal flags afterwards mean that
  // the load took the count from the record and resized its own rows.
  TChartHandling r(3);
  r.SetSlotCount(2);
  m.SetPosition(0);
  r.LoadFromStream(m);
  EXPECT_EQ(r.SlotCount(), 4);
  EXPECT_EQ(Flags(r), Flags(h));
  // The load has to stop exactly at the end of the record. A byte left over or read too far would
  // shift whatever follows it in a larger stream.
  EXPECT_EQ(m.Position(), m.Size());
}

// The expected record is put together by hand: the stored head, then for each chart a size and its
// bytes, in chart order. The entries come from SaveChartToStream itself, so this test checks the
// framing and the order, not the content of a chart's stream.
TEST_F(ChartState, AssignedChartsFollowTheFlagsAsNamedEntriesOfTheirOwnStreams) {
  const std::vector<uint8_t> head = ReadBytes(std::string(KALVO_TEST_DATA) + "/chart_state_head.bin");
  TSignalChart signal(nullptr);
  signal.SetName("LeftSignalChart");
  TSpectrumChart spectrum(nullptr);
  spectrum.SetName("SpectrumChart");
  TChartHandling h(2);
  h.SetChart(0, &signal);
  h.SetChart(1, &spectrum);
  h.SetSlotCount(3);
  SetFlags(h, {{1, 0, 1}, {0, 1, 1}});
  TMemoryStream m;
  h.SaveToStream(m);

  std::vector<uint8_t> expected = head;
  std::vector<std::vector<uint8_t>> entries;
  for (TChart* c : {static_cast<TChart*>(&signal), static_cast<TChart*>(&spectrum)}) {
    TMemoryStream e;
    SaveChartToStream(c, e, false);
    entries.push_back(Bytes(e));
  }
  // Each entry: its int32 size, then its bytes.
  for (const auto& e : entries) {
    const int32_t s = int32_t(e.size());
    // Appends the four bytes of the size as they lie in memory, that is, in the byte order of the
    // machine running the test.
    expected.insert(expected.end(), reinterpret_cast<const uint8_t*>(&s), reinterpret_cast<const uint8_t*>(&s) + 4);
    expected.insert(expected.end(), e.begin(), e.end());
  }
  EXPECT_EQ(Bytes(m), expected);
  EXPECT_EQ(entries[0][0], 0) << "the flag byte";
  EXPECT_EQ(signal.Name(), "LeftSignalChart") << "the name comes back after writing";
}

TEST_F(ChartState, ThirtyTwoSlotFlagsReloadIntoATwoSlotSet) {
  TChartHandling h(2);
  h.SetSlotCount(32);
  // The two charts get different patterns so that swapped or shifted rows would show: chart 0
  // shows slots 0, 3, 6 and so on, 11 of 32, while chart 1 hides 1, 6, 11 and so on, leaving 25
  // shown.
  for (int j = 0; j < 32; ++j) {
    h.SetSlotShown(0, j, j % 3 == 0);
    h.SetSlotShown(1, j, j % 5 != 1);
  }
  TMemoryStream m;
  h.SaveToStream(m);
  // The same stream is read twice, so each pass rewinds it first. One reader already has the
  // recorded slot count, the other has to grow from 2 to 32.
  for (int before : {32, 2}) {
    TChartHandling r(2);
    r.SetSlotCount(before);
    m.SetPosition(0);
    r.LoadFromStream(m);
    EXPECT_EQ(r.SlotCount(), 32) << before;
    EXPECT_EQ(Flags(r), Flags(h)) << before;
  }
  // A later change of the slot count shows every slot again.
  TChartHandling r(2);
  m.SetPosition(0);
  r.LoadFromStream(m);
  // Had the loaded flags survived the change, both rows would read 1, 0, because slot 1 is hidden
  // in both patterns (1 % 3 is not 0, and 1 % 5 is 1).
  r.SetSlotCount(2);
  EXPECT_EQ(Flags(r), (std::vector<std::vector<int>>{{1, 1}, {1, 1}}));
}

/// A spectrum chart as the chart forms build it: a line series bound to item 0, a point series
/// for the marks, a spectrum mark tool and a peak-hold axis scale tool.
struct TMarkedSpectrumChart {
  TMarkedSpectrumChart() {
    Chart.SetName("SpectrumChart");
    // The name matters beyond display: after a reload the spectrum item finds its series again by
    // it, which the round trip test checks.
    Line->SetName("SpectrumChart_Slot0");
    Line->SetParentChart(&Chart);
    Marks->SetName("Marks");
    Marks->SetParentChart(&Chart);
    Tool->SetParentChart(&Chart);
    Scale->SetParentChart(&Chart);
    Scale->SetAxis(&Chart.LeftAxis());
    Scale->SetAxisScaleMode(amPeakHold);
    Chart.GetSpectrums()->Add()->SetSeries(Line);
    Tool->SetSeries(Line);
    Tool->SetMarkSeries(Marks);
  }
  // Chart has to stay the first member. Members are initialised in declaration order, and the four
  // below are constructed with its address. The struct itself deletes none of those four.
  TSpectrumChart Chart{nullptr};
  TKalFastLineSeries* Line = new TKalFastLineSeries(&Chart);
  TPointSeries* Marks = new TPointSeries(&Chart);
  TSpectrumMarkTool* Tool = new TSpectrumMarkTool(&Chart);
  TAxisScaleTool* Scale = new TAxisScaleTool(&Chart);
};

TEST_F(ChartState, SavingClearsCursorMarksAndTurnsTheCursorOff) {
  TMarkedSpectrumChart c;
  c.Tool->SetCursorActive(true);
  c.Marks->XValues().Value = {1, 2};
  c.Marks->YValues().Value = {3, 4};
  // The point count is kept apart from the value arrays, so filling Value alone is not enough:
  // Count is set on both axes, then DataChanged is called.
  c.Marks->XValues().Count = c.Marks->YValues().Count = 2;
  c.Marks->DataChanged();
  // Guards the check after saving: with no marks to begin with, a count of 0 would prove nothing.
  ASSERT_EQ(c.Marks->Count(), 2);
  TChartHandling h(1);
  h.SetChart(0, &c.Chart);
  TMemoryStream m;
  h.SaveToStream(m);
  EXPECT_EQ(c.Marks->Count(), 0);
  EXPECT_FALSE(c.Tool->CursorActive());
}

// Saves a fully equipped chart and loads it into an empty one with another name and no slots, then
// looks at what must be rebuilt: series, tools, and the link from the spectrum item to its series.
// The second half compares the navigation chart's record with that of a one-chart set.
TEST_F(ChartState, RoundTripRestoresSeriesToolsAndItemLinks) {
  TMarkedSpectrumChart c;
  c.Chart.SetTitle("kept title");
  c.Line->LinePen()->SetColor(0x123456);
  c.Tool->SetMarkMode(mmHarmonic);
  TChartHandling h(1);
  h.SetChart(0, &c.Chart);
  h.SetSlotCount(1);
  TMemoryStream m;
  h.SaveToStream(m);

  TSpectrumChart other(nullptr);
  other.SetName("Other");
  TChartHandling r(1);
  r.SetChart(0, &other);
  m.SetPosition(0);
  r.LoadFromStream(m);
  EXPECT_EQ(other.Name(), "Other") << "the chart keeps its own name";
  EXPECT_EQ(other.Title(), "kept title");
  // Two series are expected, the line and the marks. This and the next check stop the test on
  // failure, since the item is dereferenced below.
  ASSERT_EQ(other.SeriesCount(), 2);
  ASSERT_EQ(other.GetSpectrums()->Count(), 1);
  TChartSeries* s = other.GetSpectrums()->GetItem(0)->Series();
  ASSERT_NE(s, nullptr) << "the item found its series by name";
  EXPECT_EQ(s->Name(), "SpectrumChart_Slot0");
  EXPECT_EQ(s->SeriesColor(), 0x123456);
  TSpectrumMarkTool* tool = FindSpectrumMarkTool(&other);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->MarkMode(), mmHarmonic);
  // Tools keep their order: the mark tool was given its parent chart first, so the axis scale tool
  // comes back at index 1.
  ASSERT_NE(dynamic_cast<TAxisScaleTool*>(other.Tools(1)), nullptr);

  // The navigation chart's own record is the same format with one chart.
  TMemoryStream nav;
  SaveNavigationChart(&c.Chart, nav);
  TMemoryStream viaSet;
  // The navigation record carries no slots, so the set has to drop its one slot before the two
  // records can match byte for byte.
  h.SetSlotCount(0);
  h.SaveToStream(viaSet);
  EXPECT_EQ(Bytes(nav), Bytes(viaSet));
  TSpectrumChart navBack(nullptr);
  nav.SetPosition(0);
  LoadNavigationChart(&navBack, nav);
  EXPECT_EQ(navBack.SeriesCount(), 2);
}

// Each damaged record is loaded over the same live chart, which already has series and a linked
// item. A refused load must leave the flags, the slot count and the chart's objects as they were,
// so the record has to be checked before anything is applied.
TEST_F(ChartState, DamagedRecordsAreRefusedAndChangeNothing) {
  TMarkedSpectrumChart c;
  TChartHandling h(1);
  h.SetChart(0, &c.Chart);
  h.SetSlotCount(3);
  SetFlags(h, {{1, 0, 1}});
  TMemoryStream good;
  h.SaveToStream(good);
  const std::vector<uint8_t> bytes = Bytes(good);
  // The names start after two int32 counts, 8 bytes, and one flag byte per chart and slot, here 1
  // x 3, which makes offset 11.
  const int64_t listStart = 8 + 3;

  // Returns a copy of the good record with the int32 at byte At replaced. Offset 0 is the chart
  // count, 4 the slot count and listStart the first length among the names. At + 4 must not pass
  // the end of the record.
  auto patched = [&](size_t At, int32_t Value) {
    std::vector<uint8_t> b = bytes;
    std::memcpy(&b[At], &Value, 4);
    return b;
  };
  std::vector<uint8_t> badChart = bytes;
  // XOR with a nonzero value changes the byte whatever it held, so the damage is certain even if
  // the chart's stream changes its content.
  badChart[bytes.size() - 20] ^= 0x5A;  // inside the chart's component stream
  badChart[bytes.size() - 40] ^= 0x5A;
  // The cuts fall inside a field on purpose: 6 bytes end within the second count, 9 bytes after
  // the first of three flags, and 18 bytes are 7 into the names.
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Record;
  } cases[] = {
      {"empty", {}},
      {"cut in the counts", {bytes.begin(), bytes.begin() + 6}},
      {"cut in the flags", {bytes.begin(), bytes.begin() + 9}},
      {"cut in the names", {bytes.begin(), bytes.begin() + listStart + 7}},
      {"cut in the chart", {bytes.begin(), bytes.end() - 10}},
      {"another chart count", patched(0, 6)},
      {"negative slot count", patched(4, -1)},
      {"huge slot count", patched(4, 1 << 30)},
      {"flags past the end", patched(4, 4000)},
      {"name text past the end", patched(size_t(listStart), 1 << 28)},
      {"damaged chart stream", badChart},
  };
  // Kept as a pointer, since a chart rebuilt from the record would hold a new series object that
  // could look the same by name and count.
  TChartSeries* line = c.Line;
  for (const TCase& k : cases) {
    TMemoryStream m;
    if (!k.Record.empty()) m.WriteBuffer(k.Record.data(), int64_t(k.Record.size()));
    m.SetPosition(0);
    TChartHandling r(1);
    r.SetChart(0, &c.Chart);
    // Two slots flagged 0, 1 differ from the record's three flagged 1, 0, 1, so a load that
    // applied the counts or flags before failing would be noticed.
    r.SetSlotCount(2);
    SetFlags(r, {{0, 1}});
    EXPECT_THROW(r.LoadFromStream(m), EReadError) << k.Name;
    EXPECT_EQ(Flags(r), (std::vector<std::vector<int>>{{0, 1}})) << k.Name;
    ASSERT_EQ(c.Chart.SeriesCount(), 2) << k.Name;
    EXPECT_EQ(c.Chart.Series(0), line) << k.Name << ": the chart was not touched";
    EXPECT_EQ(c.Chart.GetSpectrums()->GetItem(0)->Series(), line) << k.Name;
  }
  try {
    TMemoryStream m;
    const std::vector<uint8_t> b = patched(0, 6);
    m.WriteBuffer(b.data(), int64_t(b.size()));
    m.SetPosition(0);
    h.LoadFromStream(m);
  } catch (const EReadError& e) {
    // 6 is the count patched into the record and 1 is the number of charts h was constructed with.
    EXPECT_EQ(e.Message(), "The chart state is damaged: it holds 6 charts where this window has 1.");
  }
}

// ---- Chart helpers ----

/// A spectrum chart of two analyzers fed by sampled sines, each item with its own line series.
struct TTwoSpectra {
  TTwoSpectra() {
    for (int k = 0; k < 2; ++k) {
      Signal[k].SetSamplingFrequency(1024);
      Signal[k].Data()->Size(256);
      // The sines run at 64 and 96 Hz. With 256 samples at 1024 Hz, a quarter of a second, that
      // gives 16 and 24 whole cycles.
      for (int i = 0; i < 256; ++i) Signal[k].Data()->Values()[i] = std::sin(2 * M_PI * (64 + 32 * k) * i / 1024.0);
      Analyzer[k].SetInput(&Signal[k]);
      auto* series = new TKalFastLineSeries(&Chart);
      series->SetParentChart(&Chart);
      TSpectrumTeeItem* item = Chart.GetSpectrums()->Add();
      item->SetSeries(series);
      item->SetInput(&Analyzer[k]);
      Analyzer[k].Update();
    }
  }
  // Members are destroyed in reverse order: the chart with its items goes first, then the
  // analyzers the items point to, then the signals feeding the analyzers.
  TSignal Signal[2]{TSignal(nullptr), TSignal(nullptr)};
  TSpectrumAnalyzer Analyzer[2]{TSpectrumAnalyzer(nullptr), TSpectrumAnalyzer(nullptr)};
  TSpectrumChart Chart{nullptr};
};

class ChartHelpers : public ::testing::Test {
protected:
  // Runs before each test body, because QComboBox is a widget and Qt wants its application object
  // to exist before the first widget.
  ChartHelpers() { test::QtApp(); }
};

// Type 0 is the wrapped phase, 1 the unwrapped phase, 2 the phase delay and 3 the group delay.
// Types 1 to 3 lift a zero padding below 16 to 16 and leave larger ones alone: 4 and 8 become 16,
// 32 stays 32. Type 0 keeps its 4.
TEST_F(ChartHelpers, PhaseDisplaysSetTheModeAndRaiseOnlySmallZeroPaddings) {
  struct TCase {
    int Type, Padding;
    TPhaseMode Mode;
    bool Unwrap;
    int PaddingAfter;
  } cases[] = {
      {0, 4, pm360, false, 4},        {1, 4, pm360, true, 16},         {2, 8, pmPhaseDelay, false, 16},
      {3, 4, pmGroupDelay, false, 16}, {3, 32, pmGroupDelay, false, 32}, {1, 16, pm360, true, 16},
  };
  for (const TCase& c : cases) {
    TTwoSpectra t;
    auto* scale = new TAxisScaleTool(&t.Chart);
    scale->SetParentChart(&t.Chart);
    scale->SetDataIsSpectrum(true);
    for (auto& a : t.Analyzer) {
      a.SetZeroPadding(c.Padding);
      // Starts from the opposite setting, so the later check can pass only if SetPhaseDisplay
      // really wrote the value. The scale tool's flag above starts as true for the same reason.
      a.SetUnwrapPhase(!c.Unwrap);
    }
    SetPhaseDisplay(&t.Chart, c.Type);
    EXPECT_EQ(t.Chart.SpectrumPart(), sppPhase);
    EXPECT_FALSE(scale->DataIsSpectrum());
    for (auto& a : t.Analyzer) {
      EXPECT_EQ(a.PhaseMode(), c.Mode) << c.Type;
      EXPECT_EQ(a.ZeroPadding(), c.PaddingAfter) << c.Type << " from " << c.Padding;
      // For the two delays the Unwrap column only supplies the starting value; what becomes of it
      // is not checked.
      if (c.Type <= 1) {
        EXPECT_EQ(a.UnwrapPhase(), c.Unwrap) << c.Type;
      }
      if (c.Type == 1) {
        EXPECT_EQ(a.RunningPhase(), rpConstPhase);
      }
    }
    QComboBox box;
    // The box needs entries up to FirstPhaseTypeIndex + 3, as a QComboBox given an index past its
    // last entry ends up with none selected.
    for (int i = 0; i < 9; ++i) box.addItem(QString::number(i));
    ShowPhaseType(&t.Chart, &box);
    EXPECT_EQ(box.currentIndex(), FirstPhaseTypeIndex + c.Type);
  }
}

TEST_F(ChartHelpers, AmplitudeTypesLogSpansAndTheirBoxes) {
  TTwoSpectra t;
  auto* marks = new TPointSeries(&t.Chart);
  marks->SetParentChart(&t.Chart);
  auto* tool = new TSpectrumMarkTool(&t.Chart);
  tool->SetParentChart(&t.Chart);
  tool->SetMarkSeries(marks);
  marks->XValues().Value = {1};
  marks->YValues().Value = {1};
  marks->XValues().Count = marks->YValues().Count = 1;
  marks->DataChanged();
  // Starting from the phase display makes the next check show that SetAmplitudeDisplay switches
  // the chart back to amplitudes, besides setting the spectrum type.
  t.Chart.SetSpectrumPart(sppPhase);
  SetAmplitudeDisplay(&t.Chart, spPower);
  EXPECT_EQ(t.Chart.SpectrumPart(), sppAmplt);
  EXPECT_EQ(t.Analyzer[0].SpectrumType(), spPower);
  EXPECT_EQ(t.Analyzer[1].SpectrumType(), spPower);
  EXPECT_EQ(marks->Count(), 0) << "marks of the old display are cleared";
  SetLogSpan(&t.Chart, ls60);
  EXPECT_EQ(t.Analyzer[1].LogSpan(), ls60);
  QComboBox box;
  for (int i = 0; i < 9; ++i) box.addItem(QString::number(i));
  ShowSpectrumType(&t.Chart, &box);
  EXPECT_EQ(box.currentIndex(), spPower);
  ShowLogSpan(&t.Chart, &box);
  EXPECT_EQ(box.currentIndex(), ls60);
  // pmIgnore says nothing about the phase display: the box stays.
  t.Analyzer[0].SetPhaseMode(pmIgnore);
  box.setCurrentIndex(2);
  ShowPhaseType(&t.Chart, &box);
  EXPECT_EQ(box.currentIndex(), 2);
  // A chart without spectra leaves the box too.
  TSpectrumChart empty(nullptr);
  ShowSpectrumType(&empty, &box);
  EXPECT_EQ(box.currentIndex(), 2);
}

TEST_F(ChartHelpers, NormalisationOfOneSpectrumReachesTheOthers) {
  TTwoSpectra t;
  TMarkRecord m;
  // The mark sits at 64 Hz while the second signal is a 96 Hz sine. A normalizer of 64 in both
  // analyzers therefore comes from the marked spectrum and not from each one's own peak.
  m.Freq = 64;
  m.Amplt = 0.5f;
  t.Analyzer[0].Marks().Add(m);
  ASSERT_EQ(SetFreqNormalization(&t.Chart, 0, true), &t.Analyzer[0]);
  for (auto& a : t.Analyzer) {
    EXPECT_TRUE(a.Peaks()->NormalizedFreq()->Active());
    EXPECT_FLOAT_EQ(a.Peaks()->NormalizedFreq()->Normalizer(), 64);
  }
  EXPECT_EQ(t.Analyzer[0].Peaks()->NormalizedFreq()->Tracing(), otFirstPeak);
  EXPECT_EQ(t.Analyzer[1].Peaks()->NormalizedFreq()->Tracing(), otNone) << "only the marked spectrum follows a peak";
  // Normalising from item 1 this time shows that the setting also travels from a later item to an
  // earlier one.
  ASSERT_NE(SetAmpltNormalization(&t.Chart, 1, true), nullptr);
  EXPECT_TRUE(t.Analyzer[0].Peaks()->NormalizedAmplt()->Active());
  // Switching off spreads like switching on: the call names item 0, and the check looks at item 1.
  SetFreqNormalization(&t.Chart, 0, false);
  EXPECT_FALSE(t.Analyzer[1].Peaks()->NormalizedFreq()->Active());
  EXPECT_EQ(SetFreqNormalization(&t.Chart, 5, true), nullptr) << "no such item";
  EXPECT_EQ(UpdateNormalization(&t.Chart, -1), nullptr);
}

TEST_F(ChartHelpers, MarkToolsAttachToItemSeriesAndMarkSeries) {
  TTwoSpectra t;
  auto* tool = new TSpectrumMarkTool(&t.Chart);
  tool->SetParentChart(&t.Chart);
  tool->SetCursorActive(true);
  AttachSpectrumMarkTool(&t.Chart, -1);
  EXPECT_EQ(tool->Series(), nullptr);
  EXPECT_TRUE(tool->CursorActive()) << "index -1 changes nothing";
  AttachSpectrumMarkTool(&t.Chart, 1);
  EXPECT_EQ(tool->Series(), t.Chart.GetSpectrums()->GetItem(1)->Series());
  EXPECT_TRUE(tool->CursorActive());
  t.Chart.GetSpectrums()->GetItem(0)->Series()->SetActive(false);
  AttachSpectrumMarkTool(&t.Chart, 0);
  EXPECT_FALSE(tool->CursorActive()) << "an inactive series turns the cursor off";

  EXPECT_EQ(tool->MarkSeries(), nullptr);
  // The chart already holds two line series here, and the mark series still stays null: only a
  // point series is accepted.
  AttachMarkSeries(&t.Chart);
  EXPECT_EQ(tool->MarkSeries(), nullptr) << "no point series yet";
  auto* points = new TPointSeries(&t.Chart);
  points->SetParentChart(&t.Chart);
  AttachMarkSeries(&t.Chart);
  EXPECT_EQ(tool->MarkSeries(), points);

  QComboBox box;
  for (int i = 0; i < 5; ++i) box.addItem(QString::number(i));
  SetPeakMarkMode(&t.Chart, mmModes);
  ShowPeakMarkMode(&t.Chart, &box);
  EXPECT_EQ(box.currentIndex(), mmModes);
  SetSpectrumMarkType(&t.Chart, mtAmpltPhase);
  ShowSpectrumMarkType(&t.Chart, &box);
  EXPECT_EQ(box.currentIndex(), mtAmpltPhase);

  TSignalChart signalChart(nullptr);
  auto* smt = new TSignalMarkTool(&signalChart);
  smt->SetParentChart(&signalChart);
  SetSignalMarkMode(&signalChart, tmZeroCrossing);
  ShowSignalMarkMode(&signalChart, &box);
  EXPECT_EQ(box.currentIndex(), tmZeroCrossing);
  // The finders return null when the chart has no tool of the wanted kind, even though this chart
  // does carry a spectrum mark tool.
  EXPECT_EQ(FindSignalMarkTool(&t.Chart), nullptr);
  EXPECT_EQ(FindColorBandTool(&signalChart), nullptr);
}

TEST_F(ChartHelpers, CrossTransformsReachEveryCrossSpectrumAndTheirBox) {
  TSpectrumChart chart(nullptr);
  TSignal x(nullptr), y(nullptr);
  for (TSignal* s : {&x, &y}) {
    s->SetSamplingFrequency(1000);
    s->Data()->Size(128);
    // Both signals share one frequency, 0.3 radians per sample or about 47.7 Hz at 1000 Hz; y
    // leads x by 0.5 radians.
    for (int i = 0; i < 128; ++i) s->Data()->Values()[i] = std::sin(0.3f * i + (s == &y ? 0.5f : 0.0f));
  }
  TCrossSpectrumAnalyzer a(nullptr), b(nullptr);
  for (TCrossSpectrumAnalyzer* c : {&a, &b}) {
    c->SetInput(&x);
    c->SetOutput(&y);
  }
  TSpectrumAnalyzer plain(nullptr);
  plain.SetInput(&x);
  // The plain analyzer sits between the two cross analyzers on purpose: SetCrossTransform has to
  // pass over an item that is no cross-spectrum and still reach the one behind it.
  for (TSpectrum* s : {static_cast<TSpectrum*>(&a), static_cast<TSpectrum*>(&plain), static_cast<TSpectrum*>(&b)})
    chart.GetSpectrums()->Add()->SetInput(s);
  auto* scale = new TAxisScaleTool(&chart);
  scale->SetParentChart(&chart);
  // Has to come before SetCrossTransform, which sets the axis tool's DataIsSpectrum according to
  // the part shown at that moment.
  chart.SetSpectrumPart(sppPhase);
  SetCrossTransform(&chart, ctCoherence);
  EXPECT_EQ(a.CrossAnalyzer()->Transform(), ctCoherence);
  EXPECT_EQ(b.CrossAnalyzer()->Transform(), ctCoherence);
  EXPECT_FALSE(scale->DataIsSpectrum()) << "a phase display is no spectrum for the axis";
  QComboBox box;
  for (int i = 0; i < 5; ++i) box.addItem(QString::number(i));
  ShowCrossTransform(&chart, &box);
  EXPECT_EQ(box.currentIndex(), ctCoherence);
}

}  // namespace
}  // namespace kalvo
