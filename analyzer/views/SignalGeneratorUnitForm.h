// The signal generator view (view 16): up to 16 channels, each a formula generator with its own
// spectrum analyzer, shown as time signals on one chart and as spectra on another. Up to two
// checked channels play through the sound card, converted to the application's playback rate;
// while they sound, both charts show what is being played. The generators, analyzers and the
// playback chain live in the form's TSignalGeneratorProcessing holder (which also reads and
// writes the view state stream). The panel is docked into the host; the form is never a window.
#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/chartforms/ChartForm.h"
#include "analyzer/holders/SignalGeneratorProcessing.h"

class QComboBox;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace kalvo {

class TChartEditor;
class TSignalChart;
class TSignalGeneratorDialog;
class TSpectrumAnalyzerDialog;
class TSpectrumChart;
class TKalFloatEdit;

class TSignalGeneratorUnitForm : public TChartForm {
public:
  /// Builds the panel with two channels, 44100 Hz and 4096 samples; every generator takes the
  /// settings of the first; the analyzers use a rectangular window and keep the DC bin.
  TSignalGeneratorUnitForm();
  ~TSignalGeneratorUnitForm() override;

  /// Docks the panel into Host, keeps SlotList, makes the rows on first use and regenerates.
  void SetupView(TViewHost& Host, TSlotList* SlotList);
  /// The chart forms' common entry: SetupView(Host, the bound slot list).
  void SetupView(TViewMode Mode, TViewHost& Host) override;
  QWidget* Panel() const override;
  std::string Caption() const override { return ViewModeName(vmSignalGenerator); }

  /// The view's sound output runs.
  bool SoundActive() const;
  /// Plays the first two checked channels (one: mono); none checked: a message and nothing else.
  void StartPlayback();
  /// Stops the output; the charts and analyzers read the generators again.
  void StopPlayback();
  /// Opens the view's own spectrum analyzer dialog on the current channel.
  void EditSpectrumAnalyzer();

  /// The view state (the holder's state stream).
  void SaveToStream(TStream& Stream);
  /// Reads the view state back and shows it; a damaged stream raises and leaves the view as it
  /// was.
  void LoadFromStream(TStream& Stream);

  /// Sizes generators, analyzers, chart items and rows to the channel count and applies the
  /// frequency and length boxes to every generator.
  void RebuildChannels();
  /// Every generator restarts its lines; then every spectrum is computed.
  void RegenerateAll();
  /// SelectedRows := the indexes of the selected rows, in row order.
  void CollectSelectedRows();
  /// Output timer tick: the played channels' monitors take what the card plays and their
  /// analyzers recompute.
  void SignalTimerTimer();

  int ChannelCount() const;
  const std::vector<int>& SelectedRows() const { return FSelectedRows; }
  const std::vector<int>& PlayedChannels() const { return FProcessing->PlayedChannels(); }

  /// The holder of the generators, analyzers and the playback chain.
  TSignalGeneratorProcessing* Processing() const { return FProcessing.get(); }
  TSignalGeneratorList* SignalGenerators() const { return FProcessing->SignalGenerators(); }
  TSpectrumAnalyzerList* SpectrumAnalyzerList() const { return FProcessing->SpectrumAnalyzerList(); }
  TSignalRateConverterList* SignalRateConverterList() const { return FProcessing->SignalRateConverterList(); }
  TSignalBufferList* SignalBufferList() const { return FProcessing->SignalBufferList(); }
  TSignalList* MonitorList() const { return FProcessing->MonitorList(); }
  TSignalMux* SignalMux() const { return FProcessing->SignalMux(); }
  TSignalOut* SignalOut() const { return FProcessing->SignalOut(); }
  TSignalTimer* SignalTimer() const { return FProcessing->SignalTimer(); }
  TSignalGeneratorDialog* SignalGeneratorDialog() const { return FSignalGeneratorDialog.get(); }
  TSpectrumAnalyzerDialog* SpectrumAnalyzerDialog() const { return FSpectrumAnalyzerDialog.get(); }

  TSpectrumChart* SpectrumChart() const { return FSpectrumChart; }
  TSignalChart* SignalChart() const { return FSignalChart; }
  QTreeWidget* ChannelSelectionBox() const { return FChannelSelectionBox; }
  TKalFloatEdit* ChannelCountEdit() const { return FChannelCountEdit; }
  QComboBox* SamplingFrequencyBox() const { return FSamplingFrequencyBox; }
  QComboBox* SampleCountBox() const { return FSampleCountBox; }
  QSplitter* Splitter() const { return FSplitter; }

private:
  void BuildPanel();
  QWidget* BuildSpectrumPart();
  QWidget* BuildSignalPart();
  QWidget* BuildChannelPanel();
  void WireComponents();

  void SignalSpectrumPanelResize();
  void SampleCountBoxChange();
  void SamplingFrequencyBoxChange();
  void ChannelCountEditChange();
  void ChannelSelectionBoxChange(QTreeWidgetItem* Item);
  void ChannelSelectionBoxSelectItem();
  void SignalGeneratorDialogParameterUpdate();
  void SpectrumAnalyzerDialogParameterUpdate();
  /// Sets a box's text without running its change handler.
  void SetBoxText(QComboBox* Box, const std::string& Text);

  std::vector<int> FSelectedRows;
  bool FSettingText = false;

  QPointer<QWidget> FPanel;
  QSplitter* FSplitter = nullptr;
  TSpectrumChart* FSpectrumChart = nullptr;
  TSignalChart* FSignalChart = nullptr;
  QTreeWidget* FChannelSelectionBox = nullptr;
  TKalFloatEdit* FChannelCountEdit = nullptr;
  QComboBox* FSamplingFrequencyBox = nullptr;
  QComboBox* FSampleCountBox = nullptr;
  QComboBox* FLogRangeSSBox = nullptr;
  QComboBox* FPeakMarkModeSSBox = nullptr;
  QComboBox* FValueMarkingModeSSBox = nullptr;
  std::unique_ptr<TChartEditor> FChartEditor;

  std::unique_ptr<TSignalGeneratorProcessing> FProcessing;
  std::unique_ptr<TSignalGeneratorDialog> FSignalGeneratorDialog;
  std::unique_ptr<TSpectrumAnalyzerDialog> FSpectrumAnalyzerDialog;
};

}  // namespace kalvo
