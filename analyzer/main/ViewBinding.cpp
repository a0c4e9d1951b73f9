// The view modes of the main form: switching views, binding the slots' processing chains to the
// chart forms, the chart series actions and the spectrum analyzer editor of each view.
#include <QAction>
#include <QMenu>
#include <QStackedWidget>

#include "analyzer/state/AppState.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "analyzer/main/ViewModes.h"
#include "analyzer/views/CrossChannelChartsForm.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "analyzer/views/SimpleDigitalFilterForm.h"
#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "platform/qt/HandleException.h"

namespace kalvo {

namespace {

bool IsDualChannelView(TViewMode Mode) { return Mode <= vmAveragedSpectrum; }
bool IsSpectrogramView(TViewMode Mode) { return Mode >= vmWaterfall && Mode <= vmSpectrogramSurface; }

}  // namespace

TChartForm* TOscilanForm::ChartFormOf(TViewMode Mode) const {
  const TViewModeSpec* v = FindViewMode(Mode);
  if (!v) return nullptr;
  switch (v->Form) {
    case vcDualChannel: return FDualChChartsForm.get();
    case vcSpectrogram: return FSpectrogramChartsForm.get();
    case vcOrbital: return FOrbitalAnalysisForm.get();
    case vcCrossSpectrum: return FCrossSpectrumChartsForm.get();
    case vcSimpleFilter: return FSimpleDigitalFilterForm.get();
    case vcSignalGenerator: return FSignalGeneratorUnitForm.get();
  }
  return nullptr;
}

void TOscilanForm::SetViewMode(TViewMode Mode) {
  if (Mode == FViewMode || !FindViewMode(Mode)) return;
  LeaveView(FViewMode);
  FViewMode = Mode;
  SetupView(Mode);
  // A spectrogram view shows the selected slot's spectrogram as soon as it is entered.
  if (IsSpectrogramView(Mode))
    RunGuarded([&] { FSpectrogramChartsForm->ShowSpectrograms(FSpectrogramProcessing->SpectrogramList(), Mode); });
}

void TOscilanForm::LeaveView(TViewMode OldMode) {
  if (OldMode == vmSignalGenerator && FSignalGeneratorUnitForm->SoundActive()) (*FActions)["StopAction"]->trigger();
}

void TOscilanForm::SetupView(TViewMode Mode) {
  const TViewModeSpec* v = FindViewMode(Mode);
  if (!v) return;
  QMenu* display = FActions->Menu("&Display");
  display->menuAction()->setVisible(false);
  QAction* top = (*FActions)["TopChartSeriesAction"];
  QAction* bottom = (*FActions)["BottomChartSeriesAction"];
  if (Mode == vmSignalGenerator && PlaybackRunning()) StopPlayback();
  if (Mode == vmWaterfall || IsSpectrogramView(Mode)) FSpectrogramProcessing->SetProgressPanel(FProgressPanel);
  SetNavigationMode(v->NavigationMode);
  if (v->Compute != vcpUnchanged) (*FActions)["NavAverageSpectrumAction"]->setEnabled(v->Compute == vcpEnable);
  TSlotList* slotList = AppState->SlotList();
  // The time and spectrum views read every valid slot's block for their charts first.
  if (Mode <= vmSignalAndSpectrum)
    for (int i = 0; i < slotList->Count(); ++i)
      if (slotList->Items(i)->HasValidData()) UpdateSlotAnalysis(i);
  if (v->Series == vsShownUnchecked) {
    for (QAction* s : {top, bottom}) {
      s->setChecked(false);
      s->setVisible(true);
    }
  } else if (v->Series == vsHidden) {
    top->setVisible(false);
    bottom->setVisible(false);
  }
  TChartForm* form = ChartFormOf(Mode);
  form->SetSlotList(slotList);
  FCurrentView = form;
  form->SetupView(Mode, *this);
  if (IsDualChannelView(Mode) || Mode == vmCrossSpectrum) FProcessing->SetProgressPanel(FProgressPanel);
  if (Mode == vmOrbital)
    for (int i = 0; i < slotList->Count(); ++i)
      if (slotList->Items(i)->HasValidData()) UpdateSlotAnalysis(i);
  if (v->Series == vsShownUnchecked) display->menuAction()->setVisible(true);
  if (v->CaptionSuffix) setWindowTitle(QString::fromStdString(ApplicationTitle() + " (32)" + v->CaptionSuffix));
  if (v->ChecksAction) (*FActions)[v->Action]->setChecked(true);
  UpdateFilterViewInput();
}

void TOscilanForm::DockViewPanel(QWidget* Panel) {
  if (FViewArea->indexOf(Panel) < 0) FViewArea->addWidget(Panel);
  FViewArea->setCurrentWidget(Panel);
}

void TOscilanForm::UpdateSlotAnalysis(int SlotIndex) {
  if (SlotIndex < 0 || SlotIndex >= FProcessing->Readers()->GetCount() || !FProcessing->Reader(SlotIndex)->IsOpen())
    return;
  switch (FViewMode) {
    case vmTimeSignal:
    case vmSimpleFilter: FProcessing->SignalDemuxList()->GetItems(SlotIndex)->Update(); break;
    case vmFrequencySpectrum:
    case vmSignalAndSpectrum:
      FProcessing->SignalDemuxList()->GetItems(SlotIndex)->Update();
      FProcessing->SpectrumAnalyzerList()->GetItems(SlotIndex)->Update();
      break;
    case vmOrbital: FOrbitalAnalysisForm->ComputeSlotSignal(SlotIndex); break;
    default: break;  // averaged, cross and spectrogram results come from "Compute..."
  }
}

TAnalysis* TOscilanForm::GetSlotAnalysis(int SlotIndex, bool Spectrum) {
  if (SlotIndex < 0 || SlotIndex >= FProcessing->Readers()->GetCount()) return nullptr;
  switch (FViewMode) {
    case vmTimeSignal:
    case vmFrequencySpectrum:
    case vmSignalAndSpectrum:
      return Spectrum ? static_cast<TAnalysis*>(FProcessing->SpectrumAnalyzerList()->GetItems(SlotIndex))
                      : FProcessing->SignalDemuxList()->GetItems(SlotIndex);
    case vmAveragedSpectrum: return Spectrum ? FProcessing->AveragedSpectrumList()->GetItems(SlotIndex) : nullptr;
    case vmCrossSpectrum: return Spectrum ? FProcessing->CrossSpectrumList()->GetItems(SlotIndex) : nullptr;
    default: return nullptr;
  }
}

namespace {

/// The chart of a view that the upper or lower chart series action acts on; -1 for none.
int SeriesChartOf(TViewMode Mode, bool Upper) {
  switch (Mode) {
    case vmTimeSignal: return Upper ? 0 : 1;
    case vmFrequencySpectrum:
    case vmAveragedSpectrum: return Upper ? 2 : 3;
    case vmSignalAndSpectrum: return Upper ? 4 : 5;
    case vmOrbital: return Upper ? 0 : -1;  // the orbital form has one chart
    case vmCrossSpectrum: return Upper ? 0 : 1;
    default: return -1;
  }
}

}  // namespace

void TOscilanForm::ShowSlotInUpperChart(int SlotIndex) {
  const int chart = SeriesChartOf(FViewMode, true);
  if (SlotIndex < 0 || chart < 0) return;
  ChartFormOf(FViewMode)->SetSlotShown(SlotIndex, chart, (*FActions)["TopChartSeriesAction"]->isChecked());
}

void TOscilanForm::ShowSlotInLowerChart(int SlotIndex) {
  const int chart = SeriesChartOf(FViewMode, false);
  if (SlotIndex < 0 || chart < 0) return;
  ChartFormOf(FViewMode)->SetSlotShown(SlotIndex, chart, (*FActions)["BottomChartSeriesAction"]->isChecked());
}

void TOscilanForm::UpdateChartSeriesActions() {
  QAction* top = (*FActions)["TopChartSeriesAction"];
  QAction* bottom = (*FActions)["BottomChartSeriesAction"];
  top->setVisible(true);
  bottom->setVisible(true);
  const int selected = GetSelectedSlotIndex();
  if (selected < 0) return;
  if (IsSpectrogramView(FViewMode)) {
    top->setVisible(false);
    bottom->setVisible(false);
    return;
  }
  const int upper = SeriesChartOf(FViewMode, true);
  const int lower = SeriesChartOf(FViewMode, false);
  // The chart form of the view: the callback may come before the view is docked.
  TChartForm* form = ChartFormOf(FViewMode);
  if (upper >= 0) top->setChecked(form->SlotShown(selected, upper));
  if (lower >= 0) bottom->setChecked(form->SlotShown(selected, lower));
  if (FViewMode == vmOrbital) bottom->setVisible(false);
}

void TOscilanForm::UpdateFilterViewInput() {
  const int selected = GetSelectedSlotIndex();
  if (selected >= 0 && FViewMode == vmSimpleFilter)
    FSimpleDigitalFilterForm->SetInput(FProcessing->SignalDemuxList()->GetItems(selected));
}

namespace {

/// The pages of the spectrum analyzer editor in a view: averaging, measurement, phase, bands.
struct TEditorPages {
  bool Averaging, Measurement, Phase, Bands;
};

}  // namespace

void TOscilanForm::EditSpectrumActionExecute() {
  if (FViewMode == vmSignalGenerator) {
    FSignalGeneratorUnitForm->EditSpectrumAnalyzer();
    return;
  }
  const int selected = GetSelectedSlotIndex();
  if (selected < 0) return;
  if (FViewMode == vmCrossSpectrum) {
    TCrossSpectrumAnalyzerDialog* d = FProcessing->CrossSpectrumAnalyzerDialog();
    d->SetSourceList(FProcessing->CrossSpectrumList());
    d->TabsVisible()->SetAveraging(false);
    d->SetSourceListIndex(selected);
    d->Execute();
    return;
  }
  TSpectrumAnalyzerDialog* d = FProcessing->SpectrumAnalyzerDialog();
  TAnalysisList* list = nullptr;
  TEditorPages pages{};
  if (FViewMode == vmTimeSignal || IsSpectrogramView(FViewMode)) {
    list = FSpectrogramProcessing->SpectrumAnalyzerList();
    pages = {true, false, false, false};
  } else if (FViewMode == vmFrequencySpectrum || FViewMode == vmSignalAndSpectrum) {
    list = FProcessing->SpectrumAnalyzerList();
    pages = {true, true, true, true};
  } else if (FViewMode == vmAveragedSpectrum) {
    list = FProcessing->AveragedSpectrumList();
    pages = {false, true, false, true};
  }
  if (list) {
    d->SetSourceList(list);
    d->TabsVisible()->SetAveraging(pages.Averaging);
    d->TabsVisible()->SetMeasurement(pages.Measurement);
    d->TabsVisible()->SetPhase(pages.Phase);
    d->TabsVisible()->SetBands(pages.Bands);
  }
  d->SetSourceListIndex(selected);
  d->Execute();
}

}  // namespace kalvo
