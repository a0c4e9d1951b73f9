// Scope guards: cleanup that must run however a block is left, written once at the top of the
// block instead of on the normal path and again in a catch-all handler.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace kalvo {

/// Runs Cleanup as a guard leaves its scope. A cleanup that raises on a normal exit raises on; one
/// that raises while another exception unwinds is dropped, so that the first failure is reported.
template <class F> void RunGuardCleanup(int UncaughtAtEntry, F& Cleanup) noexcept(false) {
  if (std::uncaught_exceptions() <= UncaughtAtEntry) {
    Cleanup();
    return;
  }
  try {
    Cleanup();
  } catch (...) {
  }
}

/// Runs a callable when the scope ends, by return or by exception. A noexcept callable runs
/// directly (no unwinding check: the guard costs nothing on a lock's fast path).
template <class F> class TScopeExit {
  static constexpr bool kNoThrow = std::is_nothrow_invocable_v<F&>;

public:
  explicit TScopeExit(F Cleanup) : FCleanup(std::move(Cleanup)) {}
  ~TScopeExit() noexcept(kNoThrow) {
    if constexpr (kNoThrow)
      FCleanup();
    else
      RunGuardCleanup(FUncaught, FCleanup);
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  F FCleanup;
  int FUncaught = kNoThrow ? 0 : std::uncaught_exceptions();
};

/// BeginUpdate on construction, the matching EndUpdate when the scope ends (EndUpdate's change
/// notification may raise on a normal exit).
template <class T> class TUpdateGuard {
public:
  explicit TUpdateGuard(T& Target) : FTarget(Target) { Target.BeginUpdate(); }
  ~TUpdateGuard() noexcept(false) {
    auto end = [this] { FTarget.EndUpdate(); };
    RunGuardCleanup(FUncaught, end);
  }
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
  T& FTarget;
  int FUncaught = std::uncaught_exceptions();
};

/// Keeps a variable's value and puts it back when the scope ends; the second constructor also
/// sets the value the scope works with.
template <class T> class TRestoreGuard {
public:
  explicit TRestoreGuard(T& Var) : FVar(Var), FSaved(Var) {}
  TRestoreGuard(T& Var, T Value) : FVar(Var), FSaved(std::exchange(Var, std::move(Value))) {}
  ~TRestoreGuard() { FVar = std::move(FSaved); }
  TRestoreGuard(const TRestoreGuard&) = delete;
  TRestoreGuard& operator=(const TRestoreGuard&) = delete;

private:
  T& FVar;
  T FSaved;
};

}  // namespace kalvo
