// The editor forms on screen at their default size: each page grabbed, nothing clipped, tab order
// in reading order, captions drawn.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "platform/audio/FakeAudio.h"
#include "signal/analysis/BifrequencyAnalyzer.h"
#include "signal/analysis/CrossFrequencyAnalyzer.h"
#include "signal/analysis/Oscilan.h"
#include "signal/processing/Generator.h"
#include "signal/processing/SignalFilter.h"
#include "signalio/SignalRead.h"
#include "signalio/sound/AudioSignal.h"
#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/chart/Chart.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/ScaleTools.h"
#include "visual/chart/tools/SignalMarkTool.h"
#include "visual/edits/StyleButtons.h"
#include "visual/forms/AudioForms.h"
#include "visual/forms/ChartToolPages.h"
#include "visual/forms/FIRDesign.h"
#include "visual/forms/FileReadForm.h"
#include "visual/forms/FrequencyForms.h"
#include "visual/forms/SignalGen.h"
#include "visual/forms/TimeAnaForm.h"
#include "visual/grids/KalGridView.h"

namespace kalvo {
namespace {

using Screens = test::FormsTest;

/// Grabs every page of a form's page control and checks each.
void CheckPages(QWidget& Form, QTabWidget& Pages, const std::string& Name) {
  // Each page is made current before its grab because the checks look at the form as it stands at
  // that moment. File names count from one: index 0 of "time_domain_form" is grabbed as
  // "time_domain_form_1". The last page stays current when the loop ends, so callers that want
  // another one must select it again.
  for (int i = 0; i < Pages.count(); ++i) {
    Pages.setCurrentIndex(i);
    const std::string page = Name + "_" + std::to_string(i + 1);
    const QImage img = test::GrabOnScreen(Form, page);
    // Comparing with an empty list, rather than asking whether the result is empty, makes a
    // failure print the strings that were returned.
    EXPECT_EQ(test::ClippedWidgets(Form), std::vector<std::string>{}) << page;
    EXPECT_EQ(test::TabOrderFaults(Form), std::vector<std::string>{}) << page;
    // The page's own captions are drawn.
    EXPECT_GT(test::DarkPixels(img, test::AreaOf(*Pages.currentWidget(), img)), 200) << page;
  }
}

TEST_F(Screens, TimeDomainAnalysisForm) {
  KALVO_REQUIRE_DISPLAY();
  TSignal src(nullptr);
  src.SetSamplingFrequency(1000);
  src.Data()->Size(256);
  // At 0.1 rad per sample, 256 samples hold about 4.07 periods, so the sine nearly averages out
  // and the mean comes to about 0.25, a figure that is not simply zero.
  for (int i = 0; i < 256; ++i) src.Data()->Values()[i] = std::sin(0.1f * i) + 0.25f;
  // Declared after src and so destroyed before it: the analyzer does not outlive the signal set as
  // its input. The other tests keep the same order.
  TOscilan osc(nullptr);
  osc.SetInput(&src);
  osc.SetEditorOpen(true);
  auto* f = new TTimeAnaForm;
  f->LoadAnalyzer(&osc, true);
  // The names must match the object names in the form, since findChild gives null for an unknown
  // one and the result is used at once. The boxes are ticked before Update, so the update runs
  // with these statistics chosen.
  for (const char* b : {"MeanBox", "RMSBox", "KurtosisBox"}) f->findChild<QCheckBox*>(b)->setChecked(true);
  osc.Update();
  CheckPages(*f, *f->PageControl(), "time_domain_form");
  const QImage img = test::GrabOnScreen(*f, "time_domain_form_info");
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f->OKButton(), img)), 10);
  // The form has no parent to delete it, so the test does, and while osc still exists.
  f->close();
  delete f;
}

TEST_F(Screens, FileControlForm) {
  KALVO_REQUIRE_DISPLAY();
  TSignalRead reader(nullptr);
  reader.SetFileName(std::string(KALVO_TEST_DATA) + "/signalio/stereo16.wav");
  // The file is opened before the form is loaded, so the form is filled from a reader that has
  // already been told to open it.
  reader.OpenFile();
  auto* f = new TFileReadDialogForm;
  f->LoadReader(&reader, true);
  CheckPages(*f, *f->PageControl(), "file_control_form");
  f->close();
  delete f;
}

