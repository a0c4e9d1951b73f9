#include "visual/chart/ChartExport.h"

#include <cmath>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSvgGenerator>

#include "platform/rtl/SysUtils.h"
#include "visual/chart/Chart.h"

namespace kalvo {

void WriteFileWhole(const std::string& FileName, const QByteArray& Bytes) {
  QSaveFile file(QString::fromStdString(FileName));
  if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit())
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + file.errorString().toStdString());
}

namespace {

QSize ScreenSize(const TChart& Chart) { return Chart.size().isEmpty() ? QSize(640, 480) : Chart.size(); }

// The screen's resolution, the target's, and the target's size in its pixels.
struct TTarget {
  double ScreenDpi, Dpi;
  QSize Size;
  double Scale() const { return Dpi / ScreenDpi; }
};

TTarget Target(const TChart& Chart, const TChartExportFormat& Format) {
  TTarget t;
  t.ScreenDpi = Chart.logicalDpiX() > 0 ? Chart.logicalDpiX() : 96;
  t.Dpi = Format.Dpi > 0 ? Format.Dpi : t.ScreenDpi;
  const QSize screen = ScreenSize(Chart);
  t.Size = QSize(Format.Width > 0 ? Format.Width : static_cast<int>(std::lround(screen.width() * t.Scale())),
                 Format.Height > 0 ? Format.Height : static_cast<int>(std::lround(screen.height() * t.Scale())));
  return t;
}

void Smooth(QPainter& Canvas) {
  Canvas.setRenderHint(QPainter::Antialiasing);
  Canvas.setRenderHint(QPainter::TextAntialiasing);
  Canvas.setRenderHint(QPainter::SmoothPixmapTransform);
}

// The document of one SVG generator split into its head (up to and with the empty <defs>) and
// its body (the drawing, without the closing </svg>). Ids in the body get Prefix, so that bodies
// of several documents can stand in one.
void SplitSvg(const QByteArray& Doc, const QString& Prefix, QString& Head, QString& Body) {
  const QString text = QString::fromUtf8(Doc);
  qsizetype start = text.indexOf(QStringLiteral("</defs>"));
  start = start < 0 ? text.indexOf(QLatin1Char('>'), text.indexOf(QStringLiteral("<svg"))) + 1 : start + 7;
  const qsizetype end = text.lastIndexOf(QStringLiteral("</svg>"));
  Head = text.left(start);
  Body = text.mid(start, end - start);
  if (!Prefix.isEmpty())
    Body.replace(QRegularExpression(QStringLiteral("(id=\"|url\\(#|href=\"#)([A-Za-z_])")),
                 QStringLiteral("\\1") + Prefix + QStringLiteral("\\2"));
}

QString Num(double V) { return QString::number(V, 'g', 10); }

}  // namespace

void PaintChartScaled(TChart& Chart, QPainter& Canvas, const QRect& Target) {
  const QSize size = ScreenSize(Chart);
  const QSize fitted = size.scaled(Target.size(), Qt::KeepAspectRatio);
  const QRect rect(Target.topLeft() + QPoint((Target.width() - fitted.width()) / 2, (Target.height() - fitted.height()) / 2),
                   fitted);
  const double screenDpi = Chart.logicalDpiX() > 0 ? Chart.logicalDpiX() : 96;
  Canvas.save();
  Smooth(Canvas);
  Chart.paint(Canvas, rect, Canvas.device()->logicalDpiX() / screenDpi);
  Canvas.restore();
}

