// The signal generator view: tones show their spectrum peaks, two checked channels play through
// the fake sound card sample by sample as the generators make them, the view state stream and its
// round trip, and the controls driven through the real widgets.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "analyzer/state/AppState.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "platform/audio/FakeAudio.h"
#include "platform/rtl/Classes.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/processing/Generator.h"
#include "signal/processing/RateConverter.h"
#include "signalio/sound/AudioSignal.h"
#include "tests/analyzer/SineRecord.h"
#include "tests/analyzer/ViewsFixture.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/dialogs/SignalDialogs.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

using test::Sine;

/// Generator Index of the view makes a sine of Frequency and Amplitude, in a template "Tone".
void SetTone(TSignalGeneratorUnitForm& F, int Index, double Frequency, double Amplitude) {
  // Puts a fresh template into the generator, so lines of an earlier one do not add to the tone.
  // Nothing is computed here: the new samples appear after the next SetupView or RegenerateAll.
  TSignalGenerator* g = F.SignalGenerators()->GetItems(Index);
  g->Sounds()->NewTemplate("Tone");
  g->Sounds()->GetTemplate()->AddLine(Sine(Frequency, Amplitude));
  // Marks the lines as not loaded, so that the generator takes over the changed template when it
  // next runs.
  g->SetLinesLoaded(false);
}

/// The frequency of the largest point of a chart series.
double PeakX(const TChartSeries& S) {
  // The comparison below is strict, so of several equal maxima the first one wins.
  int best = 0;
  for (int i = 1; i < S.Count(); ++i)
    if (S.YValues()[i] > S.YValues()[best]) best = i;
  // An empty series gives -1, which lies far from the tones used here and makes the caller's
  // comparison fail instead of reading a missing point.
  return S.Count() ? S.XValues()[best] : -1;
}

// Gives each test a form of its own, with a fake sound card and a separate application state. Both
// are reached through globals, so the old values are kept and put back at the end.
class GeneratorView : public test::ViewsTest {
protected:
  // The members are initialised before this body runs, so the form already exists when the state
  // and the audio backend are exchanged.
  GeneratorView() {
    FOldState = AppState;
    AppState = &FState;
    // Messages still waiting are handled before the backend changes, so they do not arrive while
    // the fake is in place.
    ProcessMessages();
    FOldBackend = SetAudioBackend(&Fake);
  }
  ~GeneratorView() override {
    // The form must go first, while the fake card and the state are still installed. Left to the
    // member destructors, it would be destroyed only after the globals had been put back.
    Form.reset();
    SetAudioBackend(FOldBackend);
    // Handles what is still queued while AppState points to this fixture's state, which is given
    // up on the next line.
    ProcessMessages();
    AppState = FOldState;
  }
  // The fake card moves on by Frames, then the messages this caused are delivered. Without the
  // second step the form would not react to what the card has played.
  void Run(int64_t Frames) {
    Fake.Advance(Frames);
    ProcessMessages();
  }
  QWidget* Panel() const { return Form->Panel(); }
  QTreeWidgetItem* Row(int I) const { return Form->ChannelSelectionBox()->topLevelItem(I); }

  TFakeAudioBackend Fake;
  TFileAnalyzerAppState FState{nullptr};
  // Declared after Fake and FState, so that it is destroyed before them even without the explicit
  // reset.
  std::unique_ptr<TSignalGeneratorUnitForm> Form = std::make_unique<TSignalGeneratorUnitForm>();

private:
  TFileAnalyzerAppState* FOldState = nullptr;
  TAudioBackend* FOldBackend = nullptr;
};

