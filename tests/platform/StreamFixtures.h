// Streamable classes that exercise every property kind, sub-objects, collections, binary
// properties, references and children.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "platform/rtl/ComponentStream.h"
#include "platform/rtl/StringList.h"

namespace kalvo::test {

// Supplies classes for testing component streaming, with helpers that save a component to bytes
// and load it back. Each class lists its properties in DeclareProperties, tying a name to a
// getter, a setter and often a default; DefineProperties adds raw binary data beside them. The
// main component holds settings, a collection and a string list as members, so their getters hand
// out existing objects. SaveComponent writes through a memory stream, and LoadComponent fills a
// component that the caller has already created. Public fields such as ParentSeen and LoadedCalls
// record what the loading code called.
KALVO_ENUM(TTestMode, tmOff, tmSlow, tmFast)
KALVO_ENUM(TTestOption, toA, toB, toC, toD)
using TTestOptions = TSet<TTestOption>;

// Needed early because items point to a component, while the component in turn holds a collection
// of items.
class TTestComponent;

class TInnerSettings : public TPersistent {
  KALVO_CLASS(TInnerSettings, TPersistent)
  static void DeclareProperties(TPropertyBuilder<TInnerSettings>& P) {
    P.Double("Scale", &TInnerSettings::Scale, &TInnerSettings::SetScale);
    // The default must equal the initial value of FMode, so that a new object already has the
    // value that an omitted property stands for.
    P.Enum("Mode", &TInnerSettings::Mode, &TInnerSettings::SetMode, tmOff);
  }
  double Scale() const { return FScale; }
  void SetScale(double v) { FScale = v; }
  TTestMode Mode() const { return FMode; }
  void SetMode(TTestMode v) { FMode = v; }

private:
  double FScale = 0;
  TTestMode FMode = tmOff;
};

/// Owned sub-object: published properties, a nested sub-object and a binary property.
class TSubSettings : public TPersistent {
  KALVO_CLASS(TSubSettings, TPersistent)
  static void DeclareProperties(TPropertyBuilder<TSubSettings>& P) {
    P.Int("Level", &TSubSettings::Level, &TSubSettings::SetLevel, 3);
    P.Single("Gain", &TSubSettings::Gain, &TSubSettings::SetGain);
    P.String("Label", &TSubSettings::Label, &TSubSettings::SetLabel);
    // Without a setter, the nested object is filled in place and not replaced.
    P.Object("Inner", &TSubSettings::Inner);
  }
  void DefineProperties(TFiler& Filer) override {
    // The reader sizes Blob from the stream before filling it. The last argument says whether
    // there is data, so an empty Blob is not written.
    Filer.DefineBinaryProperty(
        "Blob", [this](TStream& S) { Blob.resize(static_cast<size_t>(S.Size())); S.ReadBuffer(Blob.data(), S.Size()); },
        [this](TStream& S) { S.WriteBuffer(Blob.data(), static_cast<int64_t>(Blob.size())); }, !Blob.empty());
  }
  int32_t Level() const { return FLevel; }
  void SetLevel(int32_t v) { FLevel = v; }
  float Gain() const { return FGain; }
  void SetGain(float v) { FGain = v; }
  std::string Label() const { return FLabel; }
  void SetLabel(const std::string& v) { FLabel = v; }
  TInnerSettings* Inner() const { return &FInner; }

  std::vector<uint8_t> Blob;

private:
  int32_t FLevel = 3;
  float FGain = 0;
  std::string FLabel;
  // Mutable because the const getter returns a pointer through which the object can be changed.
  mutable TInnerSettings FInner;
};

class TTestItem : public TCollectionItem {
  KALVO_CLASS(TTestItem, TCollectionItem)
  explicit TTestItem(TCollection* Collection) : TCollectionItem(Collection) {}
  // Defined below TTestComponent, since the Link property needs that class to be complete.
  static void DeclareProperties(TPropertyBuilder<TTestItem>& P);
  int32_t Value() const { return FValue; }
  void SetValue(int32_t v) { FValue = v; }
  std::string Caption() const { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; }
  TTestComponent* Link() const { return FLink; }
  void SetLink(TTestComponent* v) { FLink = v; }

private:
  int32_t FValue = 0;
  std::string FCaption;
  // Not owned by the item.
  TTestComponent* FLink = nullptr;
};

/// A component with one property of every kind. Children: the TTestComponents it owns.
class TTestComponent : public TComponent {
  KALVO_CLASS(TTestComponent, TComponent)
  explicit TTestComponent(TComponent* AOwner) : TComponent(AOwner), FItems(TTestItem::StaticClass(), this) {}
  // Owned components go while the members of this class still exist and its overrides are still in
  // force. Left to the base destructor, calls back into this object would no longer reach
  // Notification here.
  ~TTestComponent() override { DestroyComponents(); }

