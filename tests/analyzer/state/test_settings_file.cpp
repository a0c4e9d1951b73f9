// The analyzer settings file through the main form: its layout, the round trip over a restart,
// refused versions, the defaults file, save-as and load through the dialogs, files that end early
// (every truncation of a real file) and saves that fail.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "analyzer/state/AppState.h"
#include "analyzer/state/SettingsFile.h"
#include "analyzer/chartforms/ChartHandling.h"
#include "analyzer/common/CommonRoutines.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "numeric/Kalvo.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/Settings.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/processing/Generator.h"
#include "signal/processing/SignalFilter.h"
#include "tests/analyzer/MainFormFixture.h"
#include "tests/support/TemplatesState.h"
#include "visual/chart/Chart.h"
#include "visual/chart/ChartStream.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/surface/SurfacePlot3D.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes StreamBytes(TMemoryStream& S) { return Bytes(S.Memory(), S.Memory() + S.Size()); }

/// "" when A and B are equal, else where they first differ (byte dumps of parts say little).
std::string Diff(const Bytes& A, const Bytes& B) {
  if (A == B) return "";
  size_t i = 0;
  while (i < A.size() && i < B.size() && A[i] == B[i]) ++i;
  return "sizes " + std::to_string(A.size()) + " and " + std::to_string(B.size()) + ", first difference at " +
         std::to_string(i);
}

/// Writes Part into bytes.
Bytes SavedPart(const TSettingsPart& Part) {
  TMemoryStream s;
  Part.Save(s);
  return StreamBytes(s);
}

void LoadPartFrom(const TSettingsPart& Part, const Bytes& From) {
  TMemoryStream s;
  s.WriteBuffer(From.data(), int64_t(From.size()));
  s.SetPosition(0);
  Part.Load(s);
}

/// Every part's stream as the form writes it now.
std::vector<Bytes> PartStreams(TOscilanForm& Form) {
  std::vector<Bytes> out;
  for (const TSettingsPart& p : Form.SettingsParts()) out.push_back(SavedPart(p));
  return out;
}

/// The class name a part starts with (a component or template part).
std::string ClassAt(const Bytes& File, size_t Offset) {
  TMemoryStream s;
  s.WriteBuffer(File.data() + Offset, static_cast<int64_t>(File.size() - Offset));
  s.SetPosition(0);
  return StreamReadString(s);
}

int32_t IntAt(const Bytes& File, size_t Offset) {
  int32_t v;
  std::memcpy(&v, File.data() + Offset, 4);
  return v;
}

TStreamTemplates* TemplatesOf(TKalComponent* C) {
  if (auto* f = dynamic_cast<TSignalFilter*>(C)) return f->Filters();
  if (auto* g = dynamic_cast<TSignalGenerator*>(C)) return g->Sounds();
  if (auto* a = dynamic_cast<TSpectrumAnalyzer*>(C)) return a->Bands();
  return nullptr;
}

/// The streams of C as a part's component: the templates of it or of its items as they are
/// (read first, as saving stores the working settings), then its parameters and its whole
/// stream.
std::vector<Bytes> ComponentBytes(TKalComponent* C) {
  std::vector<Bytes> out;
  if (TStreamTemplates* t = TemplatesOf(C)) out.push_back(testing::TemplatesAsTheyAre(*t));
  if (auto* list = dynamic_cast<TKalComponentList*>(C))
    for (int i = 0; i < list->GetCount(); ++i)
      if (TStreamTemplates* t = list->Items(i) ? TemplatesOf(list->Items(i)) : nullptr)
        out.push_back(testing::TemplatesAsTheyAre(*t));
  TMemoryStream parameters, whole;
  C->SaveTemplateToStream(parameters);
  C->SaveToStream(whole);
  out.push_back(StreamBytes(parameters));
  out.push_back(StreamBytes(whole));
  return out;
}

/// The chart-state record of H and every chart's own stream.
std::vector<Bytes> ChartsBytes(TChartHandling* H) {
  TMemoryStream record;
  H->SaveToStream(record);
  std::vector<Bytes> out{StreamBytes(record)};
  for (int c = 0; c < H->ChartCount(); ++c)
    if (TChart* chart = H->GetChart(c)) {
      TMemoryStream s;
      SaveChartToStream(chart, s, false);
      out.push_back(StreamBytes(s));
    }
  return out;
}

/// "" when every stream of A equals B's, else the first one that differs.
std::string Diff(const std::vector<Bytes>& A, const std::vector<Bytes>& B) {
  if (A.size() != B.size()) return std::to_string(A.size()) + " streams against " + std::to_string(B.size());
  for (size_t i = 0; i < A.size(); ++i)
    if (std::string d = Diff(A[i], B[i]); !d.empty()) return "stream " + std::to_string(i) + ": " + d;
  return "";
}

