// Pumps the main-thread message queue from the Qt event loop: every post schedules one queued
// call of ProcessMessages on the thread of the application object.
#pragma once

namespace kalvo {

/// Installs the pump; needs a QCoreApplication (or QApplication). Safe to call again.
void InstallQtMessagePump();
/// Removes the pump; queued messages then wait for a manual ProcessMessages.
void RemoveQtMessagePump();

}  // namespace kalvo
