// Mouse handling of the surface plot: rotation, zoom and pan by dragging, and the cell under the
// pointer.
#include <algorithm>

#include <QMouseEvent>

#include "visual/surface/SurfacePlot3D.h"

namespace kalvo {

namespace {

// An angle moved by a drag, brought back into 0…360 once.
double Wrapped(double Angle) {
  if (Angle > 360) return Angle - 360;
  if (Angle < 0) return Angle + 360;
  return Angle;
}

}  // namespace

void TPlot3D::mouseMoveEvent(QMouseEvent* Event) {
  if (OnMouseMoveOverPlot) HitTest(Event);
  const QPoint pos = Event->position().toPoint();
  if (Event->buttons() == Qt::NoButton) {
    // Every move without a button is where the next drag starts from.
    MarkDragStart(pos);
    return;
  }
  if (pos.x() < 0 || pos.y() < 0 || pos.x() > width() || pos.y() > height()) return;
  MouseAct(Event);
}

void TPlot3D::mousePressEvent(QMouseEvent* Event) {
  QWidget::mousePressEvent(Event);
  // A press without a move before it starts where it is.
  if (Event->buttons() == Event->button()) MarkDragStart(Event->position().toPoint());
}

void TPlot3D::MarkDragStart(const QPoint& Pos) {
  FDragPos = Pos;
  FDragCenterX = FCenterX;
  FDragCenterY = FCenterY;
  FDragZoom = FZoom;
  FDragAngleX = FViewAngleX;
  FDragAngleZ = FViewAngleZ;
}

void TPlot3D::MouseAct(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  const double w = std::max(width(), 1), h = std::max(height(), 1);
  const bool left = Event->buttons() & Qt::LeftButton;
  const bool right = Event->buttons() & Qt::RightButton;
  TMouseActMode mode = FMouseAction;
  if (mode == maRotAndZoom) mode = left ? maRotate : right ? maZoom : maNone;
  else if (!left) mode = maNone;
  switch (mode) {
    case maRotate:
      SetViewAngleZ(Wrapped(FDragAngleZ + (FDragPos.x() - pos.x()) * 360 / w));
      SetViewAngleX(Wrapped(FDragAngleX + (FDragPos.y() - pos.y()) * 360 / h));
      break;
    case maRotXOnly:
      SetViewAngleX(Wrapped(FDragAngleX + (pos.y() - FDragPos.y()) * 360 / h));
      break;
    case maRotZOnly:
      SetViewAngleZ(Wrapped(FDragAngleZ + (FDragPos.x() - pos.x()) * 360 / w));
      break;
    case maZoom: {
      const double t = (10 - 0.01) * (FDragPos.y() - pos.y()) / h * 0.25;
      // The present size becomes the reference: the zoom is the magnification from now on.
      FMagnification = std::clamp(FDragZoom + t, 0.01, 10.0);
      FRefWidth = std::max(width(), 1);
      FRefHeight = std::max(height(), 1);
      UpdateZoom();
      Redraw();
      break;
    }
    case maPan:
      SetCenterX(FDragCenterX + pos.x() - FDragPos.x());
      SetCenterY(FDragCenterY + pos.y() - FDragPos.y());
      break;
    default: return;
  }
  if (OnMouseAction) {
    int cx = FCenterX, cy = FCenterY;
    double ax = FViewAngleX, az = FViewAngleZ, mag = FMagnification;
    OnMouseAction(this, cx, cy, ax, az, mag, Event->modifiers());
    // The handler may change what the drag did.
    SetCenterX(cx);
    SetCenterY(cy);
    SetViewAngleX(ax);
    SetViewAngleZ(az);
    if (mag != FMagnification) SetMagnification(mag);
  }
  if (OnUpdateEditor) OnUpdateEditor(this);
}

bool TPlot3D::CellAt(int X, int Y, int& Row, int& Col) const {
  const int nr = RowCount(), nc = ColCount();
  const size_t stride = static_cast<size_t>(nr + 1);
  if (FPosX.size() != static_cast<size_t>(nc + 1) * stride) return false;
  int best = -1;
  Row = Col = 0;
  for (int r = 1; r < nr; ++r)
    for (int c = 1; c < nc; ++c) {
      // (r, c) → (r, c+1) → (r+1, c+1) → (r+1, c) in the column-major tables.
      const size_t i = static_cast<size_t>(c) * stride + static_cast<size_t>(r);
      const size_t corner[4] = {i, i + stride, i + stride + 1, i + 1};
      bool pos = false, neg = false, area = false;
      for (int k = 0; k < 4; ++k) {
        const size_t a = corner[k], b = corner[(k + 1) & 3];
        const int64_t cross = int64_t{FPosX[b] - FPosX[a]} * (Y - FPosY[a]) - int64_t{FPosY[b] - FPosY[a]} * (X - FPosX[a]);
        (cross >= 0 ? pos : neg) = true;
        area |= cross != 0;
      }
      // A cell shrunk to one point would hold every point: it holds none.
      if (pos && neg) continue;
      if (!area) continue;
      if (FOrder[i] > best) {
        best = FOrder[i];
        Row = r;
        Col = c;
      }
    }
  return best >= 0;
}

void TPlot3D::HitTest(QMouseEvent* Event) {
  const QPoint pos = Event->position().toPoint();
  int r = 0, c = 0;
  const bool over = CellAt(pos.x(), pos.y(), r, c);
  OnMouseMoveOverPlot(this, over, Event->modifiers(), r, c);
}

}  // namespace kalvo
