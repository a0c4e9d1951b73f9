// The slot list view, the selected and linked slots, the binding of slots to the per-slot
// processing components, and the refresh chain that every slot change ends in.
//
// The road of a slot change: the change (open, close, delete, move, reconfigure, settings load)
// edits the slots of the application state, then RefreshSlots binds every slot to its reader,
// demultiplexer and analyzers, rebuilds the rows, runs the slot selection action (selected and
// linked slots, overviews, the view's controls), positions readers that were never positioned
// and shows their slots in the charts, and finally sets the current view up again, which updates
// every valid slot's chain for the view and docks the view's panel.
#include <QAction>
#include <QTreeWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "analyzer/state/AppState.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "analyzer/main/ViewModes.h"
#include "analyzer/views/CrossChannelChartsForm.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/MessageService.h"
#include "platform/rtl/SysUtils.h"
#include "visual/chart/Chart.h"

namespace kalvo {

namespace {

/// Slot numbers beyond this in a row are not taken as the selected slot.
constexpr int MaxRowSlot = 100;

}  // namespace

// ---- Rows ----

int TOscilanForm::SlotOfRow(const QTreeWidgetItem* Row) { return Row ? Row->data(0, Qt::UserRole).toInt() : -1; }

QTreeWidgetItem* TOscilanForm::RowOfSlot(int Slot) const {
  for (int r = 0; r < FSlotListView->topLevelItemCount(); ++r)
    if (SlotOfRow(FSlotListView->topLevelItem(r)) == Slot) return FSlotListView->topLevelItem(r);
  return nullptr;
}

QTreeWidgetItem* TOscilanForm::FirstSelectedRow() const {
  for (int r = 0; r < FSlotListView->topLevelItemCount(); ++r)
    if (FSlotListView->topLevelItem(r)->isSelected()) return FSlotListView->topLevelItem(r);
  return nullptr;
}

// ---- Selected and linked slots ----

int TOscilanForm::GetSelectedSlotIndex() const { return AppState->SlotList()->SelectedIndex(); }

TSlotItem* TOscilanForm::GetSelectedSlot() const { return AppState->SlotList()->Selected(); }

std::vector<int> TOscilanForm::LinkedSlots() const {
  std::vector<int> slotList;
  if (!FLinkedSelection) return slotList;
  const TIntegerList* list = FLinkedSelection->SlotList();
  for (int i = 0; i < list->Count(); ++i) slotList.push_back(list->Items(i));
  return slotList;
}

std::string TOscilanForm::SlotCaption(int SlotIndex) const {
  const TSlotItem* slot = AppState->SlotList()->Items(SlotIndex);
  const TSignalRead* reader = FProcessing->Reader(SlotIndex);
  std::string text =
      "Slot" + std::to_string(SlotIndex) + ": " + std::filesystem::path(reader->FileName()).filename().string();
  if (reader->NumberOfRecords() > 1) text += ", Record = " + std::to_string(slot->RecordNumber());
  if (reader->ChannelCount() > 1) text += ", Ch = " + std::to_string(slot->Channel());
  return text;
}

TSlotItem* TOscilanForm::SelectSlotFromList() {
  TSlotList* slotList = AppState->SlotList();
  slotList->SetSelectedIndex(-1);
  if (FSlotListView->topLevelItemCount() > 0 && !FirstSelectedRow()) {
    QAction* selection = (*FActions)[TActionId::SlotSelectionAction];
    const bool enabled = selection->isEnabled();
    selection->setEnabled(false);
    FSlotListView->setCurrentItem(FSlotListView->topLevelItem(0));
    selection->setEnabled(enabled);
  }
  const int slot = SlotOfRow(FirstSelectedRow());
  if (slot >= 0 && slot < MaxRowSlot) slotList->SetSelectedIndex(slot);
  return slotList->Selected();
}

void TOscilanForm::BuildLinkedSelection() {
  TSlotSelectionList* selections = AppState->SlotSelectionList();
  if (selections->Count() == 0) selections->Add();
  TIntegerList* linked = selections->Items(0)->SlotList();
  linked->SetCount(0);
  for (int r = 0; r < FSlotListView->topLevelItemCount(); ++r)
    if (FSlotListView->topLevelItem(r)->isSelected()) linked->Add(SlotOfRow(FSlotListView->topLevelItem(r)));
  if (linked->Count() == 0 && GetSelectedSlotIndex() >= 0) linked->Add(GetSelectedSlotIndex());
  FLinkedSelection = selections->Items(0);
}

void TOscilanForm::SlotSelectionActionExecute() {
  SelectSlotFromList();
  BuildLinkedSelection();
  // The status bar names the selected file's format.
  std::string format;
  if (const TSignalRead* r = GetSelectedSlotIndex() >= 0 ? FProcessing->Reader(GetSelectedSlotIndex()) : nullptr;
      r && r->IsOpen())
    r->GetFormatDescription(format);
  SetStatusText(0, format);
  if (GetSelectedSlotIndex() >= 0) BuildOverviews(GetShownSlots());
  // The whole files of the shown slots, as the chart's undo-zoom event shows them.
  UndoNavigationZoom();
  if (IsSpectrogramView(FViewMode))
    ShowSpectrogramsOfView();
  else
    ChartFormOf(FViewMode)->SelectedSlotChanged();
}

// ---- Binding and rows ----

void TOscilanForm::BindSlotsToProcessing() {
  TSlotList* slotList = AppState->SlotList();
  FProcessing->SetSlotList(slotList);
  FSpectrogramProcessing->SetSlotList(slotList);
  FDualChChartsForm->ChartHandling()->SetSlotCount(slotList->Count());
  std::vector<std::string> unreadable;
  for (int i = 0; i < slotList->Count(); ++i) {
    TSlotItem* slot = slotList->Items(i);
    TSignalRead* reader = FProcessing->Reader(i);
    std::string error;
    slot->ApplyToReader(*reader, &error);
    // A file that is there but cannot be read (empty, cut short, not a signal) has no block to
    // show: kept, its slot would be drawn as an empty reader's default signal and stretch every
    // chart's range. It is named to the user and its slot freed, as for a file that is gone.
    if (!slot->FileName().empty() && !reader->IsOpen()) {
      unreadable.push_back("The file " + slot->FileName() + " cannot be read, its slot is closed: " + error);
      reader->SetFileName("");
      slot->SetFileName("");
    }
    static_cast<TSignalDemux*>(FProcessing->SignalDemuxList()->GetItems(i))->SetChannel(slot->Channel());
    if (slot->FileName().empty()) FProcessing->SignalBrowseList()->GetItems(i)->CloseFiles();
    FProcessing->SignalBrowseList()->GetItems(i)->SetOnProgressUpdate(
        [this](TObject*, TKalProgressEvent Phase) { OverviewProgress(Phase); });
    FProcessing->SpectrumAnalyzerList()->GetItems(i)->OnParameterUpdate = [this](TObject* s) {
      SpectrumParametersChanged(s);
    };
    FProcessing->CrossSpectrumList()->GetItems(i)->OnParameterUpdate = [this](TObject* s) {
      CrossSpectrumParametersChanged(s);
    };
  }
  // Named once the reader has the file, so that the caption tells its records and channels.
  for (int i = 0; i < slotList->Count(); ++i) {
    TSlotItem* slot = slotList->Items(i);
    if (slot->Name().empty() && FileExists(slot->FileName())) slot->SetName(SlotCaption(i));
  }
  for (const std::string& text : unreadable) MessageDlg(text, mtError, mbOK);
}

void TOscilanForm::RebuildSlotListView() {
  QAction* selection = (*FActions)[TActionId::SlotSelectionAction];
  selection->setEnabled(false);  // the list's own events do nothing meanwhile
  const QTreeWidgetItem* before = FirstSelectedRow();
  const QString keep = before ? before->text(1) : QString();
  FSlotListView->clear();
  TSlotList* slotList = AppState->SlotList();
  QTreeWidgetItem* reselect = nullptr;
  for (int i = 0; i < slotList->Count(); ++i) {
    TSlotItem* slot = slotList->Items(i);
    const bool exists = FileExists(slot->FileName());
    slot->SetHasValidData(exists);
    if (!exists) continue;
    auto* row = new QTreeWidgetItem(FSlotListView);
    row->setText(0, QString::number(FSlotListView->topLevelItemCount()));
    row->setText(1, QString::fromStdString(slot->Name()));
    row->setText(2, QString::fromStdString(slot->FileName()));
    row->setData(0, Qt::UserRole, i);  // the slot index, the hidden third sub-item
    if (!reselect && !keep.isEmpty() && row->text(1) == keep) reselect = row;
  }
  if (reselect) FSlotListView->setCurrentItem(reselect);
  selection->setEnabled(true);
  StoreSlotDisplayOrder();
}

void TOscilanForm::StoreSlotDisplayOrder() {
  std::vector<int32_t>& listed = AppState->SlotList()->ListedSlots();
  listed.clear();
  for (int r = 0; r < FSlotListView->topLevelItemCount(); ++r) listed.push_back(SlotOfRow(FSlotListView->topLevelItem(r)));
}

void TOscilanForm::RefreshSlots() {
  BindSlotsToProcessing();
  RebuildSlotListView();
  if (FSlotListView->topLevelItemCount() > 0 && !FirstSelectedRow())
    FSlotListView->setCurrentItem(FSlotListView->topLevelItem(0));
  (*FActions)[TActionId::SlotSelectionAction]->trigger();
  TSlotList* slotList = AppState->SlotList();
  for (int i = 0; i < slotList->Count(); ++i) {
    TSignalRead* reader = FProcessing->Reader(i);
    if (!FileExists(reader->FileName())) {
      reader->CloseFile();
      FProcessing->SignalBrowseList()->GetItems(i)->CloseFiles();
      slotList->Items(i)->SetHasValidData(false);
    } else if (reader->RecordPosition() < 0) {
      slotList->Items(i)->SetHasValidData(true);
      SetLinkedRecordPosition(0, i, true);
      FDualChChartsForm->ShowSlotInAllCharts(i);
      FOrbitalAnalysisForm->ShowSlot(i);
    }
  }
  SetupView(FViewMode);
}

bool TOscilanForm::OpenFileInFreeSlot(const std::string& FileName) {
  const int free = FindFreeSlot();
  if (free < 0 || !FileExists(FileName)) return false;
  TSlotItem* slot = AppState->SlotList()->Items(free);
  slot->Clear();
  slot->SetName("");
  slot->SetFileName(std::filesystem::absolute(FileName).string());
  FDualChChartsForm->ShowSlotInAllCharts(free);
  FOrbitalAnalysisForm->ShowSlot(free);
  RefreshSlots();
  // The new file's row becomes the selected one.
  if (QTreeWidgetItem* row = RowOfSlot(free)) {
    FSlotListView->setCurrentItem(row);
    (*FActions)[TActionId::SlotSelectionAction]->trigger();
  }
  return !slot->FileName().empty();
}

// ---- Parameters edited for the linked slots ----

void TOscilanForm::SpectrumParametersChanged(TObject*) {
  const std::vector<int> linked = LinkedSlots();
  const int selected = GetSelectedSlotIndex();
  TAnalysisList* edited = FProcessing->SpectrumAnalyzerDialog()->GetSourceList();
  if (linked.size() > 1 && edited && selected >= 0 && selected < edited->GetCount()) {
    std::vector<int> others;
    for (int c : linked)
      if (c != selected) others.push_back(c);
    edited->Propagate(selected, others);
  }
  RunGuarded([&] {
    for (int c : linked)
      if (AppState->SlotList()->Items(c)->HasValidData()) FProcessing->SpectrumAnalyzerList()->GetItems(c)->Update();
  });
}

void TOscilanForm::CrossSpectrumParametersChanged(TObject*) {
  const std::vector<int> linked = LinkedSlots();
  const int selected = GetSelectedSlotIndex();
  TAnalysisList* edited = FProcessing->CrossSpectrumAnalyzerDialog()->GetSourceList();
  if (linked.size() > 1 && edited && selected >= 0 && selected < edited->GetCount()) {
    std::vector<int> others;
    for (int c : linked)
      if (c != selected) others.push_back(c);
    edited->Propagate(selected, others);
  }
  RunGuarded([&] {
    for (int c : linked) {
      auto* a = static_cast<TCrossSpectrumAnalyzer*>(FProcessing->CrossSpectrumList()->GetItems(c));
      // Only an analyzer that has accumulated data has a spectrum to recompute.
      if (a->Stats()->Averaged() > 0) a->UpdateSpectrum();
    }
  });
}

}  // namespace kalvo
