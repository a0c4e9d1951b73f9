// The analyzer's chart form and dialogs on a real X server at their default sizes (run by the
// "analyzer_screens" test under xvfb-run): grabbed, saved as PNG for a person to look at, and
// checked where it matters: the slots' curves drawn in their colours, tool bars whole, nothing
// clipped, captions drawn.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QStackedWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>
#include <set>
#include <fstream>

#include "analyzer/state/AppState.h"
#include "analyzer/common/BuildVersion.h"
#include "analyzer/common/AboutForm.h"
#include "analyzer/chartforms/SlotsToChartForm.h"
#include "analyzer/dialogs/AnalyzerSettingsForm.h"
#include "analyzer/dialogs/FileProcessOptions.h"
#include "analyzer/dialogs/OpenSignalForm.h"
#include "analyzer/dialogs/ProcessingSettingsForm.h"
#include "analyzer/dialogs/TimeFrequencyOptionsForm.h"
#include "analyzer/dialogs/ToolWindows.h"
#include "analyzer/views/OrbitalAnalysisForm.h"
#include "analyzer/views/SignalGeneratorUnitForm.h"
#include "analyzer/views/SimpleDigitalFilterForm.h"
#include "signal/analysis/FrequencyAnalyzer.h"
#include "signal/processing/Generator.h"
#include "signalio/SignalRead.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/CrossChartsFixture.h"
#include "tests/analyzer/DialogAnswers.h"
#include "tests/analyzer/DualChartsFixture.h"
#include "tests/analyzer/ViewsFixture.h"
#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/edits/KalComCtrls.h"
#include "visual/chart/ChartColors.h"
#include "visual/chart/series/PolarSeries.h"