TEST_F(Screens, AudioForms) {
  KALVO_REQUIRE_DISPLAY();
  TFakeAudioBackend fake;
  // SetAudioBackend hands back the backend it replaces, which is kept so that the last line can
  // put it back. The inner block ends before that, so both signals are destroyed while the fake is
  // still installed.
  TAudioBackend* old = SetAudioBackend(&fake);
  {
    TSignalIn in(nullptr);
    in.SetChannelCount(2);
    auto* f = new TSignalInDialogForm;
    f->LoadFromSignal(&in, true);
    // Index 2 is the third page. It has to be shown before CheckPages walks the indexes and grabs
    // each one.
    f->PageControl()->setTabVisible(2, true);  // the hidden gain page too
    CheckPages(*f, *f->PageControl(), "audio_recording_form");
    f->close();
    delete f;
    TSignalOut out(nullptr);
    auto* g = new TSignalOutDialogForm;
    g->LoadFromSignal(&out, true);
    CheckPages(*g, *g->findChild<QTabWidget*>("PageControl1"), "audio_playback_form");
    g->close();
    delete g;
  }
  SetAudioBackend(old);
}

// Pixels of Area close to Colour (a swatch, a filled band).
int PixelsOf(const QImage& Image, const QRect& Area, QColor Colour) {
  int n = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) {
      // QRect's right and bottom are the last pixels inside, hence the <= in both loops; an empty
      // rectangle ends before it starts and counts 0. Area must lie within the image.
      const QColor c = Image.pixelColor(x, y);
      // The three channel differences are added up. Against pure red, (250, 10, 5) differs by 5 +
      // 10 + 5 = 20 and counts, while (240, 10, 10) differs by 35 and does not.
      if (std::abs(c.red() - Colour.red()) + std::abs(c.green() - Colour.green()) + std::abs(c.blue() - Colour.blue()) < 30)
        ++n;
    }
  return n;
}

// A page without tabs: grabbed once and checked as the tabbed ones.
QImage CheckPage(QWidget& Page, const std::string& Name) {
  // The grab is returned so that a caller can look at single controls in the same picture without
  // taking another one.
  const QImage img = test::GrabOnScreen(Page, Name);
  EXPECT_EQ(test::ClippedWidgets(Page), std::vector<std::string>{}) << Name;
  EXPECT_EQ(test::TabOrderFaults(Page), std::vector<std::string>{}) << Name;
  // With no tab page to cut out, the whole image is counted, against the same limit of 200 as in
  // CheckPages.
  EXPECT_GT(test::DarkPixels(img, img.rect()), 200) << Name;
  return img;
}

