// Sets of charts kept in a chart stream list: every setting of the charts, their axes, series
// (with data) and tools survives a save and a load; damaged lists and entries are refused and
// leave every chart as it was.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "tests/visual/VisualFixture.h"
#include "tests/visual/chart/PropertyWalk.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/ChartStream.h"
#include "visual/chart/series/FastLineSeries.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/MarkTools.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/chart/tools/SignalMarkTool.h"

namespace kalvo::testing {
namespace {

using TBytes = std::vector<uint8_t>;

// Copies the whole buffer from its start, whatever the stream's position, and leaves that position
// alone.
TBytes Bytes(TMemoryStream& S) { return TBytes(S.Memory(), S.Memory() + S.Size()); }

// Gives a fingerprint of a chart: equal bytes before and after an action mean that nothing the
// stream records has changed. The damage tests rely on this to prove that a refused load left no
// trace.
TBytes ChartBytes(TChart& Chart) {
  TMemoryStream s;
  SaveChartToStream(&Chart, s, false);
  return Bytes(s);
}

// Writes N points straight into every value list. List 0 rises by 0.5 per point; the others repeat
// every seven points and are shifted by their own index, so no two lists look alike. With Scale
// 1.25, point 8 gets 4.0 in list 0 and 1.25 * 1 - 1 = 0.25 in list 1.
void FillLists(TChartSeries& S, int N, double Scale) {
  for (int l = 0; l < S.ValueListCount(); ++l) {
    TChartValueList& list = S.ValueList(l);
    list.Value.resize(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) list.Value[static_cast<size_t>(i)] = l == 0 ? i * 0.5 : Scale * (i % 7) - l;
    // Resizing Value does not go through the series, so Count is set by hand to match, and
    // DataChanged is called once all lists are filled.
    list.Count = N;
  }
  S.DataChanged();
}

// The component of the chart a reference of class Ref is pointed at: the last series of that class
// other than the present one (inputs outside the chart are left as they are).
TPickComponent PickIn(TChart& Chart) {
  // The chart is captured by reference, so the returned function must not outlive it. If the
  // present series is the only one of the class, the result is null.
  return [&Chart](const TClassInfo& Ref, TComponent* Current) -> TComponent* {
    for (int i = Chart.SeriesCount() - 1; i >= 0; --i)
      if (Chart.Series(i)->InheritsFrom(Ref) && Chart.Series(i) != Current) return Chart.Series(i);
    return nullptr;
  };
}

// A spectrum chart holding every series and tool class of the layer, and a signal chart with the
// signal mark tool; every published setting changed from what construction gives.
struct TChartSet {
  TSpectrumChart Spectrum{nullptr};
  TSignalChart Signal{nullptr};
  std::vector<float> Viewed = std::vector<float>(50);

