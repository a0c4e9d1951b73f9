// Ticks and labels of the chart axes: labels that read back as their ticks and never repeat,
// logarithmic axes zoomed inside a decade, minor ticks, margins of the automatic ends; series
// labels on the axis, on two lines, kept apart or all shown, and the title below them.
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/rtl/FloatFormat.h"
#include "tests/visual/RecordingCanvas.h"
#include "tests/visual/VisualFixture.h"

namespace kalvo::testing {
namespace {

class ChartAxisTicks : public VisualTest {};

// The texts a chart draws when painted on the recording canvas.
std::vector<std::string> PaintedTexts(TChart& Chart) {
  TRecordingCanvas canvas(Chart.width(), Chart.height());
  {
    QPainter p(&canvas);
    Chart.paint(p, QRect(0, 0, Chart.width(), Chart.height()));
  }
  return canvas.Rec.Texts;
}

TEST_F(ChartAxisTicks, LabelsReadBackAsTheirTicksAndNeverRepeat) {
  struct TCase {
    const char* What;
    TAxisSide Side;
    bool Log;
    double Min, Max;
    int Width, Height;
  } cases[] = {
      {"0-5 ms, wide", asBottom, false, 0, 0.005, 900, 300},
      {"0-5 ms, narrow", asBottom, false, 0, 0.005, 250, 300},
      {"0-5 ms, tall left axis", asLeft, false, 0, 0.005, 400, 900},
      {"a small span far from zero", asBottom, false, 1000, 1000.01, 700, 300},
      {"tiny values around zero", asLeft, false, -2e-7, 3e-7, 400, 600},
      {"huge values", asBottom, false, 0, 4e12, 700, 300},
      {"a large offset, small span", asBottom, false, 1e9, 1e9 + 1000, 700, 300},
      {"negative values", asLeft, false, -12.5, -11.9, 400, 500},
      {"a short axis around zero", asLeft, false, -9000, 9000, 400, 150},
      {"a short axis from zero", asLeft, false, 0, 0.45, 400, 150},
      {"logarithmic, 200-800 Hz", asBottom, true, 200, 800, 600, 300},
      {"logarithmic, 200-800 Hz, narrow", asBottom, true, 200, 800, 250, 300},
      {"logarithmic, 200-230 Hz", asBottom, true, 200, 230, 600, 300},
      {"logarithmic, two decades", asLeft, true, 0.02, 5, 400, 600},
      {"logarithmic, eighteen decades", asBottom, true, 1e-9, 1e9, 500, 300},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TCountingChart chart(c.Width, c.Height);
    chart.SetLegendVisible(false);
    TChartAxis& a = chart.Axis(c.Side);
    a.SetLogarithmic(c.Log);
    a.SetMinMax(c.Min, c.Max);
    chart.Layout(chart.rect(), chart.fontMetrics());
    const std::vector<double> ticks = a.TickValues();
    ASSERT_GE(ticks.size(), 2u);
    double gap = INFINITY;
    for (size_t i = 1; i < ticks.size(); ++i) gap = std::min(gap, ticks[i] - ticks[i - 1]);
    std::set<std::string> seen;
    const double slack = (c.Max - c.Min) * 1e-9;
    for (double t : ticks) {
      EXPECT_GE(t, c.Min - slack);
      EXPECT_LE(t, c.Max + slack);
      const std::string label = a.LabelText(t);
      EXPECT_TRUE(seen.insert(label).second) << "repeated label " << label;
      long double back = 0;
      ASSERT_TRUE(TryStrToFloat(label, back)) << label;
      EXPECT_NEAR(double(back), t, gap / 4) << label;
    }
    // The labels reach the canvas (the log axis inside a decade once drew none).
    const std::vector<std::string> texts = PaintedTexts(chart);
    int drawn = 0;
    for (const std::string& l : seen) drawn += std::count(texts.begin(), texts.end(), l) > 0;
    EXPECT_GE(drawn, 2);
  }
}

TEST_F(ChartAxisTicks, MinorTicksFallBetweenTheLabelledOnes) {
  struct TCase {
    const char* What;
    bool Log;
    double Min, Max;
    int Width;
    std::vector<double> Major;   // expected labelled ticks (empty: not checked)
    int MinorPerInterval;        // minor ticks between two labelled ones (-1: not checked)
  } cases[] = {
      {"step 1: fifths", false, 0, 5, 400, {0, 1, 2, 3, 4, 5}, 4},
      {"step 2: quarters", false, 0, 10, 400, {0, 2, 4, 6, 8, 10}, 3},
      {"log decades: 2..9", true, 1, 1000, 500, {1, 10, 100, 1000}, 8},
      {"log 1-2-5: 3, 4, 6..9 between", true, 10, 100, 300, {10, 20, 50, 100}, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TCountingChart chart(c.Width, 300);
    chart.SetLegendVisible(false);
    TChartAxis& a = chart.BottomAxis();
    a.SetLogarithmic(c.Log);
    a.SetMinMax(c.Min, c.Max);
    chart.Layout(chart.rect(), chart.fontMetrics());
    const std::vector<double> major = a.TickValues(), minor = a.MinorTickValues();
    ASSERT_FALSE(minor.empty());
    if (!c.Major.empty()) {
      ASSERT_EQ(major.size(), c.Major.size());
      for (size_t i = 0; i < major.size(); ++i) EXPECT_NEAR(major[i], c.Major[i], 1e-9 * c.Major[i] + 1e-12);
    }
    for (double m : minor) {
      EXPECT_GT(m, c.Min);
      EXPECT_LT(m, c.Max);
      for (double t : major) EXPECT_GT(std::abs(m - t), 1e-9 * std::abs(t) + 1e-12) << "minor on a labelled tick";
    }
    if (c.MinorPerInterval >= 0) {
      EXPECT_EQ(minor.size(), static_cast<size_t>(c.MinorPerInterval) * (major.size() - 1));
    }
    if (c.Log) {
      // Logarithmic minor ticks are whole multiples of their decade.
      for (double m : minor) {
        const double mantissa = m / std::pow(10.0, std::floor(std::log10(m) + 1e-12));
        EXPECT_NEAR(mantissa, std::round(mantissa), 1e-9) << m;
      }
    }
  }
  // Hidden minor ticks leave the geometry; the labelled ones stay.
  TCountingChart chart(400, 300);
  chart.BottomAxis().SetMinMax(0, 5);
  chart.BottomAxis().SetMinorTickVisible(false);
  chart.Layout(chart.rect(), chart.fontMetrics());
  for (const TAxisTick& t : chart.Geometry().Ticks[asBottom]) EXPECT_FALSE(t.Minor);
  EXPECT_EQ(chart.Geometry().Ticks[asBottom].size(), 6u);
}

TEST_F(ChartAxisTicks, MarginsWidenOnlyTheAutomaticEnds) {
  TCountingChart chart(400, 300);
  TLineSeries s(nullptr);
  chart.AddSeries(&s);
  s.XValues().Value = {10, 100, 1000};
  s.YValues().Value = {2, 12, 7};
  s.XValues().Count = s.YValues().Count = 3;
  s.DataChanged();
  TChartAxis& v = chart.LeftAxis();
  TChartAxis& h = chart.BottomAxis();
  v.SetMinimumMargin(5);
  v.SetMaximumMargin(10);
  h.SetLogarithmic(true);
  h.SetMaximumMargin(50);  // half of the two decades: one decade more
  chart.Layout(chart.rect(), chart.fontMetrics());
  EXPECT_DOUBLE_EQ(v.Minimum(), 2 - 0.5);
  EXPECT_DOUBLE_EQ(v.Maximum(), 12 + 1);
  EXPECT_DOUBLE_EQ(h.Minimum(), 10);
  EXPECT_NEAR(h.Maximum(), 10000, 1e-9);
  // A fixed end takes no margin.
  v.SetMaximum(20);
  chart.Layout(chart.rect(), chart.fontMetrics());
  EXPECT_DOUBLE_EQ(v.Minimum(), 1.5);
  EXPECT_EQ(v.Maximum(), 20);
}

// A fixed range the axis cannot draw as set is widened for drawing only: the ends read back as
// set, a layout later; a proper range set afterwards is drawn exactly.
TEST_F(ChartAxisTicks, AFixedRangeThatCannotBeDrawnKeepsItsEndsAsSet) {
  const struct {
    const char* Name;
    bool Logarithmic;
    double Min, Max;
  } cases[] = {{"equal ends", false, 5, 5}, {"both ends zero", false, 0, 0}, {"equal ends, log", true, 100, 100},
               {"a log range from zero", true, 0, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TCountingChart chart(400, 300);
    TLineSeries s(nullptr);
    chart.AddSeries(&s);
    s.XValues().Value = {1, 2, 3};
    s.YValues().Value = {20, 30, 40};
    s.XValues().Count = s.YValues().Count = 3;
    s.DataChanged();
    TChartAxis& v = chart.LeftAxis();
    v.SetLogarithmic(c.Logarithmic);
    v.SetMinMax(c.Min, c.Max);
    for (int layout = 0; layout < 2; ++layout) {
      chart.Layout(chart.rect(), chart.fontMetrics());
      EXPECT_EQ(v.Minimum(), c.Min);
      EXPECT_EQ(v.Maximum(), c.Max);
      EXPECT_FALSE(v.AutomaticMinimum() || v.AutomaticMaximum());
      // Drawn as a range around the ends set (the lower end is dropped on a log axis from 0).
      const TAxisMap map = v.Map();
      EXPECT_LT(map.Minimum(), map.Maximum());
      if (c.Min > 0 || !c.Logarithmic) {
        EXPECT_LE(map.Minimum(), c.Min);
      }
      EXPECT_GE(map.Maximum(), c.Max);
      // Set again as before: the next layout keeps the ends as well.
      v.SetMinMax(c.Min, c.Max);
    }
    v.SetMinMax(c.Logarithmic ? 10 : 2, c.Logarithmic ? 1000 : 8);
    chart.Layout(chart.rect(), chart.fontMetrics());
    const double lo = c.Logarithmic ? 10 : 2, hi = c.Logarithmic ? 1000 : 8;
    EXPECT_EQ(v.Minimum(), lo);
    EXPECT_EQ(v.Maximum(), hi);
    EXPECT_EQ(v.Map().Minimum(), lo);
    EXPECT_EQ(v.Map().Maximum(), hi);
    // The ends sit on the plot's bottom and top pixels.
    EXPECT_EQ(v.CalcPosValue(lo), v.IEndPos());
    EXPECT_EQ(v.CalcPosValue(hi), v.IStartPos());
  }
}

// An increment is the smallest step: whole-number ticks on an index axis, spread out to a nice
// multiple when a long axis would crowd them, never a minor tick between two whole numbers.
TEST_F(ChartAxisTicks, IncrementIsTheSmallestStep) {
  const struct {
    double Min, Max, Increment;
    double Step;  // the step expected between labelled ticks
  } cases[] = {{-0.5, 3.5, 1, 1}, {-0.5, 199.5, 1, 50}, {0, 99999, 1, 20000}, {0, 1.2, 0.25, 0.25}, {0, 40, 0.25, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Max);
    TCountingChart chart(500, 300);
    TChartAxis& a = chart.BottomAxis();
    a.SetMinMax(c.Min, c.Max);
    a.SetIncrement(c.Increment);
    chart.Layout(chart.rect(), chart.fontMetrics());
    const std::vector<double> ticks = a.TickValues();
    ASSERT_GE(ticks.size(), 2u);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_DOUBLE_EQ(ticks[i] - ticks[i - 1], c.Step);
    for (double t : ticks) EXPECT_DOUBLE_EQ(std::remainder(t, c.Increment), 0) << t;
    for (double m : a.MinorTickValues()) EXPECT_NEAR(std::remainder(m, c.Increment), 0, 1e-9) << m;
  }
}

// A painted chart: its layout and what the recording canvas saw.
struct TPainted {
  TChartGeometry Geometry;
  TRecording Rec;
  int LineHeight = 0;
  // The texts below the plot (labels and title of the bottom axis), with their baselines.
  std::vector<std::pair<std::string, QPointF>> Below() const {
    std::vector<std::pair<std::string, QPointF>> out;
    for (size_t i = 0; i < Rec.Texts.size(); ++i)
      if (Rec.TextAt[i].y() > Geometry.Plot.bottom() && Rec.TextAt[i].x() >= Geometry.Plot.left())
        out.push_back({Rec.Texts[i], Rec.TextAt[i]});
    return out;
  }
  const QPointF* At(const std::string& Text) const {
    for (size_t i = 0; i < Rec.Texts.size(); ++i)
      if (Rec.Texts[i] == Text) return &Rec.TextAt[i];
    return nullptr;
  }
};

TPainted Paint(TChart& Chart) {
  TRecordingCanvas canvas(Chart.width(), Chart.height());
  TPainted out;
  {
    QPainter p(&canvas);
    out.Geometry = Chart.LayoutFor(p, QRect(0, 0, Chart.width(), Chart.height()));
    out.LineHeight = QFontMetrics(Chart.font(), &canvas).height();
    Chart.paint(p, QRect(0, 0, Chart.width(), Chart.height()));
  }
  out.Rec = canvas.Rec;
  return out;
}

// A line over 0 .. 200 and a point series whose points carry labels (no texts beside them).
struct TLabelled {
  TCountingChart Chart{500, 300};
  TLineSeries Data{nullptr};
  TLineSeries Marks{nullptr};
  TLabelled(std::vector<double> X, std::vector<std::string> Labels) {
    Chart.SetLegendVisible(false);
    Chart.AddSeries(&Data);
    Chart.AddSeries(&Marks);
    Data.XValues().Value = {0, 200};
    Data.YValues().Value = {0, 1};
    Data.XValues().Count = Data.YValues().Count = 2;
    Data.DataChanged();
    Marks.XValues().Value = X;
    Marks.YValues().Value.assign(X.size(), 0.5);
    Marks.XValues().Count = Marks.YValues().Count = static_cast<int>(X.size());
    Marks.Labels() = std::move(Labels);
    Marks.OnGetMarkText = [](int, std::string& Text) { Text.clear(); };
    Marks.DataChanged();
  }
};

class AxisLabels : public VisualTest {};

TEST_F(AxisLabels, LabelStyleChoosesSeriesLabelsOrValues) {
  struct TCase {
    const char* What;
    TAxisLabelStyle Style;
    bool MarksActive;
    bool SeriesLabels;  // the three labels, and nothing else, below the plot
    bool Values;        // value labels below the plot
  } cases[] = {
      {"auto, a series with labels", talAuto, true, true, false},
      {"auto, that series inactive", talAuto, false, false, true},
      {"text", talText, true, true, false},
      {"text, no series with labels", talText, false, false, false},
      {"value", talValue, true, false, true},
      {"none", talNone, true, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TLabelled f({160, 40, 100}, {"c", "h1", "\rh2"});
    f.Chart.BottomAxis().SetLabelStyle(c.Style);
    f.Marks.SetActive(c.MarksActive);
    const TPainted p = Paint(f.Chart);
    std::vector<std::string> below;
    for (const auto& [text, at] : p.Below()) below.push_back(text);
    if (c.SeriesLabels) {
      EXPECT_EQ(below, (std::vector<std::string>{"h1", "h2", "c"}));  // by value
      // Each label is centred on its point; h2 (its label starts with a line break) stands a line
      // below the others.
      const TAxisMap& h = p.Geometry.Map(asBottom);
      const QFontMetrics m(f.Chart.font());
      for (const auto& [text, x] : {std::pair<std::string, double>{"h1", 40}, {"h2", 100}, {"c", 160}})
        EXPECT_NEAR(p.At(text)->x() + m.horizontalAdvance(QString::fromStdString(text)) / 2.0, h.ToPixel(x), 2) << text;
      EXPECT_EQ(p.At("h2")->y() - p.At("h1")->y(), p.LineHeight);
      EXPECT_EQ(p.At("c")->y(), p.At("h1")->y());
    } else {
      for (const char* l : {"c", "h1", "h2"}) EXPECT_EQ(p.At(l), nullptr) << l;
    }
    EXPECT_EQ(!below.empty() && !c.SeriesLabels, c.Values);
  }
}

TEST_F(AxisLabels, SeparationLeavesOutCrowdedLabelsUnlessZero) {
  // Five labels two units apart: far closer than their widths.
  struct TCase {
    int Separation;
    size_t Drawn;  // 0: fewer than all, at least the first
  } cases[] = {{0, 5}, {10, 0}, {200, 0}};
  size_t drawnAt10 = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Separation);
    TLabelled f({50, 52, 54, 56, 58}, {"1000.5", "1002.5", "1004.5", "1006.5", "1008.5"});
    f.Chart.BottomAxis().SetLabelsSeparation(c.Separation);
    const auto below = Paint(f.Chart).Below();
    if (c.Drawn) {
      EXPECT_EQ(below.size(), c.Drawn);
      continue;
    }
    ASSERT_FALSE(below.empty());
    EXPECT_EQ(below.front().first, "1000.5");
    EXPECT_LT(below.size(), 5u);
    // A wider separation never shows more.
    if (c.Separation == 10) drawnAt10 = below.size();
    else EXPECT_LE(below.size(), drawnAt10);
  }
  // Labels on alternate lines do not crowd each other.
  TLabelled f({50, 52, 54, 56, 58}, {"1000.5", "\r1002.5", "1004.5", "\r1006.5", "1008.5"});
  EXPECT_GT(Paint(f.Chart).Below().size(), 1u);
}

TEST_F(AxisLabels, TitleLeadingBreakMakesRoomForASecondLabelLine) {
  struct TCase {
    const char* What;
    std::vector<std::string> Labels;
    const char* Title;
    int TitleRows;  // label rows above the title
  } cases[] = {
      {"one label line, plain title", {"a", "b"}, "Frequency", 1},
      {"one label line, title with a leading break", {"a", "b"}, "\rFrequency", 2},
      {"two label lines, title with a leading break", {"a", "\rb"}, "\rFrequency", 2},
      {"two label lines, plain title: still below both", {"a", "\rb"}, "Frequency", 2},
  };
  double oneRow = 0;  // title below the first label line by this much with one row
  int oneRowPlot = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TLabelled f({40, 160}, c.Labels);
    f.Chart.BottomAxis().SetTitle(c.Title);
    const TPainted p = Paint(f.Chart);
    ASSERT_NE(p.At("a"), nullptr);
    ASSERT_NE(p.At("b"), nullptr);
    ASSERT_NE(p.At("Frequency"), nullptr);
    const double below = p.At("Frequency")->y() - p.At("a")->y();
    // The title stands below every label line, inside the chart.
    EXPECT_GE(p.At("Frequency")->y() - p.At("b")->y(), p.LineHeight);
    EXPECT_LT(p.At("Frequency")->y(), f.Chart.height());
    if (c.TitleRows == 1) {
      oneRow = below;
      oneRowPlot = p.Geometry.Plot.bottom();
      continue;
    }
    // A second row: one line further down, and the plot gives up that line, once.
    EXPECT_EQ(below - oneRow, p.LineHeight);
    EXPECT_EQ(oneRowPlot - p.Geometry.Plot.bottom(), p.LineHeight);
  }
}

}  // namespace
}  // namespace kalvo::testing
