// The one place the code runs a dialog modally. Programs run the dialog's own modal loop; tests
// install a handler that works the dialog's controls and closes it (a bare exec() would wait for
// a user forever).
#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace kalvo {

/// Works a dialog that is shown: clicks, types, and closes it (accept, reject or close).
using TModalHandler = std::function<void(QDialog& Dialog)>;

/// Replaces the handler; empty restores the modal loop. Returns the previous one.
TModalHandler SetModalHandler(TModalHandler Handler);
/// Shows Dialog modally until it closes and returns its result (QDialog::Accepted or Rejected).
/// With a handler installed: the dialog is shown, the handler runs, and a dialog still open
/// afterwards is rejected.
int ShowModal(QDialog& Dialog);

/// Works a window shown modally that is not a dialog (an editor form): clicks, types, and
/// closes it.
using TModalFormHandler = std::function<void(QWidget& Form)>;

/// Replaces the handler of modal windows; empty restores the modal loop. Returns the previous one.
TModalFormHandler SetModalFormHandler(TModalFormHandler Handler);
/// Shows the window Form modally and returns once it is closed (hidden) or destroyed; Closed runs
/// whenever it is hidden, while it still exists. With a handler installed: the window is shown, the
/// handler runs, and a window still open afterwards is closed (as its close box does).
void ShowModalForm(QWidget& Form, const std::function<void()>& Closed = {});

}  // namespace kalvo
