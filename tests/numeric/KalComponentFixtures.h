// Components for the tests of the component base: one with every kind of published property,
// a bulk sub-object and a bulk binary property, a derived class, and a list of them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "numeric/component/KalBaseComp.h"

namespace kalvo::test {

// The published default of Mode is kmRun, the second value, so a Mode reset to its default differs
// from one merely zeroed to kmIdle.
KALVO_ENUM(TKcMode, kmIdle, kmRun, kmHold)

/// Reads a whole binary value as floats; a size that is no multiple of 4 is damage.
inline std::vector<float> ReadFloats(TStream& S) {
  // The size is checked before anything is read: 12 bytes give three floats, 6 bytes raise, and an
  // empty stream gives an empty vector. The stream must stand at its start, since the full size is
  // read from the current position.
  if (S.Size() % 4 != 0) throw EReadError("Invalid float data");
  std::vector<float> v(static_cast<size_t>(S.Size() / 4));
  S.ReadBuffer(v.data(), S.Size());
  return v;
}

inline void WriteFloats(TStream& S, const std::vector<float>& V) {
  // No count goes in front of the raw floats; ReadFloats derives it from the stream size.
  S.WriteBuffer(V.data(), static_cast<int64_t>(V.size() * sizeof(float)));
}

/// Bulk data published as a sub-object, the way a signal publishes its values.
class TKcBlock : public TPersistent {
  KALVO_CLASS(TKcBlock, TPersistent)
  static void DeclareProperties(TPropertyBuilder<TKcBlock>& P) {
    P.Double("Scale", &TKcBlock::Scale, &TKcBlock::SetScale);
  }
  void DefineProperties(TFiler& Filer) override {
    // The final true offers Values for writing even when empty. Whether a block is stored at all
    // is decided by its owner, through the Stored condition on Block.
    Filer.DefineBinaryProperty(
        "Values", [this](TStream& S) { Values = ReadFloats(S); }, [this](TStream& S) { WriteFloats(S, Values); },
        true);
  }
  double Scale() const { return FScale; }
  void SetScale(double v) { FScale = v; }
  std::vector<float> Values;

private:
  double FScale = 0;
};

/// A component with a property of every kind the base resets, a bulk sub-object and a bulk
/// binary property (both stored through StoreDataValues) and a stamp in "KalDataValues".
class TTestKal : public TKalComponent {
  KALVO_CLASS(TTestKal, TKalComponent)
  explicit TTestKal(TComponent* AOwner) : TKalComponent(AOwner) { ++Live; }
  ~TTestKal() override { --Live; }

  static void DeclareProperties(TPropertyBuilder<TTestKal>& P) {
    // The defaults 4, kmRun and true must match the initial values of FLevel, FMode and FEnabled,
    // because a property equal to its default may be left out of the stream.
    P.Int("Level", &TTestKal::Level, &TTestKal::SetLevel, 4);
    P.Int("Span", &TTestKal::Span, &TTestKal::SetSpan);  // no default: always written, never reset
    P.Enum("Mode", &TTestKal::Mode, &TTestKal::SetMode, kmRun);
    P.Bool("Enabled", &TTestKal::Enabled, &TTestKal::SetEnabled, true);
    P.Single("Gain", &TTestKal::Gain, &TTestKal::SetGain);
    P.Double("Offset", &TTestKal::Offset, &TTestKal::SetOffset);
    P.Int64("Position", &TTestKal::Position, &TTestKal::SetPosition);
    P.String("Title", &TTestKal::Title, &TTestKal::SetTitle);
    P.Object("Block", &TTestKal::Block).Stored(&TTestKal::StoreDataValues);
  }
  void DefineProperties(TFiler& Filer) override {
    TKalComponent::DefineProperties(Filer);
    // StoreDataValues is evaluated here, on each call, whereas Block hands over the method itself
    // to be asked later.
    Filer.DefineBinaryProperty(
        "SampleData", [this](TStream& S) { Samples = ReadFloats(S); }, [this](TStream& S) { WriteFloats(S, Samples); },
        StoreDataValues());
  }
  std::string GetEditorFormClassName() const override { return "TTestKalForm"; }
  // Only counts, so any property change seen after a reset comes from the base.
  void Reset() override { ++ResetCalls; }
  void ReferenceDestroyed(TComponent* AComponent) override {
    // Notifications are kept in order, duplicates included. The pointers serve for comparing
    // identity only, as the objects are going away.
    Destroyed.push_back(AComponent);
    if (AComponent == Peer) Peer = nullptr;
  }

