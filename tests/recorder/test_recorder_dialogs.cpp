// The recorder's dialogs driven through their controls: the recording settings (each control's
// setting, the enabling rules, the tie between zoom band, resolution and raw buffer length, the
// labels, Auto-gain on the fake card with and without a mixer), the saturation warning during
// recordings on the fake card, and the display configuration.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QtTest/QTest>
#include <array>
#include <bit>
#include <cmath>
#include <functional>

#include "platform/qt/Settings.h"
#include "recorder/app/AppConfigVantrel.h"
#include "recorder/dialogs/DisplayConfiguration.h"
#include "recorder/dialogs/RecordingSettings.h"
#include "recorder/dialogs/SaturationWarningDialog.h"
#include "recorder/main/SignalRecording.h"
#include "signalio/sound/SigMixer.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/recorder/RecorderFixture.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo::test {
namespace {

/// Frames of a 1 kHz tone at 44100 Hz, interleaved stereo, with the given peaks (32767 clips).
std::vector<int16_t> Tones(int64_t Frames, double Left, double Right) {
  std::vector<int16_t> v(size_t(2 * Frames));
  for (int64_t i = 0; i < Frames; ++i) {
    const double s = std::sin(2 * std::numbers::pi * 1000 * double(i) / 44100);
    v[size_t(2 * i)] = int16_t(std::lround(Left * s));
    v[size_t(2 * i + 1)] = int16_t(std::lround(Right * s));
  }
  return v;
}

/// Types Text into a form's edit (or the edit of an editable combo box) and presses Enter.
void Enter(QWidget* Form, const char* Name, const char* Text) {
  auto* w = FindControl<QWidget>(Form, Name);
  auto* combo = qobject_cast<QComboBox*>(w);
  QLineEdit* e = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(w);
  ASSERT_NE(e, nullptr) << Name;
  e->selectAll();
  QTest::keyClicks(e, Text);
  QTest::keyClick(e, Qt::Key_Return);
}

class SettingsDialog : public RecorderAudioTest {
protected:
  void SetUp() override {
    RecorderAudioTest::SetUp();
    QtApp();
  }
  template <class W> W* Control(const char* Name) { return FindControl<W>(Form.get(), Name); }
  /// Lets Ms of audio arrive 20 ms at a time, as the waits of the event loop do.
  void Wait(int Ms, const std::function<void()>& BeforeEachStep = nullptr) {
    for (int done = 0; done < Ms; done += 20) {
      if (BeforeEachStep) BeforeEachStep();
      Run(882);
    }
  }