namespace {

// The SVG document of the chart.
QByteArray SvgDocument(TChart& Chart, const TChartExportFormat& Format) {
  // The generator drops the painter's clip: the series are drawn into a document of their own,
  // which is nested in a clip to the plot between what lies behind and in front of them.
  const TTarget t = Target(Chart, Format);
  QBuffer buffers[3];
  QSvgGenerator svg[3];
  for (int i = 0; i < 3; ++i) {
    buffers[i].open(QIODevice::WriteOnly);
    svg[i].setOutputDevice(&buffers[i]);
    svg[i].setSize(t.Size);
    svg[i].setViewBox(QRect(QPoint(0, 0), t.Size));
    svg[i].setResolution(static_cast<int>(std::lround(t.Dpi)));
    svg[i].setTitle(QString::fromStdString(Chart.Title()));
  }
  QRectF clip;
  {
    QPainter behind(&svg[0]), series(&svg[1]), front(&svg[2]);
    for (QPainter* p : {&behind, &series, &front}) Smooth(*p);
    const TChartGeometry g = Chart.LayoutFor(behind, QRect(QPoint(0, 0), t.Size), t.Scale());
    clip = g.ClipRect();
    Chart.DrawParts(behind, series, front, g);
  }
  QString head, body, seriesBody, frontBody, unused;
  SplitSvg(buffers[0].data(), QString(), head, body);
  SplitSvg(buffers[1].data(), QStringLiteral("series_"), unused, seriesBody);
  SplitSvg(buffers[2].data(), QStringLiteral("front_"), unused, frontBody);
  // Clipping is beyond the tiny profile the generator declares.
  head.replace(QStringLiteral("version=\"1.2\" baseProfile=\"tiny\""), QStringLiteral("version=\"1.1\""));
  const QString doc = head + body + QStringLiteral("<defs>\n<clipPath id=\"plot\"><rect x=\"") + Num(clip.x()) +
                      QStringLiteral("\" y=\"") + Num(clip.y()) + QStringLiteral("\" width=\"") + Num(clip.width()) +
                      QStringLiteral("\" height=\"") + Num(clip.height()) +
                      QStringLiteral("\"/></clipPath>\n</defs>\n<g clip-path=\"url(#plot)\">") + seriesBody +
                      QStringLiteral("</g>\n") + frontBody + QStringLiteral("</svg>\n");
  return doc.toUtf8();
}

// The chart as an image of the format's size and resolution.
QImage ChartImage(TChart& Chart, const TChartExportFormat& Format) {
  const TTarget t = Target(Chart, Format);
  QImage image(t.Size, QImage::Format_RGB32);
  const int dotsPerMeter = static_cast<int>(std::lround(t.Dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(ToQColor(Chart.Color()));
  {
    QPainter canvas(&image);
    Smooth(canvas);
    // Lines of an odd number of pixels on the pixel centres, as without anti-aliasing.
    const double offset = std::lround(t.Scale()) % 2 == 1 ? 0.5 : 0;
    canvas.translate(offset, offset);
    Chart.paint(canvas, image.rect(), t.Scale());
  }
  return image;
}

}  // namespace

void SaveChartToSvg(TChart& Chart, const std::string& FileName, const TChartExportFormat& Format) {
  WriteFileWhole(FileName, SvgDocument(Chart, Format));
}

void SaveChartToPng(TChart& Chart, const std::string& FileName, const TChartExportFormat& Format) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  ChartImage(Chart, Format).save(&buffer, "PNG");
  WriteFileWhole(FileName, buffer.data());
}

void CopyChartToClipboard(TChart& Chart) {
  auto* data = new QMimeData;
  data->setData(QStringLiteral("image/svg+xml"), SvgDocument(Chart, {}));
  data->setImageData(ChartImage(Chart, {}));
  QGuiApplication::clipboard()->setMimeData(data);  // the clipboard owns it
}

void SaveChartToPdf(TChart& Chart, const std::string& FileName) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter pdf(&buffer);
    pdf.setTitle(QString::fromStdString(Chart.Title()));
    pdf.setPageOrientation(Chart.width() > Chart.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter canvas(&pdf);
    PaintChartScaled(Chart, canvas, QRect(QPoint(0, 0), QSize(pdf.width(), pdf.height())));
  }
  WriteFileWhole(FileName, buffer.data());
}

void PrintChart(TChart& Chart, QPrinter& Printer) {
  QPainter canvas(&Printer);
  PaintChartScaled(Chart, canvas, QRect(QPoint(0, 0), QSize(Printer.width(), Printer.height())));
}

}  // namespace kalvo