  int32_t Level() const { return FLevel; }
  void SetLevel(int32_t v) { FLevel = v; }
  int32_t Span() const { return FSpan; }
  void SetSpan(int32_t v) { FSpan = v; }
  TKcMode Mode() const { return FMode; }
  void SetMode(TKcMode v) { FMode = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  float Gain() const { return FGain; }
  void SetGain(float v) { FGain = v; }
  double Offset() const { return FOffset; }
  void SetOffset(double v) { FOffset = v; }
  int64_t Position() const { return FPosition; }
  void SetPosition(int64_t v) { FPosition = v; }
  std::string Title() const { return FTitle; }
  void SetTitle(const std::string& v) { FTitle = v; }
  TKcBlock* Block() const { return &FBlock; }

  std::vector<float> Samples;
  int32_t Stamp = 0;
  int ResetCalls = 0;
  TComponent* Peer = nullptr;
  std::vector<TComponent*> Destroyed;
  static inline int Live = 0;

protected:
  void ReadData(TStream& Stream) override {
    // The size is checked first, so a stamp of the wrong length raises and leaves Stamp unchanged.
    if (Stream.Size() != 4) throw EReadError("Invalid stamp");
    Stream.ReadBuffer(&Stamp, 4);
  }
  void WriteData(TStream& Stream) override { Stream.WriteBuffer(&Stamp, 4); }

private:
  int32_t FLevel = 4;
  int32_t FSpan = 0;
  TKcMode FMode = kmRun;
  bool FEnabled = true;
  float FGain = 0;
  double FOffset = 0;
  int64_t FPosition = 0;
  std::string FTitle;
  // Mutable because the const getter Block hands out a non-const pointer to it.
  mutable TKcBlock FBlock;
};

class TTestKalDerived : public TTestKal {
  KALVO_CLASS(TTestKalDerived, TTestKal)
  explicit TTestKalDerived(TComponent* AOwner) : TTestKal(AOwner) {}
  static void DeclareProperties(TPropertyBuilder<TTestKalDerived>& P) {
    P.Int("Extra", &TTestKalDerived::Extra, &TTestKalDerived::SetExtra, 0);
  }
  int32_t Extra() const { return FExtra; }
  void SetExtra(int32_t v) { FExtra = v; }

private:
  int32_t FExtra = 0;
};

/// A list of TTestKal items.
class TTestKalList : public TKalComponentList {
  KALVO_CLASS(TTestKalList, TKalComponentList)
  explicit TTestKalList(TComponent* AOwner) : TKalComponentList(AOwner) {}
  TKalComponent* CreateItem() override { return new TTestKal(nullptr); }
  // The cast is unchecked: it relies on the list holding only TTestKal objects, as CreateItem
  // makes them.
  TTestKal* Item(int i) const { return static_cast<TTestKal*>(Items(i)); }
};

inline void RegisterKalFixtures() {
  // TKcBlock is not listed, since it exists as a member of TTestKal and is never created by
  // itself.
  RegisterClasses({&TTestKal::StaticClass(), &TTestKalDerived::StaticClass(), &TTestKalList::StaticClass()});
}

/// Gives every setting and all bulk data values that differ from the defaults; Seed varies them.
inline void Fill(TTestKal& c, int Seed = 1) {
  // Seed 1 gives Level 8 and Span 300. Avoid Seed 0, which leaves Span, Gain and Offset at their
  // initial zero, and -3, which gives Level its default 4.
  c.SetLevel(7 + Seed);
  c.SetSpan(300 * Seed);
  c.SetMode(kmHold);
  c.SetEnabled(false);
  c.SetGain(0.5f * static_cast<float>(Seed));
  c.SetOffset(-2.0 * Seed);
  // Needs more than 32 bits: for Seed 1 the value is 4294967297, which would shrink to 1 if cut to
  // an int32_t.
  c.SetPosition((int64_t(1) << 32) + Seed);
  c.SetTitle("title " + std::to_string(Seed));
  c.Block()->SetScale(0.25 * Seed);
  c.Block()->Values = {1.0f, static_cast<float>(Seed)};
  c.Samples = {2.0f, -1.0f, static_cast<float>(Seed)};
  c.Stamp = 0x01020304 + Seed;
}

// Stamp is compared here and not with the bulk data. Extra of the derived class is not compared.
inline void ExpectSameSettings(TTestKal& a, TTestKal& b) {
  EXPECT_EQ(a.Level(), b.Level());
  EXPECT_EQ(a.Span(), b.Span());
  EXPECT_EQ(a.Mode(), b.Mode());
  EXPECT_EQ(a.Enabled(), b.Enabled());
  EXPECT_EQ(a.Gain(), b.Gain());
  EXPECT_EQ(a.Offset(), b.Offset());
  EXPECT_EQ(a.Position(), b.Position());
  EXPECT_EQ(a.Title(), b.Title());
  EXPECT_EQ(a.Stamp, b.Stamp);
}

inline void ExpectSameBulk(TTestKal& a, TTestKal& b) {
  EXPECT_EQ(a.Block()->Scale(), b.Block()->Scale());
  EXPECT_EQ(a.Block()->Values, b.Block()->Values);
  EXPECT_EQ(a.Samples, b.Samples);
}

inline std::vector<uint8_t> Bytes(TMemoryStream& S) {
  return std::vector<uint8_t>(S.Memory(), S.Memory() + S.Size());
}

inline std::vector<uint8_t> Save(TKalComponent& c) {
  TMemoryStream s;
  c.SaveToStream(s);
  return Bytes(s);
}

inline void Load(TKalComponent& c, const std::vector<uint8_t>& Data) {
  TMemoryStream s;
  // An empty vector may have a null data pointer, so nothing is written and the component loads
  // from an empty stream.
  if (!Data.empty()) s.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
  // Writing leaves the position at the end, where the load would find no data.
  s.SetPosition(0);
  c.LoadFromStream(s);
}

inline bool Contains(const std::vector<uint8_t>& Data, const std::string& Text) {
  // Text should be plain ASCII: where char is signed, characters from 0x80 up turn negative and
  // never equal a uint8_t.
  return std::search(Data.begin(), Data.end(), Text.begin(), Text.end()) != Data.end();
}

}  // namespace kalvo::test
