/*
 * Runs a graph of signal components in which each one stores its sources as connector items and
 * each source reaches its consumers through its reference list. A push enters at Update, which
 * runs the step, flags the consumers' items as ready and then notifies them. A pull enters at
 * InternalPull, which first pulls the inputs lacking fresh data and then decides from their
 * combined pipe state whether to call Update. The two paths share the per-item data-ready flag and
 * FPipeState, so a block waiting at one input is kept until the others catch up.
 */
#include "signal/tools/Analysis.h"

#include "signal/tools/Signal.h"
#include "signal/tools/FrequencyDomain.h"

namespace kalvo {

namespace {

/// The collection when it is of kind C; connector items exist only in their own collections.
template <class C> TCollection* RequireCollection(TCollection* Collection) {
  // The cast fails for a null collection as well as for one of another kind, so both give the same
  // message. The check runs in the item constructors' initialiser lists, before the base
  // constructor receives the collection.
  if (!dynamic_cast<C*>(Collection)) throw Exception("Collection = nil!");
  return Collection;
}

// With pipeStream or pipeEnd there is no new block, so consumers are neither flagged nor notified.
bool Delivers(TPipeState State) { return State == pipeOK || State == pipeBuffer; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Connector collections and items

void TConnectorsCollection::SetNotifier(TKalConnectNotify Callback, TObject* Chart) {
  FNotifier = std::move(Callback);
  FNotifierChart = Chart;
  // Items get the stored field, since Callback has been moved from.
  for (int i = 0; i < Count(); ++i)
    if (auto* item = dynamic_cast<TKalConnectItem*>(Items(i))) item->SetNotifier(FNotifier, FNotifierChart);
}

TSignalConnectItem::TSignalConnectItem(TCollection* Collection) : TKalConnectItem(Collection) {
  if (auto* c = dynamic_cast<TConnectorsCollection*>(Collection)) SetNotifier(c->Notifier(), c->NotifierChart());
}

TSignalConnectItem::~TSignalConnectItem() {
  // The link's callback touches this item's fields: it must be gone before they are.
  if (FInput) FInput->ReferenceList()->RemoveLink(ReferenceList());
}

void TSignalConnectItem::SetInput(TAnalysis* Value) {
  // A locked collection keeps its connections: the request is dropped without an error.
  if (auto* c = dynamic_cast<TKalCollection*>(Collection()); c && c->Locked()) return;
  // Leaving early keeps the data-ready flag, so naming the same source again does not discard a
  // waiting block.
  if (Value == FInput) return;
  if (FInput) FInput->ReferenceList()->RemoveLink(ReferenceList());
  FInput = Value;
  FInputObject = Value;
  if (Value) {
    TObject* source = Value;
    Value->ReferenceList()->AddLink(ReferenceList(), this, [this, source](TObject* Destroyed) {
      // The source is going away: its link is already gone on both sides.
      if (Destroyed == source && FInputObject == source) {
        FInput = nullptr;
        FInputObject = nullptr;
        FDataReady = false;
      }
    });
  }
  // The new source has not delivered to this item yet; a cleared flag makes the next PullInputs
  // pull it.
  FDataReady = false;
}

void TSignalConnectItem::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TSignalConnectItem*>(Source)) {
    // Only the connection is taken over, not the other item's data-ready flag.
    SetInput(src->Input());
    return;
  }
  TKalConnectItem::Assign(Source);
}

TSignalItem::TSignalItem(TCollection* Collection)
    : TSignalConnectItem(RequireCollection<TSignalCollection>(Collection)) {}

void TSignalItem::DeclareProperties(TPropertyBuilder<TSignalItem>& P) {
  P.Component("Input", &TSignalItem::GetInput, &TSignalItem::SetInput);
}

// The base item accepts any TAnalysis, so the result is null for a source of another kind as well
// as for no source.
TSignal* TSignalItem::GetInput() const { return dynamic_cast<TSignal*>(Input()); }

void TSignalItem::SetInput(TSignal* Value) { TSignalConnectItem::SetInput(Value); }

TSpectrumItem::TSpectrumItem(TCollection* Collection)
    : TSignalConnectItem(RequireCollection<TSpectrumCollection>(Collection)) {}

void TSpectrumItem::DeclareProperties(TPropertyBuilder<TSpectrumItem>& P) {
  P.Component("Input", &TSpectrumItem::GetInput, &TSpectrumItem::SetInput);
}

TSpectrum* TSpectrumItem::GetInput() const { return dynamic_cast<TSpectrum*>(Input()); }

void TSpectrumItem::SetInput(TSpectrum* Value) { TSignalConnectItem::SetInput(Value); }

// ---------------------------------------------------------------------------------------------
// TAnalysis

TAnalysis::TAnalysis(TComponent* AOwner) : TKalComponent(AOwner) {
  // Virtual dispatch does not reach derived classes during base construction, hence the explicit
  // qualification; a class with its own collection kind calls RecreateInputs afterwards.
  FInputs.reset(TAnalysis::CreateInputs());
  FInputs->SetCount(1);
}

TAnalysis::~TAnalysis() {
  if (FInputs && FInputs->Count() > 0)
    if (auto* item = dynamic_cast<TSignalConnectItem*>(FInputs->Items(0))) item->SetInput(nullptr);
  FInputs.reset();
}

void TAnalysis::DeclareProperties(TPropertyBuilder<TAnalysis>& P) {
  P.Bool("Active", &TAnalysis::Active, &TAnalysis::SetActive, true);
  P.Bool("Continuous", &TAnalysis::Continuous, &TAnalysis::SetContinuous, true);
  P.Event("OnAfterUpdate");
  P.Event("OnBeforeUpdate");
  P.Event("OnParameterUpdate");
  P.Event("OnDisplayUpdate");
  P.Event("OnGetInput");
  P.Event("OnNotifyUpdate");
}

void TAnalysis::RecreateInputs() {
  // The old collection and its connections are gone before CreateInputs runs, so an override must
  // not rely on FInputs.
  FInputs.reset();
  FInputs.reset(CreateInputs());
  FInputs->SetCount(1);
}

void TAnalysis::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TAnalysis*>(Source); src && src->FMultipleInputs != FMultipleInputs)
    throw Exception("MultiChannel <> TAnalysis(Source).MultiChannel!");
  TKalComponent::Assign(Source);
}

