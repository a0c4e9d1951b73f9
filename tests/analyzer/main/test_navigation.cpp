// The main form's navigation chart on WAV files sox makes: overview files built once and reused;
// the strips of the shown slots stacked with the first on top, with and without "Peak scale";
// zoom, scroll, undo-zoom and resize with the mouse and the window; nothing drawn or re-read
// while a build runs, whose progress stands between the status texts; the tool bar's copy, save,
// print and edit of the chart; a file the browser cannot read; and the chart with three files open
// and a build's progress on a real X server.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "analyzer/state/AppState.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/main/OscilanForm.h"
#include "platform/qt/MessageService.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/chart/Chart.h"
#include "visual/chart/editor/ChartEditor.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;

/// Lowest and highest value a series draws (highs and lows), or of its X values.
struct TRange {
  double Min = std::numeric_limits<double>::infinity();
  double Max = -std::numeric_limits<double>::infinity();
  void Take(const TChartValueList& L) {
    for (int i = 0; i < L.Count; ++i) {
      Min = std::min(Min, L[i]);
      Max = std::max(Max, L[i]);
    }
  }
};

TRange YRange(TChartSeries* S) {
  TRange r;
  r.Take(S->YValues());
  r.Take(static_cast<TSignalHighLowSeries*>(S)->LowValues());
  return r;
}

TRange XRange(TChartSeries* S) {
  TRange r;
  r.Take(S->XValues());
  return r;
}

