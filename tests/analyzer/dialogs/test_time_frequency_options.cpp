// The "Window parameters" dialog worked through its controls: the overlap figures each way of
// giving the overlap leaves to the others (closed forms of the frame length L, the rate Fs and
// the selection time T), the controls against the slot's and the analyzer's settings after OK,
// the enabling of the three edits, and the ways out that change nothing.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "analyzer/slots/Slots.h"
#include "analyzer/dialogs/TimeFrequencyOptionsForm.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/visual/FormsFixture.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

using test::TModalAnswer;

constexpr float kFs = 48000, kSelection = 10;  // T: 480000 samples

class SpectrogramOptions : public test::FormsTest {
public:  // the rows of the tables work the form through these
  SpectrogramOptions() {
    Slot.SetSamplingFrequency(kFs);
    Slot.SetFrameLength(1024);
    Analyzer.SetWindow(wtHanning);
  }
  /// Runs the dialog with Work doing what a user does; the result of Execute.
  bool Run(const std::function<void()>& Work) {
    TModalAnswer answer([&](QDialog&) { Work(); });
    return Form.Execute(&Slot, &Analyzer, kSelection);
  }
  void Pick(int Method) { QTest::mouseClick(Form.OverlappingItem(Method), Qt::LeftButton, {}, QPoint(8, 8)); }
  void Length(const char* Text) {
    QLineEdit* e = Form.LengthBox()->lineEdit();
    e->selectAll();
    QTest::keyClicks(e, Text);
  }
  void Type(const char* Edit, const char* Text) { test::TypeInto(&Form, Edit, Text); }
  void Ok() { QTest::mouseClick(Form.OkButton(), Qt::LeftButton); }

  TSlotItem Slot;
  TSpectrumAnalyzer Analyzer{nullptr};
  TSpectrogramOptionsForm Form;
};

struct OverlapCase {
  const char* Name;
  TOverlappingMethod Method;
  const char* Length;  // typed into the length box; nullptr: 1024 kept
  const char* Edit;    // the edit the method leaves free, nullptr: none
  const char* Text;
  double Percent;  // P
  int Samples;     // S
  int Frames;      // N
};

// omFromFrameCount: P = (Tw - T/N)·100/Tw, Tw = L/Fs, S = round(L·P/100); the other methods:
// S = round(L·P/100) or P = S/L·100, and N = trunc(T·Fs/(L - S)).
const OverlapCase kOverlap[] = {
    // Tw = 1024/48000 s; T/N = 0.01 s: P = 53.125, S = 544.
    {"1000 frames", omFromFrameCount, nullptr, "FrameCountEdit", "1000", 53.125, 544, 1000},
    // T/N = 0.05 s is longer than a frame: gaps, P = -134.375, S = -1376.
    {"200 frames leave gaps", omFromFrameCount, nullptr, "FrameCountEdit", "200", -134.375, -1376, 200},
    {"256 samples", omCustomSamples, nullptr, "CustomOverlappingSEdit", "256", 25, 256, 625},
    {"300 samples", omCustomSamples, nullptr, "CustomOverlappingSEdit", "300", 29.296875, 300, 662},
    {"256 samples of 2048", omCustomSamples, "2048", "CustomOverlappingSEdit", "256", 12.5, 256, 267},
    {"75 %", omCustomPercent, nullptr, "CustomOverlappingEdit", "75", 75, 768, 1875},
    {"33.3 %", omCustomPercent, nullptr, "CustomOverlappingEdit", "33.3", 33.3, 341, 702},
    {"50 % of 1000", omCustomPercent, "1000", "CustomOverlappingEdit", "50", 50, 500, 960},
    {"50% overlapping", omFiftyPercent, nullptr, nullptr, nullptr, 50, 512, 937},
    {"95% overlapping", omNinetyFivePercent, nullptr, nullptr, nullptr, 95, 973, 9411},
};