TEST_F(Screens, ChartToolPages) {
  KALVO_REQUIRE_DISPLAY();
  // This chart and its two series serve the blocks below, apart from the one that builds its own
  // time chart. Each block destroys its own editor and tool at its closing brace, before these go.
  TSpectrumChart chart(nullptr);
  TLineSeries line(nullptr);
  TSignalDiscreteSeries stems(nullptr);
  line.SetTitle("Amplitude");
  stems.SetTitle("Marks");
  line.SetParentChart(&chart);
  stems.SetParentChart(&chart);

  {
    // The stems in red: the colour button shows a red swatch; the origin is off, its edit greyed.
    stems.SetSeriesColor(clRed);
    TSignalDiscreteSeriesEditor page;
    page.SetEdited(&stems);
    const QImage img = CheckPage(page, "signal_point_page");
    auto* color = page.findChild<QPushButton*>("BAreaColor");
    EXPECT_GT(PixelsOf(img, test::AreaOf(*color, img), Qt::red), 40);
    auto* origin = page.findChild<QWidget*>("EOrigin");
    EXPECT_FALSE(origin->isEnabled());
    // Its style window lists the pen's settings.
    page.findChild<TStyleButton*>("BAreaLinesPen")->click();
    // The editor is asked for after the click that opens it. The assertion ends the test on null,
    // because the next step dereferences the pointer.
    TStyleEditor* pen = page.findChild<TStyleButton*>("BAreaLinesPen")->Editor();
    ASSERT_NE(pen, nullptr);
    CheckPage(*pen, "signal_point_line_pen");
    pen->close();
  }
  {
    TSpectrumMarkTool tool(nullptr);
    tool.SetSpectrumChart(&chart);
    tool.SetSeries(&line);
    tool.SetMarkSeries(&stems);
    // The tool gets its chart and both series before the page is given the tool, so the page is
    // filled from a finished setup. Being declared later, the page is also destroyed first.
    TSpectrumMarkToolEditor page;
    page.SetEdited(&tool);
    CheckPages(page, *page.PageControl(), "spectrum_mark_tool_page");
  }
  {
    TSignalChart timeChart(nullptr);
    TLineSeries trace(nullptr);
    trace.SetTitle("Trace");
    trace.SetParentChart(&timeChart);
    TSignalMarkTool tool(nullptr);
    tool.SetSignalChart(&timeChart);
    tool.SetSeries(&trace);
    TSignalMarkToolEditor page;
    page.SetEdited(&tool);
    CheckPages(page, *page.PageControl(), "signal_mark_tool_page");
  }
  {
    TAxisScaleTool tool(nullptr);
    tool.SetParentChart(&chart);
    tool.SetAxis(&chart.LeftAxis());
    // Axis and mode are set before the page takes the tool, so that both boxes have a choice to
    // write when they are examined below.
    tool.SetAxisScaleMode(amPeakHold);
    TAxisScaleToolEditor page;
    page.SetEdited(&tool);
    const QImage img = CheckPage(page, "axis_scale_tool_page");
    // The chosen axis and mode are written in their boxes.
    for (const char* box : {"CBAxis", "ScaleModeBox"})
      EXPECT_GT(test::DarkPixels(img, test::AreaOf(*page.findChild<QWidget*>(box), img)), 20) << box;
  }
  {
    TSignalColorBandTool band(nullptr);
    band.SetParentChart(&chart);
    // Red sits in the lowest byte of this number and blue in the highest: 0x00FFFF is blue 0,
    // green 255, red 255, the same colour as the Qt::yellow counted below.
    band.SetColor(0x00FFFF);  // yellow
    TSignalColorBandToolEditor page;
    page.SetEdited(&band);
    CheckPages(page, *page.PageControl(), "color_band_tool_page");
    // CheckPages leaves the last page current, so the second one is selected again and grabbed
    // anew before its colour button is examined.
    page.PageControl()->setCurrentIndex(1);
    const QImage img = test::GrabOnScreen(page, "color_band_tool_page_options");
    EXPECT_GT(PixelsOf(img, test::AreaOf(*page.findChild<QWidget*>("ButtonColor1"), img), Qt::yellow), 40);
  }
}

