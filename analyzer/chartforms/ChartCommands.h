// What the chart forms' tool bars share: their named actions, the icons of their buttons, the copy, save, print and
// peak-scale-reset commands on a chart, and the marks series, axis scale tool and mark tool that
// every signal or spectrum chart of the forms is designed with.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <map>
#include <string>

class QAction;
class QComboBox;
class QObject;
class QWidget;

namespace kalvo {

class TAnalysisChart;
class TChart;

/// Tool-bar icons drawn from a few strokes, so that they look alike on every desktop.
enum TGlyph { gList, gCopy, gSave, gPrint, gEdit, gReset, gCross, gPeak, gPeaks, gReport, gCircle };
QIcon GlyphIcon(TGlyph Glyph);
/// An icon of a few letters (dB, f=1, A=1).
QIcon LetterIcon(const QString& Text);

/// Copies the chart to the clipboard, its marking cursor's preview left out.
void CopyChartCommand(TChart* Chart);
/// Asks for a file name and saves the chart as PNG, SVG or PDF (by the extension, else by the
/// chosen filter).
void SaveChartCommand(TChart* Chart);
/// Asks for a printer and prints the chart.
void PrintChartCommand(TChart* Chart, QWidget* Parent);
/// Every axis scale tool of the chart in peak-hold mode forgets its range; the zoom is undone
/// (or the bottom axis made automatic). EKalvoException when the chart has no axis scale tool.
void ResetPeakScaleCommand(TChart* Chart);

/// The chart's "MarkSeries" point series (red circles, not in the legend; titled "Marks" when
/// MarksTitled), a peak-hold axis scale tool on its left axis with the given margins, and a
/// spectrum or signal mark tool with the cursor off, double click clearing and "0.00#" formats.
void DesignChartTools(TAnalysisChart* Chart, bool Spectrum, int UpperMargin, int LowerMargin, bool MarksTitled);

/// How a tool-bar combo box sizes itself and takes input.
struct TToolBarBoxLook {
  int MinChars = 0;          ///< > 0: as wide as this many characters, not as its entries
  bool Editable = false;     ///< the user may type a value; the box then takes the focus by tab too
  int MaxVisibleItems = 10;  ///< entries its open list shows
};

/// A tool-bar combo box named Name with Items and the hint Hint, as wide as its entries, taking
/// the focus by clicks only (unless Look says otherwise).
QComboBox* NewToolBarBox(const std::string& Name, const QStringList& Items, const char* Hint,
                         const TToolBarBoxLook& Look = {});


}  // namespace kalvo
