// The spectrogram charts form, views 4 (waterfall) and 5 (colour grid), on the spectrogram of a
// linear chirp that sox makes and the spectrogram holder computes: the chirp's ridge in the
// painted grid, the palettes, log and auto peak scale, the pixel resampling boxes, the waterfall's
// slices, the host's binding and the chart state; and the two views on a real X server.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTest>
#include <cmath>
#include <string>
#include <vector>

#include "analyzer/slots/Slots.h"
#include "analyzer/holders/Processing.h"
#include "analyzer/views/TimeFrequencyChartsForm.h"
#include "numeric/Kalvo.h"
#include "platform/rtl/Classes.h"
#include "signal/analysis/TimeFrequency.h"
#include "tests/analyzer/AnalyzerFixture.h"
#include "tests/analyzer/ChirpTimeFrequencyFixture.h"
#include "tests/analyzer/DualChartsFixture.h"
#include "tests/analyzer/MainFormFixture.h"
#include "tests/visual/FormsFixture.h"
#include "tests/visual/ScreenFixture.h"
#include "visual/chart/Chart.h"
#include "visual/chart/series/GridSeries.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/edits/KalComCtrls.h"

namespace kalvo {
namespace {

constexpr double kFs = 8192;
constexpr int kFrame = 256;  // 50 % overlap: a column every 128 samples, bins of 32 Hz
constexpr int kHop = kFrame / 2;

/// The frequency of the chirp "synth 2 sine 500:2500" at sample N.
double Sweep(double N) { return 500 + 1000 * N / kFs; }

/// The chart laid out for its size and painted into an image.
QImage Paint(TChart& Chart) {
  Chart.Layout(Chart.rect(), Chart.fontMetrics());
  QImage img(Chart.size(), QImage::Format_RGB32);
  QPainter p(&img);
  Chart.paint(p, QRect(QPoint(0, 0), Chart.size()));
  return img;
}

/// A menu's entry by its text.
QAction* MenuEntry(QAction* MenuButton, const QString& Text) {
  for (QAction* a : MenuButton->menu()->actions())
    if (a->text() == Text) return a;
  return nullptr;
}

/// The spectrogram of a chirp in slot 0 (computed by the holder) and the form showing slot 0.
class TChirpCharts : public test::FormsTest {
protected:
  TChirpCharts() {
    test::ComputeChirpSpectrogram(Dir, Slots, 2, Holder, Panel);
    Form.SetSlotList(&Slots);
  }
  /// The form set up for Mode and showing slot 0's spectrogram.
  void Show(TViewMode Mode) {
    Form.SetupView(Mode, Host);
    Form.ShowSpectrograms(Holder.SpectrogramList(), Mode);
  }
  TSpectrogram& Spectrogram() { return *Holder.SpectrogramList()->GetItems(0); }

