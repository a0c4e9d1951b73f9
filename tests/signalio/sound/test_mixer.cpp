#include "platform/audio/AlsaAudio.h"
#include "signalio/sound/SigMixer.h"
#include "tests/signalio/sound/SoundFixture.h"

namespace kalvo::test {
namespace {

using MixerTest = FakeAudioTest;

// Without any mixer device (build machines have no card) the component stays closed.
TEST(Mixer, NoCardStaysClosed) {
  TFakeAudioBackend none;
  TAudioBackend* previous = SetAudioBackend(&none);
  TSignalOSMixer m(nullptr);
  EXPECT_EQ(m.MixerId(), -1);
  EXPECT_EQ(m.NumberOfLine(), 0);
  m.SetMixerId(0);
  EXPECT_EQ(m.MixerId(), -1);
  EXPECT_EQ(m.Destinations().Count(), 0);
  SetAudioBackend(previous);
  // The ALSA backend on this machine: whatever cards it has, the component opens cleanly.
  TSignalOSMixer real(nullptr);
  if (AlsaBackend().MixerCount() == 0) {
    EXPECT_EQ(real.MixerId(), -1);
    EXPECT_EQ(real.NumberOfLine(), 0);
  } else {
    EXPECT_EQ(real.MixerId(), 0);
  }
}

// Elements become lines of the Playback and Capture destinations with their controls; change
// notifications arrive as events on the main thread.
TEST_F(MixerTest, ModelAndNotifications) {
  Fake.Mixers = {{{"Master", 2, true, true, false, false},
                  {"Mic", 1, true, true, true, true},
                  {"Beep", 1, false, false, false, false}}};
  Fake.MixerCaps.ManufacturerId = 2;
  TSignalOSMixer m(nullptr);
  ASSERT_EQ(m.MixerId(), 0);
  EXPECT_EQ(m.Manufacturer(), "2 = Unknown");
  EXPECT_EQ(m.ProductName(), "Fake mixer");
  EXPECT_EQ(m.ProductId(), 7);
  EXPECT_EQ(m.DriverVersion(), 0x0100u);
  ASSERT_EQ(m.NumberOfLine(), 2);
  ASSERT_EQ(m.Destinations().Count(), 2);
  TMixerDestination* play = m.Destinations().GetItems(0);
  TMixerDestination* rec = m.Destinations().GetItems(1);
  EXPECT_EQ(play->Line().Name, "Playback");
  EXPECT_EQ(rec->Line().Name, "Capture");
  ASSERT_EQ(play->Connections().Count(), 2);  // Beep has neither volume nor switch
  EXPECT_EQ(play->Connections().Items(0)->Line().Name, "Master");
  EXPECT_EQ(play->Connections().Items(1)->Line().Name, "Mic");
  ASSERT_EQ(rec->Connections().Count(), 1);
  TMixerConnection* mic = rec->Connections().Items(0);
  ASSERT_EQ(mic->Controls().Count(), 2);
  EXPECT_EQ(mic->Controls().Items(0).Name, "Volume");
  EXPECT_EQ(mic->Controls().Items(0).Maximum, 65535);
  EXPECT_EQ(mic->Controls().Items(1).Name, "Capture Source");
  TMixerConnection* master = play->Connections().Items(0);
  ASSERT_EQ(master->Controls().Count(), 2);
  EXPECT_EQ(master->Controls().Items(1).Kind, mckMute);

  std::vector<int> controls, lines;
  m.OnControlChange = [&](TObject*, int, int ID) { controls.push_back(ID); };
  m.OnLineChange = [&](TObject*, int, int ID) { lines.push_back(ID); };
  const uint32_t vol = master->Controls().Items(0).ControlID;
  Fake.ChangeControl(0, vol, 70000);
  Fake.ChangeLine(0, mic->Line().LineID);
  EXPECT_TRUE(controls.empty());  // nothing is called directly
  ProcessMessages();
  EXPECT_EQ(controls, std::vector<int>{int(vol)});
  EXPECT_EQ(lines, std::vector<int>{int(mic->Line().LineID)});
  int32_t value = 0;
  ASSERT_EQ(m.Device()->GetControlValue(vol, value), MMSYSERR_NOERROR);
  EXPECT_EQ(value, 65535);

  // Out-of-range identifiers leave the open device as it was.
  m.SetMixerId(1);
  m.SetMixerId(-5);
  EXPECT_EQ(m.MixerId(), 0);
  EXPECT_EQ(m.Destinations().Count(), 2);
  m.CloseMixer();
  EXPECT_EQ(m.MixerId(), -1);
  Fake.ChangeControl(0, vol, 1);
  ProcessMessages();
  EXPECT_EQ(controls.size(), 1u);
}

}  // namespace
}  // namespace kalvo::test