  TMessageRecorder Messages;
  TRecorderAppState State{nullptr};
  std::unique_ptr<TRecordingSettingsForm> Form;
};

// Each control writes its setting at once: typed values when Enter is pressed (within the
// edit's limits), choices when made, check boxes when clicked.
TEST_F(SettingsDialog, EachControlWritesItsSetting) {
  Fake.Devices = {"Card A", "Card B"};
  Form = std::make_unique<TRecordingSettingsForm>(&State);
  enum TKind { Type, Pick, Click };
  struct Case {
    const char* Control;
    TKind Kind;
    const char* Text;  // typed text, or the index picked
    std::function<double()> Setting;
    double Want;
  };
  TRecorderAppState& s = State;
  const Case cases[] = {
      {"FSBox", Type, "48000", [&] { return s.SamplingFrequency(); }, 48000},
      {"FSBox", Pick, "1", [&] { return s.SamplingFrequency(); }, 11025},
      {"DynamicsBox", Pick, "2", [&] { return s.Dynamics(); }, 24},
      {"ChannelEdit", Type, "1", [&] { return s.ChannelCount(); }, 1},
      {"ChannelEdit", Type, "12", [&] { return s.ChannelCount(); }, 8},
      {"DefaultDeviceBox", Click, "", [&] { return s.RecordingDevice(); }, 0},
      {"DeviceBox", Pick, "1", [&] { return s.RecordingDevice(); }, 1},
      {"DefaultDeviceBox", Click, "", [&] { return s.RecordingDevice(); }, -1},
      {"RawSignalHDbox", Click, "", [&] { return s.StoreRawSignal(); }, 0},
      {"EnvelopeHDBox", Click, "", [&] { return s.StoreEnvelope(); }, 0},
      {"StoreEnergybox", Click, "", [&] { return s.StoreEnergy(); }, 0},
      {"EnvelopeBufferEdit", Type, "4096", [&] { return s.EnvelopeBufferLength(); }, 4096},
      {"EnergyBufferEdit", Type, "5", [&] { return s.EnergyBufferLength(); }, 8},
      {"Channel0ScaleEdit", Type, "2.5", [&] { return s.LeftChannelScale(); }, 2.5},
      {"Channel1ScaleEdit", Type, "0.5", [&] { return s.RightChannelScale(); }, 0.5},
      {"Channel0OffsetEdit", Type, "-3", [&] { return s.LeftChannelOffset(); }, -3},
      {"Channel1OffsetEdit", Type, "0.001", [&] { return s.RightChannelOffset(); }, float(0.001)},
      {"ZoomSpectrumBox", Click, "", [&] { return s.ZoomSpectrumEnabled(); }, 1},
      {"ZoomSpectrumExtendedBox", Click, "", [&] { return s.ZoomSpectrumExtResolution(); }, 1},
      {"AttenuationBox", Pick, "2", [&] { return s.ZoomSpectrumAtt(); }, 160},
      {"StartFreqEdit", Type, "100", [&] { return s.ZoomSpectrumStart(); }, 100},
      {"StopFreqEdit", Type, "900", [&] { return s.ZoomSpectrumStop(); }, 900},
  };
  TModalAnswer answer([&](QDialog& d) {
    for (const Case& c : cases) {
      if (c.Kind == Type) {
        Enter(&d, c.Control, c.Text);
      } else if (c.Kind == Pick) {
        auto* box = Control<QComboBox>(c.Control);
        const int i = std::atoi(c.Text);
        ASSERT_TRUE(box->isEnabled()) << c.Control;
        box->setCurrentIndex(i);
        emit box->activated(i);
      } else {
        auto* box = Control<QCheckBox>(c.Control);
        ASSERT_TRUE(box->isEnabled()) << c.Control;
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
      }
      EXPECT_DOUBLE_EQ(c.Setting(), c.Want) << c.Control << " " << c.Text;
    }
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
  });
  EXPECT_TRUE(Form->ShowSettings());
  // A text that is no number leaves the rate alone and says why.
  TModalAnswer typo([&](QDialog& d) { Enter(&d, "FSBox", "44k"); });
  EXPECT_FALSE(Form->ShowSettings());
  EXPECT_EQ(s.SamplingFrequency(), 11025);
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "'44k' is not a valid integer value");
}

