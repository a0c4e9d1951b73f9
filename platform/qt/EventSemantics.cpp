#include "platform/qt/EventSemantics.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <memory>
#include <QLineEdit>

namespace kalvo {

namespace {

// Calls its handler on focus-out of the watched widget; owned by that widget.
class TExitFilter : public QObject {
public:
  TExitFilter(QWidget* Control, std::function<void()> Handler) : QObject(Control), FHandler(std::move(Handler)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::FocusOut && FHandler) FHandler();
    return QObject::eventFilter(Watched, Event);
  }

private:
  std::function<void()> FHandler;
};

// Calls its handler on Return or Enter in the watched widget and swallows the key.
class TEnterFilter : public QObject {
public:
  TEnterFilter(QWidget* Control, std::function<void()> Handler) : QObject(Control), FHandler(std::move(Handler)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(Event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (FHandler) FHandler();
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

private:
  std::function<void()> FHandler;
};

}  // namespace

void BindClick(QAbstractButton* Control, std::function<void()> Handler) {
  // toggled fires for code and user alike; clicked would miss setChecked.
  QObject::connect(Control, &QAbstractButton::toggled, Control, [h = std::move(Handler)](bool) { h(); });
}

void BindChange(QComboBox* Control, std::function<void()> Handler) {
  // activated fires on the user's choice only; currentIndexChanged would also fire for code.
  QObject::connect(Control, &QComboBox::activated, Control, [h = std::move(Handler)](int) { h(); });
}

void BindChange(QLineEdit* Control, std::function<void()> Handler) {
  QObject::connect(Control, &QLineEdit::textChanged, Control, [h = std::move(Handler)](const QString&) { h(); });
}

void BindExit(QWidget* Control, std::function<void()> Handler) {
  Control->installEventFilter(new TExitFilter(Control, std::move(Handler)));
}

void BindEnter(QWidget* Control, std::function<void()> Handler) {
  Control->installEventFilter(new TEnterFilter(Control, std::move(Handler)));
}

void BindCommit(QLineEdit* Control, std::function<void()> Handler) {
  auto handler = std::make_shared<std::function<void()>>(std::move(Handler));
  // Typing sets the modified flag before the change is reported; setText clears it.
  QObject::connect(Control, &QLineEdit::textChanged, Control, [Control, handler](const QString&) {
    if (!Control->isModified()) (*handler)();
  });
  auto typed = [Control, handler] {
    if (!Control->isModified()) return;
    Control->setModified(false);
    (*handler)();
  };
  BindEnter(Control, typed);
  BindExit(Control, typed);
}

}  // namespace kalvo
