// The "Window parameters" dialog shown before a spectrogram, an averaged spectrum or a cross
// spectrum is computed: the window function and its sidelobe attenuation, the frame length and
// how consecutive frames overlap. The overlap is given one of three ways (a frame count over the
// selection, samples or percent) or fixed at 50 % or 95 %; the other figures follow from it.
#pragma once

#include <QDialog>

#include "analyzer/slots/Slots.h"
#include "signal/utils/Windows.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kalvo {

class TKalFloatEdit;
class TSpectrumAnalyzer;

class TSpectrogramOptionsForm : public QDialog {
public:
  TSpectrogramOptionsForm();

  /// Shows the slot's frame settings and the analyzer's window; True after OK, when the slot
  /// and the analyzer hold the new values; False (nothing changed) otherwise. SelectionTime: the
  /// duration of the slot's selection in seconds.
  bool Execute(TSlotItem* Slot, TSpectrumAnalyzer* Analyzer, float SelectionTime);
  /// Frame length over the slot's sampling frequency (seconds).
  float GetWindowTime() const;
  /// The figures the overlap method leaves open, from the one it gives (the formulas below).
  void UpdateOverlapping();

  int FrameLength() const { return FLength; }
  float OverlappingPercent() const { return FPercent; }
  int OverlappingSamples() const { return FSamples; }
  int FrameCount() const { return FFrameCount; }
  TOverlappingMethod OverlappingMethod() const { return FMethod; }

  QTabWidget* PageControl() const { return FPages; }
  QComboBox* WindowBox() const { return FWindowBox; }
  TKalFloatEdit* SidelobeAttBox() const { return FSidelobeAttBox; }
  QComboBox* LengthBox() const { return FLengthBox; }
  QGroupBox* OverlappingGroup() const { return FOverlappingGroup; }
  /// Item Index of the overlap group (Index is a TOverlappingMethod).
  QRadioButton* OverlappingItem(int Index) const;
  TKalFloatEdit* FrameCountEdit() const { return FFrameCountEdit; }
  TKalFloatEdit* CustomOverlappingSEdit() const { return FCustomOverlappingSEdit; }
  TKalFloatEdit* CustomOverlappingEdit() const { return FCustomOverlappingEdit; }
  QPushButton* OkButton() const { return FOkButton; }
  QPushButton* CancelButton() const { return FCancelButton; }

private:
  void OKButtonClick();
  void WindowBoxChange();
  void SidelobeAttBoxChange();
  void LengthBoxChange();
  void OverlappingGroupClick();
  void FrameCountEditChange();
  void CustomOverlappingEditChange();
  void CustomOverlappingSEditChange();
  /// P and S from the frame count, whatever the method.
  void OverlapFromFrameCount();
  /// Writes the figures into the edits (Which: bit 0 frame count, 1 samples, 2 percent) with
  /// the change handlers held off.
  void ShowFigures(int Which);

  bool FCancelled = true;
  TSlotItem* FSlot = nullptr;
  int FLength = 256;
  float FPercent = 50.0f;
  float FSidelobeAtt = 40.0f;
  TSignalWindowType FWindow = wtHanning;
  bool FGuard = false;
  int FFrameCount = 1000;
  int FSamples = 0;
  TOverlappingMethod FMethod = omFiftyPercent;
  float FSelectionTime = 0;

  QTabWidget* FPages;
  QComboBox* FWindowBox;
  TKalFloatEdit* FSidelobeAttBox;
  QComboBox* FLengthBox;
  QGroupBox* FOverlappingGroup;
  QButtonGroup* FOverlappingButtons;
  TKalFloatEdit* FFrameCountEdit;
  TKalFloatEdit* FCustomOverlappingSEdit;
  TKalFloatEdit* FCustomOverlappingEdit;
  QPushButton* FOkButton;
  QPushButton* FCancelButton;
};

}  // namespace kalvo
