#include "platform/qt/QtMessagePump.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/rtl/MessageQueue.h"
#include "platform/rtl/SysUtils.h"

namespace kalvo {

void InstallQtMessagePump() {
  if (!QCoreApplication::instance()) throw Exception("InstallQtMessagePump: no application object");
  TMessageQueue::SetPump([] {
    // Called on the posting thread; the queued invocation runs on the application's thread.
    // An extra call after the queue has drained delivers nothing, so no wake is ever lost.
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [] { TMessageQueue::ProcessMessages(); }, Qt::QueuedConnection);
  });
}

void RemoveQtMessagePump() { TMessageQueue::SetPump(nullptr); }

}  // namespace kalvo