// Drives the two default channels from template to chart: generator, signal series, spectrum
// analyser and spectrum series.
TEST_F(GeneratorView, TonesAt44100HzShowTheirSpectrumPeaks) {
  SetTone(*Form, 0, 1000, 1);
  SetTone(*Form, 1, 2000, 0.5);
  Form->SetupView(Host, &Slots);
  EXPECT_EQ(Host.Area.currentWidget(), Form->Panel());
  // The distance between two spectrum lines, 44100 / 4096 or about 10.8 Hz. A peak can lie that
  // far from the tone, so this is the tolerance.
  const double bin = 44100.0 / 4096;
  const double tones[] = {1000, 2000};
  for (int ch = 0; ch < 2; ++ch) {
    TChartSeries* spectrum = Form->SpectrumChart()->GetSpectrums()->GetItem(ch)->Series();
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->Name(), "SpectrumChannel" + std::to_string(ch));
    EXPECT_GT(spectrum->Count(), 100);
    EXPECT_NEAR(PeakX(*spectrum), tones[ch], bin) << "channel " << ch;
    TChartSeries* signal = Form->SignalChart()->GetSignals()->GetItem(ch)->Series();
    ASSERT_NE(signal, nullptr);
    // The colour is what links a channel's curves across the two charts, so both series must have
    // the same one.
    EXPECT_EQ(signal->SeriesColor(), spectrum->SeriesColor());
    EXPECT_GT(signal->Count(), 100);
  }
  EXPECT_EQ(Row(0)->text(1).toStdString(), "Tone");
}

// Controls typed into as the user does: text that is no number leaves the generators alone.
TEST_F(GeneratorView, FrequencyAndLengthBoxesSetEveryGenerator) {
  // The rows build on each other: a row changes one box, and the other column repeats what earlier
  // rows left behind. The text "abc" therefore has to leave the length at 1024.
  Form->SetupView(Host, &Slots);
  struct {
    const char* Box;
    const char* Text;
    double Fs;
    int Length;
  } cases[] = {
      {"SamplingFrequencyBox", "11025", 11025, 4096}, {"SampleCountBox", "1024", 11025, 1024},
      {"SampleCountBox", "abc", 11025, 1024},         {"SamplingFrequencyBox", "xyz", 11025, 1024},
      {"SamplingFrequencyBox", "96000", 96000, 1024},
  };
  for (const auto& c : cases) {
    auto* box = test::FindControl<QComboBox>(Panel(), c.Box);
    // Selecting the old text first makes the keys replace it instead of being added to it.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), c.Text);
    // The boxes apply to the whole view, so both generators are checked after each entry.
    for (int i = 0; i < 2; ++i) {
      TSignalGenerator* g = Form->SignalGenerators()->GetItems(i);
      EXPECT_DOUBLE_EQ(g->SamplingFrequency(), c.Fs) << c.Box << " " << c.Text;
      EXPECT_EQ(g->Length(), c.Length) << c.Box << " " << c.Text;
    }
  }
}

