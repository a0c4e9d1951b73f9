/*
 * Asks for a colour through the installed handler or, while none is installed, the Qt dialog. The
 * caller's variable changes only on confirmation.
 */
#include "platform/qt/ColorDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <utility>

namespace kalvo {

namespace {
TColorDialogHandler& Handler() {
  static TColorDialogHandler h;
  return h;
}

bool QtColor(QColor& Color) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;  // nobody to ask
  const QColor c = QColorDialog::getColor(Color, QApplication::activeWindow(), "Color");
  if (!c.isValid()) return false;
  Color = c;
  return true;
}
}  // namespace

TColorDialogHandler SetColorDialogHandler(TColorDialogHandler NewHandler) {
  return std::exchange(Handler(), std::move(NewHandler));
}

bool ChooseColor(QColor& Color) {
  // The handler gets a copy, so whatever it writes before answering false does not reach the
  // caller.
  QColor c = Color;
  if (!(Handler() ? Handler()(c) : QtColor(c))) return false;
  Color = c;
  return true;
}

}  // namespace kalvo
