// The crash reporter: unhandled exceptions in the event loop, std::terminate and fatal signals
// (segmentation fault, bus error, arithmetic fault, illegal instruction, abort) write a report
// with a backtrace into the program's data folder and tell the user where it is; the program
// then ends with a failure status.
#pragma once

#include <QApplication>
#include <string>
#include <vector>

namespace kalvo {

/// Installs the handlers; ProgramTitle heads every report. The report's name is fixed now
/// ("crash-<date>-<time>-<pid>.txt" in ReportFolder, the data folder when empty), so that the
/// signal handler has nothing to allocate.
void InstallCrashHandler(const std::string& ProgramTitle, const std::string& ReportFolder = "");
/// The file a crash of this run writes; empty before InstallCrashHandler.
std::string CrashReportFileName();
/// The reports ("crash-*.txt") in Folder written since the last call for Folder, newest first; the
/// time of each call is kept as the time of the file "crash-reports-seen" in Folder. A program
/// calls it at start to tell the user about a crash whose message went to a terminal.
std::vector<std::string> TakeNewCrashReports(const std::string& Folder);
/// Writes the report of the exception being handled (call inside a catch block), tells the user
/// through the message service and ends the process with status 70.
[[noreturn]] void ReportUnhandledException(const char* Where);

/// The application object of the programs: an exception that escapes an event handler reaches
/// the crash reporter instead of unwinding through the event loop.
class TKalApplication : public QApplication {
public:
  TKalApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* Receiver, QEvent* Event) override;
};

}  // namespace kalvo