/// A main form over a fresh application state in a temporary home, and the messages it shows.
class NavigationTest : public ::testing::Test {
protected:
  void SetUp() override {
    test::QtApp();
    SetApplicationTitle("Quorvan - Oscilan");
    AppState = new TFileAnalyzerAppState(nullptr);
    FOld = SetMessageHandler([this](const TMessageRequest& r) {
      Messages.push_back(r.Text);
      return mrOk;
    });
  }
  void TearDown() override {
    SetMessageHandler(FOld);
    delete AppState;
    AppState = nullptr;
  }
  /// A new main form (as a new run of the program) with the files open in slots 0, 1, ... and
  /// every row selected.
  std::unique_ptr<TOscilanForm> Start(const std::vector<std::string>& Files) {
    delete AppState;
    AppState = new TFileAnalyzerAppState(nullptr);
    auto f = std::make_unique<TOscilanForm>();
    f->show();
    for (const std::string& file : Files) EXPECT_TRUE(f->OpenFileInFreeSlot(Wav(file)));
    f->SlotListView()->selectAll();
    return f;
  }
  /// Makes File in the temporary folder with sox: Format, the file's options; Effects, what
  /// follows the file's name.
  void Sox(const std::string& File, const std::string& Format, const std::string& Effects) {
    const std::string cmd = "sox -R -n " + Format + " '" + Wav(File) + "' " + Effects + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  std::string Wav(const std::string& File) const { return (Home.Dir.Path / File).string(); }
  /// Builds the overviews of the shown slots and shows the whole files, as a click on the slot
  /// list does.
  static void ShowOverviews(TOscilanForm& F) {
    F.BuildOverviews(F.GetShownSlots());
    F.UndoNavigationZoom();
  }
  /// Puts File into slot Slot and lists it, with every row selected, but builds no overview (as
  /// a settings file or a batch job bring files).
  void PutInSlot(TOscilanForm& F, int Slot, const std::string& File) {
    AppState->SlotList()->Items(Slot)->SetFileName(Wav(File));
    F.BindSlotsToProcessing();
    F.RebuildSlotListView();
    F.SlotListView()->selectAll();
  }
  static TSignalBrowse& Browser(TOscilanForm& F, int Slot) { return *F.Processing().SignalBrowseList()->GetItems(Slot); }

  test::TTempHome Home;
  std::vector<std::string> Messages;

private:
  TMessageHandler FOld;
};

TEST_F(NavigationTest, OverviewFilesAreBuiltOnceAndReusedUntilTheSignalIsNewer) {
  Sox("ten.wav", "-r 8000 -c 1 -b 16", "synth 600 sine 50 vol 0.5");
  const fs::path peak = fs::path(AppState->RepositoryPath()) / "ten.peak";
  const fs::path peakk = fs::path(AppState->RepositoryPath()) / "ten.peakk";
  fs::file_time_type built[2];
  {
    auto form = Start({"ten.wav"});
    ShowOverviews(*form);
    ASSERT_TRUE(fs::exists(peak));
    ASSERT_TRUE(fs::exists(peakk));
    built[0] = fs::last_write_time(peak);
    built[1] = fs::last_write_time(peakk);
    EXPECT_TRUE(form->ProgressPanel()->isHidden());
    EXPECT_GT(form->NavigationChart()->Series(0)->Count(), 0);
    form->close();
  }
  // The next run opens the same file: the overview files are read, not written.
  {
    auto form = Start({"ten.wav"});
    ShowOverviews(*form);
    EXPECT_EQ(fs::last_write_time(peak), built[0]);
    EXPECT_EQ(fs::last_write_time(peakk), built[1]);
    EXPECT_TRUE(Browser(*form, 0).UsesOverview());
    EXPECT_GT(form->NavigationChart()->Series(0)->Count(), 0);
    // A signal newer than its overviews has them built again.
    fs::last_write_time(Wav("ten.wav"), built[0] + std::chrono::seconds(2));
    ShowOverviews(*form);
    EXPECT_GT(fs::last_write_time(peak), built[0]);
    EXPECT_GT(fs::last_write_time(peakk), built[1]);
    form->close();
  }
  EXPECT_EQ(Messages, std::vector<std::string>{});
}

TEST_F(NavigationTest, ShownSlotsStackWithTheFirstOnTop) {
  // Three amplitudes, so that the strips' heights tell without "Peak scale".
  const double vol[3] = {0.2, 0.5, 0.9};
  for (int i = 0; i < 3; ++i) Sox("s" + std::to_string(i) + ".wav", "-r 8000 -c 1 -b 16", "synth 2 sine 50 vol " + std::to_string(vol[i]));
  auto form = Start({"s0.wav", "s1.wav", "s2.wav"});
  ShowOverviews(*form);
  TChart& chart = *form->NavigationChart();
  ASSERT_EQ(chart.SeriesCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(chart.Series(i)->SeriesColor(), AppState->SlotList()->Items(i)->Color());
    EXPECT_EQ(chart.Series(i)->Title(), AppState->SlotList()->Items(i)->Name());
    EXPECT_TRUE(chart.Series(i)->ShowInLegend());
  }
  // "Peak scale" (checked at start): strips 1000 high, each channel's range inside the 10 %
  // margins of its strip, slot 0 at the top.
  EXPECT_EQ(chart.LeftAxis().Minimum(), 0);
  EXPECT_EQ(chart.LeftAxis().Maximum(), 3000);
  for (int i = 0; i < 3; ++i) {
    const TRange y = YRange(chart.Series(i));
    const double bottom = (2 - i) * 1000.0;
    EXPECT_NEAR(y.Min, bottom + 1000.0 / 12, 1) << "slot " << i;
    EXPECT_NEAR(y.Max, bottom + 1000 - 1000.0 / 12, 1) << "slot " << i;
  }
  // Without it, every strip is as high as its channel's range plus 20 %.
  QAction* peakScale = form->Actions()["NavigationPeakScale"];
  EXPECT_EQ(peakScale->toolTip(), "Scales all series to common range on the overview chart");
  QTest::mouseClick(form->NavigationToolBar()->widgetForAction(peakScale), Qt::LeftButton);
  ASSERT_FALSE(peakScale->isChecked());
  double heights[3], top = 0;
  for (int i = 2; i >= 0; --i) {
    const TRange y = YRange(chart.Series(i));
    heights[i] = (y.Max - y.Min) * 1.2;
    EXPECT_NEAR(y.Min, top + heights[i] / 12, heights[i] * 1e-3) << "slot " << i;
    top += heights[i];
  }
  EXPECT_NEAR(chart.LeftAxis().Maximum(), top, top * 1e-3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(heights[i] / heights[2], vol[i] / vol[2], 0.01) << "slot " << i;

  // One shown slot fills the chart and has no legend entry; the other series go.
  form->SlotListView()->clearSelection();
  form->SlotListView()->topLevelItem(1)->setSelected(true);
  QTest::mouseClick(form->NavigationToolBar()->widgetForAction(peakScale), Qt::LeftButton);
  ASSERT_EQ(chart.SeriesCount(), 1);
  EXPECT_EQ(chart.Series(0)->SeriesColor(), AppState->SlotList()->Items(1)->Color());
  EXPECT_FALSE(chart.Series(0)->ShowInLegend());
  EXPECT_EQ(chart.LeftAxis().Maximum(), 1000);
  // "All" in the display chooser shows every row again; "Selected" the selected one.
  form->Actions()["ShowAllNavChart"]->trigger();
  EXPECT_EQ(form->NavigationDisplay(), 2);
  ASSERT_EQ(chart.SeriesCount(), 3);
  EXPECT_EQ(chart.LeftAxis().Maximum(), 3000);
  form->Actions()["ShowSelectedNavChart"]->trigger();
  ASSERT_EQ(chart.SeriesCount(), 1);
  EXPECT_EQ(chart.Series(0)->SeriesColor(), AppState->SlotList()->Items(1)->Color());
  // No row shown: the strips are emptied, the series stay.
  form->SlotListView()->clearSelection();
  form->NavigationPeakScaleExecute();
  ASSERT_EQ(chart.SeriesCount(), 1);
  EXPECT_EQ(chart.Series(0)->Count(), 0);
  form->close();
}

TEST_F(NavigationTest, ZoomScrollUndoZoomAndResizeRereadTheSpans) {
  Sox("minute.wav", "-r 8000 -c 2 -b 16", "synth 60 sine 50 sine 70 vol 0.5");
  auto form = Start({"minute.wav"});
  ShowOverviews(*form);
  TChart& chart = *form->NavigationChart();
  TSignalBrowse& b = Browser(*form, 0);
  test::SettleLayouts();
  chart.repaint();  // the plot rectangle comes from the last paint
  const QRect plot = chart.ChartRect();
  ASSERT_GT(plot.width(), 200);
  EXPECT_NEAR(XRange(chart.Series(0)).Max, 60, 0.1);
  EXPECT_TRUE(b.UsesOverview());

  // Zoom: a left drag over the second quarter of the plot, vertically over a part of it only.
  const int y0 = plot.top() + plot.height() / 3, y1 = plot.top() + plot.height() / 2;
  const int x0 = plot.left() + plot.width() / 4, x1 = plot.left() + plot.width() / 2;
  const double t0 = chart.BottomAxis().CalcPosPoint(x0), t1 = chart.BottomAxis().CalcPosPoint(x1);
  QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(x0, y0));
  QTest::mouseMove(&chart, QPoint(x1, y1));
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(x1, y1));
  EXPECT_NEAR(chart.BottomAxis().Minimum(), t0, 1e-9);
  EXPECT_NEAR(chart.BottomAxis().Maximum(), t1, 1e-9);
  EXPECT_NEAR(b.SpanTime(), t1 - t0, 1.0 / 8000);
  const double pair = b.GetDt();  // the browser's step: a sample or an overview pair
  EXPECT_NEAR(b.GetTimePosition(), t0, pair * 2);
  TRange x = XRange(chart.Series(0));
  EXPECT_NEAR(x.Min, b.GetTimePosition(), 1e-6);
  EXPECT_NEAR(x.Max, t1, (t1 - t0) / 50);
  // The strips keep their heights: the vertical part of the drag is undone by the redraw.
  EXPECT_EQ(chart.LeftAxis().Minimum(), 0);
  EXPECT_EQ(chart.LeftAxis().Maximum(), 1000);