class SettingsFileTest : public test::TMainFormTest {
protected:
  void SetUp() override {
    TMainFormTest::SetUp();
    SetDefaultsFolder((Home.Dir.Path / "program").string());
    fs::create_directories(Home.Dir.Path / "program");
    FOldDialogs = SetFileDialogHandler([this](const TFileDialogRequest& r) {
      Dialogs.push_back(r);
      TFileDialogAnswer a;
      a.Accepted = !DialogAnswer.empty();
      a.FileName = DialogAnswer;
      return a;
    });
  }
  void TearDown() override {
    SetFileDialogHandler(FOldDialogs);
    SetDefaultsFolder("");
    TMainFormTest::TearDown();
  }
  std::string Path(const std::string& Name) const { return (Home.Dir.Path / Name).string(); }

  /// One setting per part of the file (parts 3 to 15, in order): ChangeEveryPart sets it away
  /// from a fresh start; Probe tells whether a form has it.
  struct TProbe {
    const char* Part;
    std::function<void(TOscilanForm&)> Change;
    std::function<bool(TOscilanForm&)> Has;
  };
  static std::vector<TProbe> Probes() {
    auto flag = [](TChartHandling* H, int Chart, int Slot) {
      return H->SlotCount() > Slot && !H->GetSlotShown(Chart, Slot);
    };
    auto hide = [](TChartHandling* H, int Chart, int Slot) {
      H->SetSlotCount(32);
      H->SetSlotShown(Chart, Slot, false);
    };
    using F = TOscilanForm;
    return {
        {"application state", [](F&) { AppState->SetPlaybackSpeed(2.5f); },
         [](F&) { return AppState->PlaybackSpeed() == 2.5f; }},
        {"dual-channel charts", [=](F& f) { hide(f.DualChChartsForm().ChartHandling(), 2, 5); },
         [=](F& f) { return flag(f.DualChChartsForm().ChartHandling(), 2, 5); }},
        {"spectrum analyzers", [](F& f) { f.Processing().SpectrumAnalyzerList()->GetItems(3)->SetZeroPadding(8); },
         [](F& f) { return f.Processing().SpectrumAnalyzerList()->GetItems(3)->ZeroPadding() == 8; }},
        {"averaged spectrum analyzers",
         [](F& f) { f.Processing().AveragedSpectrumList()->GetItems(4)->SetZeroPadding(16); },
         [](F& f) { return f.Processing().AveragedSpectrumList()->GetItems(4)->ZeroPadding() == 16; }},
        {"cross spectrum analyzers", [](F& f) { f.Processing().CrossSpectrumList()->GetItems(5)->SetZeroPadding(4); },
         [](F& f) { return f.Processing().CrossSpectrumList()->GetItems(5)->ZeroPadding() == 4; }},
        {"spectrogram analyzers",
         [](F& f) { f.SpectrogramProcessing().SpectrumAnalyzerList()->GetItems(6)->SetZeroPadding(32); },
         [](F& f) { return f.SpectrogramProcessing().SpectrumAnalyzerList()->GetItems(6)->ZeroPadding() == 32; }},
        {"spectrogram charts", [=](F& f) { hide(f.SpectrogramChartsForm().ChartHandling(), 1, 4); },
         [=](F& f) { return flag(f.SpectrogramChartsForm().ChartHandling(), 1, 4); }},
        {"surface plot", [](F& f) { f.SpectrogramChartsForm().Plot3D()->SetViewAngleX(33); },
         [](F& f) { return f.SpectrogramChartsForm().Plot3D()->ViewAngleX() == 33; }},
        {"navigation chart", [](F& f) { f.NavigationChart()->SetLegendVisible(true); },
         [](F& f) { return f.NavigationChart()->LegendVisible(); }},
        {"batch signal generators", [](F& f) { f.FileProcessOptionsForm().SignalGenerators()->SetCount(3); },
         [](F& f) { return f.FileProcessOptionsForm().SignalGenerators()->GetCount() == 3; }},
        {"batch filter",
         [](F& f) {
           f.FileProcessOptionsForm().SignalFilter()->SetUpSample(3);
           f.FileProcessOptionsForm().SignalFilter()->Filters()->Template()->GetItems(1)->Ripple = 0.25;
         },
         [](F& f) {
           TSignalFilter* filter = f.FileProcessOptionsForm().SignalFilter();
           return filter->UpSample() == 3 && filter->Filters()->Template()->Count() > 1 &&
                  filter->Filters()->Template()->GetItems(1)->Ripple == 0.25;
         }},
        {"signal generator view",
         [](F& f) { f.SignalGeneratorUnitForm().SpectrumAnalyzerList()->GetItems(0)->SetWindow(wtHanning); },
         [](F& f) { return f.SignalGeneratorUnitForm().SpectrumAnalyzerList()->GetItems(0)->Window() == wtHanning; }},
        {"orbital chart", [=](F& f) { hide(f.OrbitalAnalysisForm().ChartHandling(), 0, 7); },
         [=](F& f) { return flag(f.OrbitalAnalysisForm().ChartHandling(), 0, 7); }},
    };
  }

  /// Puts a file into slot 0 and sets every probe. Open: the form opens the file (views and the
  /// navigation chart then draw it); else the slot only names it.
  void ChangeEveryPart(TOscilanForm& Form, bool Open = true) {
    const std::string wav = Path("tone.wav");
    Sox("-n -r 8000 -c 2 -b 16 '" + wav + "' synth 1 sine 440");
    if (Open) ASSERT_TRUE(Form.OpenFileInFreeSlot(wav));
    else AppState->SlotList()->Items(0)->SetFileName(wav);
    for (const TProbe& p : Probes()) p.Change(Form);
  }

