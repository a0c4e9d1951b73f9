// The editor forms of the spectrum analyzers: "Spectral analysis" (TSpectrumAnalyzer),
// "Cross-spectral analysis" (TCrossSpectrumAnalyzer) and "Higher order spectral analysis"
// (TBiSpectrumAnalyzer). One class builds all three: the pages they share (peak marking, frequency
// bands, normalisation, phase, information, report) and the basic and averaging settings of each
// kind. Every control writes its property straight into the analyzer (combo boxes when an item is
// chosen, check boxes when clicked, number edits when their text changes; the band edits when
// left or on Enter); with "Live" each change makes the analyzer recompute. Cancel restores the
// analyzer from the copy taken when it was loaded; loading writes nothing into the analyzer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "numeric/KalMath.h"
#include "visual/forms/EditorForm.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTreeWidgetItem;

namespace kalvo {

class TBiSpectrumAnalyzer;
class TCrossSpectrumAnalyzer;
class TKalFloatEdit;
class TKalGridView;
class TSpectrumAnalyzer;
class TVec;
struct TBandRecord;
struct TFloatEditSpec;

/// Which analyzer a spectrum form edits.
enum TSpectrumFormKind { sfkSpectrum, sfkCross, sfkBi };

class TSpectrumFormBase : public TKalEditorForm {
public:
  ~TSpectrumFormBase() override;

  /// LoadAnalyzer with a backup, then Live as given; a component of another class is not loaded.
  void BindComponent(TKalComponent* Component, bool Live) override;
  TAnalysis* EditedComponent() const override;

  void SetLive(bool Value);
  /// "Continuous" shows Value; the analyzer's Continuous := Value.
  void SetContinuous(bool Value);
  /// Refreshes the information page and the band lines; the analyzer's display update.
  void UpdateInfo();
  /// With "Live" (and not while the form fills its controls): the dialog's relay and the
  /// analyzer's parameter update.
  void LiveUpdate();

  TSpectrumFormKind Kind() const { return FKind; }
  QTabWidget* PageControl() const { return FPages; }
  TKalGridView* BandsBox() const { return FBandsBox; }
  /// Number mask of the band RMS column.
  const std::string& FormatFloatRMS() const { return FFormatFloatRMS; }
  void SetFormatFloatRMS(const std::string& Value) { FFormatFloatRMS = Value; }
  /// A band's range as "start<->end".
  static std::string BandRangeText(const TBandRecord& Band);

protected:
  TSpectrumFormBase(const std::string& Caption, TSpectrumFormKind Kind, std::unique_ptr<TSpectrumAnalyzer> Backup);
  /// Makes Analyzer the edited component and shows its settings (nil: nothing more happens).
  void Load(TSpectrumAnalyzer* Analyzer, bool KeepBackup);
  void RestoreBackup() override;
  void FormClosed() override;

private:
  using TAnalyzerGet = std::function<int(TSpectrumAnalyzer&)>;
  using TAnalyzerSet = std::function<void(TSpectrumAnalyzer&, int)>;

  // ---- control makers: each control shows and writes one value ----
  /// A drop-down list whose item index is Get's value (no item outside the list); choosing an
  /// item runs Set, then After (the live update unless given).
  QComboBox* Combo(const char* Name, std::initializer_list<const char*> Items, TAnalyzerGet Get, TAnalyzerSet Set,
                   std::function<void()> After = nullptr);
  QCheckBox* Check(const char* Name, const char* Caption, std::function<bool(TSpectrumAnalyzer&)> Get,
                   std::function<void(TSpectrumAnalyzer&, bool)> Set, std::function<void()> After = nullptr);
  /// A number edit; AsText shows Get's value as written (not through the edit's format).
  TKalFloatEdit* Number(const TFloatEditSpec& Spec, std::function<TSample(TSpectrumAnalyzer&)> Get,
                        std::function<void(TSpectrumAnalyzer&, TSample)> Set, bool AsText = false,
                        std::function<void()> After = nullptr);
  /// An integer edit shown as a decimal integer and written rounded.
  TKalFloatEdit* Integer(const TFloatEditSpec& Spec, std::function<int(TSpectrumAnalyzer&)> Get,
                         std::function<void(TSpectrumAnalyzer&, int)> Set, std::function<void()> After = nullptr);
  /// Runs Handler when the form edits an analyzer and is not filling its controls.
  std::function<void()> Writer(std::function<void()> Handler);
  QLabel* Label(const char* Name, const char* Text);
  /// Label, control and unit text in row Row of Grid, from column Column on.
  void Row(QGridLayout* Grid, int Row, int Column, QLabel* Caption, QWidget* Control, const char* Unit = nullptr);

