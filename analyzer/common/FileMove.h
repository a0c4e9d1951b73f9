// Moving a file to another folder without losing it: a rename where the system allows one, else
// (another file system) a copy that is checked against the original before the original goes.
#pragma once

#include <functional>
#include <string>

namespace kalvo {

/// The two calls a move makes on the file system, each returning 0 or an errno value. Tests
/// replace them to act out the failures the system gives (folders on different file systems, a
/// file that cannot be removed).
struct TFileMoveCalls {
  std::function<int(const std::string& From, const std::string& To)> Rename;
  std::function<int(const std::string& File)> Remove;
};

/// Replaces the calls; empty members stand for the system's own. Returns the previous ones.
TFileMoveCalls SetFileMoveCalls(TFileMoveCalls Calls);

/// What a move did: whether the file now lies at its new place, and what went wrong (empty when
/// nothing did), naming the files.
struct TFileMoveResult {
  bool AtTarget = false;
  std::string Error;
};

/// Moves From to To (another name, usually in another folder). A rename when both lie on one
/// file system; otherwise To is made as a copy under a temporary name beside it, checked byte by
/// byte against From, given From's modification time (so overview files made of From stay valid),
/// renamed to To, and only then From is removed. Nothing is lost on any failure: a file that is
/// not at its new place is still at From, whole; one whose original could not be removed lies
/// at both places. An existing To is never replaced.
TFileMoveResult MoveFileKeepingIt(const std::string& From, const std::string& To);

}  // namespace kalvo
