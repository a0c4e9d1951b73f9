// Filling series from vectors: which points reach the series and the canvas, reduction per
// pixel against reference points, gaps for non-finite samples, errors that leave the series alone.
#include <cmath>
#include <limits>

#include "tests/numeric/ConvertFixture.h"
#include "tests/visual/RecordingCanvas.h"
#include "tests/visual/VisualFixture.h"
#include "visual/chart/VectorDrawing.h"

namespace kalvo::testing {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A slow sine plus a small 13-step sawtooth, so neighbouring samples differ. Every value is
// finite, so no sample is dropped as a gap and the point counts below depend on the reduction
// alone. The sum stays below 1.013.
void Fill(TVec& V, int32_t N) {
  V.Size(N);
  for (int32_t i = 0; i < N; ++i) V.Values()[i] = static_cast<TSample>(std::sin(0.05 * i) + 0.001 * (i % 13));
}

// Point counts of the polylines a chart of width W draws for one series.
TRecording PaintRecorded(TChart& Chart) {
  TRecordingCanvas canvas(Chart.width(), Chart.height());
  {
    // The painter lives in an inner block so that its destructor ends painting before Rec is
    // copied out.
    QPainter p(&canvas);
    Chart.paint(p, QRect(0, 0, Chart.width(), Chart.height()));
  }
  return canvas.Rec;
}

class VectorDrawing : public VisualTest {};

// The chart allows 3W = 600 blocks, and the block size is the length divided by 600, rounded down.
// From size 3 up, each block leaves two points. 1799 samples give size 2 and all stay; 1800 give
// size 3 and 600 pairs, 1200 points; 6007 give size 10, 600 full blocks and one of 7, so 601
// pairs, 1202 points.
TEST_F(VectorDrawing, PointRulesOnTheRecordingCanvas) {
  constexpr int W = 200;
  struct TCase {
    const char* What;
    int32_t Length;
    bool DownSample;
    bool InChart;
    int Width;
    int Expected;
  } cases[] = {
      {"3W+1 passes the reduction step but keeps every sample", 3 * W + 1, true, true, W, 3 * W + 1},
      {"9W-1: blocks of 2 are not reduced", 9 * W - 1, true, true, W, 9 * W - 1},
      {"9W: 3W blocks of 3 give max and min", 9 * W, true, true, W, 6 * W},
      {"30W: blocks of 10", 30 * W, true, true, W, 6 * W},
      {"30W+7: a partial last block adds a pair", 30 * W + 7, true, true, W, 6 * W + 2},
      {"reduction off", 9 * W, false, true, W, 9 * W},
      {"no parent chart", 9 * W, true, false, W, 9 * W},
      {"chart 0 pixels wide", 9 * W, true, true, 0, 9 * W},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TCountingChart chart(c.Width, 150);
    chart.SetLegendVisible(false);
    TLineSeries series(nullptr);
    // Without a chart there is no pixel width to reduce to, so every sample must be kept.
    if (c.InChart) chart.AddSeries(&series);
    TVec v;
    Fill(v, c.Length);
    DrawVector(v, series, c.DownSample, 0, 1);
    EXPECT_EQ(series.Count(), c.Expected);
    EXPECT_EQ(series.XValues().Count, c.Expected);
    EXPECT_EQ(chart.Changes, c.InChart ? 1 : 0);  // one notification per fill
    // The last two cases end here: a series outside the chart, or a chart 0 pixels wide, has no
    // line to record.
    if (!c.InChart || c.Width == 0) continue;
    const TRecording rec = PaintRecorded(chart);
    // With the legend hidden, the series must be the only polyline. Its length shows that painting
    // passes on the points the fill stored, with no second reduction.
    ASSERT_EQ(rec.Polylines.size(), 1u);
    EXPECT_EQ(rec.Polylines[0], c.Expected);
  }
}

TEST_F(VectorDrawing, ReducedBlocksMatchReference) {
  const auto cases = LoadReferenceCases<TRefField>("chart_downsample.txt");
  for (const char* name : {"even_blocks", "partial_block", "offset_step"}) {
    SCOPED_TRACE(name);
    const TRefCase& ref = CaseNamed(cases, name);
    const auto& params = CaseNamed(ref, "params").Values;
    // The params entry holds the chart width, the X offset and the step, in that order. The width
    // has to match the reference, since it sets the block size.
    TCountingChart chart(static_cast<int>(params[0]), 100);
    TLineSeries series(nullptr);
    chart.AddSeries(&series);
    TVec v;
    Load(v, CaseNamed(ref, "signal"));
    DrawVector(v, series, true, static_cast<TSample>(params[1]), static_cast<TSample>(params[2]));
    const auto& x = CaseNamed(ref, "x").Values;
    const auto& y = CaseNamed(ref, "y").Values;
    // This has to stop the test on a mismatch, because the loop indexes the reference lists by the
    // series' count.
    ASSERT_EQ(series.Count(), static_cast<int>(y.size()));
    for (int i = 0; i < series.Count(); ++i) {
      // Both sides round the same single-precision operations: exact in single precision.
      ASSERT_EQ(static_cast<float>(series.XValues()[i]), static_cast<float>(x[static_cast<size_t>(i)])) << i;
      ASSERT_EQ(static_cast<float>(series.YValues()[i]), static_cast<float>(y[static_cast<size_t>(i)])) << i;
    }
  }
}

TEST_F(VectorDrawing, NonFiniteSamplesLeaveGapsAtTheirX) {
  TCountingChart chart(100, 100);
  TLineSeries series(nullptr);
  chart.AddSeries(&series);
  TVec v;
  Fill(v, 20);
  v.Values()[5] = static_cast<TSample>(kNaN);
  v.Values()[11] = static_cast<TSample>(-kInf);
  const TSample offset = 0.5f, step = 0.1f;
  DrawVector(v, series, false, offset, step);
  ASSERT_EQ(series.Count(), 18);
  int k = 0;
  for (int i = 0; i < 20; ++i) {
    // The kept points close up in the arrays but keep the X of their original index: sample 6
    // lands in slot 5 with X near 0.5 + 6 · 0.1 = 1.1, not 1.0.
    if (i == 5 || i == 11) continue;
    // The expected X is formed in long double from the single-precision step and rounded once to
    // double. Using a double 0.1 here would break the exact comparison.
    EXPECT_EQ(series.XValues()[k], static_cast<double>(static_cast<long double>(i) * step + offset)) << i;
    EXPECT_EQ(series.YValues()[k], v.Values()[i]) << i;
    ++k;
  }
  EXPECT_EQ(series.XValues().Value.size(), 18u);  // arrays cut to what was kept
  // Against a second vector the same pairs are left out.
  DrawVectorXY(v, v, series, false);
  EXPECT_EQ(series.Count(), 18);
}

TEST_F(VectorDrawing, XYBinsRepeatThePreviousPairOverAGap) {
  // Chart 1 pixel wide: 3 bins. X leaps from 5 to 28, so the middle bin [11, 22) is empty.
  TCountingChart chart(1, 50);
  TLineSeries series(nullptr);
  chart.AddSeries(&series);
  TVec x, y;
  x.CopyFromArray(TSingleArray{0, 1, 2, 3, 4, 5, 28, 29, 30, 31, 32, 33});
  y.CopyFromArray(TSingleArray{3, -1, 7, 2, 0, 1, 5, -4, 9, 6, 2, 1});
  DrawVectorXY(x, y, series, true);
  // Twelve samples on 3 bins over X 0 to 33 give bins 11 wide, and each puts its maximum and then
  // its minimum at its left edge. The first holds 3, -1, 7, 2, 0, 1 and gives 7, -1; the empty
  // middle one repeats that pair at 11; the last gives 9, -4 at 22.
  const std::vector<double> ex{0, 0, 11, 11, 22, 22}, ey{7, -1, 7, -1, 9, -4};
  ASSERT_EQ(series.Count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(series.XValues()[i], ex[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(series.YValues()[i], ey[static_cast<size_t>(i)]) << i;
  }
}

// The chart takes Round(Length / (3·W)) samples per bin, halves to even: 11 samples on a chart
// 1 pixel wide are 3 bins of 4, not 4 bins of 3.
TEST_F(VectorDrawing, XYBinsHoldTheRoundedCountOfSamples) {
  struct TCase {
    int Width, Length, Points;
  };
  // 11 / 3 rounds to 4, giving 3 bins; 21 / 6 = 3.5 rounds to 4, giving 6; 27 / 6 = 4.5 rounds to
  // 4, giving 7. Each bin adds two points. 15 / 6 = 2.5 rounds to 2, too few to reduce, so all 15
  // samples stay.
  for (const TCase& c : {TCase{1, 11, 6}, TCase{2, 21, 12}, TCase{2, 27, 14}, TCase{2, 15, 15}}) {
    SCOPED_TRACE(c.Length);
    TCountingChart chart(c.Width, 50);
    TLineSeries series(nullptr);
    chart.AddSeries(&series);
    TVec x;
    x.Size(c.Length);
    x.Ramp(0, 1);
    DrawVectorXY(x, x, series, true);
    EXPECT_EQ(series.Count(), c.Points);
  }
}

TEST_F(VectorDrawing, DrawVectorsFillsEveryValueList) {
  // A series with a third value list, as the high-low series have.
  class TThreeLists : public TLineSeries {
  public:
    TThreeLists() : TLineSeries(nullptr) { AddValueList("Low"); }
  } series;
  TVec hi, lo, extra;
  hi.CopyFromArray(TSingleArray{1, 2, 3});
  lo.CopyFromArray(TSingleArray{-1, -2, -3});
  extra.CopyFromArray(TSingleArray{9, 9, 9});
  const TVec* vecs[] = {&hi, &lo, &extra};
  // List 0 takes the X values made from offset and step, so vector k goes to list k + 1. The third
  // vector has no list left and is ignored.
  DrawVectors(vecs, series, 10, 0.5f);
  ASSERT_EQ(series.ValueListCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(series.ValueList(0)[i], 10 + 0.5 * i);
    EXPECT_EQ(series.ValueList(1)[i], hi.Values()[i]);
    EXPECT_EQ(series.ValueList(2)[i], lo.Values()[i]);
  }
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(series.ValueList(k).Modified);
}

TEST_F(VectorDrawing, BadInputRaisesAndKeepsThePoints) {
  TCountingChart chart(100, 100);
  TLineSeries series(nullptr);
  chart.AddSeries(&series);
  TVec good, cplx, shorter;
  Fill(good, 10);
  // This good fill supplies the ten points and the one notification that every failing call must
  // leave as they were.
  DrawVector(good, series, false, 0, 1);
  cplx.Size(10, true);
  Fill(shorter, 9);
  class TThreeLists : public TLineSeries {
  public:
    TThreeLists() : TLineSeries(nullptr) { AddValueList("Low"); }
  } three;
  const TVec* one[] = {&good};
  struct TCase {
    const char* Message;
    std::function<void()> Call;
  } cases[] = {
      {"Y.Complex", [&] { DrawVector(cplx, series, true, 0, 1); }},
      {"X.Complex <> Y.Complex", [&] { DrawVectorXY(good, cplx, series, false); }},
      {"X.Complex <> Y.Complex", [&] { DrawVectorXY(cplx, good, series, false); }},
      {"X.Length <> Y.Length", [&] { DrawVectorXY(good, shorter, series, true); }},
      {"Length(Vectors) = 0", [&] { DrawVectors({}, series, 0, 1); }},
      {"Length(Vectors) < ValueListCount-1", [&] { DrawVectors(one, three, 0, 1); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Message);
    try {
      c.Call();
      ADD_FAILURE() << "no error";
    } catch (const EKalvoException& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    // Checked after each case: a call that cleared, resized or notified before it validated its
    // input would fail here.
    EXPECT_EQ(series.Count(), 10);
    EXPECT_EQ(series.YValues()[3], good.Values()[3]);
    EXPECT_EQ(chart.Changes, 1);
  }
}

TEST_F(VectorDrawing, ViewedVectorsAreDrawnWithoutACopy) {
  TCountingChart chart(300, 200);
  TLineSeries series(nullptr);
  chart.AddSeries(&series);
  TVec v;
  Fill(v, 5000);
  ViewVector(v, series, 0.5, 0.25);
  EXPECT_EQ(series.View().YF, v.Values());  // the vector itself, not a copy
  EXPECT_TRUE(series.XValues().Value.empty() && series.YValues().Value.empty());
  EXPECT_EQ(series.Count(), 5000);
  EXPECT_EQ(chart.BottomAxis().Minimum(), 0.5);
  // The axis spans the view exactly: 0.5 to 0.5 + 4999 · 0.25 = 1250.25.
  EXPECT_EQ(chart.BottomAxis().Maximum(), 0.5 + 4999 * 0.25);
  // New values in place: one notification, and the next paint draws them.
  for (int32_t i = 0; i < v.Length(); ++i) v.Values()[i] = 3;
  v.Values()[100] = 9;
  series.DataChanged();
  // The first values stayed below 1.013, so a maximum of 9 can only come from reading the vector
  // again.
  EXPECT_EQ(chart.LeftAxis().Maximum(), 9);
  // A complex vector is refused and the view stays.
  TVec cplx;
  cplx.Size(10, true);
  EXPECT_THROW(ViewVector(cplx, series, 0, 1), EKalvoException);
  EXPECT_EQ(series.View().YF, v.Values());
}

TEST_F(VectorDrawing, PolylineRangeIsChecked) {
  TRecordingCanvas canvas(10, 10);
  const std::vector<QPoint> pts{{0, 0}, {1, 1}, {2, 0}, {3, 1}};
  {
    QPainter p(&canvas);
    DrawPolyline(pts, 1, -1, p);  // to the last point
    DrawPolyline(pts, 0, 2, p);
    // Index 2 plus length 3 is 5, more than the 4 points. The recording below holds only the two
    // valid calls, 3 and 2 points long, so the refused one drew nothing.
    EXPECT_THROW(DrawPolyline(pts, 2, 3, p), Exception);
  }
  EXPECT_EQ(canvas.Rec.Polylines, (std::vector<int>{3, 2}));
  try {
    QPainter p(&canvas);
    DrawPolyline(pts, 4, 1, p);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "(Len+Index) > Length(Points)");
  }
}

// Awkward signals draw, axes get a finite range of non-zero width, and painting finishes.
TEST_F(VectorDrawing, AwkwardSignalsDrawWithDrawableAxes) {
  struct TCase {
    const char* What;
    std::vector<float> Values;
  } cases[] = {
      {"all NaN", {NAN, NAN, NAN}},
      {"infinities", {INFINITY, -INFINITY, 1, INFINITY}},
      {"one sample", {2.5f}},
      {"all equal", std::vector<float>(1000, -7.0f)},
      {"zeros", std::vector<float>(50, 0.0f)},
      {"extremes", {3.4e38f, -3.4e38f, 1e-38f}},
      {"empty", {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // Both scales matter: zeros and negative values have no logarithm, yet the axis still needs a
    // usable range.
    for (bool log : {false, true}) {
      TCountingChart chart(300, 200);
      chart.LeftAxis().SetLogarithmic(log);
      TLineSeries series(nullptr);
      chart.AddSeries(&series);
      TVec v;
      v.CopyFromArray(TSingleArray(c.Values.begin(), c.Values.end()));
      DrawVector(v, series, true, 0, 1);
      const QImage img = Grab(chart);
      EXPECT_FALSE(img.isNull());
      for (TAxisSide side : {asLeft, asBottom}) {
        const TChartAxis& a = chart.Axis(side);
        EXPECT_TRUE(std::isfinite(a.Minimum()) && std::isfinite(a.Maximum()));
        EXPECT_LT(a.Minimum(), a.Maximum());
        // Different limits are not enough: they must also map to different positions, or the axis
        // would have no length to draw on.
        EXPECT_NE(a.CalcPosValue(a.Minimum()), a.CalcPosValue(a.Maximum()));
      }
    }
  }
}

}  // namespace
}  // namespace kalvo::testing
