/*
 * Writes charts to streams and replaces a chart's state from one, guarding the chart against a
 * stream that fails part way. SaveChartToStream and LoadChartFromStream do the plain write and
 * read; the list functions go through ReplaceChart. Where the chart's class can make a spare, the
 * stream is first read into the spare and the real chart changes only afterwards. Otherwise
 * ReplaceChart keeps a backup in memory and loads that on failure. An entry may thus be read
 * twice, so it is rewound before each pass.
 */
#include "visual/chart/ChartStream.h"

#include <algorithm>
#include <memory>

#include "platform/rtl/ComponentStream.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/tools/MarkTools.h"

namespace kalvo {

void SaveChartToStream(TComponent* Chart, TStream& Stream, bool Flag) {
  const bool designing = Chart->ComponentState().Contains(csDesigning);
  const std::string name = Chart->Name();
  // The name is blanked on the live chart itself, so both the normal and the throwing path have to
  // put it back.
  if (!designing) Chart->SetName("");
  try {
    const uint8_t flag = Flag ? 1 : 0;
    Stream.WriteBuffer(&flag, 1);
    WriteComponent(Stream, Chart);
  } catch (...) {
    if (!designing) Chart->SetName(name);
    throw;
  }
  if (!designing) Chart->SetName(name);
}

void LoadChartFromStream(TChart*& Chart, TStream& Stream) {
  const std::string name = Chart->Name();
  const QRect geometry = Chart->geometry();
  Chart->setUpdatesEnabled(false);
  auto restore = [&] {
    // A chart that had no name keeps whatever name the stream gave it.
    if (!name.empty() && Chart->Name() != name) Chart->SetName(name);
    Chart->setGeometry(geometry);
    Chart->setUpdatesEnabled(true);
    Chart->Invalidate();
  };
  try {
    Chart->FreeAllSeries();
    Chart->ClearTools();
    // Must come before the read: a property the stream does not mention then ends at its default,
    // not at its old value.
    ResetPropertiesToDefaults(*Chart);
    uint8_t flag = 0;
    Stream.ReadBuffer(&flag, 1);
    ReadComponent(Stream, Chart);
  } catch (...) {
    // Only name, geometry and repainting come back here. The chart may be left empty or half read;
    // ReplaceChart handles that.
    restore();
    throw;
  }
  restore();
}

}  // namespace kalvo

// ---------------------------------------------------------------------------------------------
// TChartStreamList

namespace kalvo {

namespace {

// Reads Stream from its start into a spare chart of Chart's class, so that a stream the chart
// cannot take is refused before the chart changes. EReadError names the chart. False when the
// class makes no spare (the load then keeps a copy of the chart to go back to).
bool CheckChartStream(const TChart& Chart, const std::string& Name, TStream& Stream) {
  if (!Chart.ClassType().CanCreateComponent()) return false;
  // Created without an owner, so the unique_ptr alone frees the spare, also when the read throws.
  std::unique_ptr<TComponent> spare(Chart.ClassType().CreateComponent(nullptr));
  TChart* trial = dynamic_cast<TChart*>(spare.get());
  try {
    Stream.SetPosition(0);
    LoadChartFromStream(trial, Stream);
  } catch (const Exception& e) {
    Stream.SetPosition(0);
    throw EReadError("Chart " + Name + " cannot be restored: " + e.Message());
  }
  Stream.SetPosition(0);
  return true;
}

// Title cleared, then the chart's state replaced by Stream's. Unchecked, a failure puts back the
// state the chart had.
void ReplaceChart(TChart*& Chart, const std::string& Name, TStream& Stream, bool Checked) {
  TMemoryStream backup;
  if (!Checked) SaveChartToStream(Chart, backup, false);
  try {
    Chart->SetTitle("");
    Stream.SetPosition(0);
    LoadChartFromStream(Chart, Stream);
  } catch (const Exception& e) {
    Stream.SetPosition(0);
    // A checked load made no backup, so there is nothing to go back to and the error passes on
    // unchanged.
    if (Checked) throw;
    backup.SetPosition(0);
    LoadChartFromStream(Chart, backup);
    throw EReadError("Chart " + Name + " cannot be restored: " + e.Message());
  }
  Stream.SetPosition(0);
}

std::string ChartLabel(const TChart& Chart, const std::string& Entry) {
  return Chart.Name().empty() ? Entry : Chart.Name();
}

void RelinkItems(TChart& Chart) {
  if (auto* s = dynamic_cast<TSignalChart*>(&Chart)) s->GetSignals()->RelinkSeries();
  if (auto* s = dynamic_cast<TSpectrumChart*>(&Chart)) s->GetSpectrums()->RelinkSeries();
}

}  // namespace

void TChartStreamList::SaveChart(int Index, TComponent* Chart) {
  TMemoryStream* stream = GetStream(Index);
  stream->SetPosition(0);
  SaveChartToStream(Chart, *stream, false);
  stream->SetPosition(0);
}

void TChartStreamList::LoadChart(int Index, TChart*& Chart) {
  TMemoryStream* stream = GetStream(Index);
  const std::string label = ChartLabel(*Chart, Strings(Index));
  // The check runs as an argument, so a bad entry has already thrown before ReplaceChart touches
  // the chart.
  ReplaceChart(Chart, label, *stream, CheckChartStream(*Chart, label, *stream));
}

void SaveChartsToStream(const std::vector<TChart*>& Charts, TStream& Stream) {
  TChartStreamList list;
  for (TChart* chart : Charts) {
    if (!chart) continue;
    const int index = list.Add(chart->Name());
    if (dynamic_cast<TAnalysisChart*>(chart)) {
      // This changes the chart on screen too, not just what is saved: its marks stay cleared and
      // its cursor tools inactive afterwards.
      ClearCursorToolMarks(*chart);
      DeactivateCursorTools(*chart);
    }
    list.SaveChart(index, chart);
  }
  list.SaveToStream(Stream);
}

void LoadChartsFromStream(const std::vector<TChart*>& Charts, TStream& Stream) {
  TChartStreamList list;
  list.LoadFromStream(Stream);
  // With 3 charts and 5 entries n is 3; with 3 charts and 2 entries it is 2 and the third chart is
  // not touched.
  const int n = std::min(list.Count(), static_cast<int>(Charts.size()));
  std::vector<bool> checked(static_cast<size_t>(n), false);
  for (int i = 0; i < n; ++i)
    if (Charts[i]) checked[size_t(i)] = CheckChartStream(*Charts[i], ChartLabel(*Charts[i], list.Strings(i)), *list.GetStream(i));
  for (int i = 0; i < n; ++i) {
    // A local copy of the pointer, since ReplaceChart takes it by non-const reference and Charts
    // is const.
    TChart* chart = Charts[i];
    if (!chart) continue;
    ReplaceChart(chart, ChartLabel(*chart, list.Strings(i)), *list.GetStream(i), checked[size_t(i)]);
    RelinkItems(*chart);
  }
}

}  // namespace kalvo
