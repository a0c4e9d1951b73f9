// One-line notices for the user that need no answer (a cache file ignored, a setting reset). The
// programs route them to their message service; until one is installed they go to stderr.
#pragma once

#include <functional>
#include <string>

namespace kalvo {

/// Receives one notice line; called on the thread that posts it.
using TNoticeHandler = std::function<void(const std::string& Line)>;

/// Sends one line to the installed handler.
void PostNotice(const std::string& Line);
/// Installs Handler (empty: back to stderr) and returns the previous one.
TNoticeHandler SetNoticeHandler(TNoticeHandler Handler);

}  // namespace kalvo
