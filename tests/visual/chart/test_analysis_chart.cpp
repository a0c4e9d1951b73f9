// Connector items and analysis charts: which component updates reach which series, what the
// series then holds, and how items follow their inputs, lists and series.
#include <QCoreApplication>
#include <QTest>
#include <cmath>
#include <map>
#include <thread>

#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/tools/FrequencyDomain.h"
#include "signal/tools/Signal.h"
#include "tests/visual/VisualFixture.h"
#include "tests/visual/chart/SineAnalyzerFixture.h"
#include "visual/chart/AnalysisChart.h"

namespace kalvo::testing {
namespace {

// Signal chart that counts the redraws of every item.
class TCountingSignalChart : public TSignalChart {
public:
  TCountingSignalChart() : TSignalChart(nullptr) { resize(300, 200); }
  void DrawItem(int Index) override {
    ++Draws[Index];
    DrawThread = std::this_thread::get_id();
    TSignalChart::DrawItem(Index);
  }
  std::map<int, int> Draws;
  std::thread::id DrawThread;
  int Total() const {
    int n = 0;
    for (auto [i, d] : Draws) n += d;
    return n;
  }
};

void SetValues(TSignal& S, const TSingleArray& V) {
  TVec x;
  x.CopyFromArray(V);
  S.SetData(&x);
}

// Redraws of item 0 caused by one notification of C.
int RedrawsBy(TCountingSignalChart& Chart, TAnalysis& C) {
  Chart.Draws.clear();
  C.NotifyConsumers();
  return Chart.Total();
}

class ChartItems : public VisualTest {};

TEST_F(ChartItems, InputAndInputsExcludeEachOther) {
  TCountingSignalChart chart;
  TSignal s(nullptr);
  TSignalList list(nullptr), other(nullptr);
  list.SetCount(4);
  other.SetCount(4);
  TSignalTeeItem* item = chart.GetSignals()->Add();

  // Inputs with an index: only that entry redraws the item; the list itself does not.
  item->SetInputs(&list);
  item->SetInputsItemIndex(3);
  EXPECT_EQ(RedrawsBy(chart, *list.GetItems(3)), 1);
  EXPECT_EQ(RedrawsBy(chart, *list.GetItems(2)), 0);
  list.NotifyConsumers();  // every entry: only entry 3 reaches the item
  EXPECT_EQ(chart.Draws[0], 1);

  // Input drops Inputs and its index; the entry no longer reaches the item.
  item->SetInput(&s);
  EXPECT_EQ(item->Inputs(), nullptr);
  EXPECT_EQ(item->InputsItemIndex(), -1);
  EXPECT_EQ(RedrawsBy(chart, *list.GetItems(3)), 0);
  EXPECT_EQ(RedrawsBy(chart, s), 1);

  // Inputs drops Input; an index in range links its entry, one out of range is kept unlinked.
  item->SetInputsItemIndex(2);  // stored only: Inputs is nil
  EXPECT_EQ(RedrawsBy(chart, *list.GetItems(2)), 0);
  item->SetInputs(&list);
  EXPECT_EQ(item->Input(), nullptr);
  EXPECT_EQ(RedrawsBy(chart, s), 0);
  EXPECT_EQ(RedrawsBy(chart, *list.GetItems(2)), 1);
  item->SetInput(&s);
  item->SetInputsItemIndex(7);
  item->SetInputs(&list);
  EXPECT_EQ(item->InputsItemIndex(), 7);
  chart.Draws.clear();
  list.NotifyConsumers();
  EXPECT_EQ(chart.Total(), 0);

  // Moving to another list takes the entry link along: the old list's entry is no source.
  item->SetInputsItemIndex(1);
  item->SetInputs(&other);
  EXPECT_EQ(RedrawsBy(chart, *list.GetItems(1)), 0);
  EXPECT_EQ(RedrawsBy(chart, *other.GetItems(1)), 1);

  // The entry itself becoming Input keeps reaching the item.
  item->SetInput(other.GetItems(1));
  EXPECT_EQ(RedrawsBy(chart, *other.GetItems(1)), 1);
}

TEST_F(ChartItems, DestroyedInputsAreForgottenButEntriesChangeNothing) {
  TCountingSignalChart chart;
  TSignalTeeItem* item = chart.GetSignals()->Add();
  {
    TSignal s(nullptr);
    item->SetInput(&s);
  }
  EXPECT_EQ(item->Input(), nullptr);

  auto list = std::make_unique<TSignalList>(nullptr);
  list->SetCount(3);
  item->SetInputs(list.get());
  item->SetInputsItemIndex(1);
  list->Delete(1);  // the entry goes: Inputs and the index stay
  EXPECT_EQ(item->Inputs(), list.get());
  EXPECT_EQ(item->InputsItemIndex(), 1);
  EXPECT_EQ(RedrawsBy(chart, *list->GetItems(1)), 0);  // the entry now at 1 was never linked
  list.reset();
  EXPECT_EQ(item->Inputs(), nullptr);
  EXPECT_EQ(item->InputsItemIndex(), 1);

  // An item freed before its inputs leaves nothing behind in them.
  TSignal s(nullptr);
  TSignalList l2(nullptr);
  l2.SetCount(2);
  item->SetInputs(&l2);
  chart.GetSignals()->Delete(0);
  s.NotifyConsumers();
  l2.GetItems(1)->NotifyConsumers();
  EXPECT_EQ(l2.GetItems(1)->ReferenceList()->GetCount(), 0);
  EXPECT_EQ(l2.ReferenceList()->GetCount(), 0);
}

TEST_F(ChartItems, SeriesByNameAndAssign) {
  TCountingSignalChart chart;
  TSignalTeeItem* item = chart.GetSignals()->Add();
  item->SetSeriesName("Amp");
  EXPECT_EQ(item->Series(), nullptr);
  TLineSeries lower(nullptr), exact(nullptr);
  lower.SetName("amp");
  chart.AddSeries(&lower);
  chart.GetSignals()->RelinkSeries();
  EXPECT_EQ(item->Series(), nullptr);  // names are compared case-sensitively
  exact.SetName("Amp");
  chart.AddSeries(&exact);
  chart.GetSignals()->RelinkSeries();
  EXPECT_EQ(item->Series(), &exact);
  EXPECT_EQ(item->SeriesName(), "Amp");

  // Renaming through the item renames the series; a bad name changes nothing.
  item->SetSeriesName("Phase");
  EXPECT_EQ(exact.Name(), "Phase");
  EXPECT_THROW(item->SetSeriesName("no name"), Exception);
  EXPECT_EQ(item->SeriesName(), "Phase");

  // Assign copies index, series and caption, not the inputs.
  TSignal s(nullptr);
  item->SetInput(&s);
  item->SetCaption("Left");
  item->SetInputsItemIndex(2);
  TSignalTeeItem* copy = chart.GetSignals()->Add();
  copy->Assign(item);
  EXPECT_EQ(copy->Series(), &exact);
  EXPECT_EQ(copy->Caption(), "Left");
  EXPECT_EQ(copy->InputsItemIndex(), 2);
  EXPECT_EQ(copy->Input(), nullptr);
  EXPECT_THROW(copy->Assign(nullptr), EConvertError);
}

TEST_F(ChartItems, MadeOnlyInTheirOwnCollectionsAndFrozenByTheLock) {
  TSignalChart sigChart(nullptr);
  TSpectrumChart spectra(nullptr);
  try {
    TSignalTeeItem wrong(spectra.GetSpectrums());
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "not (Collection is TSignalTeeCollection)!");
  }
  try {
    TSpectrumTeeItem wrong(nullptr);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Collection = nil!");
  }
  EXPECT_EQ(sigChart.GetSignals()->Count(), 0);
  EXPECT_EQ(spectra.GetSpectrums()->Count(), 0);