  // Scroll: a right drag 100 pixels to the left shows later times.
  const double perPixel = (t1 - t0) / plot.width();
  QTest::mousePress(&chart, Qt::RightButton, {}, QPoint(x1, y0));
  QTest::mouseMove(&chart, QPoint(x1 - 100, y0));
  QTest::mouseRelease(&chart, Qt::RightButton, {}, QPoint(x1 - 100, y0));
  EXPECT_NEAR(chart.BottomAxis().Minimum(), t0 + 100 * perPixel, perPixel);
  EXPECT_NEAR(b.GetTimePosition(), chart.BottomAxis().Minimum(), pair * 2);
  EXPECT_NEAR(XRange(chart.Series(0)).Min, b.GetTimePosition(), 1e-6);

  // Undo-zoom: a left drag towards the upper left shows the whole file again.
  QTest::mousePress(&chart, Qt::LeftButton, {}, QPoint(x1, y1));
  QTest::mouseMove(&chart, QPoint(x0, y0));
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, QPoint(x0, y0));
  EXPECT_FALSE(chart.Zoomed());
  EXPECT_EQ(b.SpanLength(), b.DataReader().RecordLength());
  x = XRange(chart.Series(0));
  EXPECT_EQ(x.Min, 0);
  EXPECT_NEAR(x.Max, 60, 0.1);

  // Resize: every browser reads spans as wide as the chart, and the strip is drawn anew from the
  // span read at the new width.
  const int before = chart.width();
  form->resize(form->width() + 300, form->height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return chart.width() > before; }, 60000));
  for (int i = 0; i < form->Processing().SignalBrowseList()->GetCount(); ++i)
    EXPECT_EQ(Browser(*form, i).SpanLimit(), chart.width()) << "browser " << i;
  const int channels = b.GetChannelCount();
  EXPECT_EQ(chart.Series(0)->Count(), b.SpanData().Length() / channels / (b.UsesOverview() ? 2 : 1));
  form->close();
}

