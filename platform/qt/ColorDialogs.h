// The one place the code asks the user for a colour. Programs show the Qt colour dialog; tests
// install an answering handler.
#pragma once

#include <functional>

#include <QColor>

namespace kalvo {

/// Answers with true and the chosen colour in Color (which holds the proposal on entry), or
/// false when cancelled.
using TColorDialogHandler = std::function<bool(QColor& Color)>;

/// Replaces the handler; empty restores the Qt dialog. Returns the previous one.
TColorDialogHandler SetColorDialogHandler(TColorDialogHandler Handler);
/// Asks through the current handler with Color proposed; true and the choice in Color when
/// confirmed.
bool PickColor(QColor& Color);

}  // namespace kalvo