// A channel consists of a row, a generator, an analyser and a series in each chart. Changing the
// count has to keep these lists equally long and leave the remaining channels as they were.
TEST_F(GeneratorView, ChannelCountAddsAndRemovesRowsSeriesAndComponentsAtTheEnd) {
  SetTone(*Form, 0, 1000, 1);
  Form->SetupView(Host, &Slots);
  test::TypeInto(Panel(), "ChannelCountEdit", "3");
  ASSERT_EQ(Form->ChannelSelectionBox()->topLevelItemCount(), 3);
  EXPECT_EQ(Row(2)->text(0).toStdString(), "2");
  EXPECT_EQ(Row(2)->checkState(0), Qt::Checked);
  // The new row takes its text from its own generator, not from the first channel, which is named
  // "Tone".
  EXPECT_EQ(Row(2)->text(1).toStdString(), Form->SignalGenerators()->GetItems(2)->Sounds()->TemplateName());
  EXPECT_EQ(Row(0)->text(1).toStdString(), "Tone");
  EXPECT_EQ(Form->SignalGenerators()->GetCount(), 3);
  EXPECT_EQ(Form->SpectrumAnalyzerList()->GetCount(), 3);
  TDSPTeeItem* spectrum = Form->SpectrumChart()->GetSpectrums()->GetItem(2);
  TDSPTeeItem* signal = Form->SignalChart()->GetSignals()->GetItem(2);
  EXPECT_EQ(spectrum->Series()->Name(), "SpectrumChannel2");
  EXPECT_EQ(signal->Series()->Name(), "SignalChannel2");
  EXPECT_EQ(spectrum->Caption(), "Channel 2");
  EXPECT_EQ(signal->Caption(), "Channel 2");
  // The new analyser must be connected to the new generator, or channel 2 would show another
  // channel's spectrum.
  EXPECT_EQ(Form->SpectrumAnalyzerList()->GetItems(2)->Input(), Form->SignalGenerators()->GetItems(2));
  // Unchecking a row hides both series of its channel.
  Row(1)->setCheckState(0, Qt::Unchecked);
  EXPECT_FALSE(Form->SignalChart()->GetSignals()->GetItem(1)->Series()->Active());
  EXPECT_FALSE(Form->SpectrumChart()->GetSpectrums()->GetItem(1)->Series()->Active());
  EXPECT_TRUE(Form->SignalChart()->GetSignals()->GetItem(0)->Series()->Active());

  // Taken after channel 1 was hidden, so the difference below shows that hidden series are removed
  // too: going from three channels to one takes away two.
  const int seriesBefore = Form->SpectrumChart()->SeriesCount();
  test::TypeInto(Panel(), "ChannelCountEdit", "1");
  EXPECT_EQ(Form->ChannelSelectionBox()->topLevelItemCount(), 1);
  EXPECT_EQ(Form->SignalGenerators()->GetCount(), 1);
  EXPECT_EQ(Form->SpectrumChart()->GetSpectrums()->Count(), 1);
  EXPECT_EQ(Form->SignalChart()->GetSignals()->Count(), 1);
  EXPECT_EQ(Form->SpectrumChart()->SeriesCount(), seriesBefore - 2);
}

// Selecting rows 0 and 2 and changing the dialog's generator copies it to exactly those two.
TEST_F(GeneratorView, DialogChangesReachTheSelectedRowsOnly) {
  Form->SetupView(Host, &Slots);
  test::TypeInto(Panel(), "ChannelCountEdit", "3");
  for (int i = 0; i < 3; ++i) SetTone(*Form, i, 1000, 1);
  // SetTone only marks the lines as changed, so the three signals are computed here before the
  // selection starts.
  Form->RegenerateAll();
  QTreeWidget* box = Form->ChannelSelectionBox();
  // The clicks below aim at row positions inside the box, so the widget is shown first to be laid
  // out.
  Host.Area.show();
  // A plain click selects row 0, and the click with Ctrl adds row 2 to it. Row 1 between them
  // stays unselected.
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(Row(0)).center());
  QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::ControlModifier, box->visualItemRect(Row(2)).center());
  // The dialog works on the row clicked last, so its source is generator 2.
  EXPECT_EQ(Form->SignalGeneratorDialog()->SourceListIndex(), 2);
  // P[0] of a sine line is its frequency. The change is made in generator 2 itself, the way the
  // dialog would edit it.
  Form->SignalGenerators()->GetItems(2)->Sounds()->GetTemplate()->Lines(0)->P[0] = 3000;
  Form->SignalGenerators()->GetItems(2)->SetLinesLoaded(false);
  // Stands for the dialog reporting a change. The form then copies this generator to the other
  // selected row and recomputes.
  Form->SignalGeneratorDialog()->DoParameterUpdate(Form->SignalGenerators()->GetItems(2));
  EXPECT_EQ(Form->SelectedRows(), (std::vector<int>{0, 2}));
  const double bin = 44100.0 / 4096;
  const double want[] = {3000, 1000, 3000};
  for (int ch = 0; ch < 3; ++ch)
    EXPECT_NEAR(PeakX(*Form->SpectrumChart()->GetSpectrums()->GetItem(ch)->Series()), want[ch], bin) << ch;
}

