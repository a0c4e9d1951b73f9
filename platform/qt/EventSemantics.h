// Binds form handlers to Qt widgets so that they fire when the forms expect them to:
// - a check box's click handler fires whenever its state changes, also when code sets it;
// - a combo box's change handler fires only when the user picks an item, never when code sets it;
// - an edit's change handler fires on every change of its text, typed or set by code;
// - an exit handler fires when a control loses the keyboard focus;
// - an Enter handler fires when Enter or Return is pressed in a control.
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
/// Enter handler: fires when Enter (or Return) is pressed while Control has the keyboard focus;
/// the key goes on to the control.
void BindEnter(QWidget* Control, std::function<void()> Handler);

}  // namespace kalvo
