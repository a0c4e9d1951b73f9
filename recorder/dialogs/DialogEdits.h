// Reading the numeric edits of the recorder's dialogs: a handler takes what the user typed within
// the edit's limits (typed text is not clamped until the edit is left), and a value the edit
// merely shows is not rounded to its digits.
#pragma once

namespace kalvo {

class TKalFloatEdit;

/// The edit's value within its limits (a typed value beyond them is shown clamped, which runs the
/// edit's handler again); Current when the edit shows Current itself or holds no number.
double EditValue(TKalFloatEdit& Edit, double Current);
/// The edit's value within its limits, rounded to an integer; Current as above.
int EditInt(TKalFloatEdit& Edit, int Current);

}  // namespace kalvo
