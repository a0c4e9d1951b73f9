// The orbital and the simple filter views in the main window, end to end on a real X server (run
// with the "analyzer_open_and_see" test under xvfb-run): a stereo WAV made by sox with a tone in
// quadrature is opened through the tool button; the orbital view draws its circle, the filter view
// filters the slot's block.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <cmath>

#include "analyzer/dialogs/OpenSignalForm.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "analyzer/views/SimpleDigitalFilterForm.h"
#include "signal/tools/Signal.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/analyzer/MainFormFixture.h"
#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/ChartColors.h"
#include "visual/chart/series/PolarSeries.h"

namespace kalvo {
namespace {

using OpenAndSee = test::TMainFormTest;

TEST_F(OpenAndSee, AnOrbitAndAFilteredBlockOfAnOpenedFile) {
  KALVO_REQUIRE_DISPLAY();
  const std::string wav = (Home.Dir.Path / "quad.wav").string();
  Sox("-n -r 8000 -c 2 -b 16 '" + wav + "' synth 2 sine 125 sine 125 0 25 vol 0.5");
  auto form = Start();
  TMainActions& a = form->Actions();
  {
    test::TFileAnswer files;
    files.FileName = wav;
    test::TModalAnswer answer([&](QDialog&) { QTest::mouseClick(form->OpenSignalForm().OKButton(), Qt::LeftButton); });
    QTest::mouseClick(form->MainToolBar()->widgetForAction(a["OpenFileAction"]), Qt::LeftButton);
  }
  ASSERT_TRUE(Messages.empty()) << Messages.front();
  const QColor colour = ToQColor(AppState->SlotList()->Items(0)->Color());

  // View 11, two channels as X + jY: a circle of the tone's amplitude (the reader gives 16-bit
  // samples as integers; sox's phase-shifted channel settles within its first few samples).
  const double amplitude = 0.5 * 32767;
  a["OrbitalAnalysisAction"]->trigger();
  TOrbitalAnalysisForm& orbital = form->OrbitalAnalysisForm();
  orbital.Action("DataFormatAction")->trigger();
  TPolarSeries* orbit = orbital.SlotSeries(0);
  ASSERT_NE(orbit, nullptr);
  ASSERT_GT(orbit->Count(), 1000);
  for (int i = 97; i < orbit->Count(); i += 97) EXPECT_NEAR(orbit->YValues()[i], amplitude, 5e-3 * amplitude) << i;
  const QImage img = test::GrabOnScreen(*form, "open_and_see_orbital");
  EXPECT_GT(test::PixelsNear(img, test::AreaOf(*orbital.Chart(), img), colour, 90), 300);
  EXPECT_TRUE(a["TopChartSeriesAction"]->isChecked()) << "the slot is in the orbital chart";

  // View 13: the filter takes the selected slot's block; real data is the block through it.
  a["PlainAndSimpleDFAction"]->trigger();
  TSimpleDigitalFilterForm& filter = form->SimpleDigitalFilterForm();
  ASSERT_NE(filter.Input(), nullptr);
  test::PickItem(filter.Panel(), "AnalysisBox", 1);
  EXPECT_TRUE(Messages.empty());
  EXPECT_FLOAT_EQ(filter.SignalImpulse()->SamplingFrequency(), 8000);
  EXPECT_EQ(filter.SignalImpulse()->Length(), filter.Input()->Length());
  // 125 Hz lies in the stop band of the starting bandpass (0.12 to 0.28 of 4 kHz): little is left.
  double peak = 0;
  for (int i = 200; i < filter.SignalImpulse()->Length() - 200; ++i)
    peak = std::max(peak, double(std::fabs(filter.SignalImpulse()->Data()->Values()[i])));
  EXPECT_LT(peak, 1e-3 * amplitude);
  const QImage f = test::GrabOnScreen(*form, "open_and_see_filter");
  EXPECT_GT(test::PixelsNear(f, test::AreaOf(*filter.SpectrumChart(), f), colour, 90), 100);
  form->close();
}

}  // namespace
}  // namespace kalvo