  /// A new run of the program by a new user: no settings file in use yet.
  std::unique_ptr<TOscilanForm> Restart(std::unique_ptr<TOscilanForm> Old) {
    if (Old) Old->close();
    Old.reset();
    fs::remove(GetConfigFileName());
    Registry().EraseSection("Config");
    return Start();
  }

  std::vector<std::string> PartNames(TOscilanForm& Form) {
    std::vector<std::string> names;
    for (const TSettingsPart& p : Form.SettingsParts()) names.push_back(p.Name);
    return names;
  }

  void CheckTruncations(size_t First, size_t Last);

  std::vector<TFileDialogRequest> Dialogs;
  std::string DialogAnswer;

private:
  TFileDialogHandler FOldDialogs;
};

// ---- Layout ----

TEST_F(SettingsFileTest, AFileIsTheHeaderAndFifteenPartsInTheirOrder) {
  auto form = Start();
  ChangeEveryPart(*form);
  const std::string file = Path("layout.sav");
  form->SaveSettingsFile(file);
  const Bytes bytes = test::ReadBytes(file);
  const Bytes head = {4, 0, 0, 0, 2, 0, 0, 0};
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), head);

  // The parts follow one another with nothing between them and nothing after them.
  const std::vector<Bytes> parts = PartStreams(*form);
  ASSERT_EQ(parts.size(), 13u);
  std::vector<size_t> at;
  size_t pos = 8;
  for (const Bytes& p : parts) {
    at.push_back(pos);
    ASSERT_LE(pos + p.size(), bytes.size());
    EXPECT_EQ(Diff(Bytes(bytes.begin() + long(pos), bytes.begin() + long(pos + p.size())), p), "") << at.size() + 2;
    pos += p.size();
  }
  EXPECT_EQ(pos, bytes.size());

  // What each part starts with, by file part number 3 to 15: a class name, or a chart-state
  // record's chart and slot counts, or the generator view's count of generators.
  struct Start {
    int Part;
    const char* Class;
    int32_t Charts, Slots;
  } starts[] = {
      {3, "TFileAnalyzerAppState", 0, 0},  {4, nullptr, 6, 32},  {5, "TSpectrumAnalyzerList", 0, 0},
      {6, "TSpectrumAnalyzerList", 0, 0},  {7, "TCrossSpectrumAnalyzerList", 0, 0},
      {8, "TSpectrumAnalyzerList", 0, 0},  {9, nullptr, 6, 32},   {10, "TPlot3D", 0, 0},
      {11, nullptr, 1, 0},                 {12, "TSignalGeneratorList", 0, 0}, {13, "TSignalFilter", 0, 0},
      {15, nullptr, 1, 32},
  };
  for (const Start& s : starts) {
    const size_t o = at[size_t(s.Part - 3)];
    if (s.Class) {
      EXPECT_EQ(ClassAt(bytes, o), s.Class) << s.Part;
    } else {
      EXPECT_EQ(IntAt(bytes, o), s.Charts) << s.Part;
      EXPECT_EQ(IntAt(bytes, o + 4), s.Slots) << s.Part;
    }
  }
  // Part 14: the number of generators, the first one's rate (double) and length, then its lists.
  const size_t gen = at[14 - 3];
  const TSignalGenerator* g0 = form->SignalGeneratorUnitForm().SignalGenerators()->GetItems(0);
  EXPECT_EQ(IntAt(bytes, gen), form->SignalGeneratorUnitForm().SignalGenerators()->GetCount());
  double fs;
  std::memcpy(&fs, bytes.data() + gen + 4, 8);
  EXPECT_EQ(fs, double(g0->SamplingFrequency()));
  EXPECT_EQ(IntAt(bytes, gen + 12), g0->Length());
  EXPECT_EQ(ClassAt(bytes, gen + 16), "TSignalGeneratorList");
  std::cout << "[ settings ] file of " << bytes.size() << " bytes; parts:";
  for (const Bytes& p : parts) std::cout << ' ' << p.size();
  std::cout << "\n";
  form->close();
}

// ---- Round trip over a restart ----

