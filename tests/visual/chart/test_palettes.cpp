// Colour palettes: tables against reference tables, the range rules (follow, peak hold, fixed),
// balance, the setters' side effects and their errors.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "numeric/KalMath.h"
#include "tests/numeric/ConvertFixture.h"
#include "visual/chart/series/Palettes.h"

namespace kalvo::testing {
namespace {

// Each test drives a fresh TColorPalette through its setters, feeds it a data range with
// UpdateRange, then reads back the stored range, the colour table or a colour looked up by value.
// The first compares whole tables with cases loaded from a text file, and the rest use small
// hand-worked ranges. Within a test the order of calls matters, since later checks build on the
// range and colours left by earlier steps.
TEST(Palettes, TablesMatchReference) {
  const auto cases = LoadReferenceCases<TRefField>("palettes.txt");
  for (const char* name : {"two_colour_default", "two_colour_odd_range", "three_colour", "three_colour_low_mid",
                           "rainbow_bottom_to_top", "rainbow_bottom_to_top_shifted", "rainbow_halves",
                           "rainbow_lower_half"}) {
    SCOPED_TRACE(name);
    const TRefCase& ref = CaseNamed(cases, name);
    const auto& p = CaseNamed(ref, "params").Values;
    TColorPalette pal;
    pal.SetPaletteSteps(static_cast<int>(p[0]));
    pal.SetBottomColor(static_cast<TColor>(p[3]));
    pal.SetTopColor(static_cast<TColor>(p[4]));
    // A negative entry means the case has no middle colour. The call is skipped because
    // SetMidColor with a real colour also turns UseMidColor on.
    if (p[5] >= 0) pal.SetMidColor(static_cast<TColor>(p[5]));
    pal.SetColorBalanceMid(static_cast<float>(p[6]));
    // One number packs three switches: 5, for example, is 1 + 4 and sets bottom-to-mid and
    // bottom-to-top but not mid-to-top.
    const int flags = static_cast<int>(p[7]);
    pal.Rainbow()->SetBottomToMid(flags & 1);
    pal.Rainbow()->SetMidToTop(flags & 2);
    pal.Rainbow()->SetBottomToTop(flags & 4);
    // The maximum goes first, while the parameters hold the minimum at index 1 and the maximum at
    // index 2.
    pal.UpdateRange(static_cast<float>(p[2]), static_cast<float>(p[1]));
    const auto& value = CaseNamed(ref, "value").Values;
    const auto& color = CaseNamed(ref, "color").Values;
    // Stops this case on a size mismatch, because the loop indexes the table by the reference's
    // length.
    ASSERT_EQ(pal.Table().size(), value.size());
    for (size_t i = 0; i < value.size(); ++i) {
      const TPaletteEntry& e = pal.Table()[i];
      // The tolerance grows with the value but never drops below 1e-12, so a reference of 0 still
      // passes with a tiny rounding error.
      EXPECT_NEAR(e.Value, value[i], 1e-12 * (1 + std::abs(value[i]))) << i;
      EXPECT_EQ(e.Color, static_cast<TColor>(color[i])) << i;
      // Red is the low byte, so 0x00FF00 splits into R 0, G 255, B 0.
      EXPECT_EQ(e.R | (e.G << 8) | (e.B << 16), e.Color) << i;
    }
  }
}

TEST(Palettes, RangeFollowsHoldsOrStays) {
  TColorPalette pal;
  pal.UpdateRange(10, 0);
  EXPECT_EQ(pal.MinValue(), 0);
  EXPECT_EQ(pal.MaxValue(), 10);
  pal.UpdateRange(3, 2);  // ppsAuto follows
  EXPECT_EQ(pal.MinValue(), 2);
  EXPECT_EQ(pal.MaxValue(), 3);

  pal.SetPaletteScale(ppsPeakHold);  // restarts the running range
  pal.UpdateRange(10, 0);
  pal.UpdateRange(3, 2);
  EXPECT_EQ(pal.MinValue(), 0);
  EXPECT_EQ(pal.MaxValue(), 10);
  EXPECT_EQ(pal.Table().back().Value, 10);
  // Drops the held 0..10, so the next update's 2..3 becomes the whole range.
  pal.ResetRange();
  pal.UpdateRange(3, 2);
  EXPECT_EQ(pal.MinValue(), 2);
  EXPECT_EQ(pal.MaxValue(), 3);

  pal.SetPaletteScale(ppsNone);
  pal.UpdateRange(50, -50);
  EXPECT_EQ(pal.MaxValue(), 3);
  pal.SetColorBalance(0.25f);  // a balance change goes back to following the data
  EXPECT_EQ(pal.PaletteScale(), ppsAuto);

  // The scale is back at ppsAuto here, so only the custom style can keep the maximum at 3.
  pal.SetPaletteStyle(palCustom);  // custom tables keep everything
  pal.UpdateRange(50, -50);
  EXPECT_EQ(pal.MaxValue(), 3);
}

TEST(Palettes, DegenerateRangesKeepTheTable) {
  TColorPalette pal;
  pal.UpdateRange(10, 0);
  // A copy, so that the later updates cannot change what the table is compared with.
  const TPaletteList before = pal.Table();
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // One non-finite end is enough to reject the pair, whichever end it is.
  for (auto [mx, mn] : {std::pair{inf, 0.f}, {1.f, nan}}) {
    pal.UpdateRange(mx, mn);
    EXPECT_EQ(pal.MaxValue(), 10);  // unchanged stored range
  }
  pal.UpdateRange(4, 4);  // constant data: range stored, table kept
  EXPECT_EQ(pal.Range(), 0);
  ASSERT_EQ(pal.Table().size(), before.size());
  // The table still ends at 10 although the stored range is now 4..4.
  EXPECT_EQ(pal.Table().back().Value, before.back().Value);
}

TEST(Palettes, SettersAndTheirSideEffects) {
  TColorPalette pal;
  int updates = 0;
  pal.OnUpdateColor = [&](TObject*) { ++updates; };
  pal.SetMidColor(0x00FF00);
  EXPECT_TRUE(pal.UseMidColor());
  pal.Rainbow()->SetBottomToMid(true);
  pal.Rainbow()->SetMidToTop(true);
  // One notification for each of the three setters, the rainbow switches included.
  EXPECT_EQ(updates, 3);
  pal.SetUseMidColor(false);
  EXPECT_EQ(pal.MidColor(), clNone);
  EXPECT_FALSE(pal.Rainbow()->BottomToMid());
  EXPECT_FALSE(pal.Rainbow()->MidToTop());
  EXPECT_EQ(updates, 4);
  // Clearing the middle colour itself does the same, in one notification.
  pal.SetMidColor(0x00FF00);
  pal.Rainbow()->SetBottomToMid(true);
  pal.Rainbow()->SetMidToTop(true);
  // Restarts the count, as setting the colour and switches again has notified too.
  updates = 0;
  pal.SetMidColor(clNone);
  EXPECT_FALSE(pal.UseMidColor());
  EXPECT_FALSE(pal.Rainbow()->BottomToMid());
  EXPECT_FALSE(pal.Rainbow()->MidToTop());
  EXPECT_EQ(updates, 1);

  // Out-of-range balances are clamped just short of ±1 rather than refused; only NaN or infinity
  // throws.
  pal.SetColorBalance(5);
  EXPECT_FLOAT_EQ(pal.ColorBalance(), 0.99999f);
  pal.SetColorBalanceMid(-5);
  EXPECT_FLOAT_EQ(pal.ColorBalanceMid(), -0.99999f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (auto [set, msg] : {std::pair{&TColorPalette::SetColorBalance, "TColorPalette.SetColorBalance: IsNanInf(Value) = true!"},
                          {&TColorPalette::SetColorBalanceMid, "TColorPalette.SetColorBalanceMid: IsNanInf(Value) = true!"}}) {
    try {
      (pal.*set)(nan);
      ADD_FAILURE() << msg;
    } catch (const EKalvoException& e) {
      EXPECT_STREQ(e.what(), msg);
    }
  }
  // The refused NaN left the earlier clamped balance in place.
  EXPECT_FLOAT_EQ(pal.ColorBalance(), 0.99999f);

  pal.SwapColors();
  EXPECT_EQ(pal.BottomColor(), 0x800000);
  EXPECT_EQ(pal.TopColor(), clWhite);
}

TEST(Palettes, ColorOfAndClipOffColors) {
  TColorPalette pal;
  pal.SetBottomClipOffColor(clRed);
  pal.SetTopClipOffColor(clGreen);
  pal.UpdateRange(10, 0);
  const TPaletteList& t = pal.Table();
  EXPECT_EQ(t.front().Color, clRed);  // the colour shows, the pixel bytes stay
  EXPECT_EQ(t.front().R | (t.front().G << 8) | (t.front().B << 16), clWhite);
  EXPECT_EQ(t.back().Color, clGreen);
  // Index round((v − Min)·Scale·Steps), clamped.
  EXPECT_EQ(pal.ColorOf(-3), clRed);
  EXPECT_EQ(pal.ColorOf(2.0), t[10].Color);
  EXPECT_EQ(pal.ColorOf(2.1), t[11].Color);
  // Far beyond the maximum, the index is held at the last entry, which carries the top clip-off
  // colour.
  EXPECT_EQ(pal.ColorOf(1e9), clGreen);
}

}  // namespace
}  // namespace kalvo::testing