TEST_F(NavigationTest, NothingIsDrawnOrReadWhileABuildRuns) {
  Sox("short.wav", "-r 8000 -c 1 -b 16", "synth 2 sine 50 vol 0.5");
  Sox("long.wav", "-r 48000 -c 1 -b 16", "synth 600 sine 50 vol 0.5");
  auto form = Start({"short.wav"});
  ShowOverviews(*form);
  PutInSlot(*form, 1, "long.wav");
  TChart& chart = *form->NavigationChart();
  ASSERT_EQ(chart.SeriesCount(), 1);
  const int points = chart.Series(0)->Count();
  const double left = chart.LeftAxis().Maximum();
  const int64_t position = Browser(*form, 1).Position();
  const int32_t span = Browser(*form, 1).SpanLength();

  // While slot 1's overviews are built, the window is resized, the chart zoomed and redrawn.
  bool building = false;
  const int width = form->width() + 200;
  QTimer::singleShot(0, form.get(), [&] {
    building = Browser(*form, 1).Building();
    form->resize(width, form->height());
    test::SettleLayouts();  // the build's notices stay queued: it is still running
    chart.repaint();
    chart.ZoomRect(QRect(chart.ChartRect().left() + 10, chart.ChartRect().top() + 5, 100, 20));
    form->DrawOverview(form->GetShownSlots());
    EXPECT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.Series(0)->Count(), points);
    EXPECT_EQ(chart.LeftAxis().Maximum(), left);
    EXPECT_EQ(Browser(*form, 1).Position(), position);
    EXPECT_EQ(Browser(*form, 1).SpanLength(), span);
    EXPECT_FALSE(form->ProgressPanel()->isHidden());
    EXPECT_EQ(form->ProgressPanel()->Caption().rfind("Creating peak file ", 0), 0u);
    // Between the position text and the settings file's name, covering neither; the window
    // keeps its width.
    const QRect panel = form->ProgressPanel()->geometry();
    EXPECT_GE(panel.left(), form->StatusPanel(1)->geometry().right());
    EXPECT_LT(panel.right(), form->StatusPanel(2)->geometry().left());
    EXPECT_GE(panel.width(), 150);
    EXPECT_GT(panel.height(), 10);
    EXPECT_TRUE(form->StatusPanel(2)->isVisible());
    EXPECT_GT(form->StatusPanel(2)->width(), 100);
    EXPECT_EQ(form->width(), width);
  });
  form->BuildOverviews(form->GetShownSlots());
  ASSERT_TRUE(building) << "the build ended before the test could act during it";
  // The end of the build draws the whole files of both slots.
  EXPECT_TRUE(form->ProgressPanel()->isHidden());
  ASSERT_EQ(chart.SeriesCount(), 2);
  EXPECT_EQ(chart.LeftAxis().Maximum(), 2000);
  EXPECT_NEAR(XRange(chart.Series(1)).Max, 600, 1);
  EXPECT_GT(chart.Series(0)->Count(), 0);
  form->close();
}

