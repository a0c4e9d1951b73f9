#include <algorithm>

#include "numeric/component/KalBaseComp.h"
#include "numeric/KalMath.h"

namespace kalvo {

namespace {

// The fewest bytes one item can take in the list's "KalDataValues": the class-name length, the
// signature, the empty class and component names and the two end markers. A stored count that
// the data cannot hold is damage; checking it keeps a broken stream from creating millions of
// items before it fails.
constexpr int64_t kMinItemStreamSize = 4 + 4 + 1 + 1 + 1 + 1;

[[noreturn]] void ListIndexError(int Index) {
  throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKalComponentList

TKalComponentList::TKalComponentList(TComponent* AOwner) : TKalComponent(AOwner) { FItems.reserve(8); }

TKalComponentList::~TKalComponentList() { Clear(); }

void TKalComponentList::DeclareProperties(TPropertyBuilder<TKalComponentList>& P) {
  P.Bool("PropagateTemplate", &TKalComponentList::PropagateTemplate, &TKalComponentList::SetPropagateTemplate);
  P.Int("Count", &TKalComponentList::GetCount, &TKalComponentList::SetCount);
  P.Event("OnItemAdd");
  P.Event("OnItemDelete");
}

void TKalComponentList::Track(TKalComponent* AItem) {
  // An item freed by someone else (its owner, say) must not stay behind as a dangling entry.
  if (AItem) AItem->FreeNotification(this);
}

int TKalComponentList::Add(TKalComponent* AItem) {
  FItems.push_back(AItem);
  Track(AItem);
  const int index = GetCount() - 1;
  if (AItem && !Name().empty()) AItem->SetName(Name() + IntToStr(index));
  if (OnItemAdd) OnItemAdd(this, AItem);
  return index;
}

TKalComponent* TKalComponentList::CreateItem() { return nullptr; }

TKalComponent* TKalComponentList::Items(int Index) const {
  if (Index < 0 || Index >= GetCount()) ListIndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TKalComponentList::SetCount(int Value) {
  // While the list is read from a stream its items are made when their data is read
  // (ReadData), where the size of that data bounds the count.
  if (ComponentState().Contains(csReading)) {
    FReadCount = Value;
    return;
  }
  ApplyCount(Value);
}

void TKalComponentList::ApplyCount(int Value) {
  while (GetCount() < Value) Add(FOwnsItems ? CreateItem() : nullptr);
  while (GetCount() > Value) Delete(Value);
}

void TKalComponentList::Delete(int Index) {
  if (Index >= GetCount()) RaiseKalvoError("Index >= AList.Count");
  if (Index < 0) ListIndexError(Index);
  TKalComponent* item = FItems[static_cast<size_t>(Index)];
  if (OnItemDelete) OnItemDelete(this, item);
  // The handler may have changed the list: find the item again.
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it != FItems.end()) FItems.erase(it);
  if (item) {
    item->RemoveFreeNotification(this);
    if (FOwnsItems) delete item;
  }
}

void TKalComponentList::Insert(int Index) {
  if (Index < 0 || Index > GetCount()) ListIndexError(Index);
  TKalComponent* item = CreateItem();
  FItems.insert(FItems.begin() + Index, item);
  Track(item);
}

void TKalComponentList::Clear() {
  for (int n = GetCount(); n > 0 && GetCount() > 0; --n) Delete(0);
  FItems.clear();
}

void TKalComponentList::Rotate(int N) {
  if (N == 0 || FItems.empty()) return;
  N %= GetCount();  // the remainder keeps the sign of N
  if (N > 0) std::rotate(FItems.begin(), FItems.end() - N, FItems.end());
  else if (N < 0) std::rotate(FItems.begin(), FItems.begin() - N, FItems.end());
}

void TKalComponentList::Propagate(int SrcIndex, std::span<const int> Indexes) {
  if (SrcIndex < 0 || SrcIndex > GetCount() - 1) RaiseKalvoError("not CheckRange(0,SrcIndex,Count-1)");
  TKalComponent* src = FItems[static_cast<size_t>(SrcIndex)];
  for (int i : Indexes) {
    if (i == SrcIndex) continue;
    TKalComponent* dst = Items(i);
    if (!dst) continue;
    if (FPropagateTemplate) dst->AssignTemplate(src);
    else dst->Assign(src);
  }
}

void TKalComponentList::SetTemplateMode(bool Value) {
  for (TKalComponent* item : FItems)
    if (item) item->SetTemplateMode(Value);
}

void TKalComponentList::WriteData(TStream& Stream) {
  for (TKalComponent* item : FItems)
    if (item) item->SaveToStream(Stream);
}

void TKalComponentList::ReadData(TStream& Stream) {
  int n = GetCount();
  if (FReadCount) {
    n = *FReadCount;
    FReadCount.reset();
    if (n < 0 || n > Stream.Size() / kMinItemStreamSize) throw EReadError("Invalid stream format");
    while (GetCount() < n) Add(FOwnsItems ? CreateItem() : nullptr);
  }
  // By index: an item's load does not change the list, but a handler it calls might.
  for (int i = 0; i < n && i < GetCount(); ++i)
    if (TKalComponent* item = FItems[static_cast<size_t>(i)]) item->LoadFromStream(Stream);
  // Surplus items go only once the others have loaded: a stream that breaks off frees nothing.
  ApplyCount(n);
}

void TKalComponentList::Loaded() {
  // "KalDataValues" is always written after Count; a stream with a count and no item data is
  // damaged.
  const bool pending = FReadCount.has_value();
  FReadCount.reset();
  TKalComponent::Loaded();
  if (pending) throw EReadError("Invalid stream format");
}

void TKalComponentList::Notification(TComponent* AComponent, TOperation Operation) {
  TKalComponent::Notification(AComponent, Operation);
  // Only a freed item goes; one that merely leaves its owner stays in the list.
  if (Operation == opRemove && AComponent && AComponent->ComponentState().Contains(csDestroying))
    std::erase_if(FItems, [AComponent](TKalComponent* c) { return c == AComponent; });
}

// ---------------------------------------------------------------------------------------------
// Collections

void TKalCollection::SetCount(int Value) {
  if (Value == Count()) return;
  while (Count() < Value) Add();
  while (Count() > Value) Delete(Count() - 1);
}

void TKalCollection::SetLocked(bool Value) { FLocked = Value; }

void TKalCollectionItem::Update(TObject*) {}

TKalConnectItem::TKalConnectItem(TCollection* Collection)
    : TKalCollectionItem(Collection), FReferenceList(std::make_unique<TReferenceList>(this)) {}

TKalConnectItem::~TKalConnectItem() {
  FReferenceList->DestroyLinks();
  FReferenceList.reset();
}

void TKalConnectItem::SetNotifier(TKalConnectNotify Callback, TObject* Chart) {
  FNotifier = std::move(Callback);
  FNotifierChart = Chart;
}

void TKalConnectItem::Update(TObject*) {
  if (FNotifier) FNotifier(this);
}

}  // namespace kalvo
