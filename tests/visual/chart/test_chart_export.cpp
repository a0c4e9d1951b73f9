// Exports: SVG documents clipped to the plot and declared at the screen's resolution.
#include <QFile>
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

  // The document's physical size is that of the chart on the screen.
  QXmlStreamReader xml(doc);
  while (!xml.atEnd() && !(xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("svg"))) {
  }
  const QString width = xml.attributes().value("width").toString();
  ASSERT_TRUE(width.endsWith("mm")) << width.toStdString();
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  EXPECT_NEAR(width.chopped(2).toDouble(), chart.width() * 25.4 / dpi, 0.5);
}

}  // namespace
}  // namespace kalvo::testing
