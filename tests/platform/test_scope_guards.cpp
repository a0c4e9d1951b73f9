// The scope guards run their cleanup exactly once on every way out of a scope, let a failing
// cleanup raise on a normal exit and report the first failure when both the block and the
// cleanup fail.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/rtl/ScopeGuards.h"

namespace kalvo {
namespace {

/// Counts BeginUpdate and EndUpdate; EndUpdate raises when asked to (a change handler that fails).
struct TUpdateCounter {
  int Begun = 0;
  int Ended = 0;
  bool EndRaises = false;
  void BeginUpdate() { ++Begun; }
  void EndUpdate() {
    ++Ended;
    if (EndRaises) throw std::runtime_error("end");
  }
};

struct TExitCase {
  bool BlockRaises;
  bool CleanupRaises;
  const char* Arrives;  // the message that leaves the scope, "" for none
};

constexpr TExitCase kExitCases[] = {
    {false, false, ""},
    {true, false, "block"},
    {false, true, "end"},
    {true, true, "block"},  // the block's failure is the first one
};

/// Runs Block and returns the message of what it raised, "" when nothing.
template <class F> std::string Raised(F&& Block) {
  try {
    Block();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST(ScopeGuards, UpdateGuardEndsTheUpdateOnceOnEveryExit) {
  for (const TExitCase& c : kExitCases) {
    TUpdateCounter target;
    target.EndRaises = c.CleanupRaises;
    const std::string arrived = Raised([&] {
      const TUpdateGuard update(target);
      EXPECT_EQ(target.Begun, 1);
      EXPECT_EQ(target.Ended, 0);
      if (c.BlockRaises) throw std::runtime_error("block");
    });
    EXPECT_EQ(arrived, c.Arrives) << c.BlockRaises << c.CleanupRaises;
    EXPECT_EQ(target.Ended, 1) << c.BlockRaises << c.CleanupRaises;
  }
}

TEST(ScopeGuards, ScopeExitRunsOnceOnEveryExit) {
  for (const TExitCase& c : kExitCases) {
    int runs = 0;
    const std::string arrived = Raised([&] {
      const TScopeExit cleanup([&] {
        ++runs;
        if (c.CleanupRaises) throw std::runtime_error("end");
      });
      if (c.BlockRaises) throw std::runtime_error("block");
    });
    EXPECT_EQ(arrived, c.Arrives) << c.BlockRaises << c.CleanupRaises;
    EXPECT_EQ(runs, 1) << c.BlockRaises << c.CleanupRaises;
  }
  int runs = 0;
  {
    const TScopeExit cleanup([&]() noexcept { ++runs; });
    static_assert(noexcept(cleanup.~TScopeExit()));
  }
  EXPECT_EQ(runs, 1);
}

TEST(ScopeGuards, RestoreGuardPutsTheValueBack) {
  for (const bool raises : {false, true}) {
    std::string path = "Owner.";
    const std::string arrived = Raised([&] {
      const TRestoreGuard<std::string> keep(path, path + "Sub.");
      EXPECT_EQ(path, "Owner.Sub.");
      path += "Deeper.";
      if (raises) throw std::runtime_error("block");
    });
    EXPECT_EQ(arrived, raises ? "block" : "");
    EXPECT_EQ(path, "Owner.");
  }
  int depth = 3;
  {
    const TRestoreGuard<int> keep(depth);
    depth = 7;
  }
  EXPECT_EQ(depth, 3);
}

}  // namespace
}  // namespace kalvo