void TAnalysis::InternalSetInput(TAnalysis* Value) {
  // Also covers nil on an empty collection: no item is added just to hold nothing.
  if (Value == InternalGetInput()) return;
  if (FInputs->Count() == 0) FInputs->Add();
  static_cast<TSignalConnectItem*>(FInputs->Items(0))->SetInput(Value);
}

TAnalysis* TAnalysis::InternalGetInput() const {
  if (!FInputs || FInputs->Count() == 0) return nullptr;
  return static_cast<TSignalConnectItem*>(FInputs->Items(0))->Input();
}

TAnalysisConnectorsCollection* TAnalysis::InternalGetInputs() const { return FInputs.get(); }

void TAnalysis::SetActive(bool Value) { FActive = Value; }

bool TAnalysis::IsInputStored() const { return ComponentState().Contains(csDesigning) && !GetTemplateMode(); }

TAnalysisConnectorsCollection* TAnalysis::CreateInputs() { return new TSignalCollection(this); }

TPipeState TAnalysis::InternalUpdate() { return pipeOK; }

void TAnalysis::ParametersChanged() {}

void TAnalysis::CopyInputParams() {}

void TAnalysis::DoParameterUpdate() {
  ParametersChanged();
  if (OnParameterUpdate) OnParameterUpdate(this);
}

void TAnalysis::SetInputs(TCollection* Source) {
  if (!Source) return;
  FInputs->SetCount(Source->Count());
  for (int i = 0; i < Source->Count(); ++i) {
    auto* dst = static_cast<TSignalConnectItem*>(FInputs->Items(i));
    if (auto* src = dynamic_cast<TSignalConnectItem*>(Source->Items(i))) dst->SetInput(src->Input());
    else dst->SetInput(nullptr);
  }
  // Item 0 already holds this input, so the base version returns at once; the virtual call lets an
  // override see the new input.
  if (FInputs->Count() > 0) InternalSetInput(static_cast<TSignalConnectItem*>(FInputs->Items(0))->Input());
}

void TAnalysis::MarkConsumersReady() {
  TReferenceList* links = ReferenceList();
  for (int i = 0; i < links->GetCount(); ++i)
    if (auto* item = dynamic_cast<TSignalConnectItem*>(links->GetItem(i)->Reference); item && item->Input() == this)
      item->SetDataReady(true);
}

void TAnalysis::ClearInputsReady() {
  for (int i = 0; i < FInputs->Count(); ++i) static_cast<TSignalConnectItem*>(FInputs->Items(i))->SetDataReady(false);
}

bool TAnalysis::InputsReady() const {
  for (int i = 0; i < FInputs->Count(); ++i) {
    auto* item = static_cast<TSignalConnectItem*>(FInputs->Items(i));
    // An unconnected item does not block the step, and an empty collection counts as ready.
    if (item->Input() && !item->DataReady()) return false;
  }
  return true;
}

void TAnalysis::NotifyConsumers() {
  // By index and checked each time: a consumer's update may change this component's links.
  TReferenceList* links = ReferenceList();
  for (int i = 0; i < links->GetCount(); ++i)
    if (auto* item = dynamic_cast<TKalCollectionItem*>(links->GetItem(i)->Reference)) item->Update(this);
}

