// Message boxes as the programs show them, real Qt boxes in their own modal loop, answered from
// inside that loop: a test sees what the user sees when a box opens, windows kept on top over it
// included.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/qt/MessageService.h"

namespace kalvo::test {

class TAnsweredMessageBoxes {
public:
  /// One box as it opened.
  struct TSeen {
    std::string Text;
    /// Object names of the other visible windows that stay on top (and so cover the box).
    std::vector<std::string> KeptOnTop;
  };

  /// From now on messages open as Qt boxes; each is answered with its first button (OK when it
  /// has one) as soon as its loop runs.
  TAnsweredMessageBoxes() : FOld(SetMessageHandler({})) {
    QObject::connect(&FTimer, &QTimer::timeout, [this] { AnswerOpenBox(); });
    FTimer.start(5);
  }
  ~TAnsweredMessageBoxes() { SetMessageHandler(FOld); }
  TAnsweredMessageBoxes(const TAnsweredMessageBoxes&) = delete;
  TAnsweredMessageBoxes& operator=(const TAnsweredMessageBoxes&) = delete;

  std::vector<TSeen> Seen;

private:
  void AnswerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->buttons().isEmpty()) return;
    TSeen seen{box->text().toStdString(), {}};
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != box && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        seen.KeptOnTop.push_back(w->objectName().toStdString());
    Seen.push_back(seen);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    (ok ? ok : box->buttons().front())->click();
  }

  TMessageHandler FOld;
  QTimer FTimer;
};

}  // namespace kalvo::test
