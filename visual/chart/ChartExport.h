// Charts to files and printers, all through the chart's one paint routine. Files are written
// whole or not at all: an existing file stays as it was when the export fails.
#pragma once

#include <string>

class QPainter;
class QPrinter;
class QRect;

namespace kalvo {

class TChart;

/// The chart laid out at its own size and scaled to fill Target (keeping its proportions).
void PaintChartScaled(TChart& Chart, QPainter& Canvas, const QRect& Target);
/// SVG document of the chart at its size. EFCreateError "Cannot create file "X". reason".
void SaveChartToSvg(TChart& Chart, const std::string& FileName);
/// PNG image of the chart at its size; errors as SaveChartToSvg.
void SaveChartToPng(TChart& Chart, const std::string& FileName);
/// One-page PDF document of the chart, scaled to the page; errors as SaveChartToSvg.
void SaveChartToPdf(TChart& Chart, const std::string& FileName);
/// Prints the chart on one page of Printer, scaled to the page.
void PrintChart(TChart& Chart, QPrinter& Printer);

}  // namespace kalvo
