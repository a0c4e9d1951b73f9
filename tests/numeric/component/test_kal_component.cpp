/*
 * Checks how a component is written to a byte stream and read back, and what state it is in when
 * reading fails. The usual path is Fill to give a fixture component recognisable settings, Save to
 * turn it into bytes, Load into a second component, then a comparison of settings, bulk data, name
 * and ResetCalls. Failure tests Save the target before and after, so the byte stream doubles as
 * the measure of unchanged state. Later tests take the same path through files, template mode and
 * Assign. Fixture classes must be registered first, because streams refer to classes by name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "numeric/KalMath.h"
#include "tests/numeric/KalComponentFixtures.h"

namespace kalvo::test {

namespace {

// Constructing this namespace-scope object registers the fixture classes before the tests here
// run. The unnamed namespace keeps both names private to this source, so another test source can
// use them too.
struct Registered {
  Registered() { RegisterKalFixtures(); }
} registered;

using namespace std::string_literals;

// Copies by the string's own length, so zero bytes inside S survive. Literals that contain \x00
// therefore need the s suffix; as plain C strings they would end at the first zero.
std::vector<uint8_t> FromString(const std::string& S) { return std::vector<uint8_t>(S.begin(), S.end()); }

/// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
  // The process id keeps test runs going on at the same time apart. Two objects alive in one
  // process would share the folder, and the first one destroyed would delete the other's files, so
  // a test should hold one at a time.
  TempFolder() {
    FPath = std::filesystem::temp_directory_path() / ("kalvo_kalcomp_" + std::to_string(::getpid()));
    std::filesystem::create_directories(FPath);
  }
  ~TempFolder() { std::filesystem::remove_all(FPath); }
  std::string File(const std::string& Name) const { return (FPath / Name).string(); }

private:
  std::filesystem::path FPath;
};

std::vector<uint8_t> ReadFile(const std::string& Name) {
  TFileStream f(Name, fmOpenRead);
  std::vector<uint8_t> v(static_cast<size_t>(f.Size()));
  f.ReadBuffer(v.data(), static_cast<int64_t>(v.size()));
  return v;
}

/// Loading Data into a component with settings of its own fails with Message and changes nothing;
/// Resets is how often its run-time state was reset (once when it was read back from its copy).
void ExpectRefusedAndUnchanged(const std::vector<uint8_t>& Data, const std::string& Message, int Resets) {
  TTestKal target(nullptr);
  // Settings other than the defaults make a target that was merely reset, or half loaded, differ
  // from the copy taken next.
  Fill(target, 7);
  const auto before = Save(target);
  try {
    Load(target, Data);
    // Records a failure without leaving the function, so the state checks below still run when the
    // load wrongly succeeds.
    ADD_FAILURE() << Message;
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), Message);
  }
  EXPECT_EQ(Save(target), before) << Message;
  // Counted separately because the saved bytes do not show it. 0 means the data was refused before
  // the component was touched; 1 means loading had begun and the old state was read back.
  EXPECT_EQ(target.ResetCalls, Resets) << Message;
}

}  // namespace

TEST(KalComponent, StreamLayoutByteForByte) {
  TTestKal c(nullptr);
  c.SetName("Analyzer1");
  Fill(c, 1);
  // After the signature, class and name, a property is a length byte, its name, a type byte and
  // the value, low byte first: Span is \x03 and then \x2c\x01, which is 0x012c = 300. Length and
  // name stay separate literals because a hex escape takes in as many hex digits as follow:
  // "\x0bBlock" would swallow the B.
  const std::string expected =
      "\x08\x00\x00\x00"s "TTestKal"           // class name with its 32-bit length
      "TPF0"                                    // the component stream
      "\x08" "TTestKal" "\x00"s                 // class, empty name
      "\x05" "Level" "\x02\x08"                 // published properties in declaration order
      "\x04" "Span" "\x03\x2c\x01"
      "\x04" "Mode" "\x07\x06" "kmHold"
      "\x07" "Enabled" "\x08"
      "\x04" "Gain" "\x0f\x00\x00\x00\x3f"s
      "\x06" "Offset" "\x15\x00\x00\x00\x00\x00\x00\x00\xc0"s
      "\x08" "Position" "\x13\x01\x00\x00\x00\x01\x00\x00\x00"s
      "\x05" "Title" "\x06\x07" "title 1"
      "\x0b" "Block.Scale" "\x15\x00\x00\x00\x00\x00\x00\xd0\x3f"s
      "\x0c" "Block.Values" "\x0a\x08\x00\x00\x00"s "\x00\x00\x80\x3f\x00\x00\x80\x3f"s
      "\x0d" "KalDataValues" "\x0a\x04\x00\x00\x00"s "\x05\x03\x02\x01"  // then what the class defines
      "\x0a" "SampleData" "\x0a\x0c\x00\x00\x00"s "\x00\x00\x00\x40\x00\x00\x80\xbf\x00\x00\x80\x3f"s
      "\x00\x00"s;                              // end of properties, end of children
  // The stream holds an empty name although the component is called Analyzer1, and the next check
  // shows that saving did not cost the component its name.
  EXPECT_EQ(Save(c), FromString(expected));
  EXPECT_EQ(c.Name(), "Analyzer1");

  TTestKal d(nullptr);
  d.SetName("Other");
  Load(d, FromString(expected));
  ExpectSameSettings(c, d);
  ExpectSameBulk(c, d);
  EXPECT_EQ(d.Name(), "Other");
  EXPECT_EQ(d.ResetCalls, 1);
}

TEST(KalComponent, EmptyKalDataValuesIsAlwaysWritten) {
  TKalComponent c(nullptr);
  // The value is the binary type byte \x0a, a four-byte length of 0 and no data; the last two
  // zeros end the properties and the children. Leaving the empty block out would make the stream
  // unloadable, since a stream without data values is refused.
  const std::string expected = "\x0d\x00\x00\x00"s "TKalComponent" "TPF0" "\x0d" "TKalComponent" "\x00"s
                               "\x0d" "KalDataValues" "\x0a\x00\x00\x00\x00\x00\x00"s;
  EXPECT_EQ(Save(c), FromString(expected));
}

TEST(KalComponent, LoadingResetsEveryPublishedPropertyFirst) {
  TTestKal src(nullptr);  // every setting at its default: nothing of it is written but Span
  TTestKal dst(nullptr);
  Fill(dst, 3);
  dst.SetTag(12);
  Load(dst, Save(src));
  // A reset goes to the property's own default, which need not be zero: src leaves Level out of
  // the stream, and it comes back as 4.
  EXPECT_EQ(dst.Level(), 4);
  EXPECT_EQ(dst.Mode(), kmRun);
  EXPECT_TRUE(dst.Enabled());
  EXPECT_EQ(dst.Gain(), 0.0f);
  EXPECT_EQ(dst.Offset(), 0.0);
  EXPECT_EQ(dst.Position(), 0);
  EXPECT_EQ(dst.Tag(), 0);
  EXPECT_EQ(dst.Block()->Scale(), 0.0);  // owned sub-objects are reset too
  EXPECT_EQ(dst.Span(), 0);              // written although 0: it has no default
  EXPECT_EQ(dst.Samples, src.Samples);   // bulk data is written even when empty
  EXPECT_EQ(dst.Block()->Values, src.Block()->Values);
  EXPECT_EQ(dst.Title(), "title 3");     // strings are not reset; an empty one is not written
  EXPECT_EQ(dst.ResetCalls, 1);
}

TEST(KalComponent, NameIsKeptEvenWhenTheStreamCarriesOne) {
  TTestKal other(nullptr);
  other.SetName("Stranger");
  TMemoryStream s;
  const std::string cls = other.ClassName();
  // The stream is put together by hand, 32-bit length, class name, then the component, because
  // Save writes an empty name and could not show that a stored one is ignored.
  const int32_t n = static_cast<int32_t>(cls.size());
  s.WriteBuffer(&n, 4);
  s.WriteBuffer(cls.data(), n);
  WriteComponent(s, &other);
  // Writing leaves the position at the end, so without this the load would find nothing to read.
  s.SetPosition(0);
  TTestKal c(nullptr);
  c.SetName("Mine");
  c.LoadFromStream(s);
  EXPECT_EQ(c.Name(), "Mine");
}

TEST(KalComponent, ClassNameMustMatchOrBeARegisteredAncestor) {
  TTestKal base(nullptr);
  Fill(base, 2);
  TTestKalDerived derived(nullptr);
  Fill(derived, 5);
  derived.SetExtra(9);

  // A stream of a registered class loads into a class derived from it.
  TTestKalDerived d2(nullptr);
  Load(d2, Save(base));
  ExpectSameSettings(base, d2);

  struct Case {
    std::vector<uint8_t> Data;
    std::string Message;
  };
  // With 300 characters the name is longer than the loader keeps: the expected message shows the
  // first 254. A negative length is taken as an empty name.
  std::string longName(300, 'X');
  const int32_t longLen = 300, negLen = -5;
  std::string longStream(reinterpret_cast<const char*>(&longLen), 4);
  longStream += longName;
  std::string negStream(reinterpret_cast<const char*>(&negLen), 4);
  std::string unregistered = "\x0e\x00\x00\x00"s "TNotRegistered";
  // The unregistered name has no component data behind it, yet the mismatch is expected rather
  // than a read error, so the name has to be judged before anything further is read.
  const Case cases[] = {
      {Save(derived), "Data format type missmatch: TTestKalDerived <> TTestKal"},  // not into its ancestor
      {FromString(unregistered), "Data format type missmatch: TNotRegistered <> TTestKal"},
      {FromString(longStream), "Data format type missmatch: " + std::string(254, 'X') + " <> TTestKal"},
      {FromString(negStream), "Data format type missmatch:  <> TTestKal"},
  };
  for (const Case& c : cases) ExpectRefusedAndUnchanged(c.Data, c.Message, 0);
}

TEST(KalComponent, TheComponentStreamMustBeOfTheClassAndHoldItsDataValues) {
  TTestKal src(nullptr);
  Fill(src, 2);
  const auto saved = Save(src);
  // The class the component stream itself names (after "TPF0") replaced by Cls.
  auto naming = [&](const std::string& Cls) {
    const std::string inner = "TPF0\x08TTestKal";
    std::string s(saved.begin(), saved.end());
    // Searching for signature, length and name together skips the class name at the very start,
    // which must stay valid for the load to get this far. The length byte is rebuilt from Cls, 12
    // for TNoSuchClass, so the properties behind it still line up.
    s.replace(s.find(inner), inner.size(), "TPF0" + std::string(1, char(Cls.size())) + Cls);
    return FromString(s);
  };
  // Everything up to the first property, so a case needs to add just its properties and the two
  // closing zeros.
  const std::string head = "\x08\x00\x00\x00"s "TTestKal" "TPF0" "\x08" "TTestKal" "\x00"s;
  struct Case {
    std::vector<uint8_t> Data;
    std::string Message;
  };
  const std::string noValues = "Invalid stream format: the stream of TTestKal lacks its data values";
  const Case cases[] = {
      {naming("TNoSuchClass"), "Data format type missmatch: TNoSuchClass <> TTestKal"},
      {naming("TTestKalDerived"), "Data format type missmatch: TTestKalDerived <> TTestKal"},
      {FromString(head + "\x00\x00"s), noValues},  // no property at all
      {FromString(head + "\x05" "Level" "\x02\x08" "\x00\x00"s), noValues},
  };
  // One reset is expected here, against none for a wrong leading class name: that name passes,
  // loading starts, and the failure comes from the component stream inside.
  for (const Case& c : cases) ExpectRefusedAndUnchanged(c.Data, c.Message, 1);
  // The stream of an ancestor's class loads, as the stored class name may name one.
  TTestKal target(nullptr);
  Load(target, naming("TKalComponent"));
  ExpectSameSettings(src, target);
}

TEST(KalComponent, EveryTruncationFailsAndLeavesTheComponentAsItWas) {
  TTestKal src(nullptr);
  Fill(src, 4);
  const auto full = Save(src);
  TTestKal target(nullptr);
  target.SetName("Target");
  Fill(target, 9);
  const auto before = Save(target);
  // Runs from the empty stream to one byte short of the full one, so the cut falls inside lengths,
  // names and values alike.
  for (size_t len = 0; len < full.size(); ++len) {
    const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(len));
    EXPECT_THROW(Load(target, cut), EReadError) << "length " << len;
    // Stops at the first difference, because the same target serves the following lengths and
    // would no longer match the copy.
    ASSERT_EQ(Save(target), before) << "length " << len;
    EXPECT_EQ(target.Name(), "Target");
  }
  // The target must still be usable after the whole series of failed loads.
  Load(target, full);
  ExpectSameSettings(src, target);
}

TEST(KalComponent, RandomByteChangesNeverCrashOrHalfLoad) {
  TTestKal src(nullptr);
  Fill(src, 4);
  const auto full = Save(src);
  // A fixed seed lets a failing round be repeated. The distributions may differ between standard
  // libraries, so a round number is meaningful for the same library.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<size_t> pos(0, full.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  int failed = 0;
  for (int round = 0; round < 3000; ++round) {
    auto data = full;
    // Rounds 0, 1 and 2 change one, two and three bytes, then the cycle repeats. A position can be
    // drawn twice and a byte can get its old value, so some rounds may change less.
    const int changes = 1 + round % 3;
    for (int k = 0; k < changes; ++k) data[pos(rng)] = static_cast<uint8_t>(byte(rng));
    // A new target for each round, since changed data that still loads is accepted and leaves
    // other settings behind.
    TTestKal target(nullptr);
    target.SetName("Target");
    Fill(target, 9);
    const auto before = Save(target);
    try {
      Load(target, data);
    } catch (const Exception&) {
      ++failed;
      ASSERT_EQ(Save(target), before) << "round " << round;
    }
    EXPECT_EQ(target.Name(), "Target");
  }
  // Without at least one refused stream the unchanged-state check above would not have run at all.
  EXPECT_GT(failed, 0);
}

TEST(KalComponent, FilesRoundTripAndAMissingFileIsIgnored) {
  TempFolder dir;
  TTestKal src(nullptr);
  Fill(src, 6);
  src.SaveToFile(dir.File("a.cfg"));
  EXPECT_EQ(ReadFile(dir.File("a.cfg")), Save(src));

  TTestKal dst(nullptr);
  dst.LoadFromFile(dir.File("a.cfg"));
  ExpectSameSettings(src, dst);
  ExpectSameBulk(src, dst);

  // Saving again truncates: a smaller component leaves no tail behind.
  TTestKal small(nullptr);
  small.SaveToFile(dir.File("a.cfg"));
  EXPECT_EQ(ReadFile(dir.File("a.cfg")), Save(small));

  const auto before = Save(dst);
  dst.LoadFromFile(dir.File("missing.cfg"));
  dst.LoadFromFile(dir.File(""));  // the folder itself is no file either
  EXPECT_EQ(Save(dst), before);
  // The one reset comes from loading a.cfg; a load from a missing file must return before it
  // resets anything.
  EXPECT_EQ(dst.ResetCalls, 1);

  EXPECT_THROW(src.SaveToFile(dir.File("no/such/folder.cfg")), EFCreateError);
}

TEST(KalComponent, DamagedFileIsReportedAndLosesNothing) {
  TempFolder dir;
  TTestKal src(nullptr);
  Fill(src, 6);
  auto data = Save(src);
  // Takes off the two closing zeros and five bytes before them, so the error shows up late, after
  // the class name and earlier properties have been read.
  data.resize(data.size() - 7);
  {
    // The inner scope closes the file, so its contents are complete before it is loaded below.
    TFileStream f(dir.File("cut.cfg"), fmCreate);
    f.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
  }
  TTestKal dst(nullptr);
  Fill(dst, 2);
  const auto before = Save(dst);
  EXPECT_THROW(dst.LoadFromFile(dir.File("cut.cfg")), EReadError);
  EXPECT_EQ(Save(dst), before);

  // Another class's file: the mismatch message, nothing changed.
  TTestKalDerived derived(nullptr);
  derived.SaveToFile(dir.File("derived.cfg"));
  try {
    dst.LoadFromFile(dir.File("derived.cfg"));
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Data format type missmatch: TTestKalDerived <> TTestKal");
  }
  EXPECT_EQ(Save(dst), before);
}

TEST(KalComponent, ComponentThatCannotBeWrittenLeavesAnExistingFileAlone) {
  TempFolder dir;
  TTestKal good(nullptr);
  Fill(good, 1);
  good.SaveToFile(dir.File("keep.cfg"));
  const auto saved = ReadFile(dir.File("keep.cfg"));

  TTestKal bad(nullptr);
  bad.SetMode(static_cast<TKcMode>(3));  // no name for this value: the writer refuses it
  EXPECT_THROW(bad.SaveToFile(dir.File("keep.cfg")), EWriteError);
  // This holds only if the component is written out successfully before the existing file is
  // truncated; opening the file first would leave it empty or partial.
  EXPECT_EQ(ReadFile(dir.File("keep.cfg")), saved);
}

TEST(KalComponent, TemplatesLeaveBulkDataOut) {
  TTestKal src(nullptr);
  Fill(src, 3);
  TMemoryStream s;
  src.SaveTemplateToStream(s);
  EXPECT_FALSE(src.GetTemplateMode());
  const auto tmpl = Bytes(s);
  EXPECT_FALSE(Contains(tmpl, "SampleData"));
  EXPECT_FALSE(Contains(tmpl, "Block."));
  EXPECT_TRUE(Contains(tmpl, "KalDataValues"));
  // The counter-check: a full save does contain the name, so its absence from the template is not
  // down to the search.
  EXPECT_TRUE(Contains(Save(src), "SampleData"));

  // Loading a template sets the settings and keeps the data the target holds, even when the
  // template is loaded as a plain stream.
  for (bool asTemplate : {true, false}) {
    TTestKal dst(nullptr);
    Fill(dst, 8);
    // A twin filled like dst, giving the bulk data that dst should still hold after the template
    // load.
    TTestKal bulk(nullptr);
    Fill(bulk, 8);
    // Both passes read the same stream, so it has to be rewound each time.
    s.SetPosition(0);
    if (asTemplate) dst.LoadTemplateFromStream(s);
    else dst.LoadFromStream(s);
    ExpectSameSettings(src, dst);
    if (asTemplate) ExpectSameBulk(bulk, dst);
    else EXPECT_EQ(dst.Block()->Scale(), 0.0);  // a plain load resets what the template lacks
    EXPECT_FALSE(dst.GetTemplateMode());
  }
}

// A flag left on after an error would do harm later: StoreDataValues answers false in template
// mode, so an ordinary save would silently leave the bulk data out. Load, file save and assign are
// each made to fail.
TEST(KalComponent, TemplateFlagIsClearedWhenTheOperationFails) {
  TTestKalDerived derived(nullptr);
  TTestKal c(nullptr);
  TMemoryStream s;
  derived.SaveToStream(s);
  s.SetPosition(0);
  EXPECT_THROW(c.LoadTemplateFromStream(s), Exception);
  EXPECT_FALSE(c.GetTemplateMode());

  TempFolder dir;
  EXPECT_THROW(c.SaveTemplateToFile(dir.File("no/folder.cfg")), EFCreateError);
  EXPECT_FALSE(c.GetTemplateMode());

  EXPECT_THROW(c.AssignTemplate(&derived), EConvertError);  // not into an ancestor
  EXPECT_FALSE(c.GetTemplateMode());
  // The source is checked as well, because both components take part in a template assign.
  EXPECT_FALSE(derived.GetTemplateMode());
}

TEST(KalComponent, TemplateFilesRoundTrip) {
  TempFolder dir;
  TTestKal src(nullptr);
  Fill(src, 2);
  src.SaveTemplateToFile(dir.File("t.cfg"));
  EXPECT_FALSE(Contains(ReadFile(dir.File("t.cfg")), "SampleData"));
  TTestKal dst(nullptr);
  // A value the target holds beforehand, to show that loading the template leaves it alone.
  dst.Samples = {9.0f};
  dst.LoadTemplateFromFile(dir.File("t.cfg"));
  ExpectSameSettings(src, dst);
  EXPECT_EQ(dst.Samples, std::vector<float>{9.0f});
  EXPECT_FALSE(dst.GetTemplateMode());
}

TEST(KalComponent, DesigningLeavesBulkDataOut) {
  TTestKal c(nullptr);
  Fill(c, 1);
  EXPECT_TRUE(c.StoreDataValues());
  c.SetDesigning(true);
  EXPECT_FALSE(c.StoreDataValues());
  EXPECT_FALSE(Contains(Save(c), "SampleData"));
  // Designing is switched off first, so that the last check depends on template mode alone.
  c.SetDesigning(false);
  c.SetTemplateMode(true);
  EXPECT_FALSE(c.StoreDataValues());
}

TEST(KalComponent, AssignCopiesThroughAStreamAndKeepsNames) {
  TTestKal src(nullptr);
  src.SetName("Source");
  Fill(src, 5);
  TTestKal dst(nullptr);
  dst.SetName("Target");
  dst.Assign(&src);
  ExpectSameSettings(src, dst);
  ExpectSameBulk(src, dst);
  EXPECT_EQ(dst.Name(), "Target");
  EXPECT_EQ(src.Name(), "Source");
  EXPECT_EQ(dst.ResetCalls, 1);

  // Into a derived class: yes. Into an ancestor or from an unrelated class: the assign error.
  TTestKalDerived derived(nullptr);
  derived.Assign(&src);
  ExpectSameSettings(src, derived);
  struct Case {
    TPersistent* Source;
    std::string Message;
  };
  TComponent plain(nullptr);
  // The derived source fails although the opposite direction worked just above: it could carry
  // settings the ancestor lacks. A null source is reported as nil in the message rather than
  // dereferenced.
  const Case cases[] = {{&derived, "Cannot assign a TTestKalDerived to a TTestKal"},
                        {&plain, "Cannot assign a TComponent to a TTestKal"},
                        {nullptr, "Cannot assign a nil to a TTestKal"}};
  for (const Case& c : cases) {
    try {
      dst.Assign(c.Source);
      ADD_FAILURE() << c.Message;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST(KalComponent, AssignTemplateCopiesSettingsOnly) {
  TTestKal src(nullptr);
  Fill(src, 5);
  TTestKal dst(nullptr);
  Fill(dst, 1);
  // Source and target are filled with different numbers, 5 and 1, so settings that match src and
  // bulk data that matches this twin cannot come from the same component.
  TTestKal bulk(nullptr);
  Fill(bulk, 1);
  dst.AssignTemplate(&src);
  ExpectSameSettings(src, dst);
  ExpectSameBulk(bulk, dst);
  EXPECT_FALSE(src.GetTemplateMode());
  EXPECT_FALSE(dst.GetTemplateMode());
}

TEST(KalComponent, BaseAnswers) {
  TKalComponent c(nullptr);
  EXPECT_TRUE(c.GetEditable());
  EXPECT_EQ(c.GetEditorFormClassName(), "");
  EXPECT_FALSE(c.EditorOpen());
  c.SetEditorOpen(true);
  EXPECT_TRUE(c.EditorOpen());
  EXPECT_FALSE(c.GetTemplateMode());
  TTestKal t(nullptr);
  EXPECT_EQ(t.GetEditorFormClassName(), "TTestKalForm");
  // Only Name and Tag are published by the base.
  std::vector<std::string> names;
  for (const auto& p : TKalComponent::StaticClass().Properties()) names.push_back(p->Name);
  // Compares the complete list in order, so publishing another property in the base class fails
  // here. Such a property would reach derived classes and their streams too.
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "Tag"}));
}

}  // namespace kalvo::test