TEST_F(Screens, SpectrumMarksOnTheFrequencyAxis) {
  KALVO_REQUIRE_DISPLAY();
  // Five peaks marked, closer than the width of their labels: the frequencies alternate between
  // two label lines under the axis, the title moves below both.
  TSpectrum spectrum(nullptr);
  spectrum.SetLength(512);
  // Half of 1024 Hz spread over 512 bins makes them 1 Hz apart. That is why a number from the
  // marked list serves below both as the index of an amplitude and as the frequency of a mark.
  spectrum.SetSamplingFrequency(1024);
  for (int i = 0; i < 512; ++i) spectrum.Amplt()->Values()[i] = 0.01f;
  TSpectrumChart chart(nullptr);
  // The size decides how crowded the labels are. With the axis spanning 512 Hz, marks 30 Hz apart
  // lie at most 30 / 512 * 640 = 37.5 pixels from each other.
  chart.resize(640, 360);
  chart.SetLegendVisible(false);
  chart.BottomAxis().SetTitle("Frequency [Hz]");
  TLineSeries line(nullptr);
  TSignalDiscreteSeries stems(nullptr);
  line.SetParentChart(&chart);
  stems.SetParentChart(&chart);
  TSpectrumTeeItem* item = chart.GetSpectrums()->Add();
  item->SetSeries(&line);
  item->SetInput(&spectrum);
  TSpectrumMarkTool tool(nullptr);
  tool.SetSpectrumChart(&chart);
  tool.SetSeries(&line);
  tool.SetMarkSeries(&stems);
  // Switching off first makes the next call a real change of state, whatever state the tool starts
  // in.
  tool.SetCursorActive(false);
  tool.SetCursorActive(true);  // every label shown
  const int marked[] = {100, 130, 160, 190, 220};
  for (int f : marked) {
    spectrum.Amplt()->Values()[f] = 1;
    TMarkRecord m;
    m.Freq = static_cast<TSample>(f);
    m.Amplt = 1;
    spectrum.Marks().Add(m);
  }
  // Amplitudes and marks were written straight into the spectrum, so the chart has to be told
  // before it is grabbed.
  spectrum.NotifyConsumers();
  const QImage img = test::GrabOnScreen(chart, "spectrum_marks_on_axis");
  const TChartGeometry& g = chart.Geometry();
  const int h = chart.fontMetrics().height();
  // Text under each mark, on the first line for the first, third and fifth, on the second for
  // the others.
  for (int i = 0; i < 5; ++i) {
    const int f = marked[i];
    const int x = static_cast<int>(g.Map(asBottom).ToPixel(f));
    const bool second = i % 2 == 1;
    // A strip 12 pixels wide centred on the mark and one text line high, and the same strip one
    // line lower. With the plot ending at y = 300 and h = 15, they cover 305 to 319 and 320 to
    // 334.
    const QRect first(x - 6, g.Plot.bottom() + 5, 12, h), next = first.translated(0, h);
    EXPECT_GT(test::DarkPixels(img, second ? next : first), 10) << f;
    // Zero, not merely few: neither a neighbour's label nor a number of the axis itself may reach
    // into the strip on the other line.
    EXPECT_EQ(test::DarkPixels(img, second ? first : next), 0) << f;
  }
  // The title below the second line.
  const QRect title(g.Plot.left(), g.Plot.bottom() + 5 + 2 * h, g.Plot.width(), h + 8);
  // The title's area starts two text lines below the labels' top, at y = 335 in the numbers above,
  // so label text does not count towards it.
  EXPECT_GT(test::DarkPixels(img, title), 50);
}

/// Pixels in Area of a strong blue (the response line).
int BluePixels(const QImage& Image, const QRect& Area) {
  int n = 0;
  for (int y = Area.top(); y <= Area.bottom(); ++y)
    for (int x = Area.left(); x <= Area.right(); ++x) {
      const QColor c = Image.pixelColor(x, y);
      // Red and green must be low as well, so white (255, 255, 255) and the pale blue of a
      // softened edge such as (150, 150, 255) are left out.
      if (c.blue() > 160 && c.red() < 100 && c.green() < 100) ++n;
    }
  return n;
}

/// Pixels of the selected row's second column that stand out from the row's background (its
/// text drawn in a colour that can be read on the highlight).
int SelectedRowText(QTreeWidget& Grid, const QImage& Image) {
  // Needs a current row at the top level of the tree; the row is looked up without a parent index.
  const QRect cell = Grid.visualRect(Grid.model()->index(Grid.currentIndex().row(), 1));
  const QPoint origin = Grid.viewport()->mapTo(Grid.window(), cell.topLeft());
  // The image may have more pixels than the window has units: 1600 over a window 800 wide gives 2,
  // and a cell at x = 100 is then read from x = 200. Image must be a grab of the whole window,
  // since the cell is mapped to window coordinates.
  const double scale = Image.width() / double(Grid.window()->width());
  const QRect area(origin * scale, cell.size() * scale);
  // The background is sampled just inside the corner, ahead of the text, so the count adapts to
  // whatever highlight colour the style uses.
  const QColor back = Image.pixelColor(area.left() + 2, area.top() + 2);
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = Image.pixelColor(x, y);
      // Lightness runs from 0 to 255. White on a highlight of lightness 120 differs by 135 and
      // counts; black on one of 60 differs by 60 and does not.
      if (std::abs(c.lightness() - back.lightness()) > 100) ++n;
    }
  return n;
}

