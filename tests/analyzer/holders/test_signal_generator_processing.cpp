// The generator view's holder without widgets: a sine on a bin of its length gives that one
// spectral line (rectangular window, no leakage); the played channel reaches the fake sound card
// sample for sample as the formula makes it, block after block; the display timer fills the
// monitors and the analyzers follow them while the sound plays and the generators afterwards;
// the state stream round-trips and a damaged one leaves the lists as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "analyzer/holders/SignalGeneratorProcessing.h"
#include "platform/audio/FakeAudio.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/MessageQueue.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/processing/Generator.h"
#include "signalio/sound/AudioSignal.h"
#include "tests/analyzer/SineRecord.h"

namespace kalvo {
namespace {

using test::Sine;

void SetTone(TSignalGenerator& G, double Frequency, double Amplitude) {
  G.Sounds()->NewTemplate("Tone");
  G.Sounds()->GetTemplate()->AddLine(Sine(Frequency, Amplitude));
  G.SetLinesLoaded(false);
}

class SignalGeneratorProcessing : public ::testing::Test {
protected:
  SignalGeneratorProcessing() { FOldBackend = SetAudioBackend(&Fake); }
  ~SignalGeneratorProcessing() override {
    Holder.reset();
    SetAudioBackend(FOldBackend);
    ProcessMessages();
  }
  TSignalGenerator& Generator(int I) const { return *Holder->SignalGenerators()->GetItems(I); }
  TSpectrumAnalyzer& Analyzer(int I) const { return *Holder->SpectrumAnalyzerList()->GetItems(I); }

