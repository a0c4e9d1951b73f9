/*
 * Checks number-to-text conversion in both directions: floats printed in general form or through a
 * mask, text parsed to floats, and integers parsed with or without a default. Tables of cases feed
 * the functions under test, and rejected text is checked through a false result, a default or an
 * EConvertError message. The separators live in the shared FormatSettings, so the float tests
 * first build a WithSeparators object; otherwise the results would depend on whatever was set
 * before. That object has to outlive the comparisons, because its destructor puts the old settings
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/SysUtils.h"

namespace kalvo {

namespace {

// Runs a block with other locale separators and puts the process settings back.
class WithSeparators {
public:
  // The copy is taken in the initializer list, before the body overwrites the two separators; the
  // other settings keep their values.
  WithSeparators(char Decimal, char Thousand) : FSaved(FormatSettings) {
    FormatSettings.DecimalSeparator = Decimal;
    FormatSettings.ThousandSeparator = Thousand;
  }
  ~WithSeparators() { FormatSettings = FSaved; }

private:
  TFormatSettings FSaved;
};

}  // namespace

TEST(FloatFormat, GeneralFormat) {
  WithSeparators dot('.', ',');
  struct Case {
    double Value;
    // Digits is the least number of exponent digits: 1e20 gives "1E20" with 0 or 2 and "1E020"
    // with 3.
    int Precision, Digits;
    const char* Text;
  };
  const Case cases[] = {
      {1.5e-10, 7, 0, "1.5E-10"},
      {1e20, 7, 0, "1E20"},
      {-1e20, 7, 2, "-1E20"},
      {1e20, 7, 3, "1E020"},
      {2.5e-7, 7, 2, "2.5E-07"},
      {0, 7, 0, "0"},
      {-0.0, 7, 0, "0"},
      {1234567, 7, 0, "1234567"},
      {12345678, 7, 0, "1.234568E7"},
      {9999999.6, 7, 0, "1E7"},           // rounding carries into a new digit
      {0.99999996, 7, 0, "1"},
      {0.00001, 7, 0, "0.00001"},         // fixed down to 1E-5
      {0.0000099, 7, 0, "9.9E-6"},
      {123.456, 4, 0, "123.5"},
      {-0.5, 7, 0, "-0.5"},
      {100, 2, 0, "1E2"},                 // 3 integer digits > precision 2
      {100.0, 3, 0, "100"},
      {std::numeric_limits<double>::quiet_NaN(), 7, 0, "NAN"},
      {std::numeric_limits<double>::infinity(), 7, 0, "INF"},
      {-std::numeric_limits<double>::infinity(), 7, 0, "-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStrGeneral(c.Value, c.Precision, c.Digits), c.Text) << c.Value;
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  // 15 significant digits are written, so a third ends after fifteen threes.
  EXPECT_EQ(FloatToStr(1.0 / 3), "0.333333333333333");
}

TEST(FloatFormat, Masks) {
  WithSeparators dot('.', ',');
  struct Case {
    const char* Mask;
    double Value;
    const char* Text;
  };
  // Sections are separated by semicolons and chosen after rounding: 0.001 under "0.00;(0.00);zero"
  // rounds to 0.00 and takes the third section. Three integer places before an exponent give
  // 12345.678 as 123.5E+2.
  const Case cases[] = {
      {"0.00#;-0.00#", 1.5, "1.50"},
      {"0.00#;-0.00#", -2, "-2.00"},
      {"0.00#;-0.00#", 1.23456, "1.235"},
      {"+0.00#i;-0.00#i", -2, "-2.00i"},
      {"+0.00#i;-0.00#i", 0.5, "+0.50i"},
      {" 0.0000;-0.0000", 3.14159265, " 3.1416"},
      {"+0.0000i;-0.0000i", -0.00004, "+0.0000i"},  // rounds to zero: no sign, first section
      {"0.00", -0.001, "0.00"},
      {"0.00;(0.00);zero", 0.001, "zero"},
      {"0.00;(0.00);zero", -1.5, "(1.50)"},
      {"0.00;;zero", -1.5, "-1.50"},                // empty negative section: first one with a sign
      {"#.##", 0.5, ".5"},
      {"#.##", 0, ""},
      {"0", 2.5, "3"},                              // half away from zero
      {"0", -2.5, "-3"},
      {"000", 7, "007"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0", 999, "999"},
      {"0.00E+00", 12345.678, "1.23E+04"},
      {"0.00E+00", 0.00012345, "1.23E-04"},
      {"0.0E-0", 12345.678, "1.2E4"},
      {"##0.0E+0", 12345.678, "123.5E+2"},
      {"0.00#", 1e10, "10000000000.00"},
      {"'x='0.0' Hz'", 50, "x=50.0 Hz"},
      {"\"a;b\"0", 3, "a;b3"},
      {"0.00", std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {"0.00", -std::numeric_limits<double>::infinity(), "-INF"},
      {"", 0.1, "0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.Mask, c.Value), c.Text) << c.Mask << " " << c.Value;
}

TEST(FloatFormat, LocaleSeparatorsAreWritten) {
  WithSeparators comma(',', '.');
  EXPECT_EQ(FloatToStrGeneral(1.5e-10, 7, 0), "1,5E-10");
  EXPECT_EQ(FloatToStrGeneral(-0.25, 7, 0), "-0,25");
  // In a mask, '.' and ',' are fixed placeholders; the characters written come from the settings,
  // so 1234.5 becomes 1.234,50.
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
}

TEST(FloatFormat, TextToFloat) {
  WithSeparators dot('.', ',');
  struct Case {
    const char* Text;
    bool Ok;
    long double Value;
  };
  const Case cases[] = {
      {"3.5", true, 3.5L},
      {"  -2.5e+2 ", true, -250.0L},
      {"+.5", true, 0.5L},
      {"5.", true, 5.0L},
      {"1E-3", true, 0.001L},
      {"1e400", true, 1e400L},  // within the extended range
      {"1e-6000", true, 0.0L},  // below it: zero
      {"1e6000", false, 0},
      {"3,5", false, 0},
      {"", false, 0},
      {".", false, 0},
      {"1e", false, 0},
      {"1.2.3", false, 0},
      {"INF", false, 0},
      {"0x10", false, 0},
      {"12abc", false, 0},
  };
  for (const Case& c : cases) {
    long double v = -1;
    EXPECT_EQ(TryStrToFloat(c.Text, v), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(v, c.Value) << c.Text;
    }
  }
  try {
    StrToFloat("abc");
    // Reached only when no exception was thrown, which makes a silent success a failure.
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'abc' is not a valid floating point value");
  }
  // Nested inside dot: destruction runs in reverse, so this object restores the dot settings first
  // and dot then restores the original ones.
  WithSeparators comma(',', '.');
  long double v;
  EXPECT_TRUE(TryStrToFloat("3,5", v));
  EXPECT_EQ(v, 3.5L);
  EXPECT_FALSE(TryStrToFloat("3.5", v));
}

TEST(SysUtils, IntegerText) {
  EXPECT_EQ(Format("Index: %d, Len: %d", 8, 3), "Index: 8, Len: 3");
  EXPECT_EQ(StrToInt(" -42 "), -42);
  EXPECT_EQ(StrToInt("+2147483647"), 2147483647);
  // One above the largest 32-bit integer, so the default is returned instead of a wrapped value.
  EXPECT_EQ(StrToIntDef("2147483648", -1), -1);
  EXPECT_EQ(StrToIntDef("1.5", 7), 7);
  try {
    StrToInt("x1");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'x1' is not a valid integer value");
  }
}

}  // namespace kalvo
