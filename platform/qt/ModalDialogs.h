// The one place the code runs a dialog modally. Programs run the dialog's own modal loop; tests
// install a handler that works the dialog's controls and closes it (a bare exec() would wait for
// a user forever).
#pragma once

#include <functional>

class QDialog;

namespace kalvo {

/// Works a dialog that is shown: clicks, types, and closes it (accept, reject or close).
using TModalHandler = std::function<void(QDialog& Dialog)>;

/// Replaces the handler; empty restores the modal loop. Returns the previous one.
TModalHandler SetModalHandler(TModalHandler Handler);
/// Shows Dialog modally until it closes and returns its result (QDialog::Accepted or Rejected).
/// With a handler installed: the dialog is shown, the handler runs, and a dialog still open
/// afterwards is rejected.
int ShowModal(QDialog& Dialog);

}  // namespace kalvo
