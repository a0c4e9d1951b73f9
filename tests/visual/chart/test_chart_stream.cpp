// Charts saved into a stream and read back into another chart: properties, axes, series, items,
// tools and their pens and brushes.
#include "platform/rtl/Classes.h"
#include "signal/tools/FrequencyDomain.h"
#include "tests/visual/VisualFixture.h"
#include "visual/chart/AnalysisChart.h"
#include "visual/chart/ChartStream.h"
#include "visual/chart/series/SignalSeries.h"
#include "visual/chart/tools/ScaleTools.h"

namespace kalvo::testing {
namespace {

// The fixture adds nothing to VisualTest. The tests share one path: fill a source chart, save it,
// set the stream position back to 0, load it into a second chart and look only at that one. Charts
// stand on the stack without an owner, while series and tools are made with new and take their
// chart as owner.
class ChartStream : public VisualTest {};

TEST_F(ChartStream, RoundTripKeepsTheTargetsNameAndGeometry) {
  TSpectrumChart src(nullptr);
  src.SetName("Source");
  src.SetTitle("Spectrum");
  src.SetPixelDownSample(true);
  src.SetSpectrumPart(sppPhase);
  src.LeftAxis().SetLogarithmic(true);
  // SetMinMax comes first and SetAutomaticMaximum then frees the upper end alone. The loaded axis
  // must show this mixed state: a minimum fixed at -2.5 beside an automatic maximum.
  src.BottomAxis().SetMinMax(-2.5, 40);
  src.BottomAxis().SetAutomaticMaximum(true);
  src.BottomAxis().SetTitle("Hz");
  for (const char* name : {"Left", "Right"}) {
    auto* s = new TLineSeries(&src);
    s->SetName(name);
    // "Left" becomes blue and "Right" green, so the colour read from series 1 also shows that the
    // order was kept.
    s->SetSeriesColor(name[0] == 'L' ? clBlue : clGreen);
    s->SetTitle(std::string(name) + " channel");
    src.AddSeries(s);
    TSpectrumTeeItem* item = src.GetSpectrums()->Add();
    item->SetSeries(s);
    item->SetCaption(name);
  }
  TSpectrum outside(nullptr);  // items name their inputs; one outside the chart is not found
  outside.SetName("Analyzer1");
  src.GetSpectrums()->GetItem(0)->SetInput(&outside);
  TMemoryStream stream;
  SaveChartToStream(&src, stream, true);
  // Saving must not leave the source renamed.
  EXPECT_EQ(src.Name(), "Source");

  TSpectrumChart dst(nullptr);
  dst.SetName("Target");
  dst.setGeometry(10, 20, 300, 200);
  // A series already in the target shows whether loading replaces or appends: two series are
  // expected afterwards, not three.
  auto* old = new TLineSeries(&dst);
  dst.AddSeries(old);
  TChart* target = &dst;
  // Loading reads from the current position, so the stream is rewound after the save.
  stream.SetPosition(0);
  LoadChartFromStream(target, stream);

  EXPECT_EQ(dst.Name(), "Target");
  EXPECT_EQ(dst.geometry(), QRect(10, 20, 300, 200));
  EXPECT_EQ(dst.Title(), "Spectrum");
  EXPECT_TRUE(dst.PixelDownSample());
  EXPECT_EQ(dst.SpectrumPart(), sppPhase);
  EXPECT_TRUE(dst.LeftAxis().Logarithmic());
  // Only the logarithmic flag of this axis was set, so its scaling must still be automatic after
  // the load.
  EXPECT_TRUE(dst.LeftAxis().Automatic());
  EXPECT_EQ(dst.BottomAxis().Minimum(), -2.5);
  EXPECT_FALSE(dst.BottomAxis().AutomaticMinimum());
  EXPECT_TRUE(dst.BottomAxis().AutomaticMaximum());
  EXPECT_EQ(dst.BottomAxis().Title(), "Hz");
  ASSERT_EQ(dst.SeriesCount(), 2);  // the old series is gone
  EXPECT_EQ(dst.Series(0)->Name(), "Left");
  EXPECT_EQ(dst.Series(1)->SeriesColor(), clGreen);
  EXPECT_EQ(dst.Series(1)->Title(), "Right channel");
  // The loaded series must belong to the target chart, since the owner is what frees it.
  EXPECT_EQ(dynamic_cast<TLineSeries*>(dst.Series(0))->Owner(), static_cast<TComponent*>(&dst));
  ASSERT_EQ(dst.GetSpectrums()->Count(), 2);
  // The items are told to look up their series again before the link is compared with the chart's
  // own series 1.
  dst.GetSpectrums()->RelinkSeries();
  EXPECT_EQ(dst.GetSpectrums()->GetItem(1)->Series(), dst.Series(1));
  EXPECT_EQ(dst.GetSpectrums()->GetItem(1)->Caption(), "Right");
  // Item 0 was saved with an input outside the chart, so it comes back with none.
  EXPECT_EQ(dst.GetSpectrums()->GetItem(0)->Input(), nullptr);
}

TEST_F(ChartStream, AxisLabelsStemsAndBandKeepTheirLook) {
  TChart src(nullptr);
  src.BottomAxis().SetLabelStyle(talText);
  // Zero is set on purpose: it must come back as a value of its own and not be lost as if nothing
  // had been set.
  src.BottomAxis().SetLabelsSeparation(0);
  auto* stems = new TSignalDiscreteSeries(&src);
  stems->SetName("Stems");
  stems->SetColorEachPoint(true);
  stems->LinePen()->SetWidth(3);
  stems->LinePen()->SetStyle(psDot);
  src.AddSeries(stems);
  auto* band = new TSignalColorBandTool(&src);
  band->SetName("Band");
  band->SetParentChart(&src);
  band->Brush()->SetStyle(bsCross);
  // The band has a gradient of its own beside the one in its brush. Only the band's is switched on
  // here, and the checks at the end expect the brush's to stay off, so the two must not be mixed
  // up in the stream.
  band->Gradient()->SetVisible(true);
  band->Gradient()->SetStartColor(clRed);
  // Pen and TopLinePen get different changes, one hidden and one red, so that swapping them would
  // be noticed.
  band->Pen()->SetVisible(false);
  band->TopLinePen()->SetColor(clRed);
  band->SetCursor(bcHandPoint);
  TMemoryStream stream;
  SaveChartToStream(&src, stream, true);

  TChart dst(nullptr);
  TChart* target = &dst;
  stream.SetPosition(0);
  LoadChartFromStream(target, stream);
  EXPECT_EQ(dst.BottomAxis().LabelStyle(), talText);
  EXPECT_EQ(dst.BottomAxis().LabelsSeparation(), 0);
  ASSERT_EQ(dst.SeriesCount(), 1);
  auto* s = dynamic_cast<TSignalDiscreteSeries*>(dst.Series(0));
  // The cast gives null for any other class, so this checks the restored class and stops the test
  // before the pointer is used.
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->ColorEachPoint());
  EXPECT_EQ(s->LinePen()->Width(), 3);
  EXPECT_EQ(s->LinePen()->Style(), psDot);
  ASSERT_EQ(dst.ToolCount(), 1);
  auto* b = dynamic_cast<TSignalColorBandTool*>(dst.Tools(0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Brush()->Style(), bsCross);
  EXPECT_TRUE(b->Gradient()->Visible());
  EXPECT_EQ(b->Gradient()->StartColor(), clRed);
  EXPECT_FALSE(b->Brush()->Gradient()->Visible());
  EXPECT_FALSE(b->Pen()->Visible());
  EXPECT_EQ(b->TopLinePen()->Color(), clRed);
  EXPECT_EQ(b->Cursor(), bcHandPoint);
}

// A band kept before it had a gradient of its own held the gradient in its brush: such a stream
// loads with that gradient as the band's own, drawn as before.
TEST_F(ChartStream, ABandStreamWithTheGradientInItsBrushKeepsItsGradient) {
  TChart src(nullptr);
  auto* band = new TSignalColorBandTool(&src);
  band->SetName("Band");
  band->SetParentChart(&src);
  TChartGradient& old = *band->Brush()->Gradient();  // where the gradient was kept
  old.SetVisible(true);
  old.SetStartColor(clRed);
  old.SetEndColor(clBlue);
  old.SetDirection(gdLeftRight);
  // The band's own gradient must still be off at this point, otherwise the stream would not have
  // the layout under test.
  ASSERT_FALSE(band->Gradient()->Visible());
  TMemoryStream stream;
  SaveChartToStream(&src, stream, true);

  TChart dst(nullptr);
  TChart* target = &dst;
  stream.SetPosition(0);
  LoadChartFromStream(target, stream);
  ASSERT_EQ(dst.ToolCount(), 1);
  auto* b = dynamic_cast<TSignalColorBandTool*>(dst.Tools(0));
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->Gradient()->Visible());
  EXPECT_EQ(b->Gradient()->StartColor(), clRed);
  EXPECT_EQ(b->Gradient()->EndColor(), clBlue);
  EXPECT_EQ(b->Gradient()->Direction(), gdLeftRight);
  // The gradient is moved, not copied: the brush must no longer hold a visible one.
  EXPECT_FALSE(b->Brush()->Gradient()->Visible());
  // Drawn with it: red at the left edge of the band, blue at the right.
  dst.resize(400, 300);
  dst.SetLegendVisible(false);
  // Fixed axes from 0 to 10 with a band from 2 to 8 keep all four band edges inside the plot, so
  // both sampled edges are on the image.
  dst.BottomAxis().SetMinMax(0, 10);
  dst.LeftAxis().SetMinMax(0, 10);
  b->SetLeftValue(2);
  b->SetRightValue(8);
  b->SetBottomValue(2);
  b->SetTopValue(8);
  // Without this the border could colour the pixels sampled next to the edges.
  b->Pen()->SetVisible(false);
  const QImage img = Grab(dst);
  const QRect r = b->BandRect(dst.Geometry());
  // Both samples lie one pixel inside the band at half its height. QRect::right() is the last
  // column inside the rectangle, hence the -1. The limits of 200 and 60 leave room for the small
  // blend already present there.
  const QRgb left = img.pixel(r.left() + 1, r.center().y()), right = img.pixel(r.right() - 1, r.center().y());
  EXPECT_GT(qRed(left), 200);
  EXPECT_LT(qBlue(left), 60);
  EXPECT_GT(qBlue(right), 200);
  EXPECT_LT(qRed(right), 60);
}

TEST_F(ChartStream, DamagedStreamRaisesAndLeavesTheChartUsable) {
  TSignalChart src(nullptr);
  src.SetTitle("Signal");
  TMemoryStream stream;
  SaveChartToStream(&src, stream, false);
  // Cut in the middle of the component stream.
  TMemoryStream cut;
  // CopyFrom starts at the source's current position, so the source is rewound before the copy,
  // and the copy is rewound before the load.
  stream.SetPosition(0);
  cut.CopyFrom(stream, stream.Size() / 2);
  cut.SetPosition(0);
  TSignalChart dst(nullptr);
  dst.SetName("Kept");
  TChart* target = &dst;
  EXPECT_THROW(LoadChartFromStream(target, cut), Exception);
  EXPECT_EQ(dst.Name(), "Kept");
  // Updates must be enabled again even when loading ends in an exception, or the widget would stop
  // repainting.
  EXPECT_TRUE(dst.updatesEnabled());
  // Painting the chart once shows that it can still be drawn after the failed load.
  EXPECT_FALSE(Grab(dst).isNull());
}

}  // namespace
}  // namespace kalvo::testing
