// Writes through a null pointer; the crash reporter must write a report with a backtrace and the
// process must end with the signal.
#include <QCoreApplication>

#include "platform/qt/CrashHandler.h"

namespace {

// The write must reach the processor: the sanitizers would stop it before the fault.
__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull(volatile int* P) { *P = 1; }

}  // namespace

int main(int argc, char** argv) {
  kalvo::InstallCrashHandler("crash_null_pointer");
  volatile int* p = argc > 100 ? reinterpret_cast<volatile int*>(argv) : nullptr;
  WriteThroughNull(p);
  return 0;
}