TEST_F(NavigationTest, TheToolBarCopiesSavesPrintsAndEditsTheChart) {
  Sox("tone.wav", "-r 8000 -c 1 -b 16", "synth 2 sine 50 vol 0.5");
  auto form = Start({"tone.wav"});
  ShowOverviews(*form);
  TChart* chart = form->NavigationChart();
  QToolBar* bar = form->NavigationToolBar();
  auto press = [&](const char* Action) {
    QWidget* button = bar->widgetForAction(form->Actions()[Action]);
    ASSERT_NE(button, nullptr) << Action;
    ASSERT_TRUE(button->isEnabled()) << Action;
    QTest::mouseClick(button, Qt::LeftButton);
  };

  QGuiApplication::clipboard()->clear();
  press("NavChartCopyAction");
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), chart->size());

  test::TFileAnswer files;
  files.FileName = Wav("navigation.png");
  press("NavChartSaveAction");
  ASSERT_EQ(files.Requests.size(), 1u);
  EXPECT_TRUE(files.Requests[0].Save);
  EXPECT_EQ(QImage(QString::fromStdString(files.FileName)).size(), chart->size());

  // Print asks for a printer: here the answer is a PDF file.
  const std::string pdf = Wav("navigation.pdf");
  int printDialogs = 0;
  {
    test::TModalAnswer answer([&](QDialog& D) {
      auto* dialog = qobject_cast<QPrintDialog*>(&D);
      ASSERT_NE(dialog, nullptr);
      ++printDialogs;
      dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
      dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
      dialog->done(QDialog::Accepted);
    });
    press("NavChartPrintAction");
  }
  EXPECT_EQ(printDialogs, 1);
  const std::vector<uint8_t> printed = test::ReadBytes(pdf);
  ASSERT_GT(printed.size(), 1000u);
  EXPECT_EQ(std::string(printed.begin(), printed.begin() + 5), "%PDF-");

  press("NavChartEditAction");
  TChartEditor* editor = form->NavigationChartEditor();
  ASSERT_NE(editor->Form(), nullptr);
  EXPECT_EQ(editor->Form()->Chart(), chart);
  EXPECT_TRUE(editor->Form()->isVisible());
  EXPECT_EQ(editor->Form()->windowTitle(), "Editing chart...");
  editor->Form()->close();
  EXPECT_TRUE(Messages.empty()) << Messages.front();
  form->close();
}

// A file spoiled after it was opened (a file that cannot be read is refused at the open).
TEST_F(NavigationTest, AFileTheBrowserCannotReadIsReportedAndTheOthersAreShown) {
  Sox("bad.wav", "-r 8000 -c 1 -b 16", "synth 2 sine 50 vol 0.5");
  Sox("good.wav", "-r 8000 -c 1 -b 16", "synth 2 sine 50 vol 0.5");
  auto form = Start({"bad.wav", "good.wav"});
  ASSERT_EQ(form->SlotListView()->topLevelItemCount(), 2);
  { std::ofstream(Wav("bad.wav")) << "no sound here\n"; }
  Messages.clear();
  ShowOverviews(*form);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("bad.wav"), std::string::npos) << Messages[0];
  TChart& chart = *form->NavigationChart();
  // The good file's strip is drawn (the spoiled one keeps the overview built while it was whole).
  ASSERT_EQ(chart.SeriesCount(), 2);
  EXPECT_GT(chart.Series(1)->Count(), 0);
  form->close();
}

/// Pixels in Area within a small distance of Color.
int PixelsOf(const QImage& Image, const QRect& Area, QColor Color) {
  int n = 0;
  const QRect r = Area.intersected(Image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = Image.pixelColor(x, y);
      if (std::abs(c.red() - Color.red()) + std::abs(c.green() - Color.green()) + std::abs(c.blue() - Color.blue()) < 60)
        ++n;
    }
  return n;
}

