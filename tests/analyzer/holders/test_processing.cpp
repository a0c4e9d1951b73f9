// The processing holder's whole-file spectra on their workers, on WAV files sox makes: the
// averaged spectrum's frames, peak and smoothing; the cross spectrum's transfer function and
// coherence of a scaled copy; the refusal of a mono file; cancelling; that the analyzers
// notify their consumers only on the main thread; the analyzer lists' parameters as a settings
// file keeps them; and the two editor dialogs on the holder's lists.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "analyzer/slots/Slots.h"
#include "analyzer/holders/Processing.h"
#include "platform/qt/MessageService.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/RecordingHost.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/EditorForms.h"
#include "visual/forms/FrequencyForms.h"

namespace kalvo {
namespace {

using test::QtApp;
using test::TTempFolder;
using test::RunSox;

constexpr double kFs = 48000;
constexpr int kFrame = 4096;

/// Keeps every message text shown while it lives.
class TMessages {
public:
  TMessages()
      : FOld(SetMessageHandler([this](const TMessageRequest& R) {
          Texts.push_back(R.Text);
          return mrOk;
        })) {}
  ~TMessages() { SetMessageHandler(FOld); }
  std::vector<std::string> Texts;

private:
  TMessageHandler FOld;
};

/// A holder on two slots, the progress panel it reports on, and the thread each notification
/// of the whole-file analyzers came from.
class ProcessingTest : public ::testing::Test {
protected:
  void SetUp() override {
    Slots.SetCount(2);
    Holder.SetSlotList(&Slots);
    Holder.SetProgressPanel(&Panel);
    for (int i = 0; i < 2; ++i) {
      Holder.AveragedSpectrumList()->GetItems(i)->OnNotifyUpdate = [this](TObject*) { Notified(); };
      Holder.CrossSpectrumList()->GetItems(i)->OnNotifyUpdate = [this](TObject*) { Notified(); };
    }
  }
  void Notified() {
    ++Notifications;
    if (std::this_thread::get_id() != MainThread) ++WorkerNotifications;
  }
  /// Puts File (in the temporary folder) into slot Slot with frames of kFrame and 50 % overlap.
  void Load(int Slot, const std::string& File, int Channel = 0) {
    TSlotItem* s = Slots.Items(Slot);
    s->SetFileName((Dir.Path / File).string());
    s->SetFrameLength(kFrame);
    s->SetOverlappingPercent(50);
    s->SetChannel(Channel);
  }
  /// Waits, pumping events, for the end of D's run.
  static void Finish(TKalProgressDialog& D) {
    D.WaitFor();
    ASSERT_TRUE(D.Stopped());
  }

