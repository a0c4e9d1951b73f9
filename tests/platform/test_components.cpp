/*
 * Checks ownership, free notifications, naming rules, class lookup by name and collection indexing
 * in the component classes. Destruction is observed through g_Log, which outlives a single test,
 * so the ownership test clears it before building its tree. Where an error message matters, FAIL()
 * follows the call that has to throw, and the handler compares the exact text. The class registry
 * is shared between tests too, so the test that unregisters a class registers it again at its end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/StreamFixtures.h"

namespace kalvo::test {

namespace {

std::vector<std::string> g_Log;

// Ref is a plain pointer that owns nothing. Only Notification clears it, so a test can tell from
// Ref whether a removal notice arrived.
class TLogged : public TComponent {
  KALVO_CLASS(TLogged, TComponent)
  explicit TLogged(TComponent* AOwner) : TComponent(AOwner) {}
  ~TLogged() override { g_Log.push_back("free " + Name()); }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // Compares addresses, so the removal of some other component leaves Ref alone.
    if (Operation == opRemove && AComponent == Ref) Ref = nullptr;
  }
  TComponent* Ref = nullptr;
};

// The result belongs to Owner, which frees it unless the test deletes it first.
TLogged* Make(TComponent* Owner, const std::string& Name) {
  auto* c = new TLogged(Owner);
  c->SetName(Name);
  return c;
}

}  // namespace

TEST(Component, OwnerFreesItsComponentsLastFirst) {
  g_Log.clear();
  {
    TLogged owner(nullptr);
    owner.SetName("Owner");
    Make(&owner, "A");
    Make(&owner, "B");
    Make(&owner, "C");
    EXPECT_EQ(owner.ComponentCount(), 3);
    // Indexes count from 0 in order of creation: A is 0, B is 1, C is 2.
    EXPECT_EQ(owner.Components(1)->Name(), "B");
    EXPECT_EQ(owner.Components(2)->ComponentIndex(), 2);
  }
  // The owner's entry comes first because the TLogged destructor body runs before the base
  // destructor, in which the owned components are freed from the last index down.
  EXPECT_EQ(g_Log, (std::vector<std::string>{"free Owner", "free C", "free B", "free A"}));
}

TEST(Component, FreedComponentLeavesItsOwnerAndTellsItsSiblings) {
  TLogged owner(nullptr);
  auto* a = Make(&owner, "A");
  auto* b = Make(&owner, "B");
  a->Ref = b;  // a sibling reference, without free notification
  // The count must drop from 2 to 1 here, or the owner would still hold a pointer to the deleted b
  // when it is destroyed itself.
  delete b;
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(a->Ref, nullptr);
}

TEST(Component, FreeNotificationAcrossOwners) {
  TLogged x(nullptr), y(nullptr);
  auto* target = Make(&y, "Target");
  x.Ref = target;
  // x does not own target, so it has to ask for the notice explicitly.
  target->FreeNotification(&x);
  delete target;
  EXPECT_EQ(x.Ref, nullptr);
  // After RemoveFreeNotification nothing is told.
  auto* t2 = Make(&y, "T2");
  x.Ref = t2;
  t2->FreeNotification(&x);
  t2->RemoveFreeNotification(&x);
  delete t2;
  // Ref still holds the old address of t2, which may be tested against null but not dereferenced.
  EXPECT_NE(x.Ref, nullptr);
}

TEST(Component, NameRules) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("Reader1");
  EXPECT_EQ(owner.FindComponent("READER1"), a);
  EXPECT_EQ(owner.FindComponent("Nope"), nullptr);
  auto* b = new TComponent(&owner);
  try {
    // Names are compared without regard to case among the components of one owner, so this clashes
    // with Reader1. The message quotes the name as it was asked for.
    b->SetName("reader1");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "A component named reader1 already exists.");
  }
  try {
    b->SetName("1abc");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "'1abc' is not a valid component name.");
  }
  // A refused name is not stored, so b is still unnamed after both failures.
  EXPECT_EQ(b->Name(), "");
  a->SetName("READER1");  // a change of case of its own name is allowed
  EXPECT_EQ(a->Name(), "READER1");
}

TEST(Component, InsertAndRemoveMoveOwnership) {
  TComponent first(nullptr), second(nullptr);
  auto* c = new TComponent(&first);
  // Inserting also takes c out of first, which keeps a component in one owner's list at a time.
  second.InsertComponent(c);
  EXPECT_EQ(c->Owner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  second.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  // With no owner left, nobody else frees c.
  delete c;
}

TEST(Component, DesigningReachesOwnedComponents) {
  TComponent owner(nullptr);
  auto* c = new TComponent(&owner);
  owner.SetDesigning(true);
  EXPECT_TRUE(c->ComponentState().Contains(csDesigning));
  owner.SetDesigning(false);
  EXPECT_FALSE(c->ComponentState().Contains(csDesigning));
}

TEST(Persistent, AssignErrorNamesBothClasses) {
  TSubSettings s;
  TInnerSettings i;
  try {
    // The message gives the source class first and the target second.
    s.Assign(&i);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TInnerSettings to a TSubSettings");
  }
  try {
    s.Assign(nullptr);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TSubSettings");
  }
}

TEST(ClassInfo, NamesInheritanceAndRegistry) {
  RegisterFixtureClasses();
  TDerivedComponent d(nullptr);
  EXPECT_EQ(d.ClassName(), "TDerivedComponent");
  EXPECT_TRUE(d.InheritsFrom(TComponent::StaticClass()));
  EXPECT_TRUE(d.InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(d.InheritsFrom(TCollection::StaticClass()));
  // Class records are compared by address, which relies on StaticClass returning the same object
  // at each call.
  EXPECT_EQ(TDerivedComponent::StaticClass().ClassParent(), &TTestComponent::StaticClass());

  EXPECT_EQ(GetClass("tderivedcomponent"), &TDerivedComponent::StaticClass());
  EXPECT_EQ(GetClass("TNothing"), nullptr);
  try {
    // FindClass throws for an unknown name, where GetClass returns null.
    FindClass("TNothing");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TNothing not found");
  }
  // Creating by name gives an instance of the registered class with the given owner.
  TComponent owner(nullptr);
  TComponent* c = FindClass("TDERIVEDCOMPONENT").CreateComponent(&owner);
  EXPECT_EQ(c->ClassName(), "TDerivedComponent");
  EXPECT_EQ(c->Owner(), &owner);
  // Abstract or non-component classes are refused.
  EXPECT_FALSE(TPersistent::StaticClass().CanCreateComponent());
  EXPECT_THROW(TSubSettings::StaticClass().CreateComponent(&owner), EConvertError);
  EXPECT_TRUE(TTestItem::StaticClass().CanCreateCollectionItem());

  // Re-registering is harmless; unregistering removes the name.
  RegisterClass(TDerivedComponent::StaticClass());
  UnRegisterClass(TDerivedComponent::StaticClass());
  // One call removes the name although the class was registered twice, so registrations are not
  // counted.
  EXPECT_EQ(GetClass("TDerivedComponent"), nullptr);
  RegisterClass(TDerivedComponent::StaticClass());
}

TEST(Collection, ItemsIndexesAndAssign) {
  TCollection c(TTestItem::StaticClass());
  for (int i = 0; i < 4; ++i) static_cast<TTestItem*>(c.Add())->SetValue(i);
  EXPECT_EQ(c.Count(), 4);
  EXPECT_EQ(c.Items(2)->Index(), 2);
  // Moves the last item to the front: the values 0, 1, 2, 3 become 3, 0, 1, 2.
  c.Items(3)->SetIndex(0);
  EXPECT_EQ(static_cast<TTestItem*>(c.Items(0))->Value(), 3);
  // The ID stays with the item while indexes shift, so after Delete(1) it finds nothing, although
  // another item now sits at index 1.
  const int id = c.Items(1)->ID();
  EXPECT_EQ(c.FindItemID(id), c.Items(1));
  c.Delete(1);
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(c.FindItemID(id), nullptr);
  try {
    c.Items(3);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (3)");
  }
  // The values were 3, 1, 2. The 0 read at index 1 is that of the new item, and the old one moves
  // up to index 2.
  c.Insert(1);
  EXPECT_EQ(static_cast<TTestItem*>(c.Items(1))->Value(), 0);
  EXPECT_EQ(c.Count(), 4);

  // Assign copies through each item's Assign; items of this class do not know how.
  TCollection d(TTestItem::StaticClass());
  EXPECT_THROW(d.Assign(&c), EConvertError);
  TCollection empty(TTestItem::StaticClass());
  // An empty source has no items to copy, so this clears c without reaching the item Assign that
  // throws above.
  c.Assign(&empty);
  EXPECT_EQ(c.Count(), 0);
}

TEST(Collection, OwnerAndNamePath) {
  TTestComponent owner(nullptr);
  owner.SetName("Comp");
  auto* item = owner.Items()->Add();
  EXPECT_EQ(owner.Items()->GetOwner(), &owner);
  EXPECT_EQ(item->GetNamePath(), "Comp[0]");
}

}  // namespace kalvo::test