TEST_F(SettingsFileTest, SaveRestartAndLoadRestoreEveryPart) {
  const std::string file = Path("work.sav");
  std::vector<Bytes> saved;
  std::vector<std::string> names;
  {
    auto form = Start();
    ChangeEveryPart(*form);
    // Charts keep the series they show and analyzers the figures they computed: the state is
    // settled by a load of its own before the file that is compared is written.
    form->SaveSettingsFile(Path("settle.sav"));
    ASSERT_TRUE(form->LoadSettingsFile(Path("settle.sav")));
    form->SaveSettingsFile(file);
    saved = PartStreams(*form);
    names = PartNames(*form);
    form->close();
  }
  auto form = Restart(nullptr);
  for (const TProbe& p : Probes()) EXPECT_FALSE(p.Has(*form)) << p.Part << " is set in a fresh start";
  EXPECT_EQ(form->SlotListView()->topLevelItemCount(), 0);

  EXPECT_TRUE(form->LoadSettingsFile(file));
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  const std::vector<Bytes> loaded = PartStreams(*form);
  for (size_t p = 0; p < saved.size(); ++p) EXPECT_EQ(Diff(loaded[p], saved[p]), "") << names[p];
  for (const TProbe& p : Probes()) EXPECT_TRUE(p.Has(*form)) << p.Part;
  EXPECT_EQ(form->SettingsFileName(), file);
  EXPECT_EQ(form->StatusPanel(2)->text(), "work.sav");
  ASSERT_EQ(form->SlotListView()->topLevelItemCount(), 1) << "the slot is listed again";
  EXPECT_EQ(AppState->SlotList()->Items(0)->FileName(), Path("tone.wav"));
  EXPECT_EQ(form->OrbitalAnalysisForm().CircleRadiusEdit()->Position(), 0) << "reset after every load";
  EXPECT_TRUE(form->NavigationChart()->BottomAxis().Automatic());
  // The holder's lists still have one analyzer per slot, each on its slot's demultiplexer.
  TSpectrumAnalyzerList* spectra = form->Processing().SpectrumAnalyzerList();
  ASSERT_EQ(spectra->GetCount(), 32);
  EXPECT_EQ(spectra->GetItems(0)->Input(), form->Processing().SignalDemuxList()->GetItems(0));
  form->close();
}

// The user removed every band template of the batch filter: the next start, whose filter has its
// built-in templates again, reads the file and keeps none.
TEST_F(SettingsFileTest, ABatchFilterWithoutTemplatesLoadsIntoOneThatHasThem) {
  const std::string file = Path("no-templates.sav");
  {
    auto form = Start();
    form->FileProcessOptionsForm().SignalFilter()->Filters()->ClearTemplates();
    form->SaveSettingsFile(file);
    form->close();
  }
  auto form = Restart(nullptr);
  TFilterList* filters = form->FileProcessOptionsForm().SignalFilter()->Filters();
  ASSERT_GT(filters->Templates()->Count(), 0) << "a fresh start has the built-in templates";
  EXPECT_TRUE(form->LoadSettingsFile(file));
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  EXPECT_EQ(filters->Templates()->Count(), 0);
  EXPECT_EQ(filters->TemplateIndex(), -1);
  EXPECT_EQ(filters->Template()->Count(), 0);
  form->close();
}

// ---- Refused and partial files ----

TEST_F(SettingsFileTest, AnotherVersionIsRefusedAndChangesNothing) {
  auto form = Start();
  ChangeEveryPart(*form);
  const std::string good = Path("good.sav");
  form->SaveSettingsFile(good);
  Bytes b = test::ReadBytes(good);
  const int32_t three = 3;
  std::memcpy(b.data() + 4, &three, 4);
  const std::string v3 = Path("v3.sav");
  WriteFileReplacing(v3, [&](TStream& s) { s.WriteBuffer(b.data(), int64_t(b.size())); });

  form = Restart(std::move(form));
  const std::vector<Bytes> before = PartStreams(*form);
  const std::string inUse = form->SettingsFileName();
  EXPECT_FALSE(form->LoadSettingsFile(v3));
  EXPECT_EQ(Messages, (std::vector<std::string>{"Configuration file " + v3 + " is not compatible with this version."}));
  EXPECT_EQ(PartStreams(*form), before);
  for (const TProbe& p : Probes()) EXPECT_FALSE(p.Has(*form)) << p.Part;
  EXPECT_EQ(form->SettingsFileName(), inUse);
  form->close();
}

TEST_F(SettingsFileTest, AFileEndingInAPartLoadsThePartsBeforeItAndDoesNotRebind) {
  auto form = Start();
  ChangeEveryPart(*form);
  const std::string file = Path("whole.sav");
  form->SaveSettingsFile(file);
  const Bytes bytes = test::ReadBytes(file);
  std::vector<size_t> at;  // where each part starts
  size_t pos = 8;
  for (const Bytes& p : PartStreams(*form)) {
    at.push_back(pos);
    pos += p.size();
  }
  ASSERT_EQ(pos, bytes.size());

  // Cuts in the header, in the dual-channel charts (part 4), in the spectrogram analyzers (8,
  // after the state reached the engine) and in the orbital chart (15, the last).
  struct Case {
    size_t Size;
    size_t PartsRead;  // of the 13 parts after the header
  } cases[] = {{0, 0}, {5, 0}, {at[1] + 9, 1}, {at[5] + 40, 5}, {bytes.size() - 1, 12}};
  for (const Case& c : cases) {
    form = Restart(std::move(form));
    const std::string inUse = form->SettingsFileName();
    const std::string name = Path("cut" + std::to_string(c.Size) + ".sav");
    WriteFileReplacing(name, [&](TStream& s) { s.WriteBuffer(bytes.data(), int64_t(c.Size)); });
    Messages.clear();
    try {
      form->LoadSettingsFile(name);
      ADD_FAILURE() << "a file cut at " << c.Size << " loaded";
    } catch (const Exception& e) {
      const std::vector<TProbe> probes = Probes();
      const std::string part = c.Size < 8 ? "header" : probes[c.PartsRead].Part;
      EXPECT_EQ(e.Message().rfind("Configuration file " + name + " could not be read (" + part + "): ", 0), 0u)
          << e.Message();
    }
    EXPECT_TRUE(Messages.empty());
    for (size_t p = 0; p < Probes().size(); ++p)
      EXPECT_EQ(Probes()[p].Has(*form), p < c.PartsRead) << "cut at " << c.Size << ": " << Probes()[p].Part;
    // Nothing was rebound: the slot the state now holds is not listed; the file in use stays.
    EXPECT_EQ(form->SlotListView()->topLevelItemCount(), 0) << c.Size;
    EXPECT_EQ(form->SettingsFileName(), inUse);
  }
  form->close();
}