  bool App = (QtApp(), true);  // before the panel
  TTempFolder Dir;
  TSlotList Slots;
  TProcessing Holder{0};
  TKalPositionPanel Panel;
  std::thread::id MainThread = std::this_thread::get_id();
  int Notifications = 0;
  int WorkerNotifications = 0;
};

/// Amplitude bins of A as doubles.
std::vector<double> Bins(const TSpectrumAnalyzer& A) {
  return {A.Amplt()->Values(), A.Amplt()->Values() + A.Amplt()->Length()};
}

/// Standard deviation of V over [From, To) relative to its mean there.
double RelativeSpread(const std::vector<double>& V, size_t From, size_t To) {
  const double n = static_cast<double>(To - From);
  const double mean = std::accumulate(V.begin() + From, V.begin() + To, 0.0) / n;
  double ss = 0;
  for (size_t i = From; i < To; ++i) ss += (V[i] - mean) * (V[i] - mean);
  return std::sqrt(ss / n) / mean;
}

TEST_F(ProcessingTest, AveragedSpectrumOfToneInNoisePeaksAtTheToneAndSmoothsTheFloor) {
  RunSox(Dir.Path, "-n -r 48000 -c 1 -b 16 tone.wav synth 10 sine 1000 vol 0.3");
  RunSox(Dir.Path, "-n -r 48000 -c 1 -b 16 noise.wav synth 10 whitenoise vol 0.3");
  RunSox(Dir.Path, "-m tone.wav noise.wav mix.wav");
  Load(1, "mix.wav");
  Holder.ComputeAveragedSpectrum(1);
  // The run started on the main thread's panel and left at once for the worker.
  EXPECT_FALSE(Panel.isHidden());
  EXPECT_EQ(Panel.Caption(), "Averaging file 0%");
  EXPECT_EQ(Holder.CurrentSlot(), 1);
  Finish(Holder.ComputeAverageThread());
  EXPECT_TRUE(Panel.isHidden());

  const TSpectrumAnalyzer& avg = *Holder.AveragedSpectrumList()->GetItems(1);
  // Every full frame of 4096 with a hop of 2048 over 480000 samples, the last partial one left out.
  EXPECT_EQ(avg.Stats()->Averaged(), static_cast<uint32_t>((480000 - kFrame) / (kFrame / 2) + 1));
  const std::vector<double> a = Bins(avg);
  ASSERT_GT(a.size(), 100u);
  const double df = kFs / 2 / static_cast<double>(a.size());
  const auto peak = static_cast<double>(std::max_element(a.begin(), a.end()) - a.begin());
  EXPECT_NEAR(peak * df, 1000, df);

  // One frame of the same file through the view's graph, as the views show it.
  TSignalRead& r = *Holder.Reader(1);
  Slots.Items(1)->SetSamplesToAnalyze(kFrame);
  Slots.Items(1)->ApplyToReader(r);
  Holder.SpectrumAnalyzerList()->GetItems(1)->Pull();
  const std::vector<double> one = Bins(*Holder.SpectrumAnalyzerList()->GetItems(1));
  ASSERT_EQ(one.size(), a.size());
  // The floor well above the tone: the average is at least 3x smoother than one frame.
  const size_t from = a.size() / 4, to = a.size() * 3 / 4;
  EXPECT_LT(3 * RelativeSpread(a, from, to), RelativeSpread(one, from, to));
  EXPECT_EQ(Notifications, 1);
  EXPECT_EQ(WorkerNotifications, 0);
}

struct CrossCase {
  int Channel;
  double Gain;  // of the other channel against Channel
};

TEST_F(ProcessingTest, CrossSpectrumOfAScaledCopyHasItsGainAndFullCoherence) {
  RunSox(Dir.Path, "-n -r 48000 -c 1 -b 16 noise.wav synth 4 whitenoise vol 0.5");
  RunSox(Dir.Path, "noise.wav -e floating-point -b 32 pair.wav remix 1 1v0.5");
  // The last channel is analysed against the one before it.
  for (const CrossCase c : {CrossCase{0, 0.5}, CrossCase{1, 2.0}}) {
    Load(0, "pair.wav", c.Channel);
    TCrossSpectrumAnalyzer& a = *Holder.CrossSpectrumList()->GetItems(0);
    Holder.ComputeCrossSpectrum(0);
    Finish(Holder.CrossSpectrumThread());
    EXPECT_EQ(a.Stats()->Averaged(), static_cast<uint32_t>((192000 - kFrame) / (kFrame / 2) + 1));
    a.CrossAnalyzer()->SetTransform(ctTransferFunction);
    a.UpdateSpectrum();
    const std::vector<double> h = Bins(a);
    ASSERT_GT(h.size(), 100u);
    // The band of the noise, clear of the ends.
    for (size_t i = 10; i < h.size() * 9 / 10; ++i) ASSERT_NEAR(h[i], c.Gain, 1e-3 * c.Gain) << c.Channel << " bin " << i;
    a.CrossAnalyzer()->SetTransform(ctCoherence);
    a.UpdateSpectrum();
    const std::vector<double> coh = Bins(a);
    for (size_t i = 10; i < coh.size() * 9 / 10; ++i) ASSERT_NEAR(coh[i], 1, 1e-3) << c.Channel << " bin " << i;
  }
  EXPECT_EQ(WorkerNotifications, 0);
}

TEST_F(ProcessingTest, CrossSpectrumOfAMonoFileIsRefused) {
  RunSox(Dir.Path, "-n -r 48000 -c 1 -b 16 mono.wav synth 1 sine 1000 vol 0.5");
  Load(0, "mono.wav");
  TMessages messages;
  Holder.ComputeCrossSpectrum(0);
  Finish(Holder.CrossSpectrumThread());
  ASSERT_EQ(messages.Texts.size(), 1u);
  EXPECT_EQ(messages.Texts[0], kCrossNeedsTwoChannels);
  EXPECT_EQ(Holder.CrossSpectrumList()->GetItems(0)->Stats()->Averaged(), 0u);
  EXPECT_EQ(Notifications, 0);
  EXPECT_TRUE(Panel.isHidden());
}

// With a host, the runs' progress, the wait cursor and the refusal go to it, not to the panel
// and the message service.
TEST_F(ProcessingTest, AHostGetsTheProgressTheCursorAndTheMessages) {
  RunSox(Dir.Path, "-n -r 48000 -c 1 -b 16 mono.wav synth 4 sine 1000 vol 0.5");
  Load(0, "mono.wav");
  test::TRecordingHost host;
  Holder.SetHost(&host);
  TMessages messages;
  Holder.ComputeAveragedSpectrum(0);
  Finish(Holder.ComputeAverageThread());
  host.ExpectRun("Averaging file");
  EXPECT_TRUE(Panel.isHidden()) << "the panel is the host's business";
  EXPECT_EQ(Holder.AveragedSpectrumList()->GetItems(0)->Stats()->Averaged(),
            static_cast<uint32_t>((4 * 48000 - kFrame) / (kFrame / 2) + 1));

  host.Events.clear();
  Holder.ComputeCrossSpectrum(0);
  Finish(Holder.CrossSpectrumThread());
  EXPECT_EQ(host.Starting("message"), std::vector<std::string>{std::string("message ") + kCrossNeedsTwoChannels});
  EXPECT_EQ(host.Starting("cursor"), (std::vector<std::string>{"cursor on", "cursor off"}));
  EXPECT_TRUE(messages.Texts.empty());
  Holder.SetHost(nullptr);
}

TEST_F(ProcessingTest, CancelEndsTheRunAndKeepsWhatWasAveraged) {
  RunSox(Dir.Path, "-n -r 48000 -c 1 -b 16 long.wav synth 120 whitenoise vol 0.5");
  Load(0, "long.wav");
  const TSpectrumAnalyzer& a = *Holder.AveragedSpectrumList()->GetItems(0);
  // The worker averages some frames and holds, then the run is cancelled as Esc does.
  test::TFrameGate gate(*Holder.AveragedReadList()->GetItems(0), 10);
  Holder.ComputeAveragedSpectrum(0);
  ASSERT_TRUE(gate.WaitReached());
  Holder.CancelAll();
  gate.Release();
  Finish(Holder.ComputeAverageThread());
  const uint32_t all = (120 * 48000 - kFrame) / (kFrame / 2) + 1;
  EXPECT_GE(a.Stats()->Averaged(), 5u);
  EXPECT_LT(a.Stats()->Averaged(), all);
  // The consumers got the partial average once, on the main thread.
  EXPECT_EQ(Notifications, 1);
  EXPECT_EQ(WorkerNotifications, 0);
  EXPECT_GT(*std::max_element(a.Amplt()->Values(), a.Amplt()->Values() + a.Amplt()->Length()), 0);
}

TEST_F(ProcessingTest, OverviewBuildsInTheRepositoryAndWaitsForTheBuild) {
  RunSox(Dir.Path, "-n -r 48000 -c 2 -b 16 tones.wav synth 20 sine 1000 sine 3000 vol 0.5");
  const std::filesystem::path repository = Dir.Path / "peaks";
  std::filesystem::create_directory(repository);
  Holder.SetRepositoryPath(repository.string());
  Load(1, "tones.wav");
  Holder.BuildOverview(1);
  EXPECT_EQ(Holder.CurrentSlot(), 1);
  TSignalBrowse& b = *Holder.SignalBrowseList()->GetItems(1);
  // The call returned after the build: both overview files are there, none beside the signal.
  EXPECT_TRUE(b.OverviewFilesExist(Slots.Items(1)->FileName()));
  EXPECT_EQ(b.PeakFileName(Slots.Items(1)->FileName()).rfind(repository.string(), 0), 0u);
  for (const auto& e : std::filesystem::directory_iterator(Dir.Path))
    EXPECT_EQ(e.path().string().find(".peak"), std::string::npos) << e.path();
  EXPECT_EQ(b.GetChannelCount(), 2);
}

/// The parameters of every analyzer of the three lists a settings file keeps.
std::string AnalyzerListBytes(TProcessing& H) {
  TMemoryStream s;
  H.SaveAnalyzerListsToStream(s);
  return {reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size())};
}

TEST_F(ProcessingTest, AnalyzerListsRoundTripTheirParametersOnly) {
  // Each list differs from its defaults in its own way, so a list read into another's place shows.
  Holder.SpectrumAnalyzerList()->GetItems(1)->SetWindow(wtHamming);
  Holder.AveragedSpectrumList()->GetItems(0)->SetZeroPadding(8);
  Holder.AveragedSpectrumList()->GetItems(1)->SetWindow(wtBlackman);
  Holder.CrossSpectrumList()->GetItems(1)->CrossAnalyzer()->Analysis()->SetCoherence(false);
  const std::string saved = AnalyzerListBytes(Holder);

  TSlotList twoSlots;
  twoSlots.SetCount(2);
  TProcessing fresh(0);
  fresh.SetSlotList(&twoSlots);
  TSpectrumAnalyzer& kept = *fresh.SpectrumAnalyzerList()->GetItems(1);
  ASSERT_NE(AnalyzerListBytes(fresh), saved);
  TMemoryStream in;
  in.WriteBuffer(saved.data(), static_cast<int64_t>(saved.size()));
  in.SetPosition(0);
  fresh.LoadAnalyzerListsFromStream(in);
  EXPECT_EQ(in.Position(), in.Size());
  EXPECT_EQ(AnalyzerListBytes(fresh), saved);
  EXPECT_EQ(kept.Window(), wtHamming);
  EXPECT_EQ(fresh.AveragedSpectrumList()->GetItems(0)->ZeroPadding(), 8);
  EXPECT_EQ(fresh.AveragedSpectrumList()->GetItems(1)->Window(), wtBlackman);
  EXPECT_FALSE(fresh.CrossSpectrumList()->GetItems(1)->CrossAnalyzer()->Analysis()->Coherence());
  EXPECT_TRUE(fresh.CrossSpectrumList()->GetItems(0)->CrossAnalyzer()->Analysis()->Coherence());
  // Parameters only, and the analyzers still read their slot's demultiplexer.
  EXPECT_EQ(saved.find("SpectrumBinaryData"), std::string::npos);
  EXPECT_EQ(kept.Input(), fresh.SignalDemuxList()->GetItems(1));
  EXPECT_EQ(fresh.CrossSpectrumList()->GetItems(1)->Input(), fresh.CrossDemux0List()->GetItems(1));
}

TEST_F(ProcessingTest, ADamagedAnalyzerListStreamKeepsTheListsReadBeforeIt) {
  Holder.SpectrumAnalyzerList()->GetItems(0)->SetWindow(wtHamming);
  Holder.AveragedSpectrumList()->GetItems(0)->SetWindow(wtBlackman);
  const std::string saved = AnalyzerListBytes(Holder);
  TMemoryStream first;
  Holder.SpectrumAnalyzerList()->SaveTemplateToStream(first);
  // Cut inside the second list.
  TMemoryStream cut;
  cut.WriteBuffer(saved.data(), first.Size() + 40);
  cut.SetPosition(0);
  TSlotList twoSlots;
  twoSlots.SetCount(2);
  TProcessing fresh(0);
  fresh.SetSlotList(&twoSlots);
  EXPECT_THROW(fresh.LoadAnalyzerListsFromStream(cut), Exception);
  EXPECT_EQ(fresh.SpectrumAnalyzerList()->GetItems(0)->Window(), wtHamming);
  EXPECT_EQ(fresh.AveragedSpectrumList()->GetCount(), 2);
  EXPECT_EQ(fresh.AveragedSpectrumList()->GetItems(1)->Input(), fresh.AveragedDemuxList()->GetItems(1));
}

TEST_F(ProcessingTest, TheEditorDialogsEditTheSlotsEntryOfTheHoldersLists) {
  const TVisualRegistrations registrations;
  struct TCase {
    TCustomSignalDialog* Dialog;
    TAnalysisList* List;
    const char* Shown;  // the visible pages
  } cases[] = {{Holder.SpectrumAnalyzerDialog(), Holder.SpectrumAnalyzerList(), "Basic|Peaks|Bands|Measurement|Info|Report"},
               {Holder.CrossSpectrumAnalyzerDialog(), Holder.CrossSpectrumList(), ""}};
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Dialog->GetSourceList(), c.List);
    c.Dialog->SetSourceListIndex(1);
    std::vector<TObject*> senders;
    c.Dialog->OnParameterUpdate = [&](TObject* Sender) { senders.push_back(Sender); };
    c.Dialog->Show();
    auto* form = dynamic_cast<TSpectrumFormBase*>(c.Dialog->Form());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->EditedComponent(), c.List->GetItems(1));
    QStringList shown;
    for (int i = 0; i < form->PageControl()->count(); ++i)
      if (form->PageControl()->isTabVisible(i)) shown << form->PageControl()->tabText(i);
    if (*c.Shown) EXPECT_EQ(shown.join("|").toStdString(), c.Shown);
    else EXPECT_TRUE(shown.contains("Averaging"));
    test::PickItem(form, "WindowBox", int(wtFlatTop));
    EXPECT_EQ(static_cast<TSpectrumAnalyzer*>(c.List->GetItems(1))->Window(), wtFlatTop);
    EXPECT_EQ(static_cast<TSpectrumAnalyzer*>(c.List->GetItems(0))->Window(), wtHanning);
    form->close();
    ASSERT_FALSE(senders.empty());
    EXPECT_EQ(senders.back(), c.List->GetItems(1));
    c.Dialog->OnParameterUpdate = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace kalvo
