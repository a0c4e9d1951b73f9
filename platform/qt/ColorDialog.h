// The one place the code asks the user for a colour. Programs show the Qt colour dialog; tests
// install an answering handler.
#pragma once

#include <QColor>
#include <functional>

namespace kalvo {

/// Answers with true and the colour chosen in Color, or false (Color as it was) when cancelled.
using TColorDialogHandler = std::function<bool(QColor& Color)>;

/// Replaces the handler; empty restores the Qt dialog. Returns the previous one.
TColorDialogHandler SetColorDialogHandler(TColorDialogHandler Handler);
/// Asks through the current handler, starting from Color; true and the choice in Color when
/// confirmed, false and Color unchanged when cancelled.
bool ChooseColor(QColor& Color);

}  // namespace kalvo
