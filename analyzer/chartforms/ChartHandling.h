// The charts of one chart form with a shown flag per chart and slot, and the chart-state record
// in which both programs' settings files keep them.
//
// Chart-state record (little-endian):
//   int32 N                the chart count
//   int32 M                the slot count
//   N x M bytes            the flags row by row, chart 0 first (1 shown, 0 hidden)
//   int32 L, L bytes       the names of the assigned charts, each followed by CR LF
//   per chart: int32 S and S bytes   its entry: one byte 0, then the chart's component stream
//                          written with an empty Name
// The part from L on is the stream form of a string stream list whose entry k holds chart k.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Classes.h"

namespace kalvo {

class TChart;

/// Flags beyond this many slots per chart are refused as damage (the programs use 32 and 2).
constexpr int32_t MaxChartStateSlots = 4096;

/// The charts of a form (not owned) and, per chart, one shown flag per slot.
class TChartHandling : public TObject {
  KALVO_CLASS(TChartHandling, TObject)

  /// N empty flag rows and N unassigned charts.
  explicit TChartHandling(int32_t N);

  int32_t ChartCount() const { return FChartCount; }
  int32_t SlotCount() const { return FSlotCount; }
  /// Nothing when M equals SlotCount; else every row becomes M flags, all shown.
  void SetSlotCount(int32_t M);
  void SetChart(int Index, TChart* Chart) { FCharts.at(static_cast<size_t>(Index)) = Chart; }
  TChart* GetChart(int Index) const { return FCharts.at(static_cast<size_t>(Index)); }
  /// Unchecked: ChartIndex below ChartCount, SlotIndex below SlotCount.
  bool GetSlotShown(int ChartIndex, int SlotIndex) const {
    return FShown[static_cast<size_t>(ChartIndex)][static_cast<size_t>(SlotIndex)];
  }
  void SetSlotShown(int ChartIndex, int SlotIndex, bool Shown) {
    FShown[static_cast<size_t>(ChartIndex)][static_cast<size_t>(SlotIndex)] = Shown;
  }

  /// Writes the record. Cursor marks of the signal and spectrum charts are cleared and their
  /// cursors turned off first, so that no preview or cursor-mode axis setting is stored.
  void SaveToStream(TStream& Stream);
  /// Reads a record. The whole record is checked before anything changes: a record of another
  /// chart count, a truncated or oversized one, or a chart that does not read back raises
  /// EReadError and leaves the flags and the charts as they were. Items find their series again
  /// by name after the charts were read.
  void LoadFromStream(TStream& Stream);

private:
  int32_t FChartCount;
  int32_t FSlotCount = 0;
  std::vector<std::vector<bool>> FShown;
  std::vector<TChart*> FCharts;
};

/// Writes Chart as a chart-state record of one chart (the analyzer's navigation chart).
void SaveNavigationChart(TChart* Chart, TStream& Stream);
/// Reads a record of SaveNavigationChart into Chart.
void LoadNavigationChart(TChart* Chart, TStream& Stream);

}  // namespace kalvo
