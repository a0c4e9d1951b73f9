// Mark tools: the user marks peaks of a spectrum (or extrema of a signal) with the mouse. The
// marks belong to the component's mark list; the tool shows them in a mark series of the chart.
// While the cursor is active every mouse movement previews what a click would mark (drawn in the
// chart's overlay, so hovering never redraws the data), a click commits it and a double click
// clears all marks.
#pragma once

#include <string>
#include <vector>

#include "signal/tools/FrequencyDomain.h"
#include "signal/tools/Signal.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/ChartTool.h"

namespace kalvo {

/// Base of the mark tools: the mark series, the marks shown in it, the mark under the cursor,
/// cursor activation with its axis settings, the axis-title room for two label lines, and the
/// mouse dispatch (a click counts only when released at the pixel of its press).
class TCursorMarkTool : public TChartTool {
  KALVO_CLASS(TCursorMarkTool, TChartTool)

  explicit TCursorMarkTool(TComponent* AOwner);
  ~TCursorMarkTool() override;
  static void DeclareProperties(TPropertyBuilder<TCursorMarkTool>& P);

  /// The series whose data are marked.
  TChartSeries* Series() const { return FSeries; }
  void SetSeries(TChartSeries* Value);
  /// The series that shows the marks (its mark texts come from the tool).
  TChartSeries* MarkSeries() const { return FMarkSeries; }
  virtual void SetMarkSeries(TChartSeries* Value);
  bool CursorActive() const { return FCursorActive; }
  void SetCursorActive(bool Value);
  bool DoubleClickClear() const { return FDoubleClickClear; }
  void SetDoubleClickClear(bool Value) { FDoubleClickClear = Value; }

  /// Empties the mark series and the shown marks; the axis title loses its room for labels.
  virtual void ClearMarks();
  /// Marks of the component (0 in the base).
  virtual int MarkCount() const { return 0; }
  /// Copies of the marks in the mark series, point i = mark i.
  const TMarkList& ShownMarks() const { return FShownMarks; }
  /// The mark under the cursor (made by a movement, committed by a click).
  const TMarkRecord& CurrentMark() const { return FCurrent; }

  /// A point previewed under the cursor, drawn in the overlay.
  struct TPreviewPoint {
    double X = 0, Y = 0;
    std::string Label, Text;
  };
  const std::vector<TPreviewPoint>& Preview() const { return FPreview; }

  void ChartBeforeLayout() override;
  void ChartDrawOverlay(QPainter& Canvas, const TChartGeometry& Geometry) override;
  /// The marks are drawn by the mark series, the preview in the overlay (the spectrum tool's
  /// after-draw hook only follows the visible band).
  bool DrawsContent() const override { return false; }
  bool ChartMouse(const TChartMouse& Mouse) override;

protected:
  virtual void MouseDown(const TChartMouse& Mouse);
  virtual void MouseMove(const TChartMouse& Mouse) = 0;
  virtual void MouseUp(const TChartMouse& Mouse) = 0;
  /// Text beside mark series point ValueIndex (Text holds the series' label on entry).
  virtual void GetMarkText(int ValueIndex, std::string& Text) = 0;
  /// Before the chart is laid out, after the mark series was placed: rebuild what is shown.
  virtual void BeforeDraw() {}
  void Notification(TComponent* AComponent, TOperation Operation) override;

  /// Adds (X, Y) with Label to the mark series unless either is NaN or infinite; false then.
  bool AddMarkPoint(double X, double Y, const std::string& Label);
  /// The axis title of the marked series' horizontal axis gets (Marks) or loses a leading line
  /// break, which makes room for the second line of labels.
  void ApplyTitlePrefix(bool Marks);
  /// Label of mark Index: its text, on the second line for odd indexes.
  static std::string TwoLineLabel(int Index, const std::string& Text);
  /// Replaces the preview and asks for the overlay to be repainted where it was and is.
  void SetPreview(std::vector<TPreviewPoint> Points);
  /// The value of the marked series' horizontal axis at the last mouse position; false without
  /// one.
  bool MouseValue(double& X) const;
  /// Pixel of the last press (the press and release of a click meet there).
  QPoint PressAt() const { return FPressAt; }
  bool HasMouse() const { return FHasMouse; }
  /// The mouse at X, Y (pixels) for the previews made before drawing.
  void SetMouseAt(int X, int Y) {
    FMouseAt = QPoint(X, Y);
    FHasMouse = true;
  }

  /// True when the mark series already shows Marks; otherwise remembers them as shown (the
  /// caller then fills the series). Runs before every paint, so unchanged marks cost nothing.
  bool AlreadyShown(const TMarkList& Marks);

  TMarkList FShownMarks;
  TMarkRecord FCurrent;
  // The component's marks as the mark series shows them (valid: the series holds them).
  TMarkList FShownSource;
  bool FShownValid = false;

private:
  void SaveAxes();
  void RestoreAxes();
  QRect PreviewRect() const;

