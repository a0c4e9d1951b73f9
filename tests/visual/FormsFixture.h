// Shared pieces of the form and control tests: the application object, a counter of warning
// beeps, a recorder that answers message boxes, and a settings store in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "platform/qt/Beep.h"
#include "platform/qt/MessageService.h"
#include "platform/qt/ModalDialogs.h"
#include "platform/qt/Settings.h"
#include "tests/platform/qt/QtTestApp.h"

namespace kalvo::test {

/// The program's application object, whoever made it.
inline QApplication& FormsApp() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  return QtApp();
}

/// Works every window shown modally (an editor form opened by its dialog's Execute) with Answer
/// while it lives; a window Answer leaves open is closed as by its close box.
class TModalFormAnswer {
public:
  explicit TModalFormAnswer(TModalFormHandler Answer) : FOld(SetModalFormHandler(std::move(Answer))) {}
  ~TModalFormAnswer() { SetModalFormHandler(FOld); }

private:
  TModalFormHandler FOld;
};

/// The named child control of a form; a missing one fails the test.
template <class W> W* FindControl(QWidget* Form, const char* Name) {
  W* w = Form->findChild<W*>(Name);
  EXPECT_NE(w, nullptr) << Name;
  return w;
}

/// Chooses an item of a form's combo box as the user does (the choice event included).
inline void PickItem(QWidget* Form, const char* Combo, int Index) {
  auto* c = FindControl<QComboBox>(Form, Combo);
  c->setCurrentIndex(Index);
  emit c->activated(Index);
}

/// Replaces the text of a form's line edit by typing Text as the user does.
inline void TypeInto(QWidget* Form, const char* Edit, const char* Text) {
  auto* e = FindControl<QLineEdit>(Form, Edit);
  e->selectAll();
  QTest::keyClicks(e, Text);
}

/// Presses Enter in a form's control.
inline void PressEnter(QWidget* Form, const char* Name) { QTest::keyClick(FindControl<QWidget>(Form, Name), Qt::Key_Return); }

/// The keyboard focus leaves a form's control.
inline void LeaveControl(QWidget* Form, const char* Name) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(FindControl<QWidget>(Form, Name), &out);
}

/// Lays the shown windows out as they stand now, without waiting for time to pass: the posted
/// layout requests are delivered until a round delivers none, as one layout may ask for the
/// next. Delivers nothing else: a worker's notice stays queued.
inline void SettleLayouts() {
  struct TCounter : QObject {
    int Count = 0;
    bool eventFilter(QObject*, QEvent* E) override {
      if (E->type() == QEvent::LayoutRequest) ++Count;
      return false;
    }
  } delivered;
  QCoreApplication::instance()->installEventFilter(&delivered);
  for (int round = 0; round < 1000; ++round) {  // a layout loop would be a fault: stop there
    delivered.Count = 0;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (delivered.Count == 0) break;
  }
  QCoreApplication::instance()->removeEventFilter(&delivered);
}

/// Counts beeps while it lives.
class TBeepCounter {
public:
  TBeepCounter() : FOld(SetBeepHandler([this] { ++Count; })) {}
  ~TBeepCounter() { SetBeepHandler(FOld); }
  int Count = 0;

private:
  TBeepHandler FOld;
};

/// Answers every message box with Answer and keeps the requests.
class TMessageRecorder {
public:
  TMessageRecorder()
      : FOld(SetMessageHandler([this](const TMessageRequest& r) {
          Requests.push_back(r);
          return Answer;
        })) {}
  ~TMessageRecorder() { SetMessageHandler(FOld); }
  std::vector<TMessageRequest> Requests;
  TModalResult Answer = mrOk;

private:
  TMessageHandler FOld;
};

/// Every settings store of the process lives in a temporary folder while this lives.
class TTempSettings : public TTempFolder {
public:
  TTempSettings() { TRegistryIniFile::SetRootFolder(Path.string()); }
  ~TTempSettings() { TRegistryIniFile::SetRootFolder(""); }
};

/// Test base: application object, beeps counted, message boxes answered, settings kept apart.
class FormsTest : public ::testing::Test {
protected:
  FormsTest() { FormsApp(); }  // before the widgets of derived fixtures
  TBeepCounter Beeps;
  TMessageRecorder Messages;
  TTempSettings Settings;
};

}  // namespace kalvo::test
