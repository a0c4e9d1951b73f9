// Bispectrum rows against their definitions evaluated by NumPy (tests/data/make_routines.py).
#include <gtest/gtest.h>

#include <cmath>

#include "signal/SignalUtils.h"
#include "tests/signal/utils/RoutinesFixture.h"

namespace kalvo::routines_test {
namespace {

TEST(Bispectrum, RowsMatchTheDefinition) {
  bool any = false;
  for (const auto& [name, c] : RoutinesCases()) {
    // rfind with start position 0 can match only at the beginning of the name, so this is a prefix
    // test.
    if (name.rfind("bispec/", 0) != 0) continue;
    any = true;
    const int32_t index = FieldOf(c, "index").Int(0);
    const bool full = FieldOf(c, "full").Int(0) != 0;
    TVec x, d;
    Load(x, FieldOf(c, "x"));
    // A case may carry a full row, a triangle row or both, so the presence of the field decides
    // which routine runs.
    if (c.count("row")) {
      BispectrumRow(d, x, index, full);
      ExpectNear(d, FieldOf(c, "row"), 1e-6, false, name + " row");
    }
    if (c.count("tri")) {
      BispectrumTriangleRow(d, x, index, full);
      ExpectNear(d, FieldOf(c, "tri"), 1e-6, false, name + " tri");
    }
  }
  // Without this check the test would pass with nothing compared if the prefix matched no case.
  EXPECT_TRUE(any) << "no bispectrum cases in routines.txt";
}

TEST(Bispectrum, TriangleRowZeroIsX0TimesThePower) {
  TVec x, d;
  x.SetIt(false, {2, 1, -3, 0.5f});
  BispectrumTriangleRow(d, x, 0, false);
  ASSERT_EQ(d.Length(), 4);
  EXPECT_FALSE(d.Complex());
  // At index 0 the triple product becomes x[0] x[k] x[k], giving 8, 2, 18 and 0.5 for this input.
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(d.Values()[k], 2 * x.Values()[k] * x.Values()[k]);
}

TEST(Bispectrum, RefusesIndexesOutsideTheSpectrum) {
  TVec x, d;
  x.Size(8, true);
  x.SetZero();
  EXPECT_EQ(MessageOf([&] { BispectrumRow(d, x, 8, false); }), "Index > (Spectrum.Length-1)");
  // With eight bins the flag lowers the largest index from 7 to 8 div 2 = 4, so 5 is refused. The
  // triangle row below, without the flag, ends at 8 div 2 - 1 = 3.
  EXPECT_EQ(MessageOf([&] { BispectrumRow(d, x, 5, true); }), "Index > (Spectrum.Length div 2)");
  EXPECT_EQ(MessageOf([&] { BispectrumTriangleRow(d, x, 4, false); }), "Index > (Spectrum.Length div 2) -1");
  EXPECT_EQ(MessageOf([&] { BispectrumRow(d, x, -1, false); }), "Index < 0");
  x.Size(1, true);
  // A single bin with the flag set is no error even for index 3: the result is an empty row that
  // is still complex.
  BispectrumTriangleRow(d, x, 3, true);
  EXPECT_EQ(d.Length(), 0);
  EXPECT_TRUE(d.Complex());
}

}  // namespace
}  // namespace kalvo::routines_test