// Compares the sound sample by sample with reference generators, so a dropped, repeated or shifted
// block shows up as well as a wrong tone or swapped channels.
TEST_F(GeneratorView, TwoCheckedChannelsPlayTheGeneratedSamples) {
  SetTone(*Form, 0, 1000, 8000);
  SetTone(*Form, 1, 2000, 3000);
  Form->SetupView(Host, &Slots);
  // The reference: the same formulas run block by block on their own; the first block is the one
  // the view showed before playback, the sound goes on from there.
  TSignalGenerator ref[2] = {TSignalGenerator(nullptr), TSignalGenerator(nullptr)};
  const double tones[][2] = {{1000, 8000}, {2000, 3000}};
  for (int k = 0; k < 2; ++k) {
    ref[k].SetSamplingFrequency(44100);
    ref[k].SetLength(4096);
    ref[k].Sounds()->GetTemplate()->AddLine(Sine(tones[k][0], tones[k][1]));
    // Uses up the first block, which the view has already shown, so that the comparison starts
    // with the second.
    ref[k].Update();
  }
  // With 16 bits a frame of two channels takes 4 bytes, which the frame count below depends on.
  Form->SignalOut()->SetQuantization(16);
  Form->StartPlayback();
  ASSERT_TRUE(Form->SoundActive());
  EXPECT_EQ(Form->PlayedChannels(), (std::vector<int>{0, 1}));
  EXPECT_EQ(Form->SignalOut()->ChannelCount(), 2);
  // The block length may not change while the sound runs, so the box is locked until StopPlayback.
  EXPECT_FALSE(Form->SampleCountBox()->isEnabled());
  // During playback the charts read the monitors instead of the generators, which run ahead of
  // what is heard. StopPlayback has to undo this.
  EXPECT_EQ(Form->SignalChart()->GetSignals()->GetItem(1)->Inputs(), Form->MonitorList());
  EXPECT_EQ(Form->SignalChart()->GetSignals()->GetItem(1)->InputsItemIndex(), 1);
  Run(44100);
  const size_t frames = Fake.Played.size() / 4;
  // 20000 frames span more than four blocks of 4096, so several block borders are covered.
  ASSERT_GE(frames, 20000u);
  std::vector<TSample> want[2];
  for (int k = 0; k < 2; ++k)
    while (want[k].size() < frames) {
      ref[k].Update();
      want[k].insert(want[k].end(), ref[k].Data()->Values(), ref[k].Data()->Values() + 4096);
    }
  std::vector<int16_t> played(frames * 2);
  // The card's bytes are copied into 16-bit values in which the channels alternate: frame i of
  // channel k is at 2 * i + k.
  std::memcpy(played.data(), Fake.Played.data(), played.size() * 2);
  int mismatches = 0;
  // Samples are cut towards zero and not rounded, so 7999.9 is expected as 7999 and -0.7 as 0.
  // Each mismatch is counted, but only the first four are written out.
  for (size_t i = 0; i < frames; ++i)
    for (int k = 0; k < 2; ++k)
      if (played[2 * i + k] != static_cast<int16_t>(std::trunc(want[k][i])) && ++mismatches < 5)
        ADD_FAILURE() << "frame " << i << " channel " << k << ": " << played[2 * i + k] << " want " << want[k][i];
  EXPECT_EQ(mismatches, 0);

  // The display timer shows what the card plays: the monitors and the played spectra.
  Form->SignalTimerTimer();
  EXPECT_EQ(Form->MonitorList()->GetItems(0)->Length(), 4096);
  EXPECT_NEAR(PeakX(*Form->SpectrumChart()->GetSpectrums()->GetItem(1)->Series()), 2000, 44100.0 / 4096);

  Form->StopPlayback();
  EXPECT_FALSE(Form->SoundActive());
  EXPECT_TRUE(Form->SampleCountBox()->isEnabled());
  // After the stop, charts and analysers must be back on the generators, or later changes of a
  // tone would not be shown.
  EXPECT_EQ(Form->SignalChart()->GetSignals()->GetItem(1)->Inputs(), Form->SignalGenerators());
  EXPECT_EQ(Form->SpectrumAnalyzerList()->GetItems(1)->Input(), Form->SignalGenerators()->GetItems(1));
}

