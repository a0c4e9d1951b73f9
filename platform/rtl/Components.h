// TComponent: named objects with an owner that frees them, free notification, component state,
// and the hooks the component stream reader and writer use.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Objects.h"

namespace kalvo {

class TReader;

/// Life-cycle states of a component.
KALVO_ENUM(TComponentStateFlag, csLoading, csReading, csWriting, csDestroying, csDesigning, csFreeNotification)
using TComponentState = TSet<TComponentStateFlag>;

/// Style flags: csSubComponent marks a component that another component owns and publishes as
/// a property; it is streamed inline with its owner's properties, not by name.
KALVO_ENUM(TComponentStyleFlag, csInheritable, csCheckPropAvail, csSubComponent, csTransient)
using TComponentStyle = TSet<TComponentStyleFlag>;

/// Why Notification is called.
enum TOperation { opInsert, opRemove };

/// Receives the children a component streams (GetChildren).
using TGetChildProc = std::function<void(TComponent* Child)>;

/// Base of every component. An owner frees the components it owns, the last one first; a
/// component that is going away tells its owner's other components and every component that
/// asked for free notification, so that they clear their references to it.
class TComponent : public TPersistent {
  KALVO_CLASS(TComponent, TPersistent)

  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  static void DeclareProperties(TPropertyBuilder<TComponent>& P);

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  /// Owned component Index; EListError for an index outside 0..ComponentCount-1.
  TComponent* Components(int Index) const;
  /// Position in the owner's list, -1 without owner.
  int ComponentIndex() const;
  /// Owned component of that name (case-insensitive), nullptr when none.
  TComponent* FindComponent(const std::string& AName) const;

  const std::string& Name() const { return FName; }
  /// Renames; EComponentError "'X' is not a valid component name." for a name that is not an
  /// identifier and "A component named X already exists." when a sibling has that name.
  virtual void SetName(const std::string& NewName);
  int32_t Tag() const { return FTag; }
  void SetTag(int32_t Value) { FTag = Value; }

  TComponentState ComponentState() const { return FComponentState; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }
  /// Sets or clears csDesigning on this component and the components it owns.
  void SetDesigning(bool Value);
  /// Sets or clears csSubComponent.
  void SetSubComponent(bool Value);

  /// Takes AComponent over as an owned component (it leaves its previous owner).
  void InsertComponent(TComponent* AComponent);
  /// Releases AComponent without freeing it.
  void RemoveComponent(TComponent* AComponent);
  /// Frees every owned component, the last one first.
  void DestroyComponents();
  /// Sets csDestroying on this component and its owned components.
  void Destroying();

  /// Asks to be told (Notification with opRemove) when AComponent is freed; mutual.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  /// The children the component stream writes after this component's properties; none in the
  /// base. Containers (charts with their series and tools) override it.
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root) {}
  /// The component a streamed child is attached to; the reader sets it after creating the child.
  virtual TComponent* GetParentComponent() { return nullptr; }
  virtual void SetParentComponent(TComponent* Value) {}

  TPersistent* GetOwner() override { return FOwner; }
  std::string GetNamePath() override { return FName; }

  /// Sets or clears state flags (the stream reader and writer use this).
  void SetComponentState(TComponentStateFlag Flag, bool On);

protected:
  /// AComponent was inserted into or removed from this component's owner tree, or a component
  /// this one asked for free notification is going away. The base forgets the free
  /// notification and passes the call on to the owned components.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  /// Called after the component has been read from a stream (and references were resolved);
  /// the base clears csLoading.
  virtual void Loaded();
  /// Changes the name without checks.
  void ChangeName(const std::string& NewName);
  /// Refuses NewName when another owned component than AComponent already has it.
  void ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName);

private:
  friend class TReader;
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::string FName;
  int32_t FTag = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  TComponentState FComponentState;
  TComponentStyle FComponentStyle;
};

/// Puts every published property of Instance back to its declared default, the way a component
/// is prepared before it is loaded: properties not stored at the moment, without getter, or
/// without setter (except sub-objects) are skipped; integers, enumerations and Booleans with a
/// default take it (without default they keep their value); floats and Int64 become 0; strings,
/// sets and events keep their values; owned sub-objects (not references to other components)
/// are reset in the same way.
void ResetPropertiesToDefaults(TPersistent& Instance);

}  // namespace kalvo
