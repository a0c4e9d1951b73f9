// The "Add trace" wizard of the spectrogram analysis view: how the peaks of a spectrogram are
// traced over time (at a fixed frequency, or following peaks found one of four ways, within a
// band and a search interval). Every choice goes straight into the spectrogram's peak settings;
// finishing copies them to the stored spectra and recomputes the spectrogram's traces.
//
// The page logic runs without a modal loop: Prepare binds the spectrogram and shows page 0, the
// buttons (or NextButtonClick, BackButtonClick, CancelButtonClick) move through the pages.
// Execute is Prepare followed by showing the wizard modally.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kalvo {

class TKalFloatEdit;
class TRadioGroup;
class TSpectrogram;

class TAddTraceForm : public QDialog {
public:
  /// The pages in index order.
  enum TPage : int { Step1, Step2, Step3, Step4Largest, Step4Harmonics };

  TAddTraceForm();

  /// Prepare, then the wizard modally. Afterwards Cancelled tells whether Cancel ended it.
  void Execute(TSpectrogram* Spectrogram);
  /// Binds Spectrogram, clears the cancelled flag, fills the controls from its peak settings and
  /// shows page 0 with its caption as the window caption; nothing modal.
  void Prepare(TSpectrogram* Spectrogram);
  /// ">>": the next page the choices lead to, or the traces applied and the wizard closed.
  void NextButtonClick();
  /// "<<": the previous page (the harmonics page goes back to the choice of peaks).
  void BackButtonClick();
  /// "&Cancel": sets the cancelled flag and closes; the traces are not computed.
  void CancelButtonClick();
  /// The spectrogram's peak settings to every stored spectrum, then its traces recomputed.
  void ApplyTracing();

  /// Set only by the Cancel button (closing the window another way leaves it clear).
  bool Cancelled() const { return FCancelled; }
  TSpectrogram* Spectrogram() const { return FSpectrogram; }
  int PageIndex() const;

  QStackedWidget* PageControl() const { return FPages; }
  QPushButton* BackButton() const { return FBackButton; }
  QPushButton* NextButton() const { return FNextButton; }
  QPushButton* CancelButton() const { return FCancelButton; }
  TRadioGroup* PeakTrackingGroup() const { return FPeakTrackingGroup; }
  TRadioGroup* PeaksToTraceGroup() const { return FPeaksToTraceGroup; }
  TKalFloatEdit* BandwidthLEdit() const { return FBandwidthLEdit; }
  TKalFloatEdit* BandwidthHEdit() const { return FBandwidthHEdit; }
  TKalFloatEdit* TraceIntervalEdit() const { return FTraceIntervalEdit; }
  TKalFloatEdit* LargestPeakEdit() const { return FLargestPeakEdit; }
  TKalFloatEdit* HarmonicsCountEdit() const { return FHarmonicsCountEdit; }
  QCheckBox* FullBWBox() const { return FFullBWBox; }
  QCheckBox* TracedHarmonicsBox() const { return FTracedHarmonicsBox; }

protected:
  /// Escape works as the Cancel button.
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void BuildPages();
  void ConnectHandlers();
  void ShowPage(int Index);
  void PeakTrackingGroupClick();
  void PeaksToTraceGroupClick();
  /// Applies the tracing and closes the wizard.
  void Finish();

  bool FCancelled = false;
  bool FFilling = false;  // the controls are being filled from the settings: handlers stay out
  TSpectrogram* FSpectrogram = nullptr;

  QStackedWidget* FPages = nullptr;
  QPushButton* FBackButton = nullptr;
  QPushButton* FNextButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  TRadioGroup* FPeakTrackingGroup = nullptr;
  TRadioGroup* FPeaksToTraceGroup = nullptr;
  TKalFloatEdit* FBandwidthLEdit = nullptr;
  TKalFloatEdit* FBandwidthHEdit = nullptr;
  QCheckBox* FFullBWBox = nullptr;
  TKalFloatEdit* FTraceIntervalEdit = nullptr;
  TKalFloatEdit* FLargestPeakEdit = nullptr;
  TKalFloatEdit* FHarmonicsCountEdit = nullptr;
  QCheckBox* FTracedHarmonicsBox = nullptr;
};

}  // namespace kalvo
