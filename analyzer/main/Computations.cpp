// What the main form starts and what it does when it ends: "Compute..." (averaged spectra,
// spectrograms, cross spectra), the processing actions of the Processing menu and of File / Batch
// processing with their outputs opened in slots, the processing settings, the user guide and the
// about box.
#include <QAction>
#include <filesystem>

#include "analyzer/state/AppState.h"
#include "analyzer/batch/FileProcessorKinds.h"
#include "analyzer/common/AboutForm.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "analyzer/dialogs/ProcessingSettingsForm.h"
#include "analyzer/dialogs/TimeFrequencyOptionsForm.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "analyzer/main/ViewModes.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "analyzer/views/SimpleDigitalFilterForm.h"
#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "numeric/KalMath.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/OpenDocument.h"
#include "platform/qt/UserFolders.h"
#include "signal/processing/Generator.h"
#include "signal/processing/SignalFilter.h"

namespace kalvo {

namespace {

/// A processing action and the batch it starts.
struct TProcessingAction {
  TActionId Action;
  const TClassInfo& (*Kind)();
  TProcessMode Mode;
};

const TProcessingAction kProcessingActions[] = {
    // Processing: the selected section of the linked slots, the result into a slot.
    {TActionId::DigitalFilterAction, &TFileDigitalFilter::StaticClass, fpIDE},
    {TActionId::SignalGeneratorAction, &TFileSignalGenerator::StaticClass, fpIDE},
    {TActionId::CrossCorrAction, &TFileCrossCorrelation::StaticClass, fpIDE},
    {TActionId::BandFlipAction, &TFileBandFlipper::StaticClass, fpIDE},
    {TActionId::NormalizeAction, &TFileNormalize::StaticClass, fpIDE},
    {TActionId::FunctionAction, &TFileFunction::StaticClass, fpIDE},
    {TActionId::IntDiffAction, &TFileIntDiff::StaticClass, fpIDE},
    {TActionId::CopyAction, &TFileSignalCut::StaticClass, fpIDE},
    {TActionId::RateConvertAction, &TFileRateConverter::StaticClass, fpIDE},
    {TActionId::DemodulatorAction, &TFileDemodulator::StaticClass, fpIDE},
    {TActionId::ModulatorAction, &TFileModulator::StaticClass, fpIDE},
    {TActionId::NarrowBandpassAction, &TFileNarrowBandpass::StaticClass, fpIDE},
    // File / Batch processing: files chosen in the wizard.
    {TActionId::FileDemultiplexAction, &TFileDemultiplex::StaticClass, fpBatch},
    {TActionId::FileMultiplexAction, &TFileMultiplex::StaticClass, fpBatch},
    {TActionId::FileDigitalFilterAction, &TFileDigitalFilter::StaticClass, fpBatch},
    {TActionId::FileCrossCorrAction, &TFileCrossCorrelation::StaticClass, fpBatch},
    {TActionId::FileSignalGeneratorAction, &TFileSignalGenerator::StaticClass, fpBatch},
    {TActionId::FileNormalizeAction, &TFileNormalize::StaticClass, fpBatch},
    {TActionId::FileFunctionAction, &TFileFunction::StaticClass, fpBatch},
    {TActionId::FileIntDiffAction, &TFileIntDiff::StaticClass, fpBatch},
    {TActionId::FileRateConvertAction, &TFileRateConverter::StaticClass, fpBatch},
    {TActionId::FileDemodulatorAction, &TFileDemodulator::StaticClass, fpBatch},
    {TActionId::FileModulatorAction, &TFileModulator::StaticClass, fpBatch},
    {TActionId::FileNarrowBandpassAction, &TFileNarrowBandpass::StaticClass, fpBatch},
    {TActionId::FileConvertFileAction, &TFileConvert::StaticClass, fpBatch},
    {TActionId::FileCopyAction, &TFileSignalCut::StaticClass, fpBatch},
    {TActionId::FileConcatenateAction, &TFileConcatenate::StaticClass, fpBatch},
    {TActionId::FileBandFlipAction, &TFileBandFlipper::StaticClass, fpBatch},
    // Both scale actions work on files.
    {TActionId::ScaleAction, &TFileScale::StaticClass, fpBatch},
    {TActionId::FileScaleAction, &TFileScale::StaticClass, fpBatch},
};

/// The file's name without folder and extension.
std::string Stem(const std::string& FileName) { return std::filesystem::path(FileName).stem().string(); }

}  // namespace

std::string UsersManualFile(const std::string& ProgramFolder) {
  namespace fs = std::filesystem;
  const fs::path dir(ProgramFolder);
  // Beside the program (the build tree), then where an installation keeps it.
  for (const fs::path& p : {dir / OSCILAN_GUIDE_NAME, dir / OSCILAN_GUIDE_DIR_FROM_BIN / OSCILAN_GUIDE_NAME}) {
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p.lexically_normal().string();
  }
  return "";
}

void TOscilanForm::BindComputationActions() {
  for (const TProcessingAction& p : kProcessingActions) {
    const TActionId id = p.Action;
    FActions->OnExecute(id, [this, id] { ProcessingActionExecute(id); });
  }
}

float TOscilanForm::SelectionDuration() const {
  const int selected = GetSelectedSlotIndex();
  if (selected < 0) return 0;
  const TSignalRead& r = *FProcessing->Reader(selected);
  const double fs = r.SamplingFrequency();
  if (!(fs > 0)) return 0;
  double d = (double(r.SelectionStop()) - double(r.SelectionStart())) / fs;
  // A selection that ends at -1 runs to the end of the file.
  if (d < 0) d = (double(r.RecordLength()) - double(r.SelectionStart())) / fs;
  return float(d);
}

void TOscilanForm::NavAverageSpectrumActionExecute() {
  const int selected = GetSelectedSlotIndex();
  TSlotItem* slot = GetSelectedSlot();
  TSpectrogramOptionsForm& options = *FSpectrogramOptionsForm;
  switch (View().ComputeRun) {
    case crAveragedSpectrum:
      if (slot && options.Execute(slot, FProcessing->AveragedSpectrumList()->GetItems(selected), SelectionDuration()))
        FProcessing->ComputeAveragedSpectrum(selected);
      break;
    case crSpectrogram:
      FSpectrogramProcessing->SetSlotList(AppState->SlotList());
      if (slot && options.Execute(slot, FSpectrogramProcessing->SpectrumAnalyzerList()->GetItems(selected),
                                  SelectionDuration()))
        FSpectrogramProcessing->Start(selected);
      break;
    case crCrossSpectrum:
      if (slot && options.Execute(slot, FProcessing->CrossSpectrumList()->GetItems(selected), SelectionDuration()))
        FProcessing->ComputeCrossSpectrum(selected);
      break;
    case crDigitalFilter: (*FActions)[TActionId::DigitalFilterAction]->trigger(); break;
    case crSignalGenerator: (*FActions)[TActionId::SignalGeneratorAction]->trigger(); break;
    case crNone: break;  // "Compute..." is disabled in the other views
  }
}

void TOscilanForm::ProcessingActionExecute(TActionId Action) {
  const TProcessingAction* spec = nullptr;
  for (const TProcessingAction& p : kProcessingActions)
    if (Action == p.Action) spec = &p;
  if (!spec) return;
  TFileProcessOptionsForm& wizard = *FFileProcessOptionsForm;
  TSignalFilter& filter = *wizard.SignalFilter();
  // The digital filter in the filter designer's view filters through the designed taps; anywhere
  // else through the wizard's own filter, which the designer's taps only stood in for.
  const bool designed = Action == TActionId::DigitalFilterAction && View().Form == vcSimpleFilter;
  if (designed) {
    if (!FBatchFilterAside) {
      FBatchFilterAside = std::make_unique<TSignalFilter>(nullptr);
      FBatchFilterAside->AssignTemplate(&filter);
    }
    filter.SetTaps(FSimpleDigitalFilterForm->FilterImpulse()->Data());
    filter.SetExternalTaps(true);
    filter.SetResponse(rstFIR);
    wizard.SetUseDesignedFilter(true);
  } else if (Action == TActionId::DigitalFilterAction || Action == TActionId::FileDigitalFilterAction) {
    if (FBatchFilterAside) {
      filter.AssignTemplate(FBatchFilterAside.get());
      FBatchFilterAside.reset();
    }
    wizard.SetUseDesignedFilter(false);
  }
  if (Action == TActionId::SignalGeneratorAction) {
    TSignalGeneratorList* view = FSignalGeneratorUnitForm->SignalGenerators();
    wizard.SignalGenerators()->AssignTemplate(view);
    wizard.SetUseViewGenerators(true);
    if (view->GetCount() > 0)
      AppState->FileProcessing()->SetGeneratorSamplingFrequency(float(view->GetItems(0)->SamplingFrequency()));
  } else if (Action == TActionId::FileSignalGeneratorAction) {
    wizard.SetUseViewGenerators(false);
  }
  FProcessing->StartFileProcessing(spec->Kind(), spec->Mode);
}

void TOscilanForm::FileProcessingFinished(TObject* Sender, TKalProgressEvent Phase) {
  auto* processor = dynamic_cast<TFileProcessor*>(Sender);
  const TFileProcessingSettings& s = *AppState->FileProcessing();
  if (!processor || Phase != peCleanUp || s.ProcessMode() != fpIDE) return;
  // A run that failed or was cancelled has left no output (the end report names it).
  if (processor->LastRunResult() != frDone) return;
  // An error here ends at the user, not in the processor's progress handler.
  const bool section = processor->SelectionStart() > 0 || processor->SelectionStop() >= 0;
  RunGuarded([&] {
    OpenProcessedFile(processor->GetDestinationFileName(), processor->SourceSlot(), s.DestinationSlot(), section);
  });
}

void TOscilanForm::OpenProcessedFile(const std::string& Output, int SourceSlot, int DestinationSlot, bool Section) {
  const std::string& output = Output;
  TSlotList* slotList = AppState->SlotList();
  if (DestinationSlot == 0) {
    const int source = SourceSlot;
    if (source < 0 || source >= slotList->Count()) return;
    TSlotItem* slot = slotList->Items(source);
    slot->SetName(Stem(output));
    slot->SetFileName(output);
    // The output of a section is that section alone: the source's selection and position would
    // point past its end.
    if (Section) {
      slot->SetSelectionStart(0);
      slot->SetSelectionStop(-1);
      slot->SetRecordPosition(0);
    }
    RefreshSlots();
  } else if (DestinationSlot == 1) {
    const int free = FindFreeSlot();
    // The output stays on disk; no slot changes.
    if (free < 0) RaiseKalvoError("No more free slots!");
    TSlotItem* slot = slotList->Items(free);
    slot->SetName(Stem(output));
    slot->SetChannel(0);
    slot->SetRecordNumber(0);
    slot->SetFileName(output);
    slot->SetSelectionStart(0);
    slot->SetSelectionStop(-1);
    slot->SetRecordPosition(0);
    slot->SetOverlappingMethod(omFromFrameCount);
    slot->SetFrameCountToAnalyze(0);
    slot->SetOverlappingSamples(0);
    slot->SetOverlappingPercent(0);
    slot->SetScaleFactor(1);
    RefreshSlots();
  }
}

void TOscilanForm::SpectrogramFinished(TObject*) {
  // A run that an error ended is not shown as if complete: the view keeps what it showed and
  // the user is told why, in the error's words.
  if (const std::string& error = FSpectrogramProcessing->RunError(); !error.empty()) {
    const int slot = FSpectrogramProcessing->SlotIndex();
    const TSlotList* slotList = AppState->SlotList();
    const std::string name = slot >= 0 && slot < slotList->Count() ? slotList->Items(slot)->Name() : std::string();
    MessageDlg("The spectrogram of " + (name.empty() ? "slot " + std::to_string(slot) : name) +
                   " could not be computed: " + error,
               mtError, mbOK);
    return;
  }
  // The spectrogram views show the finished run of the selected slot.
  if (IsSpectrogramView(FViewMode))
    RunGuarded([&] { FSpectrogramChartsForm->ShowSpectrograms(FSpectrogramProcessing->SpectrogramList(), FViewMode); });
}

void TOscilanForm::UsersManualActionExecute() {
  const std::string guide = UsersManualFile(std::filesystem::path(ProgramExecutable()).parent_path().string());
  // As the shell's "open" of a missing document, nothing happens without one. A desktop with no
  // viewer for it is told to the user, with the guide's place, so that it can be opened by hand.
  if (!guide.empty() && !OpenDocument(guide))
    MessageDlg("No program to show the user guide was found. The guide is " + guide, mtInformation, mbOK);
}

void TOscilanForm::SettingsActionExecute() { FProcessingSettingsForm->Execute(); }


void TOscilanForm::AboutActionExecute() { FAboutForm->Execute(); }

}  // namespace kalvo