// Showing the dialog fills every control from the state and locks the device, its format and
// the zoom switch while the main form records; the zoom controls follow the zoom switch.
TEST_F(SettingsDialog, EnablingRules) {
  Form = std::make_unique<TRecordingSettingsForm>(&State);
  const char* controls[] = {"FSBox",         "DynamicsBox",   "DeviceBox",    "DefaultDeviceBox",
                            "CalibrateButton", "ZoomSpectrumBox", "StartFreqEdit", "StopFreqEdit",
                            "ZoomSpectrumExtendedBox", "ResolutionEdit", "AttenuationBox", "ChannelEdit"};
  struct Case {
    bool Recording, Zoom;
    int Device;
    std::array<int, 12> Enabled;
  };
  const Case cases[] = {
      {false, false, -1, {1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 1}},
      {false, true, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {true, true, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
      {true, false, -1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    State.SetZoomSpectrumEnabled(c.Zoom);
    State.SetRecordingDevice(c.Device);
    Form->SetRecordingActive(c.Recording);
    TModalAnswer answer([&](QDialog&) {
      for (size_t i = 0; i < std::size(controls); ++i)
        EXPECT_EQ(Control<QWidget>(controls[i])->isEnabled(), bool(c.Enabled[i]))
            << controls[i] << (c.Recording ? " recording" : " idle") << (c.Zoom ? " zoom" : "");
      EXPECT_EQ(Control<QCheckBox>("DefaultDeviceBox")->isChecked(), c.Device < 0);
      EXPECT_EQ(Control<QCheckBox>("ZoomSpectrumBox")->isChecked(), c.Zoom);
    });
    Form->ShowSettings();
    EXPECT_EQ(State.RecordingDevice(), c.Device) << "showing the dialog keeps the device";
  }
  // Idle, the zoom switch unlocks the band at once.
  Form->SetRecordingActive(false);
  TModalAnswer answer([&](QDialog&) {
    auto* zoom = Control<QCheckBox>("ZoomSpectrumBox");
    zoom->click();
    EXPECT_EQ(zoom->isChecked(), true);
    EXPECT_TRUE(Control<QWidget>("StartFreqEdit")->isEnabled());
    EXPECT_TRUE(Control<QWidget>("ResolutionEdit")->isEnabled());
  });
  Form->ShowSettings();
}

// The raw buffer length, the zoom band and the resolution keep length = 2 x band / resolution,
// whichever of them the user changes.
TEST_F(SettingsDialog, ZoomBandResolutionAndRawLengthStayTied) {
  Form = std::make_unique<TRecordingSettingsForm>(&State);
  State.SetZoomSpectrumEnabled(true);
  struct Case {
    bool Extended;
    const char* Edit;
    const char* Text;
    int Length;
    double Resolution, Start, Stop;
  };
  const Case cases[] = {
      {false, "ResolutionEdit", "0.01", 53333, 0.15, 0, 4000},   // the first minimum, 0.15 Hz
      {false, "RawBufferEdit", "8000", 8000, 1.0, 0, 4000},
      {false, "ResolutionEdit", "0.5", 16000, 0.5, 0, 4000},
      {true, "ResolutionEdit", "0.01", 262144, 0.01, 0, 4000},   // the longest buffer
      {false, "ResolutionEdit", "0.01", 48000, 1 / 6.0, 0, 4000},  // once Extended changed: 1/6 Hz
      {false, "StopFreqEdit", "2000", 2000, 2.0, 0, 2000},
      {false, "StartFreqEdit", "5000", 8, 2.0, 5000, 5000},  // the stop follows the start up
  };
  for (const Case& c : cases) {
    State.SetZoomSpectrumStart(0);
    State.SetZoomSpectrumStop(4000);
    State.SetZoomSpectrumResolution(2);
    State.SetRawBufferLength(4000);
    State.SetZoomSpectrumExtResolution(c.Extended);
    TModalAnswer answer([&](QDialog& d) {
      EXPECT_NEAR(Control<TKalFloatEdit>("ResolutionEdit")->Position(), 2.0, 1e-6);
      Enter(&d, c.Edit, c.Text);
      const std::string at = std::string(c.Edit) + " " + c.Text;
      EXPECT_EQ(State.RawBufferLength(), c.Length) << at;
      EXPECT_EQ(Control<TKalFloatEdit>("RawBufferEdit")->IntPosition(), c.Length) << at;
      EXPECT_NEAR(State.ZoomSpectrumResolution(), c.Resolution, 1e-6) << at;
      EXPECT_NEAR(Control<TKalFloatEdit>("ResolutionEdit")->Position(), c.Resolution, 1e-6) << at;
      EXPECT_EQ(State.ZoomSpectrumStart(), c.Start) << at;
      EXPECT_EQ(State.ZoomSpectrumStop(), c.Stop) << at;
      EXPECT_EQ(Control<TKalFloatEdit>("StopFreqEdit")->Position(), c.Stop) << at;
    });
    Form->ShowSettings();
  }
  // A state whose length and resolution disagree comes out of the dialog tied again.
  State.SetZoomSpectrumStart(0);
  State.SetZoomSpectrumStop(4000);
  State.SetRawBufferLength(4000);
  State.SetZoomSpectrumResolution(1);
  TModalAnswer answer([&](QDialog&) {});
  Form->ShowSettings();
  EXPECT_EQ(State.RawBufferLength(), std::lround(8000 / State.ZoomSpectrumResolution()));
  EXPECT_EQ(Control<TKalFloatEdit>("RawBufferEdit")->IntPosition(), State.RawBufferLength());
}

// Times and frequency resolutions of the three display buffers (closed forms: the envelope and
// energy rates are Fs / NextPow2(Fs div 30) and Fs / NextPow2(Fs div 40)).
TEST_F(SettingsDialog, BufferLabels) {
  Form = std::make_unique<TRecordingSettingsForm>(&State);
  struct Case {
    int Fs, Raw, Envelope, Energy;
    bool Zoom;
    double Resolution;
    const char *RawTime, *RawFreq, *EnvTime, *EnvFreq, *EnergyTime, *EnergyFreq;
  };
  const Case cases[] = {
      // 4410 / 44100 s; 2000 / (44100 / 2048) s
      {44100, 4410, 2000, 2000, false, 1, "0.10s", "10.000Hz", "92.8798s", "10.767mHz", "92.8798s", "10.767mHz"},
      // 8000 / 512 = 15.625 Hz envelope, 8000 / 256 = 31.25 Hz energy
      {8000, 8000, 1000, 500, false, 1, "1.00s", "1.000Hz", "64.00s", "15.625mHz", "16.00s", "62.500mHz"},
      // the zoom spectrum: 2 x 4000 / 16000 = 0.5 Hz
      {44100, 16000, 64, 64, true, 0.5, "2.000s", "500.000mHz", "2.9722s", "336.456mHz", "2.9722s", "336.456mHz"},
  };
  for (const Case& c : cases) {
    State.SetSamplingFrequency(c.Fs);
    State.SetRawBufferLength(c.Raw);
    State.SetEnvelopeBufferLength(c.Envelope);
    State.SetEnergyBufferLength(c.Energy);
    State.SetZoomSpectrumEnabled(c.Zoom);
    State.SetZoomSpectrumResolution(float(c.Resolution));
    TModalAnswer answer([&](QDialog&) {
      const std::pair<const char*, const char*> labels[] = {
          {"RawTimeLabel", c.RawTime}, {"RawFreqLabel", c.RawFreq},       {"EnvTimeLabel", c.EnvTime},
          {"EnvFreqLabel", c.EnvFreq}, {"EnergyTimeLabel", c.EnergyTime}, {"EnergyFreqLabel", c.EnergyFreq}};
      for (auto [name, text] : labels) EXPECT_EQ(Control<QLabel>(name)->text().toStdString(), text) << name << " " << c.Fs;
    });
    Form->ShowSettings();
  }
}

// Auto-gain on a card whose level follows its own mixer: the recorded peak is proportional to
// the capture volume (40000 at full volume, so the card clips there). From full volume the
// search steps down and up in halving steps, each change followed by 200 ms of settling, and
// ends with the peak at the target or at most one smallest step above it.
TEST_F(SettingsDialog, AutoGainSteersTheMixerVolumeToTheTarget) {
  Fake.Mixers = {{{"Master", 2, true, true, false, false}, {"Mic", 2, false, false, true, true}}};
  Form = std::make_unique<TRecordingSettingsForm>(&State);
  TMixerConnection* mic = Form->Mixer().Destinations().GetItems(1)->Connections().Items(0);
  const uint32_t volumeId = mic->Controls().Items(0).ControlID;
  auto volume = [&] {
    int32_t v = -1;
    Form->Mixer().Device()->GetControlValue(volumeId, v);
    return v;
  };
  auto peak = [](int32_t Volume) { return std::min(32767L, std::lround(Volume / 65535.0 * 40000)); };
  std::vector<int> waits, volumes, bars;
  int nested = 0;
  auto* button = Control<QPushButton>("CalibrateButton");
  Form->WaitWithMessages = [&](int Ms) {
    waits.push_back(Ms);
    volumes.push_back(volume());
    bars.push_back(Control<QSlider>("VolumeBar")->value());
    if (waits.size() == 2) {
      button->click();  // a click while the search runs does nothing
      ++nested;
    }
    // The card's audio: a tone at a quarter of the sampling rate (0, peak, 0, -peak) at the
    // volume of the moment, the right channel at half the left.
    Wait(Ms, [&] {
      const int16_t a = int16_t(peak(volume()));
      for (int i = 0; i < 882; ++i) {
        const int16_t x = i % 4 == 1 ? a : i % 4 == 3 ? int16_t(-a) : 0;
        for (int16_t v : {x, int16_t(x / 2)})
          for (int b = 0; b < 2; ++b) Fake.CaptureSource.push_back(uint8_t(uint16_t(v) >> (8 * b)));
      }
    });
  };
  TModalAnswer answer([&](QDialog&) {
    Control<QCheckBox>("DefaultDeviceBox")->click();  // the first device: mixer source 0, the Mic
    Control<QSlider>("VolumeBar")->setValue(65536);
    EXPECT_EQ(volume(), 65535) << "the bar moves the mixer";
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("OkButton"), Qt::LeftButton);
  });
  Form->ShowSettings();
  EXPECT_EQ(button->text(), "Auto-Gain");
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(Fake.OpenStreams(), 0) << "the level input is closed again";
  ASSERT_GT(waits.size(), 10u);
  EXPECT_EQ(waits[0], 500);
  for (size_t i = 1; i < waits.size(); ++i) EXPECT_EQ(waits[i], 200) << i;
  // The bar drives the mixer; its changes step through the halving series 16384, 8192, ...,
  // 64 (the smallest step above 32), each followed by a wait.
  std::vector<int> steps;
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(volumes[i], std::min(bars[i], 65535)) << i;
    const int d = i ? std::abs(bars[i] - bars[i - 1]) : 0;
    if (d != 0 && (steps.empty() || steps.back() != d)) steps.push_back(d);
  }
  std::vector<int> halving;
  for (int d = 16384; d > 32; d /= 2) halving.push_back(d);
  EXPECT_EQ(steps, halving);
  const int target = 16384;  // 50 % of the positive full scale of 16 bits
  const int v = Control<QSlider>("VolumeBar")->value();
  EXPECT_EQ(volume(), std::min(v, 65535));
  EXPECT_GE(peak(v), target);
  EXPECT_LT(peak(v - 64), target);
}

// Without a mixer the bar addresses nothing, and Auto-gain still runs: here the level never
// follows, so the search turns the bar all the way down.
TEST_F(SettingsDialog, WithoutAMixerTheVolumeAddressesNothing) {
  ASSERT_TRUE(Fake.Mixers.empty());
  Form = std::make_unique<TRecordingSettingsForm>(&State);
  EXPECT_EQ(Form->Mixer().MixerId(), -1);
  EXPECT_FALSE(Form->Mixer().SetLineControls(1, 0, 30000, -1, 1));
  Fake.CaptureSource = Bytes(Tones(44100 * 30, 30000, 30000));
  Form->WaitWithMessages = [&](int Ms) { Wait(Ms); };
  TModalAnswer answer([&](QDialog&) {
    Control<QSlider>("VolumeBar")->setValue(40000);
    QTest::mouseClick(Control<QPushButton>("CalibrateButton"), Qt::LeftButton);
  });
  Form->ShowSettings();
  EXPECT_EQ(Control<QSlider>("VolumeBar")->value(), 0);
  EXPECT_EQ(Control<QPushButton>("CalibrateButton")->text(), "Auto-Gain");
  EXPECT_TRUE(Messages.Requests.empty());
}

// ---------------------------------------------------------------------------------------------
// The dialogs on the main form during recordings from the fake card

class RecorderDialogs : public RecorderAudioTest {
protected:
  void SetUp() override {
    RecorderAudioTest::SetUp();
    QtApp();
    setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
    TRegistryIniFile::SetRootFolder(Path("config"));
    SetApplicationTitle("Quorvan - Vantrel");
    Messages.Answer = mrYes;
    Files.FileName = Path("take.wav");
    RecorderAppState = new TRecorderAppState(nullptr);
    Form = std::make_unique<TSignalRecordingForm>();
    Form->show();
    Dialog = Form->SaturationWarningDialog();
  }
  void TearDown() override {
    Form.reset();
    delete RecorderAppState;
    RecorderAppState = nullptr;
    TRegistryIniFile::SetRootFolder("");
    unsetenv("XDG_DATA_HOME");
    RecorderAudioTest::TearDown();
  }
  /// One device buffer (32768 frames) with these peaks.
  void Buffer(double Left, double Right) {
    const std::vector<uint8_t> b = Bytes(Tones(32768, Left, Right));
    Fake.CaptureSource.insert(Fake.CaptureSource.end(), b.begin(), b.end());
    Run(32768);
  }
  TSignalSaturationWarning* Warning(int Channel) const {
    return Form->Graph().SaturationWarnList->GetItems(Channel);
  }
  QColor Lamp(int Index) const { return Dialog->Lamp(Index)->Color(); }

  TMessageRecorder Messages;
  TFileAnswer Files;
  std::unique_ptr<TSignalRecordingForm> Form;
  TSaturationWarningDialogForm* Dialog = nullptr;
};

const QColor Red(255, 0, 0), Green(0, 128, 0), Blue(0, 0, 255);

// A clip on channel 1 alone shows that channel with lamps 1 and 3 red; the window does not
// block: buffers keep arriving, are processed and written while it is shown.
TEST_F(RecorderDialogs, AClipOnOneChannelShowsItWithoutStoppingTheRecording) {
  EXPECT_EQ(Dialog->windowTitle().toStdString(), "Saturation warning");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Lamp(i), Blue);
  Form->Action("Start")->trigger();
  ASSERT_TRUE(Form->Graph().Recording());
  Buffer(1000, 1000);
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_EQ(Lamp(1), Green) << "each buffer refreshes the lamps";
  Buffer(1000, 32767);
  ASSERT_TRUE(Dialog->isVisible());
  EXPECT_FALSE(Dialog->isModal());
  EXPECT_EQ(Dialog->windowTitle().toStdString(), "Saturation warning for channel 1");
  EXPECT_EQ(Lamp(1), Red);
  EXPECT_EQ(Lamp(2), Red);
  EXPECT_EQ(Lamp(3), Red);
  EXPECT_TRUE(Dialog->LampLabel(1)->isEnabled());
  EXPECT_FALSE(Warning(0)->Clipped());
  EXPECT_EQ(Dialog->Warning(), Warning(1));
  // Two more buffers while the window is open: both are processed, and the lamps follow.
  Buffer(1000, 1000);
  Buffer(1000, 1000);
  EXPECT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Form->Graph().RecordedFrames(), 4 * 32768);
  EXPECT_EQ(Lamp(1), Red);
  EXPECT_EQ(Lamp(3), Green);
  EXPECT_FALSE(Dialog->LampLabel(3)->isEnabled());
  // Lamp 2 turns green with the first block judged after 5 s of clean input, lamp 1 stays red.
  const int clean = int(std::floor(5.0 / (32768 / 44100.0))) + 1;
  for (int i = 2; i < clean - 1; ++i) Buffer(1000, 1000);
  EXPECT_EQ(Lamp(2), Red);
  Buffer(1000, 1000);
  EXPECT_EQ(Lamp(2), Green);
  EXPECT_EQ(Lamp(1), Red);
  Form->Action("Stop")->trigger();
  EXPECT_EQ(ReadWav(Path("take.wav")).Samples.size(), size_t(2 * (clean + 2) * 32768));
}

