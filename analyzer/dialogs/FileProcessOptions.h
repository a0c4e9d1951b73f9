// The batch processing options wizard: edits the batch settings of the application state page by
// page before a batch operation. Which pages it shows, and in which order, depends on the
// operation (the wizard kind) and on where the files come from (its own list, or the signal files
// of the selected analyzer slots). It also owns the filter, the generators and the file list the
// batch driver hands to the processors.
//
// The page logic runs without a modal loop: Prepare builds the run, the navigation buttons (or
// NextClick, PrevClick) move through it, and confirming the last page stores the settings.
// Execute is Prepare followed by showing the form modally.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/holders/BatchOptions.h"
#include "analyzer/state/AppState.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace kalvo {

class TKalFloatEdit;
class TSignalFilter;
class TSignalFilterDialog;
class TSignalGeneratorDialog;
class TSignalGeneratorList;

/// The pages of the current run, in order, with the one shown.
class TTabList {
public:
  /// Empties the list; CurrentIndex 0.
  void Clear();
  void Add(QWidget* Page) { FPages.push_back(Page); }
  int Count() const { return static_cast<int>(FPages.size()); }
  QWidget* Items(int Index) const { return FPages.at(static_cast<size_t>(Index)); }
  /// The page at CurrentIndex; "PageList out of range!" past the end.
  QWidget* Current() const;
  bool IsFirst() const { return CurrentIndex == 0; }
  bool IsLast() const { return Count() == CurrentIndex + 1; }
  /// OnLeavePage for the current page, then one page on (an error of OnLeavePage keeps the page).
  void Next();
  void Back() { --CurrentIndex; }

  int CurrentIndex = 0;
  std::function<void(QWidget* Sheet)> OnLeavePage;

private:
  std::vector<QWidget*> FPages;
};

/// A titled group of radio buttons, one chosen (ItemIndex, -1 none); OnClick after a user's choice.
class TRadioGroup : public QWidget {
public:
  TRadioGroup(const char* Name, const char* Caption, std::initializer_list<const char*> Items);
  int ItemIndex() const;
  /// Checks item Value (none outside the items) and runs OnClick, as assigning the index does.
  void SetItemIndex(int Value);
  QRadioButton* Button(int Index) const { return FButtons.at(static_cast<size_t>(Index)); }
  int Count() const { return static_cast<int>(FButtons.size()); }
  std::function<void()> OnClick;

private:
  QGroupBox* FGroup;
  std::vector<QRadioButton*> FButtons;
};

/// Wizard kinds, in the order the batch driver maps the processor kinds.
enum TFileProcessWizardKind : int {
  wkDemodulator, wkRateConverter, wkDemultiplex, wkMultiplex, wkEnvelopeDetector, wkConvert, wkDigitalFilter,
  wkModulator, wkFunction, wkNarrowBandpass, wkBandFlipper, wkSignalGenerator, wkSignalCut, wkScale,
  wkCrossCorrelation, wkIntDiff, wkNormalize
};

/// The batch processing options wizard.
class TFileProcessOptionsForm : public QDialog, public TBatchOptions {
public:
  /// State: the application state whose batch settings, slots and work folder the wizard uses.
  explicit TFileProcessOptionsForm(TFileAnalyzerAppState* State);
  ~TFileProcessOptionsForm() override;

  /// Prepare(Kind), then the form modally; true when the last page was confirmed (the settings
  /// are then stored).
  bool Execute(int Kind) override;
  /// Builds the run for Kind and the settings' ProcessMode and shows its first page; nothing
  /// modal. Kinds outside 0..16 raise "Unknown processing kind: N".
  void Prepare(int Kind);
  /// " >> ": one page on; on the last page, leaves it, stores the settings and closes accepted.
  void NextClick();
  /// " << ": one page back.
  void PrevClick();
  bool Accepted() const { return FAccepted; }
  TFileAnalyzerAppState* State() const override { return FState; }

  /// The main form has put a designed filter into SignalFilter: the filter page is skipped.
  void SetUseDesignedFilter(bool Value) { FUseDesignedFilter = Value; }
  bool UseDesignedFilter() const { return FUseDesignedFilter; }
  /// The main form has copied its generators into SignalGenerators: their editor button hides.
  /// False also leaves one generator.
  void SetUseViewGenerators(bool Value);
  bool UseViewGenerators() const { return FUseViewGenerators; }

  /// The batch's files in list order.
  std::vector<TBatchFile> Files() const override;
  /// Threads the batch runs on (1..32).
  int ThreadCount() const override;
  TSignalFilter* SignalFilter() const override { return FSignalFilter.get(); }
  /// The cross-correlation's filter: SignalFilter's settings with the kernel as external FIR taps
  /// (loaded on leaving the cross-correlation page). Kept apart, so that the user's filter design
  /// stays what the digital filter runs with.
  TSignalFilter* KernelFilter() const override { return FKernelFilter.get(); }
  TSignalGeneratorList* SignalGenerators() const override { return FSignalGenerators.get(); }
  TTabList& TabList() { return FTabs; }
  QStackedWidget* PageControl() const { return FPages; }
  /// The page of that object name ("SourceTab", ...).
  QWidget* Page(const char* Name) const;
  QPushButton* PrevButton() const { return FPrevButton; }
  QPushButton* NextButton() const { return FNextButton; }
  QListWidget* FileListBox() const { return FFileListBox; }
  QComboBox* FileFormatBox() const { return FFileFormatBox; }
  QComboBox* PrecisionBox() const { return FPrecisionBox; }
  QLabel* FileNameLabel() const { return FFileNameLabel; }
  QLabel* MultiChLabel() const { return FMultiChLabel; }

