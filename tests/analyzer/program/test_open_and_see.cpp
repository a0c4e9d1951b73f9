// Opening a file and seeing it, end to end on a real X server (the "analyzer_open_and_see" test
// runs it under xvfb-run): a stereo WAV made by sox, 1 kHz on the left and 3 kHz on the right, is
// opened twice through the tool button, the file dialog and the file selection dialog (left
// channel, then right channel); the spectra, time signals and the signal/spectrum view show both
// channels, in the series' values and on the screen; closing the slots empties the charts.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>

#include "analyzer/dialogs/OpenSignalForm.h"
#include "analyzer/holders/Processing.h"
#include "signal/tools/FrequencyDomain.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/analyzer/MainFormFixture.h"
#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/ChartColors.h"

namespace kalvo {
namespace {

using OpenAndSee = test::TMainFormTest;

constexpr double Tones[2] = {1000.0, 3000.0};  // left, right

TChartSeries* SeriesOf(TAnalysisChart* Chart, int Slot) {
  auto* item = static_cast<TDSPTeeItem*>(Chart->GetItems()->Items(Slot));
  return item->Series();
}

/// X of the largest Y of a series.
double PeakX(const TChartSeries& S) {
  const auto& y = S.YValues();
  int best = 0;
  for (int i = 1; i < y.Count; ++i)
    if (y[i] > y[best]) best = i;
  return S.XValues()[best];
}

/// Frequency of a drawn sine from its sign changes over the series' time span.
double CrossingFrequency(const TChartSeries& S) {
  const auto& y = S.YValues();
  int changes = 0;
  for (int i = 1; i < y.Count; ++i)
    if ((y[i - 1] < 0) != (y[i] < 0)) ++changes;
  const double span = S.XValues()[y.Count - 1] - S.XValues()[0];
  return changes / (2 * span);
}

/// How far a drawn curve's anti-aliased pixels may be from the slot's colour.
constexpr int ColourTolerance = 90;

/// Topmost row of the chart's plot where Colour is drawn within two pixels of the column at
/// Frequency; the plot's bottom when it is nowhere there.
int TopOfColour(const QImage& Img, TAnalysisChart* Chart, double Frequency, QColor Colour) {
  const QRect area = test::AreaOf(*Chart, Img);
  const QRect plot = Chart->ChartRect().translated(area.topLeft());
  const int x = area.left() + Chart->BottomAxis().CalcPosValue(Frequency);
  for (int y = plot.top(); y <= plot.bottom(); ++y)
    if (test::PixelsNear(Img, QRect(x - 2, y, 5, 1), Colour, ColourTolerance) > 0) return y;
  return plot.bottom();
}

TEST_F(OpenAndSee, BothChannelsOfAStereoFileInEveryViewUntilTheSlotsClose) {
  KALVO_REQUIRE_DISPLAY();
  const std::string wav = (Home.Dir.Path / "tones.wav").string();
  Sox("-n -r 48000 -c 2 -b 16 '" + wav + "' synth 1 sine 1000 sine 3000 vol 0.5");
  auto form = Start();
  TMainActions& a = form->Actions();
  QWidget* openButton = form->MainToolBar()->widgetForAction(a["OpenFileAction"]);
  ASSERT_NE(openButton, nullptr);
  for (int channel = 0; channel < 2; ++channel) {
    test::TFileAnswer files;
    files.FileName = wav;
    test::TModalAnswer answer([&](QDialog& d) {
      if (channel == 1) {
        test::TypeInto(&d, "ChannelNumberEdit", "1");
        test::LeaveControl(&d, "ChannelNumberEdit");
      }
      QTest::mouseClick(form->OpenSignalForm().OKButton(), Qt::LeftButton);
    });
    QTest::mouseClick(openButton, Qt::LeftButton);
  }
  ASSERT_TRUE(Messages.empty()) << Messages.front();
  ASSERT_EQ(form->SlotListView()->topLevelItemCount(), 2);
  EXPECT_EQ(AppState->SlotList()->Items(0)->Channel(), 0);
  EXPECT_EQ(AppState->SlotList()->Items(1)->Channel(), 1);
  const QColor colours[2] = {ToQColor(AppState->SlotList()->Items(0)->Color()),
                             ToQColor(AppState->SlotList()->Items(1)->Color())};
  TDualChChartsForm& dual = form->DualChChartsForm();

  // View 0: both time signals in both charts.
  const QImage time = test::GrabOnScreen(*form, "open_and_see_time");
  for (int chart : {0, 1})
    for (int slot = 0; slot < 2; ++slot) {
      TChartSeries* s = SeriesOf(dual.Charts(chart), slot);
      ASSERT_NE(s, nullptr) << chart << " " << slot;
      EXPECT_NEAR(CrossingFrequency(*s), Tones[slot], 0.05 * Tones[slot]) << chart << " " << slot;
    }
  EXPECT_GT(test::DarkPixels(time, test::AreaOf(*dual.Charts(0), time)), 300);

  // View 1: two spectra peaking at the tones, on the screen at the tones' columns.
  a["DisplaySpectrumAction"]->trigger();
  const QImage spectra = test::GrabOnScreen(*form, "open_and_see_spectra");
  for (int chart : {2, 3}) {
    TAnalysisChart* c = dual.Charts(chart);
    for (int slot = 0; slot < 2; ++slot) {
      const auto* analyzer = static_cast<TSpectrum*>(form->GetSlotAnalysis(slot, true));
      TChartSeries* s = SeriesOf(c, slot);
      ASSERT_NE(s, nullptr);
      EXPECT_NEAR(PeakX(*s), Tones[slot], analyzer->HzRes()) << "chart " << chart << " slot " << slot;
      // The slot's curve rises far higher at its tone than half-way between the tones.
      const int peak = TopOfColour(spectra, c, Tones[slot], colours[slot]);
      const int between = TopOfColour(spectra, c, 2000, colours[slot]);
      EXPECT_LT(peak, between - c->ChartRect().height() / 3) << "chart " << chart << " slot " << slot;
    }
  }

  // View 2: the upper spectrum and the lower signal chart show both.
  a["DisplaySignalAndFrequencyAction"]->trigger();
  const QImage both = test::GrabOnScreen(*form, "open_and_see_signal_spectrum");
  for (int slot = 0; slot < 2; ++slot) {
    EXPECT_NEAR(PeakX(*SeriesOf(dual.Charts(4), slot)), Tones[slot],
                static_cast<TSpectrum*>(form->GetSlotAnalysis(slot, true))->HzRes());
    EXPECT_NEAR(CrossingFrequency(*SeriesOf(dual.Charts(5), slot)), Tones[slot], 0.05 * Tones[slot]);
    const int peak = TopOfColour(both, dual.Charts(4), Tones[slot], colours[slot]);
    EXPECT_LT(peak, TopOfColour(both, dual.Charts(4), 2000, colours[slot]) - dual.Charts(4)->ChartRect().height() / 3);
  }

  // Closing the slots one after the other empties their series.
  QWidget* closeButton = form->MainToolBar()->widgetForAction(a["FileCloseAction"]);
  QTreeWidget* list = form->SlotListView();
  for (int closed = 0; closed < 2; ++closed) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    QTest::mouseClick(closeButton, Qt::LeftButton);
    for (int chart : {4, 5})
      for (int slot = 0; slot < 2; ++slot) {
        TChartSeries* s = SeriesOf(dual.Charts(chart), slot);
        const bool open = slot > closed;
        EXPECT_EQ(s && s->Active() && s->Count() > 0, open) << "chart " << chart << " slot " << slot << " after "
                                                            << closed + 1 << " closed";
      }
  }
  const QImage empty = test::GrabOnScreen(*form, "open_and_see_closed");
  for (int chart : {4, 5})
    for (int slot = 0; slot < 2; ++slot) {
      const int coloured = test::PixelsNear(empty, test::AreaOf(*dual.Charts(chart), empty), colours[slot], ColourTolerance);
      EXPECT_LT(coloured, 20) << "chart " << chart << " slot " << slot << " still drawn";
    }
  EXPECT_EQ(list->topLevelItemCount(), 0);
  form->close();
}

}  // namespace
}  // namespace kalvo
