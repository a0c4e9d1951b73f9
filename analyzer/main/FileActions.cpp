// Opening files into slots, closing and reconfiguring slots, and deleting and moving the linked
// slots' files on disk. Every command ends in the refresh chain.
#include <QApplication>
#include <QTreeWidget>
#include <filesystem>

#include "analyzer/state/AppState.h"
#include "analyzer/common/FileMove.h"
#include "analyzer/dialogs/AnalyzerSettingsForm.h"
#include "analyzer/dialogs/OpenSignalForm.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/MessageService.h"

namespace kalvo {

namespace fs = std::filesystem;

int TOscilanForm::FindFreeSlot() const {
  const TSlotList* slotList = AppState->SlotList();
  for (int i = 0; i < slotList->Count(); ++i)
    if (slotList->Items(i)->FileName().empty()) return i;
  return -1;
}

void TOscilanForm::OpenFileActionExecute() {
  const int free = FindFreeSlot();
  if (free < 0) {
    MessageDlg("No more free slots!", mtError, mbOK);
    return;
  }
  TSlotItem* slot = AppState->SlotList()->Items(free);
  try {
    if (FOpenSignalForm->OpenNew(slot)) {
      FDualChChartsForm->ShowSlotInAllCharts(free);
      FOrbitalAnalysisForm->ShowSlot(free);
      RefreshSlots();
    } else {
      // The choice may have named a file before the settings were cancelled: the slot was free
      // and stays free.
      slot->SetFileName("");
    }
  } catch (const Exception& e) {
    slot->SetFileName("");
    MessageDlg(e.Message(), mtError, mbOK);
  }
}

void TOscilanForm::FileCloseActionExecute() {
  TSlotItem* slot = GetSelectedSlot();
  if (!slot) return;
  slot->Clear();
  RefreshSlots();
}

void TOscilanForm::ReconfigureFileActionExecute() {
  TSlotItem* slot = GetSelectedSlot();
  if (slot && FOpenSignalForm->Execute(slot)) RefreshSlots();
}

void TOscilanForm::FileSettingsActionExecute() {
  FAnalyzerSettingsForm->Execute();
  RefreshSlots();
}

void TOscilanForm::FileDeleteActionExecute() {
  if (MessageDlg("Are you sure you want to delete selected files?", mtConfirmation, mbYes | mbNo) != mrYes) return;
  std::vector<std::string> files;
  for (int c : LinkedSlots()) {
    TSlotItem* slot = AppState->SlotList()->Items(c);
    files.push_back(slot->FileName());
    slot->Clear();
  }
  RefreshSlots();  // the emptied slots' readers and browsers close their files first
  for (const std::string& f : files) {
    std::error_code ec;
    fs::remove(f, ec);  // a refused deletion is not reported
    AppState->ClearPeakFiles();
  }
}

void TOscilanForm::FileMoveActionExecute() {
  TFileDialogRequest r;
  r.Save = true;
  r.Title = "Move files";
  r.Filter = "All (*.*)|*.*";
  r.FilterIndex = 1;
  r.FileName = "JustSomeName";
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted) return;
  const fs::path target = fs::path(a.FileName).parent_path();
  std::string failures;
  auto report = [&](const std::string& Error) {
    if (!Error.empty()) failures += (failures.empty() ? "" : "\n") + Error;
  };
  for (int c : LinkedSlots()) {
    TSlotItem* slot = AppState->SlotList()->Items(c);
    TSignalBrowse* browser = FProcessing->SignalBrowseList()->GetItems(c);
    FProcessing->Reader(c)->CloseFile();
    browser->CloseFiles();
    const std::string from = slot->FileName();
    if (from.empty()) continue;
    const std::string to = (target / fs::path(from).filename()).string();
    // Copied and checked where the folders lie on different file systems; a slot whose file did
    // not reach its new place keeps it where it was.
    const TFileMoveResult moved = MoveFileKeepingIt(from, to);
    report(moved.Error);
    if (!moved.AtTarget) continue;
    slot->SetFileName(to);
    // Overview files are named after the signal: kept beside it (no overview folder) they go
    // with it; in the overview folder their names stay right.
    for (auto overview : {&TSignalBrowse::PeakFileName, &TSignalBrowse::PeakPeakFileName}) {
      const std::string old = (browser->*overview)(from), now = (browser->*overview)(to);
      std::error_code ec;
      if (old != now && fs::exists(old, ec)) report(MoveFileKeepingIt(old, now).Error);
    }
  }
  RefreshSlots();
  if (!failures.empty()) MessageDlg(failures, mtError, mbOK);
}

void TOscilanForm::DeleteOverviewFilesActionExecute() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  AppState->ClearPeakFiles();
  QApplication::restoreOverrideCursor();
  MessageDlg("The peak files have been deleted from the work directory!", mtInformation, mbOK);
}

}  // namespace kalvo