  /// Settings -> controls (each control's change handler runs).
  void LoadControls();
  /// Controls -> the settings the change handlers do not keep; only one of scale factor and
  /// expression stays active.
  void StoreControls();

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  /// Delete in the file list removes the selected files.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  TFileProcessingSettings& S() const { return *FState->FileProcessing(); }
  void BuildPages();
  void ConnectHandlers();
  void ApplyKind(int Kind);
  void ShowCurrent();
  void PageLeave(QWidget* Sheet);
  void PageEntered(QWidget* Sheet);
  // Source page
  void AddFile(const std::string& FileName, int SlotIndex);
  bool Listed(const std::string& FileName) const;
  void OpenClick();
  void AddFromFilterClick();
  void AddFileClick();
  void RemoveClick();
  void MoveSelected(int Step);
  // Conversion page
  void FileFormatChanged();
  void PrecisionChanged();
  // Rate conversion page
  void SourceRateChanged();
  void FactorChanged();
  void TargetRateChanged();
  void StoreRateConversion();
  // Modulator page
  void ModulatorCenterChanged();
  void ModulatorFactorChanged();
  // Cross-correlation page
  void KernelSourceClick(int Source);
  void KernelFileClick();
  void LoadKernel();
  void ViewKernelClick();
  void ChannelScalingClick();

  TFileAnalyzerAppState* FState;
  std::unique_ptr<TSignalFilter> FSignalFilter;
  std::unique_ptr<TSignalFilter> FKernelFilter;
  std::unique_ptr<TSignalFilterDialog> FSignalFilterDialog;
  std::unique_ptr<TSignalGeneratorList> FSignalGenerators;
  std::unique_ptr<TSignalGeneratorDialog> FSignalGeneratorDialog;
  TTabList FTabs;
  bool FAccepted = false;
  bool FUseDesignedFilter = false;
  bool FUseViewGenerators = false;
  bool FCoupling = false;  // a coupled edit is being updated: its own handler stays out
  int FKind = 0;

  QStackedWidget* FPages = nullptr;
  QLabel* FPageTitle = nullptr;
  QPushButton* FPrevButton = nullptr;
  QPushButton* FNextButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  TKalFloatEdit* FThreadCountEdit = nullptr;
  // Source
  QLineEdit* FSourceFilterEdit = nullptr;
  QListWidget* FFileListBox = nullptr;
  // Demodulator, envelope
  TKalFloatEdit* FFCEdit = nullptr;
  TKalFloatEdit* FBWEdit = nullptr;
  TKalFloatEdit* FEnvBwEdit = nullptr;
  // Quality
  QComboBox* FFilterDBEdit = nullptr;
  QComboBox* FFileTransBWBox = nullptr;
  // Rate conversion
  TKalFloatEdit* FSrcFSEdit = nullptr;
  TKalFloatEdit* FDstFSEdit = nullptr;
  TKalFloatEdit* FFactorEdit = nullptr;
  QCheckBox* FCustomFreqBox = nullptr;
  // Conversion
  QComboBox* FFileFormatBox = nullptr;
  QComboBox* FPrecisionBox = nullptr;
  QLineEdit* FRealFormatEdit = nullptr;
  QLineEdit* FImagFormatEdit = nullptr;
  QCheckBox* FMatchSourceFormatBox = nullptr;
  QCheckBox* FMatchSourcePrecisionBox = nullptr;
  QLabel* FMultiChLabel = nullptr;
  // Destination
  QLabel* FFileNameLabel = nullptr;
  QLineEdit* FRCEdit = nullptr;
  QLineEdit* FDstDirEdit = nullptr;
  // Signal generator
  QLabel* FSignalGenLabel = nullptr;
  QPushButton* FSignalGeneratorDialogButton = nullptr;
  TKalFloatEdit* FSamplingFrequencyEdit = nullptr;
  TKalFloatEdit* FSampleCountEdit = nullptr;
  // Signal cut
  TKalFloatEdit* FSelectionStartEdit = nullptr;
  TKalFloatEdit* FSelectionStopEdit = nullptr;
  // Expression
  TRadioGroup* FChannelScalingGroup = nullptr;
  QLineEdit* FScaleFactorEdit = nullptr;
  QLineEdit* FExpressionEdit = nullptr;
  // Modulator
  TKalFloatEdit* FModulatorFactorEdit = nullptr;
  TKalFloatEdit* FModulatorCenterEdit = nullptr;
  // Cross-correlation
  TKalFloatEdit* FKernelSelectionStartEdit = nullptr;
  TKalFloatEdit* FKernelSelectionStopEdit = nullptr;
  QRadioButton* FKernelButtons[3] = {nullptr, nullptr, nullptr};
  QLineEdit* FKernelSourceFileEdit = nullptr;
  QToolButton* FKernelSourceFileButton = nullptr;
  QListWidget* FKernelSourceSlotListBox = nullptr;
  QCheckBox* FKernelScalingBox = nullptr;
  // Open new file, integration, normalisation
  TRadioGroup* FNewOpenGroup = nullptr;
  TRadioGroup* FDestinationFormatPrecision = nullptr;
  TRadioGroup* FIntDiffGroup = nullptr;
  QCheckBox* FNormalizationScaleBox = nullptr;
};

/// Filter of the wizard's source file dialog.
extern const char* const BatchSourceFileFilter;

}  // namespace kalvo
