/*
 * Ties a source of data to a chart series, one item per pairing. The source is either Input or the
 * entry of Inputs at InputsItemIndex, and setting one drops the other. Links in the reference
 * lists of the source, the list and its current entry call SourceDestroyed, which clears the
 * pointers before they dangle; the series is watched through the chart's free notification
 * instead. The typed items narrow the source to signals or spectra and ignore changes while their
 * collection is locked.
 */
#include "visual/chart/ChartItems.h"

#include "signal/tools/FrequencyDomain.h"
#include "signal/tools/Signal.h"
#include "visual/chart/Chart.h"

namespace kalvo {

namespace {

// A chart item is made only inside a collection of its own kind.
template <class C> TCollection* RequireCollection(TCollection* Collection, const char* Message) {
  // Called in the argument of the base constructor, so a wrong collection throws before any part
  // of the item is built. A null collection fails the cast and throws too.
  if (!dynamic_cast<C*>(Collection)) throw Exception(Message);
  return Collection;
}

// Gives a new item the notifier and chart of its collection.
void TakeNotifier(TKalConnectItem& Item) {
  if (auto* c = dynamic_cast<TConnectorsCollection*>(Item.Collection())) Item.SetNotifier(c->Notifier(), c->NotifierChart());
}

// An item without a collection, or in one that is no TKalCollection, counts as unlocked.
bool Locked(const TCollectionItem& Item) {
  auto* c = dynamic_cast<TKalCollection*>(Item.Collection());
  return c && c->Locked();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDSPTeeItem

TDSPTeeItem::TDSPTeeItem(TCollection* Collection) : TKalConnectItem(Collection) {}

TDSPTeeItem::~TDSPTeeItem() {
  // The link callbacks touch this item's fields: every link goes before they do.
  UnlinkEntry();
  if (FInputs) FInputs->ReferenceList()->RemoveLink(ReferenceList());
  if (FInput) FInput->ReferenceList()->RemoveLink(ReferenceList());
  FInputs = nullptr;
  FInput = nullptr;
  // Done here while the base part still exists: SetSeries reaches the chart and the neighbouring
  // items through Collection().
  SetSeries(nullptr);
}

void TDSPTeeItem::DeclareProperties(TPropertyBuilder<TDSPTeeItem>& P) {
  P.String("SeriesName", &TDSPTeeItem::SeriesName, &TDSPTeeItem::SetSeriesName);
  P.Component("Series", &TDSPTeeItem::Series, &TDSPTeeItem::SetSeries);
  P.String("Caption", &TDSPTeeItem::Caption, &TDSPTeeItem::SetCaption);
  P.Int("InputsItemIndex", &TDSPTeeItem::InputsItemIndex, &TDSPTeeItem::SetInputsItemIndex);
  P.Component("Input", &TDSPTeeItem::Input, &TDSPTeeItem::SetInput);
  P.Component("Inputs", &TDSPTeeItem::Inputs, &TDSPTeeItem::SetInputs);
}

// Null when the item has no collection or the collection's owner is no chart; SetSeries then keeps
// the series without any free notification.
TChart* TDSPTeeItem::OwnerChart() const {
  return Collection() ? dynamic_cast<TChart*>(Collection()->GetOwner()) : nullptr;
}

void TDSPTeeItem::SourceDestroyed(TObject* Destroyed) {
  // The destroyed component's links are already gone on both sides.
  if (Destroyed == FLinkedEntry) FLinkedEntry = nullptr;
  if (FInput && Destroyed == static_cast<TObject*>(FInput)) {
    FInput = nullptr;
  } else if (FInputs && Destroyed == static_cast<TObject*>(FInputs)) {
    FInputs = nullptr;
    // The entry can outlive its list, so its link has to be removed explicitly.
    UnlinkEntry();
  }
  // A destroyed entry of the list changes nothing: the index stays.
}

// Callers unlink the previous entry first, since FLinkedEntry holds only one. An index outside the
// list, or an empty slot, leaves nothing linked.
void TDSPTeeItem::LinkEntry() {
  if (!FInputs || FInputsItemIndex < 0 || FInputsItemIndex >= FInputs->GetCount()) return;
  TAnalysis* entry = FInputs->GetItems(FInputsItemIndex);
  if (!entry) return;
  entry->ReferenceList()->AddLink(ReferenceList(), this, [this](TObject* D) { SourceDestroyed(D); });
  FLinkedEntry = entry;
}

void TDSPTeeItem::UnlinkEntry() {
  if (!FLinkedEntry) return;
  // Goes by the remembered pointer, not by the index: the list may hold another component at that
  // index by now.
  FLinkedEntry->ReferenceList()->RemoveLink(ReferenceList());
  FLinkedEntry = nullptr;
}

void TDSPTeeItem::SetInput(TAnalysis* Value) {
  if (Value == FInput) return;
  if (FInput) FInput->ReferenceList()->RemoveLink(ReferenceList());
  // Inputs is dropped before the new link is made: dropping it unlinks its entry, which may be
  // the very component that becomes Input.
  if (Value && FInputs) {
    UnlinkEntry();
    FInputs->ReferenceList()->RemoveLink(ReferenceList());
    // The index belonged to the dropped list. Without a list this branch is skipped and a stored
    // index survives.
    FInputsItemIndex = -1;
    FInputs = nullptr;
  }
  FInput = Value;
  if (!Value) return;
  Value->ReferenceList()->AddLink(ReferenceList(), this, [this](TObject* D) { SourceDestroyed(D); });
}

void TDSPTeeItem::SetInputs(TAnalysisList* Value) {
  if (Value == FInputs) return;
  // The index is carried over to the new list: 2 selects the third entry of a list of five, while
  // in a list of two it stays 2 and Source returns null.
  const int index = FInputsItemIndex;
  if (FInputs) {
    // The entry goes with its list: an entry of a list the item no longer names is no source.
    UnlinkEntry();
    FInputs->ReferenceList()->RemoveLink(ReferenceList());
  }
  FInputs = Value;
  if (!Value) return;
  // No item on the list's side: the list never notifies the item, it only tells of its end.
  Value->ReferenceList()->AddLink(ReferenceList(), nullptr, [this](TObject* D) { SourceDestroyed(D); });
  // Input is unlinked before the entry is linked below, because both may be the same component and
  // the removal would then take the new link away.
  if (FInput) {
    FInput->ReferenceList()->RemoveLink(ReferenceList());
    FInput = nullptr;
  }
  if (index >= 0 && index < Value->GetCount()) {
    // Forces the index to differ, otherwise SetInputsItemIndex would return early and the entry
    // would never be linked.
    FInputsItemIndex = -1;
    SetInputsItemIndex(index);
  }
}

void TDSPTeeItem::SetInputsItemIndex(int Value) {
  if (Value == FInputsItemIndex) return;
  // With no list yet the index is only stored; SetInputs applies it later, so the two properties
  // can be set in either order.
  if (!FInputs) {
    FInputsItemIndex = Value;
    return;
  }
  UnlinkEntry();
  FInputsItemIndex = Value;
  LinkEntry();
}

TAnalysis* TDSPTeeItem::Source() const {
  if (FInput) return FInput;
  // The range is checked on each call, as the index may lie outside the list.
  if (FInputs && FInputsItemIndex >= 0 && FInputsItemIndex < FInputs->GetCount())
    return FInputs->GetItems(FInputsItemIndex);
  return nullptr;
}

void TDSPTeeItem::SetSeries(TChartSeries* Value) {
  if (Value == FSeries) return;
  TChart* chart = OwnerChart();
  if (FSeries && chart) {
    // Other items of the chart may still show the old series: the chart keeps listening then.
    bool shared = false;
    // Collection() cannot be null here, because the chart was found through it.
    for (int i = 0; i < Collection()->Count() && !shared; ++i) {
      auto* other = dynamic_cast<TDSPTeeItem*>(Collection()->Items(i));
      shared = other && other != this && other->FSeries == FSeries;
    }
    if (!shared) chart->RemoveFreeNotification(FSeries);
  }
  // Passing null also forgets the remembered name, so a later RelinkSeries has no old name to
  // search for.
  FSeriesName.clear();
  FSeries = Value;
  if (Value) {
    if (chart) chart->FreeNotification(Value);
    FSeriesName = Value->Name();
  }
}

std::string TDSPTeeItem::SeriesName() const { return FSeries ? FSeries->Name() : FSeriesName; }

// With a series linked this renames the series itself. Otherwise the name is kept and searched for
// in the chart, and it stays stored when nothing matches, so that RelinkSeries can try again.
void TDSPTeeItem::SetSeriesName(const std::string& Value) {
  if (FSeries) {
    FSeries->SetName(Value);
    FSeriesName = Value;
    return;
  }
  FSeriesName = Value;
  RelinkSeries();
}

void TDSPTeeItem::RelinkSeries() {
  TChart* chart = OwnerChart();
  if (!chart) return;
  // The first series with the name wins; without a match the present link stays.
  for (int i = 0; i < chart->SeriesCount(); ++i)
    if (chart->Series(i)->Name() == FSeriesName) {
      SetSeries(chart->Series(i));
      return;
    }
}

// Input and Inputs are not copied: the index taken over selects from this item's own list.
void TDSPTeeItem::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TDSPTeeItem*>(Source)) {
    SetInputsItemIndex(src->InputsItemIndex());
    SetSeries(src->Series());
    SetCaption(src->Caption());
    return;
  }
  TKalConnectItem::Assign(Source);
}

// ---------------------------------------------------------------------------------------------
// Typed items

TSignalTeeItem::TSignalTeeItem(TCollection* Collection)
    : TDSPTeeItem(RequireCollection<TSignalTeeCollection>(Collection, "not (Collection is TSignalTeeCollection)!")) {
  TakeNotifier(*this);
}

void TSignalTeeItem::DeclareProperties(TPropertyBuilder<TSignalTeeItem>& P) {
  P.Component("Input", &TSignalTeeItem::GetInput, &TSignalTeeItem::SetInput);
  P.Component("Inputs", &TSignalTeeItem::GetInputs, &TSignalTeeItem::SetInputs);
}

// Null when no Input is set or when it is no TSignal.
TSignal* TSignalTeeItem::GetInput() const { return dynamic_cast<TSignal*>(Input()); }
TSignalList* TSignalTeeItem::GetInputs() const { return dynamic_cast<TSignalList*>(Inputs()); }

void TSignalTeeItem::SetInput(TSignal* Value) {
  if (!Locked(*this)) TDSPTeeItem::SetInput(Value);
}

void TSignalTeeItem::SetInputs(TSignalList* Value) {
  if (!Locked(*this)) TDSPTeeItem::SetInputs(Value);
}

TSpectrumTeeItem::TSpectrumTeeItem(TCollection* Collection)
    : TDSPTeeItem(RequireCollection<TSpectrumTeeCollection>(Collection, "Collection = nil!")) {
  TakeNotifier(*this);
}

void TSpectrumTeeItem::DeclareProperties(TPropertyBuilder<TSpectrumTeeItem>& P) {
  P.Component("Input", &TSpectrumTeeItem::GetInput, &TSpectrumTeeItem::SetInput);
  P.Component("Inputs", &TSpectrumTeeItem::GetInputs, &TSpectrumTeeItem::SetInputs);
}

TSpectrum* TSpectrumTeeItem::GetInput() const { return dynamic_cast<TSpectrum*>(Input()); }
TSpectrumList* TSpectrumTeeItem::GetInputs() const { return dynamic_cast<TSpectrumList*>(Inputs()); }

void TSpectrumTeeItem::SetInput(TSpectrum* Value) {
  if (!Locked(*this)) TDSPTeeItem::SetInput(Value);
}

void TSpectrumTeeItem::SetInputs(TSpectrumList* Value) {
  if (!Locked(*this)) TDSPTeeItem::SetInputs(Value);
}

// ---------------------------------------------------------------------------------------------
// Collections

TSignalTeeCollection::TSignalTeeCollection(TChart* Chart)
    : TConnectorsCollection(TSignalTeeItem::StaticClass(), Chart) {}

TSignalTeeItem* TSignalTeeCollection::Add() {
  // The cast holds because the constructor hands the collection TSignalTeeItem as its item class.
  auto* item = static_cast<TSignalTeeItem*>(TCollection::Add());
  item->SetNotifier(Notifier(), NotifierChart());
  return item;
}

void TSignalTeeCollection::RelinkSeries() {
  for (int i = 0; i < Count(); ++i) GetItem(i)->RelinkSeries();
}

TSpectrumTeeCollection::TSpectrumTeeCollection(TChart* Chart)
    : TConnectorsCollection(TSpectrumTeeItem::StaticClass(), Chart) {}

TSpectrumTeeItem* TSpectrumTeeCollection::Add() {
  auto* item = static_cast<TSpectrumTeeItem*>(TCollection::Add());
  item->SetNotifier(Notifier(), NotifierChart());
  return item;
}

// Each item searches by its own stored name, so items naming the same series end up sharing it.
void TSpectrumTeeCollection::RelinkSeries() {
  for (int i = 0; i < Count(); ++i) GetItem(i)->RelinkSeries();
}

}  // namespace kalvo