TEST_F(SpectrogramOptions, OverlapFiguresFollowTheGivenOne) {
  for (const OverlapCase& c : kOverlap) {
    SCOPED_TRACE(c.Name);
    Slot.SetFrameLength(1024);
    Slot.SetOverlappingMethod(omFiftyPercent);
    Slot.SetOverlappingPercent(50);
    ASSERT_TRUE(Run([&] {
      Pick(c.Method);
      if (c.Length) Length(c.Length);
      if (c.Edit) Type(c.Edit, c.Text);
      // The edits show the figures the form holds.
      EXPECT_EQ(Form.FrameCountEdit()->IntPosition(), c.Frames);
      EXPECT_EQ(Form.CustomOverlappingSEdit()->IntPosition(), c.Samples);
      EXPECT_NEAR(Form.CustomOverlappingEdit()->Position(), c.Percent, 1e-3);
      Ok();
    }));
    EXPECT_EQ(Slot.OverlappingMethod(), c.Method);
    EXPECT_NEAR(Slot.OverlappingPercent(), c.Percent, 1e-4 * std::abs(c.Percent));
    EXPECT_EQ(Slot.OverlappingSamples(), c.Samples);
    EXPECT_EQ(Slot.FrameCountToAnalyze(), c.Frames);
  }
}

struct ControlCase {
  const char* Name;
  std::function<void(SpectrogramOptions&)> Act;
  TSignalWindowType Window;
  float SidelobeAtt;
  int Length;
  TOverlappingMethod Method;
  float Percent;
  int Samples;
};

TEST_F(SpectrogramOptions, ControlsSetTheSlotAndTheAnalyzer) {
  // Each row starts from a Hanning window of 40 dB and 1024 samples at 50 % and does one thing.
  const ControlCase cases[] = {
      {"window", [](SpectrogramOptions& t) { test::PickItem(&t.Form, "WindowBox", 3); }, wtFlatTop, 40, 1024,
       omFiftyPercent, 50, 512},
      {"Kaiser window", [](SpectrogramOptions& t) { test::PickItem(&t.Form, "WindowBox", 9); }, wtKaiser, 40, 1024,
       omFiftyPercent, 50, 512},
      {"sidelobe attenuation", [](SpectrogramOptions& t) { t.Type("SidelobeAttBox", "80"); }, wtHanning, 80, 1024,
       omFiftyPercent, 50, 512},
      {"length from the list", [](SpectrogramOptions& t) { t.Form.LengthBox()->setCurrentIndex(5); }, wtHanning, 40,
       4096, omFiftyPercent, 50, 2048},
      {"length typed", [](SpectrogramOptions& t) { t.Length("3000"); }, wtHanning, 40, 3000, omFiftyPercent, 50,
       1500},
      {"not a length", [](SpectrogramOptions& t) { t.Length("x1"); }, wtHanning, 40, 1024, omFiftyPercent, 50, 512},
      {"samples",
       [](SpectrogramOptions& t) {
         t.Pick(omCustomSamples);
         t.Type("CustomOverlappingSEdit", "100");
       },
       wtHanning, 40, 1024, omCustomSamples, 100 / 10.24f, 100},
      {"95 %", [](SpectrogramOptions& t) { t.Pick(omNinetyFivePercent); }, wtHanning, 40, 1024, omNinetyFivePercent,
       95, 973},
  };
  for (const ControlCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Slot.SetFrameLength(1024);
    Slot.SetOverlappingMethod(omFiftyPercent);
    Slot.SetOverlappingPercent(50);
    Slot.SetOverlappingSamples(512);
    Analyzer.SetWindow(wtHanning);
    Analyzer.SetSidelobeAtt(40);
    ASSERT_TRUE(Run([&] {
      c.Act(*this);
      Ok();
    }));
    EXPECT_EQ(Analyzer.Window(), c.Window);
    EXPECT_FLOAT_EQ(Analyzer.SidelobeAtt(), c.SidelobeAtt);
    EXPECT_EQ(Slot.FrameLength(), c.Length);
    EXPECT_EQ(Slot.OverlappingMethod(), c.Method);
    EXPECT_FLOAT_EQ(Slot.OverlappingPercent(), c.Percent);
    EXPECT_EQ(Slot.OverlappingSamples(), c.Samples);
  }
}