// The batch filter's part refused, in a whole file and alone: the filter keeps its parameters,
// its band templates with what each one stores, the selection and its working bands. The file's
// templates all differ from the fresh start's, and it selects another one.
TEST_F(SettingsFileTest, ARefusedBatchFilterPartLeavesTheFilterAndItsTemplatesAsTheyWere) {
  const size_t part = 10;  // file part 13
  const std::string file = Path("crafted.sav");
  auto form = Start();
  ASSERT_EQ(PartNames(*form)[part], "batch filter");
  TFilterList* filters = form->FileProcessOptionsForm().SignalFilter()->Filters();
  for (int t = 0; t < filters->Templates()->Count(); ++t) {
    filters->SetTemplateIndex(t);
    for (int b = 0; b < filters->Template()->Count(); ++b) filters->Template()->GetItems(b)->Ripple += 0.5 * (t + 1);
  }
  filters->SetTemplateIndex(1);
  form->FileProcessOptionsForm().SignalFilter()->SetUpSample(2);
  form->SaveSettingsFile(file);
  size_t start = 8;
  const std::vector<Bytes> saved = PartStreams(*form);
  for (size_t p = 0; p < part; ++p) start += saved[p].size();
  const Bytes bytes = test::ReadBytes(file);
  const Bytes filterPart(bytes.begin() + long(start), bytes.begin() + long(start + saved[part].size()));

  form = Restart(std::move(form));
  TSignalFilter* filter = form->FileProcessOptionsForm().SignalFilter();
  const TSettingsPart batchFilter = form->SettingsParts()[part];
  const std::vector<Bytes> before = ComponentBytes(filter);
  ASSERT_NE(SavedPart(batchFilter), filterPart);

  // Whole files: cut right after the stored selection, and with the byte after it inverted.
  const std::string index = "TemplateIndex";
  const size_t at = size_t(std::search(filterPart.begin(), filterPart.end(), index.begin(), index.end()) -
                           filterPart.begin());
  ASSERT_LT(at, filterPart.size());
  const size_t afterIndex = start + at + index.size() + 2;  // the type byte and the one-byte value
  Bytes inverted = bytes;
  inverted[afterIndex] ^= 0xff;
  for (const Bytes& damaged : {Bytes(bytes.begin(), bytes.begin() + long(afterIndex)), inverted}) {
    const std::string name = Path("damaged.sav");
    WriteFileReplacing(name, [&](TStream& s) { s.WriteBuffer(damaged.data(), int64_t(damaged.size())); });
    try {
      form->LoadSettingsFile(name);
      ADD_FAILURE() << "a damaged file loaded";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message().rfind("Configuration file " + name + " could not be read (batch filter): ", 0), 0u)
          << e.Message();
    }
    ASSERT_EQ(Diff(ComponentBytes(filter), before), "") << damaged.size();
  }

  // The part alone with every byte inverted: refused and nothing changed, or read.
  int refused = 0;
  for (size_t i = 0; i < filterPart.size(); ++i) {
    Bytes damaged = filterPart;
    damaged[i] ^= 0xff;
    try {
      LoadPartFrom(batchFilter, damaged);
    } catch (const Exception&) {
      ++refused;
      ASSERT_EQ(Diff(ComponentBytes(filter), before), "") << "byte " << i << " inverted";
      continue;
    }
    LoadPartFrom(batchFilter, before[before.size() - 2]);
  }
  EXPECT_GT(refused, 0);
  form->close();
}

// ---- The defaults file, the dialogs and the file in use ----