// "Ignore once" clears the warning and keeps watching; "Ignore all" silences the channel until
// the next Start, other channels still warn.
TEST_F(RecorderDialogs, IgnoreOnceAndIgnoreAll) {
  Form->Action("Start")->trigger();
  Buffer(1000, 32767);
  ASSERT_TRUE(Dialog->isVisible());
  QTest::mouseClick(Dialog->IgnoreButton(), Qt::LeftButton);
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_FALSE(Warning(1)->Clipped());
  Buffer(1000, 1000);
  EXPECT_FALSE(Dialog->isVisible());
  Buffer(1000, 32767);
  ASSERT_TRUE(Dialog->isVisible()) << "still watched";

  QTest::mouseClick(Dialog->IgnoreAllButton(), Qt::LeftButton);
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_FALSE(Warning(1)->Active());
  Buffer(1000, 32767);
  EXPECT_FALSE(Dialog->isVisible()) << "channel 1 is ignored";
  Buffer(32767, 32767);
  ASSERT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Dialog->windowTitle().toStdString(), "Saturation warning for channel 0");
  QTest::mouseClick(Dialog->IgnoreAllButton(), Qt::LeftButton);

  // The next Start watches every channel again.
  Form->Action("Stop")->trigger();
  Form->Action("Start")->trigger();
  ASSERT_TRUE(Form->Graph().Recording());
  EXPECT_TRUE(Warning(1)->Active());
  Buffer(1000, 32767);
  ASSERT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Dialog->windowTitle().toStdString(), "Saturation warning for channel 1");
  Form->Action("Stop")->trigger();
}

