/*
 * Draws a framed colour box that reports clicks through OnMouseUp, and wraps the colour dialog so
 * that cancelling returns the colour passed in.
 */
#include "visual/edits/ColorSwatch.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/ColorDialog.h"

namespace kalvo {

TColorSwatch::TColorSwatch(const char* Name, QWidget* Parent) : QFrame(Parent) {
  setObjectName(Name);
  setFrameShape(QFrame::Box);
  setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::SetColor(TColor Value) {
  FColor = Value;
  update();
}

void TColorSwatch::paintEvent(QPaintEvent* Event) {
  {
    // The inner scope ends this painter before QFrame paints, since a widget takes only one active
    // painter at a time.
    QPainter p(this);
    if (FColor != clNone && FColor != clDefault) p.fillRect(contentsRect(), ToQColor(FColor));
  }
  QFrame::paintEvent(Event);  // the frame over the fill
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* Event) {
  QFrame::mouseReleaseEvent(Event);
  if (rect().contains(Event->position().toPoint()) && OnMouseUp) OnMouseUp(Event->button());
}

TColor EditColor(TColor Current) {
  QColor c = ToQColor(Current);
  return ChooseColor(c) ? FromQColor(c) : Current;
}

}  // namespace kalvo
