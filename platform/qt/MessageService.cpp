/*
 * Shows message boxes and returns the user's choice. The public calls pack their arguments into a
 * TMessageRequest for Ask, which passes it to the installed handler or to ShowQtMessageBox.
 * HandlerLock guards access to the shared handler.
 */
#include "platform/qt/MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <mutex>
#include <utility>

namespace kalvo {

namespace {

TModalResult ShowQtMessageBox(const TMessageRequest& r) {
  // Without a GUI application there is nobody to answer: the first offered button is taken.
  QMessageBox::Icon icon = r.DlgType == mtWarning       ? QMessageBox::Warning
                           : r.DlgType == mtError        ? QMessageBox::Critical
                           : r.DlgType == mtInformation  ? QMessageBox::Information
                           : r.DlgType == mtConfirmation ? QMessageBox::Question
                                                         : QMessageBox::NoIcon;
  // The order decides the answer given without a GUI: mbCancel | mbOK gives mrOk, since the mbOK
  // entry comes first.
  static const std::pair<TMsgDlgBtn, std::pair<QMessageBox::StandardButton, TModalResult>> map[] = {
      {mbYes, {QMessageBox::Yes, mrYes}},       {mbNo, {QMessageBox::No, mrNo}},
      {mbOK, {QMessageBox::Ok, mrOk}},          {mbCancel, {QMessageBox::Cancel, mrCancel}},
      {mbAbort, {QMessageBox::Abort, mrAbort}}, {mbRetry, {QMessageBox::Retry, mrRetry}},
      {mbIgnore, {QMessageBox::Ignore, mrIgnore}}};
  QMessageBox::StandardButtons buttons;
  // Stays mrNone when the request has none of the listed button bits, and is then the answer
  // without a GUI.
  TModalResult first = mrNone;
  for (const auto& [bit, qb] : map)
    if (r.Buttons & bit) {
      buttons |= qb.first;
      if (first == mrNone) first = qb.second;
    }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return first;
  QString caption = r.Caption.empty() ? QApplication::applicationName() : QString::fromStdString(r.Caption);
  QMessageBox box(icon, caption, QString::fromStdString(r.Text), buttons);
  int pressed = box.exec();
  for (const auto& [bit, qb] : map)
    if (pressed == qb.first) return qb.second;
  return mrCancel;  // closed without a button
}

std::mutex HandlerLock;
TMessageHandler& Handler() {
  static TMessageHandler h;
  return h;
}

TModalResult Ask(const TMessageRequest& r) {
  TMessageHandler h;
  {
    std::lock_guard<std::mutex> g(HandlerLock);
    // Copied under the lock but called after its release. The handler may then show a message or
    // install another handler without deadlock, and a replacement by another thread does not
    // destroy the one still running.
    h = Handler();
  }
  return h ? h(r) : ShowQtMessageBox(r);
}

}  // namespace

TMessageHandler SetMessageHandler(TMessageHandler NewHandler) {
  std::lock_guard<std::mutex> g(HandlerLock);
  return std::exchange(Handler(), std::move(NewHandler));
}

TModalResult MessageDlg(const std::string& Text, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  return Ask({"", Text, DlgType, Buttons});
}

TModalResult MessageBox(const std::string& Text, const std::string& Caption, TMsgDlgType DlgType,
                        TMsgDlgButtons Buttons) {
  return Ask({Caption, Text, DlgType, Buttons});
}

void ShowMessage(const std::string& Text) { Ask({"", Text, mtInformation, mbOK}); }

}  // namespace kalvo
