// The short warning sound of refused input. Programs ring the system bell; tests install a
// counting handler.
#pragma once

#include <functional>

namespace kalvo {

using TBeepHandler = std::function<void()>;

/// Sounds the warning beep through the current handler (the Type argument is kept for the call
/// sites' sake; every type gives the same sound).
void MessageBeep(unsigned Type = 0);
/// Replaces the handler; empty restores the system bell. Returns the previous one.
TBeepHandler SetBeepHandler(TBeepHandler Handler);

}  // namespace kalvo
