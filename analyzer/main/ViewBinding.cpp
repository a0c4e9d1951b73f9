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

// Switches the main form between its views, driven by a specification that FindViewMode gives for
// each mode: the chart form, the feed, the chart numbers, the series actions and the editor.
// SetViewMode leaves the old view, stores the new mode and calls SetupView, which prepares actions
// and form and has the valid slots computed where the feed asks for it. The feed also decides
// which chain UpdateSlotAnalysis runs and which analysis GetSlotAnalysis hands to a chart. Most
// methods read the mode from FViewMode, so it has to name a known mode at all times.
TChartForm* TOscilanForm::ChartFormOf(TViewMode Mode) const {
  const TViewModeSpec* v = FindViewMode(Mode);
  if (!v) return nullptr;
  // In the order of TViewChartForm.
  TChartForm* const forms[kViewChartFormCount] = {FDualChChartsForm.get(),        FSpectrogramChartsForm.get(),
                                                  FOrbitalAnalysisForm.get(),     FCrossSpectrumChartsForm.get(),
                                                  FSimpleDigitalFilterForm.get(), FSignalGeneratorUnitForm.get()};
  // The form's enum value is used directly as the index, so a new form needs the same position in
  // both places.
  return forms[v->Form];
}

// Dereferenced without a check: this relies on SetViewMode refusing modes that FindViewMode does
// not know.
const TViewModeSpec& TOscilanForm::View() const { return *FindViewMode(FViewMode); }

void TOscilanForm::ShowSpectrogramsOfView() {
  FSpectrogramChartsForm->ShowSpectrograms(FSpectrogramProcessing->SpectrogramList(), FViewMode);
}

void TOscilanForm::SetViewMode(TViewMode Mode) {
  // Choosing the current mode again does nothing; a refresh of the same view calls SetupView
  // directly.
  if (Mode == FViewMode || !FindViewMode(Mode)) return;
  LeaveView(FViewMode);
  // Set before SetupView, because UpdateSlotAnalysis, called from there, picks the chain by
  // FViewMode and would otherwise still compute for the old view.
  FViewMode = Mode;
  SetupView(Mode);
  // A spectrogram view shows the selected slot's spectrogram as soon as it is entered.
  if (IsSpectrogramView(Mode)) RunGuarded([&] { ShowSpectrogramsOfView(); });
}

// Sound started in the generator view does not outlast it: the stop action is triggered while the
// old mode is still current.
void TOscilanForm::LeaveView(TViewMode OldMode) {
  if (FindViewMode(OldMode)->Form == vcSignalGenerator && FSignalGeneratorUnitForm->SoundActive())
    (*FActions)[TActionId::StopAction]->trigger();
}

