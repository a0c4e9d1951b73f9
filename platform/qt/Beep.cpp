/*
 * Sends each beep to one shared, replaceable handler, or to the system bell while that is empty.
 */
#include "platform/qt/Beep.h"

#include <QApplication>
#include <utility>

namespace kalvo {

namespace {
TBeepHandler& Handler() {
  static TBeepHandler h;
  return h;
}
}  // namespace

void MessageBeep(unsigned) {
  // With no handler and no QApplication, as under a plain QCoreApplication, the call is silent.
  if (Handler())
    Handler()();
  else if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    QApplication::beep();
}

TBeepHandler SetBeepHandler(TBeepHandler NewHandler) { return std::exchange(Handler(), std::move(NewHandler)); }

}  // namespace kalvo
