/*
 * Maintains the ownership tree of components and the mutual lists by which they learn that another
 * one is going away. The owner's FComponents and the child's FOwner change together in Insert and
 * Remove, around which InsertComponent, RemoveComponent and DestroyComponents send notifications.
 * Notification runs down the tree from the component it is called on and drops the
 * free-notification links on its way, so an override has to call the base to keep this going.
 * SetName and InsertComponent check names against the siblings, ignoring case.
 */
#include "platform/rtl/Components.h"

#include <algorithm>

namespace kalvo {

void TComponent::DeclareProperties(TPropertyBuilder<TComponent>& P) {
  // The name travels in the component header of the stream, not as a property.
  P.String("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  P.Int("Tag", &TComponent::Tag, &TComponent::SetTag, 0);
}

TComponent::TComponent(TComponent* AOwner) {
  FComponentStyle.Include(csInheritable);
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Marks the whole subtree first, so that handlers called below already see csDestroying.
  Destroying();
  // Tell everyone who holds a reference; each removes itself from our list while we iterate.
  while (!FFreeNotifies.empty()) {
    TComponent* c = FFreeNotifies.back();
    // Taken off before the call, so the loop advances whatever the handler does. The
    // RemoveNotification afterwards clears the other side even when an override does not reach the
    // base.
    FFreeNotifies.pop_back();
    c->Notification(this, opRemove);
    c->RemoveNotification(this);
  }
  DestroyComponents();
  // Reached by a component deleted directly; DestroyComponents has already cleared FOwner for the
  // ones it deletes.
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
  // Checked as int, since a negative index would turn into a huge one in the cast to size_t.
  if (Index < 0 || Index >= ComponentCount()) throw EListError("List index out of bounds (" + IntToStr(Index) + ")");
  return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& v = FOwner->FComponents;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  // Several components may be unnamed, so an empty name identifies none of them.
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::SetName(const std::string& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name.");
  // The owner checks the name among the siblings; without an owner it is checked against the
  // components this one owns.
  if (FOwner) FOwner->ValidateRename(this, FName, NewName);
  else ValidateRename(nullptr, FName, NewName);
  ChangeName(NewName);
}

void TComponent::ChangeName(const std::string& NewName) { FName = NewName; }

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName) {
  // A change of case only, such as edit1 to Edit1, passes at once.
  if (NewName.empty() || SameText(CurName, NewName)) return;
  TComponent* other = FindComponent(NewName);
  if (other && other != AComponent) throw EComponentError("A component named " + NewName + " already exists.");
}

void TComponent::SetComponentState(TComponentStateFlag Flag, bool On) {
  if (On) FComponentState.Include(Flag);
  else FComponentState.Exclude(Flag);
}

void TComponent::SetDesigning(bool Value) {
  SetComponentState(csDesigning, Value);
  for (TComponent* c : FComponents) c->SetDesigning(Value);
}

void TComponent::SetSubComponent(bool Value) {
  if (Value) FComponentStyle.Include(csSubComponent);
  else FComponentStyle.Exclude(csSubComponent);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  // The empty current name makes the check run in full, as two equal names would end it at once.
  // It precedes the removal, so a clash throws while the previous owner still holds the component.
  ValidateRename(AComponent, std::string(), AComponent->FName);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  // The component lives on, yet opRemove is sent as for a freed one, because references inside
  // this tree must not outlast the ownership.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
  AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  // Looks up the last entry afresh on each turn, since handlers and destructors may change the
  // list. Components A, B, C go in the order C, B, A.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    // Detach first, so that the child's destructor does not look for its owner, and let the
    // remaining siblings forget it before it goes.
    Remove(c);
    Notification(c, opRemove);
    delete c;
  }
}

void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Each side lists the other at most once; RemoveNotification relies on that and erases a single
  // entry.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) == AComponent->FFreeNotifies.end())
    AComponent->FFreeNotifies.push_back(this);
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // A handler may free owned components: walk by index from the end and re-check the bound.
  for (size_t i = FComponents.size(); i-- > 0;) {
    if (i >= FComponents.size()) continue;
    TComponent* c = FComponents[i];
    // RemoveComponent calls this while AComponent is still in the list, and it is not told about
    // itself.
    if (c != AComponent) c->Notification(AComponent, Operation);
  }
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void ResetPropertiesToDefaults(TPersistent& Instance) {
  for (const auto& pp : Instance.ClassType().Properties()) {
    const TPropInfo& p = *pp;
    if (!p.IsStored(Instance) || !p.HasGetter()) continue;
    if (!p.HasSetter() && p.Kind != tkClass) continue;
    switch (p.Kind) {
      case tkInteger:
      case tkEnumeration:
        // TWriter leaves out integers and enumerations that equal their default, so a component
        // being loaded gets those values from this reset.
        if (p.Default) p.SetOrd(Instance, *p.Default);
        break;
      case tkFloat: p.SetFloat(Instance, 0.0L); break;
      case tkInt64: p.SetOrd(Instance, p.Default.value_or(0)); break;
      case tkClass: {
        TObject* v = p.GetObj(Instance);
        auto* sub = dynamic_cast<TPersistent*>(v);
        // A property that returns the instance itself would otherwise recurse without end.
        if (!sub || sub == &Instance) break;
        auto* comp = dynamic_cast<TComponent*>(sub);
        if (!comp || comp->ComponentStyle().Contains(csSubComponent)) ResetPropertiesToDefaults(*sub);
        break;
      }
      default: break;  // strings, sets and events keep their values
    }
  }
}

}  // namespace kalvo
