/*
 * Passes a colour question to the installed handler, or to the Qt dialog while the handler is
 * empty.
 */
#include "platform/qt/ColorDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <utility>

namespace kalvo {

namespace {

TColorDialogHandler& Handler() {
  static TColorDialogHandler h;
  return h;
}

bool ShowQtColorDialog(QColor& Color) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;  // nobody to ask
  const QColor c = QColorDialog::getColor(Color, QApplication::activeWindow());
  // A cancelled dialog returns an invalid colour; leaving here keeps the proposal in Color.
  if (!c.isValid()) return false;
  Color = c;
  return true;
}

}  // namespace

TColorDialogHandler SetColorDialogHandler(TColorDialogHandler NewHandler) {
  return std::exchange(Handler(), std::move(NewHandler));
}

bool PickColor(QColor& Color) { return Handler() ? Handler()(Color) : ShowQtColorDialog(Color); }

}  // namespace kalvo
