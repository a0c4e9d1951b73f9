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

// SetLineControls on a card with a playback-only "Master", a "Mic" with capture volume and
// switch, and a "Line" with a capture volume only: each row sets one line and names the control
// values it leaves behind (-1: never written).
TEST_F(MixerTest, SetLineControlsAddressesOneLine) {
  Fake.Mixers = {{{"Master", 2, true, true, false, false},
                  {"Mic", 1, false, false, true, true},
                  {"Line", 2, false, false, true, false}}};
  struct Case {
    int Destination, Source, Volume, Switch;
    bool Result;
    int MasterVolume, MasterMute, MicVolume, MicCapture, LineVolume;
  };
  const Case cases[] = {
      {1, 0, 30000, 1, true, -1, -1, 30000, 1, -1},    // capture line: volume and source selection
      {1, 1, 12345, 1, true, -1, -1, -1, -1, 12345},   // no switch of any kind: volume only
      {0, 0, 20000, 1, true, 20000, 1, -1, -1, -1},    // playback line: the mute switch
      {1, 0, -1, 1, true, -1, -1, -1, 1, -1},          // switch only
      {1, 0, 70000, -1, true, -1, -1, 65535, -1, -1},  // volume beyond the control's range
      {1, -1, 30000, 1, true, -1, -1, -1, -1, -1},     // the destination line carries no controls
      {2, 0, 30000, 1, false, -1, -1, -1, -1, -1},     // no such destination
      {1, 2, 30000, 1, false, -1, -1, -1, -1, -1},     // no such source
      {-1, 0, 30000, 1, false, -1, -1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    TSignalOSMixer m(nullptr);
    ASSERT_EQ(m.MixerId(), 0);
    // Volumes start at 7 and switches at 0, so that a control left alone (-1 below) shows.
    auto control = [&](int Destination, int Source, TMixerControlKind Kind) -> uint32_t {
      TMixerControls& cs = m.Destinations().GetItems(Destination)->Connections().Items(Source)->Controls();
      for (int i = 0; i < cs.Count(); ++i)
        if (cs.Items(i).Kind == Kind) return cs.Items(i).ControlID;
      ADD_FAILURE() << "no such control";
      return 0;
    };
    const uint32_t watched[] = {control(0, 0, mckVolume), control(0, 0, mckMute), control(1, 0, mckVolume),
                                control(1, 0, mckCaptureSource), control(1, 1, mckVolume)};
    const int32_t marker[] = {7, 0, 7, 0, 7};
    for (int i = 0; i < 5; ++i) m.Device()->SetControlValue(watched[i], marker[i]);
    EXPECT_EQ(m.SetLineControls(c.Destination, c.Source, c.Volume, -1, c.Switch), c.Result)
        << c.Destination << "/" << c.Source;
    const int want[] = {c.MasterVolume, c.MasterMute, c.MicVolume, c.MicCapture, c.LineVolume};
    for (int i = 0; i < 5; ++i) {
      int32_t v = 0;
      ASSERT_EQ(m.Device()->GetControlValue(watched[i], v), MMSYSERR_NOERROR);
      EXPECT_EQ(v, want[i] == -1 ? marker[i] : want[i]) << "row " << &c - cases << ", control " << i;
    }
  }
  // Without a mixer nothing is addressed: here the fake card has none, and the ALSA backend of
  // this machine may have none either.
  Fake.Mixers.clear();
  TSignalOSMixer none(nullptr);
  EXPECT_FALSE(none.SetLineControls(1, 0, 30000, -1, 1));
  SetAudioBackend(nullptr);
  TSignalOSMixer real(nullptr);
  if (real.MixerId() < 0) {
    EXPECT_FALSE(real.SetLineControls(1, 0, 30000, -1, 1));
  }
  SetAudioBackend(&Fake);
}

}  // namespace
}  // namespace kalvo::test