  TChartSet() {
    App();
    Spectrum.SetName("SpectrumChart1");
    Signal.SetName("SignalChart1");
    auto* amplt = new TLineSeries(&Spectrum);
    auto* fast = new TKalFastLineSeries(&Spectrum);
    auto* marks = new TSignalDiscreteSeries(&Spectrum);
    auto* band = new TSignalHighLowSeries(&Spectrum);
    auto* grid = new TKalGridSeries(&Spectrum);
    const char* names[] = {"Amplt", "Fast", "Marks", "Band", "Grid"};
    // This array runs parallel to names, and attaching in this order makes the array index the
    // series index in the chart.
    TChartSeries* all[] = {amplt, fast, marks, band, grid};
    for (int i = 0; i < 5; ++i) {
      all[i]->SetName(names[i]);
      all[i]->SetParentChart(&Spectrum);
    }
    FillLists(*amplt, 40, 1.25);
    // Four colours and four labels stand against 40 points, so lists shorter than the data must
    // come back at their own length. Empty labels and one with a non-ASCII letter are included.
    amplt->ValueColor() = {clBlue, clNone, clDefault, 0x123456};
    amplt->Labels() = {"", "peak", "", "Zwölf Hz"};
    // The values run from -3 to 9.25 in steps of 0.25, which float holds exactly, so they can be
    // compared for equality later.
    for (size_t i = 0; i < Viewed.size(); ++i) Viewed[i] = 0.25f * float(i) - 3;
    // This series gets its points through a view on Viewed instead of filled value lists, which
    // makes saving cover both kinds of data.
    fast->SetView(TChartDataView::Equidistant(std::span<const float>(Viewed), 10, 0.5));
    FillLists(*marks, 3, -2);
    FillLists(*band, 12, 4);
    for (int i = 0; i < 2; ++i) {
      TSpectrumTeeItem* item = Spectrum.GetSpectrums()->Add();
      item->SetSeries(all[i]);
      item->SetCaption(names[i]);
    }
    // The order of creation fixes the tool indices that later code casts by: 0 the mark tool, 1
    // the left scale, 2 the bottom scale, 3 the colour band. A new tool belongs after these, or
    // those casts hit the wrong class.
    auto* mark = new TSpectrumMarkTool(&Spectrum);
    mark->SetName("MarkTool");
    mark->SetSpectrumChart(&Spectrum);
    mark->SetSeries(amplt);
    mark->SetMarkSeries(marks);
    for (TAxisSide side : {asLeft, asBottom}) {
      auto* scale = new TAxisScaleTool(&Spectrum);
      scale->SetName(side == asLeft ? "LeftScale" : "BottomScale");
      scale->SetParentChart(&Spectrum);
      scale->SetAxis(&Spectrum.Axis(side));
    }
    auto* colorBand = new TSignalColorBandTool(&Spectrum);
    colorBand->SetName("ColorBand");
    colorBand->SetParentChart(&Spectrum);

    auto* line = new TLineSeries(&Signal);
    line->SetName("Trace");
    line->SetParentChart(&Signal);
    FillLists(*line, 25, 0.5);
    auto* dots = new TSignalDiscreteSeries(&Signal);
    dots->SetName("Dots");
    dots->SetParentChart(&Signal);
    Signal.GetSignals()->Add()->SetSeries(line);
    auto* signalMark = new TSignalMarkTool(&Signal);
    signalMark->SetName("SignalMark");
    signalMark->SetSignalChart(&Signal);
    signalMark->SetSeries(line);
    signalMark->SetMarkSeries(dots);

    // This runs after everything is attached, because PickIn can only offer series that are
    // already in the chart.
    for (TChart* c : Charts()) {
      ChangeEverySetting(*c, PickIn(*c));
      for (int i = 0; i < c->SeriesCount(); ++i) ChangeEverySetting(*c->Series(i), PickIn(*c));
      for (int i = 0; i < c->ToolCount(); ++i) ChangeEverySetting(*c->Tools(i), PickIn(*c));
    }
    // Set after the walk so that the band ends with its edges at 20 and 80, left below right,
    // whatever the walk put there.
    auto* left = static_cast<TSignalColorBandTool*>(Spectrum.Tools(3));
    left->SetLeftValue(20);
    left->SetRightValue(80);
  }
  // The pointers are to members, so they hold as long as the set lives. The spectrum chart comes
  // first, and callers pair their own charts with this order.
  std::vector<TChart*> Charts() { return {&Spectrum, &Signal}; }
};

// Points are compared through View(), which serves series with their own lists and series showing
// outside data alike. The ASSERT on the count leaves only this function; the calling test goes on.
void ExpectSameSeriesData(const TChartSeries& A, const TChartSeries& B) {
  const TChartDataView va = A.View(), vb = B.View();
  ASSERT_EQ(va.Count, vb.Count) << A.Name();
  for (int64_t i = 0; i < va.Count; ++i) {
    EXPECT_EQ(va.X(i), vb.X(i)) << A.Name() << " point " << i;
    EXPECT_EQ(va.Y(i), vb.Y(i)) << A.Name() << " point " << i;
  }
  // X and Y were compared above, so the direct comparison starts at list 2. Series with a view are
  // left out, as their data does not come from these lists.
  if (!A.HasView())
    for (int l = 2; l < A.ValueListCount(); ++l)
      for (int i = 0; i < A.Count(); ++i)
        EXPECT_EQ(const_cast<TChartSeries&>(A).ValueList(l)[i], const_cast<TChartSeries&>(B).ValueList(l)[i]);
  EXPECT_EQ(A.ValueColor(), B.ValueColor()) << A.Name();
  EXPECT_EQ(A.Labels(), B.Labels()) << A.Name();
}

class ChartStreamList : public VisualTest {};

TEST_F(ChartStreamList, EverySettingSeriesDataAndLinkSurvivesASaveAndALoad) {
  TChartSet src;
  TMemoryStream stream;
  SaveChartsToStream(src.Charts(), stream);
  // Saving turned the cursors off; the marks and preview are not part of what is kept.
  EXPECT_FALSE(static_cast<TCursorMarkTool*>(src.Spectrum.Tools(0))->CursorActive());

  // The targets get nothing but their names, so every other setting, series or tool found in them
  // later must have come from the stream.
  TSpectrumChart spectrum(nullptr);
  spectrum.SetName("SpectrumChart1");
  TSignalChart signal(nullptr);
  signal.SetName("SignalChart1");
  stream.SetPosition(0);
  LoadChartsFromStream({&spectrum, &signal}, stream);

  TChart* loaded[] = {&spectrum, &signal};
  for (int c = 0; c < 2; ++c) {
    // Charts() returns a temporary vector, but the chart it points to is a member of src, so the
    // reference stays valid.
    TChart& a = *src.Charts()[static_cast<size_t>(c)];
    TChart& b = *loaded[c];
    SCOPED_TRACE(a.Name());
    EXPECT_EQ(b.Name(), a.Name());
    // The source's snapshot is taken after the save, so it already includes the cursors that
    // saving turned off.
    EXPECT_EQ(Snapshot(b), Snapshot(a));
    // A wrong count stops the test here, before the loop asks for a series that does not exist.
    ASSERT_EQ(b.SeriesCount(), a.SeriesCount());
    for (int i = 0; i < a.SeriesCount(); ++i) {
      EXPECT_EQ(b.Series(i)->ClassName(), a.Series(i)->ClassName());
      EXPECT_EQ(b.Series(i)->Name(), a.Series(i)->Name());
      EXPECT_EQ(Snapshot(*b.Series(i)), Snapshot(*a.Series(i))) << a.Series(i)->Name();
      ExpectSameSeriesData(*a.Series(i), *b.Series(i));
    }
    ASSERT_EQ(b.ToolCount(), a.ToolCount());
    for (int i = 0; i < a.ToolCount(); ++i) {
      EXPECT_EQ(b.Tools(i)->ClassName(), a.Tools(i)->ClassName());
      EXPECT_EQ(Snapshot(*b.Tools(i)), Snapshot(*a.Tools(i))) << a.Tools(i)->Name();
      EXPECT_EQ(b.Tools(i)->ParentChart(), &b);
    }
  }
  // References point into the loaded chart, not the source.
  auto* mark = static_cast<TSpectrumMarkTool*>(spectrum.Tools(0));
  ASSERT_NE(mark->MarkSeries(), nullptr);
  ASSERT_NE(mark->Series(), nullptr);
  EXPECT_EQ(mark->MarkSeries()->ParentChart(), &spectrum);
  EXPECT_EQ(mark->Series()->ParentChart(), &spectrum);
  // The scale tools keep their axes, as axes of the loaded chart.
  EXPECT_EQ(static_cast<TAxisScaleTool*>(spectrum.Tools(1))->Axis(), &spectrum.LeftAxis());
  EXPECT_EQ(static_cast<TAxisScaleTool*>(spectrum.Tools(2))->Axis(), &spectrum.BottomAxis());
  // The connector items found their series again by name.
  for (int i = 0; i < 2; ++i) {
    TSpectrumTeeItem* item = spectrum.GetSpectrums()->GetItem(i);
    ASSERT_NE(item->Series(), nullptr);
    EXPECT_EQ(item->Series()->ParentChart(), &spectrum);
    EXPECT_EQ(item->Series()->Name(), src.Spectrum.GetSpectrums()->GetItem(i)->Series()->Name());
  }
  ASSERT_NE(signal.GetSignals()->GetItem(0)->Series(), nullptr);
  EXPECT_EQ(signal.GetSignals()->GetItem(0)->Series()->ParentChart(), &signal);
}

TEST_F(ChartStreamList, LayoutOfTheListAndOfAnEntry) {
  App();
  TMemoryStream empty;
  SaveChartsToStream({}, empty);
  // An empty list is just the length of the names text, a 32-bit zero, with no entries behind it.
  EXPECT_EQ(Bytes(empty), (TBytes{0, 0, 0, 0}));

  TChart chart(nullptr);
  chart.SetName("C1");
  chart.SetTitle("Level");
  TMemoryStream one;
  SaveChartsToStream({&chart}, one);
  const TBytes b = Bytes(one);
  // The length counts the line end too: "C1" plus CR and LF makes 4, stored with the low byte
  // first. The entry's size therefore starts at offset 8 and its data at offset 12.
  const TBytes head = {4, 0, 0, 0, 'C', '1', '\r', '\n'};
  ASSERT_GT(b.size(), 17u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
  int32_t n = 0;
  std::memcpy(&n, &b[8], 4);
  // The 12 bytes taken off are the text length, the text and the size field, 4 each. The flag byte
  // is counted as part of the entry.
  EXPECT_EQ(n, static_cast<int32_t>(b.size() - 12));  // the entry runs to the end
  EXPECT_EQ(b[12], 0);                                // flag
  EXPECT_EQ(std::string(b.begin() + 13, b.begin() + 17), "TPF0");
  EXPECT_EQ(b[17], 6);  // class name "TChart" as a short string, then the empty name
  EXPECT_EQ(std::string(b.begin() + 18, b.begin() + 24), "TChart");
  // The chart is called C1, yet the name in its component stream is empty; the name stands in the
  // text at the head of the list.
  EXPECT_EQ(b[24], 0);
}

TEST_F(ChartStreamList, EntryRewrittenShorterAndTitleClearedOnLoad) {
  App();
  TChartStreamList list;
  // This is the one entry the list gets, so index 0 is the valid one throughout the test.
  const int index = list.Add("Chart");
  TChart big(nullptr);
  big.SetTitle("A long title that makes the first stream longer");
  for (int i = 0; i < 3; ++i) (new TLineSeries(&big))->SetParentChart(&big);
  list.SaveChart(index, &big);
  const int64_t longSize = list.GetStream(index)->Size();
  TChart small(nullptr);
  list.SaveChart(index, &small);  // no title, no series: shorter, the old tail stays behind it
  EXPECT_EQ(list.GetStream(index)->Size(), longSize);
  // Saving leaves the entry rewound, so a load can follow directly, and loading does the same.
  EXPECT_EQ(list.GetStream(index)->Position(), 0);

  TChart target(nullptr);
  target.SetTitle("Old title");
  (new TLineSeries(&target))->SetParentChart(&target);
  TChart* p = &target;
  list.LoadChart(index, p);
  // The entry was saved from a chart without a title or series, so loading must clear what the
  // target had, not just apply what is in the stream.
  EXPECT_EQ(target.Title(), "");
  EXPECT_EQ(target.SeriesCount(), 0);
  EXPECT_EQ(list.GetStream(index)->Position(), 0);

  // With one entry, 1 is the first index past the end and -1 the first below the start; both must
  // raise.
  EXPECT_THROW(list.SaveChart(1, &small), EListError);
  EXPECT_THROW(list.LoadChart(-1, p), EListError);
}

// Damaged chart stream lists: each is refused with a read error and no chart changes.
struct TDamage {
  const char* Name;
  // Edits a copy of the good list in place and may change its length.
  std::function<void(TBytes&)> Apply;
  const char* Message;  // part of the error's text
};

// Overwrites the first match without moving anything, so To must be no longer than From. The
// callers use equal lengths, which keeps every stored size and offset true. If From is not found,
// the ASSERT leaves only this function, and the list goes on unchanged.
void Replace(TBytes& B, const std::string& From, const std::string& To) {
  auto it = std::search(B.begin(), B.end(), From.begin(), From.end());
  ASSERT_NE(it, B.end()) << From;
  std::copy(To.begin(), To.end(), it);
}

TEST_F(ChartStreamList, DamagedListsAreRefusedAndLeaveEveryChartAsItWas) {
  TChartSet src;
  TMemoryStream stream;
  SaveChartsToStream(src.Charts(), stream);
  const TBytes good = Bytes(stream);
  int32_t textLength = 0;
  std::memcpy(&textLength, good.data(), 4);
  // Offset of the first entry's size field. The names SpectrumChart1 and SignalChart1 with their
  // line ends take 16 + 14 = 30 bytes, which puts it at 34.
  const size_t firstSize = 4 + static_cast<size_t>(textLength);

  // The cuts follow the layout: 9 bytes leave 5 of the names text, and firstSize + 40 leaves the
  // size field and 36 bytes of data. Setting byte 3, the highest of the length, to 0x7F claims
  // over two billion bytes; four 0xFF bytes read as -1. In the property case \x0d is the length 13
  // of the name, and the literal is split there so that the A is not read as part of the hex
  // escape.
  const TDamage damages[] = {
      {"empty", [](TBytes& b) { b.clear(); }, "Stream read error"},
      {"cut in the names", [](TBytes& b) { b.resize(9); }, "Stream read error"},
      {"cut before the sizes", [&](TBytes& b) { b.resize(firstSize); }, "Stream read error"},
      {"cut in the first chart", [&](TBytes& b) { b.resize(firstSize + 40); }, "Stream read error"},
      {"cut at the last byte", [](TBytes& b) { b.pop_back(); }, "Stream read error"},
      {"names longer than the stream", [](TBytes& b) { b[3] = 0x7F; }, "Stream read error"},
      {"negative entry size", [&](TBytes& b) { std::memset(&b[firstSize], 0xFF, 4); }, "Stream read error"},
      {"no component signature", [&](TBytes& b) { Replace(b, "TPF0", "TPF9"); }, "cannot be restored"},
      // What a newer layout writes: a property and a class this one does not know.
      {"unknown property", [](TBytes& b) { Replace(b, "\x0d" "AxisScaleMode", "\x0d" "AxisScaleMore"); },
       "Chart SpectrumChart1 cannot be restored: Property AxisScaleMore does not exist"},
      {"unknown class in the second chart", [](TBytes& b) { Replace(b, "TSignalMarkTool", "TSignalMarkToo2"); },
       "Chart SignalChart1 cannot be restored"},
      {"first chart cut short inside a whole list", [&](TBytes& b) {
         int32_t n = 0;
         std::memcpy(&n, &b[firstSize], 4);
         const size_t data = firstSize + 4;  // each entry's size comes right before its data
         // Takes the last 30 bytes off the first entry and then lowers its size to match, so the
         // list itself still reads correctly and the fault shows only inside the chart. An entry
         // of 1000 bytes would lose bytes 970 to 999 and be stored as 970.
         b.erase(b.begin() + static_cast<std::ptrdiff_t>(data + n - 30), b.begin() + static_cast<std::ptrdiff_t>(data + n));
         n -= 30;
         std::memcpy(&b[firstSize], &n, 4);
       }, "Chart SpectrumChart1 cannot be restored"},
  };
  for (const TDamage& d : damages) {
    SCOPED_TRACE(d.Name);
    // Each damage starts from a fresh copy and fresh charts, so no case sees the effects of an
    // earlier one.
    TBytes bad = good;
    d.Apply(bad);
    TSpectrumChart spectrum(nullptr);
    spectrum.SetName("SpectrumChart1");
    // The title, the series and the axis title give both charts something to lose, so a partial
    // load would show.
    spectrum.SetTitle("Kept");
    (new TLineSeries(&spectrum))->SetParentChart(&spectrum);
    TSignalChart signal(nullptr);
    signal.SetName("SignalChart1");
    signal.LeftAxis().SetTitle("Volt");
    const TBytes beforeSpectrum = ChartBytes(spectrum), beforeSignal = ChartBytes(signal);
    TMemoryStream in;
    // An empty vector has nothing to write and its data() may be null, so the call is skipped.
    if (!bad.empty()) in.WriteBuffer(bad.data(), static_cast<int64_t>(bad.size()));
    in.SetPosition(0);
    // A try block is used instead of EXPECT_THROW because the text of the error is checked too.
    try {
      LoadChartsFromStream({&spectrum, &signal}, in);
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(d.Message), std::string::npos) << e.Message();
    }
    // Both charts are compared whichever entry is damaged: a bad second entry must not leave the
    // first chart already loaded.
    EXPECT_EQ(ChartBytes(spectrum), beforeSpectrum);
    EXPECT_EQ(ChartBytes(signal), beforeSignal);
    EXPECT_EQ(spectrum.Title(), "Kept");
  }
}

// A chart class the class registry cannot make a spare of (its constructor wants more).
class TOddChart : public TChart {
  KALVO_CLASS(TOddChart, TChart)
  TOddChart(TComponent* AOwner, int) : TChart(AOwner) {}
};

TEST_F(ChartStreamList, AChartWithoutSpareGoesBackToItsStateWhenTheEntryFails) {
  // If the registry could create this class, the test would no longer cover a chart without a
  // spare.
  ASSERT_FALSE(TOddChart::StaticClass().CanCreateComponent());
  TOddChart source(nullptr, 0);
  source.SetTitle("Saved");
  (new TLineSeries(&source))->SetParentChart(&source);
  TChartStreamList list;
  list.SaveChart(list.Add("Odd"), &source);
  TMemoryStream* entry = list.GetStream(0);
  // Only the last 3 bytes go, so the load fails late, when most of the entry has already been read
  // and there is something to undo.
  entry->SetSize(entry->Size() - 3);  // the end of the component stream is lost

  TOddChart target(nullptr, 0);
  target.SetName("Odd1");
  target.SetTitle("Mine");
  target.LeftAxis().SetTitle("Pa");
  // Two discrete series differ in class and number from the single line series in the entry, so
  // anything left over from the failed load would be seen.
  for (int i = 0; i < 2; ++i) (new TSignalDiscreteSeries(&target))->SetParentChart(&target);
  const TBytes before = ChartBytes(target);
  TChart* p = &target;
  try {
    list.LoadChart(0, p);
    ADD_FAILURE() << "accepted";
  } catch (const EReadError& e) {
    // rfind with position 0 matches only at the start, so this is a prefix test. The message must
    // name the target chart, Odd1, and not the list entry, Odd.
    EXPECT_EQ(e.Message().rfind("Chart Odd1 cannot be restored: ", 0), 0u) << e.Message();
  }
  EXPECT_EQ(ChartBytes(target), before);
  EXPECT_EQ(target.Title(), "Mine");
  EXPECT_EQ(target.SeriesCount(), 2);
}

}  // namespace
}  // namespace kalvo::testing
