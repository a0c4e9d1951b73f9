// Mouse handling of the chart: tools first, then zoom (left button) and pan (right button).
//
// A left drag towards the lower right zooms into the dragged rectangle; a left drag towards the
// upper left undoes the zoom. A right drag moves the content with the mouse.
#include <QMouseEvent>

#include "visual/chart/Chart.h"

namespace kalvo {

namespace {

// Drags shorter than this (in both directions) are clicks.
constexpr int kMinDrag = 3;

QPoint Pos(const QMouseEvent* Event) { return Event->position().toPoint(); }

}  // namespace

bool TChart::ToolsMouse(TChartMouseEvent Kind, QMouseEvent* Event) {
  const QPoint p = Pos(Event);
  // A tool may leave the chart while handling the event: walk a copy.
  const std::vector<TChartTool*> tools = FTools;
  for (TChartTool* t : tools)
    if (t->Active() && t->ChartMouseEvent(Kind, Event->button(), Event->modifiers(), p.x(), p.y())) return true;
  return false;
}

void TChart::mousePressEvent(QMouseEvent* Event) {
  // The mapping must match what is on screen, also before the first paint.
  Layout(rect(), fontMetrics());
  if (ToolsMouse(cmeDown, Event)) return;
  if (Event->button() == Qt::LeftButton && FAllowZoom) FDrag = 1;
  else if (Event->button() == Qt::RightButton && FAllowPanning) FDrag = 2;
  else return;
  FDragStart = FDragLast = Pos(Event);
}

void TChart::mouseMoveEvent(QMouseEvent* Event) {
  if (ToolsMouse(cmeMove, Event) || FDrag == 0) return;
  const QPoint p = Pos(Event);
  if (FDrag == 2) PanBy(p.x() - FDragLast.x(), p.y() - FDragLast.y());
  FDragLast = p;
  // The zoom rectangle is an overlay; a pan changed the axes, which repaint everything.
  if (FDrag == 1) InvalidateOverlay(FGeometry.Plot);
}

void TChart::mouseReleaseEvent(QMouseEvent* Event) {
  const int drag = FDrag;
  FDrag = 0;
  if (ToolsMouse(cmeUp, Event) || drag != 1) return;
  const QPoint end = Pos(Event);
  const QPoint d = end - FDragStart;
  if (d.x() > kMinDrag && d.y() > kMinDrag)
    ZoomRect(QRect(FDragStart, end));
  else if (d.x() < -kMinDrag && d.y() < -kMinDrag)
    UndoZoom();
  Invalidate();
}

}  // namespace kalvo
