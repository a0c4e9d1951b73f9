// A holder host that records what a holder tells it, in order, as short lines:
// "start <caption> shown|hidden", "progress <caption> <percent>", "end", "cursor on|off",
// "message|warning <text>".
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analyzer/holders/HolderHost.h"

namespace kalvo::test {

class TRecordingHost : public THolderHost {
public:
  void ProgressStart(const std::string& Caption, bool Show) override {
    Events.push_back("start " + Caption + (Show ? " shown" : " hidden"));
  }
  void Progress(const std::string& Caption, double Percent, bool Show) override {
    Events.push_back("progress " + Caption + " " + std::to_string(std::lround(Percent)));
  }
  void ProgressEnd() override { Events.push_back("end"); }
  void WaitCursor(bool On) override { Events.push_back(On ? "cursor on" : "cursor off"); }
  void Message(const std::string& Text, bool Warning) override {
    Events.push_back((Warning ? "warning " : "message ") + Text);
  }
  /// A whole run captioned Caption: started shown with the wait cursor, progress under the same
  /// caption only, ended with the cursor off.
  void ExpectRun(const std::string& Caption) const {
    ASSERT_GE(Events.size(), 4u);
    EXPECT_EQ(Events[0], "start " + Caption + " 0% shown");
    EXPECT_EQ(Events[1], "cursor on");
    EXPECT_EQ(Events[Events.size() - 2], "end");
    EXPECT_EQ(Events.back(), "cursor off");
    for (const std::string& e : Starting("progress")) EXPECT_EQ(e.rfind("progress " + Caption + " ", 0), 0u) << e;
  }
  /// The events that start with Prefix.
  std::vector<std::string> Starting(const std::string& Prefix) const {
    std::vector<std::string> r;
    for (const std::string& e : Events)
      if (e.rfind(Prefix, 0) == 0) r.push_back(e);
    return r;
  }
  std::vector<std::string> Events;
};

}  // namespace kalvo::test
