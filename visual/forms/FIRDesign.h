// "Filter design": the editor form of the signal filter. It shows every design parameter (response
// type, FIR and IIR method, window, length and order, wavelet, resampling, scale factor) and
// writes each change straight into the filter; it edits the filter's band templates, checks a
// band set and reports the first fault for three seconds, draws the amplitude response of the
// designed filter and, with "Live", has the filter redesigned after every change.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "signal/tools/Analysis.h"
#include "visual/forms/EditorForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidgetItem;

namespace kalvo {

class TChart;
class TChartSeries;
class TKalFloatEdit;
class TKalGridView;
class TSignalFilter;
struct TBandFilterRecord;

/// Band types of the band controls, by the band's gain.
enum TBandKind { bkPassBand, bkStopBand, bkPassBandGain };

class TFIRDesignForm : public TKalEditorForm {
public:
  TFIRDesignForm();
  ~TFIRDesignForm() override;

  /// Makes Filter the edited component and shows it; with KeepBackup the backup that Cancel
  /// restores is taken first. Loading writes nothing into the filter.
  void LoadFilter(TSignalFilter* Filter, bool KeepBackup);
  /// LoadFilter with a backup, "Continuous" from the filter, then Live as given.
  void BindComponent(TKalComponent* Component, bool Live) override;
  TAnalysis* EditedComponent() const override;

  void SetLive(bool Value);
  void SetContinuous(bool Value);

  /// Number mask of the band list's "Range" column.
  const std::string& FormatFloatHz() const { return FFormatFloatHz; }
  void SetFormatFloatHz(const std::string& Value) { FFormatFloatHz = Value; }

  /// Checks the current band set, shows the verdict for three seconds and returns the check's
  /// result (0 when the bands are in order).
  int CheckFilter();
  /// The verdict of a band check with result Result about band Index (0-based).
  static std::string CheckMessage(int Result, int Index);
  /// The length and order an automatic design chose, shown without writing them back.
  void ShowDesignedOrder();
  /// Refreshes every band row (the filter's display update).
  void UpdateBands();
  /// Draws the amplitude response of the designed filter; empty when nothing is designed.
  void ShowResponse();

  QTabWidget* PageControl() const { return FPages; }
  TChart* ResponseChart() const { return FChart; }
  TChartSeries* ResponseSeries() const { return FResponse; }
  /// Hides the check verdict when it expires.
  QTimer* MessageTimer() const { return FTimer; }
  TKalGridView* BandsBox() const { return FBandsBox; }

protected:
  void RestoreBackup() override;
  void FormClosed() override;

private:
  void BuildParameters(QWidget* Page);
  void BuildDesigner(QWidget* Page);
  void BuildProcessing(QWidget* Page);
  void BindControls();

  /// Writes Set into the filter unless the form is filling its controls.
  bool Writing() const { return FFilter && !FLoading; }
  void LiveUpdate();
  /// The design, with a failure shown as the verdict; true when the filter is designed.
  bool Redesign();
  void ShowVerdict(const std::string& Text);

  void ResponseBoxChange();
  void FirMethodEditChange(bool Live);
  void WindowEditChange(bool Live);
  void AutoLengthBoxClick(bool Live);
  void AutoOrderboxClick();
  void IirMethodEditChange(bool Live);
  void WavltEditChange(bool Live);
  /// Length, beta and "Ignore att." enabled as the method, window and automatic length allow.
  void WindowEnabling();
  void FirLengthEditChange();
  /// The poly-order limit ("0": none); the order shown stays unless the limit cuts it.
  void SetPolyOrderMax(int Max);

  // Bands
  TBandFilterRecord* Band(int Index) const;
  int BandCount() const;
  void SetBandTypeLimits();
  void AttRippleEditChange(bool FromDb);
  void BandsBoxKalLineDefinition(QWidget* Sender, int LineIndex, QTreeWidgetItem* Item);
  void BandsBoxKalUpdateEdits(int LineIndex, QTreeWidgetItem* Item);
  void BandStartEditExit(QWidget* Sender);
  void PassStopBoxExit();
  void AddBandButtonClick();
  void VerifyButtonClick();
  void BandsBoxDblClick();
  void LoadSettings();

  std::unique_ptr<TSignalFilter> FBackup;
  TSignalFilter* FFilter = nullptr;
  std::string FFormatFloatHz = "0.000##";
  bool FLoading = false;
  bool FRippleGuard = false;  // the dB and factor edits are being kept in step
  QWidget* FPendingBandEdit = nullptr;  // the band edit typed into since its band was stored
  // The band edits the user changed since their band was shown: only these are stored into the
  // band (the others may show a value rounded or held within their limits).
  std::set<const QWidget*> FEditedBandFields;
  int FNewBandIndex = -1;  // the band being added, which takes every value shown

  QTabWidget* FPages;
  QWidget *FDesignerPage, *FProcessingPage;
  QComboBox *FResponseBox, *FFirMethodEdit, *FIirMethodEdit, *FIirTransformBox, *FWindowEdit, *FWavltEdit,
      *FWavltDecompEdit;
  TKalFloatEdit *FGridDensityEdit, *FNormalizedFrequencyEdit, *FFirLengthEdit, *FPolyOrderEdit, *FBetaEdit,
      *FWavltEdit1, *FWavltEdit2;
  QCheckBox *FNormalizationBox, *FAutoLengthBox, *FAutoOrderbox, *FIgnoreAttBox;
  QLabel *FGridLabel, *FLengthLabel, *FPolyLabel, *FWavltLabel1, *FWavltLabel2, *FWavltDecompLabel;

  QLabel* FFilterLabel;
  QComboBox* FTemplateCombo;
  TKalGridView* FBandsBox;
  QComboBox* FPassStopBox;
  TKalFloatEdit *FBandStartEdit, *FBandEndEdit, *FGainEdit, *FAttRippleEdit, *FRippleEdit;
  TChart* FChart;
  TChartSeries* FResponse;

  TKalFloatEdit *FDownFactorEdit, *FDownDelayEdit, *FUpFactorEdit, *FUpDelayEdit, *FScaleFactorEdit;

  QTimer* FTimer;
  QAction *FLive1, *FContinuous1;
};

}  // namespace kalvo