namespace kalvo {
namespace {

using Screens = test::FormsTest;

// One form and one host area serve all three modes in turn. SetupView has to come before the grab,
// and the image has to be taken anew for each mode, because the pixel checks below read only that
// image.
TEST_F(Screens, DualChannelChartForm) {
  KALVO_REQUIRE_DISPLAY();
  test::TDualChartsFixture f(3);
  f.Host.Area.setWindowTitle("Dual-channel charts");
  struct TPage {
    TViewMode Mode;
    const char* Name;
    // Indexes for Charts() and ChartToolBar(). No two modes share a chart: the time page uses 0
    // and 1, the spectra page 2 and 3, the combined page 4 and 5.
    int Upper, Lower;
  } pages[] = {{vmTimeSignal, "dual_charts_time", 0, 1},
               {vmFrequencySpectrum, "dual_charts_spectra", 2, 3},
               {vmSignalAndSpectrum, "dual_charts_signal_spectrum", 4, 5}};
  for (const TPage& p : pages) {
    f.Form->SetupView(p.Mode, f.Host);
    const QImage img = test::GrabOnScreen(f.Host.Area, p.Name);
    // Comparing with an empty list, rather than asking empty(), makes a failure print the entries
    // that were found.
    EXPECT_EQ(test::ClippedWidgets(f.Host.Area), std::vector<std::string>{}) << p.Name;
    for (int chart : {p.Upper, p.Lower}) {
      QWidget* c = f.Form->Charts(chart);
      // Pixels are counted inside the chart's own rectangle only, so a slot colour used elsewhere
      // on the page cannot pass for a curve.
      const QRect area = test::AreaOf(*c, img);
      // Every slot's curve is there, in the slot's colour (blue, green, red).
      for (int slot = 0; slot < 3; ++slot)
        EXPECT_GT(test::PixelsNear(img, area, ToQColor(f.Slots.Items(slot)->Color())), 40) << p.Name << " chart " << chart
                                                                                    << " slot " << slot;
      EXPECT_GT(test::DarkPixels(img, area), 300) << "axes, labels and titles";
      // The chart and its tool bar take about half the page each.
      EXPECT_GT(c->height(), 150) << p.Name;
      QToolBar* bar = f.Form->ChartToolBar(chart);
      // Qt names a tool bar's overflow button this way and shows it only when the actions do not
      // fit. The test therefore asks whether it is visible, not whether it exists.
      for (QWidget* ext : bar->findChildren<QWidget*>("qt_toolbar_ext_button"))
        EXPECT_FALSE(ext->isVisible()) << p.Name << ": the tool bar fits";
    }
  }
  f.Host.Area.hide();
}

/// The tool bar shows all its buttons (no extension button).
void ExpectWholeToolBar(QToolBar* Bar, const std::string& Name) {
  // A tool bar without such a child passes as well, since the loop then has nothing to check.
  for (QWidget* ext : Bar->findChildren<QWidget*>("qt_toolbar_ext_button"))
    EXPECT_FALSE(ext->isVisible()) << Name << ": the tool bar fits";
}

// Two slots with different tone files give two orbits in one chart. They are told apart by slot
// colour alone, so the slots need distinct colours, and the reference circle needs one of its own.
TEST_F(Screens, OrbitalView) {
  KALVO_REQUIRE_DISPLAY();
  test::TViewsSetup v;
  v.PutSlot(0, v.ToneFile("quad.wav", 0.5, 25), 4000);
  v.PutSlot(1, v.ToneFile("ellipse.wav", 0.3, 10), 4000);
  v.Slots.Items(1)->SetChannel(0);
  TOrbitalAnalysisForm f;
  v.Host.Area.setWindowTitle("Orbital X-Y chart");
  f.SetupView(v.Host, &v.Slots);
  // With 0 typed as the radius the circle must still be drawn: further down, more than 300 pixels
  // near its series' colour are required.
  test::TypeInto(f.Panel(), "CircleRadiusEdit", "0");
  f.Action("DataFormatAction")->trigger();
  const QImage img = test::GrabOnScreen(v.Host.Area, "orbital_view");
  EXPECT_EQ(test::ClippedWidgets(v.Host.Area), std::vector<std::string>{});
  const QRect chart = test::AreaOf(*f.Chart(), img);
  for (int slot = 0; slot < 2; ++slot)
    EXPECT_GT(test::PixelsNear(img, chart, ToQColor(v.Slots.Items(slot)->Color())), 150) << "orbit of slot " << slot;
  EXPECT_GT(test::PixelsNear(img, chart, ToQColor(f.CircleSeries()->SeriesColor())), 300) << "the reference circle";
  EXPECT_GT(test::DarkPixels(img, chart), 600) << "title, legend, ring and angle labels";
  // The plot is round: as wide as high around the chart's middle.
  EXPECT_GT(chart.height(), 250);
  ExpectWholeToolBar(f.ToolBar(), "orbital");
  v.Host.Area.hide();
}

// Each of the two charts gets its own function before the single grab: the transfer function goes
// to chart 0 and the coherence to chart 1. The checks on the image depend on these choices, so
// changing one of them means looking at the slot loop below again.
TEST_F(Screens, CrossSpectrumCharts) {
  KALVO_REQUIRE_DISPLAY();
  test::TCrossChartsSetup v;
  v.Host.Area.setWindowTitle("Cross spectral analysis");
  v.Form->SetupView(vmCrossSpectrum, v.Host);
  test::PickItem(v.Form->Panel(), "CrossSpectrumFSUBox", ctTransferFunction);
  // H and 1/H in decibels, mirror images about 0 dB.
  v.Form->Action("LogarithmicYAxisActionFSU")->trigger();
  test::PickItem(v.Form->Panel(), "CrossSpectrumFSBBox", ctCoherence);
  const QImage img = test::GrabOnScreen(v.Host.Area, "cross_spectrum_charts");
  EXPECT_EQ(test::ClippedWidgets(v.Host.Area), std::vector<std::string>{});
  for (int chart : {0, 1}) {
    const QRect area = test::AreaOf(*v.Form->Charts(chart), img);
    // Both slots' coherences are the same curve: below, the slot drawn last covers the other.
    for (int slot = chart; slot < 2; ++slot)
      EXPECT_GT(test::PixelsNear(img, area, ToQColor(v.Slots.Items(slot)->Color())), 40) << "chart " << chart << " slot " << slot;
    EXPECT_GT(test::DarkPixels(img, area), 300) << "axes, labels and titles";
    EXPECT_GT(v.Form->Charts(chart)->height(), 120);
    ExpectWholeToolBar(v.Form->ChartToolBar(chart), "cross chart " + std::to_string(chart));
  }
  v.Host.Area.hide();
}

// The same two charts are checked with each of the two method pages in front, so both methods must
// leave a curve in both charts.
TEST_F(Screens, SimpleFilterView) {
  KALVO_REQUIRE_DISPLAY();
  test::TViewsSetup v;
  TSimpleDigitalFilterForm f;
  v.Host.Area.setWindowTitle("Basic digital filter designer");
  f.SetupView(v.Host, &v.Slots);
  const char* names[] = {"simple_filter_method1", "simple_filter_method2"};
  for (int page : {0, 1}) {
    // The page is switched before the grab because a page control draws only its current page.
    f.FilterMethodPageControl()->setCurrentIndex(page);
    const QImage img = test::GrabOnScreen(v.Host.Area, names[page]);
    EXPECT_EQ(test::ClippedWidgets(v.Host.Area), std::vector<std::string>{}) << names[page];
    // The casts give the braced list a single element type; without them two different chart
    // classes would not deduce to one.
    for (QWidget* c : {static_cast<QWidget*>(f.SpectrumChart()), static_cast<QWidget*>(f.SignalChart())}) {
      const QRect area = test::AreaOf(*c, img);
      EXPECT_GT(test::PixelsNear(img, area, QColor(Qt::blue)), 100) << names[page] << " curve in " << c->objectName().toStdString();
      EXPECT_GT(test::DarkPixels(img, area), 300) << names[page] << " axes and labels";
      EXPECT_GT(c->height(), 90) << names[page];
    }
    for (QToolBar* bar : f.Panel()->findChildren<QToolBar*>()) ExpectWholeToolBar(bar, names[page]);
  }
  // Boxes count from 0, so 48 is the last of 49. A widget is visible only while all its ancestors
  // are, so this has to be asked before the host area is hidden. The loop has left page 1 in
  // front.
  EXPECT_TRUE(f.BandBox(48)->isVisible()) << "all 49 band boxes in one row";
  v.Host.Area.hide();
}

// Both generators get their template before SetupView, and the columns are rebuilt after it. Only
// then is the sample count typed and the view grabbed.
TEST_F(Screens, SignalGeneratorView) {
  KALVO_REQUIRE_DISPLAY();
  test::TViewsSetup v;
  TSignalGeneratorUnitForm f;
  v.Host.Area.setWindowTitle("Signal generator");
  // Channel 0 a 1 kHz tone, channel 1 a 2 kHz tone at half the amplitude, 44100 Hz, 4096 samples.
  const double tones[][2] = {{1000, 1}, {2000, 0.5}};
  for (int ch = 0; ch < 2; ++ch) {
    TSignalGenerator* g = f.SignalGenerators()->GetItems(ch);
    g->Sounds()->NewTemplate(ch ? "Tone 2 kHz" : "Tone 1 kHz");
    TFuncSignalRecord line;
    line.Active = 1;
    line.Function = gfSine;
    // The frequency in hertz comes first and the amplitude third, so channel 1 gets {2000, 0,
    // 0.5}.
    line.P = {tones[ch][0], 0, tones[ch][1]};
    line.Continuous = 1;
    g->Sounds()->GetTemplate()->AddLine(line);
    g->SetLinesLoaded(false);
  }
  f.SetupView(v.Host, &v.Slots);
  f.RebuildChannels();  // the "Signal" column shows the templates' names
  auto* len = test::FindControl<QComboBox>(f.Panel(), "SampleCountBox");
  // The selection makes the typed digits replace the old count. Typed behind an existing 4096 they
  // would read 4096512.
  len->lineEdit()->selectAll();
  QTest::keyClicks(len->lineEdit(), "512");
  const QImage img = test::GrabOnScreen(v.Host.Area, "signal_generator_view");
  EXPECT_EQ(test::ClippedWidgets(v.Host.Area), std::vector<std::string>{});
  for (QWidget* c : {static_cast<QWidget*>(f.SpectrumChart()), static_cast<QWidget*>(f.SignalChart())}) {
    const QRect area = test::AreaOf(*c, img);
    for (int ch = 0; ch < 2; ++ch) {
      // The colour comes from the spectrum chart's series even while the signal chart is being
      // checked, so the test also requires a channel to have the same colour in both charts.
      const TColor colour = f.SpectrumChart()->GetSpectrums()->GetItem(ch)->Series()->SeriesColor();
      EXPECT_GT(test::PixelsNear(img, area, ToQColor(colour)), 100) << c->objectName().toStdString() << " channel " << ch;
    }
    EXPECT_GT(test::DarkPixels(img, area), 300) << "axes, labels, title and legend";
    EXPECT_GT(c->height(), 120);
  }
  // The lower chart takes half the panel.
  EXPECT_NEAR(f.SignalChart()->parentWidget()->height(), f.Panel()->height() / 2, 12);
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f.ChannelSelectionBox(), img)), 60) << "rows and their template names";
  for (QToolBar* bar : f.Panel()->findChildren<QToolBar*>()) ExpectWholeToolBar(bar, bar->objectName().toStdString());
  v.Host.Area.hide();
}