  test::TTempFolder Dir;
  TSlotList Slots;
  TSpectrogramProcessing Holder;
  TKalPositionPanel Panel;
  test::TTestHost Host;
  TSpectrogramChartsForm Form;
};

using SpectrogramCharts = TChirpCharts;

// Column j of the grid sits at X = j·SpectralDt; its frame is centred on sample j·hop + frame/2,
// where the chirp has the frequency the ridge must show. Grey from black (low) to white (high):
// the pixel at that frequency is the brightest of its pixel column (within the bin's height).
TEST_F(SpectrogramCharts, ChirpRidgeRisesAcrossTheGrid) {
  Show(vmSpectrogram);
  TChart& chart = *Form.PeriodogramChart();
  chart.resize(700, 420);
  MenuEntry(Form.Action("ColorPaletteAction"), "Grayscale")->trigger();
  Form.Action("SwapColorsAction")->trigger();  // black bottom, white top
  const QImage img = Paint(chart);
  const TSpectrogram& g = Spectrogram();
  ASSERT_EQ(g.GetSpectrumCount(), 128);  // the last frame holds the file's last half frame
  const double hz = g.GetSpectrums(0)->HzRes();
  ASSERT_DOUBLE_EQ(hz, 32);
  const TChartGeometry& geo = chart.Geometry();
  double lastY = geo.Plot.bottom() + 1;
  for (int j = 3; j < 124; j += 8) {
    SCOPED_TRACE("column " + std::to_string(j));
    const double f = Sweep(j * kHop + kFrame / 2.0);
    const int x = static_cast<int>(geo.Map(asBottom).ToPixel(j * g.SpectralDt()));
    const int y = static_cast<int>(geo.Map(asLeft).ToPixel(f));
    // The brightest grey of the pixel column and the middle of the pixels that show it.
    int brightest = 0;
    for (int py = geo.Plot.top() + 1; py < geo.Plot.bottom(); ++py) brightest = std::max(brightest, qGray(img.pixel(x, py)));
    double sumY = 0;
    int count = 0;
    for (int py = geo.Plot.top() + 1; py < geo.Plot.bottom(); ++py)
      if (qGray(img.pixel(x, py)) == brightest) {
        sumY += py;
        ++count;
      }
    const double brightestY = sumY / count;
    // The probe at the expected frequency: the column's brightest grey, to within a bin.
    const int binPixels = static_cast<int>(std::ceil(std::abs(geo.Map(asLeft).ToPixel(hz) - geo.Map(asLeft).ToPixel(0))));
    int probe = 0;
    for (int dy = -binPixels; dy <= binPixels; ++dy) probe = std::max(probe, qGray(img.pixel(x, y + dy)));
    EXPECT_EQ(probe, brightest);
    EXPECT_GT(brightest, 200);
    EXPECT_NEAR(brightestY, y, binPixels);
    // The ridge rises: higher on the screen (smaller Y) from column to column.
    EXPECT_LT(brightestY, lastY);
    lastY = brightestY;
  }
}

// The four palettes of the menus act on the grid of the active view: each resets the rainbow
// settings first and sets its colours.
TEST_F(SpectrogramCharts, PalettesOfTheMenu) {
  Show(vmSpectrogram);
  TColorPalette& p = *Form.Series1()->ColorPalette();
  struct TCase {
    const char* Entry;
    bool UseMid;
    TColor Mid, Bottom, Top;
    bool RainbowHalves;
  } cases[] = {
      {"Rainbow", true, p.MidColor(), p.BottomColor(), p.TopColor(), true},
      {"Grayscale", false, clNone, clWhite, clBlack, false},
      {"Rainbow", true, clNone, clWhite, clBlack, true},
      {"White - Blue", false, clNone, clWhite, clBlue, false},
      {"Fire", true, 0x00FFFF, clBlue, clRed, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Entry);
    p.Rainbow()->SetBottomToTop(true);  // reset by every entry
    MenuEntry(Form.Action("ColorPaletteAction"), c.Entry)->trigger();
    EXPECT_EQ(p.UseMidColor(), c.UseMid);
    if (std::string(c.Entry) != "Rainbow") {
      EXPECT_EQ(p.MidColor(), c.Mid);
      EXPECT_EQ(p.BottomColor(), c.Bottom);
      EXPECT_EQ(p.TopColor(), c.Top);
    }
    EXPECT_EQ(p.Rainbow()->BottomToMid(), c.RainbowHalves);
    EXPECT_EQ(p.Rainbow()->MidToTop(), c.RainbowHalves);
    EXPECT_FALSE(p.Rainbow()->BottomToTop());
  }
  // The painted grid in "Fire": the strongest cells red, the weakest blue.
  Form.ColorBalanceBar()->setValue(0);
  EXPECT_EQ(Form.ColorBalanceBar()->toolTip(), "Color balance = 0%");
  EXPECT_FLOAT_EQ(p.ColorBalance(), 0);
  TChart& chart = *Form.PeriodogramChart();
  chart.resize(600, 400);
  const QImage img = Paint(chart);
  const TChartGeometry& geo = chart.Geometry();
  const int x = static_cast<int>(geo.Map(asBottom).ToPixel(64 * Spectrogram().SpectralDt()));
  const QRgb ridge = img.pixel(x, static_cast<int>(geo.Map(asLeft).ToPixel(Sweep(64 * kHop + kFrame / 2.0))));
  EXPECT_GT(qRed(ridge), 200);
  EXPECT_LT(qBlue(ridge), 60);
  const QRgb quiet = img.pixel(x, static_cast<int>(geo.Map(asLeft).ToPixel(3900)));
  EXPECT_GT(qBlue(quiet), 200);
  EXPECT_LT(qRed(quiet), 60);
  // The waterfall has no grid: the menu changes nothing there.
  Show(vmWaterfall);
  MenuEntry(Form.Action("ColorPaletteAction"), "Grayscale")->trigger();
  EXPECT_EQ(p.TopColor(), clRed);
}

// Log shows the spectrogram in decibels (and back); auto peak scale holds the widest range; each
// action's check follows the state it acts on.
TEST_F(SpectrogramCharts, LogAndAutoPeakScale) {
  Show(vmSpectrogram);
  TKal linear;
  Spectrogram().CopyAmplt(linear);
  QAction* log = Form.Action("LogSpectrogramAction");
  log->trigger();
  EXPECT_TRUE(Spectrogram().Logarithmic());
  const TKal* shown = Form.Series1()->Matrix();
  ASSERT_NE(shown, nullptr);
  TKal decibels;
  Spectrogram().CopyAmplt(decibels);
  ASSERT_EQ(shown->Length(), linear.Length());
  for (int i = 0; i < shown->Length(); i += 97) EXPECT_EQ(shown->Values()[i], decibels.Values()[i]) << i;
  // Decibels of the linear amplitudes (the largest one 0 dB below itself at most).
  EXPECT_LT(shown->Max(), 20 * std::log10(linear.Max()) + 0.01);
  log->trigger();
  EXPECT_FALSE(Spectrogram().Logarithmic());
  for (int i = 0; i < shown->Length(); i += 97) EXPECT_EQ(Form.Series1()->Matrix()->Values()[i], linear.Values()[i]) << i;
  Spectrogram().SetLogarithmic(true);
  Form.UpdateActions();
  EXPECT_TRUE(log->isChecked());
  Spectrogram().SetLogarithmic(false);

  QAction* peak = Form.Action("AutoPeakScaleAction");
  TColorPalette& p = *Form.Series1()->ColorPalette();
  peak->trigger();
  EXPECT_EQ(p.PaletteScale(), ppsPeakHold);
  peak->trigger();
  EXPECT_EQ(p.PaletteScale(), ppsAuto);
  struct {
    TPaletteScale Scale;
    bool Before, After;
  } updates[] = {{ppsPeakHold, false, true}, {ppsAuto, true, false}, {ppsNone, true, true}, {ppsNone, false, false}};
  for (auto u : updates) {
    peak->setChecked(u.Before);
    p.SetPaletteScale(u.Scale);
    Form.UpdateActions();
    EXPECT_EQ(peak->isChecked(), u.After) << u.Scale;
  }
  // Without a spectrogram the log action does nothing.
  Form.SetSpectrogram(nullptr);
  log->setChecked(false);
  log->trigger();
  EXPECT_FALSE(Spectrogram().Logarithmic());
}

// The pixel resample box sets the grid's reduction and shows it again when the view is set up.
TEST_F(SpectrogramCharts, PixelResampleBox) {
  Show(vmSpectrogram);
  QComboBox* box = Form.PixelResampleBox();
  ASSERT_EQ(box->count(), 3);
  TKalGridSeries& g = *Form.Series1();
  struct {
    int Index;
    bool Resample;
    TPixelDownSample Method;
  } cases[] = {{1, true, pdsAverage}, {2, true, pdsPeak}, {0, false, pdsPeak}};
  for (auto c : cases) {
    test::PickItem(Form.PeriodogramPanel(), "PixelResampleBox", c.Index);
    EXPECT_EQ(g.PixelResample(), c.Resample) << c.Index;
    EXPECT_EQ(g.PixelResampleMethod(), c.Method) << c.Index;
  }
  struct {
    bool Resample;
    TPixelDownSample Method;
    int Shown;
  } back[] = {{true, pdsAverage, 1}, {true, pdsPattern, 2}, {false, pdsAverage, 0}, {true, pdsPeak, 2}};
  for (auto b : back) {
    g.SetPixelResampleMethod(b.Method);
    g.SetPixelResample(b.Resample);
    Form.SetupView(vmSpectrogram, Host);
    EXPECT_EQ(box->currentIndex(), b.Shown);
  }
}

// Four slices in alternating colours show the run's spectra over time: the newest in front, the
// oldest at the back, the others spread evenly between; the chirp's peak moves up the slices from
// back to front. A refresh of the same spectrogram redraws the same slices. Lowering the count
// frees slices at once, raising it adds them at the next refresh; never more than 64.
TEST_F(SpectrogramCharts, WaterfallSlices) {
  Show(vmWaterfall);
  TChart& chart = *Form.WaterfallChart();
  EXPECT_EQ(Form.SliceCount(), 4);
  ASSERT_EQ(chart.SeriesCount(), 4);
  const TColor colours[] = {0x0000FF, 0xFF8080, 0x0000FF, 0xFF8080};
  const int count = Spectrogram().GetSpectrumCount();
  ASSERT_EQ(count, 128);
  const int shown[] = {127, 85, 42, 0};  // round(127 * (3 - k) / 3)
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE("slice " + std::to_string(k));
    auto* s = dynamic_cast<TSignalHighLowSeries*>(chart.Series(k));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->SeriesColor(), colours[k]);
    EXPECT_TRUE(s->ZMiddleDepth());
    // Bars from 0 to the spectrum's amplitudes along its bins.
    const TStaticSpectrumAnalyzer& spectrum = *Spectrogram().GetSpectrums(shown[k]);
    ASSERT_EQ(s->Count(), spectrum.Amplt()->Length());
    int peak = 0;
    for (int i = 0; i < s->Count(); ++i) {
      EXPECT_FLOAT_EQ(s->XValues()[i], spectrum.StartFrequency() + i * spectrum.HzRes());
      EXPECT_FLOAT_EQ(s->YValues()[i], spectrum.Amplt()->Values()[i]);
      EXPECT_EQ(s->LowValues()[i], 0);
      if (s->YValues()[i] > s->YValues()[peak]) peak = i;
    }
    // The frame of spectrum j is centred on sample j·hop + frame/2 (the last one on the file's end).
    EXPECT_NEAR(s->XValues()[peak], Sweep(std::min<double>(shown[k] * kHop + kFrame / 2.0, 2 * kFs)), 1.5 * 32);
  }
  std::vector<TChartSeries*> before;
  for (int i = 0; i < 4; ++i) before.push_back(chart.Series(i));
  const double front = chart.Series(0)->YValues()[40];
  chart.Series(0)->Clear();
  Form.ShowSpectrograms(Holder.SpectrogramList(), vmWaterfall);
  ASSERT_EQ(chart.SeriesCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(chart.Series(i), before[size_t(i)]) << i;
  EXPECT_EQ(chart.Series(0)->YValues()[40], front) << "redrawn";

  Form.SlicesCountEdit()->SetIntPosition(2);
  EXPECT_EQ(chart.SeriesCount(), 2);
  Form.SlicesCountEdit()->SetIntPosition(6);
  EXPECT_EQ(chart.SeriesCount(), 2);
  Form.ShowSpectrograms(Holder.SpectrogramList(), vmWaterfall);
  EXPECT_EQ(chart.SeriesCount(), 6);
  Form.SlicesCountEdit()->SetIntPosition(100);
  EXPECT_EQ(Form.SliceCount(), TSpectrogramChartsForm::MaxSlices);
  Form.ShowSpectrograms(Holder.SpectrogramList(), vmWaterfall);
  EXPECT_EQ(chart.SeriesCount(), 64);
  EXPECT_EQ(chart.Series(63)->YValues()[40], Spectrogram().GetSpectrums(0)->Amplt()->Values()[40]) << "the oldest at the back";
  // The commander bar: the slices one behind another or flat, deeper or shallower.
  EXPECT_EQ(chart.DepthPercent(), 25);
  Form.Action("WaterfallDeeperAction")->trigger();
  EXPECT_EQ(chart.DepthPercent(), 30);
  Form.Action("WaterfallView3DAction")->trigger();
  EXPECT_EQ(chart.DepthPercent(), 0);
  EXPECT_FALSE(Form.Action("WaterfallShallowerAction")->isEnabled());
  Form.Action("WaterfallView3DAction")->trigger();
  Form.Action("WaterfallShallowerAction")->trigger();
  EXPECT_EQ(chart.DepthPercent(), 25);
  // No spectrogram (no slot selected): the waterfall stays as it is.
  Slots.SetSelectedIndex(-1);
  Form.ShowSpectrograms(Holder.SpectrogramList(), vmWaterfall);
  EXPECT_EQ(Form.Spectrogram(), nullptr);
  EXPECT_EQ(chart.SeriesCount(), 64);
}

// The host's side: each view docks its panel and names its chart; other modes are refused; no
// slot list or no selected slot shows no spectrogram; the colour bar follows the grid's range.
TEST_F(SpectrogramCharts, HostBinding) {
  struct {
    TViewMode Mode;
    QWidget* Panel;
    TChart* Chart;
  } views[] = {{vmWaterfall, Form.WaterfallPanel(), Form.WaterfallChart()},
               {vmSpectrogram, Form.PeriodogramPanel(), Form.PeriodogramChart()},
               {vmSpectrogramAnalysis, Form.PeriodogramPanel2(), Form.PeriodogramChart2()},
               {vmSpectrogramSurface, Form.SurfacePanel(), Form.PeriodogramChart3()}};
  for (auto v : views) {
    Show(v.Mode);
    EXPECT_EQ(Host.Area.currentWidget(), v.Panel) << int(v.Mode);
    EXPECT_EQ(Form.Panel(), v.Panel);
    EXPECT_EQ(Form.GetActiveChart(), v.Chart);
    EXPECT_EQ(Form.Spectrogram(), &Spectrogram());
    if (v.Mode != vmWaterfall) EXPECT_EQ(Form.Series1()->ParentChart(), v.Chart);
  }
  for (TViewMode m : {vmAveragedSpectrum, vmCrossSpectrum}) {
    Form.SetDisplayType(m);
    EXPECT_THROW(Form.GetActiveChart(), EKalvoException);
    try {
      Form.SetupView(m, Host);
      ADD_FAILURE() << "view " << int(m) << " set up";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Display type not supported!");
    }
  }
  Show(vmSpectrogram);
  ASSERT_NE(Form.Series1()->Matrix(), nullptr);
  Slots.SetSelectedIndex(-1);
  Form.ShowSpectrograms(Holder.SpectrogramList(), vmSpectrogram);
  EXPECT_EQ(Form.Spectrogram(), nullptr);
  EXPECT_EQ(Form.Series1()->Matrix(), nullptr);
  Slots.SetSelectedIndex(0);
  Form.SetSlotList(nullptr);
  EXPECT_EQ(Form.GetSelectedSlotIndex(), -1);
  Form.ShowSpectrograms(Holder.SpectrogramList(), vmSpectrogram);
  EXPECT_EQ(Form.Spectrogram(), nullptr);
  // A spectrogram a run is still filling (its notifications held off) is not read.
  Form.SetSlotList(&Slots);
  Spectrogram().SetSuspendNotifyUpdate(true);
  for (TViewMode m : {vmWaterfall, vmSpectrogram, vmSpectrogramAnalysis, vmSpectrogramSurface}) {
    Show(m);
    EXPECT_EQ(Form.Spectrogram(), nullptr) << int(m);
  }
  EXPECT_EQ(Form.Series1()->Matrix(), nullptr);
  Spectrogram().SetSuspendNotifyUpdate(false);

  Form.SetSlotList(&Slots);
  // Copy takes the active chart.
  for (TViewMode m : {vmWaterfall, vmSpectrogram}) {
    Show(m);
    QGuiApplication::clipboard()->clear();
    Form.Action("ChartActionCopy")->trigger();
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull()) << int(m);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), Form.GetActiveChart()->size()) << int(m);
  }
  Show(vmSpectrogram);
  Form.PeriodogramChart()->resize(600, 400);
  Paint(*Form.PeriodogramChart());
  Form.PeriodogramChartAfterDraw();
  const TColorPalette& p = *Form.Series1()->ColorPalette();
  ASSERT_NE(Form.GridSeries()->Matrix(), nullptr);
  EXPECT_EQ(Form.GridSeries()->Matrix()->Cols(), 2000);
  EXPECT_FLOAT_EQ(Form.GridSeries()->XOffset(), p.MinValue());
  EXPECT_NEAR(Form.GridSeries()->XOffset() + 2000 * Form.GridSeries()->XStep(), p.MaxValue(), 1e-5 * p.MaxValue());
}

