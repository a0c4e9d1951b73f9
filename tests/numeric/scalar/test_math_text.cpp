/*
 * Checks how single and complex samples are turned into text and read back, and how items are
 * picked out of delimited text. Expected values come from literals, from reference files that give
 * each single as its hex bit pattern, or from a round trip through the writer and the reader.
 * Output depends on the global FormatSettings, so tests that write text first pin the separators
 * with a scope guard. Tests that read a file also require a minimum number of cases, so an empty
 * or truncated file cannot pass.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "numeric/scalar/KalMathText.h"
#include "platform/rtl/SysUtils.h"

namespace kalvo {

namespace {

// Copies the whole global FormatSettings on entry and puts it back on scope exit, so an ASSERT or
// FAIL that returns early cannot leak a separator into later tests.
class WithDecimalSeparator {
public:
  explicit WithDecimalSeparator(char Sep) : FSaved(FormatSettings) {
    FormatSettings.DecimalSeparator = Sep;
    // The two separators must differ, so a decimal comma makes the thousand separator a point and
    // any other choice makes it a comma.
    FormatSettings.ThousandSeparator = Sep == ',' ? '.' : ',';
  }
  ~WithDecimalSeparator() { FormatSettings = FSaved; }

private:
  TFormatSettings FSaved;
};

const TSample kNaN = std::numeric_limits<TSample>::quiet_NaN();
const TSample kInf = std::numeric_limits<TSample>::infinity();

// Compares with float equality, so -0 matches 0 and a NaN part would fail. Tests that care about
// those compare bits or use isnan.
void ExpectCplx(const TCplx& Z, TSample Re, TSample Im, const std::string& Text) {
  EXPECT_EQ(Z.Re, Re) << Text;
  EXPECT_EQ(Z.Im, Im) << Text;
}

}  // namespace

TEST(NumberText, GeneralFormatMatchesReference) {
  // Reference texts from tests/data/make_number_text.py (exact decimal arithmetic).
  WithDecimalSeparator dot('.');
  std::ifstream f(std::string(KALVO_TEST_DATA) + "/number_text.txt");
  ASSERT_TRUE(f.good());
  std::string line;
  int n = 0;
  while (std::getline(f, line)) {
    std::istringstream is(line);
    std::string hex, text;
    int precision;
    is >> hex >> precision >> text;
    // The input travels as bits rather than decimal text, so the check does not depend on any
    // text-to-float conversion.
    const uint32_t bits = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    TSample x;
    std::memcpy(&x, &bits, 4);
    EXPECT_EQ(SampleToStr(x, 0, precision), text) << hex;
    // The one-argument overload has to agree with an explicit precision of 7.
    if (precision == 7) {
      EXPECT_EQ(SampleToStr(x), text) << hex;
    }
    ++n;
  }
  EXPECT_GT(n, 3000);
}

TEST(NumberText, CplxToStrForms) {
  WithDecimalSeparator dot('.');
  struct Case {
    TCplx Z;
    const char* Text;
  };
  const Case cases[] = {
      {{1, 2}, "1+2i"},   {{1, -2}, "1-2i"}, {{1, 1}, "1+i"},     {{1, -1}, "1-i"},
      {{0, 3}, "3i"},     {{0, 1}, "i"},     {{0, -1}, "-i"},     {{2.5f, 0}, "2.5"},
      {{0, 0}, "0"},      {{0, -2.5f}, "-2.5i"}, {{1.5e-10f, 1e20f}, "1.5E-10+1E20i"},
      // A NaN part counts as equal in the tests: it hides itself or the other part.
      {{1, kNaN}, "1"},   {{kNaN, 2}, "2i"},  {{kNaN, 0}, "NAN"}, {{3, kInf}, "3+INFi"},
      {{0, -kInf}, "-INFi"},
  };
  for (const Case& c : cases) EXPECT_EQ(CplxToStr(c.Z, 0, 7), c.Text);
  // Precision counts significant digits for each part separately: at 4, 1.23456 gives 1.235 and
  // -9.87654 gives -9.877.
  EXPECT_EQ(CplxToStr({1.23456f, -9.87654f}, 0, 4), "1.235-9.877i");
}

TEST(NumberText, FormatSampleAndCplx) {
  WithDecimalSeparator dot('.');
  EXPECT_EQ(FormatCplx({1.5f, -2}, "0.00#;-0.00#", "+0.00#i;-0.00#i"), "1.50-2.00i");
  // An empty real format puts both parts in general format, so -2 prints as -2i although the
  // imaginary format asks for two decimals.
  EXPECT_EQ(FormatCplx({1.5f, -2}, "", "+0.00#i;-0.00#i"), "1.5-2i");
  EXPECT_EQ(FormatCplx({1.5f, 0}, "0.00#;-0.00#", "+0.00#i;-0.00#i"), "1.50");
  // A zero real part is dropped, but the plus sign from the imaginary format stays.
  EXPECT_EQ(FormatCplx({0, 0.25f}, " 0.0000;-0.0000", "+0.0000i;-0.0000i"), "+0.2500i");
  EXPECT_EQ(FormatSample("", 0.1f), "0.1");
  EXPECT_EQ(FormatSample("0.000", 0.1f), "0.100");
  std::string r;
  FormatSample("#", 12.5f, r);
  // A half rounds away from zero here; rounding to even would give 12.
  EXPECT_EQ(r, "13");
  EXPECT_EQ(DecimalSeparatorChar(), '.');
}

// Texts next to halfway points between two singles round once, to the nearest single
// (references from tests/data/make_sample_text.py), also with the other separator.
TEST(NumberText, StrToSampleRoundsOnce) {
  std::ifstream f(std::string(KALVO_TEST_DATA) + "/sample_text.txt");
  int count = 0;
  for (std::string text, hex; f >> text >> hex; ++count) {
    const uint32_t want = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    EXPECT_EQ(std::bit_cast<uint32_t>(StrToSample(text)), want) << text;
    std::string comma = text;
    // Texts without a point, such as whole numbers, are simply read twice.
    if (const size_t dot = comma.find('.'); dot != std::string::npos) comma[dot] = ',';
    EXPECT_EQ(std::bit_cast<uint32_t>(StrToSample(comma)), want) << comma;
  }
  EXPECT_GT(count, 100);
}

TEST(NumberText, StrToSampleIsTolerant) {
  for (char sep : {'.', ','}) {
    WithDecimalSeparator locale(sep);
    EXPECT_EQ(StrToSample("3,5"), 3.5f) << sep;
    EXPECT_EQ(StrToSample("3.5"), 3.5f) << sep;
    EXPECT_EQ(StrToSample(" -1.25e2 "), -125.0f) << sep;
  }
  EXPECT_EQ(StrToSample("-inf"), -kInf);
  EXPECT_EQ(StrToSample("INF"), kInf);
  // Overflow gives a signed infinity instead of an error.
  EXPECT_EQ(StrToSample("1e400"), kInf);
  EXPECT_EQ(StrToSample("-1e400"), -kInf);
  EXPECT_EQ(StrToSample("3.4028235e38"), std::numeric_limits<TSample>::max());  // rounds to the largest
  EXPECT_TRUE(std::isnan(StrToSample("NaN")));
  EXPECT_FALSE(std::signbit(StrToSample("NaN")));
  EXPECT_TRUE(std::signbit(StrToSample("-nan")));
  EXPECT_EQ(StrToSample("0.1"), 0.1f);
  EXPECT_EQ(TextToSample("7"), 7.0f);
  try {
    StrToSample("abc");
    FAIL();
  } catch (const EConvertError& e) {
    // The message quotes the text in upper case, not as it was passed.
    EXPECT_EQ(e.Message(), "'ABC' is not a valid floating point value");
  }
  EXPECT_THROW(StrToSample("1.2.3"), EConvertError);
  EXPECT_THROW(StrToSample(""), EConvertError);
}

TEST(NumberText, StrToCplxForms) {
  WithDecimalSeparator dot('.');
  // The sign inside the exponent must not be taken for the split between the parts: this divides
  // into 2 and -3.5e+2.
  ExpectCplx(StrToCplx("2-3.5e+2i"), 2, -350, "2-3.5e+2i");
  ExpectCplx(StrToCplx("1e-5i"), 0, 0.00001f, "1e-5i");
  ExpectCplx(StrToCplx("-i"), 0, -1, "-i");
  ExpectCplx(StrToCplx("i"), 0, 1, "i");
  ExpectCplx(StrToCplx("4"), 4, 0, "4");
  // An unreadable real part counts as 0 when a valid imaginary part follows; without one, as in
  // "xyz" below, the text is rejected.
  ExpectCplx(StrToCplx("abc+2i"), 0, 2, "abc+2i");
  ExpectCplx(StrToCplx("1+i"), 1, 1, "1+i");
  ExpectCplx(StrToCplx("1.5-i tail"), 1.5f, -1, "tail ignored");
  ExpectCplx(StrToCplx(" +3i"), 0, 3, "blank real part");
  ExpectCplx(StrToCplx("1E+2+1E-2i"), 100, 0.01f, "exponents");
  // Infinities in lower case are numbers, not the imaginary unit.
  ExpectCplx(StrToCplx("inf"), kInf, 0, "inf");
  ExpectCplx(StrToCplx("-inf"), -kInf, 0, "-inf");
  ExpectCplx(StrToCplx("1-infi"), 1, -kInf, "1-infi");
  // What CplxToStr writes comes back.
  for (TCplx z : {TCplx{1, 2}, TCplx{-1.5f, -1}, TCplx{0, 1}, TCplx{0, -3}, TCplx{2.5f, 0}, TCplx{1e-10f, 1e20f},
                  TCplx{0, kInf}, TCplx{-kInf, 1}}) {
    const std::string s = CplxToStr(z, 0, 7);
    ExpectCplx(StrToCplx(s), z.Re, z.Im, s);
  }
  EXPECT_THROW(StrToCplx("xyz"), EConvertError);
  EXPECT_THROW(StrToCplx("1+xi"), EConvertError);
}

TEST(NumberText, ExactTextReadsBackEveryBit) {
  // Awkward values, then bit patterns spread over every exponent; under both decimal separators
  // the text reads back to the same bits (NaN to a NaN of the same sign).
  std::vector<uint32_t> bits;
  for (TSample x : {0.0f, -0.0f, 1.0f / 3, -2.5f, 1e-45f, -1.17549435e-38f, 3.4028235e38f, 16777217.0f, 0.1f, kInf,
                    -kInf, kNaN, -kNaN})
    bits.push_back(std::bit_cast<uint32_t>(x));
  // The fixed seed and unsigned wraparound modulo 2^32 give the same patterns on every run, so a
  // failure can be repeated.
  uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1664525u + 1013904223u;
    bits.push_back(state);
  }
  for (char sep : {'.', ','}) {
    WithDecimalSeparator locale(sep);
    // Neighbouring patterns form the complex values, so each one but the first and last is tried
    // as both real and imaginary part.
    for (size_t i = 0; i + 1 < bits.size(); ++i) {
      const TSample x = std::bit_cast<TSample>(bits[i]), y = std::bit_cast<TSample>(bits[i + 1]);
      const std::string real = SampleToExactStr(x), cplx = CplxToExactStr({x, y});
      const TSample back = StrToSample(real);
      const TCplx z = StrToCplx(cplx);
      if (std::isnan(x)) {
        EXPECT_TRUE(std::isnan(back) && std::isnan(z.Re)) << real;
        EXPECT_EQ(std::signbit(back), std::signbit(x)) << real;
      } else {
        // Comparing bits tells -0 from 0, which float equality would not.
        EXPECT_EQ(std::bit_cast<uint32_t>(back), bits[i]) << real;
        EXPECT_EQ(std::bit_cast<uint32_t>(z.Re), bits[i]) << cplx;
      }
      if (std::isnan(y)) EXPECT_TRUE(std::isnan(z.Im)) << cplx;
      else EXPECT_EQ(std::bit_cast<uint32_t>(z.Im), bits[i + 1]) << cplx;
    }
  }
  EXPECT_EQ(SampleToExactStr(0.1f), "0.1");  // shortest, not 9 digits
  // The exact form keeps a negative zero imaginary part that CplxToStr would drop.
  EXPECT_EQ(CplxToExactStr({1, -0.0f}), "1-0i");
}

TEST(NumberText, PosFrom) {
  // Positions count from 1, also when the search starts further on, and 0 means not found.
  EXPECT_EQ(PosFrom("b", "abcb", 3), 4);
  EXPECT_EQ(PosFrom("x", "abc", 1), 0);
  EXPECT_EQ(PosFrom("bc", "abc", 1), 2);
  EXPECT_EQ(PosFrom("bc", "abc", 3), 0);
  // An empty pattern matches at the offset itself, up to one past the end: 4 for three characters,
  // but not 5.
  EXPECT_EQ(PosFrom("", "abc", 4), 4);
  EXPECT_EQ(PosFrom("", "abc", 5), 0);
  try {
    PosFrom("b", "abc", 0);
    FAIL();
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "Offset < 1");
  }
}

TEST(NumberText, ParseNext) {
  WithDecimalSeparator dot('.');
  const std::string text = "1;;2;3";
  int pos = 1;
  EXPECT_EQ(ParseNextSample(text, pos, ";"), 1.0f);
  // The empty item between the two semicolons is skipped, not returned as 0.
  EXPECT_EQ(ParseNextSample(text, pos, ";"), 2.0f);
  EXPECT_EQ(ParseNextSample(text, pos, ";"), 3.0f);
  // The position ends one past the six characters; further calls return 0 and leave it there.
  EXPECT_EQ(pos, 7);
  EXPECT_EQ(ParseNextSample(text, pos, ";"), 0.0f);
  EXPECT_EQ(pos, 7);

  const std::string cplx = "1+2i\t\t-i\t3";
  pos = 1;
  ExpectCplx(ParseNextCplx(cplx, pos, "\t"), 1, 2, "first");
  ExpectCplx(ParseNextCplx(cplx, pos, "\t"), 0, -1, "second");
  ExpectCplx(ParseNextCplx(cplx, pos, "\t"), 3, 0, "third");
  ExpectCplx(ParseNextCplx(cplx, pos, "\t"), 0, 0, "nothing left");

  // A multi-character delimiter, and an empty one (the rest is one item instead of a hang).
  pos = 1;
  EXPECT_EQ(ParseNextSample("5, 6", pos, ", "), 5.0f);
  EXPECT_EQ(ParseNextSample("5, 6", pos, ", "), 6.0f);
  pos = 1;
  EXPECT_EQ(ParseNextSample("8.5", pos, ""), 8.5f);
  EXPECT_EQ(pos, 4);
  pos = 0;
  EXPECT_THROW(ParseNextSample("1", pos, ";"), EKalvoException);
}

}  // namespace kalvo