// Also run for the current mode after slot changes and settings loads, so each step has to bear
// repetition. An unknown mode changes nothing.
void TOscilanForm::SetupView(TViewMode Mode) {
  const TViewModeSpec* v = FindViewMode(Mode);
  if (!v) return;
  QMenu* display = FActions->Menu("&Display");
  // Hidden first for every view; only views whose series actions are shown bring it back near the
  // end.
  display->menuAction()->setVisible(false);
  QAction* top = (*FActions)[TActionId::TopChartSeriesAction];
  QAction* bottom = (*FActions)[TActionId::BottomChartSeriesAction];
  if (v->Form == vcSignalGenerator && PlaybackRunning()) StopPlayback();
  if (v->Feed == vfSpectrogram) FSpectrogramProcessing->SetProgressPanel(FProgressPanel);
  SetNavigationMode(v->NavigationMode);
  // With vcpUnchanged the action keeps the state that the previous view gave it.
  if (v->Compute != vcpUnchanged)
    (*FActions)[TActionId::NavAverageSpectrumAction]->setEnabled(v->Compute != vcpDisable);
  TSlotList* slotList = AppState->SlotList();
  // Called before the form is set up for the time and spectrum feeds, but after it for the orbital
  // feed, so it is kept as a function. Slots without valid data are passed over.
  auto readValidSlots = [&] {
    for (int i = 0; i < slotList->Count(); ++i)
      if (slotList->Items(i)->HasValidData()) UpdateSlotAnalysis(i);
  };
  // The time and spectrum views read every valid slot's block for their charts first.
  if (v->Feed == vfSignal || v->Feed == vfSignalAndSpectrum) readValidSlots();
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
  // The form gets the slots before its own SetupView runs.
  form->SetSlotList(slotList);
  FCurrentView = form;
  form->SetupView(Mode, *this);
  if (v->Form == vcDualChannel || v->Form == vcCrossSpectrum) FProcessing->SetProgressPanel(FProgressPanel);
  // Here the orbital form itself computes the slots' signals, so it must first have its slot list
  // and mode.
  if (v->Feed == vfOrbital) readValidSlots();
  if (v->Series == vsShownUnchecked) display->menuAction()->setVisible(true);
  // A view without a suffix leaves the window title as it is.
  if (v->CaptionSuffix) setWindowTitle(QString::fromStdString(ApplicationTitle() + " (32)" + v->CaptionSuffix));
  if (v->ChecksAction) (*FActions)[v->Action]->setChecked(true);
  UpdateFilterViewInput();
}

void TOscilanForm::DockViewPanel(QWidget* Panel) {
  // indexOf gives −1 for a panel not yet in the stack, so each panel is added once and later only
  // brought to the front.
  if (FViewArea->indexOf(Panel) < 0) FViewArea->addWidget(Panel);
  FViewArea->setCurrentWidget(Panel);
}

void TOscilanForm::UpdateSlotAnalysis(int SlotIndex) {
  // The range is tested before the reader is asked for, so an index such as −1 for no slot ends
  // here. A slot whose file is not open is left alone as well.
  if (SlotIndex < 0 || SlotIndex >= FProcessing->Readers()->GetCount() || !FProcessing->Reader(SlotIndex)->IsOpen())
    return;
  switch (View().Feed) {
    case vfSignal:
    case vfFilterInput: FProcessing->SignalDemuxList()->GetItems(SlotIndex)->Update(); break;
    case vfSignalAndSpectrum:
      FProcessing->SignalDemuxList()->GetItems(SlotIndex)->Update();
      FProcessing->SpectrumAnalyzerList()->GetItems(SlotIndex)->Update();
      break;
    case vfOrbital: FOrbitalAnalysisForm->ComputeSlotSignal(SlotIndex); break;
    default: break;  // averaged, cross and spectrogram results come from "Compute..."
  }
}

// Null means that the view has nothing of the wanted kind, for instance the signal in an averaged
// view, or that the index is out of range. Callers have to check for it.
TAnalysis* TOscilanForm::GetSlotAnalysis(int SlotIndex, bool Spectrum) {
  if (SlotIndex < 0 || SlotIndex >= FProcessing->Readers()->GetCount()) return nullptr;
  switch (View().Feed) {
    case vfSignal:
    case vfSignalAndSpectrum:
      // The cast gives both branches a common type, which two different derived pointers do not
      // have.
      return Spectrum ? static_cast<TAnalysis*>(FProcessing->SpectrumAnalyzerList()->GetItems(SlotIndex))
                      : FProcessing->SignalDemuxList()->GetItems(SlotIndex);
    case vfAveraged: return Spectrum ? FProcessing->AveragedSpectrumList()->GetItems(SlotIndex) : nullptr;
    case vfCrossSpectrum: return Spectrum ? FProcessing->CrossSpectrumList()->GetItems(SlotIndex) : nullptr;
    default: return nullptr;
  }
}

// Carries the check mark of the action over to the slot's series; UpdateChartSeriesActions goes
// the other way. A negative chart number means that the view has no such chart.
void TOscilanForm::ShowSlotInUpperChart(int SlotIndex) {
  const int chart = View().UpperChart;
  if (SlotIndex < 0 || chart < 0) return;
  ChartFormOf(FViewMode)->SetSlotShown(SlotIndex, chart, (*FActions)[TActionId::TopChartSeriesAction]->isChecked());
}

