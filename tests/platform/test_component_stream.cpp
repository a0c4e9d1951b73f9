/*
 * Checks that a component saved to a binary stream loads back with the same properties, children
 * and references, and that bad streams end in exceptions. The usual path is a source component,
 * its bytes from SaveComponent, and a second component filled by LoadComponent. Values equal to
 * their default are left out of the bytes and loading touches only what the bytes name, so the
 * state of the target before loading matters. Children, and a root read without an instance, are
 * created by class name, which needs the fixture classes registered first. The last tests cover
 * the property tables that supply order, names and defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "tests/platform/StreamFixtures.h"

namespace kalvo::test {

namespace {

// The static object below registers the fixture classes during static initialization, before main
// runs a test. Without it, loading children by class name would fail.
struct Registered {
  Registered() { RegisterFixtureClasses(); }
} registered;

// Searches the raw bytes, where property names stand as plain text. A match may also lie inside a
// longer name or a string value, so a negative result says more than a positive one.
bool Contains(const std::vector<uint8_t>& Bytes, const std::string& Text) {
  return std::search(Bytes.begin(), Bytes.end(), Text.begin(), Text.end()) != Bytes.end();
}

std::vector<std::string> PropNames(const TClassInfo& C) {
  std::vector<std::string> r;
  for (const auto& p : C.Properties()) r.push_back(p->Name);
  return r;
}

// Gives every property of c a value that differs from its default.
void FillAll(TTestComponent& c) {
  c.SetCount(123456);
  c.SetBig(70000);
  c.SetMode(tmFast);
  c.SetActive(false);
  c.SetOptions({toB, toD});
  c.SetRatio(1.5e-10f);
  c.SetPrecise(-2.718281828459045);
  // A third has no finite binary form, so a detour through double would change the long double and
  // show up as a difference.
  c.SetWide(1.0L / 3.0L);
  // Minus 2 to the power 40 does not fit 32 bits, which forces the 64-bit encoding.
  c.SetHuge(-(int64_t(1) << 40));
  c.SetCaption("caption with spaces");
  c.Settings()->SetLevel(9);
  c.Settings()->SetGain(-0.25f);
  c.Settings()->SetLabel("sub");
  c.Settings()->Inner()->SetScale(1e300);
  c.Settings()->Inner()->SetMode(tmFast);
  c.Settings()->Blob = {1, 2, 3, 0, 255};
  // Add appends, so the component ends with exactly three items only if it had none before.
  for (int i = 0; i < 3; ++i) {
    auto* it = static_cast<TTestItem*>(c.Items()->Add());
    it->SetValue(10 * (i + 1));
    it->SetCaption("item" + std::to_string(i));
  }
  c.Lines()->SetText("first\r\nsecond line\r\n");
  c.Samples = {0.5f, -1.0f, 3.25f};
  c.SetSecret(99);
  c.SetGuarded(17);
}

// Secret, Guarded and Peer are not compared here; a caller that cares about them has to check them
// itself.
void ExpectAllEqual(TTestComponent& a, TTestComponent& b) {
  EXPECT_EQ(a.Count(), b.Count());
  EXPECT_EQ(a.Big(), b.Big());
  EXPECT_EQ(a.Mode(), b.Mode());
  EXPECT_EQ(a.Active(), b.Active());
  EXPECT_EQ(a.Options(), b.Options());
  EXPECT_EQ(a.Ratio(), b.Ratio());
  EXPECT_EQ(a.Precise(), b.Precise());
  EXPECT_EQ(a.Wide(), b.Wide());
  EXPECT_EQ(a.Huge(), b.Huge());
  EXPECT_EQ(a.Caption(), b.Caption());
  EXPECT_EQ(a.Settings()->Level(), b.Settings()->Level());
  EXPECT_EQ(a.Settings()->Gain(), b.Settings()->Gain());
  EXPECT_EQ(a.Settings()->Label(), b.Settings()->Label());
  EXPECT_EQ(a.Settings()->Inner()->Scale(), b.Settings()->Inner()->Scale());
  EXPECT_EQ(a.Settings()->Inner()->Mode(), b.Settings()->Inner()->Mode());
  EXPECT_EQ(a.Settings()->Blob, b.Settings()->Blob);
  // The loop indexes both collections, so the counts must agree first. A failure here leaves only
  // this helper, and the calling test goes on.
  ASSERT_EQ(a.Items()->Count(), b.Items()->Count());
  for (int i = 0; i < a.Items()->Count(); ++i) {
    EXPECT_EQ(a.Item(i)->Value(), b.Item(i)->Value());
    EXPECT_EQ(a.Item(i)->Caption(), b.Item(i)->Caption());
  }
  EXPECT_TRUE(a.Lines()->Equals(*b.Lines()));
  EXPECT_EQ(a.Samples, b.Samples);
}

}  // namespace

TEST(ComponentStream, EveryPropertyKindRoundTrips) {
  TTestComponent src(nullptr);
  FillAll(src);
  const auto bytes = SaveComponent(&src);
  TTestComponent dst(nullptr);
  LoadComponent(bytes, &dst);
  ExpectAllEqual(src, dst);
  // Not stored, read-only and events never travel.
  EXPECT_EQ(dst.Secret(), 0);
  // FillAll gave Secret the value 99, so its absence comes from the property not being stored and
  // not from holding a default.
  EXPECT_FALSE(Contains(bytes, "Secret"));
  EXPECT_FALSE(Contains(bytes, "Derived"));
  EXPECT_FALSE(Contains(bytes, "OnChange"));
  EXPECT_EQ(dst.Guarded(), 17);
}

TEST(ComponentStream, StoredPredicateIsAskedAtWritingTime) {
  TTestComponent src(nullptr);
  src.SetGuarded(17);
  // The component and the value 17 stay the same for both saves and only the flag changes, so an
  // answer kept from the first save would fail the second check.
  src.FTemplateMode = true;
  EXPECT_FALSE(Contains(SaveComponent(&src), "Guarded"));
  src.FTemplateMode = false;
  EXPECT_TRUE(Contains(SaveComponent(&src), "Guarded"));
}

TEST(ComponentStream, AwkwardValuesRoundTrip) {
  struct Case {
    float Ratio;
    double Precise;
    int64_t Huge;
    int32_t Big;
    std::string Caption;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 255 characters is the most a one-byte length can count, and 300 needs the long form. The text
  // of one zero byte shows that the length, not a terminator, ends a string. The values -129 and
  // 128 lie just outside a signed byte, and the integer limits test the widest forms.
  const Case cases[] = {
      {nan, -std::numeric_limits<double>::infinity(), INT64_MIN, INT32_MIN, std::string(300, 'x')},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<double>::denorm_min(), INT64_MAX, INT32_MAX,
       std::string(255, 'y')},
      {std::numeric_limits<float>::denorm_min(), 5e-324, 1, -1, "\"quoted\" 'text'\r\n"},
      {-std::numeric_limits<float>::max(), 1e308, -129, 128, std::string(1, '\0')},
  };
  for (const Case& c : cases) {
    TTestComponent src(nullptr), dst(nullptr);
    src.SetRatio(c.Ratio);
    src.SetPrecise(c.Precise);
    src.SetHuge(c.Huge);
    src.SetBig(c.Big);
    src.SetCaption(c.Caption);
    LoadComponent(SaveComponent(&src), &dst);
    // NaN is not equal even to itself, so it needs its own check.
    if (std::isnan(c.Ratio)) EXPECT_TRUE(std::isnan(dst.Ratio()));
    else EXPECT_EQ(dst.Ratio(), c.Ratio);
    EXPECT_EQ(dst.Precise(), c.Precise);
    EXPECT_EQ(dst.Huge(), c.Huge);
    EXPECT_EQ(dst.Big(), c.Big);
    EXPECT_EQ(dst.Caption(), c.Caption);
  }
  // Every enumeration value and set combination.
  for (TTestMode m : {tmOff, tmSlow, tmFast})
    for (uint32_t bits = 0; bits < 16; ++bits) {
      // The sixteen bit patterns with three modes make 48 round trips. Both components are new
      // each time, because a default value is not written and a value from the round before would
      // stay in the target.
      TTestComponent src(nullptr), dst(nullptr);
      src.SetMode(m);
      src.SetOptions(TTestOptions::FromBits(bits));
      LoadComponent(SaveComponent(&src), &dst);
      EXPECT_EQ(dst.Mode(), m);
      EXPECT_EQ(dst.Options().Bits(), bits);
    }
}

TEST(ComponentStream, ExtendedValuesKeepTheirBits) {
  // The 80-bit value keeps a long double exactly; extremes of the format survive too.
  for (long double v : {1.0L / 3.0L, -1e4000L, 1e-4940L, std::numeric_limits<long double>::max(),
                        -std::numeric_limits<long double>::infinity()}) {
    TTestComponent src(nullptr), dst(nullptr);
    // -1e4000 is far beyond the range of a double, and 1e-4940 is below the smallest normal number
    // of the 80-bit format, so it is stored as a denormal.
    src.SetWide(v);
    LoadComponent(SaveComponent(&src), &dst);
    EXPECT_EQ(dst.Wide(), v);
  }
}

TEST(ComponentStream, DefaultsAreNotWrittenAndComeBackThroughReset) {
  TTestComponent src(nullptr);
  // The source is untouched, so the bytes hold only what is written regardless of defaults.
  const auto bytes = SaveComponent(&src);
  for (const char* name : {"Count", "Mode", "Active", "Options", "Ratio", "Precise", "Wide", "Huge", "Caption",
                           "Settings.Level", "Settings.Gain", "Settings.Inner", "Peer", "Lines", "SampleData"})
    EXPECT_FALSE(Contains(bytes, name)) << name;
  // A property without default is always written; so is a collection, even empty.
  EXPECT_TRUE(Contains(bytes, "Big"));
  EXPECT_TRUE(Contains(bytes, "Items"));

  TTestComponent dst(nullptr);
  // Filling the target first makes any value that neither the reset nor the load touches visible
  // below.
  FillAll(dst);
  // The reset has to come before the load. The stream says nothing about defaults, and a reset
  // afterwards would wipe the values just loaded. Count goes from 123456 to its default 5 here and
  // the load leaves it alone.
  ResetPropertiesToDefaults(dst);
  LoadComponent(bytes, &dst);
  EXPECT_EQ(dst.Count(), 5);
  EXPECT_EQ(dst.Mode(), tmSlow);
  EXPECT_TRUE(dst.Active());
  EXPECT_EQ(dst.Ratio(), 0.0f);
  EXPECT_EQ(dst.Precise(), 0.0);
  EXPECT_EQ(dst.Wide(), 0.0L);
  EXPECT_EQ(dst.Huge(), 0);
  EXPECT_EQ(dst.Settings()->Level(), 3);         // owned sub-objects are reset too
  EXPECT_EQ(dst.Settings()->Gain(), 0.0f);
  EXPECT_EQ(dst.Settings()->Inner()->Scale(), 0.0);
  EXPECT_EQ(dst.Settings()->Inner()->Mode(), tmOff);
  EXPECT_EQ(dst.Items()->Count(), 0);             // an empty collection empties the target
  // Reset leaves strings, sets and properties without default alone.
  EXPECT_EQ(dst.Caption(), "caption with spaces");
  EXPECT_EQ(dst.Options(), (TTestOptions{toB, toD}));
}

TEST(ComponentStream, AbsentPropertiesKeepTheirValuesWithoutReset) {
  TTestComponent src(nullptr), dst(nullptr);
  // The source's Count is its default 5 and is not in the bytes, so 42 survives. A caller who
  // wants absent to mean default must reset the target first.
  dst.SetCount(42);
  LoadComponent(SaveComponent(&src), &dst);
  EXPECT_EQ(dst.Count(), 42);
}

TEST(ComponentStream, FixedBytesOfASmallComponent) {
  TComponent c(nullptr);
  c.SetName("Abc");
  c.SetTag(-2);
  // Names carry a one-byte length, 10 for TComponent and 3 for Abc. The component's name stands
  // only in the header and is not repeated among the properties.
  const std::vector<uint8_t> expected = {
      'T', 'P', 'F', '0',                               // signature
      10, 'T', 'C', 'o', 'm', 'p', 'o', 'n', 'e', 'n', 't',  // class name
      3, 'A', 'b', 'c',                                  // component name
      3, 'T', 'a', 'g', vaInt8, 0xFE,                    // Tag = -2
      0,                                                 // end of properties
      0,                                                 // end of children
  };
  EXPECT_EQ(SaveComponent(&c), expected);
}

TEST(ComponentStream, ValueEncodings) {
  struct Case {
    int64_t Value;
    std::vector<uint8_t> Bytes;
  };
  // The smallest form that holds the value is chosen: 127 and -128 fit one byte, while 128 already
  // needs two. Bytes go low first, so -32769, which is FFFF7FFF in hexadecimal, becomes FF 7F FF
  // FF.
  const Case cases[] = {
      {127, {vaInt8, 0x7F}},
      {-128, {vaInt8, 0x80}},
      {128, {vaInt16, 0x80, 0x00}},
      {-32769, {vaInt32, 0xFF, 0x7F, 0xFF, 0xFF}},
      {int64_t(1) << 32, {vaInt64, 0, 0, 0, 0, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TMemoryStream s;
    TWriter w(s);
    w.WriteInteger(c.Value);
    EXPECT_EQ(std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size()), c.Bytes) << c.Value;
    // Writing left the position at the end, and the reader starts at the current position, so the
    // stream is rewound. ReadInt64 accepts each of the narrower forms as well.
    s.SetPosition(0);
    TReader r(s);
    EXPECT_EQ(r.ReadInt64(), c.Value);
  }
  // 1.0 in the 80-bit format: significand 8000000000000000, exponent 3FFF.
  TMemoryStream s;
  TWriter w(s);
  w.WriteFloat(1.0L);
  // The significand comes first with its low byte first, so its only nonzero byte, 80, is the last
  // of the eight. The exponent 3FFF follows as FF 3F. With the tag that makes eleven bytes.
  const std::vector<uint8_t> one = {vaExtended, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(std::vector<uint8_t>(s.Memory(), s.Memory() + s.Size()), one);
}

TEST(ComponentStream, SubObjectsAreFilledInPlace) {
  TTestComponent src(nullptr);
  src.Settings()->SetLevel(8);
  src.Settings()->Inner()->SetScale(0.5);
  src.Settings()->Blob = {9, 8, 7};
  const auto bytes = SaveComponent(&src);
  EXPECT_TRUE(Contains(bytes, "Settings.Level"));
  EXPECT_TRUE(Contains(bytes, "Settings.Inner.Scale"));
  EXPECT_TRUE(Contains(bytes, "Settings.Blob"));

  TTestComponent dst(nullptr);
  // Sub-objects travel as dotted property paths and not as objects of their own. Loading must
  // therefore set values in the existing object; replacing it would leave pointers held elsewhere
  // dangling.
  TSubSettings* before = dst.Settings();
  LoadComponent(bytes, &dst);
  EXPECT_EQ(dst.Settings(), before);
  EXPECT_EQ(dst.Settings()->Level(), 8);
  EXPECT_EQ(dst.Settings()->Inner()->Scale(), 0.5);
  EXPECT_EQ(dst.Settings()->Blob, (std::vector<uint8_t>{9, 8, 7}));
}

TEST(ComponentStream, CollectionsReplaceTheTargetItems) {
  TTestComponent src(nullptr), dst(nullptr);
  for (int i = 0; i < 3; ++i) static_cast<TTestItem*>(src.Items()->Add())->SetValue(i + 1);
  // The target starts with more items than the source, so both surplus items and reused ones would
  // be noticed.
  for (int i = 0; i < 5; ++i) static_cast<TTestItem*>(dst.Items()->Add())->SetCaption("old");
  LoadComponent(SaveComponent(&src), &dst);
  ASSERT_EQ(dst.Items()->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dst.Item(i)->Value(), i + 1);
    // The source set no caption. If loading had filled the old items instead of making new ones,
    // the text old would still be here.
    EXPECT_EQ(dst.Item(i)->Caption(), "");
    EXPECT_EQ(dst.Item(i)->Collection(), dst.Items());
  }
}

TEST(ComponentStream, LargeBinaryPropertyRoundTrips) {
  TTestComponent src(nullptr), dst(nullptr);
  // 100000 floats take 400000 bytes, well past what a two-byte length could count.
  src.Samples.resize(100000);
  for (size_t i = 0; i < src.Samples.size(); ++i) src.Samples[i] = static_cast<float>(std::sin(0.001 * double(i)));
  dst.Samples = {1, 2};
  LoadComponent(SaveComponent(&src), &dst);
  EXPECT_EQ(dst.Samples, src.Samples);
}

TEST(ComponentStream, OwnedChildrenAreRecreatedByClassName) {
  TTestComponent root(nullptr);
  root.SetName("Root");
  auto* a = new TTestComponent(&root);
  a->SetName("ChildA");
  a->SetCount(11);
  auto* b = new TDerivedComponent(&root);
  b->SetName("ChildB");
  b->SetExtra(22);
  new TComponent(&root);  // not a child that GetChildren yields: not written
  const auto bytes = SaveComponent(&root);

  TTestComponent dst(nullptr);
  LoadComponent(bytes, &dst);
  EXPECT_EQ(dst.Name(), "Root");
  // The root owned three components, but the plain TComponent was not written, so two come back.
  ASSERT_EQ(dst.ComponentCount(), 2);
  // The lookup ignores letter case: childa finds ChildA.
  auto* ra = dynamic_cast<TTestComponent*>(dst.FindComponent("childa"));
  auto* rb = dynamic_cast<TDerivedComponent*>(dst.FindComponent("ChildB"));
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->Count(), 11);
  EXPECT_EQ(rb->Extra(), 22);
  // Count was not written for ChildB because it held the derived class's default, so 7 comes from
  // the new object itself.
  EXPECT_EQ(rb->Count(), 7);
  EXPECT_EQ(ra->ParentSeen, &dst);
  EXPECT_EQ(ra->Owner(), &dst);
  // Reading is over: every component read got Loaded and left the loading state.
  EXPECT_EQ(ra->LoadedCalls, 1);
  // Exactly one call each: the root must not get Loaded again because of its child.
  EXPECT_EQ(dst.LoadedCalls, 1);
  EXPECT_FALSE(ra->ComponentState().Contains(csLoading));
  EXPECT_FALSE(dst.ComponentState().Contains(csReading));
}

TEST(ComponentStream, ReferencesAreWrittenByNameAndResolvedAfterLoading) {
  TTestComponent root(nullptr);
  auto* a = new TTestComponent(&root);
  a->SetName("A");
  auto* b = new TTestComponent(&root);
  b->SetName("B");
  a->SetPeer(b);  // B comes after A in the stream
  auto* item = static_cast<TTestItem*>(b->Items()->Add());
  // This link points back to a component already read, while A's peer points forward. Together
  // with the root's peer, the test covers references in both directions and from inside a
  // collection item.
  item->SetLink(a);
  root.SetPeer(b);
  const auto bytes = SaveComponent(&root);

  TTestComponent dst(nullptr);
  LoadComponent(bytes, &dst);
  auto* ra = static_cast<TTestComponent*>(dst.FindComponent("A"));
  auto* rb = static_cast<TTestComponent*>(dst.FindComponent("B"));
  ASSERT_TRUE(ra && rb);
  EXPECT_EQ(ra->Peer(), rb);
  EXPECT_EQ(ra->LoadedPeerAtLoad, rb);  // resolved before Loaded
  EXPECT_EQ(rb->Item(0)->Link(), ra);
  EXPECT_EQ(dst.Peer(), rb);
  // Free notification keeps working on the resolved reference.
  delete rb;
  // B was deleted while A still referred to it. The notification clears the peer, which would
  // otherwise be a dangling pointer.
  EXPECT_EQ(ra->Peer(), nullptr);
}

TEST(ComponentStream, UnresolvedAndNamelessReferences) {
  TTestComponent other(nullptr);  // has no name: it cannot be written
  TTestComponent src(nullptr);
  src.SetPeer(&other);
  // A reference is stored as a name, so a target without one leaves the whole property out of the
  // stream instead of writing an empty reference.
  EXPECT_FALSE(Contains(SaveComponent(&src), "Peer"));

  TTestComponent holder(nullptr);
  auto* named = new TTestComponent(&holder);
  named->SetName("Elsewhere");
  src.SetPeer(named);
  const auto bytes = SaveComponent(&src);  // written as "Elsewhere": nothing of that name in the target
  TTestComponent dst(nullptr);
  LoadComponent(bytes, &dst);
  // A name that cannot be found is no error: the load succeeds and the reference stays null.
  EXPECT_EQ(dst.Peer(), nullptr);
}

TEST(ComponentStream, RootWithoutInstanceIsCreatedByClassName) {
  TDerivedComponent src(nullptr);
  src.SetExtra(5);
  const auto bytes = SaveComponent(&src);
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  TComponent owner(nullptr);
  // With no instance given, the class name in the stream decides what is created. The new
  // component belongs to the owner passed in, which frees it, so the test does not delete it.
  TComponent* c = ReadComponent(s, nullptr, &owner);
  auto* d = dynamic_cast<TDerivedComponent*>(c);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Extra(), 5);
  EXPECT_EQ(d->Owner(), &owner);
}

TEST(ComponentStream, ReaderStopsAtTheEndOfTheComponent) {
  TTestComponent src(nullptr);
  src.SetCount(1);
  auto bytes = SaveComponent(&src);
  const size_t end = bytes.size();
  bytes.insert(bytes.end(), {0xAA, 0xBB, 0xCC});  // an older, longer stream's tail
  TMemoryStream s;
  s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  s.SetPosition(0);
  TTestComponent dst(nullptr);
  ReadComponent(s, &dst);
  // The position must be just behind the component and not at the end of the three extra bytes, so
  // that a caller can go on reading what follows.
  EXPECT_EQ(s.Position(), static_cast<int64_t>(end));
  EXPECT_EQ(dst.Count(), 1);
}

// ---------------------------------------------------------------------------------------------
// Bad input

namespace {

// A component stream of a TTestComponent with one hand-written property.
std::vector<uint8_t> WithProperty(const std::string& Name, std::vector<uint8_t> Value) {
  // 14 is the length of the class name TTestComponent, and the two must be changed together.
  std::vector<uint8_t> b = {'T', 'P', 'F', '0', 14};
  const std::string cls = "TTestComponent";
  b.insert(b.end(), cls.begin(), cls.end());
  b.push_back(0);  // no name
  // The length is a single byte, so a property name of more than 255 characters would be cut to a
  // wrong length here.
  b.push_back(static_cast<uint8_t>(Name.size()));
  b.insert(b.end(), Name.begin(), Name.end());
  b.insert(b.end(), Value.begin(), Value.end());
  // The first zero ends the property list and the second ends the list of children.
  b.push_back(0);
  b.push_back(0);
  return b;
}

// Gives the message of a read error, or a fixed text when the load succeeds. Another kind of
// exception is not caught and fails the calling test.
std::string ReadErrorOf(const std::vector<uint8_t>& Bytes) {
  TTestComponent dst(nullptr);
  try {
    LoadComponent(Bytes, &dst);
  } catch (const EReadError& e) {
    return e.Message();
  }
  return "no error";
}

}  // namespace

TEST(ComponentStream, BadInputRaisesReadErrors) {
  struct Case {
    const char* What;
    std::vector<uint8_t> Bytes;
    std::string Message;
  };
  // The reader has to refuse the depth by itself. If it followed 100001 nested lists by recursion,
  // it could run out of stack before reaching the end of the data.
  std::vector<uint8_t> deep = {vaList};
  deep.insert(deep.end(), 100000, vaList);  // skipped event value nested far too deep
  // The value 2 to the power 32 is well formed but too large for Count. The byte FF reads as -1,
  // which the setter refuses, and its message is passed on with the property name in front. A
  // negative length is a format error, while lengths of 1 or 2 GB with almost no data behind them
  // are reported as a failed read.
  const Case cases[] = {
      {"unknown property", WithProperty("Bogus", {vaInt8, 1}), "Property Bogus does not exist"},
      {"unknown sub-property", WithProperty("Settings.Bogus", {vaInt8, 1}), "Property Settings.Bogus does not exist"},
      {"path through a non-object", WithProperty("Count.Level", {vaInt8, 1}), "Property Count.Level does not exist"},
      {"wrong value type", WithProperty("Count", {vaString, 1, 'x'}), "Invalid value for property Count"},
      {"unknown enumeration name", WithProperty("Mode", {vaIdent, 2, 't', 'm'}), "Invalid value for property Mode"},
      {"integer out of range", WithProperty("Count", {vaInt64, 0, 0, 0, 0, 1, 0, 0, 0}),
       "Invalid value for property Count"},
      {"setter refuses", WithProperty("Count", {vaInt8, 0xFF}), "Error reading Count: Count < 0"},
      {"unknown value tag", WithProperty("Count", {0x7F}), "Invalid stream format"},
      {"negative string length", WithProperty("Caption", {vaLString, 0xFF, 0xFF, 0xFF, 0xFF}), "Invalid stream format"},
      {"string longer than the stream", WithProperty("Caption", {vaLString, 0xFF, 0xFF, 0xFF, 0x7F}),
       "Stream read error"},
      {"binary longer than the stream", WithProperty("SampleData", {vaBinary, 0x00, 0x00, 0x00, 0x40}),
       "Stream read error"},
      {"nesting", WithProperty("OnChange", deep), "Invalid stream format"},
      {"no signature", {'T', 'P', 'F', '1', 0}, "Invalid stream format"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadErrorOf(c.Bytes), c.Message) << c.What;
}

TEST(ComponentStream, UnknownChildClassIsAReadError) {
  TTestComponent root(nullptr);
  (new TTestComponent(&root))->SetName("Kid");
  auto bytes = SaveComponent(&root);
  // Rename the child's class in place: same length, not registered.
  const std::string cls = "TTestComponent";
  // The root's class name starts at index 5, after four signature bytes and its length. Starting
  // at 6 passes its first letter, so the first match is the child's class.
  auto it = std::search(bytes.begin() + 6, bytes.end(), cls.begin(), cls.end());  // past the root's
  ASSERT_NE(it, bytes.end());
  *(it + 1) = 'X';
  TTestComponent dst(nullptr);
  try {
    LoadComponent(bytes, &dst);
    FAIL() << "no error";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TXestComponent not found");
  }
  // The failed child must not remain behind in the target.
  EXPECT_EQ(dst.ComponentCount(), 0);
}

TEST(ComponentStream, EveryTruncationIsAReadError) {
  TTestComponent root(nullptr);
  root.SetName("Root");
  FillAll(root);
  auto* child = new TTestComponent(&root);
  child->SetName("Child");
  FillAll(*child);
  child->SetPeer(&root);
  const auto bytes = SaveComponent(&root);
  // Runs from the empty stream to one byte short of the full length; the full length itself would
  // load. The target is new each time, so no cut can profit from values of an earlier one.
  for (size_t len = 0; len < bytes.size(); ++len) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(len));
    TTestComponent dst(nullptr);
    EXPECT_THROW(LoadComponent(cut, &dst), EReadError) << "length " << len;
    // The loading state must be cleared on the way out through an exception too, or the component
    // would go on behaving as if a load were under way.
    EXPECT_FALSE(dst.ComponentState().Contains(csLoading));
  }
}

TEST(ComponentStream, DamagedStreamsNeverCrash) {
  // Random byte damage: every outcome must be a clean load or an exception of the runtime.
  TTestComponent root(nullptr);
  FillAll(root);
  (new TTestComponent(&root))->SetName("Child");
  const auto bytes = SaveComponent(&root);
  // The fixed seed gives the same damage in every run, so a failure can be repeated.
  std::mt19937 rng(12345);
  for (int round = 0; round < 2000; ++round) {
    auto damaged = bytes;
    // One to four bytes are overwritten. Hits may fall on the same place or write the byte that
    // was already there, so a round can also leave the stream unchanged.
    const int hits = 1 + static_cast<int>(rng() % 4);
    for (int h = 0; h < hits; ++h) damaged[rng() % damaged.size()] = static_cast<uint8_t>(rng());
    TTestComponent dst(nullptr);
    // A load that succeeds passes as well, since the damage may fall inside a value. Only the
    // runtime's own exceptions are swallowed; another type fails the test.
    try {
      LoadComponent(damaged, &dst);
    } catch (const Exception&) {
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Property tables

TEST(PropertyTable, InheritedFirstAndRedeclaredKeepsItsPlace) {
  const auto base = PropNames(TTestComponent::StaticClass());
  ASSERT_GE(base.size(), 3u);
  EXPECT_EQ(base[0], "Name");
  EXPECT_EQ(base[1], "Tag");
  EXPECT_EQ(base[2], "Count");
  auto derived = PropNames(TDerivedComponent::StaticClass());
  ASSERT_EQ(derived.size(), base.size() + 1);
  EXPECT_EQ(derived.back(), "Extra");
  // With Extra taken off the end, both lists must be equal. Count is declared again in the derived
  // class but appears once, at its inherited place, so the order of writing stays the same.
  derived.pop_back();
  EXPECT_EQ(derived, base);
  // The derived table has its own defaults, 7 for Count and 100 for Big, and leaves the ancestor's
  // entries as they were: 5 for Count and none for Big.
  EXPECT_EQ(*TDerivedComponent::StaticClass().FindProperty("count")->Default, 7);
  EXPECT_EQ(*TTestComponent::StaticClass().FindProperty("Count")->Default, 5);
  EXPECT_EQ(*TDerivedComponent::StaticClass().FindProperty("Big")->Default, 100);
  EXPECT_FALSE(TTestComponent::StaticClass().FindProperty("Big")->Default.has_value());
}

TEST(PropertyTable, DerivedDefaultDecidesWhatIsWritten) {
  TDerivedComponent d(nullptr);
  EXPECT_FALSE(Contains(SaveComponent(&d), "Count"));
  // If 5 were left out, a new derived component would load with its own 7 instead.
  d.SetCount(5);  // the ancestor's default is an ordinary value here
  EXPECT_TRUE(Contains(SaveComponent(&d), "Count"));
}

TEST(PropertyTable, EnumerationNames) {
  const TEnumInfo& e = EnumInfo(tmFast);
  EXPECT_EQ(e.TypeName(), "TTestMode");
  EXPECT_EQ(e.Count(), 3);
  EXPECT_EQ(e.Name(2), "tmFast");
  // Names are looked up without regard to letter case, and an unknown one gives -1.
  EXPECT_EQ(e.IndexOf("TMSLOW"), 1);
  EXPECT_EQ(e.IndexOf("tmNone"), -1);
  // Valid indexes are 0 to 2; one past the end gives an empty name and no exception.
  EXPECT_EQ(e.Name(3), "");
}

}  // namespace kalvo::test
