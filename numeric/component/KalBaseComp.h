// Base of every non-visual component: saving and loading through component streams and files,
// templates (settings without bulk data), copying through a stream, two-sided reference links,
// the owning component list and the collection helpers the connector items build on.
//
// Component stream of SaveToStream / LoadFromStream (also the whole of a settings file):
//   int32 n (little-endian)   length of the class name
//   n bytes                   the class name, no terminator
//   rest                      the component stream ("TPF0", class, empty name, published
//                             properties, defined properties with "KalDataValues", end markers)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/Components.h"
#include "platform/rtl/ComponentStream.h"

namespace kalvo {

class TKalComponent;
class TReferenceList;

/// Called through a reference link when the list at the other end goes away; the argument is the
/// owner of the list that holds the link.
using TReferenceCallback = std::function<void(TObject* AObject)>;

/// One side of a link between two reference lists.
struct TReferenceListItem {
  TObject* Owner = nullptr;          ///< the object whose list holds this link
  TReferenceList* List = nullptr;    ///< the list at the other end
  TReferenceCallback Callback;       ///< called with Owner when Owner's list goes away
  TObject* Reference = nullptr;      ///< the object at the other end
};

/// Links between objects that must learn when the other side goes away. Every link has a partner
/// in the other list; adding or removing one side always does the same to the other.
class TReferenceList : public TPersistent {
  KALVO_CLASS(TReferenceList, TPersistent)

  explicit TReferenceList(TPersistent* AOwner);
  /// Unlinks everything, last link first (DestroyLinks).
  ~TReferenceList() override;

  TPersistent* GetOwner() override { return FOwner; }
  /// Called with the destroyed object through the back-links that other lists keep to this one;
  /// empty unless the owner sets it.
  const TReferenceCallback& Callback() const { return FCallback; }
  void SetCallback(TReferenceCallback Value) { FCallback = std::move(Value); }

  /// Links this list and AComponent's list both ways (nothing when already linked); when this
  /// list goes away, AComponent's ReferenceDestroyed is called with this list's owner.
  void AddReference(TKalComponent* AComponent);
  /// Index of the link to AList; appends one (other side AObject, Callback called with this
  /// list's owner when this list goes away) unless it exists, and makes AList link back.
  /// -1 for a nil AList or a list that is going away.
  int AddLink(TReferenceList* AList, TObject* AObject, TReferenceCallback Callback);
  /// Removes the links to AComponent's list on both sides without calling anything.
  void RemoveReference(TKalComponent* AComponent);
  /// Removes the links to AList on both sides without calling anything.
  void RemoveLink(TReferenceList* AList);

  int GetCount() const { return static_cast<int>(FItems.size()); }
  /// Link Index; EListError outside 0..GetCount-1.
  const TReferenceListItem* GetItem(int Index) const;

  /// Removes every link on both sides, last first: for each, the other list's link back goes
  /// first (its callback runs), then the own link (its callback runs). Owners call it first
  /// thing when they go away, while they can still be reached.
  void DestroyLinks();

private:
  int IndexOf(const TReferenceList* AList) const;
  std::unique_ptr<TReferenceListItem> Take(int Index);

  TPersistent* FOwner;
  TReferenceCallback FCallback;
  std::vector<std::unique_ptr<TReferenceListItem>> FItems;
  bool FDestroying = false;
};

/// Base of every non-visual component. Publishes nothing beyond Name and Tag.
class TKalComponent : public TComponent {
  KALVO_CLASS(TKalComponent, TComponent)

  explicit TKalComponent(TComponent* AOwner);
  /// Frees the reference list first (linked components are told), then the component.
  ~TKalComponent() override;

  /// The inherited definitions, then "KalDataValues" (ReadData / WriteData), always written.
  void DefineProperties(TFiler& Filer) override;
  /// From a component of this class or an ancestor of it: Source is saved into a memory stream
  /// and loaded into this component, whose Name is kept. Else the inherited Assign.
  void Assign(TPersistent* Source) override;