  TSignal s(nullptr);
  TSignalList list(nullptr);
  TSignalTeeItem* item = sigChart.GetSignals()->Add();
  sigChart.GetSignals()->SetLocked(true);
  item->SetInput(&s);
  item->SetInputs(&list);
  EXPECT_EQ(item->Input(), nullptr);
  EXPECT_EQ(item->Inputs(), nullptr);
  sigChart.GetSignals()->SetLocked(false);
  item->SetInput(&s);
  EXPECT_EQ(item->GetInput(), &s);
}

class AnalysisCharts : public VisualTest {};

TEST_F(AnalysisCharts, AnalyzerUpdateRedrawsItsSpectrum) {
  TSineSpectrum sine(1, 100);
  TSpectrumAnalyzer& analyzer = sine.Analyzer;

  TSpectrumChart chart(nullptr);
  chart.resize(400, 300);
  TLineSeries series(nullptr);
  chart.AddSeries(&series);
  chart.GetSpectrums()->Add()->SetInput(&analyzer);
  analyzer.Update();
  // The first redraw bound the item to series 0 and drew the amplitudes against frequency.
  ASSERT_EQ(series.Count(), analyzer.Amplt()->Length());
  for (int i = 0; i < series.Count(); ++i) {
    ASSERT_EQ(series.YValues()[i], analyzer.Amplt()->Values()[i]) << i;
    ASSERT_NEAR(series.XValues()[i], analyzer.StartFrequency() + i * analyzer.HzRes(), 1e-9) << i;
  }
}

TEST_F(AnalysisCharts, SpectrumItemsBindSeriesByIndexAndFollowSpectrumPart) {
  TSpectrum a(nullptr), b(nullptr);
  for (TSpectrum* s : {&a, &b}) {
    s->SetLength(8);
    for (int i = 0; i < 8; ++i) {
      s->Amplt()->Values()[i] = static_cast<TSample>(i + (s == &b ? 100 : 0));
      s->Phase()->Values()[i] = static_cast<TSample>(-i);
    }
  }
  TSpectrumChart chart(nullptr);
  TLineSeries s0(nullptr), s1(nullptr);
  chart.AddSeries(&s0);
  chart.AddSeries(&s1);
  chart.GetSpectrums()->Add()->SetInput(&a);
  chart.GetSpectrums()->Add()->SetInput(&b);
  int modes = 0;
  chart.OnSpectrumMode = [&](TObject* Sender) {
    EXPECT_EQ(Sender, static_cast<TObject*>(&chart));
    ++modes;
  };
  b.NotifyConsumers();
  a.NotifyConsumers();
  EXPECT_EQ(chart.GetSpectrums()->GetItem(0)->Series(), &s0);
  EXPECT_EQ(chart.GetSpectrums()->GetItem(1)->Series(), &s1);
  EXPECT_EQ(s1.YValues()[3], 103);

  struct TStep {
    TSpectrumPart Part;
    int Modes;
    double Y3;  // series 0 at bin 3 afterwards
  } steps[] = {{sppPhase, 1, -3}, {sppPhase, 1, -3}, {sppAmplt, 2, 3}};
  for (const TStep& st : steps) {
    chart.SetSpectrumPart(st.Part);
    EXPECT_EQ(modes, st.Modes);
    EXPECT_EQ(s0.YValues()[3], st.Y3);
  }
  EXPECT_EQ(chart.SpectrumPart(), sppAmplt);

  // A freed series leaves its item; the next redraw binds it again by index.
  {
    TLineSeries gone(nullptr);
    chart.GetSpectrums()->GetItem(1)->SetSeries(&gone);
    chart.AddSeries(&gone);
  }
  EXPECT_EQ(chart.GetSpectrums()->GetItem(1)->Series(), nullptr);
  b.NotifyConsumers();
  EXPECT_EQ(chart.GetSpectrums()->GetItem(1)->Series(), &s1);

  // A signal chart does not bind by index.
  TSignalChart sigChart(nullptr);
  TLineSeries t0(nullptr);
  sigChart.AddSeries(&t0);
  TSignal sig(nullptr);
  sigChart.GetSignals()->Add()->SetInput(&sig);
  sig.NotifyConsumers();
  EXPECT_EQ(sigChart.GetSignals()->GetItem(0)->Series(), nullptr);
  EXPECT_EQ(t0.Count(), 0);
}

TEST_F(AnalysisCharts, UpdateItemsRedrawsAfterAutomaticUpdateIsOff) {
  TCountingSignalChart chart;
  TLineSeries s0(nullptr), s1(nullptr);
  chart.AddSeries(&s0);
  chart.AddSeries(&s1);
  TSignal a(nullptr), b(nullptr);
  SetValues(a, {1, 2, 3});
  SetValues(b, {4, 5});
  for (auto [sig, series] : {std::pair{&a, &s0}, std::pair{&b, &s1}}) {
    TSignalTeeItem* item = chart.GetSignals()->Add();
    item->SetInput(sig);
    item->SetSeries(series);
  }
  chart.SetAutoAnalysisUpdate(false);
  for (int k = 0; k < 3; ++k) {
    a.NotifyConsumers();
    b.NotifyConsumers();
  }
  EXPECT_EQ(chart.Total(), 0);
  EXPECT_EQ(s0.Count(), 0);
  chart.UpdateItems();
  EXPECT_EQ(chart.Draws, (std::map<int, int>{{0, 1}, {1, 1}}));
  EXPECT_EQ(s0.Count(), 3);
  EXPECT_EQ(s1.Count(), 2);
  chart.SetAutoAnalysisUpdate(true);
  SetValues(a, {7});
  a.NotifyConsumers();
  EXPECT_EQ(s0.Count(), 1);
}

TEST_F(AnalysisCharts, ANotificationFromAWorkerIsRedrawnOnTheChartsThread) {
  TSignal a(nullptr);
  SetValues(a, {1, 2, 3});
  TLineSeries s0(nullptr);
  const int before = TAnalysisChart::ForeignThreadNotifications();
  {
    TCountingSignalChart chart;
    chart.AddSeries(&s0);
    TSignalTeeItem* item = chart.GetSignals()->Add();
    item->SetInput(&a);
    item->SetSeries(&s0);
    std::thread worker([&] { a.NotifyConsumers(); });
    worker.join();
    EXPECT_EQ(TAnalysisChart::ForeignThreadNotifications(), before + 1) << "the fault is counted";
    EXPECT_EQ(chart.Total(), 0) << "nothing drawn on the worker";
    EXPECT_EQ(s0.Count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart.Total() > 0; }, 60000));
    EXPECT_EQ(chart.Draws, (std::map<int, int>{{0, 1}}));
    EXPECT_EQ(chart.DrawThread, std::this_thread::get_id()) << "drawn on the chart's thread";
    EXPECT_EQ(s0.Count(), 3);
    // A chart that goes before its queued redraw runs drops it.
    std::thread late([&] { a.NotifyConsumers(); });
    late.join();
    chart.RemoveSeries(&s0);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(TAnalysisChart::ForeignThreadNotifications(), before + 2);
  a.NotifyConsumers();  // on this thread: no chart left to notify, nothing counted
  EXPECT_EQ(TAnalysisChart::ForeignThreadNotifications(), before + 2);
}