TEST_F(Screens, FilterDesignForm) {
  KALVO_REQUIRE_DISPLAY();
  TSignalFilter filter(nullptr);
  filter.SetResponse(rstFIR);
  filter.SetFirMethod(fimParksMcClellan);
  filter.SetNormalizedFrequency(1000);
  filter.Filters()->NewTemplate("Lowpass");
  // The bands cover 0 to 100 and 150 to 500, the upper end being half the normalizing frequency of
  // 1000. The gap from 100 to 150 is left for the transition between the values 1 and 0.
  filter.Filters()->Template()->Add(new TBandFilterRecord{0, 100, 1, 0.1, 0, true});
  filter.Filters()->Template()->Add(new TBandFilterRecord{150, 500, 0, 60, 0, true});
  auto* f = new TFIRDesignForm;
  f->LoadFilter(&filter, true);
  CheckPages(*f, *f->PageControl(), "filter_design_form");
  f->PageControl()->setCurrentIndex(1);
  const QImage img = test::GrabOnScreen(*f, "filter_design_form_designer");
  // The designed response is drawn as a line across the chart, and the band rows are written.
  const QRect chart = test::AreaOf(*f->ResponseChart(), img);
  // A line across the chart puts at least one blue pixel in each column it crosses. Asking for
  // half the width leaves room for columns whose pixels are too pale to count.
  EXPECT_GT(BluePixels(img, chart), chart.width() / 2);
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f->BandsBox()->viewport(), img)), 100);
  EXPECT_GT(SelectedRowText(*f->BandsBox(), img), 30) << "the selected band's range is readable";
  // The check verdict is shown beside the bands.
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f->findChild<QLabel*>("FilterLabel"), img)), 30);
  f->close();
  delete f;
}

TEST_F(Screens, SignalGeneratorForm) {
  KALVO_REQUIRE_DISPLAY();
  TSignalGenerator gen(nullptr);
  gen.Sounds()->NewTemplate("Modulated tone");
  // Kind decides where Type goes. An operator puts it in Operator and a fixed 17 in Function;
  // otherwise it goes to Function and Operator gets a fixed 14. An empty P, as in the goMul line,
  // gives seven zeros.
  auto line = [](uint8_t Kind, uint8_t Type, std::array<double, 7> P) {
    TFuncSignalRecord l;
    l.Active = 1;
    l.Kind = Kind;
    l.Function = Kind == fkOperator ? 17 : Type;
    l.Operator = Kind == fkOperator ? Type : 14;
    l.P = P;
    return l;
  };
  TFuncSignalList& lines = *gen.Sounds()->GetTemplate();
  // The chirp has to stay the first line: the checks on captions and edits below run right after
  // loading, without selecting a line, and expect its seven parameters.
  lines.AddLine(line(fkFunction, gfChirp, {10, 0, 1, 0, 200, 1, 1}));
  lines.AddLine(line(fkFunction, gfSine, {5, 90, 0.5, 0, 0, 0, 0}));
  lines.AddLine(line(fkOperator, goMul, {}));
  auto* f = new TSignalGenForm;
  f->LoadGenerator(&gen, true);
  const QImage img = test::GrabOnScreen(*f, "signal_generator_form");
  EXPECT_EQ(test::ClippedWidgets(*f), std::vector<std::string>{});
  EXPECT_EQ(test::TabOrderFaults(*f), std::vector<std::string>{});
  // The chirp's seven parameters are captioned and filled, the rows are named.
  for (int k = 0; k < 7; ++k) {
    // The index is part of the object names: k = 0 looks for "Label0x" and "Edit0x".
    const std::string n = std::to_string(k);
    EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f->findChild<QLabel*>(("Label" + n + "x").c_str()), img)), 20) << k;
    EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f->findChild<QWidget*>(("Edit" + n + "x").c_str()), img)), 20) << k;
  }
  EXPECT_GT(test::DarkPixels(img, test::AreaOf(*f->SignalBox()->viewport(), img)), 150);
  EXPECT_GT(SelectedRowText(*f->SignalBox(), img), 30) << "the selected line's name is readable";
  f->close();
  delete f;
}

