#include "tests/visual/ScreenFixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWidget>
#include <cstdlib>

namespace kalvo::test {

namespace {

std::string Describe(const QWidget* W) {
  std::string s = W->metaObject()->className();
  if (!W->objectName().isEmpty()) s += " " + W->objectName().toStdString();
  if (auto* b = qobject_cast<const QAbstractButton*>(W)) s += " \"" + b->text().toStdString() + "\"";
  if (auto* l = qobject_cast<const QLabel*>(W)) s += " \"" + l->text().toStdString() + "\"";
  return s;
}

bool InsideScrollArea(const QWidget* W) {
  for (const QWidget* p = W->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
  return false;
}

// The child of Ancestor that holds W (W itself when it is a child).
const QWidget* ChildHolding(const QWidget* Ancestor, const QWidget* W) {
  while (W && W->parentWidget() != Ancestor) W = W->parentWidget();
  return W;
}

}  // namespace

bool RealDisplay() { return QGuiApplication::platformName() == "xcb"; }

QImage GrabOnScreen(QWidget& Window, const std::string& Name) {
  Window.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window, 60000));
  Window.raise();
  Window.activateWindow();
  // The focused look needs the activation; the minute only guards against a hang.
  EXPECT_TRUE(QTest::qWaitForWindowActive(&Window, 60000));
  // Posted layouts done, then the whole window painted and flushed to the server now: the grab
  // below goes through the same connection, so the server answers it after drawing.
  QCoreApplication::sendPostedEvents();
  Window.repaint();
  QImage img = Window.screen()->grabWindow(Window.winId()).toImage();
  const char* dir = std::getenv("KALVO_SCREEN_DIR");
  const QString folder = dir ? QString(dir) : QDir::tempPath();
  QDir().mkpath(folder);
  const QString file = folder + "/" + QString::fromStdString(Name) + ".png";
  EXPECT_TRUE(img.save(file)) << file.toStdString();
  std::printf("screenshot: %s\n", file.toStdString().c_str());
  return img;
}

std::vector<std::string> ClippedWidgets(QWidget& Window) {
  std::vector<std::string> faults;
  for (QWidget* w : Window.findChildren<QWidget*>()) {
    if (!w->isVisibleTo(&Window) || w->isWindow() || InsideScrollArea(w)) continue;
    const QWidget* parent = w->parentWidget();
    if (!QRect(QPoint(0, 0), parent->size()).contains(w->geometry()))
      faults.push_back(Describe(w) + " sticks out of " + Describe(parent));
    // A spin box lays out its own frameless line edit: the spin box is measured, not the edit.
    if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
    const bool textual = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                         qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QAbstractSpinBox*>(w);
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!textual || (button && button->text().isEmpty())) continue;  // arrows and icons have no text to cut
    // An editable combo box's own edit has no frame: the combo box is measured instead.
    if (qobject_cast<QLineEdit*>(w) && qobject_cast<const QComboBox*>(parent)) continue;
    const QSize min = w->minimumSizeHint();
    auto* label = qobject_cast<QLabel*>(w);
    const bool wraps = label && label->wordWrap();
    if ((!wraps && w->width() < min.width()) || w->height() < min.height())
      faults.push_back(Describe(w) + " is smaller than its text");
  }
  return faults;
}

std::vector<std::string> TabOrderFaults(QWidget& Window) {
  std::vector<QWidget*> chain;
  QWidget* w = Window.nextInFocusChain();
  for (int guard = 0; w && w != &Window && guard < 2000; ++guard, w = w->nextInFocusChain())
    if (w->isVisibleTo(&Window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->isWindow() &&
        !w->focusProxy())
      chain.push_back(w);
  std::vector<std::string> faults;
  for (size_t i = 1; i < chain.size(); ++i) {
    const QWidget* a = chain[i - 1];
    const QWidget* b = chain[i];
    // The nearest container of both, and the children of it that hold each.
    const QWidget* common = a->parentWidget();
    while (common && !common->isAncestorOf(b)) common = common->parentWidget();
    if (!common) continue;
    const QRect ra = ChildHolding(common, a)->geometry(), rb = ChildHolding(common, b)->geometry();
    // Same row when their vertical extents overlap by more than half of the smaller one.
    const int overlap = std::min(ra.bottom(), rb.bottom()) - std::max(ra.top(), rb.top());
    const bool sameRow = overlap > std::min(ra.height(), rb.height()) / 2;
    // Down the page, or on to a column further right (a column read to its end first).
    const bool ordered = sameRow ? ra.left() <= rb.left() : (ra.top() < rb.top() || rb.left() > ra.right());
    if (!ordered) faults.push_back(Describe(a) + " -> " + Describe(b));
  }
  return faults;
}

int DarkPixels(const QImage& Image, const QRect& Area) {
  int n = 0;
  const QRect r = Area.intersected(Image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(Image.pixel(x, y)) < 110) ++n;
  return n;
}

int PixelsNear(const QImage& Image, const QRect& Area, QColor Color, int Tolerance) {
  int n = 0;
  const QRect r = Area.intersected(Image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = Image.pixelColor(x, y);
      if (std::abs(c.red() - Color.red()) + std::abs(c.green() - Color.green()) + std::abs(c.blue() - Color.blue()) < Tolerance)
        ++n;
    }
  return n;
}

QRect AreaOf(const QWidget& Widget, const QImage& Grab) {
  const QWidget* top = Widget.window();
  const qreal scale = Grab.width() / qreal(std::max(1, top->width()));
  const QRect r(Widget.mapTo(top, QPoint(0, 0)), Widget.size());
  return QRect(qRound(r.x() * scale), qRound(r.y() * scale), qRound(r.width() * scale), qRound(r.height() * scale));
}

}  // namespace kalvo::test
