/*
 * Turns presses on two arrows into step events, repeating them while the mouse button is held. A
 * press passes TUDButton's event filter first, which settles the focus, and then reaches the
 * arrow, which starts its timer. Timer expiries, releases and keys all end in the arrow's clicked
 * signal, which ArrowClicked hands on as OnUpClick or OnDownClick. FFocused remembers the arrow
 * that Space will click and that shows the focus rectangle.
 */
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "visual/edits/KalComCtrls.h"

namespace kalvo {

namespace {

class TQtRepeatTimer : public TRepeatTimer {
public:
  TQtRepeatTimer() {
    // No context object is needed: the connection ends with FTimer, a member, so the lambda can't
    // outlive this.
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
      if (OnTimer) OnTimer();
    });
  }
  void Start(int IntervalMs) override { FTimer.start(IntervalMs); }
  void Stop() override { FTimer.stop(); }
  bool Active() const override { return FTimer.isActive(); }
  int Interval() const override { return FTimer.interval(); }

private:
  QTimer FTimer;
};

TRepeatTimerFactory& Factory() {
  // Empty at first, which selects the Qt timer. Being local, it is constructed on first use, even
  // during static initialisation.
  static TRepeatTimerFactory f;
  return f;
}

constexpr int FirstRepeatMs = 400;
constexpr int RepeatMs = 100;

}  // namespace

TRepeatTimerFactory SetRepeatTimerFactory(TRepeatTimerFactory NewFactory) {
  // An arrow keeps the timer it made at its first press, so a new factory affects only arrows not
  // yet pressed.
  return std::exchange(Factory(), std::move(NewFactory));
}

// ---- TTimerSpeedButton ----

TTimerSpeedButton::TTimerSpeedButton(QWidget* Parent) : QToolButton(Parent) {
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(false);
}

TTimerSpeedButton::~TTimerSpeedButton() = default;

void TTimerSpeedButton::SetFocusRect(bool Value) {
  FFocusRect = Value;
  update();
}

void TTimerSpeedButton::mousePressEvent(QMouseEvent* Event) {
  QToolButton::mousePressEvent(Event);
  if (Event->button() != Qt::LeftButton || !FRepeatAllowed) return;
  if (!FTimer) {
    FTimer = Factory() ? Factory()() : std::make_unique<TQtRepeatTimer>();
    FTimer->OnTimer = [this] { TimerExpired(); };
  }
  FTimer->Start(FirstRepeatMs);
}

void TTimerSpeedButton::mouseReleaseEvent(QMouseEvent* Event) {
  // Stopped before the base class emits the release's own click. Held for 650 ms, an arrow clicks
  // at 400, 500 and 600 ms and once more on release.
  if (FTimer) FTimer->Stop();
  QToolButton::mouseReleaseEvent(Event);
}

void TTimerSpeedButton::TimerExpired() {
  // The first expiry switches from 400 to 100 ms; later ones leave the timer running at its pace.
  // It also runs on while the mouse is off the button, so repeats resume when it returns.
  if (FTimer->Interval() != RepeatMs) FTimer->Start(RepeatMs);
  // isDown: the press is still held and the mouse is over the button (it lets go of the button
  // when dragged off it, as the press capture does).
  if (!isDown()) return;
  try {
    // Emitted directly, because click() would reset the down state and the next expiry would find
    // isDown() false.
    emit clicked(false);
  } catch (...) {
    // A handler that throws ends the repeats, and the exception doesn't travel on into Qt's event
    // loop.
    FTimer->Stop();
  }
}

void TTimerSpeedButton::paintEvent(QPaintEvent* Event) {
  QToolButton::paintEvent(Event);
  if (!FFocusRect) return;
  QPainter p(this);
  QRect r = rect().adjusted(3, 3, -3, -3);
  if (isDown()) r.translate(1, 1);
  p.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
  // A one-pixel outline covers one pixel more than the rectangle's size, hence the reduction.
  p.drawRect(r.adjusted(0, 0, -1, -1));
}

// ---- TUDButton ----

TUDButton::TUDButton(QWidget* Parent)
    : QWidget(Parent), FUp(new TTimerSpeedButton(this)), FDown(new TTimerSpeedButton(this)), FFocused(FUp) {
  resize(20, 25);
  setFocusPolicy(Qt::NoFocus);
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  for (TTimerSpeedButton* b : {FUp, FDown}) {
    b->setIconSize(QSize(7, 4));
    // The arrows take no focus themselves, so their presses are watched here to direct it.
    b->installEventFilter(this);
    QObject::connect(b, &QAbstractButton::clicked, this, [this, b] { ArrowClicked(b); });
  }
}

void TUDButton::resizeEvent(QResizeEvent*) { LayoutArrows(); }

void TUDButton::LayoutArrows() {
  if (width() < 15) {
    // The resize leads to a resizeEvent, which calls this method again with a sufficient width.
    resize(15, height());
    return;
  }
  const int half = height() / 2;
  FUp->setGeometry(0, 0, width(), half);
  // The lower arrow takes the odd pixel: a height of 25 splits into 12 and 13.
  FDown->setGeometry(0, half, width(), height() - half);
}

void TUDButton::ArrowClicked(TTimerSpeedButton* Button) {
  if (Button == FUp) {
    if (OnUpClick) OnUpClick(this);
  } else if (OnDownClick) {
    OnDownClick(this);
  }
}

void TUDButton::SetFocusBtn(TTimerSpeedButton* Button) {
  if (Button == FFocused) return;
  // Without focus no rectangle is shown, so the choice is only recorded and focusInEvent draws it
  // later.
  if (hasFocus()) {
    FFocused->SetFocusRect(false);
    Button->SetFocusRect(true);
  }
  FFocused = Button;
}

bool TUDButton::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    SetFocusBtn(static_cast<TTimerSpeedButton*>(Watched));
    // FFocusControl comes first if it can take the focus; otherwise this widget does, provided its
    // policy includes Tab, which the constructor's NoFocus does not.
    if (FFocusControl && FFocusControl->isEnabled() && FFocusControl->focusPolicy() != Qt::NoFocus) {
      if (!FFocusControl->hasFocus()) FFocusControl->setFocus(Qt::MouseFocusReason);
    } else if (focusPolicy() & Qt::TabFocus) {
      setFocus(Qt::MouseFocusReason);
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TUDButton::keyPressEvent(QKeyEvent* Event) {
  switch (Event->key()) {
    case Qt::Key_Space:
      FFocused->click();
      break;
    case Qt::Key_Up:
      SetFocusBtn(FUp);
      FUp->click();
      break;
    case Qt::Key_Down:
      SetFocusBtn(FDown);
      FDown->click();
      break;
    default:
      QWidget::keyPressEvent(Event);
      return;
  }
  Event->accept();
}

void TUDButton::focusInEvent(QFocusEvent* Event) {
  FFocused->SetFocusRect(true);
  QWidget::focusInEvent(Event);
}

void TUDButton::focusOutEvent(QFocusEvent* Event) {
  FFocused->SetFocusRect(false);
  QWidget::focusOutEvent(Event);
}

}  // namespace kalvo