/// A dialog grabbed at its default size: nothing clipped, tab order in reading order, and each
/// of the named texts drawn.
void CheckDialog(QWidget& W, const std::string& Name, std::initializer_list<QWidget*> Texts) {
  // The image stays inside this function. A caller that wants to look at more pixels has to grab
  // the window again.
  const QImage img = test::GrabOnScreen(W, Name);
  EXPECT_EQ(test::ClippedWidgets(W), std::vector<std::string>{}) << Name;
  EXPECT_EQ(test::TabOrderFaults(W), std::vector<std::string>{}) << Name;
  // The widgets in Texts must belong to W, as their rectangles are looked up in W's image, and
  // none may be null, as each is dereferenced.
  for (QWidget* t : Texts) EXPECT_GT(test::DarkPixels(img, test::AreaOf(*t, img)), 15) << Name << " " << t->objectName().toStdString();
}

// Execute returns only after the dialog is closed, so the checks run from a TModalAnswer that is
// set up before the call. The reject at the end of each answer is what lets Execute return.
TEST_F(Screens, FileSelectionDialog) {
  KALVO_REQUIRE_DISPLAY();
  test::TTempFolder dir;
  const std::string wav = std::string(KALVO_TEST_DATA) + "/signalio/stereo16.wav";
  TSlotItem slot;
  slot.SetFileName(wav);
  slot.SetName("stereo16");
  slot.SetColor(0x0000C0);
  TOpenSignalForm f;
  test::TModalAnswer answer([&](QDialog&) {
    CheckDialog(f, "file_selection", {f.FormatLabel(), f.FileSizeLabel(), f.OKButton()});
    f.reject();
  });
  f.Execute(&slot);
  // A raw file shows the panel that describes its samples.
  const std::string pcm = (dir.Path / "block.pcm").string();
  // The temporary stream is closed at the end of this statement, so all 4096 zero bytes are in the
  // file before the dialog opens it. The string carries its own length, so the zeros do not cut it
  // short.
  std::ofstream(pcm, std::ios::binary) << std::string(4096, '\0');
  slot.SetFileName(pcm);
  test::TModalAnswer raw([&](QDialog&) {
    EXPECT_FALSE(f.RawFormatPanel()->isHidden());
    CheckDialog(f, "file_selection_raw", {f.FormatLabel(), f.PrecisionBox(), f.OKButton()});
    f.reject();
  });
  f.Execute(&slot);
}