// The six charts of the settings file: saved and read back, the grid series is the one read
// (the one before was freed with the chart's series), found again by the next set-up; a set-up
// with no grid series makes one.
TEST_F(SpectrogramCharts, ChartStateRoundTrip) {
  Show(vmSpectrogram);
  TChartHandling& h = *Form.ChartHandling();
  ASSERT_EQ(h.ChartCount(), 6);
  const char* names[] = {"PeriodogramChart", "ColorScaleChart1", "PeriodogramChart2",
                         "SpectrumChart",    "SignalChart",      "PeriodogramChart3"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(h.GetChart(i)->Name(), names[i]);
  Form.Series1()->SetPixelResample(true);
  Form.Series1()->SetPixelResampleMethod(pdsAverage);
  TMemoryStream state;
  h.SaveToStream(state);
  state.SetPosition(0);
  h.LoadFromStream(state);
  EXPECT_EQ(Form.Series1(), nullptr);  // freed with the chart's series
  Form.SetupView(vmSpectrogram, Host);
  ASSERT_NE(Form.Series1(), nullptr);
  EXPECT_EQ(Form.Series1()->ParentChart(), Form.PeriodogramChart());
  EXPECT_TRUE(Form.Series1()->PixelResample());
  EXPECT_EQ(Form.PixelResampleBox()->currentIndex(), 1);
  EXPECT_EQ(Form.GridSeries(), Form.FindColorBarSeries());
  Form.ShowSpectrograms(Holder.SpectrogramList(), vmSpectrogram);
  EXPECT_NE(Form.Series1()->Matrix(), nullptr);
  delete Form.Series1();
  Form.SetupView(vmSpectrogram, Host);
  ASSERT_NE(Form.Series1(), nullptr);
  EXPECT_EQ(Form.Series1()->ParentChart(), Form.PeriodogramChart());
}

// In the main window: views 4 and 5 dock the form's panels; a finished spectrogram run of the
// selected slot shows in the view at once, and so does the selection of another slot.
using SpectrogramViewsInMain = test::TMainFormTest;

TEST_F(SpectrogramViewsInMain, AFinishedRunShowsInTheView) {
  auto form = Start();
  for (const char* name : {"chirp.wav", "tone.wav"}) {
    const std::string f = (Home.Dir.Path / name).string();
    Sox("-n -r 8192 -c 1 -b 16 '" + f + "' synth 1 sine " + (name[0] == 'c' ? "500:2500" : "1000"));
    ASSERT_TRUE(form->OpenFileInFreeSlot(f));
  }
  QTreeWidget* list = form->SlotListView();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
  ASSERT_EQ(form->GetSelectedSlotIndex(), 0);
  TSpectrogramChartsForm& charts = form->SpectrogramChartsForm();
  form->Actions()["SpectrogramAction"]->trigger();
  EXPECT_EQ(charts.Panel(), charts.PeriodogramPanel());
  EXPECT_TRUE(charts.PeriodogramPanel()->isVisibleTo(form.get()));
  EXPECT_EQ(charts.Series1()->Matrix(), nullptr);  // nothing computed yet
  TSpectrogramProcessing& holder = form->SpectrogramProcessing();
  for (int slot : {0, 1}) {
    holder.SetSlotList(AppState->SlotList());
    holder.Start(slot);
    holder.ComputeSpectrogramThread().WaitFor();
  }
  // The run of slot 1 ended last, but slot 0 is selected: its spectrogram is shown.
  ASSERT_EQ(charts.Spectrogram(), holder.SpectrogramList()->GetItems(0));
  ASSERT_NE(charts.Series1()->Matrix(), nullptr);
  EXPECT_EQ(charts.Series1()->Matrix()->Cols(), charts.Spectrogram()->GetSpectrumCount());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(1)).center());
  EXPECT_EQ(charts.Spectrogram(), holder.SpectrogramList()->GetItems(1));
  form->Actions()["WaterfallAction"]->trigger();
  EXPECT_EQ(charts.Panel(), charts.WaterfallPanel());
  EXPECT_EQ(charts.WaterfallChart()->SeriesCount(), charts.SliceCount()) << "the computed spectrogram at once";
  charts.WaterfallChart()->Series(0)->Clear();
  holder.Start(1);
  holder.ComputeSpectrogramThread().WaitFor();
  ASSERT_EQ(charts.WaterfallChart()->SeriesCount(), charts.SliceCount());
  const TSpectrogram& run = *holder.SpectrogramList()->GetItems(1);
  const TVec& newest = *run.GetSpectrums(run.GetSpectrumCount() - 1)->Amplt();
  ASSERT_EQ(charts.WaterfallChart()->Series(0)->Count(), newest.Length()) << "the run's newest spectrum in front";
  EXPECT_EQ(charts.WaterfallChart()->Series(0)->YValues()[5], newest.Values()[5]);
  EXPECT_TRUE(Messages.empty());
  // A spectrogram whose spectra differ in length (a stopped run after one of other frames)
  // cannot be drawn: the message says why and the grid is left empty.
  form->Actions()["SpectrogramAction"]->trigger();
  TSpectrum other(nullptr);
  other.Amplt()->Size(40);
  holder.SpectrogramList()->GetItems(1)->AddSpectrum(other);
  holder.Start(0);
  holder.ComputeSpectrogramThread().WaitFor();
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_NE(Messages[0].find("CopyAmplt: Spectrums[i].Length <> Len!"), std::string::npos) << Messages[0];
  EXPECT_EQ(charts.Series1()->Matrix(), nullptr);
  form->close();
}