// A channel generated at 11025 Hz sounds at the playback rate of 44100 Hz with its own pitch.
TEST_F(GeneratorView, AChannelIsConvertedToThePlaybackRate) {
  SetTone(*Form, 0, 1000, 8000);
  Form->SetupView(Host, &Slots);
  auto* fs = test::FindControl<QComboBox>(Panel(), "SamplingFrequencyBox");
  fs->lineEdit()->selectAll();
  QTest::keyClicks(fs->lineEdit(), "11025");
  // With channel 1 unchecked the output has one channel, so a frame is a single 16-bit value.
  Row(1)->setCheckState(0, Qt::Unchecked);
  Form->StartPlayback();
  ASSERT_TRUE(Form->SoundActive());
  EXPECT_EQ(Form->SignalOut()->ChannelCount(), 1);
  // The factor is the output rate over the generator's rate: 44100 / 11025 = 4.
  EXPECT_FLOAT_EQ(Form->SignalRateConverterList()->GetItems(0)->Factor(), 4);
  EXPECT_EQ(Form->SignalOut()->WaveFormat().SamplesPerSec, 44100u);
  // Two seconds of sound at the playback rate.
  Run(88200);
  std::vector<int16_t> played(Fake.Played.size() / 2);
  std::memcpy(played.data(), Fake.Played.data(), played.size() * 2);
  // Makes sure the window below starts well inside the data, so that reading played[i - 1] stays
  // in range.
  ASSERT_GE(played.size(), 44100u);
  // Rising zero crossings over the second half second (past the converter's start-up).
  int crossings = 0;
  // The last 22050 samples are half a second, in which 1000 Hz crosses zero upwards 500 times.
  // Samples sent out without conversion would sound at 4000 Hz and give about 2000.
  for (size_t i = played.size() - 22050; i < played.size(); ++i) crossings += played[i - 1] < 0 && played[i] >= 0;
  EXPECT_NEAR(crossings, 500, 2) << "1 kHz over half a second";
  const auto peak = *std::max_element(played.end() - 22050, played.end());
  // The conversion may change the level by at most one percent, 80 out of 8000.
  EXPECT_NEAR(peak, 8000, 80);
  Form->StopPlayback();
}

// Playback takes at most two channels, picked from the checked rows in row order. The last part
// unchecks them all, which must end in a message and leave the form idle.
TEST_F(GeneratorView, OnlyTheFirstTwoCheckedRowsPlayAndNoneGivesAMessage) {
  Form->SetupView(Host, &Slots);
  test::TypeInto(Panel(), "ChannelCountEdit", "3");
  struct {
    std::vector<bool> Checked;
    std::vector<int> Played;
    int Channels;
  } cases[] = {{{true, true, true}, {0, 1}, 2}, {{false, true, true}, {1, 2}, 2}, {{false, false, true}, {2}, 1}};
  for (const auto& c : cases) {
    // Sets each row on or off, so a case does not depend on the checks left by the one before.
    for (int i = 0; i < 3; ++i) Row(i)->setCheckState(0, c.Checked[size_t(i)] ? Qt::Checked : Qt::Unchecked);
    Form->StartPlayback();
    EXPECT_EQ(Form->PlayedChannels(), c.Played);
    EXPECT_EQ(Form->SignalOut()->ChannelCount(), c.Channels);
    // One converter belongs to each played channel. The count has to go down again when a later
    // case plays fewer.
    EXPECT_EQ(Form->SignalRateConverterList()->GetCount(), c.Channels);
    Form->StopPlayback();
  }
  // Three checked rows are no error: the third is left out without a message.
  EXPECT_TRUE(Messages.Requests.empty());
  for (int i = 0; i < 3; ++i) Row(i)->setCheckState(0, Qt::Unchecked);
  Form->StartPlayback();
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Channels to be played back have to be marked (visible)!");
  EXPECT_FALSE(Form->SoundActive());
  // The failed start must not leave the controls locked as they are during playback.
  EXPECT_TRUE(Form->SampleCountBox()->isEnabled());
}