TEST_F(SettingsFileTest, LoadingTheDefaultsKeepsTheFileInUseWhichTheNextCloseWrites) {
  // The defaults beside the program: a state of its own, saved by a run of its own.
  auto form = Start();
  AppState->SetPlaybackSpeed(0.5f);
  form->SaveSettingsFile(DefaultsFilePath());
  const Bytes defaults = test::ReadBytes(DefaultsFilePath());
  // The file in use: another state.
  const std::string mine = Path("mine.sav");
  AppState->SetPlaybackSpeed(2.0f);
  form->SaveSettingsFile(mine);
  ASSERT_TRUE(form->LoadSettingsFile(mine));
  EXPECT_EQ(form->SettingsFileName(), mine);

  (*form->Actions()["LoadDefaultsAction"]).trigger();
  EXPECT_TRUE(Messages.empty());
  EXPECT_EQ(AppState->PlaybackSpeed(), 0.5f);
  EXPECT_EQ(form->SettingsFileName(), mine);
  EXPECT_EQ(form->StatusPanel(2)->text(), "mine.sav");
  // The defaults under another name in any letter case never become the file in use either.
  const std::string upper = Path("TEST_ANALYZERDEFAULTS.SAV");
  fs::copy_file(DefaultsFilePath(), upper);
  ASSERT_TRUE(NamesDefaultsFile(upper));
  EXPECT_TRUE(form->LoadSettingsFile(upper));
  EXPECT_EQ(form->SettingsFileName(), mine);

  form->close();
  EXPECT_EQ(test::ReadBytes(DefaultsFilePath()), defaults) << "the defaults file is never written";
  EXPECT_EQ(Registry().ReadString("Config", "ConfigFileName", ""), mine);
  auto next = Start();
  EXPECT_EQ(next->SettingsFileName(), mine);
  EXPECT_EQ(AppState->PlaybackSpeed(), 0.5f) << "the state of the close, loaded from the file in use";
  next->close();
}

TEST_F(SettingsFileTest, SaveAsTakesTheSettingsExtensionAndRefusesTheDefaultsName) {
  auto form = Start();
  const std::string inUse = form->SettingsFileName();
  struct Case {
    const char* Chosen;
    const char* Written;  // nullptr: the file in use is written instead
  } cases[] = {
      {"project.txt", "project.sav"},
      {"other", "other.sav"},
      {"Test_analyzerDefaults.sav", nullptr},
      {"Test_analyzerDefaults.dat", nullptr},
      {"test_analyzerdefaults.sav", "test_analyzerdefaults.sav"},  // another case is another name
  };
  ASSERT_EQ(DefaultsFileName(), "Test_analyzerDefaults.sav");
  std::string current = inUse;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Chosen);
    Messages.clear();
    Dialogs.clear();
    fs::remove(current);
    DialogAnswer = Path(c.Chosen);
    const std::string named = Registry().ReadString("Config", "ConfigFileName", "");
    (*form->Actions()["SaveSettingsAsAction"]).trigger();
    ASSERT_EQ(Dialogs.size(), 1u);
    EXPECT_TRUE(Dialogs[0].Save);
    EXPECT_EQ(Dialogs[0].Title, "Save settings");
    EXPECT_EQ(Dialogs[0].Filter, "Configuration files (*.sav)|*.sav");
    EXPECT_EQ(Dialogs[0].FilterIndex, 1);
    EXPECT_EQ(Dialogs[0].FileName, fs::path(current).filename().string());
    EXPECT_EQ(Dialogs[0].InitialDir, fs::path(current).parent_path().string());
    if (c.Written) {
      current = Path(c.Written);
      EXPECT_TRUE(Messages.empty());
      if (std::string(c.Chosen) != c.Written) EXPECT_FALSE(fs::exists(Path(c.Chosen)));
    } else {
      EXPECT_EQ(Messages, (std::vector<std::string>{
                              "Default configuration file can not be overwritten. Please select a different file name."}));
      EXPECT_FALSE(fs::exists(Path("Test_analyzerDefaults.sav")));
    }
    EXPECT_TRUE(fs::exists(current));
    EXPECT_EQ(form->SettingsFileName(), current);
    EXPECT_EQ(Registry().ReadString("Config", "ConfigFileName", ""), c.Written ? current : named)
        << "the registry names a file chosen in save-as at once";
  }
  // A cancelled dialog writes nothing.
  fs::remove(current);
  DialogAnswer.clear();
  (*form->Actions()["SaveSettingsAsAction"]).trigger();
  EXPECT_FALSE(fs::exists(current));
  form->close();
}

TEST_F(SettingsFileTest, LoadSettingsOffersTheFileInUseAndLoadsTheChosenOne) {
  auto form = Start();
  AppState->SetPlaybackSpeed(3.0f);
  const std::string other = Path("sub/other.sav");
  fs::create_directories(Path("sub"));
  form->SaveSettingsFile(other);
  AppState->SetPlaybackSpeed(1.0f);
  DialogAnswer = other;
  (*form->Actions()["LoadSettingsAction"]).trigger();
  ASSERT_EQ(Dialogs.size(), 1u);
  EXPECT_FALSE(Dialogs[0].Save);
  EXPECT_EQ(Dialogs[0].Filter, "Configuration files (*.sav)|*.sav");
  EXPECT_EQ(Dialogs[0].FileName, fs::path(GetConfigFileName()).filename().string());
  EXPECT_EQ(Dialogs[0].InitialDir, fs::path(GetConfigFileName()).parent_path().string());
  EXPECT_EQ(AppState->PlaybackSpeed(), 3.0f);
  EXPECT_EQ(form->SettingsFileName(), other);
  // A damaged file chosen there is reported; the action does not fail further.
  const std::string bad = Path("bad.sav");
  WriteFileReplacing(bad, [](TStream& s) { s.WriteBuffer("\4\0\0\0\2\0\0\0xyz", 11); });
  DialogAnswer = bad;
  Messages.clear();
  (*form->Actions()["LoadSettingsAction"]).trigger();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0].rfind("Configuration file " + bad + " could not be read (application state): ", 0), 0u)
      << Messages[0];
  EXPECT_EQ(form->SettingsFileName(), other);
  form->close();
}

