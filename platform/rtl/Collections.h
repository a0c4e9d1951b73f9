// TCollection / TCollectionItem: an owned, ordered list of items of one item class, streamed
// as a collection value (each item's published properties).
#pragma once

#include <vector>

#include "platform/rtl/Objects.h"

namespace kalvo {

class TCollection;

/// What happened to an item (TCollection::Notify).
enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

/// Item of a collection; the collection owns it. Item classes have a constructor taking the
/// collection, which inserts the new item at the end.
class TCollectionItem : public TPersistent {
  KALVO_CLASS(TCollectionItem, TPersistent)

  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  /// Moves the item into another collection (nullptr: out of any collection, not freed).
  void SetCollection(TCollection* Value);
  /// Position in the collection, -1 outside any.
  int Index() const;
  /// Moves the item to position Value.
  void SetIndex(int Value);
  /// Number given at insertion, unique within the collection.
  int ID() const { return FID; }
  /// Text for editors; the class name in the base.
  virtual std::string DisplayName();

  TPersistent* GetOwner() override;
  std::string GetNamePath() override;

protected:
  /// Tells the collection that this item (AllItems false) or all items changed.
  void Changed(bool AllItems);

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

/// Owned list of items of ItemClass. The owner (optional) is what GetOwner returns.
class TCollection : public TPersistent {
  KALVO_CLASS(TCollection, TPersistent)

  TCollection(const TClassInfo& ItemClass, TPersistent* Owner = nullptr);
  ~TCollection() override;

  const TClassInfo& ItemClass() const { return *FItemClass; }
  int Count() const { return static_cast<int>(FItems.size()); }
  /// Item Index; EListError "List index out of bounds (n)" outside 0..Count-1.
  TCollectionItem* Items(int Index) const;
  /// Appends a new item of the item class.
  TCollectionItem* Add();
  /// Inserts a new item at Index.
  TCollectionItem* Insert(int Index);
  /// Frees item Index.
  void Delete(int Index);
  /// Frees every item.
  void Clear();
  /// The item with that ID, nullptr when none.
  TCollectionItem* FindItemID(int ID) const;

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  /// From another collection: clears, then adds one item per source item and assigns it.
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override { return FOwner; }
  std::string GetNamePath() override;

protected:
  /// Called when Item (nullptr: all items) changed and no update is pending.
  virtual void Update(TCollectionItem* Item) {}
  /// Called after an item was added (fully constructed) and before one is removed.
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action) {}
  void Changed();

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  const TClassInfo* FItemClass;
  TPersistent* FOwner;
  std::vector<TCollectionItem*> FItems;
  int FNextID = 0;
  int FUpdateCount = 0;
};

}  // namespace kalvo
