#include "platform/qt/ModalDialogs.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <utility>

namespace kalvo {

namespace {
TModalHandler& Handler() {
  static TModalHandler h;
  return h;
}

TModalFormHandler& FormHandler() {
  static TModalFormHandler h;
  return h;
}

// Watches a window for being hidden: runs Closed each time (the window still exists then) and
// ends the loop unless the window shows again at once (a change of its window flags hides and
// shows it).
class THideWatch : public QObject {
public:
  THideWatch(QWidget& Form, const std::function<void()>& Closed, QEventLoop* Loop)
      : FForm(&Form), FClosed(Closed), FLoop(Loop) {
    Form.installEventFilter(this);
  }
  ~THideWatch() override {
    if (FForm) FForm->removeEventFilter(this);
  }
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Hide) {
      if (FClosed) FClosed();
      if (FLoop)
        QTimer::singleShot(0, FLoop, [form = FForm, loop = FLoop] {
          if (!form || !form->isVisible()) loop->quit();
        });
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  QPointer<QWidget> FForm;
  const std::function<void()>& FClosed;
  QEventLoop* FLoop;
};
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

TModalFormHandler SetModalFormHandler(TModalFormHandler NewHandler) {
  return std::exchange(FormHandler(), std::move(NewHandler));
}

void ShowModalForm(QWidget& Form, const std::function<void()>& Closed) {
  QPointer<QWidget> form(&Form);
  Form.setWindowModality(Qt::ApplicationModal);
  if (FormHandler()) {
    TModalFormHandler h = FormHandler();
    THideWatch watch(Form, Closed, nullptr);
    Form.show();
    h(Form);
    if (form && form->isVisible()) form->close();
    return;
  }
  QEventLoop loop;
  THideWatch watch(Form, Closed, &loop);
  QObject::connect(&Form, &QObject::destroyed, &loop, &QEventLoop::quit);
  Form.show();
  if (form && form->isVisible()) loop.exec();
}

}  // namespace kalvo
