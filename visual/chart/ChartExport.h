// Charts to files and printers, all through the chart's one paint routine, each laid out for its
// target: the target's size and resolution decide the room for the labels, and text, strokes and
// gaps keep their size on paper. Exports and printing are anti-aliased. Files are written whole
// or not at all: an existing file stays as it was when the export fails.
#pragma once

#include <string>

class QByteArray;
class QPainter;
class QPrinter;
class QRect;

namespace kalvo {

class TChart;

/// Replaces FileName by Bytes in one step (a temporary file renamed over it), so that a failed
/// write leaves an existing file as it was; EFCreateError "Cannot create file "X". reason".
void WriteFileWhole(const std::string& FileName, const QByteArray& Bytes);

/// Size and resolution of an image or SVG export.
struct TChartExportFormat {
  /// Pixels of the target (image pixels, SVG user units); 0: the chart's size on the screen,
  /// times Dpi over the screen's resolution.
  int Width = 0;
  int Height = 0;
  /// Dots per inch of the target; 0: the screen's. Text and strokes are that many dots per inch
  /// of their size on the screen.
  double Dpi = 0;
};

/// The chart laid out in the largest rectangle of its own proportions inside Target, centred, at
/// the resolution of Canvas's device.
void PaintChartScaled(TChart& Chart, QPainter& Canvas, const QRect& Target);
/// SVG document of the chart, declared at the format's resolution; the series are clipped to the
/// plot by the document itself. EFCreateError "Cannot create file "X". reason".
void SaveChartToSvg(TChart& Chart, const std::string& FileName, const TChartExportFormat& Format = {});
/// PNG image of the chart, its resolution written into the file; errors as SaveChartToSvg.
void SaveChartToPng(TChart& Chart, const std::string& FileName, const TChartExportFormat& Format = {});
/// The chart on the clipboard, as an SVG document and as an image, both at the chart's size on
/// the screen.
void CopyChartToClipboard(TChart& Chart);
/// One-page PDF document of the chart, laid out for the page; errors as SaveChartToSvg.
void SaveChartToPdf(TChart& Chart, const std::string& FileName);
/// Prints the chart on one page of Printer, laid out for the page.
void PrintChart(TChart& Chart, QPrinter& Printer);

}  // namespace kalvo