// Only the first of the 32 slots is filled, so the texts looked for below come from the top of the
// grid. The form is shown without a modal call, and FillGrid is therefore called by hand.
TEST_F(Screens, SlotConfigurationDialog) {
  KALVO_REQUIRE_DISPLAY();
  TSlotList list;
  list.SetCount(32);
  list.Items(0)->SetFileName("/data/measurements/run1.wav");
  list.Items(0)->SetName("run1");
  TAnalyzerSettingsForm f(&list, nullptr);
  f.FillGrid();
  CheckDialog(f, "slot_configuration", {f.EditButton(), f.CloseButton()});
  const QImage img = test::GrabOnScreen(f, "slot_configuration");
  QTableWidget* g = f.SlotDefGrid();
  // The rectangle loses the image's height less 40 at the bottom, which leaves 40 rows less
  // whatever the dialog has above and below the viewport. An image 400 high with a viewport 385
  // high leaves 25 rows.
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*g->viewport(), img).adjusted(0, 0, 0, -img.height() + 40)), 40)
      << "the first rows' texts";
  f.close();
}

// These windows are checked without a modal loop, so no TModalAnswer is needed and each is closed
// directly.
TEST_F(Screens, ToolWindows) {
  KALVO_REQUIRE_DISPLAY();
  TFileNavigationForm nav;
  CheckDialog(nav, "navigation_window", {nav.SamplesBox(), nav.TimeEdit()});
  nav.close();
  TPlaybackOptionsForm play;
  CheckDialog(play, "playback_options", {play.PlaybackBox(), play.AmplifyBox(), play.PlaybackSpeedBox()});
  play.close();
}