  // ---- pages ----
  void BuildBasic(QWidget* Page);
  void BuildBiBasic(QWidget* Page);
  void BuildAveraging(QWidget* Page);
  void BuildPeaks(QWidget* Page);
  void BuildBands(QWidget* Page);
  void BuildMeasurement(QWidget* Page);
  void BuildOrder(QWidget* Page);
  void BuildPhase(QWidget* Page);
  void BuildInfo(QWidget* Page);
  void BuildReport(QWidget* Page);
  QWidget* AddPage(const char* Name, const char* Caption);
  void BuildMenu();
  QWidget* WindowGroup();
  QComboBox* ZeroPaddingCombo();
  QWidget* AveragingGroup(bool AllTypes);

  // ---- dependent controls ----
  void MethodRule();
  void WindowRule();
  void AveragingRule();
  void PeakTraceRule();
  void LogarithmicRule();
  void InterpolationRule();
  void FullBandwidthRule();
  void PhaseModeRule();
  void UnwrapRule();
  void RunRules();
  void LogarithmicClick();
  void CZTEdgeChanged(bool Start);

  // ---- bands ----
  TBandRecord* Band(int LineIndex) const;
  void BandToEdits(QWidget* Sender, int LineIndex, QTreeWidgetItem* Item);
  void EditsToBand(QWidget* Sender, int LineIndex);
  void ApplyBandEdits(QWidget* Sender);
  void EnableBandEdits(bool Value);
  void AddBand();
  void ShowBandLines();
  void AskRMSFormat();
  void LoadTemplates();

  void CopyReport();
  void LoadSettings();
  void EditLines();

  TSpectrumFormKind FKind;
  std::unique_ptr<TSpectrumAnalyzer> FBackup;
  TSpectrumAnalyzer* FAnalyzer = nullptr;
  std::string FFormatFloatRMS = "0.000";
  bool FLoading = false;
  bool FBandEditLock = false;
  std::vector<std::function<void(TSpectrumAnalyzer&)>> FLoaders;

  QTabWidget* FPages = nullptr;
  QAction *FLive1 = nullptr, *FContinuous1 = nullptr;
  QComboBox *FMethodsBox = nullptr, *FAveragingTypeBox = nullptr, *FPeakTraceBox = nullptr,
            *FInterpolationBox = nullptr, *FWindowBox = nullptr, *FPhaseModeBox = nullptr;
  QCheckBox *FLogarithmicBox = nullptr, *FFullBWBox = nullptr, *FUnwrapPhaseBox = nullptr;
  TKalFloatEdit *FCZTStartEdit = nullptr, *FCZTEndEdit = nullptr;
  QLabel *FAveragesMadeLabel = nullptr, *FMessageLabel = nullptr;
  std::vector<QCheckBox*> FStatBoxes;
  std::vector<QLabel*> FInfoLabels;

  TKalGridView* FBandsBox = nullptr;
  QComboBox* FTemplateCombo = nullptr;
  TKalFloatEdit *FStartTransEdit = nullptr, *FStartEdit = nullptr, *FEndEdit = nullptr, *FEndTransEdit = nullptr,
                *FBandsPeakNumberEdit = nullptr;
  QComboBox* FReferenceBox = nullptr;
  QCheckBox* FBandsRMSBox = nullptr;
};

/// "Spectral analysis": the editor form of a TSpectrumAnalyzer.
class TSpectrumAnaForm : public TSpectrumFormBase {
public:
  TSpectrumAnaForm();
  void LoadAnalyzer(TSpectrumAnalyzer* Analyzer, bool KeepBackup) { Load(Analyzer, KeepBackup); }
};

/// "Cross-spectral analysis": the editor form of a TCrossSpectrumAnalyzer.
class TCrossSpectrumAnaForm : public TSpectrumFormBase {
public:
  TCrossSpectrumAnaForm();
  void LoadAnalyzer(TCrossSpectrumAnalyzer* Analyzer, bool KeepBackup);
};

/// "Higher order spectral analysis": the editor form of a TBiSpectrumAnalyzer.
class TBiSpectrumAnaForm : public TSpectrumFormBase {
public:
  TBiSpectrumAnaForm();
  void LoadAnalyzer(TBiSpectrumAnalyzer* Analyzer, bool KeepBackup);
};

}  // namespace kalvo