  TFakeAudioBackend Fake;
  std::unique_ptr<TSignalGeneratorProcessing> Holder = std::make_unique<TSignalGeneratorProcessing>();

private:
  TAudioBackend* FOldBackend = nullptr;
};

TEST_F(SignalGeneratorProcessing, ASineOnABinGivesOneSpectralLine) {
  EXPECT_EQ(Holder->ChannelCount(), 2);
  // 8192 Hz and 4096 samples: 2 Hz apart, 1000 Hz falls on bin 500 of the DFT.
  Holder->SetChannelCount(2, 4096, 8192);
  SetTone(Generator(0), 1000, 1);
  SetTone(Generator(1), 250, 0.5);
  Holder->RegenerateAll();
  const TSample* x = Generator(0).Data()->Values();
  ASSERT_EQ(Generator(0).Length(), 4096);
  for (int n : {0, 1, 3, 4095}) EXPECT_NEAR(x[n], std::sin(2 * std::numbers::pi * 1000 * n / 8192), 1e-5) << n;
  for (int ch = 0; ch < 2; ++ch) {
    const TVec& a = *Analyzer(ch).Amplt();
    ASSERT_GT(a.Length(), 0);
    const int peak = static_cast<int>(std::max_element(a.Values(), a.Values() + a.Length()) - a.Values());
    EXPECT_NEAR(peak * Analyzer(ch).HzRes(), ch == 0 ? 1000 : 250, 1e-3) << ch;
    // The rectangular window leaks nothing from a tone on a bin: every other line is far below.
    double rest = 0;
    for (int i = 0; i < a.Length(); ++i)
      if (i != peak) rest = std::max(rest, double(std::fabs(a.Values()[i])));
    EXPECT_LT(rest, 1e-3 * a.Values()[peak]) << ch;
  }
  // Lines in the ratio of the amplitudes.
  const auto top = [&](int ch) {
    const TVec& a = *Analyzer(ch).Amplt();
    return *std::max_element(a.Values(), a.Values() + a.Length());
  };
  EXPECT_NEAR(top(1) / top(0), 0.5, 1e-4);
}

TEST_F(SignalGeneratorProcessing, ThePlayedChannelReachesTheCardAsTheFormulaMakesIt) {
  Holder->SetChannelCount(2, 4096, 44100);
  SetTone(Generator(1), 1000, 8000);
  Holder->RegenerateAll();
  // The reference: the same formula block by block; the first block is the one made before
  // playback, the sound goes on from there.
  TSignalGenerator ref(nullptr);
  ref.SetSamplingFrequency(44100);
  ref.SetLength(4096);
  ref.Sounds()->GetTemplate()->AddLine(Sine(1000, 8000));
  ref.Update();

  Holder->SignalOut()->SetQuantization(16);
  ASSERT_TRUE(Holder->PreparePlayback({1}, 44100, 2048, 44100));
  Holder->StartOutput(25);
  ASSERT_TRUE(Holder->SoundActive());
  EXPECT_EQ(Holder->PlayedChannels(), std::vector<int>{1});
  EXPECT_EQ(Holder->SignalOut()->ChannelCount(), 1);
  EXPECT_EQ(Analyzer(1).Input(), Holder->MonitorList()->GetItems(0));
  Fake.Advance(44100);
  ProcessMessages();
  const size_t frames = Fake.Played.size() / 2;
  ASSERT_GE(frames, 20000u);
  std::vector<TSample> want;
  while (want.size() < frames) {
    ref.Update();
    want.insert(want.end(), ref.Data()->Values(), ref.Data()->Values() + 4096);
  }
  std::vector<int16_t> played(frames);
  std::memcpy(played.data(), Fake.Played.data(), frames * 2);
  int mismatches = 0;
  for (size_t i = 0; i < frames; ++i)
    if (played[i] != static_cast<int16_t>(std::trunc(want[i])) && ++mismatches < 5)
      ADD_FAILURE() << "frame " << i << ": " << played[i] << " want " << want[i];
  EXPECT_EQ(mismatches, 0);

  // The display timer fills the monitor with what the card plays; the analyzer follows it.
  Holder->SignalTimerTimer();
  EXPECT_EQ(Holder->MonitorList()->GetItems(0)->Length(), 2048);
  const TVec& a = *Analyzer(1).Amplt();
  const int peak = static_cast<int>(std::max_element(a.Values(), a.Values() + a.Length()) - a.Values());
  EXPECT_NEAR(peak * Analyzer(1).HzRes(), 1000, 44100.0 / 2048);

  Holder->StopOutput();
  EXPECT_FALSE(Holder->SoundActive());
  EXPECT_FALSE(Holder->SignalTimer()->Enabled());
  Holder->SpectrumAnalyzerList()->Pull();
  EXPECT_EQ(Analyzer(1).Input(), &Generator(1));
  EXPECT_EQ(Analyzer(0).Input(), &Generator(0));
  // No channel: nothing is bound and none is played.
  EXPECT_FALSE(Holder->PreparePlayback({}, 44100, 2048, 44100));
  EXPECT_TRUE(Holder->PlayedChannels().empty());
}

TEST_F(SignalGeneratorProcessing, TheStateStreamRoundTripsAndADamagedOneChangesNothing) {
  Holder->SetChannelCount(3, 1024, 11025);
  SetTone(Generator(0), 440, 1);
  Holder->PropagateGenerator(0, {0, 1, 2});
  Analyzer(0).SetWindow(wtHanning);
  Holder->PropagateAnalyzer(0, {2});
  TMemoryStream saved;
  Holder->SaveToStream(saved);

  TSignalGeneratorProcessing other;
  saved.SetPosition(0);
  const TGeneratorStateHeader h = other.LoadFromStream(saved);
  EXPECT_EQ(h.Count, 3);
  EXPECT_EQ(h.SamplingFrequency, 11025);
  EXPECT_EQ(h.Length, 1024);
  EXPECT_EQ(other.SignalGenerators()->GetItems(0)->Sounds()->TemplateName(), "Tone");
  EXPECT_EQ(other.SpectrumAnalyzerList()->GetItems(2)->Window(), wtHanning);
  EXPECT_NE(other.SpectrumAnalyzerList()->GetItems(1)->Window(), wtHanning);

  // Cut inside the analyzers: the generators read first go back, and both lists keep their
  // samples and spectra (4096 and 2048 values, which reading the parameters resizes).
  TMemoryStream cut;
  cut.WriteBuffer(saved.Memory(), saved.Size() - 8);
  cut.SetPosition(0);
  TSignalGeneratorProcessing fresh;
  fresh.SetChannelCount(2, 4096, 44100);
  fresh.RegenerateAll();
  const std::string before = fresh.SignalGenerators()->GetItems(0)->Sounds()->TemplateName();
  const auto whole = [&fresh] {
    std::vector<std::vector<uint8_t>> out;
    for (TKalComponent* c : {static_cast<TKalComponent*>(fresh.SignalGenerators()),
                             static_cast<TKalComponent*>(fresh.SpectrumAnalyzerList())}) {
      TMemoryStream s;
      c->SaveToStream(s);
      out.emplace_back(s.Memory(), s.Memory() + s.Size());
    }
    return out;
  };
  const auto wholeBefore = whole();
  EXPECT_ANY_THROW(fresh.LoadFromStream(cut));
  EXPECT_EQ(fresh.SignalGenerators()->GetItems(0)->Sounds()->TemplateName(), before);
  const auto wholeAfter = whole();
  EXPECT_TRUE(wholeAfter[0] == wholeBefore[0]) << "the generators' samples";
  EXPECT_TRUE(wholeAfter[1] == wholeBefore[1]) << "the analyzers' spectra";
}

}  // namespace
}  // namespace kalvo
