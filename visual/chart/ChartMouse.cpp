// Mouse handling of the chart: tools first, then zoom (left button) and pan (right button).
//
// A left drag towards the lower right zooms into the dragged rectangle; a left drag towards the
// upper left undoes the zoom. A right drag moves the content with the mouse. Movements without a
// button (the chart tracks the mouse) and the wheel go to the tools only.
#include <QMouseEvent>
#include <QWheelEvent>

#include "visual/chart/Chart.h"

namespace kalvo {

namespace {

// Drags shorter than this (in both directions) are clicks.
constexpr int kMinDrag = 3;

QPoint Pos(const QMouseEvent* Event) { return Event->position().toPoint(); }

TChartMouse Mouse(TChartMouseEvent Kind, const QMouseEvent* Event, bool DoubleClick) {
  TChartMouse m;
  m.Event = Kind;
  m.Button = Kind == cmeMove ? Qt::NoButton : Event->button();
  m.Buttons = Event->buttons();
  m.Shift = Event->modifiers();
  m.X = Pos(Event).x();
  m.Y = Pos(Event).y();
  m.DoubleClick = DoubleClick;
  return m;
}

}  // namespace

bool TChart::ToolsMouse(const TChartMouse& Mouse) {
  // A tool may leave the chart while handling the event: walk a copy, and skip those that left.
  const std::vector<TChartTool*> tools = FTools;
  for (TChartTool* t : tools)
    if (t->FParentChart == this && t->Active() && t->ChartMouse(Mouse)) return true;
  return false;
}

void TChart::SetToolCursor(Qt::CursorShape Shape) {
  if (!FToolCursorShown || cursor().shape() != Shape) setCursor(Shape);
  FToolCursorSet = true;
  FToolCursorShown = true;
}

void TChart::Press(QMouseEvent* Event, bool DoubleClick) {
  // The mapping must match what is on screen, also before the first paint.
  Layout(rect(), fontMetrics());
  FDoubleClickPress = DoubleClick;
  if (ToolsMouse(Mouse(cmeDown, Event, DoubleClick))) return;
  if (Event->button() == Qt::LeftButton && FAllowZoom) FDrag = 1;
  else if (Event->button() == Qt::RightButton && FAllowPanning) FDrag = 2;
  else return;
  FDragStart = FDragLast = Pos(Event);
}

void TChart::mousePressEvent(QMouseEvent* Event) { Press(Event, false); }

void TChart::mouseDoubleClickEvent(QMouseEvent* Event) { Press(Event, true); }

void TChart::mouseMoveEvent(QMouseEvent* Event) {
  FToolCursorSet = false;
  const bool taken = ToolsMouse(Mouse(cmeMove, Event, false));
  if (!FToolCursorSet && FToolCursorShown) {
    unsetCursor();
    FToolCursorShown = false;
  }
  if (taken || FDrag == 0) return;
  const QPoint p = Pos(Event);
  if (FDrag == 2) PanBy(p.x() - FDragLast.x(), p.y() - FDragLast.y());
  FDragLast = p;
  // The zoom rectangle is an overlay; a pan changed the axes, which repaint everything.
  if (FDrag == 1) InvalidateOverlay(FGeometry.Plot);
}

void TChart::mouseReleaseEvent(QMouseEvent* Event) {
  const int drag = FDrag;
  FDrag = 0;
  const bool doubleClick = FDoubleClickPress;
  FDoubleClickPress = false;
  if (ToolsMouse(Mouse(cmeUp, Event, doubleClick)) || drag != 1) return;
  const QPoint end = Pos(Event);
  const QPoint d = end - FDragStart;
  if (d.x() > kMinDrag && d.y() > kMinDrag)
    ZoomRect(QRect(FDragStart, end));
  else if (d.x() < -kMinDrag && d.y() < -kMinDrag)
    UndoZoom();
  InvalidateOverlay(FGeometry.Plot);  // the zoom rectangle goes
}

void TChart::wheelEvent(QWheelEvent* Event) {
  TChartMouse m;
  m.Event = cmeWheel;
  m.Buttons = Event->buttons();
  m.Shift = Event->modifiers();
  m.X = Event->position().toPoint().x();
  m.Y = Event->position().toPoint().y();
  m.WheelDelta = Event->angleDelta().y();
  if (ToolsMouse(m))
    Event->accept();
  else
    Event->ignore();
}

TChartSeries* TChart::SeriesAt(int X, int Y, int* Index) const {
  for (auto it = FSeries.rbegin(); it != FSeries.rend(); ++it) {
    if (!(*it)->Active()) continue;
    const int i = (*it)->Clicked(X, Y);
    if (i < 0) continue;
    if (Index) *Index = i;
    return *it;
  }
  if (Index) *Index = -1;
  return nullptr;
}

}  // namespace kalvo
