// Errors raised by form handlers end here: Qt's event loop must not see an exception, so every
// handler runs guarded and an error is shown through the message service, as the message loop of
// a desktop program shows an error nobody caught.
#pragma once

#include <exception>
#include <functional>

namespace kalvo {

/// Shows the error's text as an error message box.
void ShowException(const std::exception& E);
/// Runs Handler; an exception it raises is shown by ShowException and goes no further.
void RunGuarded(const std::function<void()>& Handler);

}  // namespace kalvo