  static void DeclareProperties(TPropertyBuilder<TTestComponent>& P) {
    // The defaults in this list repeat the initial values of the fields, 5 for FCount. Change both
    // together, or a value left out of the stream would load as something else.
    P.Int("Count", &TTestComponent::Count, &TTestComponent::SetCount, 5);
    P.Int("Big", &TTestComponent::Big, &TTestComponent::SetBig);  // no default: always written
    P.Enum("Mode", &TTestComponent::Mode, &TTestComponent::SetMode, tmSlow);
    P.Bool("Active", &TTestComponent::Active, &TTestComponent::SetActive, true);
    P.Set("Options", &TTestComponent::Options, &TTestComponent::SetOptions, TTestOptions{toA});
    P.Single("Ratio", &TTestComponent::Ratio, &TTestComponent::SetRatio);
    P.Double("Precise", &TTestComponent::Precise, &TTestComponent::SetPrecise);
    P.Extended("Wide", &TTestComponent::Wide, &TTestComponent::SetWide);
    P.Int64("Huge", &TTestComponent::Huge, &TTestComponent::SetHuge);
    P.String("Caption", &TTestComponent::Caption, &TTestComponent::SetCaption);
    P.Object("Settings", &TTestComponent::Settings);
    P.Object("Items", &TTestComponent::Items);
    P.Object("Lines", &TTestComponent::Lines);
    P.Component("Peer", &TTestComponent::Peer, &TTestComponent::SetPeer);
    P.Event("OnChange");
    // Computed from Count, so 5 reads as 10. The null setter leaves nothing to load into.
    P.Int("Derived", [](TTestComponent& c) { return c.Count() * 2; }, nullptr);  // read only
    // Declared like the others but marked as not stored, so its value is not meant to reach the
    // stream.
    P.Int("Secret", &TTestComponent::Secret, &TTestComponent::SetSecret).Stored(false);
    // The decision is made per object at save time: StoreGuarded returns false once FTemplateMode
    // is set.
    P.Int("Guarded", &TTestComponent::Guarded, &TTestComponent::SetGuarded).Stored(&TTestComponent::StoreGuarded);
  }
  void DefineProperties(TFiler& Filer) override {
    Filer.DefineBinaryProperty(
        "SampleData",
        [this](TStream& S) {
          // A float takes 4 bytes, and the division drops an incomplete last one: 10 bytes give 2
          // samples, and 8 bytes are read.
          Samples.resize(static_cast<size_t>(S.Size() / 4));
          S.ReadBuffer(Samples.data(), static_cast<int64_t>(Samples.size() * 4));
        },
        [this](TStream& S) { S.WriteBuffer(Samples.data(), static_cast<int64_t>(Samples.size() * 4)); },
        !Samples.empty());
  }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    // Owned components of other classes are skipped, so they are not reported as children.
    for (int i = 0; i < ComponentCount(); ++i)
      if (Components(i)->InheritsFrom(TTestComponent::StaticClass())) Proc(Components(i));
  }
  // Just records the value for tests to inspect; the base version is not called.
  void SetParentComponent(TComponent* Value) override { ParentSeen = Value; }
  void Loaded() override {
    // Taken before the base call, so a test can see whether the reference to the peer was already
    // resolved when loading finished.
    LoadedPeerAtLoad = FPeer;
    ++LoadedCalls;
    TComponent::Loaded();
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // Drops the pointer when the peer is removed, so it does not dangle. This relies on the
    // FreeNotification request made in SetPeer.
    if (Operation == opRemove && AComponent == FPeer) FPeer = nullptr;
  }