TEST_F(SettingsFileTest, ARegistryNameThatIsNoWholePathOrTheDefaultsFileGivesTheUserFile) {
  {
    auto form = Start();
    form->SaveSettingsFile(DefaultsFilePath());
    form->close();
  }
  const Bytes defaults = test::ReadBytes(DefaultsFilePath());
  for (const std::string& named : {std::string("relative/project.sav"), DefaultsFilePath()}) {
    SCOPED_TRACE(named);
    Registry().WriteString("Config", "ConfigFileName", named);
    auto form = Start();
    EXPECT_EQ(form->SettingsFileName(), GetConfigFileName());
    AppState->SetPlaybackSpeed(5.0f);
    form->close();
    EXPECT_TRUE(fs::exists(GetConfigFileName()));
    fs::remove(GetConfigFileName());
  }
  EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
  EXPECT_EQ(test::ReadBytes(DefaultsFilePath()), defaults);
}

TEST_F(SettingsFileTest, ASaveThatCannotBeWrittenLeavesTheOldFileWhole) {
  auto form = Start();
  const std::string file = Path("kept.sav");
  AppState->SetPlaybackSpeed(2.0f);
  form->SaveSettingsFile(file);
  const Bytes old = test::ReadBytes(file);
  // Something that is not a file stands where the new file is written first.
  fs::create_directories(file + ".tmp-" + std::to_string(getpid()) + "/inside");
  AppState->SetPlaybackSpeed(4.0f);
  EXPECT_THROW(form->SaveSettingsFile(file), EFCreateError);
  EXPECT_EQ(test::ReadBytes(file), old);
  // The same through the save action: the error is shown, the file stays.
  ASSERT_TRUE(form->LoadSettingsFile(file));
  AppState->SetPlaybackSpeed(4.0f);
  Messages.clear();
  (*form->Actions()["SaveSettingsAction"]).trigger();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("kept.sav"), std::string::npos) << Messages[0];
  EXPECT_EQ(test::ReadBytes(file), old);
  fs::remove_all(file + ".tmp-" + std::to_string(getpid()));
  form->close();
}