// Fixes the layout of the saved state, loads it into a second form and saves it again. Settings
// are changed from their start values first, so that a field which is not restored is noticed.
TEST_F(GeneratorView, ViewStateStartsWithCountFrequencyAndLengthAndReloads) {
  SetTone(*Form, 0, 1500, 2);
  Form->SetupView(Host, &Slots);
  test::TypeInto(Panel(), "ChannelCountEdit", "3");
  auto* fs = test::FindControl<QComboBox>(Panel(), "SamplingFrequencyBox");
  fs->lineEdit()->selectAll();
  QTest::keyClicks(fs->lineEdit(), "11025");
  auto* len = test::FindControl<QComboBox>(Panel(), "SampleCountBox");
  len->lineEdit()->selectAll();
  QTest::keyClicks(len->lineEdit(), "2048");
  // Set on channel 1 only, to show that analyser settings are stored per channel.
  Form->SpectrumAnalyzerList()->GetItems(1)->SetWindow(wtHanning);
  TMemoryStream saved;
  Form->SaveToStream(saved);
  ASSERT_GT(saved.Size(), 16);
  int32_t count, length;
  double frequency;
  // The stream starts with 16 packed bytes: the channel count at 0, the frequency at 4 and the
  // length at 12. The double is not aligned there, so the values are copied out instead of read
  // through a pointer.
  std::memcpy(&count, saved.Memory(), 4);
  std::memcpy(&frequency, reinterpret_cast<const char*>(saved.Memory()) + 4, 8);
  std::memcpy(&length, reinterpret_cast<const char*>(saved.Memory()) + 12, 4);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(frequency, 11025.0);
  EXPECT_EQ(length, 2048);

  TSignalGeneratorUnitForm other;
  other.SetupView(Host, &Slots);
  saved.SetPosition(0);
  // The second form is already set up with its own defaults, so loading has to add the missing
  // channel and update the controls as well as the generators.
  other.LoadFromStream(saved);
  EXPECT_EQ(other.SamplingFrequencyBox()->currentText().toStdString(), "11025");
  EXPECT_EQ(other.SampleCountBox()->currentText().toStdString(), "2048");
  EXPECT_EQ(other.ChannelCountEdit()->IntPosition(), 3);
  EXPECT_EQ(other.ChannelSelectionBox()->topLevelItemCount(), 3);
  EXPECT_EQ(other.SignalGenerators()->GetItems(2)->Length(), 2048);
  EXPECT_EQ(other.SpectrumAnalyzerList()->GetItems(1)->Window(), wtHanning);
  EXPECT_EQ(other.SignalGenerators()->GetItems(0)->Sounds()->GetTemplate()->Lines(0)->P[0], 1500);
  // The line distance is now 11025 / 2048, about 5.4 Hz. The chart must have been redrawn from the
  // loaded tone for this to hold.
  EXPECT_NEAR(PeakX(*other.SpectrumChart()->GetSpectrums()->GetItem(0)->Series()), 1500, 11025.0 / 2048);
  TMemoryStream again;
  other.SaveToStream(again);
  // The sizes are compared first, because memcmp below reads as many bytes from both streams.
  ASSERT_EQ(again.Size(), saved.Size());
  EXPECT_EQ(std::memcmp(again.Memory(), saved.Memory(), size_t(saved.Size())), 0) << "the round trip keeps every byte";

  // A stream of another kind is refused.
  TMemoryStream wrong;
  // A well-formed start: count 1, the two zeros forming a frequency of 0.0, and length 64. An
  // analyser template follows where the view's own data would continue, so the refusal has to come
  // from what is read after these 16 bytes.
  const int32_t head[4] = {1, 0, 0, 64};
  wrong.WriteBuffer(head, sizeof head);
  Form->SpectrumAnalyzerList()->SaveTemplateToStream(wrong);
  wrong.SetPosition(0);
  EXPECT_THROW(other.LoadFromStream(wrong), Exception);
}

}  // namespace
}  // namespace kalvo
