/*
 * Paints a start-up window and gets it out of the way once a dialog is shown. The constructor
 * fixes size and position, then makes the window an event filter on the whole application, so
 * eventFilter sees the events of other windows too. paintEvent works from fixed pixel positions
 * that fit the 506 by 306 size set in the constructor, so the two must change together.
 */
#include "analyzer/common/Splash.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <cmath>
#include <utility>

#include "analyzer/common/BuildVersion.h"

namespace kalvo {

TSplashForm::TSplashForm(QString Program, QString Tagline)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FProgram(std::move(Program)),
      FTagline(std::move(Tagline)) {
  setObjectName("SplashForm");
  setFixedSize(506, 306);
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
  // Removed with the splash.
  if (qApp) qApp->installEventFilter(this);
}

bool TSplashForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::Show && isVisible())
    if (auto* dialog = qobject_cast<QDialog*>(Watched); dialog && dialog->isWindow()) hide();
  // False lets the event go on to its receiver, so the dialog still gets its Show event after the
  // splash has hidden itself.
  return false;
}

void TSplashForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, 0, height());
  bg.setColorAt(0, QColor(0x12, 0x2a, 0x4a));
  bg.setColorAt(1, QColor(0x06, 0x10, 0x20));
  p.fillRect(rect(), bg);
  // A decaying tone over a faint grid: what the program is for.
  p.setPen(QPen(QColor(255, 255, 255, 30), 1));
  for (int x = 0; x < width(); x += 40) p.drawLine(x, 150, x, 270);
  for (int y = 150; y <= 270; y += 30) p.drawLine(0, y, width(), y);
  QPainterPath wave;
  for (int x = 0; x < width(); ++x) {
    // t runs from 0 to just under 1, which gives nine periods whose height falls from 52 pixels
    // towards 2.6 (52 times e to the -3). The axis at 210 is the middle grid line, and 210 ± 52
    // stays inside the grid's 150 to 270.
    const double t = x / double(width());
    const double y = 210 - 52 * std::exp(-3 * t) * std::sin(2 * M_PI * 9 * t);
    x == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
  }
  p.setPen(QPen(QColor(0xff, 0xa5, 0x00), 2));
  p.drawPath(wave);
  p.setPen(Qt::white);
  QFont f = font();
  f.setPixelSize(44);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(30, 30, 446, 56), Qt::AlignLeft | Qt::AlignVCenter, FProgram);
  f.setPixelSize(16);
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRect(32, 88, 446, 24), Qt::AlignLeft | Qt::AlignVCenter, FTagline);
  f.setPixelSize(12);
  p.setFont(f);
  p.setPen(QColor(200, 210, 230));
  p.drawText(QRect(32, 276, 446, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QString("Version ") + KALVO_BUILD_VERSION);
}

}  // namespace kalvo