/// Reads every cut of a real saved file that ends in parts First to Last (0 is the file's part 3)
/// and checks that each part is read whole or refused and left as it was.
void SettingsFileTest::CheckTruncations(size_t First, size_t Last) {
  // A real file of every part changed, and a form in the fresh state that the cuts are read into.
  // The slot's file is named, not opened: an opened file fills the navigation chart with 130 kB
  // of overview that every cut would walk through again, and adds no other way of reading.
  const std::string file = Path("real.sav");
  auto form = Start();
  ChangeEveryPart(*form, false);
  form->SaveSettingsFile(file);
  form = Restart(std::move(form));
  const Bytes bytes = test::ReadBytes(file);

  // The lists and the chart states are read into fresh objects of their
  // classes: each cut then costs a read that stops and a small object put back and written for
  // comparing, not 32 analyzers or six charts full of series. The others are the form's own.
  TSettingsParts parts = form->SettingsParts();
  std::vector<std::unique_ptr<TComponent>> fresh;
  std::vector<std::unique_ptr<TChartHandling>> handlings;
  auto freshOf = [&](TComponent* C) {
    fresh.emplace_back(C->ClassType().CreateComponent(nullptr));
    return fresh.back().get();
  };
  // Per part, the streams of every component it touches: a refused read leaves them all as they
  // were. To begin with, the part's own stream.
  std::vector<std::function<std::vector<Bytes>()>> touched;
  for (const TSettingsPart& p : parts) touched.push_back([&p] { return std::vector<Bytes>{SavedPart(p)}; });
  // A fresh list has no inputs to keep: it reads the template alone.
  auto freshTemplate = [&](size_t Part, TKalComponent* C) {
    auto* f = dynamic_cast<TKalComponent*>(freshOf(C));
    parts[Part] = {parts[Part].Name, [f](TStream& s) { f->SaveTemplateToStream(s); },
                   [f](TStream& s) { f->LoadTemplateFromStream(s); }};
    touched[Part] = [f] { return ComponentBytes(f); };
  };
  // A fresh chart takes the look of the form's chart without its series: strings the stream
  // leaves out stay as they are when a chart is read (titles), so both states have the form's.
  auto freshCharts = [&](size_t Part, TChartHandling* H) {
    handlings.push_back(std::make_unique<TChartHandling>(H->ChartCount()));
    for (int c = 0; c < H->ChartCount(); ++c) {
      TChart* real = H->GetChart(c);
      if (!real) continue;
      auto* chart = dynamic_cast<TChart*>(freshOf(real));
      TMemoryStream look;
      SaveChartToStream(real, look, false);
      look.SetPosition(0);
      LoadChartFromStream(chart, look);
      chart->FreeAllSeries();
      handlings.back()->SetChart(c, chart);
    }
    parts[Part] = ChartStateSettingsPart(parts[Part].Name, handlings.back().get());
    touched[Part] = [h = handlings.back().get()] { return ChartsBytes(h); };
  };
  TChartHandling navigation(1);
  navigation.SetChart(0, form->NavigationChart());
  freshCharts(1, form->DualChChartsForm().ChartHandling());
  freshTemplate(2, form->Processing().SpectrumAnalyzerList());
  freshTemplate(3, form->Processing().AveragedSpectrumList());
  freshTemplate(4, form->Processing().CrossSpectrumList());
  freshTemplate(5, form->SpectrogramProcessing().SpectrumAnalyzerList());
  freshCharts(6, form->SpectrogramChartsForm().ChartHandling());
  freshCharts(8, &navigation);
  freshTemplate(9, form->FileProcessOptionsForm().SignalGenerators());
  freshCharts(12, form->OrbitalAnalysisForm().ChartHandling());
  // The form's own objects: the batch filter with its band templates, and the generator view's
  // two lists with their templates.
  touched[10] = [f = form->FileProcessOptionsForm().SignalFilter()] { return ComponentBytes(f); };
  touched[11] = [&parts, v = &form->SignalGeneratorUnitForm()] {
    std::vector<Bytes> out{SavedPart(parts[11])};
    for (TKalComponent* c : {static_cast<TKalComponent*>(v->SignalGenerators()),
                             static_cast<TKalComponent*>(v->SpectrumAnalyzerList())})
      for (Bytes& b : ComponentBytes(c)) out.push_back(std::move(b));
    return out;
  };
  ASSERT_EQ(touched.size(), 13u);

  // Each part read back from its own stream first, as a failed read puts it back: views that
  // compute on loading (the generator view) then hold what they computed.
  std::vector<Bytes> before;
  std::vector<std::vector<Bytes>> beforeTouched;
  for (size_t i = 0; i < parts.size(); ++i) {
    const TSettingsPart& p = parts[i];
    try {
      LoadPartFrom(p, SavedPart(p));
    } catch (const Exception& e) {
      FAIL() << p.Name << ": " << e.Message();
    }
    beforeTouched.push_back(touched[i]());
    before.push_back(SavedPart(p));
  }
  // Where each part starts, and each part read from the whole file.
  std::vector<size_t> at{8};
  std::vector<Bytes> whole;
  {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    s.SetPosition(8);
    for (size_t p = 0; p < parts.size(); ++p) {
      try {
        parts[p].Load(s);
      } catch (const Exception& e) {
        FAIL() << parts[p].Name << ": " << e.Message();
      }
      at.push_back(size_t(s.Position()));
      whole.push_back(SavedPart(parts[p]));
      ASSERT_NE(whole[p], before[p]) << parts[p].Name;
      LoadPartFrom(parts[p], before[p]);
    }
  }
  ASSERT_EQ(at.back(), bytes.size());

  // Each cut ends inside one part; the parts before it are read as a whole file's are (the
  // round-trip test shows that), so each cut reads that part alone, from where it starts. The
  // cuts are made by shortening one copy of the file, from its end to its header. Every cut is
  // read; the part is written and compared after every cut near its ends and after every 16th
  // one in between, where the cuts fall in the same records and chart entries.
  TMemoryStream cut;
  cut.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  int refused = 0;
  for (size_t k = at[Last + 1] - 1; k >= at[First]; --k) {
    const size_t p = size_t(std::upper_bound(at.begin(), at.end(), k) - at.begin()) - 1;
    cut.SetSize(int64_t(k));
    cut.SetPosition(int64_t(at[p]));
    bool threw = false;
    try {
      LoadSettingsParts(cut, parts, p, p + 1, "cut.sav");
    } catch (const Exception&) {
      threw = true;
    }
    if (threw) ++refused;
    if (threw && k - at[p] > 512 && at[p + 1] - k > 512 && k % 16 != 0) continue;
    if (threw) {
      ASSERT_EQ(Diff(touched[p](), beforeTouched[p]), "") << parts[p].Name << " changed by a cut at " << k;
      ASSERT_EQ(Diff(SavedPart(parts[p]), before[p]), "") << parts[p].Name << " changed by a cut at " << k;
    } else {
      ASSERT_EQ(Diff(SavedPart(parts[p]), whole[p]), "") << parts[p].Name << " half read at " << k;
      LoadPartFrom(parts[p], before[p]);
    }
  }
  EXPECT_EQ(refused, int(at[Last + 1] - at[First])) << "only a whole file reads its last part whole";
  form->close();
}

// Under the sanitizers; the state's part is a test of its own, as long as all the others.
TEST_F(SettingsFileTest, EveryTruncationInTheApplicationStateIsRefusedAndChangesNothing) { CheckTruncations(0, 0); }

TEST_F(SettingsFileTest, EveryTruncationInTheOtherPartsIsRefusedAndChangesNothing) { CheckTruncations(1, 12); }

}  // namespace
}  // namespace kalvo