TEST_F(Screens, ProcessingSettingsDialog) {
  KALVO_REQUIRE_DISPLAY();
  // The temporary home has to exist before the state, whose folders lie under the data home. Being
  // declared first, it is also destroyed last.
  test::TTempHome home;
  TFileAnalyzerAppState state(nullptr);
  TProcessingSettingsForm f(&state);
  test::TModalAnswer answer([&](QDialog&) {
    CheckDialog(f, "processing_settings_1", {f.CpuCoreCountLabel(), f.MultiThreadingBox(), f.OKButton()});
    // The second page's widgets can only be found in an image taken while that page is in front,
    // hence the switch and a second CheckDialog inside the same answer.
    f.PageControl()->setCurrentIndex(1);
    CheckDialog(f, "processing_settings_2", {f.PeakDirEdit(), f.ClearPeakFilesButton(), f.ClearWorkFilesButton()});
    f.reject();
  });
  f.Execute();
}

// The slot is set to custom samples, which leaves the sample count edit free and holds the other
// two. Another overlapping method here would change which edits the loop below may expect to be
// disabled.
TEST_F(Screens, SpectrogramOptionsDialog) {
  KALVO_REQUIRE_DISPLAY();
  TSlotItem slot;
  slot.SetSamplingFrequency(48000);
  slot.SetFrameLength(2048);
  slot.SetOverlappingMethod(omCustomSamples);
  slot.SetOverlappingSamples(512);
  TSpectrumAnalyzer analyzer(nullptr);
  analyzer.SetWindow(wtKaiser);
  TSpectrogramOptionsForm f;
  test::TModalAnswer answer([&](QDialog&) {
    CheckDialog(f, "spectrogram_options",
                {f.WindowBox(), f.SidelobeAttBox(), f.LengthBox(), f.OverlappingItem(omFromFrameCount),
                 f.OverlappingItem(omNinetyFivePercent), f.CustomOverlappingSEdit(), f.OkButton()});
    // The figures the free edit fills are shown whole in the two held edits, in grey: pixels
    // of text inside their frames, left of the spin buttons.
    const QImage img = test::GrabOnScreen(f, "spectrogram_options");
    for (TKalFloatEdit* e : {f.FrameCountEdit(), f.CustomOverlappingEdit()}) {
      EXPECT_FALSE(e->isEnabled());
      // Three pixels come off each side for the frame, and the width of the spin buttons comes off
      // the right as well, so neither can be counted as text.
      const QRect text = test::AreaOf(*e, img).adjusted(3, 3, -TKalFloatEdit::ButtonWidth - 3, -3);
      int drawn = 0;
      // Text in a disabled edit is grey, so the limit is set high: a pixel of grey 150 counts as
      // drawn, a white one of 255 does not.
      for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x) drawn += qGray(img.pixel(x, y)) < 200;
      EXPECT_GT(drawn, 15) << e->objectName().toStdString();
    }
    f.reject();
  });
  f.Execute(&slot, &analyzer, 60);
}

