// The one place the programs hand a document to the desktop's viewer (the user guide). Programs
// open it through the desktop; tests install a handler that records the request instead.
#pragma once

#include <functional>
#include <string>

namespace kalvo {

/// Opens the file FileName; true when the viewer was asked successfully.
using TDocumentOpener = std::function<bool(const std::string& FileName)>;

/// Replaces the opener; empty restores the desktop's. Returns the previous one.
TDocumentOpener SetDocumentOpener(TDocumentOpener Opener);
/// Opens FileName through the current opener (the desktop's viewer for its type).
bool OpenDocument(const std::string& FileName);

}  // namespace kalvo