using ScreensNavigation = NavigationTest;

TEST_F(ScreensNavigation, ThreeFilesInTheNavigationChart) {
  KALVO_REQUIRE_DISPLAY();
  Sox("sweep.wav", "-r 48000 -c 2 -b 16", "synth 20 sine 20-2000 sine 300 vol 0.8");
  Sox("burst.wav", "-r 48000 -c 1 -b 16", "synth 20 sine 50 vol 0.6 tremolo 0.2 90");
  Sox("noise.wav", "-r 48000 -c 1 -b 16", "synth 20 pinknoise vol 0.5");
  auto form = Start({"sweep.wav", "burst.wav", "noise.wav"});
  ShowOverviews(*form);
  const QImage img = test::GrabOnScreen(*form, "navigation_chart");
  const QRect area = test::AreaOf(*form->NavigationChart(), img);
  const QRect plot = form->NavigationChart()->ChartRect().translated(area.topLeft());
  // Each slot's strip in its third of the plot, slot 0 at the top, in the slot's colour.
  for (int slot = 0; slot < 3; ++slot) {
    const QColor c = ToQColor(AppState->SlotList()->Items(slot)->Color());
    for (int third = 0; third < 3; ++third) {
      const QRect band(plot.left(), plot.top() + plot.height() * third / 3 + 2, plot.width(), plot.height() / 3 - 4);
      const int n = PixelsOf(img, band, c);
      if (third == slot) EXPECT_GT(n, plot.width() * 3) << "slot " << slot;
      else EXPECT_LT(n, plot.width() / 4) << "slot " << slot << " in third " << third;
    }
  }
  EXPECT_GT(test::DarkPixels(img, QRect(plot.left(), plot.bottom() + 2, plot.width(), area.bottom() - plot.bottom() - 2)), 100)
      << "time labels under the strips";

  // A build's progress over the last status panel.
  Sox("long.wav", "-r 48000 -c 2 -b 16", "synth 600 sine 50 vol 0.5");
  PutInSlot(*form, 3, "long.wav");
  bool grabbed = false;
  // Grabbed when the build reports its start, after the form has shown the panel: a fast machine
  // may end the build before any later turn of the event loop. The phases that arrive during the
  // grab are held back, so that the panel shows what the test set.
  TSignalBrowse& building = Browser(*form, 3);
  const TProgressUpdateEvent shown = building.OnProgressUpdate;
  bool grabbing = false;
  std::vector<TKalProgressEvent> held;
  building.SetOnProgressUpdate([&](TObject* Sender, TKalProgressEvent Phase) {
    if (grabbing) {
      if (Phase != peCycle) held.push_back(Phase);
      return;
    }
    shown(Sender, Phase);
    if (Phase != peInit || grabbed) return;
    grabbing = true;
    // The panel as a late phase shows it: the navy slider under the whole caption.
    TKalPositionPanel& bar = *form->ProgressPanel();
    bar.SetSliderSpan(100);
    bar.SetCaption("Creating peak file 100%");
    bar.repaint();
    const QImage progress = test::GrabOnScreen(*form, "navigation_progress");
    const QRect panel = test::AreaOf(bar, progress).adjusted(2, 2, -2, -2);
    const QRect captionArea(panel.center().x() - 60, panel.top(), 120, panel.height());
    EXPECT_GT(test::PixelsNear(progress, captionArea, QColor(0, 0, 0x80), 40), 200) << "the slider";
    EXPECT_GT(test::PixelsNear(progress, captionArea, Qt::white, 120), 40) << "a light caption on the slider";
    // The settings file's name stays in view beside the panel.
    const QRect settings = test::AreaOf(*form->StatusPanel(2), progress);
    EXPECT_FALSE(settings.intersects(test::AreaOf(bar, progress)));
    EXPECT_GT(test::DarkPixels(progress, settings), 40) << "the settings file's name";
    grabbing = false;
    grabbed = true;
    for (TKalProgressEvent p : held) shown(Sender, p);
  });
  form->BuildOverviews(form->GetShownSlots());
  EXPECT_TRUE(grabbed) << "the build ended before the grab";
  form->close();
}

}  // namespace
}  // namespace kalvo