void TAnalysis::CheckInputs() {
  // With an OnGetInput handler the check is skipped, because the handler runs later and may still
  // make the connection.
  if (!FUsesInputs || OnGetInput) return;
  if (FMultipleInputs) {
    for (int i = 0; i < FInputs->Count(); ++i)
      if (!static_cast<TSignalConnectItem*>(FInputs->Items(i))->Input())
        throw Exception("Inputs[" + IntToStr(i) + "] = nil!");
  } else if (!InternalGetInput()) {
    throw Exception("Input = nil!");
  }
}

TPipeState TAnalysis::Update() {
  try {
    CheckInputs();
    if (OnGetInput) OnGetInput(this);
    if (OnBeforeUpdate) OnBeforeUpdate(this);
    // Comes after both events, so that changes their handlers make to the input are picked up
    // before the step.
    CopyInputParams();
    FPipeState = InternalUpdate();
    if (OnAfterUpdate) OnAfterUpdate(this);
    // The state is read again after OnAfterUpdate, so a handler that calls SetPipeState decides
    // whether the block counts as delivered. Flags must be set before NotifyConsumers, so that
    // consumers find their input ready.
    if (Delivers(FPipeState)) MarkConsumersReady();
    // Done for every state, since a step returning pipeStream has used up its input too. A step
    // that throws never gets here, and its inputs keep their flags.
    ClearInputsReady();
    if (OnDisplayUpdate && EditorOpen()) OnDisplayUpdate(this);
    if (!FSuspendNotifyUpdate && Delivers(FPipeState)) {
      if (OnNotifyUpdate) OnNotifyUpdate(this);
      NotifyConsumers();
    }
  } catch (const Exception& e) {
    // Nested components build a chain of names, the outermost first; an unnamed one adds nothing.
    if (Name().empty()) throw;
    throw Exception(Name() + ": " + e.Message());
  }
  return FPipeState;
}

TPipeState TAnalysis::CombineInputStates(const std::vector<TPipeState>& States) {
  // Examples: {pipeBuffer, pipeOK} gives pipeOK, {pipeBuffer, pipeStream} gives pipeStream, and
  // pipeEnd anywhere wins. An empty list gives pipeOK.
  bool stream = false, allBuffer = !States.empty();
  for (TPipeState s : States) {
    if (s == pipeEnd) return pipeEnd;
    if (s == pipeStream) stream = true;
    if (s != pipeBuffer) allBuffer = false;
  }
  if (stream) return pipeStream;
  return allBuffer ? pipeBuffer : pipeOK;
}

TPipeState TAnalysis::PullInputs() {
  std::vector<TPipeState> states;
  states.reserve(static_cast<size_t>(FInputs->Count()));
  for (int i = 0; i < FInputs->Count(); ++i) {
    auto* item = static_cast<TSignalConnectItem*>(FInputs->Items(i));
    TAnalysis* source = item->Input();
    if (!source) {
      states.push_back(pipeOK);
      continue;
    }
    // A source whose block is still waiting is not pulled again, which would replace unused data.
    // When two consumers share a source, the first pull flags both items, so the second consumer
    // uses the same block instead of advancing the source.
    if (!item->DataReady()) source->InternalPull();
    states.push_back(source->PipeState());
  }
  return CombineInputStates(states);
}

TPipeState TAnalysis::InternalPull() {
  // FPipeState and the consumers' flags stay as they were.
  if (!FActive) return pipeOK;
  // Without Continuous the step runs on whatever the inputs hold now; without input items the
  // component is itself a source.
  if (!FContinuous || FInputs->Count() == 0) {
    Update();
    return FPipeState;
  }
  TPipeState combined = PullInputs();
  // Inputs that did deliver keep their flags, so the next pull asks only the lagging ones.
  if (!InputsReady()) {
    FPipeState = combined;
    return FPipeState;
  }
  switch (combined) {
    case pipeOK:
      Update();
      break;
    case pipeEnd:
    case pipeStream:
      FPipeState = combined;
      break;
    case pipeBuffer:
      Update();
      // Update cleared the ready flags, so each PullInputs fetches a further block. Example:
      // inputs report pipeBuffer and the step returns pipeStream; a second pull again gives
      // pipeBuffer, the step returns pipeOK, and the loop ends.
      while (FPipeState == pipeStream && combined == pipeBuffer) {
        combined = PullInputs();
        Update();
      }
      // In that example the result becomes pipeBuffer, telling the caller that the inputs still
      // hold more.
      if (FPipeState == pipeOK && combined != pipeOK) FPipeState = combined;
      break;
  }
  return FPipeState;
}

TPipeState TAnalysis::Pull() { return InternalPull(); }

TPipeState TAnalysis::PullUntilEnd() {
  // An exception leaves the flag set: the caller's batch run failed and is abandoned.
  const bool suspended = FSuspendNotifyUpdate;
  // Only notification is suspended; Update still sets the data-ready flags that pulling depends
  // on.
  FSuspendNotifyUpdate = true;
  while (Pull() != pipeEnd) {
  }
  FSuspendNotifyUpdate = suspended;
  return pipeEnd;
}

}  // namespace kalvo