  TChartSeries* FSeries = nullptr;
  TChartSeries* FMarkSeries = nullptr;
  bool FCursorActive = true;
  bool FDoubleClickClear = true;
  QPoint FPressAt{-1, -1};
  QPoint FMouseAt;
  bool FHasMouse = false;
  // Bottom label separation, bottom grid, left grid, bottom minor ticks before the cursor was
  // activated (−1 unsaved).
  int FSavedSeparation = -1, FSavedBottomGrid = -1, FSavedLeftGrid = -1, FSavedMinorTicks = -1;
  std::vector<TPreviewPoint> FPreview;
};

KALVO_ENUM(TSpectrumMarkMode, mmSingle, mmHarmonic, mmSideBand, mmModes, mmFreeStyle)
KALVO_ENUM(TSpectrumMarkType, mtAmplt, mtPhase, mtAmpltPhase)

/// Marks peaks, harmonic series, side bands and modes of the spectrum shown in a spectrum chart.
class TSpectrumMarkTool : public TCursorMarkTool {
  KALVO_CLASS(TSpectrumMarkTool, TCursorMarkTool)

  explicit TSpectrumMarkTool(TComponent* AOwner);
  ~TSpectrumMarkTool() override;
  static void DeclareProperties(TPropertyBuilder<TSpectrumMarkTool>& P);
  static const char* Description() { return "Spectrum mark cursor"; }
  static const char* EditorClassName() { return "TSpectrumMarkToolEditor"; }
  std::string GetEditorClassName() const override { return EditorClassName(); }

  /// Only a spectrum chart (or nil); Exception "TSpectrumChart type required!" otherwise.
  void SetParentComponent(TComponent* Value) override;
  void SetSpectrumChart(TSpectrumChart* Value) { SetParentChart(Value); }

  /// The source of the first chart item showing Series; nil when there is none.
  TSpectrum* GetSpectrum() const;

  TSpectrumMarkMode MarkMode() const { return FMarkMode; }
  void SetMarkMode(TSpectrumMarkMode Value);
  TSpectrumMarkType MarkType() const { return FMarkType; }
  void SetMarkType(TSpectrumMarkType Value);
  bool PeakFilterMode() const { return FPeakFilterMode; }
  void SetPeakFilterMode(bool Value) { FPeakFilterMode = Value; }
  const std::string& AmpltFormat() const { return FAmpltFormat; }
  void SetAmpltFormat(const std::string& Value);
  const std::string& PhaseFormat() const { return FPhaseFormat; }
  void SetPhaseFormat(const std::string& Value);
  const std::string& FreqFormat() const { return FFreqFormat; }
  void SetFreqFormat(const std::string& Value);
  bool LabelHeaders() const { return FLabelHeaders; }
  void SetLabelHeaders(bool Value);
  bool PeakZoomBand() const { return FPeakZoomBand; }
  void SetPeakZoomBand(bool Value) { FPeakZoomBand = Value; }
  TChartSeries* UpperLimitSeries() const { return FUpperLimit; }
  void SetUpperLimitSeries(TChartSeries* Value);
  TChartSeries* LowerLimitSeries() const { return FLowerLimit; }
  void SetLowerLimitSeries(TChartSeries* Value);
  bool ConfMarksOnly() const { return FConfMarksOnly; }
  void SetConfMarksOnly(bool Value) { FConfMarksOnly = Value; }
  /// The carrier (or mode) frequency after the first click of a two-click mode; −1 none.
  double PendingFrequency() const { return FPending; }

  void ClearMarks() override;
  int MarkCount() const override;
  /// The spectrum's marks, sorted by frequency, into the mark series.
  virtual void ShowMarks(TSpectrum& Spectrum);
  /// Applies the spectrum's peak filter to every mark, clears the marks and recomputes.
  void FilterMarkedPeaks();
  /// The amplitude scale of the spectrum changed (linear or decibels): every mark takes the
  /// amplitude at its frequency on the new scale, and the marks and the preview are shown again.
  void RefreshMarks();

  void ChartAfterDraw(QPainter& Canvas, const TChartGeometry& Geometry) override;

protected:
  void MouseMove(const TChartMouse& Mouse) override;
  void MouseUp(const TChartMouse& Mouse) override;
  void GetMarkText(int ValueIndex, std::string& Text) override;
  void BeforeDraw() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  /// The preview for the last mouse position.
  void UpdatePreview(TSpectrum& Spectrum);
  /// Bin of the peak near frequency F (the window follows the zoom).
  int PeakNear(TSpectrum& Spectrum, double F) const;
  /// A mark at Freq (clamped to the band) with the spectrum's amplitude and phase there.
  TMarkRecord MarkAt(TSpectrum& Spectrum, double Freq) const;
  /// Commits (or with AllowRemove toggles) a mark at Freq.
  void ToggleMark(TSpectrum& Spectrum, double Freq, bool AllowRemove);
  std::string MarkText(const TMarkRecord& Mark) const;

  TSpectrumMarkMode FMarkMode = mmSingle;
  TSpectrumMarkType FMarkType = mtAmplt;
  bool FPeakFilterMode = false;
  std::string FAmpltFormat = "0.00#", FPhaseFormat = "0.00#", FFreqFormat = "0.00#";
  bool FLabelHeaders = true;
  bool FPeakZoomBand = false;
  TChartSeries* FUpperLimit = nullptr;
  TChartSeries* FLowerLimit = nullptr;
  bool FConfMarksOnly = false;
  double FPending = -1;
  std::vector<TPreviewPoint> FBuilding;
};

/// The analysis charts' cursor tools: DeactivateCursorTools turns every mark tool's cursor off,
/// ClearCursorToolMarks clears every mark tool's marks.
void DeactivateCursorTools(TChart& Chart);
void ClearCursorToolMarks(TChart& Chart);

}  // namespace kalvo