// Both channels clip: the first one is shown, the second waits for a later buffer.
TEST_F(RecorderDialogs, StopRecordingStopsAndCloses) {
  Form->Action("Start")->trigger();
  Buffer(32767, 32767);
  ASSERT_TRUE(Dialog->isVisible());
  EXPECT_EQ(Dialog->windowTitle().toStdString(), "Saturation warning for channel 0");
  EXPECT_FALSE(Warning(1)->Clipped()) << "not judged in this buffer";
  QTest::mouseClick(Dialog->StopButton(), Qt::LeftButton);
  EXPECT_FALSE(Form->Graph().Recording());
  EXPECT_FALSE(Form->Action("Start")->isChecked());
  EXPECT_FALSE(Dialog->isVisible());
  EXPECT_FALSE(Warning(0)->Clipped()) << "Stop resets the warnings";
  EXPECT_EQ(ReadWav(Path("take.wav")).Samples.size(), size_t(2 * 32768));
}

// "Settings..." edits the state modally and the graph takes it afterwards; while recording the
// device settings are locked.
TEST_F(RecorderDialogs, SettingsCommandConfiguresTheGraph) {
  TModalAnswer answer([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle().toStdString(), "Recording settings");
    EXPECT_EQ(FindControl<QTabWidget>(&d, "PageControl1")->tabText(0).toStdString(), "Audio");
    EXPECT_EQ(FindControl<QWidget>(&d, "FSBox")->isEnabled(), !Form->Graph().Recording());
    FindControl<QCheckBox>(&d, "EnvelopeHDBox")->click();
    QTest::mouseClick(FindControl<QPushButton>(&d, "OkButton"), Qt::LeftButton);
  });
  Form->Action("Settings...")->trigger();
  EXPECT_FALSE(RecorderAppState->StoreEnvelope());
  EXPECT_FALSE(Form->Graph().EnvelopeWrite->Active());
  Form->Action("Start")->trigger();
  Form->Action("Settings...")->trigger();
  EXPECT_TRUE(Form->Graph().EnvelopeWrite->Active()) << "changed while recording, taken at once";
  Form->Action("Stop")->trigger();
}