TEST_F(SpectrogramOptions, EachMethodFreesOnlyItsEdit) {
  struct Row {
    TOverlappingMethod Method;
    bool Frames, Samples, Percent;
  };
  const Row rows[] = {{omFromFrameCount, true, false, false},
                      {omCustomSamples, false, true, false},
                      {omCustomPercent, false, false, true},
                      {omFiftyPercent, false, false, false},
                      {omNinetyFivePercent, false, false, false}};
  Run([&] {
    for (const Row& r : rows) {
      SCOPED_TRACE(r.Method);
      Pick(r.Method);
      EXPECT_TRUE(Form.OverlappingItem(r.Method)->isChecked());
      EXPECT_EQ(Form.FrameCountEdit()->isEnabled(), r.Frames);
      EXPECT_EQ(Form.CustomOverlappingSEdit()->isEnabled(), r.Samples);
      EXPECT_EQ(Form.CustomOverlappingEdit()->isEnabled(), r.Percent);
    }
    Form.reject();
  });
}

TEST_F(SpectrogramOptions, WaysOutWithoutOkChangeNothing) {
  const std::function<void(SpectrogramOptions&)> ways[] = {
      [](SpectrogramOptions& t) { QTest::mouseClick(t.Form.CancelButton(), Qt::LeftButton); },
      [](SpectrogramOptions& t) { QTest::keyClick(&t.Form, Qt::Key_Escape); },
      [](SpectrogramOptions& t) { t.Form.close(); },
  };
  for (const auto& way : ways) {
    EXPECT_FALSE(Run([&] {
      Pick(omCustomSamples);
      Type("CustomOverlappingSEdit", "100");
      Length("2048");
      test::PickItem(&Form, "WindowBox", 0);
      way(*this);
    }));
    EXPECT_EQ(Slot.OverlappingMethod(), omFiftyPercent);
    EXPECT_EQ(Slot.FrameLength(), 1024);
    EXPECT_EQ(Slot.OverlappingSamples(), 1024);  // the slot's default, never recomputed
    EXPECT_EQ(Analyzer.Window(), wtHanning);
  }
}

TEST_F(SpectrogramOptions, ZeroLengthIsRefusedAndTheDialogStaysOpen) {
  EXPECT_TRUE(Run([&] {
    Length("0");
    Ok();
    EXPECT_TRUE(Form.isVisible());
    Length("512");
    Ok();
  }));
  ASSERT_EQ(Messages.Requests.size(), 1u);
  EXPECT_EQ(Messages.Requests[0].Text, "Window length can not be zero!");
  EXPECT_EQ(Slot.FrameLength(), 512);
}

TEST_F(SpectrogramOptions, ReopenedDialogShowsTheAcceptedSamples) {
  ASSERT_TRUE(Run([&] {
    Pick(omCustomSamples);
    Type("CustomOverlappingSEdit", "300");
    Ok();
  }));
  Run([&] {
    EXPECT_TRUE(Form.OverlappingItem(omCustomSamples)->isChecked());
    EXPECT_EQ(Form.CustomOverlappingSEdit()->IntPosition(), 300);
    EXPECT_NEAR(Form.CustomOverlappingEdit()->Position(), 29.297, 1e-3);
    EXPECT_EQ(Form.LengthBox()->currentText(), "1024");
    EXPECT_NEAR(Form.GetWindowTime(), 1024 / kFs, 1e-9);
    Form.reject();
  });
}

}  // namespace
}  // namespace kalvo
