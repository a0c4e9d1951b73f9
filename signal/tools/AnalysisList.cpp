/*
 * Keeps a group of analysis items in step and feeds them from one source or from a parallel list
 * of sources. Settings travel downwards: Add and the setters hand Active, Continuous and the
 * suspend flag to the items, while item events travel back up to the list's own events. SetInput
 * and SetInputs merely record the source; ConnectInputs turns it into item connections. Pull
 * reconnects on each call, whereas Update does so when the source list's count differs from this
 * one's.
 */
#include "signal/tools/AnalysisList.h"

#include <vector>

#include "numeric/KalMath.h"

namespace kalvo {

TAnalysisList::TAnalysisList(TComponent* AOwner) : TKalComponentList(AOwner) {}

TAnalysisList::~TAnalysisList() {
  // Both sources hold this list in their reference lists, so those entries must go before the list
  // does.
  DropInput();
  DropInputs();
}

void TAnalysisList::DeclareProperties(TPropertyBuilder<TAnalysisList>& P) {
  P.Bool("Active", &TAnalysisList::Active, &TAnalysisList::SetActive, true);
  P.Bool("Continuous", &TAnalysisList::Continuous, &TAnalysisList::SetContinuous, true);
  P.Bool("SuspendNotifyUpdate", &TAnalysisList::SuspendNotifyUpdate, &TAnalysisList::SetSuspendNotifyUpdate, false);
  P.Event("OnAfterUpdate");
  P.Event("OnBeforeUpdate");
  P.Event("OnParameterUpdate");
  P.Event("OnDisplayUpdate");
  P.Event("OnNotifyUpdate");
}

int TAnalysisList::Add(TKalComponent* AItem) {
  if (auto* item = dynamic_cast<TAnalysis*>(AItem)) {
    // Taken before the append, so the count equals the position the item is about to get.
    item->SetListIndex(GetCount());
    item->SetActive(FActive);
    item->SetContinuous(FContinuous);
    item->SetSuspendNotifyUpdate(FSuspendNotifyUpdate);
    // OnGetInput stays the item's own.
    item->OnAfterUpdate = [this](TObject* Sender) { if (OnAfterUpdate) OnAfterUpdate(Sender); };
    // The list's event is looked up when the item fires, so a handler assigned to the list after
    // Add is still reached.
    item->OnBeforeUpdate = [this](TObject* Sender) { if (OnBeforeUpdate) OnBeforeUpdate(Sender); };
    item->OnDisplayUpdate = [this](TObject* Sender) { if (OnDisplayUpdate) OnDisplayUpdate(Sender); };
    item->OnNotifyUpdate = [this](TObject* Sender) { if (OnNotifyUpdate) OnNotifyUpdate(Sender); };
    item->OnParameterUpdate = [this](TObject* Sender) { if (OnParameterUpdate) OnParameterUpdate(Sender); };
  }
  return TKalComponentList::Add(AItem);
}

void TAnalysisList::ReferenceDestroyed(TComponent* AComponent) {
  TKalComponentList::ReferenceDestroyed(AComponent);
  // The source is already being destroyed, so its pointers are cleared without calling
  // RemoveReference on it.
  if (AComponent && AComponent == FInputComponent) {
    FInput = nullptr;
    FInputComponent = nullptr;
  }
  if (AComponent && AComponent == FInputsComponent) {
    FInputs = nullptr;
    FInputsComponent = nullptr;
  }
}

bool TAnalysisList::IsOutputsStored() const {
  return ComponentState().Contains(csDesigning) && !GetTemplateMode();
}

void TAnalysisList::DropInput() {
  if (FInput) FInput->ReferenceList()->RemoveReference(this);
  FInput = nullptr;
  FInputComponent = nullptr;
}

void TAnalysisList::DropInputs() {
  if (FInputs) FInputs->ReferenceList()->RemoveReference(this);
  FInputs = nullptr;
  FInputsComponent = nullptr;
}

void TAnalysisList::SetInput(TAnalysis* Value) {
  if (Value == FInput) return;
  DropInput();
  FInput = Value;
  FInputComponent = Value;
  if (Value) {
    Value->ReferenceList()->AddReference(this);
    // Reached for a real source only: setting Input to null leaves Inputs as it was.
    DropInputs();
  }
}

void TAnalysisList::SetInputs(TAnalysisList* Value) {
  if (Value == FInputs) return;
  DropInputs();
  FInputs = Value;
  FInputsComponent = Value;
  if (Value) {
    Value->ReferenceList()->AddReference(this);
    DropInput();
  }
}

void TAnalysisList::SetActive(bool Value) {
  FActive = Value;
  for (int i = 0; i < GetCount(); ++i)
    if (TAnalysis* item = GetItems(i)) item->SetActive(Value);
}

void TAnalysisList::SetContinuous(bool Value) {
  // An unchanged value stops here and does not reach items switched one by one; ConnectInputs
  // hands FContinuous out again.
  if (Value == FContinuous) return;
  FContinuous = Value;
  for (int i = 0; i < GetCount(); ++i)
    if (TAnalysis* item = GetItems(i)) item->SetContinuous(Value);
}

void TAnalysisList::SetSuspendNotifyUpdate(bool Value) {
  FSuspendNotifyUpdate = Value;
  for (int i = 0; i < GetCount(); ++i)
    if (TAnalysis* item = GetItems(i)) item->SetSuspendNotifyUpdate(Value);
}

void TAnalysisList::ReindexItems() {
  for (int i = 0; i < GetCount(); ++i)
    if (TAnalysis* item = GetItems(i)) item->SetListIndex(i);
}

void TAnalysisList::ConnectInputs() {
  const int n = FInputs ? FInputs->GetCount() : GetCount();
  if (FInputs || FInput) {
    // With 4 source items and 2 own items the list grows to 4; with 1 source item it deletes from
    // the end until 1 is left. A single Input makes n the list's own count, so nothing is resized.
    if (GetCount() < n) SetCount(n);
    while (GetCount() > n) Delete(GetCount() - 1);
  }
  for (int i = 0; i < GetCount(); ++i) {
    TAnalysis* item = GetItems(i);
    if (!item) continue;
    if (FInputs) item->InternalSetInput(FInputs->GetItems(i));
    else if (FInput) item->InternalSetInput(FInput);
    item->SetContinuous(FContinuous);
  }
}

void TAnalysisList::ConnectChain() {
  // The source list goes first because its count may change while it connects, and ConnectInputs
  // sizes this list from that count.
  if (FInputs && FContinuous) FInputs->ConnectChain();
  ConnectInputs();
}

TPipeState TAnalysisList::Update() {
  if (FInputs && FInputs->GetCount() != GetCount()) ConnectInputs();
  for (int i = 0; i < GetCount(); ++i)
    if (TAnalysis* item = GetItems(i)) item->Update();
  // Item 0 speaks for the whole list; an empty list or an empty first slot reports pipeOK.
  return GetCount() > 0 && GetItems(0) ? GetItems(0)->PipeState() : pipeOK;
}

TPipeState TAnalysisList::Pull() {
  ConnectChain();
  for (int i = 0; i < GetCount(); ++i)
    if (TAnalysis* item = GetItems(i)) item->Pull();
  return GetCount() > 0 && GetItems(0) ? GetItems(0)->PipeState() : pipeOK;
}

TPipeState TAnalysisList::PullUntilEnd() {
  for (;;) {
    Pull();
    // A list without items has nothing that could ever end.
    if (GetCount() == 0) return pipeOK;
    // States are read after a full round, so the items have been pulled equally often when the
    // first pipeEnd stops the loop.
    for (int i = 0; i < GetCount(); ++i)
      if (TAnalysis* item = GetItems(i); item && item->PipeState() == pipeEnd) return pipeEnd;
  }
}

void TAnalysisList::NotifyConsumers() {
  for (int i = 0; i < GetCount(); ++i)
    if (TAnalysis* item = GetItems(i)) item->NotifyConsumers();
}

void TAnalysisList::PropagateSettings(int SrcIndex) {
  // An empty list rejects index 0 too, since 0 > -1.
  if (SrcIndex < 0 || SrcIndex > GetCount() - 1) RaiseKalvoError("not CheckRange(0,SrcIndex,Count-1)");
  std::vector<int> others;
  for (int i = 0; i < GetCount(); ++i)
    if (i != SrcIndex) others.push_back(i);
  Propagate(SrcIndex, others);
}

}  // namespace kalvo
