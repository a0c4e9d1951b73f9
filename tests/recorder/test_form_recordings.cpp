// Takes made through the main form's New..., Start and Stop on the fake card, checked in every
// output: the WAV file, the envelope and energy files, the overview and the warnings. A take after
// one that stopped inside a buffer, and a loud take with and without the envelope file.
#include <QAction>

#include <cmath>
#include <numbers>

#include "recorder/dialogs/SaturationWarningDialog.h"
#include "tests/recorder/RecorderFormFixture.h"

namespace kalvo::test {
namespace {

namespace fs = std::filesystem;

constexpr int Frames = BufferFrames;

class FormRecordingTest : public RecorderFormTest {
protected:
  /// "New..." with Name, then "Start".
  void NewAndStart(const std::string& Name) {
    DialogAnswer = Path(Name);
    Form->Action("New...")->trigger();
    Form->Action("Start")->trigger();
    ASSERT_TRUE(Form->Graph().Recording()) << Name;
  }
  /// Feeds the card Seconds of a 1 kHz tone, amplitude A on the left and A/2 on the right.
  void Feed(double Seconds, double A) {
    Fed = StereoTone(Seconds, 1000, A);
    Fake.CaptureSource = Bytes(Fed);
  }
  /// The fed frames [From, From + Count) interleaved.
  std::vector<int16_t> FedFrames(int64_t From, int64_t Count) const {
    return {Fed.begin() + std::ptrdiff_t(2 * From), Fed.begin() + std::ptrdiff_t(2 * (From + Count))};
  }
  /// Every message that ended a recording.
  std::vector<std::string> StopMessages() const {
    std::vector<std::string> out;
    for (const std::string& m : Messages)
      if (m.starts_with("Recording stopped")) out.push_back(m);
    return out;
  }

  std::vector<int16_t> Fed;
};

// The envelope of the tone is the mean of |A sin|, 2A/pi, once the decimators' low-pass has
// settled (about 55 envelope samples); the energy is the RMS of each 2048-frame block, A/sqrt(2).
void ExpectEnvelopeOfTone(const std::vector<TSample>& Values, double A) {
  for (size_t k = 2 * 55; k + 1 < Values.size(); k += 2) {
    EXPECT_NEAR(Values[k], A * 2 / std::numbers::pi, 0.001 * A) << k;
    EXPECT_NEAR(Values[k + 1], A / std::numbers::pi, 0.0005 * A) << k;
  }
}

void ExpectEnergyOfTone(const std::vector<TSample>& Values, double A) {
  for (size_t k = 0; k + 1 < Values.size(); k += 2) {
    EXPECT_NEAR(Values[k], A / std::sqrt(2.0), 0.005 * A) << k;
    EXPECT_NEAR(Values[k + 1], A / 2 / std::sqrt(2.0), 0.005 * A) << k;
  }
}

TEST_F(FormRecordingTest, ATakeAfterOneStoppedInsideABufferKeepsEveryBuffer) {
  const double A = 12000;
  Feed(60, A);
  StartProgram();
  int64_t cursor = 0;  // frames the card has passed
  // Frames past the last whole buffer when the first take stops: the partial buffer is kept in
  // its WAV file; neither a whole nor a partial number of envelope frames may reach the next take.
  for (int past : {5000, 1000, 0, 2048}) {
    SCOPED_TRACE(past);
    const std::string first = "first" + std::to_string(past), second = "second" + std::to_string(past);
    NewAndStart(first + ".wav");
    Run(2 * Frames + past);
    Form->Action("Stop")->trigger();
    EXPECT_EQ(ReadWav(Path(first + ".wav")).Samples, FedFrames(cursor, 2 * Frames + past));
    cursor += 2 * Frames + past;

    NewAndStart(second + ".wav");
    for (int b = 0; b < 4; ++b) Run(Frames);
    EXPECT_TRUE(Form->Graph().Recording());
    Form->Action("Stop")->trigger();
    EXPECT_EQ(StopMessages(), std::vector<std::string>{});
    EXPECT_EQ(ReadWav(Path(second + ".wav")).Samples, FedFrames(cursor, 4 * Frames));
    cursor += 4 * Frames;
    // 16 envelope and energy values per channel and buffer, from a fresh start of the chains:
    // the envelope rises from nothing, as at the first take of a run.
    ASSERT_TRUE(fs::exists(Path(second + "-envelope.dat")));
    const TDatContent env = ReadDat(Path(second + "-envelope.dat"));
    ASSERT_EQ(env.Values.size(), size_t(2 * 4 * 16));
    EXPECT_LT(std::abs(env.Values[0]), 0.01 * A);
    ExpectEnvelopeOfTone(env.Values, A);
    const TDatContent energy = ReadDat(Path(second + "-energy.dat"));
    ASSERT_EQ(energy.Values.size(), size_t(2 * 4 * 16));
    ExpectEnergyOfTone(energy.Values, A);
  }
}

TEST_F(FormRecordingTest, ALoudTakeIsAnalysedWithAndWithoutTheEnvelopeFile) {
  // Full scale on the left: it clips (32440.32 is the 16-bit limit); half of it on the right.
  const double A = 32767;
  Feed(20, A);
  StartProgram();
  int64_t cursor = 0;
  // Without the envelope file first: a first take leaves nothing behind in the chains.
  for (bool storeEnvelope : {false, true}) {
    SCOPED_TRACE(storeEnvelope);
    RecorderAppState->SetStoreEnvelope(storeEnvelope);
    Form->SaturationWarningDialog()->hide();
    Messages.clear();
    const std::string name = storeEnvelope ? "with" : "without";
    NewAndStart(name + ".wav");
    for (int b = 0; b < 6; ++b) Run(Frames);

    // The overview: one (maximum, minimum) pair per 40 frames since the start, reaching full scale.
    TSignalBrowseBuffer* overview = Form->Graph().SignalBrowseList->GetItems(0);
    EXPECT_EQ(overview->Length(), 2 * (6 * Frames / 40));
    overview->UpdateAmpltRange();
    EXPECT_GT(overview->MaxAmplt(), 32440);
    EXPECT_LT(overview->MinAmplt(), -32440);
    // The clipping warning for the left channel.
    EXPECT_TRUE(Form->SaturationWarningDialog()->isVisible());
    EXPECT_EQ(Form->SaturationWarningDialog()->windowTitle().toStdString(), "Saturation warning for channel 0");

    Form->Action("Stop")->trigger();
    EXPECT_EQ(Messages, std::vector<std::string>{}) << "no low-level warning, nothing stopped the take";
    EXPECT_EQ(ReadWav(Path(name + ".wav")).Samples, FedFrames(cursor, 6 * Frames));
    cursor += 6 * Frames;
    EXPECT_EQ(fs::exists(Path(name + "-envelope.dat")), storeEnvelope);
    if (storeEnvelope) {
      const TDatContent env = ReadDat(Path(name + "-envelope.dat"));
      ASSERT_EQ(env.Values.size(), size_t(2 * 6 * 16));
      ExpectEnvelopeOfTone(env.Values, A);
    }
    ASSERT_TRUE(fs::exists(Path(name + "-energy.dat")));
    const TDatContent energy = ReadDat(Path(name + "-energy.dat"));
    ASSERT_EQ(energy.Values.size(), size_t(2 * 6 * 16));
    ExpectEnergyOfTone(energy.Values, A);
  }
}

}  // namespace
}  // namespace kalvo::test
