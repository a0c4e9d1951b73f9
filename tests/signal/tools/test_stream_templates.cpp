// Stream templates: selecting, adding, deleting and refreshing named copies of a settings list,
// their byte stream, and streaming inside a component.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>

#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/processing/Generator.h"
#include "signal/processing/SignalFilter.h"
#include "tests/numeric/KalvoTestUtil.h"
#include "tests/signal/tools/GraphFixtures.h"
#include "tests/support/TemplatesState.h"

namespace kalvo::test {
namespace {

using testing::MessageOf;

/// A settings list of integers: int32 count, then the values.
class TTestSettings : public TStreamedList {
  KALVO_CLASS(TTestSettings, TStreamedList)
  TTestSettings() = default;
  ~TTestSettings() override { Clear(); }

  void Set(const std::vector<int32_t>& V) {
    Clear();
    for (int32_t x : V) Add(new int32_t(x));
  }
  std::vector<int32_t> Values() const {
    std::vector<int32_t> v;
    for (int i = 0; i < Count(); ++i) v.push_back(*static_cast<int32_t*>(Items(i)));
    return v;
  }
  void Delete(int Index) override {
    delete static_cast<int32_t*>(Items(Index));
    TStreamedList::Delete(Index);
  }
  void WriteToStream(TStream& S) override {
    const int32_t n = Count();
    S.WriteBuffer(&n, 4);
    for (int32_t x : Values()) S.WriteBuffer(&x, 4);
  }
  void ReadFromStream(TStream& S) override {
    int32_t n = 0;
    S.ReadBuffer(&n, 4);
    if (n < 0 || n > (S.Size() - S.Position()) / 4) throw EReadError("Stream read error");
    std::vector<int32_t> v(static_cast<size_t>(n));
    if (n > 0) S.ReadBuffer(v.data(), 4 * n);
    Set(v);
  }
  void Update() override { ++Updates; }
  int Updates = 0;
};

/// A component with templates of its settings, published the way analyzers publish theirs; the
/// settings themselves travel in "KalDataValues".
class TTemplateOwner : public TAnalysis {
  KALVO_CLASS(TTemplateOwner, TAnalysis)
  explicit TTemplateOwner(TComponent* AOwner) : TAnalysis(AOwner), FBands(this) { FBands.SetSettingsList(&Settings); }
  static void DeclareProperties(TPropertyBuilder<TTemplateOwner>& P) {
    P.Object("Bands", &TTemplateOwner::Bands);
  }
  TStreamTemplates* Bands() const { return &FBands; }
  TTestSettings Settings;

protected:
  void WriteData(TStream& S) override { Settings.WriteToStream(S); }
  void ReadData(TStream& S) override {
    TTestSettings read;
    read.ReadFromStream(S);
    Settings.Set(read.Values());
  }

private:
  mutable TStreamTemplates FBands;
};

using V = std::vector<int32_t>;

V TemplateValues(TStreamTemplates& t, int Index) {
  TTestSettings s;
  TMemoryStream* m = t.Templates()->GetStream(Index);
  m->SetPosition(0);
  s.ReadFromStream(*m);
  m->SetPosition(0);
  return s.Values();
}

std::vector<uint8_t> GoldenTemplates() {
  std::ifstream in(std::string(KALVO_TEST_DATA) + "/templates.txt");
  std::string line, hex;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') hex += line;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

/// Two templates, "Low" (1, 2) and "High" (300, −4, 5, edited after it was selected).
void MakeTwo(TTemplateOwner& o) {
  o.Settings.Set({1, 2});
  o.Bands()->AddTemplate("Low");
  o.Bands()->NewTemplate("High");
  EXPECT_EQ(o.Settings.Values(), V{});
  o.Settings.Set({300, -4, 5});
}

TEST(StreamTemplates, SelectingSavesTheTemplateBeingLeft) {
  TTemplateOwner o(nullptr);
  TStreamTemplates& t = *o.Bands();
  EXPECT_EQ(t.TemplateIndex(), -1);
  EXPECT_EQ(t.TemplateName(), "");
  o.Settings.Set({7});
  t.AddTemplate("First");
  EXPECT_EQ(t.TemplateIndex(), 0);
  o.Settings.Set({8, 9});  // edited while template 0 is selected
  t.AddTemplate("Second");
  EXPECT_EQ(t.TemplateIndex(), 1);
  EXPECT_EQ(TemplateValues(t, 0), (V{8, 9}));  // stored on leaving
  EXPECT_EQ(TemplateValues(t, 1), (V{8, 9}));

  o.Settings.Set({10});
  t.SetTemplateIndex(0);
  EXPECT_EQ(TemplateValues(t, 1), V{10});
  EXPECT_EQ(o.Settings.Values(), (V{8, 9}));

  t.SetTemplateName("sEcOnD");  // letter case ignored
  EXPECT_EQ(t.TemplateIndex(), 1);
  EXPECT_EQ(t.TemplateName(), "Second");
  t.SetTemplateName("none");
  EXPECT_EQ(t.TemplateIndex(), 1);

  t.SetTemplateIndex(5);  // beyond the last: none selected, settings cleared
  EXPECT_EQ(t.TemplateIndex(), -1);
  EXPECT_EQ(o.Settings.Values(), V{});
  t.SetTemplateIndex(0);
  t.SetTemplateIndex(-1);
  EXPECT_EQ(o.Settings.Values(), V{});

  t.Update();
  EXPECT_EQ(o.Settings.Updates, 1);
}

TEST(StreamTemplates, NewDeleteClearAndRefresh) {
  TTemplateOwner o(nullptr);
  TStreamTemplates& t = *o.Bands();
  MakeTwo(o);
  EXPECT_EQ(TemplateValues(t, 0), (V{1, 2}));
  EXPECT_EQ(TemplateValues(t, 1), V{});
  t.RefreshTemplate();
  EXPECT_EQ(TemplateValues(t, 1), (V{300, -4, 5}));
  EXPECT_EQ(o.Settings.Values(), (V{300, -4, 5}));
  EXPECT_EQ(t.TemplateIndex(), 1);

  t.DeleteTemplate(0);
  EXPECT_EQ(t.TemplateIndex(), -1);
  EXPECT_EQ(o.Settings.Values(), V{});
  ASSERT_EQ(t.Templates()->Count(), 1);
  EXPECT_EQ(t.Templates()->Strings(0), "High");
  EXPECT_EQ(TemplateValues(t, 0), (V{300, -4, 5}));

  t.SetTemplateIndex(0);
  t.ClearTemplates();
  EXPECT_EQ(t.Templates()->Count(), 0);
  EXPECT_EQ(t.TemplateIndex(), -1);
  EXPECT_EQ(o.Settings.Values(), V{});
}

TEST(StreamTemplates, ByteStreamMatchesTheGoldenStream) {
  TTemplateOwner o(nullptr);
  MakeTwo(o);
  TMemoryStream s;
  o.Bands()->SaveToStream(s);  // refreshes first: the edited settings are saved
  const auto golden = GoldenTemplates();
  ASSERT_EQ(golden.size(), 73u);
  EXPECT_EQ(Bytes(s), golden);

  TTemplateOwner r(nullptr);
  r.Settings.Set({42});
  s.SetPosition(0);
  r.Bands()->LoadFromStream(s);
  EXPECT_EQ(r.Bands()->TemplateIndex(), 1);
  EXPECT_EQ(r.Settings.Values(), (V{300, -4, 5}));
  EXPECT_EQ(TemplateValues(*r.Bands(), 0), (V{1, 2}));

  // An empty list is a text length of 0 and nothing else.
  TStringStreamList empty;
  TMemoryStream e;
  empty.SaveToStream(e);
  EXPECT_EQ(Bytes(e), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(StreamTemplates, StreamsOfAnotherClassOrDamagedAreRefused) {
  TTemplateOwner o(nullptr);
  MakeTwo(o);
  TMemoryStream s;
  o.Bands()->SaveToStream(s);
  auto bytes = Bytes(s);

  TSignal other(nullptr);
  TStreamTemplates foreign(&other);
  TTestSettings settings;
  foreign.SetSettingsList(&settings);
  foreign.AddTemplate("Mine");
  s.SetPosition(0);
  EXPECT_EQ(MessageOf([&] { foreign.LoadFromStream(s); }), "Data format type missmatch: TTemplateOwner <> TSignal");
  EXPECT_EQ(foreign.TemplateIndex(), -1);
  EXPECT_EQ(foreign.Templates()->Count(), 1);

  // Every truncation: a read error, and the templates and settings as they were.
  TTemplateOwner target(nullptr);
  target.Settings.Set({5});
  target.Bands()->AddTemplate("Kept");
  for (size_t len = 0; len < bytes.size(); ++len) {
    TMemoryStream cut;
    if (len > 0) cut.WriteBuffer(bytes.data(), static_cast<int64_t>(len));
    cut.SetPosition(0);
    EXPECT_THROW(target.Bands()->LoadFromStream(cut), EReadError) << len;
    ASSERT_EQ(target.Bands()->Templates()->Count(), 1) << len;
    EXPECT_EQ(target.Bands()->TemplateIndex(), 0);
    EXPECT_EQ(target.Settings.Values(), V{5});
  }
  // A size beyond the stream is damage, not an allocation.
  auto huge = bytes;
  huge[25] = 0x7f;  // the text length's top byte
  TMemoryStream h;
  h.WriteBuffer(huge.data(), static_cast<int64_t>(huge.size()));
  h.SetPosition(0);
  EXPECT_THROW(target.Bands()->LoadFromStream(h), EReadError);
}

TEST(StreamTemplates, StreamInsideTheirComponent) {
  TTemplateOwner o(nullptr);
  MakeTwo(o);
  o.Bands()->RefreshTemplate();
  const auto saved = Save(o);
  EXPECT_TRUE(Contains(saved, "Bands.Templates.Strings"));
  EXPECT_TRUE(Contains(saved, "Bands.Templates.StreamBinaryData"));
  EXPECT_FALSE(Contains(saved, "TemplateName"));
  TTemplateOwner r(nullptr);
  Load(r, saved);
  ASSERT_EQ(r.Bands()->Templates()->Count(), 2);
  EXPECT_EQ(r.Bands()->Templates()->Strings(1), "High");
  EXPECT_EQ(r.Bands()->TemplateIndex(), 1);
  EXPECT_EQ(TemplateValues(*r.Bands(), 0), (V{1, 2}));
  EXPECT_EQ(r.Settings.Values(), (V{300, -4, 5}));
  EXPECT_EQ(Save(r), saved);

  ExpectDamageIsRejected<TTemplateOwner>(o, [](TTemplateOwner& t) {
    t.Settings.Set({9});
    t.Bands()->AddTemplate("Other");
  });
}

TEST(StreamTemplates, AssignCopiesTemplatesAndTheSelection) {
  TTemplateOwner a(nullptr), b(nullptr);
  MakeTwo(a);
  a.Bands()->RefreshTemplate();
  b.Bands()->Assign(a.Bands());
  ASSERT_EQ(b.Bands()->Templates()->Count(), 2);
  EXPECT_EQ(b.Bands()->TemplateIndex(), 1);
  EXPECT_EQ(b.Settings.Values(), (V{300, -4, 5}));

  // Names only from a plain string list; each gets an empty stream of its own.
  TStringList names;
  names.AddObject("x", &names);
  TStringStreamList l;
  l.Assign(&names);
  ASSERT_EQ(l.Count(), 1);
  EXPECT_NE(l.Objects(0), &names);
  EXPECT_EQ(l.GetStream(0)->Size(), 0);

  l.AppendFrom(*a.Bands()->Templates());
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Strings(2), "High");
  EXPECT_EQ(l.GetStream(2)->Size(), 16);
  TMemoryStream s;
  a.Bands()->Templates()->SaveToStream(s);
  s.SetPosition(0);
  l.AppendFromStream(s);
  EXPECT_EQ(l.Count(), 5);
  l.Delete(0);
  EXPECT_EQ(l.Strings(0), "Low");
}

TEST(StreamTemplates, Files) {
  const auto dir = std::filesystem::temp_directory_path() / ("kalvo_templates_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "bands.tpl").string();
  TTemplateOwner a(nullptr);
  MakeTwo(a);
  a.Bands()->SaveToFile(file);
  TTemplateOwner b(nullptr);
  b.Bands()->LoadFromFile(file);
  EXPECT_EQ(b.Settings.Values(), (V{300, -4, 5}));
  EXPECT_THROW(b.Bands()->LoadFromFile((dir / "missing.tpl").string()), EFOpenError);
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------------------------------------
// Damaged streams of the components that own templates

/// One component class with templates: how its templates are reached and how a source and a
/// target with templates of their own are made.
struct TTemplatesOwnerCase {
  const char* Name;
  std::function<std::unique_ptr<TKalComponent>()> Create;
  std::function<TStreamTemplates*(TKalComponent&)> Templates;
  /// Fills templates: Variant 0 for the source, 1 for the target.
  std::function<void(TKalComponent&, int Variant)> Fill;
};

std::vector<TTemplatesOwnerCase> TemplatesOwners() {
  auto band = [](double Start, double Stop, double Gain, double Ripple) {
    return new TBandFilterRecord{Start, Stop, Gain, Ripple, 0, true};
  };
  auto line = [](uint8_t Function, double P0) {
    TFuncSignalRecord r;
    r.Active = 1;
    r.Function = Function;
    r.P[0] = P0;
    return r;
  };
  return {
      {"signal filter", [] { return std::make_unique<TSignalFilter>(nullptr); },
       [](TKalComponent& C) -> TStreamTemplates* { return static_cast<TSignalFilter&>(C).Filters(); },
       [=](TKalComponent& C, int Variant) {
         TFilterList* t = static_cast<TSignalFilter&>(C).Filters();
         for (int i = 0; i < 3; ++i) {
           t->NewTemplate((Variant ? "mine " : "stream ") + std::to_string(i));
           t->Template()->Add(band(0, 100 * (i + 1) + Variant, 1, 0.5 + Variant));
           t->Template()->Add(band(200 * (i + 1), 24000, 0, 60 + 10 * Variant));
         }
       }},
      {"signal generator", [] { return std::make_unique<TSignalGenerator>(nullptr); },
       [](TKalComponent& C) -> TStreamTemplates* { return static_cast<TSignalGenerator&>(C).Sounds(); },
       [=](TKalComponent& C, int Variant) {
         TSignalSounds* t = static_cast<TSignalGenerator&>(C).Sounds();
         for (int i = 0; i < 3; ++i) {
           t->NewTemplate((Variant ? "mine " : "stream ") + std::to_string(i));
           t->GetTemplate()->AddLine(line(Variant ? gfSquare : gfSine, 10.0 * (i + 1) + Variant));
         }
       }},
      {"spectrum analyzer", [] { return std::make_unique<TSpectrumAnalyzer>(nullptr); },
       [](TKalComponent& C) -> TStreamTemplates* { return static_cast<TSpectrumAnalyzer&>(C).Bands(); },
       [](TKalComponent& C, int Variant) {
         TSpectrumBandsAnalyzer* t = static_cast<TSpectrumAnalyzer&>(C).Bands();
         for (int i = 0; i < 3; ++i) {
           t->NewTemplate((Variant ? "mine " : "stream ") + std::to_string(i));
           const TSample f = 100.0f * (i + 1) + static_cast<TSample>(Variant);
           t->Template()->Add(TBandRecord{true, {f, f + 1, f + 2, f + 3}});
         }
       }},
  };
}

// A damaged stream is refused and leaves templates, selection and working settings byte for byte
// as they were: the target selects its second template (which the stream selects too) and has
// edited its working settings since, so its stored template differs from them.
TEST(StreamTemplates, ARefusedLoadLeavesTheOwnersTemplatesAsTheyWere) {
  for (const TTemplatesOwnerCase& c : TemplatesOwners()) {
    SCOPED_TRACE(c.Name);
    const auto source = c.Create();
    c.Fill(*source, 0);
    c.Templates(*source)->SetTemplateIndex(1);
    for (bool asTemplate : {true, false}) {
      SCOPED_TRACE(asTemplate ? "parameters only" : "whole component");
      TMemoryStream saved;
      if (asTemplate) source->SaveTemplateToStream(saved);
      else source->SaveToStream(saved);
      const std::vector<uint8_t> full = Bytes(saved);

      const auto target = c.Create();
      c.Fill(*target, 1);
      TStreamTemplates& templates = *c.Templates(*target);
      templates.SetTemplateIndex(1);
      // Edit the working settings: the stored template is now older than they are.
      TMemoryStream edited;
      c.Templates(*source)->SettingsList()->WriteToStream(edited);
      edited.SetPosition(0);
      templates.SettingsList()->ReadFromStream(edited);
      const std::vector<uint8_t> before = testing::TemplatesAsTheyAre(templates);

      // Every truncation, and every byte inverted.
      std::vector<std::vector<uint8_t>> damaged;
      for (size_t len = 0; len < full.size(); ++len) damaged.emplace_back(full.begin(), full.begin() + long(len));
      for (size_t i = 0; i < full.size(); ++i) {
        damaged.push_back(full);
        damaged.back()[i] ^= 0xff;
      }
      int refused = 0;
      for (size_t k = 0; k < damaged.size(); ++k) {
        TMemoryStream s;
        s.WriteBuffer(damaged[k].data(), static_cast<int64_t>(damaged[k].size()));
        s.SetPosition(0);
        try {
          if (asTemplate) target->LoadTemplateFromStream(s);
          else target->LoadFromStream(s);
        } catch (const Exception&) {
          ++refused;
          ASSERT_EQ(testing::TemplatesAsTheyAre(templates), before)
              << (k < full.size() ? "cut at " + std::to_string(k) : "byte inverted at " + std::to_string(k - full.size()));
          continue;
        }
        // A stream that loaded: the target gets its own state back for the next one.
        const auto fresh = c.Create();
        c.Fill(*fresh, 1);
        TMemoryStream own;
        fresh->SaveToStream(own);
        own.SetPosition(0);
        target->LoadFromStream(own);
        templates.SetTemplateIndex(1);
        edited.SetPosition(0);
        templates.SettingsList()->ReadFromStream(edited);
        ASSERT_EQ(testing::TemplatesAsTheyAre(templates), before);
      }
      EXPECT_GE(refused, int(full.size()));
    }
  }
}

}  // namespace
}  // namespace kalvo::test

namespace kalvo::test {
namespace {

/// The whole state of C (data included), as bytes.
std::vector<uint8_t> WholeState(TKalComponent& C) {
  TMemoryStream s;
  C.SaveToStream(s);
  return Bytes(s);
}

// A template leaves the data out, but reading one resets the lengths and sets them again, which
// resizes the data: a refused template must give back the data as well as the settings. Each
// component holds 4096 samples of its own (or a spectrum of them); the template comes from one
// of another length and breaks off half-way.
TEST(TemplateLoads, ARefusedOneGivesBackTheDataAsWell) {
  TSignal input(nullptr);
  input.SetLength(4096);
  input.SetSamplingFrequency(8192);
  for (int i = 0; i < 4096; ++i) input.Data()->Values()[i] = static_cast<TSample>(std::sin(0.37 * i) + 0.001 * i);
  const struct {
    const char* Name;
    std::function<std::unique_ptr<TKalComponent>(int Length)> Make;
  } cases[] = {
      {"TSignal",
       [&](int Length) {
         auto s = std::make_unique<TSignal>(nullptr);
         s->SetLength(Length);
         s->SetSamplingFrequency(8192);
         s->Data()->Copy(*input.Data(), 0, 0, Length);
         return std::unique_ptr<TKalComponent>(std::move(s));
       }},
      {"TSignalGenerator",
       [](int Length) {
         auto g = std::make_unique<TSignalGenerator>(nullptr);
         g->SetLength(Length);
         g->SetSamplingFrequency(8192);
         TFuncSignalRecord sine;
         sine.Active = 1;
         sine.Function = gfSine;
         sine.P = {700, 0, 1};
         sine.Continuous = 1;
         g->Sounds()->GetTemplate()->AddLine(sine);
         g->Update();
         return std::unique_ptr<TKalComponent>(std::move(g));
       }},
      {"TSpectrumAnalyzer",
       [&](int Length) {
         auto a = std::make_unique<TSpectrumAnalyzer>(nullptr);
         a->SetWindow(wtHanning);
         input.SetLength(Length);
         a->SetInput(&input);
         a->Update();
         a->SetInput(nullptr);
         input.SetLength(4096);
         return std::unique_ptr<TKalComponent>(std::move(a));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto target = c.Make(4096);
    const std::vector<uint8_t> before = WholeState(*target);
    TMemoryStream parameters;
    c.Make(1024)->SaveTemplateToStream(parameters);
    TMemoryStream cut;
    cut.WriteBuffer(parameters.Memory(), parameters.Size() / 2);
    cut.SetPosition(0);
    EXPECT_THROW(target->LoadTemplateFromStream(cut), EReadError);
    EXPECT_FALSE(target->GetTemplateMode());
    EXPECT_EQ(WholeState(*target), before);
  }
}

}  // namespace
}  // namespace kalvo::test
