/*
 * Keeps a slider inside a value range and converts between mouse pixels, values and drawn pixels.
 * The setters clamp so that FMin <= FPosition <= FMax and the slider's right end stays within
 * FMax, then request a repaint. Mouse presses and drags go through SetSliderPosition, which clamps
 * and notifies; the release reports the end of the action through OnSetPosition.
 */
#include <QMouseEvent>
#include <QPainter>
#include <QtWidgets/qdrawutil.h>
#include <algorithm>
#include <cmath>

#include "visual/edits/KalComCtrls.h"

namespace kalvo {

namespace {
// Every stored value passes through single precision, as the values the panel is fed with do.
double S(double X) { return static_cast<double>(static_cast<float>(X)); }
}  // namespace

TKalPositionPanel::TKalPositionPanel(QWidget* Parent) : QFrame(Parent) {
  setFrameStyle(QFrame::NoFrame);
  resize(185, 15);
  setAutoFillBackground(false);
}

// Shortens the slider to the room right of its position: with FMax 100 and FPosition 80, a span of
// 100 becomes 20. Moving back left does not lengthen it again.
void TKalPositionPanel::ClampSpan() { FSpan = FSpan < 0 ? 0 : S(std::min(FSpan, FMax - FPosition)); }

void TKalPositionPanel::SetSliderMax(double Value) {
  FMax = S(std::max(Value, 0.0));
  // The minimum gives way to the new maximum, because std::clamp below needs its low bound not
  // above the high one. With FMin 10, a maximum of 5 makes both 5 and the range 0.
  FMin = S(std::min(FMin, FMax));
  FRange = S(FMax - FMin);
  FPosition = S(std::clamp(FPosition, FMin, FMax));
  ClampSpan();
  update();
}

void TKalPositionPanel::SetSliderMin(double Value) {
  FMin = S(Value);
  // Here the maximum gives way: with FMax 100, a minimum of 120 makes both 120.
  FMax = S(std::max(FMax, FMin));
  FRange = S(FMax - FMin);
  FPosition = S(std::clamp(FPosition, FMin, FMax));
  ClampSpan();
  update();
}

void TKalPositionPanel::SetSliderRange(double Value) {
  FRange = S(Value);
  // The range is turned into a maximum: FMin 20 and range 50 give FMax 70. A negative range can
  // pull the minimum down as well.
  SetSliderMax(Value + FMin);
}

void TKalPositionPanel::SetSliderPosition(double Value) {
  FPosition = S(std::clamp(Value, FMin, FMax));
  ClampSpan();
  // Fires even when clamping leaves the position as it was.
  if (OnChangePosition) OnChangePosition(this);
  update();
}

void TKalPositionPanel::SetSliderSpan(double Value) {
  FSpan = S(std::min(std::max(Value, 0.0), std::max(FMax - FPosition, 0.0)));
  update();
}

void TKalPositionPanel::SetSliderColor(const QColor& Value) {
  FSliderColor = Value;
  update();
}

void TKalPositionPanel::SetCaption(const std::string& Value) {
  FCaption = Value;
  update();
}

double TKalPositionPanel::ValueAt(double X) const {
  // At width 185 and range 0 to 100, X = 37 gives 20. Outside the panel the result exceeds the
  // limits, and SetSliderPosition clamps it.
  return width() > 0 ? FMin + X * FRange / width() : FMin;
}

void TKalPositionPanel::mousePressEvent(QMouseEvent* Event) {
  if (FCancelMouse) return;
  const double v = ValueAt(Event->position().x());
  // The grab area is at least FSpanMin pixels wide, like the drawn slider, so even a slider of
  // span 0 can be caught.
  const double w = std::max(FSpan, width() > 0 ? FSpanMin * FRange / width() : 0.0);
  if (v >= FPosition && v <= FPosition + w) {
    FDragging = true;
    FGrab = static_cast<float>(v);
    FDragStart = static_cast<float>(FPosition);
  } else {
    FDragging = false;
    // A press beside the slider brings its left end to the mouse and starts no drag.
    SetSliderPosition(v);
  }
}

void TKalPositionPanel::mouseMoveEvent(QMouseEvent* Event) {
  if (FCancelMouse || !FDragging || !(Event->buttons() & Qt::LeftButton)) return;
  // Measured from the start of the drag, so rounding doesn't add up: grabbed at 45 with the slider
  // at 40, a mouse at 60 gives 55.
  SetSliderPosition(FDragStart + (ValueAt(Event->position().x()) - FGrab));
}

void TKalPositionPanel::mouseReleaseEvent(QMouseEvent*) {
  if (FCancelMouse) return;
  FDragging = false;
  if (OnSetPosition) OnSetPosition(this);
}

void TKalPositionPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  // Lowered outer bevel around a fill in the panel's colour.
  qDrawShadePanel(&p, rect(), pal, true, 1, &pal.brush(QPalette::Button));
  const QRect inner = rect().adjusted(1, 1, -1, -1);
  QRect slider;
  if (FRange > 0 && inner.width() > 0) {
    const int w = inner.width();
    int x = static_cast<int>(std::trunc((FPosition - FMin) * w / FRange));
    int sw = std::max(static_cast<int>(std::trunc(w * FSpan / FRange)), FSpanMin);
    // The minimum width can push the slider past the right edge: with w 183, x 183 and sw 5, x
    // becomes 178.
    if (x + sw > w) x = w - sw;
    slider = QRect(inner.left() + x, inner.top(), sw, inner.height());
    const QBrush fill(FSliderColor);
    qDrawShadePanel(&p, slider, pal, false, 1, &fill);
  }
  if (FCaption.empty()) return;
  // The caption in the panel's text colour, and where the slider lies under it in a colour that
  // stands out from the slider's: readable at every position.
  const QString caption = QString::fromStdString(FCaption);
  p.setPen(pal.color(QPalette::ButtonText));
  p.drawText(inner, Qt::AlignCenter, caption);
  if (slider.isEmpty()) return;
  p.setClipRect(slider);
  p.setPen(FSliderColor.lightness() < 128 ? Qt::white : Qt::black);
  p.drawText(inner, Qt::AlignCenter, caption);
}

}  // namespace kalvo
