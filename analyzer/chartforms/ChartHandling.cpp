/*
 * Writes a form's charts and slot flags as one record and reads them back in two passes. Saving
 * puts the two counts first, then the flags, then a list with one named stream per assigned chart;
 * unassigned charts get no entry. Loading checks the counts, the flags and the number of stored
 * charts, tries each entry on a throwaway chart, and only then changes the flags and the real
 * charts. Entries are matched to charts by position and not by name, so a form must assign its
 * charts in the same order for both.
 */
#include "analyzer/chartforms/ChartHandling.h"

#include <memory>
#include <string>

#include "signal/tools/StreamTemplates.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/ChartStream.h"
#include "visual/chart/tools/MarkTools.h"

namespace kalvo {

namespace {

[[noreturn]] void Damaged(const std::string& What) { throw EReadError("The chart state is damaged: " + What + "."); }

// A short read counts as damage; What completes the message, as in "The chart state is damaged: it
// ends before its chart count."
int32_t ReadInt(TStream& Stream, const char* What) {
  int32_t v = 0;
  if (Stream.Read(&v, 4) != 4) Damaged(std::string("it ends before ") + What);
  return v;
}

// A chart of Chart's kind that belongs to nobody: a record is read into one of these first, so
// that a chart which does not read back is found before any real chart changed.
std::unique_ptr<TChart> ScratchChartLike(const TChart& Chart) {
  if (dynamic_cast<const TSpectrumChart*>(&Chart)) return std::make_unique<TSpectrumChart>(nullptr);
  if (dynamic_cast<const TSignalChart*>(&Chart)) return std::make_unique<TSignalChart>(nullptr);
  return std::make_unique<TChart>(nullptr);
}

// Rewinds on both sides because loading reads an entry twice, first into the scratch chart and
// then into the real one.
void LoadEntry(TChart*& Chart, TMemoryStream& Entry) {
  Entry.SetPosition(0);
  LoadChartFromStream(Chart, Entry);
  Entry.SetPosition(0);
}

}  // namespace

TChartHandling::TChartHandling(int32_t N)
    : FChartCount(N), FShown(static_cast<size_t>(N)), FCharts(static_cast<size_t>(N), nullptr) {}

void TChartHandling::SetSlotCount(int32_t M) {
  if (M == FSlotCount) return;
  FSlotCount = M;
  for (auto& row : FShown) row.assign(static_cast<size_t>(M), true);
}

void TChartHandling::SaveToStream(TStream& Stream) {
  Stream.WriteBuffer(&FChartCount, 4);
  Stream.WriteBuffer(&FSlotCount, 4);
  std::vector<uint8_t> row;
  for (const auto& flags : FShown) {
    // A vector of bool has no byte array to hand to the stream, so the flags are copied into bytes
    // of 0 or 1 first.
    row.assign(flags.begin(), flags.end());
    if (!row.empty()) Stream.WriteBuffer(row.data(), static_cast<int64_t>(row.size()));
  }
  TStringStreamList list;
  for (TChart* chart : FCharts) {
    if (!chart) continue;
    const int k = list.Add(chart->Name());
    if (dynamic_cast<TAnalysisChart*>(chart)) {
      ClearCursorToolMarks(*chart);
      DeactivateCursorTools(*chart);
    }
    TMemoryStream* entry = list.GetStream(k);
    SaveChartToStream(chart, *entry, false);
    entry->SetPosition(0);
  }
  list.SaveToStream(Stream);
}

void TChartHandling::LoadFromStream(TStream& Stream) {
  const int32_t n = ReadInt(Stream, "its chart count");
  if (n != FChartCount)
    Damaged("it holds " + std::to_string(n) + " charts where this window has " + std::to_string(FChartCount));
  const int32_t m = ReadInt(Stream, "its slot count");
  // Must come before the buffer of n times m bytes is made, or a garbled count could ask for a
  // huge one.
  if (m < 0 || m > MaxChartStateSlots) Damaged("its slot count " + std::to_string(m) + " is impossible");
  std::vector<uint8_t> flags(static_cast<size_t>(n) * static_cast<size_t>(m));
  if (!flags.empty() && Stream.Read(flags.data(), static_cast<int64_t>(flags.size())) != static_cast<int64_t>(flags.size()))
    Damaged("it ends inside the slot flags");
  TStringStreamList list;
  list.LoadFromStream(Stream);  // EReadError on damage
  std::vector<TChart*> assigned;
  for (TChart* chart : FCharts)
    if (chart) assigned.push_back(chart);
  // Saving skips null charts, so a form of three charts with one unassigned expects two entries.
  if (list.Count() != static_cast<int>(assigned.size()))
    Damaged("it holds " + std::to_string(list.Count()) + " stored charts where this window has " +
            std::to_string(assigned.size()));
  // Every stored chart is read into a scratch chart first: nothing changes unless all read back.
  for (size_t k = 0; k < assigned.size(); ++k) {
    std::unique_ptr<TChart> scratch = ScratchChartLike(*assigned[k]);
    TChart* p = scratch.get();
    try {
      LoadEntry(p, *list.GetStream(static_cast<int>(k)));
    } catch (const Exception& e) {
      Damaged("chart " + list.Strings(static_cast<int>(k)) + " does not read back (" + e.Message() + ")");
    }
  }

  FSlotCount = -1;  // every row is reset to shown, then overwritten by the stored flags
  SetSlotCount(m);
  // Flags lie row by row: with m = 3, slot 2 of chart 1 is byte 1 * 3 + 2 = 5. A nonzero byte
  // counts as shown.
  for (size_t i = 0; i < FShown.size(); ++i)
    for (size_t j = 0; j < static_cast<size_t>(m); ++j) FShown[i][j] = flags[i * static_cast<size_t>(m) + j] != 0;
  for (size_t k = 0; k < assigned.size(); ++k) {
    TChart* chart = assigned[k];
    LoadEntry(chart, *list.GetStream(static_cast<int>(k)));
    if (auto* signal = dynamic_cast<TSignalChart*>(chart)) signal->GetSignals()->RelinkSeries();
    else if (auto* spectrum = dynamic_cast<TSpectrumChart*>(chart)) spectrum->GetSpectrums()->RelinkSeries();
  }
}

// The temporary has no slots, so its record holds N = 1, M = 0 and no flag bytes.
void SaveNavigationChart(TChart* Chart, TStream& Stream) {
  TChartHandling h(1);
  h.SetChart(0, Chart);
  h.SaveToStream(Stream);
}

void LoadNavigationChart(TChart* Chart, TStream& Stream) {
  TChartHandling h(1);
  h.SetChart(0, Chart);
  h.LoadFromStream(Stream);
}

}  // namespace kalvo
