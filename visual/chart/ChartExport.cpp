#include "visual/chart/ChartExport.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QSvgGenerator>

#include "platform/rtl/SysUtils.h"
#include "visual/chart/Chart.h"

namespace kalvo {

namespace {

// Replaces FileName by Bytes in one step (a temporary file renamed over it).
void WriteWhole(const std::string& FileName, const QByteArray& Bytes) {
  QSaveFile file(QString::fromStdString(FileName));
  if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit())
    throw EFCreateError("Cannot create file \"" + FileName + "\". " + file.errorString().toStdString());
}

}  // namespace

void PaintChartScaled(TChart& Chart, QPainter& Canvas, const QRect& Target) {
  const QSize size = Chart.size().isEmpty() ? QSize(640, 480) : Chart.size();
  const double scale = std::min(double(Target.width()) / size.width(), double(Target.height()) / size.height());
  Canvas.save();
  Canvas.translate(Target.topLeft());
  Canvas.scale(scale, scale);
  Chart.paint(Canvas, QRect(QPoint(0, 0), size));
  Canvas.restore();
}

void SaveChartToSvg(TChart& Chart, const std::string& FileName) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator svg;
  svg.setOutputDevice(&buffer);
  svg.setSize(Chart.size());
  svg.setViewBox(QRect(QPoint(0, 0), Chart.size()));
  svg.setTitle(QString::fromStdString(Chart.Title()));
  {
    QPainter canvas(&svg);
    Chart.paint(canvas, QRect(QPoint(0, 0), Chart.size()));
  }
  WriteWhole(FileName, buffer.data());
}

void SaveChartToPng(TChart& Chart, const std::string& FileName) {
  QImage image(Chart.size(), QImage::Format_RGB32);
  {
    QPainter canvas(&image);
    Chart.paint(canvas, QRect(QPoint(0, 0), Chart.size()));
  }
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  WriteWhole(FileName, buffer.data());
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
  WriteWhole(FileName, buffer.data());
}

void PrintChart(TChart& Chart, QPrinter& Printer) {
  QPainter canvas(&Printer);
  PaintChartScaled(Chart, canvas, QRect(QPoint(0, 0), QSize(Printer.width(), Printer.height())));
}

}  // namespace kalvo