  /// The template flag: while set, bulk data (stored through StoreDataValues) is not written.
  virtual void SetTemplateMode(bool Value);
  virtual bool GetTemplateMode() const;
  /// True.
  virtual bool GetEditable() const;
  /// Class name of the form that edits the component; empty when it has none.
  virtual std::string GetEditorFormClassName() const;
  /// A linked component goes away; subclasses clear their fields that point at it.
  virtual void ReferenceDestroyed(TComponent* AComponent);

  /// Writes the class name and the component stream (with an empty Name).
  virtual void SaveToStream(TStream& Stream);
  /// Reads a stream of SaveToStream: checks the stored class name (Exception "Data format type
  /// missmatch: A <> B", nothing changed), resets every published property to its default,
  /// reads the component stream keeping Name, then calls Reset. When the stream is damaged (or
  /// lacks "KalDataValues") the reader's error propagates and the component is put back as it was.
  virtual void LoadFromStream(TStream& Stream);
  /// Creates (or truncates) the file and saves into it; the component is written to memory
  /// first, so a component that cannot be written leaves an existing file alone.
  virtual void SaveToFile(const std::string& FileName);
  /// Loads the file read-only; a missing file is ignored.
  virtual void LoadFromFile(const std::string& FileName);
  /// Clears run-time processing state; called at the end of every LoadFromStream.
  virtual void Reset();
  /// Stored predicate of bulk-data properties: false in template mode and while designing.
  virtual bool StoreDataValues() const;
  /// Assign with the template flag set on both components (cleared again in any case).
  virtual void AssignTemplate(TKalComponent* Source);
  /// The plain operations with the template flag set (cleared again in any case).
  virtual void LoadTemplateFromStream(TStream& Stream);
  virtual void SaveTemplateToStream(TStream& Stream);
  virtual void LoadTemplateFromFile(const std::string& FileName);
  virtual void SaveTemplateToFile(const std::string& FileName);

  /// The links of this component to others.
  TReferenceList* ReferenceList() const { return FReferenceList.get(); }
  /// Set by the editor while the component's editor form exists.
  bool EditorOpen() const { return FEditorOpen; }
  void SetEditorOpen(bool Value) { FEditorOpen = Value; }

protected:
  /// Reader of "KalDataValues" (Stream holds exactly its bytes); nothing in the base.
  virtual void ReadData(TStream& Stream);
  /// Writer of "KalDataValues"; nothing in the base.
  virtual void WriteData(TStream& Stream);

private:
  void WriteState(TStream& Stream);
  void ReadState(TStream& Stream);

  std::unique_ptr<TReferenceList> FReferenceList;
  bool FEditorOpen = false;
  bool FTemplateMode = false;
};

/// Sender is the list.
using TKalComponentAddEvent = std::function<void(TObject* Sender, TKalComponent* Item)>;
using TKalComponentDeleteEvent = std::function<void(TObject* Sender, TKalComponent* Item)>;

/// Ordered list of components that (by default) creates and frees its items. Its items are
/// streamed one after another in "KalDataValues"; the published Count comes first, so the
/// items exist when their data is read.
class TKalComponentList : public TKalComponent {
  KALVO_CLASS(TKalComponentList, TKalComponent)

  explicit TKalComponentList(TComponent* AOwner);
  /// Clears the list (OnItemDelete for each item) first.
  ~TKalComponentList() override;

  static void DeclareProperties(TPropertyBuilder<TKalComponentList>& P);

  /// Appends AItem (nil allowed), names it after the list (Name + index) when the list has a
  /// name, fires OnItemAdd; returns its index.
  virtual int Add(TKalComponent* AItem);
  /// A new item of the list's item class; nil in the base.
  virtual TKalComponent* CreateItem();

