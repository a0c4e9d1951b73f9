// The view table and the action ids: every view has its own action of the views' check group,
// the action ids name the actions the main form makes, and the columns agree with each other.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "analyzer/main/MainActions.h"
#include "analyzer/main/ViewModes.h"

namespace kalvo {
namespace {

const TActionSpec* SpecOf(TActionId Id) {
  for (const TActionSpec& s : MainActionSpecs())
    if (s.Id == Id) return &s;
  return nullptr;
}

TEST(ViewModes, EachViewHasItsOwnActionInTheViewsCheckGroup) {
  std::set<TActionId> actions;
  std::set<int> numbers;
  for (const TViewModeSpec& v : ViewModeSpecs()) {
    SCOPED_TRACE(v.Name());
    EXPECT_FALSE(v.Name().empty()) << int(v.Mode);
    EXPECT_TRUE(numbers.insert(v.Mode).second) << "a number twice";
    EXPECT_TRUE(actions.insert(v.Action).second) << "an action twice";
    EXPECT_EQ(FindViewMode(v.Mode), &v);
    EXPECT_EQ(FindViewModeByAction(v.Action), &v);
    const TActionSpec* a = SpecOf(v.Action);
    ASSERT_NE(a, nullptr) << ActionName(v.Action);
    EXPECT_EQ(a->Group, 5) << ActionName(v.Action);
    EXPECT_STREQ(a->Caption, v.ActionCaption);
    EXPECT_EQ(a->Visible, v.ActionVisible);
  }
  EXPECT_EQ(FindViewMode(8), nullptr) << "an unused number";
  EXPECT_EQ(FindViewModeByAction(TActionId::OpenFileAction), nullptr);
}

TEST(ViewModes, ColumnsAgree) {
  for (const TViewModeSpec& v : ViewModeSpecs()) {
    SCOPED_TRACE(v.Name());
    // The spectrogram form's views are fed by the spectrogram holder and hide the series actions.
    EXPECT_EQ(IsSpectrogramView(v.Mode), v.Form == vcSpectrogram);
    EXPECT_EQ(v.Feed == vfSpectrogram, v.Form == vcSpectrogram);
    EXPECT_EQ(v.Series == vsHidden, v.Form == vcSpectrogram);
    // "Compute..." runs something exactly where the view may enable it.
    if (v.Compute == vcpDisable) {
      EXPECT_EQ(v.ComputeRun, crNone);
    }
    if (v.Compute == vcpEnable || v.Compute == vcpAlways) {
      EXPECT_NE(v.ComputeRun, crNone);
    }
    // A lower chart only beside an upper one.
    if (v.LowerChart >= 0) {
      EXPECT_GE(v.UpperChart, 0);
    }
  }
}

TEST(MainActionIds, NameTheActionsOnceEach) {
  std::set<std::string> names;
  std::set<TActionId> ids;
  for (const TActionSpec& s : MainActionSpecs()) {
    EXPECT_TRUE(ids.insert(s.Id).second) << ActionName(s.Id);
    EXPECT_TRUE(names.insert(ActionName(s.Id)).second) << ActionName(s.Id);
  }
  EXPECT_EQ(int(ids.size()), kMainActionCount) << "every id has its row";
  EXPECT_STREQ(ActionName(TActionId::OpenFileAction), "OpenFileAction");
  EXPECT_STREQ(ActionName(TActionId::FileEnvelopeDetectorAction), "FileEnvelopeDetectorAction");
}

}  // namespace
}  // namespace kalvo
