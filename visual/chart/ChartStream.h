// One chart's saved state: a flag byte, then the chart's component stream (its properties, axes,
// item collections, series with their data, and tools) written with an empty Name; and the list
// that keeps a set of such charts as named entries of a settings file.
//
// Chart stream list (TStringStreamList layout, little-endian):
//   int32 L, L bytes        the entry names (the charts' names), each followed by CR LF
//   then per entry, in list order:
//     int32 N               the size of the entry's chart stream
//     N bytes               the chart stream: 1 flag byte (0), then "TPF0" and the chart
// A list without entries is the int32 0 alone.
#pragma once

#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Components.h"
#include "signal/tools/StreamTemplates.h"

namespace kalvo {

class TChart;

/// Writes the flag byte and Chart's component stream; Chart's Name is left out of the stream
/// (unless the chart is being designed) and kept.
void SaveChartToStream(TComponent* Chart, TStream& Stream, bool Flag);
/// Replaces Chart's series, tools and properties by a stream of SaveChartToStream (the flag is
/// read and ignored); the chart keeps its Name and geometry. Errors of the stream reader pass
/// through, with the chart repainting again.
void LoadChartFromStream(TChart*& Chart, TStream& Stream);

/// Whole charts kept as named entries, one chart stream each.
class TChartStreamList : public TStringStreamList {
  KALVO_CLASS(TChartStreamList, TStringStreamList)

  TChartStreamList() = default;

  /// Writes Chart into entry Index's stream from its start (the stream is not cut, so a shorter
  /// chart leaves the old tail behind it, which reading never reaches) and rewinds it.
  /// EListError when Index addresses no entry.
  void SaveChart(int Index, TComponent* Chart);
  /// Gives Chart the state held in entry Index: its title is cleared, then its series, tools and
  /// properties are replaced; Name, Align and geometry stay. The entry is read into a spare chart
  /// of Chart's class first (a class the registry cannot make goes back to a copy of its state
  /// instead): a damaged entry, or one written by a newer layout (an unknown property or class),
  /// raises EReadError "Chart X cannot be restored: reason" and leaves Chart as it was.
  /// EListError when Index addresses no entry.
  void LoadChart(int Index, TChart*& Chart);
};

/// Saves a set of charts the way the programs keep them: one entry per chart named after it, in
/// order, the cursor tools of signal and spectrum charts cleared of their marks and deactivated
/// first; then the list.
void SaveChartsToStream(const std::vector<TChart*>& Charts, TStream& Stream);
/// Reads a list written by SaveChartsToStream and gives chart i (when it exists) entry i; the
/// connector items of signal and spectrum charts find their series again by name. Every entry is
/// checked before any chart changes: a damaged list or entry raises EReadError and leaves every
/// chart as it was. Entries beyond the charts are ignored; charts beyond the entries stay.
void LoadChartsFromStream(const std::vector<TChart*>& Charts, TStream& Stream);

}  // namespace kalvo