  int32_t Count() const { return FCount; }
  void SetCount(int32_t v) {
    // Thrown before the assignment, so a refused value leaves FCount as it was. It also gives
    // tests a setter that can fail during loading.
    if (v < 0) throw EConvertError("Count < 0");
    FCount = v;
  }
  int32_t Big() const { return FBig; }
  void SetBig(int32_t v) { FBig = v; }
  TTestMode Mode() const { return FMode; }
  void SetMode(TTestMode v) { FMode = v; }
  bool Active() const { return FActive; }
  void SetActive(bool v) { FActive = v; }
  TTestOptions Options() const { return FOptions; }
  void SetOptions(TTestOptions v) { FOptions = v; }
  float Ratio() const { return FRatio; }
  void SetRatio(float v) { FRatio = v; }
  double Precise() const { return FPrecise; }
  void SetPrecise(double v) { FPrecise = v; }
  long double Wide() const { return FWide; }
  void SetWide(long double v) { FWide = v; }
  int64_t Huge() const { return FHuge; }
  void SetHuge(int64_t v) { FHuge = v; }
  std::string Caption() const { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; }
  TSubSettings* Settings() const { return &FSettings; }
  TCollection* Items() const { return &FItems; }
  TStringList* Lines() const { return &FLines; }
  TTestComponent* Peer() const { return FPeer; }
  void SetPeer(TTestComponent* v) {
    FPeer = v;
    // Asks the peer to report its removal to this component. A null peer is allowed and simply
    // clears the reference.
    if (v) v->FreeNotification(this);
  }
  int32_t Secret() const { return FSecret; }
  void SetSecret(int32_t v) { FSecret = v; }
  int32_t Guarded() const { return FGuarded; }
  void SetGuarded(int32_t v) { FGuarded = v; }
  bool StoreGuarded() const { return !FTemplateMode; }

  // The cast holds because the constructor creates FItems with TTestItem as its item class.
  TTestItem* Item(int i) const { return static_cast<TTestItem*>(FItems.Items(i)); }

  std::vector<float> Samples;
  TComponent* ParentSeen = nullptr;
  TTestComponent* LoadedPeerAtLoad = nullptr;
  // A count and not a flag, so a test can tell one call from several.
  int LoadedCalls = 0;
  bool FTemplateMode = false;

private:
  int32_t FCount = 5;
  int32_t FBig = 0;
  TTestMode FMode = tmSlow;
  bool FActive = true;
  TTestOptions FOptions{toA};
  float FRatio = 0;
  double FPrecise = 0;
  long double FWide = 0;
  int64_t FHuge = 0;
  std::string FCaption;
  mutable TSubSettings FSettings;
  mutable TCollection FItems;
  mutable TStringList FLines;
  TTestComponent* FPeer = nullptr;
  int32_t FSecret = 0;
  int32_t FGuarded = 0;
};

inline void TTestItem::DeclareProperties(TPropertyBuilder<TTestItem>& P) {
  P.Int("Value", &TTestItem::Value, &TTestItem::SetValue, 0);
  P.String("Caption", &TTestItem::Caption, &TTestItem::SetCaption);
  P.Component("Link", &TTestItem::Link, &TTestItem::SetLink);
}

/// Redeclares Count and Big with other defaults (they keep their places) and adds one property.
class TDerivedComponent : public TTestComponent {
  KALVO_CLASS(TDerivedComponent, TTestComponent)
  explicit TDerivedComponent(TComponent* AOwner) : TTestComponent(AOwner) {
    // The constructor sets the same values that are redeclared as defaults below, so a new object
    // has Count 7 and Big 100 and both count as unchanged.
    SetCount(7);
    SetBig(100);
  }
  static void DeclareProperties(TPropertyBuilder<TDerivedComponent>& P) {
    // Changes just the default and keeps the inherited getter and setter.
    P.Redeclare("Count").Default(7);
    // The inherited Big has no default and is always written; with this entry a value of 100 can
    // be left out.
    P.Int("Big", &TDerivedComponent::Big, &TDerivedComponent::SetBig, 100);  // new entry, same place
    P.Int("Extra", &TDerivedComponent::Extra, &TDerivedComponent::SetExtra, 0);
  }
  int32_t Extra() const { return FExtra; }
  void SetExtra(int32_t v) { FExtra = v; }

private:
  int32_t FExtra = 0;
};

/// Registers the fixture classes once.
inline void RegisterFixtureClasses() {
  // TSubSettings and TInnerSettings are absent because they exist as members of their owners and
  // are not created by the reader.
  RegisterClasses({&TTestComponent::StaticClass(), &TDerivedComponent::StaticClass(), &TTestItem::StaticClass()});
}

/// Writes Root as a component stream.
inline std::vector<uint8_t> SaveComponent(TComponent* Root) {
  TMemoryStream s;
  WriteComponent(s, Root);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size());
}

/// Reads Bytes into Root.
inline void LoadComponent(const std::vector<uint8_t>& Bytes, TComponent* Root) {
  TMemoryStream s;
  // An empty vector may have a null data pointer, so the write is skipped; ReadComponent then runs
  // on an empty stream.
  if (!Bytes.empty()) s.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  // Writing leaves the position at the end, and reading from there would find no data.
  s.SetPosition(0);
  ReadComponent(s, Root);
}

}  // namespace kalvo::test
