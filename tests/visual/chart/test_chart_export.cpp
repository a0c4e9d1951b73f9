// Exports: laid out for their target size and resolution, strokes that keep their width on
// paper, SVG documents clipped to the plot and declared at the screen's resolution,
// anti-aliasing.
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "tests/visual/VisualFixture.h"
#include "visual/chart/ChartExport.h"

namespace kalvo::testing {
namespace {

class ChartExport : public VisualTest {};

QByteArray ReadFile(const std::string& Name) {
  QFile f(QString::fromStdString(Name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name;
  return f.readAll();
}

// Points of the polylines and paths of more than two points drawn in Stroke (lines of series,
// not the legend's symbol), with the clip rectangle in force around each (null when none): a
// clip-path to a rectangle, or a nested <svg> viewport.
struct TSvgStroke {
  QPointF Point;
  QRectF Clip;
};

std::vector<TSvgStroke> StrokedPoints(const QByteArray& Svg, const QString& Stroke) {
  QXmlStreamReader xml(Svg);
  std::map<QString, QRectF> clips;  // clipPath id → its rectangle
  QString clipId;
  struct TLevel {
    QString Stroke;
    QRectF Clip;
  };
  std::vector<TLevel> levels{{QString(), QRectF()}};
  std::vector<TSvgStroke> out;
  bool root = true;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const auto at = xml.attributes();
      TLevel l = levels.back();
      if (!at.value("stroke").isEmpty()) l.Stroke = at.value("stroke").toString();
      const QString name = xml.name().toString();
      if (name == "clipPath") clipId = at.value("id").toString();
      if (name == "rect" && !clipId.isEmpty())
        clips[clipId] = QRectF(at.value("x").toDouble(), at.value("y").toDouble(), at.value("width").toDouble(),
                               at.value("height").toDouble());
      const QString ref = at.value("clip-path").toString();
      if (ref.startsWith("url(#")) {
        const QString id = ref.mid(5, ref.size() - 6);
        if (clips.count(id)) l.Clip = clips[id];
      }
      if (name == "svg" && !root)
        l.Clip = QRectF(at.value("x").toDouble(), at.value("y").toDouble(), at.value("width").toDouble(),
                        at.value("height").toDouble());
      root = root && name != "svg";
      if (l.Stroke == Stroke && (name == "polyline" || name == "path")) {
        // Both carry their coordinates as numbers in pairs (paths: after the M/L letters).
        QString pts = name == "polyline" ? at.value("points").toString() : at.value("d").toString();
        pts.replace(QRegularExpression("[A-Za-z,]"), " ");
        const QStringList nums = pts.split(' ', Qt::SkipEmptyParts);
        if (nums.size() > 4)
          for (qsizetype i = 0; i + 1 < nums.size(); i += 2)
          out.push_back({QPointF(nums[i].toDouble(), nums[i + 1].toDouble()), l.Clip});
      }
      levels.push_back(l);
    } else if (token == QXmlStreamReader::EndElement) {
      if (xml.name() == QStringLiteral("clipPath")) clipId.clear();
      levels.pop_back();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return out;
}

TEST_F(ChartExport, SvgIsClippedToThePlotAndDeclaresTheScreenResolution) {
  TCountingChart chart(500, 300);
  TLineSeries s(nullptr);
  s.SetSeriesColor(clRed);
  s.SetTitle("Zoomed");
  chart.AddSeries(&s);
  // A line from far left-below to far right-above: zoomed in, it crosses the whole plot and,
  // unclipped, runs on over the legend and the axes.
  s.XValues().Value = {-100, 0, 1, 100};
  s.YValues().Value = {-50, 0.2, 0.8, 50};
  s.XValues().Count = s.YValues().Count = 4;
  s.DataChanged();
  chart.BottomAxis().SetMinMax(0, 1);
  chart.LeftAxis().SetMinMax(0, 1);

  chart.Layout(chart.rect(), chart.fontMetrics());  // the plot as on the screen
  QTemporaryDir dir;
  const std::string name = dir.path().toStdString() + "/zoomed.svg";
  SaveChartToSvg(chart, name);
  const QByteArray doc = ReadFile(name);
  const QRectF plot = QRectF(chart.ChartRect()).adjusted(-1, -1, 1, 1);
  const std::vector<TSvgStroke> points = StrokedPoints(doc, "#ff0000");
  ASSERT_FALSE(points.empty());
  for (const TSvgStroke& p : points) {
    // Either the point lies in the plot or a clip no larger than the plot is in force.
    const bool inside = plot.contains(p.Point);
    const bool clipped = !p.Clip.isNull() && plot.contains(p.Clip);
    EXPECT_TRUE(inside || clipped) << p.Point.x() << "," << p.Point.y();
  }
  // The series stand in a clip to the plot, so that wide pens and markers stay inside too.
  EXPECT_TRUE(std::all_of(points.begin(), points.end(), [](const TSvgStroke& P) { return !P.Clip.isNull(); }));

  // The document's physical size is that of the chart on the screen.
  QXmlStreamReader xml(doc);
  while (!xml.atEnd() && !(xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("svg"))) {
  }
  const QString width = xml.attributes().value("width").toString();
  ASSERT_TRUE(width.endsWith("mm")) << width.toStdString();
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  EXPECT_NEAR(width.chopped(2).toDouble(), chart.width() * 25.4 / dpi, 0.5);
}

// A chart with a rising line in red, its frame and labels as usual.
void Diagonal(TChart& Chart, TLineSeries& S) {
  S.SetSeriesColor(clRed);
  Chart.AddSeries(&S);
  S.XValues().Value = {0, 1};
  S.YValues().Value = {0, 1};
  S.XValues().Count = S.YValues().Count = 2;
  S.DataChanged();
}

// Rows from the top of column X down to the first dark pixel, and how many dark pixels follow.
std::pair<int, int> DarkRun(const QImage& Image, int X, int FromY) {
  int y = FromY;
  while (y < Image.height() && qGray(Image.pixel(X, y)) > 100) ++y;
  int n = 0;
  while (y + n < Image.height() && qGray(Image.pixel(X, y + n)) <= 100) ++n;
  return {y, n};
}

TEST_F(ChartExport, PngAtTwiceTheResolutionDoublesTextAndStrokes) {
  TCountingChart chart(400, 300);
  chart.SetLegendVisible(false);
  chart.BottomAxis().SetTitle("Time");
  TLineSeries s(nullptr);
  Diagonal(chart, s);
  QTemporaryDir dir;
  const double dpi = chart.logicalDpiX();
  const std::string single = dir.path().toStdString() + "/1.png", twice = dir.path().toStdString() + "/2.png";
  SaveChartToPng(chart, single);
  SaveChartToPng(chart, twice, {0, 0, 2 * dpi});
  const QImage a(QString::fromStdString(single)), b(QString::fromStdString(twice));
  ASSERT_EQ(a.size(), chart.size());
  ASSERT_EQ(b.size(), 2 * chart.size());
  EXPECT_NEAR(b.dotsPerMeterX() * 0.0254, 2 * dpi, 0.1);
  // The plot frame's top line, looked for down the middle column: twice as thick.
  const auto thin = DarkRun(a, a.width() / 3, 0), thick = DarkRun(b, b.width() / 3, 0);
  EXPECT_GE(thin.second, 1);
  EXPECT_GE(thick.second, 2 * thin.second);
  // The layout keeps its proportions: the plot starts at about twice the offset.
  EXPECT_NEAR(thick.first, 2 * thin.first, 3);
  // The same ticks and labels as on the screen: ticks are spaced in screen pixels.
  QImage device(2 * chart.size(), QImage::Format_RGB32);
  device.setDotsPerMeterX(b.dotsPerMeterX());
  device.setDotsPerMeterY(b.dotsPerMeterY());
  const TChartGeometry screen = chart.ComputeLayout(chart.rect(), QFontMetrics(chart.font(), &chart));
  const TChartGeometry print = chart.ComputeLayout(device.rect(), QFontMetrics(chart.font(), &device), 2);
  EXPECT_EQ(print.Ticks, screen.Ticks);
  // Written at a chosen size, the chart fills it.
  SaveChartToPng(chart, twice, {900, 200, 0});
  EXPECT_EQ(QImage(QString::fromStdString(twice)).size(), QSize(900, 200));
}

TEST_F(ChartExport, SvgStrokesScaleWithTheResolution) {
  TCountingChart chart(400, 300);
  TLineSeries s(nullptr);
  Diagonal(chart, s);
  QTemporaryDir dir;
  const std::string name = dir.path().toStdString() + "/hi.svg";
  const double dpi = chart.logicalDpiX();
  SaveChartToSvg(chart, name, {0, 0, 3 * dpi});
  const QByteArray doc = ReadFile(name);
  // The series' line is three user units wide, in a document three times the chart's pixels.
  QXmlStreamReader xml(doc);
  QString width, strokeWidth;
  std::vector<QString> widths{QString()}, strokes{QString()};
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const auto at = xml.attributes();
      if (xml.name() == QStringLiteral("svg") && width.isEmpty()) width = at.value("viewBox").toString();
      widths.push_back(at.value("stroke-width").isEmpty() ? widths.back() : at.value("stroke-width").toString());
      strokes.push_back(at.value("stroke").isEmpty() ? strokes.back() : at.value("stroke").toString());
      // The series' line comes first, the legend's symbol after it.
      if (xml.name() == QStringLiteral("polyline") && strokes.back() == "#ff0000" && strokeWidth.isEmpty())
        strokeWidth = widths.back();
    } else if (token == QXmlStreamReader::EndElement) {
      widths.pop_back();
      strokes.pop_back();
    }
  }
  EXPECT_EQ(width.toStdString(), "0 0 1200 900");
  EXPECT_EQ(strokeWidth.toStdString(), "3");
}

TEST_F(ChartExport, ClipboardHoldsTheChartAsSvgAndImage) {
  TCountingChart chart(400, 300);
  chart.SetTitle("On the clipboard");
  TLineSeries s(nullptr);
  Diagonal(chart, s);
  CopyChartToClipboard(chart);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat("image/svg+xml"));
  const QByteArray svg = data->data("image/svg+xml");
  StrokedPoints(svg, "#ff0000");  // parses
  EXPECT_TRUE(svg.contains("clip-path=\"url(#plot)\""));
  EXPECT_TRUE(svg.contains("On the clipboard"));
  ASSERT_TRUE(data->hasImage());
  const QImage image = qvariant_cast<QImage>(data->imageData());
  EXPECT_EQ(image.size(), chart.size());
}

TEST_F(ChartExport, AntiAliasingOnTheScreenFollowsTheSettingAndExportsHaveIt) {
  TCountingChart chart(300, 200);
  chart.SetLegendVisible(false);
  TLineSeries s(nullptr);
  Diagonal(chart, s);
  chart.show();
  // Shades between red and white appear only where edges are smoothed.
  const auto shaded = [&](const QImage& Image) {
    int n = 0;
    const QRect plot = chart.ChartRect().adjusted(2, 2, -2, -2);
    for (int y = plot.top(); y <= plot.bottom(); ++y)
      for (int x = plot.left(); x <= plot.right(); ++x) {
        const QColor c = Image.pixelColor(x, y);
        n += c.red() > 200 && c.green() > 20 && c.green() < 235 && c.green() == c.blue();
      }
    return n;
  };
  EXPECT_EQ(shaded(chart.grab().toImage()), 0);
  chart.SetAntiAlias(true);
  EXPECT_GT(shaded(chart.grab().toImage()), 20);
  chart.SetAntiAlias(false);
  QTemporaryDir dir;
  const std::string name = dir.path().toStdString() + "/aa.png";
  SaveChartToPng(chart, name);
  EXPECT_GT(shaded(QImage(QString::fromStdString(name))), 20);
}

}  // namespace
}  // namespace kalvo::testing