// "Display configuration..." opens a window that does not block; each rate typed into it goes
// to the display timer at once, within 0.2 to 20 Hz.
TEST_F(RecorderDialogs, DisplayConfigurationSetsTheDisplayRate) {
  Form->Action("Display configuration...")->trigger();
  TDisplayConfigurationForm* d = Form->DisplayConfigurationForm();
  ASSERT_TRUE(d->isVisible());
  EXPECT_FALSE(d->isModal());
  EXPECT_EQ(d->DisplayUpdateFreqEdit()->text().toStdString(), "10.0");
  Form->Action("Start")->trigger();
  const std::pair<const char*, float> rates[] = {{"2.5", 2.5f}, {"50", 20.0f}, {"0", 0.2f}};
  for (auto [text, want] : rates) {
    Enter(d, "DisplayUpdateFreqEdit", text);
    EXPECT_FLOAT_EQ(RecorderAppState->DisplayUpdateFreq(), want) << text;
    EXPECT_FLOAT_EQ(Form->Graph().DisplayTimer->Frequency(), want) << text;
  }
  QTest::mouseClick(d->CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(d->isVisible());
  Form->Action("Stop")->trigger();
  RecorderAppState->SetDisplayUpdateFreq(4);
  Form->Action("Display configuration...")->trigger();
  EXPECT_EQ(d->DisplayUpdateFreqEdit()->text().toStdString(), "4.0");
}

}  // namespace
}  // namespace kalvo::test
