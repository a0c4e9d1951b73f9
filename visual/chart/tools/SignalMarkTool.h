// Signal mark tool: marks the maximum or minimum near the mouse, a zero crossing or the sample
// under the mouse of a time signal shown in a signal chart.
#pragma once

#include "visual/chart/tools/MarkTools.h"

namespace kalvo {

KALVO_ENUM(TSignalMarkMode, tmMaximum, tmMinimum, tmZeroCrossing, tmFreeStyle)

class TSignalMarkTool : public TCursorMarkTool {
  KALVO_CLASS(TSignalMarkTool, TCursorMarkTool)

  explicit TSignalMarkTool(TComponent* AOwner) : TCursorMarkTool(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TSignalMarkTool>& P);
  static const char* Description() { return "Signal mark cursor"; }
  static const char* EditorClassName() { return "TSignalMarkToolEditor"; }
  std::string GetEditorClassName() const override { return EditorClassName(); }

  /// Only a signal chart (or nil); EKalvoException "TSignalChart type required!" otherwise.
  void SetParentComponent(TComponent* Value) override;
  void SetSignalChart(TSignalChart* Value) { SetParentChart(Value); }
  /// The source of the first chart item showing Series; nil when there is none.
  TSignal* GetSignal() const;

  TSignalMarkMode MarkMode() const { return FMarkMode; }
  void SetMarkMode(TSignalMarkMode Value) { FMarkMode = Value; }
  const std::string& AmpltFormat() const { return FAmpltFormat; }
  void SetAmpltFormat(const std::string& Value);
  const std::string& TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(const std::string& Value);

  void ClearMarks() override;
  int MarkCount() const override;
  /// The signal's marks, sorted by time, into the mark series.
  void ShowMarks(TSignal& Signal);
  /// Sample K of the signal; of a complex signal the part the chart shows.
  double ValueAt(const TSignal& Signal, int K) const;
  /// Index of the largest (smallest) sample near K: the neighbouring local extremum, or the
  /// extreme of a window of one and a half pixels' worth of samples on either side.
  int FindMaximumNear(const TSignal& Signal, int K) const;
  int FindMinimumNear(const TSignal& Signal, int K) const;

protected:
  void MouseMove(const TChartMouse& Mouse) override;
  void MouseUp(const TChartMouse& Mouse) override;
  void GetMarkText(int ValueIndex, std::string& Text) override;
  void BeforeDraw() override;

private:
  void UpdatePreview(TSignal& Signal);
  int FindExtremumNear(const TSignal& Signal, int K, bool Maximum) const;
  /// The chosen part of the signal's data (real data as they are).
  void RealData(const TSignal& Signal, TVec& Dst) const;

  TSignalMarkMode FMarkMode = tmMaximum;
  std::string FAmpltFormat = "0.00#", FTimeFormat = "0.00#";
};

}  // namespace kalvo
