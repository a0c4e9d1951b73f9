#include "platform/qt/ModalDialogs.h"

#include <QDialog>
#include <utility>

namespace kalvo {

namespace {
TModalHandler& Handler() {
  static TModalHandler h;
  return h;
}
}  // namespace

TModalHandler SetModalHandler(TModalHandler NewHandler) { return std::exchange(Handler(), std::move(NewHandler)); }

int ShowModal(QDialog& Dialog) {
  if (!Handler()) return Dialog.exec();
  // The handler may open another modal dialog: it runs on a copy so that it stays alive.
  TModalHandler h = Handler();
  Dialog.setResult(QDialog::Rejected);
  Dialog.setWindowModality(Qt::ApplicationModal);
  Dialog.show();
  h(Dialog);
  if (Dialog.isVisible()) Dialog.reject();
  return Dialog.result();
}

}  // namespace kalvo
