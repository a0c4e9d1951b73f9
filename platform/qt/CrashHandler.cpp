/*
 * Writes a crash report with a backtrace when a fatal signal, std::terminate or an exception
 * escaping a Qt event handler ends the program, and finds reports that are new since the last
 * look. InstallCrashHandler must run first: it fills the fixed path and title buffers that the
 * reporting code only reads. Signals arrive in OnFatalSignal, exceptions in WriteExceptionReport,
 * and both build the file through BeginReport and PutBacktrace.
 */
#include "platform/qt/CrashHandler.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

#include "platform/qt/MessageService.h"
#include "platform/qt/UserFolders.h"

namespace kalvo {

namespace {

// Everything the signal handler needs is prepared at installation: it may only call functions
// that are safe in a signal handler (open, write, close, backtrace after a first warm-up call).
char ReportPath[4096] = "";
char Title[256] = "";
// Set as soon as a report begins. A fatal signal that arrives later then skips its own report,
// which would truncate the one already started.
volatile sig_atomic_t Reporting = 0;
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// Static, because the kernel goes on using this memory after InstallCrashHandler has returned.
alignas(16) char AltStack[64 * 1024];

void Put(int fd, const char* s) {
  size_t n = std::strlen(s);
  while (n > 0) {
    // write may take only part of the text, so the loop goes on behind the bytes taken; an error
    // ends it quietly.
    ssize_t w = write(fd, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

void PutBacktrace(int fd) {
  void* frames[128];
  const int n = backtrace(frames, 128);
  Put(fd, "\nBacktrace:\n");
  // Writes straight to the descriptor. backtrace_symbols would call malloc, which may hang or fail
  // when the crash happened inside the heap.
  backtrace_symbols_fd(frames, n, fd);
}

/// Opens the report, writes its head, What and Detail; returns the descriptor (-1 when it cannot).
int BeginReport(const char* What, const char* Detail = "") {
  int fd = open(ReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  Put(fd, Title);
  Put(fd, " crash report\n\n");
  Put(fd, What);
  Put(fd, Detail);
  Put(fd, "\n");
  return fd;
}

void TellOnStderr() {
  Put(2, Title);
  Put(2, " has stopped after a fatal error. A report was written to ");
  Put(2, ReportPath);
  Put(2, "\n");
}

void OnFatalSignal(int Sig) {
  if (!Reporting) {
    Reporting = 1;
    const char* name = Sig == SIGSEGV ? "SIGSEGV (invalid memory access)"
                       : Sig == SIGBUS ? "SIGBUS (bus error)"
                       : Sig == SIGFPE ? "SIGFPE (arithmetic fault)"
                       : Sig == SIGILL ? "SIGILL (illegal instruction)"
                                       : "SIGABRT (abort)";
    int fd = BeginReport("Fatal signal: ", name);
    if (fd >= 0) {
      PutBacktrace(fd);
      close(fd);
    }
    TellOnStderr();
  }
  // The default action ends the process with the signal, as the shell and tests expect.
  signal(Sig, SIG_DFL);
  // The signal is blocked while its handler runs, so this one stays pending and takes the default
  // action once the handler returns.
  raise(Sig);
}

/// Type and message of the exception being handled; empty type when there is none.
std::string DescribeCurrentException() {
  std::type_info* t = abi::__cxa_current_exception_type();
  // A bare throw with no exception being handled would call std::terminate, so this case must
  // leave before the rethrow below.
  if (!t) return "no exception";
  int status = 0;
  char* demangled = abi::__cxa_demangle(t->name(), nullptr, nullptr, &status);
  std::string text = "Exception " + std::string(status == 0 && demangled ? demangled : t->name());
  // __cxa_demangle returns memory from malloc; after a failure the pointer is null, which free
  // accepts.
  std::free(demangled);
  try {
    // Rethrowing gives typed access to the current exception; both catch clauses keep it inside
    // this function, and one not derived from std::exception is reported by type alone.
    throw;
  } catch (const std::exception& e) {
    text += ": " + std::string(e.what());
  } catch (...) {
  }
  return text;
}

void WriteExceptionReport(const std::string& What) {
  Reporting = 1;
  int fd = BeginReport(What.c_str());
  if (fd >= 0) {
    PutBacktrace(fd);
    close(fd);
  }
}

void OnTerminate() {
  WriteExceptionReport("std::terminate: " + DescribeCurrentException());
  TellOnStderr();
  signal(SIGABRT, SIG_DFL);
  std::abort();
}

}  // namespace

void InstallCrashHandler(const std::string& ProgramTitle, const std::string& ReportFolder) {
  std::string folder = ReportFolder.empty() ? GetUserDataFolder() : ReportFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  char stamp[64];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // The pid keeps apart the reports of two programs started within the same second.
  const std::string path = folder + "crash-" + stamp + "-" + std::to_string(getpid()) + ".txt";
  std::snprintf(ReportPath, sizeof ReportPath, "%s", path.c_str());
  std::snprintf(Title, sizeof Title, "%s", ProgramTitle.c_str());
  Reporting = 0;

  void* warm[2];
  backtrace(warm, 2);  // loads the unwinder now, not inside a signal handler

  stack_t ss{};
  ss.ss_sp = AltStack;
  ss.ss_size = sizeof AltStack;
  sigaltstack(&ss, nullptr);  // a stack overflow still gets its report
  struct sigaction sa {};
  sa.sa_handler = OnFatalSignal;
  // Without SA_ONSTACK the handler would run on the normal stack, which has no room left after an
  // overflow.
  sa.sa_flags = SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int s : FatalSignals) sigaction(s, &sa, nullptr);
  std::set_terminate(OnTerminate);
}

std::string CrashReportFileName() { return ReportPath; }

std::vector<std::string> TakeNewCrashReports(const std::string& Folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path stamp = fs::path(Folder) / "crash-reports-seen";
  const bool seenBefore = fs::exists(stamp, ec);
  // Without a stamp file the smallest possible time is used, so the reports already in the folder
  // count as new.
  const fs::file_time_type seen = seenBefore ? fs::last_write_time(stamp, ec) : fs::file_time_type::min();
  std::vector<std::pair<fs::file_time_type, std::string>> found;
  for (const auto& e : fs::directory_iterator(Folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("crash-", 0) != 0 || e.path().extension() != ".txt") continue;
    const auto t = e.last_write_time(ec);
    if (!ec && t > seen) found.emplace_back(t, e.path().string());
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  // A first look leaves a stamp even when it finds nothing, so later reports have a time to
  // compare with. Later looks that find nothing keep the old stamp, which still selects the same
  // reports.
  if (!found.empty() || !seenBefore) {
    std::ofstream touch(stamp);  // creates or truncates; the write time is now
    touch.close();
    fs::last_write_time(stamp, fs::file_time_type::clock::now(), ec);
  }
  std::vector<std::string> paths;
  for (auto& f : found) paths.push_back(std::move(f.second));
  return paths;
}

void ReportUnhandledException(const char* Where) {
  WriteExceptionReport(std::string("Unhandled ") + DescribeCurrentException() + "\nWhere: " + Where);
  TellOnStderr();
  // The box comes last because it waits for the user; the report and the line on stderr are out by
  // then.
  MessageDlg(std::string(Title) + " has stopped after an unexpected error:\n\n" + DescribeCurrentException() +
                 "\n\nA report was written to " + ReportPath,
             mtError, mbOK);
  // _Exit runs no static destructors or atexit functions, which might fail in the state the error
  // left behind.
  std::_Exit(70);
}

bool TKalApplication::notify(QObject* Receiver, QEvent* Event) {
  try {
    return QApplication::notify(Receiver, Event);
  } catch (...) {
    // Does not return, so this path needs no result for notify.
    ReportUnhandledException("event handler");
  }
}

}  // namespace kalvo