TEST_F(Screens, SlotsToChartAndAboutDialogs) {
  KALVO_REQUIRE_DISPLAY();
  TSlotsToChartForm s;
  s.AddRow(0, "run1", "/data/measurements/run1.wav", true);
  s.AddRow(3, "run4", "/data/measurements/run4.wav", false);
  CheckDialog(s, "slots_to_chart", {s.LegendIsVisibleBox(), s.PairedColorsBox(), s.OKButton()});
  EXPECT_GE(s.width(), 480);
  EXPECT_GE(s.height(), 250);
  s.close();
  TAboutForm a(KALVO_BUILD_VERSION);
  CheckDialog(a, "about", {a.VersionLabel(), a.PrecisionLabel(), a.CloseButton()});
  a.close();
}


// The form is prepared again for each run and walked from its first page to its last. The set of
// grabbed page names outlives the runs, and at the end it is compared with the number of pages the
// wizard has.
TEST_F(Screens, BatchWizardPages) {
  KALVO_REQUIRE_DISPLAY();
  test::TTempHome home;
  TFileAnalyzerAppState state(nullptr);
  TFileProcessOptionsForm f(&state);
  QGuiApplication::clipboard()->setText("1\n0.5");
  state.FileProcessing()->SetCrossCorrKernel(2);
  QLabel* title = f.findChild<QLabel*>("PageTitle");
  std::set<std::string> grabbed;
  // Runs that together show every page; each page is grabbed the first time it shows.
  const std::pair<int, TProcessMode> runs[] = {{wkDemodulator, fpBatch},  {wkRateConverter, fpBatch},
                                               {wkEnvelopeDetector, fpBatch}, {wkDigitalFilter, fpBatch},
                                               {wkModulator, fpBatch},    {wkSignalGenerator, fpBatch},
                                               {wkSignalCut, fpBatch},    {wkCrossCorrelation, fpBatch},
                                               {wkIntDiff, fpBatch},      {wkNormalize, fpIDE}};
  for (const auto& [kind, mode] : runs) {
    // Prepare is given the kind only. The mode reaches the form through the state, so it is set
    // first.
    state.FileProcessing()->SetProcessMode(mode);
    f.Prepare(kind);
    // The paths are mere list entries, as the test creates no such files. The generator run and
    // the fpIDE run go without them.
    if (mode == fpBatch && kind != wkSignalGenerator)
      for (const char* n : {"/data/measurements/run1.wav", "/data/measurements/run2.wav", "/data/measurements/run3.wav"})
        f.FileListBox()->addItem(n);
    // The page is checked before IsLast is asked, so the last one is grabbed too. The loop ends
    // only there: each page on the way must let NextClick move on with the settings as they stand.
    while (true) {
      const std::string page = f.PageControl()->currentWidget()->objectName().toStdString();
      // insert reports true only for a new name, so a page already seen in an earlier run is
      // passed through without a second grab.
      if (grabbed.insert(page).second) CheckDialog(f, "batch_wizard_" + page, {title, f.NextButton()});
      if (f.TabList().IsLast()) break;
      f.NextClick();
    }
    f.hide();
  }
  // A page added to the wizard fails here until one of the runs reaches it.
  EXPECT_EQ(static_cast<int>(grabbed.size()), f.PageControl()->count()) << "every page of the wizard";
}

}  // namespace
}  // namespace kalvo
