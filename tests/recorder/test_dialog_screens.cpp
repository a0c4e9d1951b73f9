// The recorder's dialogs on a real X server at their default sizes (run by the "recorder_screens"
// test under xvfb-run): grabbed, saved as PNG for a person to look at, and checked where it
// matters: nothing clipped, tab order in reading order, the texts and the lamps' colours drawn.
#include <QLabel>
#include <QTabWidget>
#include <QtTest/QTest>

#include "recorder/app/AppConfigVantrel.h"
#include "recorder/components/RecorderAnalysis.h"
#include "recorder/dialogs/DisplayConfiguration.h"
#include "recorder/dialogs/RecordingSettings.h"
#include "recorder/dialogs/SaturationWarningDialog.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/recorder/RecorderFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo::test {
namespace {

class RecorderDialogScreens : public RecorderAudioTest {
protected:
  void SetUp() override {
    RecorderAudioTest::SetUp();
    QtApp();
  }
  TRecorderAppState State{nullptr};
};

TEST_F(RecorderDialogScreens, RecordingSettingsPages) {
  KALVO_REQUIRE_DISPLAY();
  Fake.Devices = {"Built-in microphone", "USB audio interface"};
  TRecordingSettingsForm form(&State);
  const char* names[] = {"audio", "storage", "processing", "calibration", "zoom"};
  TModalAnswer answer([&](QDialog& d) {
    auto* pages = d.findChild<QTabWidget*>("PageControl1");
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      const QImage img = GrabOnScreen(d, std::string("vantrel-settings-") + names[i]);
      EXPECT_EQ(ClippedWidgets(d), std::vector<std::string>{}) << names[i];
      EXPECT_EQ(TabOrderFaults(d), std::vector<std::string>{}) << names[i];
      // Every caption on the page is drawn.
      for (QLabel* l : pages->widget(i)->findChildren<QLabel*>()) {
        if (l->text().isEmpty()) continue;
        EXPECT_GT(DarkPixels(img, AreaOf(*l, img)), 15) << l->text().toStdString();
      }
    }
  });
  form.ShowSettings();
}

// The warning after a clip followed by a clean block: lamps 1 and 2 red, lamp 3 green beside its
// greyed caption.
TEST_F(RecorderDialogScreens, SaturationWarning) {
  KALVO_REQUIRE_DISPLAY();
  TSignal input(nullptr);
  input.SetSamplingFrequency(44100);
  input.SetLength(4096);
  TSignalSaturationWarning warning(nullptr);
  warning.SetInput(&input);
  input.Data()->FillValue(32767);
  warning.Update();
  input.Data()->FillValue(100);
  warning.Update();
  TSaturationWarningDialogForm dialog;
  dialog.ShowStatus(&warning, 1);
  ASSERT_TRUE(dialog.isVisible());
  const QImage img = GrabOnScreen(dialog, "vantrel-saturation-warning");
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Saturation warning for channel 1");
  EXPECT_EQ(ClippedWidgets(dialog), std::vector<std::string>{});
  EXPECT_EQ(TabOrderFaults(dialog), std::vector<std::string>{});
  const QColor red(255, 0, 0), green(0, 128, 0);
  for (int i = 1; i <= 3; ++i) {
    const QRect lamp = AreaOf(*dialog.Lamp(i), img);
    const bool clipped = i < 3;
    EXPECT_GT(PixelsNear(img, lamp, clipped ? red : green), lamp.width() * lamp.height() / 3) << "lamp " << i;
    EXPECT_EQ(PixelsNear(img, lamp, clipped ? green : red), 0) << "lamp " << i;
    if (clipped) {
      EXPECT_GT(DarkPixels(img, AreaOf(*dialog.LampLabel(i), img)), 100) << "caption " << i;
    }
  }
  EXPECT_EQ(DarkPixels(img, AreaOf(*dialog.LampLabel(3), img)), 0) << "the caption of a dark lamp is greyed";
  EXPECT_GT(DarkPixels(img, AreaOf(*dialog.findChild<QLabel*>("WarningLabel"), img)), 300);
}

TEST_F(RecorderDialogScreens, DisplayConfiguration) {
  KALVO_REQUIRE_DISPLAY();
  TDisplayConfigurationForm dialog(&State);
  dialog.ShowConfig();
  ASSERT_TRUE(dialog.isVisible());
  const QImage img = GrabOnScreen(dialog, "vantrel-display-configuration");
  EXPECT_EQ(ClippedWidgets(dialog), std::vector<std::string>{});
  EXPECT_GT(DarkPixels(img, AreaOf(*dialog.DisplayUpdateFreqEdit(), img)), 30) << "the rate 10.0";
  for (QLabel* l : dialog.findChildren<QLabel*>()) EXPECT_GT(DarkPixels(img, AreaOf(*l, img)), 15) << l->text().toStdString();
}

}  // namespace
}  // namespace kalvo::test
