// The basic digital filter designer (view 13): a linear-phase FIR filter shaped either as one pass
// or stop band set with two track bars ("Method 1", a Kaiser-window design) or as the sum of up to
// 49 equally spaced bands switched on by check boxes ("Method 2"). A spectrum chart and a time
// chart show either the filter's own impulse and frequency response or the current block of the
// selected slot filtered through it. Frequencies of the designs are normalised: 1 is half the
// sampling frequency. The designs and the analysis run in the form's TSimpleFilterProcessing
// holder; the form reads its controls, calls the holder and binds the charts to the holder's
// signals. The panel is docked into the host; the form is never a window.
#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/chartforms/ChartForm.h"
#include "analyzer/holders/SimpleFilterProcessing.h"
#include "numeric/Kalvo.h"

class QAction;
class QCheckBox;
class QComboBox;
class QSlider;
class QTabWidget;
class QToolBar;

namespace kalvo {

class TChartEditor;
class TSignal;
class TSignalChart;
class TSpectrumChart;

class TSimpleDigitalFilterForm : public TChartForm {
public:
  /// Builds the panel and the holder, and designs the starting filter (bandpass,
  /// 80 dB, centre 30 and width 20 of 152).
  TSimpleDigitalFilterForm();
  ~TSimpleDigitalFilterForm() override;

  /// Docks the panel into Host and binds SlotList.
  void SetupView(TViewHost& Host, TSlotList* SlotList);
  /// The chart forms' common entry: SetupView(Host, the bound slot list).
  void SetupView(TViewMode Mode, TViewHost& Host) override;
  QWidget* Panel() const override;
  std::string Caption() const override { return ViewModeName(vmSimpleFilter); }

  /// The selected slot's signal (not owned; nil: none). With a bound slot list that has a
  /// selected slot, the series take its colour and the filter is designed and analysed again.
  void SetInput(TSignal* Signal);
  TSignal* Input() const { return FInputSignal; }

  /// Ripple from the attenuation box, the holder's design of the active method into
  /// FilterImpulse, then Analyse.
  void Recompute();
  /// The centre bar's selection: its position ± half the width bar's position (not clipped).
  void UpdateSelection();
  /// One band (lowpass, highpass, bandpass or bandstop by the filter type and the selection's
  /// ends) from the centre bar's selection, designed with a Kaiser window.
  void DesignMethod1(TVec& Taps);
  /// The windowed bands of the checked boxes (or of the unchecked ones for a bandstop), summed.
  void DesignMethod2(TVec& Taps);
  /// The holder filters the impulse (or the input's block) through the taps and analyses the
  /// result; the signal chart shows the taps (or the filtered block). Real data without an input
  /// only says so.
  void Analyse();
  /// The band edges Method 1 designs with (two or four), and its filter type, for the
  /// current bars and type box.
  void Method1Edges(std::vector<double>& Edges, int& FilterType) const;

  TSimpleFilterProcessing* Processing() const { return FProcessing.get(); }
  /// The designed taps.
  TSignal* FilterImpulse() const { return FProcessing->FilterImpulse(); }
  /// The filtered, analysed block.
  TSignal* SignalImpulse() const { return FProcessing->SignalImpulse(); }
  TSpectrumAnalyzer* SpectrumAnalyzer() const { return FProcessing->SpectrumAnalyzer(); }
  TSpectrumChart* SpectrumChart() const { return FSpectrumChart; }
  TSignalChart* SignalChart() const { return FSignalChart; }
  const TVec& BandMask() const { return FBandMask; }
  double Ripple() const { return FRipple; }
  QSlider* BandwidthBar() const { return FBandwidthBar; }
  QSlider* CenterFreqBar() const { return FCenterFreqBar; }
  /// The centre bar's selection.
  int SelStart() const { return FSelStart; }
  int SelEnd() const { return FSelEnd; }
  QTabWidget* FilterMethodPageControl() const { return FPages; }
  QCheckBox* BandBox(int Index) const { return FBandBoxes.at(static_cast<size_t>(Index)); }

private:
  void BuildPanel();
  QWidget* BuildSpectrumPart();
  QWidget* BuildSignalPart();
  QWidget* BuildMethodPages();
  void CreateBandBoxes();
  void BandBoxClick(int Index);
  void AnalysisBoxChange();
  void ToggleLog();
  void ToggleMarking(bool Spectrum);
  void UpdateActions();
  /// The filter type box's index: 0 bandpass, 1 bandstop.
  int FilterTypeIndex() const;
  /// The band Method 1 designs from the bars' selection and the filter type box.
  TFilterBand Method1Band() const;

  std::unique_ptr<TSimpleFilterProcessing> FProcessing;
  TSignal* FInputSignal = nullptr;
  TVec FBandMask;
  double FRipple = 1e-4;

  QPointer<QWidget> FPanel;
  TSpectrumChart* FSpectrumChart = nullptr;
  TSignalChart* FSignalChart = nullptr;
  QToolBar* FSpectrumBar = nullptr;
  QToolBar* FSignalBar = nullptr;
  QTabWidget* FPages = nullptr;
  QSlider* FBandwidthBar = nullptr;
  QSlider* FCenterFreqBar = nullptr;
  int FSelStart = 0, FSelEnd = 0;
  QWidget* FGridPanel = nullptr;
  std::vector<QCheckBox*> FBandBoxes;
  QAction* FSpectrumResetAction = nullptr;
  QAction* FSignalResetAction = nullptr;
  QAction* FLogAction = nullptr;
  QAction* FSpectrumMarkAction = nullptr;
  QAction* FSignalMarkAction = nullptr;
  std::unique_ptr<TChartEditor> FChartEditor;
};

}  // namespace kalvo