  int GetCount() const { return static_cast<int>(FItems.size()); }
  /// Grows with CreateItem (nil items when the list does not own them) or deletes the items at
  /// index Value until Value remain.
  void SetCount(int Value);
  /// Item Index; EListError outside 0..GetCount-1.
  TKalComponent* Items(int Index) const;
  /// EKalvoException "Index >= AList.Count" for an index not below GetCount; fires OnItemDelete,
  /// frees the item when the list owns its items and removes the entry.
  void Delete(int Index);
  /// Inserts a new item from CreateItem at Index, without naming it or OnItemAdd.
  void Insert(int Index);
  /// Deletes every item, first item first.
  void Clear();
  /// Positive N moves the last N items to the front, negative N the first |N| items to the end.
  void Rotate(int N);
  /// Copies the settings of item SrcIndex to the items at Indexes (template copies when
  /// PropagateTemplate is set); EKalvoException "not CheckRange(0,SrcIndex,Count-1)".
  void Propagate(int SrcIndex, std::span<const int> Indexes);

  bool OwnsItems() const { return FOwnsItems; }
  void SetOwnsItems(bool Value) { FOwnsItems = Value; }
  bool PropagateTemplate() const { return FPropagateTemplate; }
  void SetPropagateTemplate(bool Value) { FPropagateTemplate = Value; }

  /// Passes the flag to every item; the list's own flag is left alone.
  void SetTemplateMode(bool Value) override;

  /// After an item was added.
  TKalComponentAddEvent OnItemAdd;
  /// Before an item is deleted.
  TKalComponentDeleteEvent OnItemDelete;

protected:
  /// Loads the items in order from the item streams; with a count read before, missing items are
  /// made first and surplus ones freed after the others loaded.
  void ReadData(TStream& Stream) override;
  /// Saves every item one after another.
  void WriteData(TStream& Stream) override;
  /// Forgets an item that was freed elsewhere.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

private:
  void ApplyCount(int Value);
  void Track(TKalComponent* AItem);

  std::vector<TKalComponent*> FItems;
  bool FOwnsItems = true;
  bool FPropagateTemplate = false;
  /// Count read from a stream; the items are made when their data is read.
  std::optional<int> FReadCount;
};

/// Collection with a lock flag: while it is set, connector items ignore changes of their input.
class TKalCollection : public TCollection {
  KALVO_CLASS(TKalCollection, TCollection)

  explicit TKalCollection(const TClassInfo& ItemClass, TPersistent* Owner = nullptr)
      : TCollection(ItemClass, Owner) {}

  int GetCount() const { return Count(); }
  /// Adds items at the end, or deletes from the last one down, until Value remain.
  void SetCount(int Value);
  bool Locked() const { return FLocked; }
  virtual void SetLocked(bool Value);

private:
  bool FLocked = false;
};

/// Collection item with an update hook.
class TKalCollectionItem : public TCollectionItem {
  KALVO_CLASS(TKalCollectionItem, TCollectionItem)

  explicit TKalCollectionItem(TCollection* Collection) : TCollectionItem(Collection) {}
  /// The component Sender has new data; nothing in the base.
  virtual void Update(TObject* Sender);
};

class TKalConnectItem;
/// Told that a connector item's component has new data.
using TKalConnectNotify = std::function<void(TKalConnectItem* Item)>;

/// Collection item that links to a component through its own reference list and calls its
/// notifier when that component has new data. Subclasses whose link callbacks touch their own
/// fields unlink in their own destructor.
class TKalConnectItem : public TKalCollectionItem {
  KALVO_CLASS(TKalConnectItem, TKalCollectionItem)

  explicit TKalConnectItem(TCollection* Collection);
  ~TKalConnectItem() override;

  TReferenceList* ReferenceList() const { return FReferenceList.get(); }
  /// Stores the notifier and the object (a chart) it belongs to.
  void SetNotifier(TKalConnectNotify Callback, TObject* Chart);
  const TKalConnectNotify& Notifier() const { return FNotifier; }
  TObject* NotifierChart() const { return FNotifierChart; }
  /// Calls the notifier with this item (Sender is not passed on).
  void Update(TObject* Sender) override;

private:
  std::unique_ptr<TReferenceList> FReferenceList;
  TKalConnectNotify FNotifier;
  TObject* FNotifierChart = nullptr;
};

}  // namespace kalvo
