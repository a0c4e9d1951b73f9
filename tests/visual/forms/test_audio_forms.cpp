// The recording and playback forms on the fake audio backend: controls to component settings,
// settings refused while the device runs, Live and Update, Cancel, the statistics and the level
// calibration running while buffers keep arriving.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "platform/rtl/MessageQueue.h"
#include "tests/signalio/sound/SoundFixture.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/forms/AudioForms.h"

namespace kalvo {
namespace {

// Drives the recording and playback dialogs through their named controls and compares each step
// with the component being edited. A fake audio backend replaces the current one for the length of
// a test. Tests set up a component, load it into a form, act on controls or menu items and read
// the component's properties back. Where audio has to flow, Run advances the fake device by a
// number of frames and then handles the queued messages, so the effects are visible when it
// returns.
class AudioFormTest : public test::FormsTest {
public:
  AudioFormTest() {
    // Messages still queued from earlier are handled while the previous backend is installed,
    // before the fake takes its place.
    ProcessMessages();
    FPrevious = SetAudioBackend(&Fake);
  }
  ~AudioFormTest() override {
    // The queue is drained after the switch back but inside the destructor body, while the Fake
    // member still exists for any message that refers to it.
    SetAudioBackend(FPrevious);
    ProcessMessages();
  }
  void Run(int64_t Frames) {
    Fake.Advance(Frames);
    ProcessMessages();
  }
  template <class W> W* Control(QWidget* Form, const char* Name) { return test::FindControl<W>(Form, Name); }
  void Pick(QWidget* Form, const char* Combo, int Index) { test::PickItem(Form, Combo, Index); }
  void Type(QWidget* Form, const char* Edit, const char* Text) {
    auto* e = Control<TKalFloatEdit>(Form, Edit);
    e->setText(Text);  // the change event of typing
  }
  static QString Captions(QMenu* Menu) {
    QStringList c;
    // A separator is written as "-", so the order, grouping and texts of a whole menu compare as
    // one string.
    for (QAction* a : Menu->actions()) c << (a->isSeparator() ? "-" : a->text());
    return c.join("|");
  }