TEST_F(AnalysisCharts, ComplexSignalPartsCaptionsAndMissingSources) {
  TSignalChart chart(nullptr);
  TLineSeries series(nullptr);
  series.SetTitle("as designed");
  chart.AddSeries(&series);
  TSignal sig(nullptr);
  TVec x;
  x.Size(3, true);
  x.CValues()[0] = {3, 4};
  x.CValues()[1] = {-5, 12};
  x.CValues()[2] = {0, -2};
  sig.SetData(&x);
  sig.SetSamplingFrequency(4);
  sig.SetStartTime(1);
  TSignalTeeItem* item = chart.GetSignals()->Add();
  item->SetInput(&sig);
  item->SetSeries(&series);
  EXPECT_TRUE(chart.HasComplexInput());
  struct TCase {
    TComplexSignalPart Part;
    std::vector<double> Y;
  } cases[] = {{cspReal, {3, -5, 0}}, {cspImaginary, {4, 12, -2}}, {cspMagnitude, {5, 13, 2}}};
  for (const TCase& c : cases) {
    chart.SetComplexSignalPart(c.Part);
    sig.NotifyConsumers();
    ASSERT_EQ(series.Count(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(series.YValues()[i], c.Y[static_cast<size_t>(i)]) << i;
      EXPECT_EQ(series.XValues()[i], 1 + i * 0.25) << i;  // start time + i·Dt
    }
  }
  EXPECT_EQ(series.Title(), "as designed");
  item->SetCaption("Channel 1");
  sig.NotifyConsumers();
  EXPECT_EQ(series.Title(), "Channel 1");

  // A real signal draws its data whatever the part; an item without source keeps the points.
  SetValues(sig, {-1, 2});
  EXPECT_FALSE(chart.HasComplexInput());
  sig.NotifyConsumers();
  EXPECT_EQ(series.YValues()[0], -1);
  TSignalList list(nullptr);
  list.SetCount(1);
  item->SetInputs(&list);
  item->SetInputsItemIndex(5);
  chart.UpdateItems();
  EXPECT_EQ(series.Count(), 2);

  TAnalysisChart base(nullptr);
  EXPECT_THROW(base.ItemCount(), EAbstractError);
  base.UpdateItems();  // no items: nothing to do
}

}  // namespace
}  // namespace kalvo::testing
