/*
 * Draws tool-bar icons, carries out the chart commands behind the buttons and fits a chart with
 * its marking and scaling tools. The icons are painted in code on 32 by 32 pixmaps. The commands
 * return at once on a null chart. Copying and the peak-scale reset find their tools by walking the
 * chart's tool list with dynamic_cast, so they depend on what DesignChartTools or a caller has put
 * there. Copy, save and print do their output inside RunGuarded, while the reset raises its error
 * to the caller.
 */
#include "analyzer/chartforms/ChartCommands.h"

#include <QAction>
#include <QComboBox>

#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

#include "analyzer/chartforms/ChartHelpers.h"
#include "platform/qt/FileDialogs.h"
#include "platform/qt/HandleException.h"
#include "platform/qt/ModalDialogs.h"
#include "visual/chart/ChartExport.h"
#include "visual/chart/series/PointSeries.h"

namespace kalvo {

// Coordinates are pixels of the 32 by 32 square, y downwards. The round-capped pen is 2.4 wide, so
// drawPoint leaves a visible dot. No brush is set, so shapes are outlines except where fillRect
// paints. A value without a case gives an empty, transparent icon.
QIcon GlyphIcon(TGlyph Glyph) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 60, 100), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  switch (Glyph) {
    case gList:
      for (int y : {8, 16, 24}) {
        p.drawPoint(6, y);
        p.drawLine(11, y, 27, y);
      }
      break;
    case gCopy:
      p.drawRect(5, 5, 15, 17);
      // The white fill hides the part of the rear sheet that lies under the front one. It has to
      // come between the two outlines, or both sheets would show through each other.
      p.fillRect(11, 10, 16, 18, Qt::white);
      p.drawRect(11, 10, 16, 18);
      break;
    case gSave:
      p.drawRoundedRect(5, 5, 22, 22, 2, 2);
      p.drawRect(10, 5, 12, 8);
      p.drawRect(9, 18, 14, 9);
      break;
    case gPrint:
      p.drawRect(9, 4, 14, 9);
      p.drawRoundedRect(4, 12, 24, 11, 2, 2);
      // Blanks the lower edge of the body where the paper crosses it, before the paper itself is
      // outlined.
      p.fillRect(9, 19, 14, 10, Qt::white);
      p.drawRect(9, 19, 14, 10);
      break;
    case gEdit:
      p.drawLine(8, 24, 24, 8);
      p.drawLine(6, 26, 9, 25);
      p.drawLine(21, 6, 26, 11);
      break;
    case gReset:
      p.drawLine(16, 6, 16, 26);
      p.drawLine(11, 11, 16, 6);
      p.drawLine(21, 11, 16, 6);
      p.drawLine(11, 21, 16, 26);
      p.drawLine(21, 21, 16, 26);
      p.drawLine(6, 4, 26, 4);
      break;
    case gCross:
      p.drawEllipse(QPointF(16, 16), 8, 8);
      p.drawLine(16, 3, 16, 29);
      p.drawLine(3, 16, 29, 16);
      break;
    case gPeak: {
      QPainterPath path;
      path.moveTo(3, 27);
      path.lineTo(12, 25);
      path.lineTo(16, 5);
      path.lineTo(20, 25);
      path.lineTo(29, 27);
      p.drawPath(path);
      // The pen turns red only after the curve is drawn, so that the level line alone takes the
      // colour.
      p.setPen(QPen(QColor(200, 40, 40), 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(9, 16, 23, 16);
      break;
    }
    case gPeaks: {
      QPainterPath path;
      path.moveTo(2, 27);
      path.lineTo(8, 6);
      path.lineTo(13, 26);
      path.lineTo(18, 12);
      path.lineTo(23, 26);
      path.lineTo(30, 27);
      p.drawPath(path);
      p.setPen(QPen(QColor(200, 40, 40), 2.4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(3, 18, 29, 18);
      break;
    }
    case gReport:
      p.drawRect(7, 4, 18, 24);
      for (int y : {10, 15, 20}) p.drawLine(11, y, 21, y);
      break;
    case gCircle:
      p.drawEllipse(QPointF(16, 16), 11, 11);
      p.drawPoint(16, 16);
      break;
  }
  return QIcon(pm);
}

QIcon LetterIcon(const QString& Text) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f = p.font();
  f.setBold(true);
  // Three or more characters get the smaller size to fit the square: "dB" is drawn at 15 pixels,
  // "f=1" at 12.
  f.setPixelSize(Text.size() > 2 ? 12 : 15);
  p.setFont(f);
  p.setPen(QColor(40, 60, 100));
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, Text);
  return QIcon(pm);
}


void CopyChartCommand(TChart* Chart) {
  if (!Chart) return;
  // The preview marks under the mouse are no part of the copy: the cursor is off while copying.
  TCursorMarkTool* tool = nullptr;
  // The search ends at the first cursor mark tool, and that one alone is switched off. Its former
  // state is kept, so a cursor that was off before the copy is not switched on after it.
  for (int i = 0; i < Chart->ToolCount() && !tool; ++i) tool = dynamic_cast<TCursorMarkTool*>(Chart->Tools(i));
  const bool active = tool && tool->CursorActive();
  if (tool) tool->SetCursorActive(false);
  RunGuarded([&] { CopyChartToClipboard(*Chart); });
  if (tool) tool->SetCursorActive(active);
}

void SaveChartCommand(TChart* Chart) {
  if (!Chart) return;
  TFileDialogRequest r;
  r.Save = true;
  r.Title = "Save chart";
  r.Filter = "PNG image (*.png)|*.png|SVG image (*.svg)|*.svg|PDF document (*.pdf)|*.pdf";
  r.FileName = Chart->Name() + ".png";
  const TFileDialogAnswer a = RunFileDialog(r);
  if (!a.Accepted) return;
  // The same order as the filters above, since kind stands for both. A new format needs its place
  // in the filter, in this list, in the two bounds below and in the calls at the end.
  static const char* extensions[] = {".png", ".svg", ".pdf"};
  std::string name = a.FileName;
  auto endsWith = [&](const char* E) {
    const std::string e = E;
    // The size is tested first: for a name shorter than the ending the unsigned subtraction would
    // wrap round and compare would throw.
    return name.size() >= e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0;
  };
  int kind = -1;
  for (int i = 0; i < 3; ++i)
    if (endsWith(extensions[i])) kind = i;
  if (kind < 0) {
    // The filter index counts from 1: "plot" saved with filter 2 gives kind 1 and becomes
    // "plot.svg". An index outside the list is clamped, so 0 gives PNG.
    kind = std::clamp(a.FilterIndex - 1, 0, 2);
    name += extensions[kind];
  }
  RunGuarded([&] {
    if (kind == 0) SaveChartToPng(*Chart, name);
    else if (kind == 1) SaveChartToSvg(*Chart, name);
    else SaveChartToPdf(*Chart, name);
  });
}

void PrintChartCommand(TChart* Chart, QWidget* Parent) {
  if (!Chart) return;
  QPrinter printer;
  QPrintDialog dialog(&printer, Parent);
  // The dialog writes the user's choices into printer, which is why the same object is then handed
  // to PrintChart.
  if (ShowModal(dialog) != QDialog::Accepted) return;
  RunGuarded([&] { PrintChart(*Chart, printer); });
}

void ResetPeakScaleCommand(TChart* Chart) {
  if (!Chart) return;
  bool found = false;
  for (int i = 0; i < Chart->ToolCount(); ++i)
    if (auto* t = dynamic_cast<TAxisScaleTool*>(Chart->Tools(i))) {
      // Set for a scale tool in any mode: without peak hold there is no range to forget, but the
      // zoom or the bottom axis is still reset.
      found = true;
      if (t->AxisScaleMode() == amPeakHold) t->ResetPeakHold();
    }
  // Raised before the zoom and the axis are touched, so a chart without the tool stays as it was.
  if (!found) RaiseKalvoError("TAxisScaleTool not found in " + Chart->Name() + ".Tools");
  if (Chart->Zoomed()) Chart->UndoZoom();
  else Chart->BottomAxis().SetAutomatic(true);
  Chart->Invalidate();
}

// Spectrum makes two choices that have to agree: how the scale tool treats the data and which kind
// of mark tool is created.
void DesignChartTools(TAnalysisChart* Chart, bool Spectrum, int UpperMargin, int LowerMargin, bool MarksTitled) {
  auto* marks = new TPointSeries(Chart);
  marks->SetName("MarkSeries");
  marks->SetParentChart(Chart);
  marks->SetShowInLegend(false);
  marks->SetSeriesColor(clRed);
  if (MarksTitled) marks->SetTitle("Marks");
  auto* scale = new TAxisScaleTool(Chart);
  scale->SetName("AxisScaleTool");
  scale->SetParentChart(Chart);
  scale->SetAxis(&Chart->LeftAxis());
  scale->SetAxisScaleMode(amPeakHold);
  scale->SetUpperMargin(UpperMargin);
  scale->SetLowerMargin(LowerMargin);
  scale->SetDataIsSpectrum(Spectrum);
  if (Spectrum) {
    auto* tool = new TSpectrumMarkTool(Chart);
    tool->SetName("SpectrumMarkTool");
    tool->SetParentChart(Chart);
    tool->SetCursorActive(false);
    tool->SetDoubleClickClear(true);
    tool->SetMarkMode(mmSingle);
    tool->SetMarkType(mtAmplt);
    tool->SetLabelHeaders(true);
    tool->SetPeakZoomBand(false);
    tool->SetAmpltFormat("0.00#");
    tool->SetPhaseFormat("0.00#");
    tool->SetFreqFormat("0.00#");
  } else {
    auto* tool = new TSignalMarkTool(Chart);
    tool->SetName("SignalMarkTool");
    tool->SetParentChart(Chart);
    tool->SetCursorActive(false);
    tool->SetDoubleClickClear(true);
    tool->SetMarkMode(tmMaximum);
    tool->SetAmpltFormat("0.00#");
    tool->SetTimeFormat("0.00#");
  }
}

QComboBox* NewToolBarBox(const std::string& Name, const QStringList& Items, const char* Hint,
                         const TToolBarBoxLook& Look) {
  // Created without a parent, so the caller must add it to a tool bar or another parent that will
  // delete it.
  auto* b = new QComboBox;
  b->setObjectName(QString::fromStdString(Name));
  b->addItems(Items);
  b->setToolTip(Hint);
  b->setEditable(Look.Editable);
  b->setMaxVisibleItems(Look.MaxVisibleItems);
  if (Look.MinChars > 0) {
    // With this policy the width comes from the minimum contents length plus room for an icon, so
    // long entries cannot stretch the tool bar.
    b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    b->setMinimumContentsLength(Look.MinChars);
  } else
    b->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  b->setFocusPolicy(Look.Editable ? Qt::StrongFocus : Qt::ClickFocus);
  return b;
}

}  // namespace kalvo