// Run with the other screenshot tests ("Screens*").
using ScreensOfSpectrogramCharts = TChirpCharts;

// Views 4 and 5 of the chirp's spectrogram as the main window's view area shows them.
TEST_F(ScreensOfSpectrogramCharts, WaterfallAndGrid) {
  KALVO_REQUIRE_DISPLAY();
  Host.Area.resize(930, 560);
  Host.Area.setWindowTitle("Spectrogram");
  Show(vmSpectrogram);
  QImage img = test::GrabOnScreen(Host.Area, "spectrogram_grid");
  EXPECT_EQ(test::ClippedWidgets(Host.Area), std::vector<std::string>{});
  const QRect grid = test::AreaOf(*Form.PeriodogramChart(), img);
  // White - Blue: the ridge dark blue on white.
  EXPECT_GT(test::PixelsNear(img, grid, QColor(0, 0, 255), 70), 1000) << "the ridge";
  EXPECT_GT(test::PixelsNear(img, grid, Qt::white, 10), 20000) << "the quiet cells";
  const QRect bar = test::AreaOf(*Form.ColorScaleChart1(), img);
  EXPECT_GT(test::PixelsNear(img, bar, QColor(0, 0, 255), 70), 100) << "the colour bar";
  for (QWidget* ext : Form.PeriodogramPanel()->findChildren<QWidget*>("qt_toolbar_ext_button"))
    EXPECT_FALSE(ext->isVisible()) << "the tool bar fits";
  // In decibels with the "Fire" palette: the ridge red, the window's side lobes yellow beside it.
  MenuEntry(Form.Action("ColorPaletteAction"), "Fire")->trigger();
  Form.Action("LogSpectrogramAction")->trigger();
  Form.ColorBalanceBar()->setValue(0);
  img = test::GrabOnScreen(Host.Area, "spectrogram_grid_log_fire");
  EXPECT_GT(test::PixelsNear(img, grid, QColor(255, 0, 0), 70), 1000) << "the ridge";
  EXPECT_GT(test::PixelsNear(img, grid, QColor(255, 255, 0), 70), 1000) << "its side lobes";
  Form.Action("LogSpectrogramAction")->trigger();

  Show(vmWaterfall);
  for (int k = 0; k < 3; ++k) Form.ShowSpectrograms(Holder.SpectrogramList(), vmWaterfall);
  img = test::GrabOnScreen(Host.Area, "spectrogram_waterfall");
  const QRect fall = test::AreaOf(*Form.WaterfallChart(), img);
  EXPECT_GT(test::PixelsNear(img, fall, QColor(255, 0, 0), 40), 200) << "red slices";
  EXPECT_GT(test::PixelsNear(img, fall, QColor(0x80, 0x80, 0xFF), 40), 200) << "light blue slices";
  Host.Area.hide();
}

}  // namespace
}  // namespace kalvo
