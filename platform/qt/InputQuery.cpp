/*
 * Asks for a line of text through the installed handler, or through the Qt dialog while none is
 * installed.
 */
#include "platform/qt/InputQuery.h"

#include <QApplication>
#include <QInputDialog>
#include <utility>

namespace kalvo {

namespace {
TInputHandler& Handler() {
  static TInputHandler h;
  return h;
}

bool QtInput(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;  // nobody to ask
  bool ok = false;
  const QString s = QInputDialog::getText(nullptr, QString::fromStdString(Caption), QString::fromStdString(Prompt),
                                          QLineEdit::Normal, QString::fromStdString(Value), &ok);
  // A cancelled getText returns an empty string, so Value is written only after a confirmation and
  // otherwise keeps the proposal.
  if (ok) Value = s.toStdString();
  return ok;
}
}  // namespace

TInputHandler SetInputHandler(TInputHandler NewHandler) { return std::exchange(Handler(), std::move(NewHandler)); }

bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
  return Handler() ? Handler()(Caption, Prompt, Value) : QtInput(Caption, Prompt, Value);
}

std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default) {
  std::string v = Default;
  // Returns Default rather than v on a cancel, because a handler may have changed v before
  // answering false.
  return InputQuery(Caption, Prompt, v) ? v : Default;
}

}  // namespace kalvo