// A 1 kHz tone with its second harmonic, 4096 samples at 44.1 kHz.
void FillTone(TSignal& S) {
  S.SetSamplingFrequency(44100);
  S.Data()->Size(4096);
  for (int i = 0; i < 4096; ++i) {
    // 1000 Hz over 4096 samples at 44.1 kHz makes about 92.9 periods, so the tone falls between
    // two bins.
    const double t = i / 44100.0;
    S.Data()->Values()[i] = float(std::sin(2 * M_PI * 1000 * t) + 0.01 * std::sin(2 * M_PI * 2000 * t));
  }
}

TEST_F(Screens, SpectralAnalysisForms) {
  KALVO_REQUIRE_DISPLAY();
  TSignal src(nullptr), out(nullptr);
  FillTone(src);
  FillTone(out);
  TSpectrumAnalyzer spectrum(nullptr);
  spectrum.SetInput(&src);
  spectrum.Peaks()->SetTraceMethod(ptAmpltHarmonics);
  spectrum.Bands()->NewTemplate("Octaves");
  // The two bands meet: the last pair of the first, 1400 and 1420, is the first pair of the
  // second. The 1000 Hz tone lies in the first band and its harmonic at 2000 Hz in the second.
  spectrum.Bands()->Template()->Add(TBandRecord{true, {700, 710, 1400, 1420}, 0, 0, false, 0});
  spectrum.Bands()->Template()->Add(TBandRecord{true, {1400, 1420, 2800, 2840}, 0, 0, false, 0});
  spectrum.Update();
  auto* f = new TSpectrumAnaForm;
  f->LoadAnalyzer(&spectrum, true);
  for (const char* b : {"THDBox", "SNRBox", "SINADBox"}) f->findChild<QCheckBox*>(b)->setChecked(true);
  CheckPages(*f, *f->PageControl(), "spectral_analysis_form");
  // The selected band line is highlighted (its text drawn light on it), the other drawn dark.
  f->PageControl()->setCurrentWidget(f->findChild<QWidget*>("BandsSheet"));
  TKalGridView* grid = f->BandsBox();
  const QImage bands = test::GrabOnScreen(*f, "spectral_analysis_form_bands");
  // The item's rectangle is relative to the grid's viewport, so it is moved by the viewport's
  // place in the form before it is used on the grab of the form.
  const QRect row0 = grid->visualItemRect(grid->topLevelItem(0)).translated(grid->viewport()->mapTo(f, QPoint(0, 0)));
  // Sampled near the right end of the row, clear of the text, because the comparison with the
  // highlight colour is exact.
  EXPECT_EQ(bands.pixelColor(row0.right() - 6, row0.center().y()), grid->palette().color(QPalette::Highlight));
  EXPECT_GT(test::DarkPixels(bands, grid->visualItemRect(grid->topLevelItem(1))
                                        .translated(grid->viewport()->mapTo(f, QPoint(0, 0)))),
            100);
  // The figures of the checked statistics are drawn beside their names.
  f->PageControl()->setCurrentWidget(f->findChild<QWidget*>("InfoSheet"));
  const QImage info = test::GrabOnScreen(*f, "spectral_analysis_form_info");
  auto* thd = f->findChild<QCheckBox*>("THDBox");
  auto* nf = f->findChild<QCheckBox*>("NFBox");
  // THDBox was ticked above and carries its figure; NFBox was left alone and shows just its name.
  // The factor of two tells a caption with a figure from a bare one.
  EXPECT_GT(test::DarkPixels(info, test::AreaOf(*thd, info)), 2 * test::DarkPixels(info, test::AreaOf(*nf, info)));
  f->close();
  delete f;

  TCrossSpectrumAnalyzer cross(nullptr);
  cross.SetInput(&src);
  cross.SetOutput(&out);
  cross.Update();
  auto* c = new TCrossSpectrumAnaForm;
  c->LoadAnalyzer(&cross, true);
  CheckPages(*c, *c->PageControl(), "cross_spectral_form");
  c->close();
  delete c;

  TBiSpectrumAnalyzer bi(nullptr);
  // Unlike the two analyzers above, this one is loaded into its form without an Update call by the
  // test.
  bi.SetInput(&src);
  auto* b = new TBiSpectrumAnaForm;
  b->LoadAnalyzer(&bi, true);
  CheckPages(*b, *b->PageControl(), "higher_order_form");
  b->close();
  delete b;
}

}  // namespace
}  // namespace kalvo
