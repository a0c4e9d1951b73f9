// Binds form handlers to Qt widgets so that they fire when the forms expect them to:
// - a check box's click handler fires whenever its state changes, also when code sets it;
// - a combo box's change handler fires only when the user picks an item, never when code sets it;
// - an edit's change handler fires on every change of its text, typed or set by code;
// - an exit handler fires when a control loses the keyboard focus;
// - an enter handler fires on the Return or Enter key (which the control then does not see);
// - a commit handler of an edit fires on Enter, on leaving it after typing, and at once when its
//   text is set by code (spin arrows, step editor), never on each typed key.
// Every form binds its controls through these, so the rules are kept in one place.
#pragma once

#include <functional>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QWidget;

namespace kalvo {

/// Click handler of a check box or radio button (fires on every change of its checked state).
void BindClick(QAbstractButton* Control, std::function<void()> Handler);
/// Change handler of a combo box (fires on the user's choice only).
void BindChange(QComboBox* Control, std::function<void()> Handler);
/// Change handler of an edit (fires on every text change).
void BindChange(QLineEdit* Control, std::function<void()> Handler);
/// Exit handler: fires when Control loses the keyboard focus.
void BindExit(QWidget* Control, std::function<void()> Handler);
/// Enter handler: fires on Return or Enter in Control; the key goes no further.
void BindEnter(QWidget* Control, std::function<void()> Handler);
/// Commit handler of an edit: typed text is taken on Enter or when the edit is left; text set by
/// code is taken at once.
void BindCommit(QLineEdit* Control, std::function<void()> Handler);

}  // namespace kalvo