  TFakeAudioBackend Fake;

private:
  TAudioBackend* FPrevious = nullptr;
};

TEST_F(AudioFormTest, RecordingControlsWriteTheComponent) {
  TSignalIn in(nullptr);
  int updates = 0;
  in.OnParameterUpdate = [&](TObject*) { ++updates; };
  TSignalInDialogForm f;
  f.LoadFromSignal(&in, true);
  f.SetLive(true);
  EXPECT_EQ(Captions(f.WindowEditMenu()).toStdString(),
            "Live|-|Stay on top|Dock|-|Save settings...|Load settings...|-|Record|Stop");
  EXPECT_FALSE(f.PageControl()->isTabVisible(2)) << "the gain control page starts hidden";
  EXPECT_EQ(Control<QComboBox>(&f, "DeviceBox")->currentText(), "Fake audio device");

  // 0.1 s at 44.1 kHz, 16 bits, stereo.
  Type(&f, "FSEdit", "44100");
  Pick(&f, "DynamicsEditBox", 1);
  Control<QCheckBox>(&f, "StereoBox")->setChecked(true);
  Type(&f, "BufferLengthEdit", "0.1");
  EXPECT_EQ(in.SamplingFrequency(), 44100.0f);
  EXPECT_EQ(in.Quantization(), 16);
  EXPECT_EQ(in.ChannelCount(), 2);
  // 0.1 s * 44100 Hz * 2 channels * 2 bytes = 17640 bytes. The length is typed last, once the
  // rate, sample size and channel count it is converted with are in place.
  EXPECT_EQ(in.BufferSize(), 17640);

  // The lambdas capture nothing: the fixture, form and component come in as arguments. All rows
  // run on the same form and component, so settings add up from row to row.
  const struct {
    const char* Control;
    std::function<void(AudioFormTest&, QWidget*)> Act;
    std::function<bool(const TSignalIn&)> Holds;
  } map[] = {
      {"BuffersEdit", [](auto& t, QWidget* w) { t.Type(w, "BuffersEdit", "6"); },
       [](auto& s) { return s.NumBuffers() == 6; }},
      {"TriggerBox", [](auto& t, QWidget* w) { t.Pick(w, "TriggerBox", 2); },
       [](auto& s) { return s.Triggering() == trAuto; }},
      {"TriggerModeBox", [](auto& t, QWidget* w) { t.Pick(w, "TriggerModeBox", 1); },
       [](auto& s) { return s.TriggerMode() == trAboveBelow; }},
      {"TriggerPositionBox", [](auto& t, QWidget* w) { t.Pick(w, "TriggerPositionBox", 2); },
       [](auto& s) { return s.TriggerPosition() == tpCenter; }},
      {"TriggerChannelBox", [](auto& t, QWidget* w) { t.Pick(w, "TriggerChannelBox", 1); },
       [](auto& s) { return s.TriggerChannel() == chRight; }},
      {"TriggerDelayEdit", [](auto& t, QWidget* w) { t.Type(w, "TriggerDelayEdit", "-2000"); },
       [](auto& s) { return s.TriggerDelay() == -2000; }},
      {"TriggerAboveEdit", [](auto& t, QWidget* w) { t.Type(w, "TriggerAboveEdit", "1500.5"); },
       [](auto& s) { return s.TriggerAbove() == 1500.5f; }},
      {"TriggerBelowEdit", [](auto& t, QWidget* w) { t.Type(w, "TriggerBelowEdit", "-300"); },
       [](auto& s) { return s.TriggerBelow() == -300; }},
      {"AutoTriggerLagBox", [](auto& t, QWidget* w) { t.Type(w, "AutoTriggerLagBox", "-120"); },
       [](auto& s) { return s.MonitorAggressiveness() == -120; }},
  };
  for (const auto& m : map) {
    const int before = updates;
    m.Act(*this, &f);
    EXPECT_TRUE(m.Holds(in)) << m.Control;
    // A change has to be announced at least once; how many calls one edit causes is left open.
    EXPECT_GT(updates, before) << m.Control;
  }
  // The calibration target is written without passing the change on.
  const int before = updates;
  Type(&f, "CalibrationEdit", "70");
  EXPECT_EQ(in.CalibrationTarget(), 70);
  EXPECT_EQ(updates, before);

  // With Live off the component changes, the change goes on only with "Update".
  f.MenuItem("Live")->trigger();
  EXPECT_TRUE(f.UpdateButtonVisible());
  Type(&f, "BuffersEdit", "8");
  EXPECT_EQ(in.NumBuffers(), 8);
  // The count taken before the calibration edit still serves as the base, because that edit must
  // not have raised it.
  EXPECT_EQ(updates, before);
  QTest::mouseClick(f.UpdateButton(), Qt::LeftButton);
  EXPECT_EQ(updates, before + 1);
}

TEST_F(AudioFormTest, SettingsRefusedWhileRecordingAndCancelRestores) {
  TSignalIn in(nullptr);
  // Gives Cancel a known value to return to; it has to be set before the form loads the component.
  in.SetNumBuffers(4);
  in.SetEditorOpen(true);
  // The form must outlive its own closing, since ModalResult is read after Cancel; the test
  // deletes it at the end.
  auto* f = new TSignalInDialogForm;
  f->LoadFromSignal(&in, true);
  f->show();
  f->MenuItem("Record")->trigger();
  ASSERT_TRUE(in.Active());
  for (const char* name : {"DeviceBox", "FSEdit", "DynamicsEditBox", "BuffersEdit", "BufferLengthEdit", "StereoBox"})
    EXPECT_FALSE(Control<QWidget>(f, name)->isEnabled()) << name;
  Pick(f, "DynamicsEditBox", 2);  // "24" while recording
  // setText also reaches a disabled edit, so this checks that the component keeps its 4 buffers
  // and not merely that the control is greyed.
  Type(f, "BuffersEdit", "9");
  EXPECT_EQ(in.Quantization(), 16);
  EXPECT_EQ(in.NumBuffers(), 4);
  // At 16 bits mono, 5000 frames are 10000 bytes, more than one default buffer of 8192 bytes, so
  // at least one buffer is completed before the labels are read.
  Run(5000);
  EXPECT_EQ(Control<QLabel>(f, "TriggerCatchUpLabel")->text(), "Catch-ups: 0");
  EXPECT_TRUE(Control<QLabel>(f, "MonitorFreqLabel")->text().startsWith("Monitor frequency: "));
  f->MenuItem("Stop")->trigger();
  EXPECT_FALSE(in.Active());
  EXPECT_TRUE(Control<QWidget>(f, "DynamicsEditBox")->isEnabled());
  Pick(f, "DynamicsEditBox", 2);
  EXPECT_EQ(in.Quantization(), 24);
  Type(f, "BuffersEdit", "10");
  EXPECT_EQ(in.NumBuffers(), 10);

  QTest::mouseClick(f->CancelButton(), Qt::LeftButton);
  EXPECT_EQ(f->ModalResult(), mrCancel);
  // Cancel takes back the edits accepted after Stop: 10 buffers become 4 again and 24 bits become
  // 16.
  EXPECT_EQ(in.NumBuffers(), 4);
  EXPECT_EQ(in.Quantization(), 16);
  EXPECT_FALSE(in.EditorOpen());
  // The handler must be empty by now, or the component could call into a form that is deleted on
  // the next line.
  EXPECT_FALSE(in.OnDisplayUpdate);
  delete f;
}

TEST_F(AudioFormTest, LookingAtTheFormChangesNothing) {
  // 8192 bytes at 22050 Hz, mono, 16 bits: 0.1857596 s, shown rounded as 0.186.
  TSignalIn in(nullptr);
  ASSERT_EQ(in.BufferSize(), 8192);
  auto* f = new TSignalInDialogForm;
  f->LoadFromSignal(&in, true);
  EXPECT_EQ(Control<TKalFloatEdit>(f, "BufferLengthEdit")->Value(), "0.186");
  f->close();
  EXPECT_EQ(f->ModalResult(), mrOk);
  // Writing the displayed text back would alter the size: 0.186 s * 22050 Hz is about 4101 frames,
  // or 8202 bytes instead of 8192. Closing with mrOk must therefore not store an edit nobody
  // touched.
  EXPECT_EQ(in.BufferSize(), 8192);
  delete f;
}

TEST_F(AudioFormTest, CalibrationRunsWhileBuffersKeepArriving) {
  // A steady stereo tone at 20000 of 32768: above a 50 % target, so the volume goes down.
  std::vector<int16_t> tone(2 * 44100 * 10);
  // The integer division i / 2 gives both samples of a frame the same phase, so left and right
  // carry the same tone.
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(std::lround(20000 * std::sin(0.05 * double(i / 2))));
  Fake.CaptureSource = test::Pcm16(tone);
  TSignalIn in(nullptr);
  in.SetChannelCount(2);
  in.SetEditorOpen(true);
  int filled = 0;
  in.OnBufferFilled = [&](TObject*) {
    ++filled;
    return true;
  };
  TSignalInDialogForm f;
  f.LoadFromSignal(&in, true);
  int64_t frames = 0;
  int waits = 0, nested = 0;
  auto* button = Control<QPushButton>(&f, "CalibrateButton");
  // Each wait lets 200 ms of audio arrive and be handled, as the event loop would.
  f.WaitProcessingMessages = [&](int Ms) {
    ++waits;
    EXPECT_EQ(button->text(), "Wait...");
    // Turns the wait into frames of the current rate: 200 ms at 22050 Hz is 22050 * 200 / 1000 =
    // 4410 frames.
    const int64_t n = int64_t(in.SamplingFrequency()) * Ms / 1000;
    Run(n);
    frames += n;
    // The click happens inside the handler of the first click, on the first wait only. Nested
    // counts that this branch ran, so the check cannot pass without the second click.
    if (waits == 1) {
      button->click();  // a second click while calibrating does nothing
      ++nested;
    }
  };
  button->click();  // not recording yet
  // Has to stop the test on failure, since the next line reads element 0. The refusal must come
  // before any waiting, hence waits is still 0.
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Recording is not running!");
  EXPECT_EQ(waits, 0);

  auto* bar = Control<QSlider>(&f, "VolumeBar");
  bar->setValue(40000);
  ASSERT_TRUE(in.Start());
  button->click();
  EXPECT_EQ(button->text(), "Calibrate");
  EXPECT_GT(waits, 5);
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(Messages.Requests.size(), 1u);
  // The bar was set to 40000 before the calibration, so ending at 0 shows that it was moved all
  // the way down.
  EXPECT_EQ(bar->value(), 0);
  // Every buffer the device filled during the calibration reached the component.
  const int64_t bufferFrames = in.BufferSize() / 4;
  EXPECT_EQ(int64_t(filled), frames / bufferFrames);
  EXPECT_EQ(int64_t(in.ReturnedCount()), frames / bufferFrames);
  in.Stop();
}

TEST_F(AudioFormTest, PlaybackFormWritesItsComponent) {
  TSignalOut out(nullptr);
  int updates = 0;
  out.OnParameterUpdate = [&](TObject*) { ++updates; };
  out.SetEditorOpen(true);
  auto* f = new TSignalOutDialogForm;
  f->LoadFromSignal(&out, true);
  EXPECT_EQ(Captions(f->WindowEditMenu()).toStdString(),
            "Stay on top|Dock|-|Save settings...|Load settings...|-|Play|Stop|Pause");
  EXPECT_FALSE(f->UpdateButtonVisible());
  EXPECT_EQ(Control<QLabel>(f, "SamplingFreqLabel")->text(), "Sampling frequency: 22050 [Hz]");
  EXPECT_EQ(Control<QLabel>(f, "StereoLabel")->text(), "Stereo: False");
  Pick(f, "DynamicsBox", 0);
  EXPECT_EQ(out.Quantization(), 8);
  Type(f, "BuffersEdit", "5");
  EXPECT_EQ(out.NumBuffers(), 5);
  Type(f, "ScaleFactorEdit", "0.5");
  EXPECT_EQ(out.ScaleFactor(), 0.5f);
  Type(f, "BufferLengthEdit", "0.5");
  // 0.5 s * 22050 Hz * 1 byte = 11025 bytes. The single byte per sample comes from picking 8 bits
  // above.
  EXPECT_EQ(out.BufferSize(), 11025);
  EXPECT_EQ(updates, 4) << "playback passes every change on";
  f->MenuItem("Pause")->trigger();
  EXPECT_TRUE(out.Paused());
  QTest::mouseClick(f->CancelButton(), Qt::LeftButton);
  // The test never set these values before loading, so Cancel must bring back the ones a new
  // component starts with.
  EXPECT_EQ(out.NumBuffers(), 4);
  EXPECT_EQ(out.Quantization(), 16);
  EXPECT_EQ(out.ScaleFactor(), 1.0f);
  EXPECT_FALSE(out.EditorOpen());
  delete f;
}

}  // namespace
}  // namespace kalvo