void TOscilanForm::ShowSlotInLowerChart(int SlotIndex) {
  const int chart = View().LowerChart;
  if (SlotIndex < 0 || chart < 0) return;
  ChartFormOf(FViewMode)->SetSlotShown(SlotIndex, chart,
                                       (*FActions)[TActionId::BottomChartSeriesAction]->isChecked());
}

void TOscilanForm::UpdateChartSeriesActions() {
  QAction* top = (*FActions)[TActionId::TopChartSeriesAction];
  QAction* bottom = (*FActions)[TActionId::BottomChartSeriesAction];
  top->setVisible(true);
  bottom->setVisible(true);
  const int selected = GetSelectedSlotIndex();
  // Without a selected slot both actions stay visible and keep their check marks, as there is no
  // series to read them from.
  if (selected < 0) return;
  const TViewModeSpec& v = View();
  if (v.Series == vsHidden) {
    top->setVisible(false);
    bottom->setVisible(false);
    return;
  }
  // The chart form of the view: the callback may come before the view is docked.
  TChartForm* form = ChartFormOf(FViewMode);
  if (v.UpperChart >= 0) top->setChecked(form->SlotShown(selected, v.UpperChart));
  if (v.LowerChart >= 0) bottom->setChecked(form->SlotShown(selected, v.LowerChart));
  // A form of one chart has no lower series action.
  if (v.UpperChart >= 0 && v.LowerChart < 0) bottom->setVisible(false);
}

void TOscilanForm::UpdateFilterViewInput() {
  const int selected = GetSelectedSlotIndex();
  // Only the filter view takes its input this way, from the demultiplexer of the selected slot.
  if (selected >= 0 && View().Feed == vfFilterInput)
    FSimpleDigitalFilterForm->SetInput(FProcessing->SignalDemuxList()->GetItems(selected));
}

namespace {

/// The pages of the spectrum analyzer editor in a view: averaging, measurement, phase, bands.
struct TEditorPages {
  // The order counts, since the values are given by position: {true, false, false, false} shows
  // averaging alone.
  bool Averaging, Measurement, Phase, Bands;
};

}  // namespace

void TOscilanForm::EditSpectrumActionExecute() {
  const TViewEditor editor = View().Editor;
  // Handled before the selection is asked for, as the generator form edits its own analyzer and
  // needs no slot.
  if (editor == veGenerator) {
    FSignalGeneratorUnitForm->EditSpectrumAnalyzer();
    return;
  }
  const int selected = GetSelectedSlotIndex();
  if (selected < 0) return;
  if (editor == veCross) {
    TCrossSpectrumAnalyzerDialog* d = FProcessing->CrossSpectrumAnalyzerDialog();
    // CrossSpectrumParametersChanged later asks the dialog for this list to copy the edited values
    // to the other linked slots.
    d->SetSourceList(FProcessing->CrossSpectrumList());
    d->TabsVisible()->SetAveraging(false);
    d->SetSourceListIndex(selected);
    d->Execute();
    return;
  }
  TSpectrumAnalyzerDialog* d = FProcessing->SpectrumAnalyzerDialog();
  TAnalysisList* list = nullptr;
  TEditorPages pages{};
  if (editor == veSpectrogram) {
    list = FSpectrogramProcessing->SpectrumAnalyzerList();
    pages = {true, false, false, false};
  } else if (editor == veSpectrum) {
    list = FProcessing->SpectrumAnalyzerList();
    pages = {true, true, true, true};
  } else if (editor == veAveraged) {
    list = FProcessing->AveragedSpectrumList();
    pages = {false, true, false, true};
  }
  if (list) {
    // SpectrumParametersChanged reads this list back from the dialog, so it also decides which
    // analyzers of the linked slots receive the edited values.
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
