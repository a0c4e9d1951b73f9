/*
 * Keeps an ordered list of items that belong to one collection and reports changes to it. Every
 * change of membership passes through InsertItem or RemoveItem, which keep the list and the item's
 * back pointer in step. Deleting an item unlinks it through its destructor, so the loops that free
 * items end because the list shrinks. Changes reach the virtual Update only while FUpdateCount is
 * zero; BeginUpdate and EndUpdate nest around bulk work.
 */
#include "platform/rtl/Collections.h"

#include <algorithm>

#include "platform/rtl/ScopeGuards.h"

namespace kalvo {

namespace {
[[noreturn]] void IndexError(int Index) { throw EListError("List index out of bounds (" + IntToStr(Index) + ")"); }
}  // namespace

// ---------------------------------------------------------------------------------------------
// TCollectionItem

TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

TCollectionItem::~TCollectionItem() {
  if (FCollection) FCollection->RemoveItem(this);
}

// RemoveItem clears FCollection before InsertItem sets it again. The target collection gives the
// item a new ID and puts it last.
void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& v = FCollection->FItems;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

void TCollectionItem::SetIndex(int Value) {
  const int cur = Index();
  if (cur < 0 || cur == Value) return;
  auto& v = FCollection->FItems;
  if (Value < 0 || Value >= static_cast<int>(v.size())) IndexError(Value);
  // Value is the final position, counted after the removal: in A B C D, moving index 0 to 2 gives
  // B C A D.
  v.erase(v.begin() + cur);
  v.insert(v.begin() + Value, this);
  Changed(true);
}

std::string TCollectionItem::DisplayName() { return ClassName(); }

TPersistent* TCollectionItem::GetOwner() { return FCollection; }

std::string TCollectionItem::GetNamePath() {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + "[" + IntToStr(Index()) + "]";
}

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ---------------------------------------------------------------------------------------------
// TCollection

TCollection::TCollection(const TClassInfo& ItemClass, TPersistent* Owner) : FItemClass(&ItemClass), FOwner(Owner) {}

TCollection::~TCollection() {
  FUpdateCount = 1;  // no Update calls into a collection that is going away
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) IndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = FItemClass->CreateCollectionItem(this);
  // Catches an item whose creation did not link it to this collection; for a linked item nothing
  // happens.
  if (item->FCollection != this) item->SetCollection(this);
  Notify(item, cnAdded);
  Changed();
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  // Index may equal Count; the item then stays where Add put it.
  if (Index < 0 || Index > Count()) IndexError(Index);
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) {
  TCollectionItem* item = Items(Index);
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  // Each delete ends in RemoveItem, which calls Changed; the guard is there to merge those reports
  // into one.
  const TUpdateGuard update(*this);
  while (!FItems.empty()) {
    TCollectionItem* item = FItems.back();
    Notify(item, cnDeleting);
    delete item;
  }
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* i : FItems)
    if (i->FID == ID) return i;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  // Only the outermost EndUpdate reports, and one without a matching BeginUpdate is ignored.
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCollection*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // Clear would otherwise free the very items about to be copied.
  if (src == this) return;
  const TUpdateGuard update(*this);
  Clear();
  for (TCollectionItem* i : src->FItems) Add()->Assign(i);
}

std::string TCollection::GetNamePath() {
  if (FOwner) return FOwner->GetNamePath();
  return ClassName();
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // The counter never steps back on removal, so a freed item's ID is not handed to a later one.
  Item->FID = FNextID++;
}

// Unlinks without freeing; both the item's destructor and SetCollection rely on that.
void TCollection::RemoveItem(TCollectionItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it != FItems.end()) FItems.erase(it);
  Item->FCollection = nullptr;
  Changed();
}

}  // namespace kalvo
