// Values of vectors and matrices as text: summaries, lines of values, delimited rows with their
// errors, the MatrixMarket writer (texts from make_streams.py, which checked them with SciPy's
// reader) and the report object.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/numeric/KalvoTestUtil.h"
#include "tests/numeric/StreamsFixture.h"
#include "numeric/Kalvo.h"
#include "numeric/streams/KalvoReport.h"
#include "platform/rtl/StringList.h"

namespace kalvo {
namespace {

using testing::MessageOf;
using testing::StreamCase;

/// A string list holding the given lines.
struct Lines : TStringList {
  Lines(std::initializer_list<const char*> L) {
    for (const char* l : L) Add(l);
  }
};

std::vector<std::string> LinesOf(const TStringList& S) {
  std::vector<std::string> v;
  for (int i = 0; i < S.Count(); ++i) v.push_back(S.Strings(i));
  return v;
}

/// Sets the decimal separator for the life of the object.
class TDecimalSeparator {
public:
  explicit TDecimalSeparator(char C) : FOld(FormatSettings.DecimalSeparator) { FormatSettings.DecimalSeparator = C; }
  ~TDecimalSeparator() { FormatSettings.DecimalSeparator = FOld; }

private:
  char FOld;
};

// ---- Summaries ----

TEST(KalvoTextSummary, VectorsAndMatrices) {
  TVec v;
  v.Size(2);
  v.Values()[0] = 1.5f;
  v.Values()[1] = 2;
  std::string text;
  v.RealValuesToText(text);
  EXPECT_EQ(text, "Len = 2, False, 1.5, 2, ");

  TVec c;
  c.Size(3, true);
  const TCplx z[] = {{1, 2}, {0, -1}, {3.14159f, 0}};
  std::copy(std::begin(z), std::end(z), c.CValues());
  c.CplxValuesToText(text);
  EXPECT_EQ(text, "Len = 3, True, 1+2i, -i, 3.142, ");
  c.RealValuesToText(text);  // the first Length floats
  EXPECT_EQ(text, "Len = 3, True, 1, 2, 0, ");
  v.CplxValuesToText(text);  // real values as complex numbers with zero imaginary parts
  EXPECT_EQ(text, "Len = 2, False, 1.5, 2, ");

  TKal m;
  m.Size(2, 1, true);
  m.CValues()[0] = {0.5f, 1};
  m.CValues()[1] = {-2, -0.25f};
  m.CplxValuesToText(text);
  EXPECT_EQ(text, "2x1, True, 0.5+i, -2-0.25i, ");
  m.RealValuesToText(text);
  EXPECT_EQ(text, "2x1, True, 0.5, 1, ");

  // A comma as decimal separator takes "; " between the values.
  TDecimalSeparator comma(',');
  v.RealValuesToText(text);
  EXPECT_EQ(text, "Len = 2, False, 1,5; 2; ");
}

TEST(KalvoTextSummary, AtMostAThousandValues) {
  TVec v;
  v.Size(1200);
  for (int i = 0; i < 1200; ++i) v.Values()[i] = static_cast<float>(i);
  std::string text;
  v.RealValuesToText(text);
  std::string expected = "Len = 1200, False, ";
  for (int i = 0; i < 1000; ++i) expected += std::to_string(i) + ", ";
  EXPECT_EQ(text, expected + "...");
  v.Resize(1000);
  v.RealValuesToText(text);
  EXPECT_EQ(text.substr(text.size() - 5), "999, ");
}

// ---- Vectors ----

TEST(KalvoTextVector, ValuesToStrings) {
  TVec v;
  v.Size(2, true);
  v.CValues()[0] = {1.5f, -2};
  v.CValues()[1] = {0, 0.25f};
  Lines s({"kept"});
  v.ValuesToStrings(s, "0.00#;-0.00#", "+0.00#i;-0.00#i");
  EXPECT_EQ(LinesOf(s), (std::vector<std::string>{"kept", "1.50-2.00i", "+0.25i"}));
  s.Clear();
  v.ValuesToStrings(s, "", "");
  EXPECT_EQ(LinesOf(s), (std::vector<std::string>{"1.5-2i", "0.25i"}));
  v.Size(2);
  v.Values()[0] = -3;
  v.Values()[1] = 1e-10f;
  s.Clear();
  v.ValuesToStrings(s, "", "");
  EXPECT_EQ(LinesOf(s), (std::vector<std::string>{"-3", "1E-10"}));
}

TEST(KalvoTextVector, StringsToValues) {
  TVec v;
  v.StringsToValues(Lines({"1", "2+3i"}));  // an imaginary part makes the vector complex
  ASSERT_TRUE(v.Complex());
  ASSERT_EQ(v.Length(), 2);
  EXPECT_EQ(v.CValues()[0].Re, 1);
  EXPECT_EQ(v.CValues()[0].Im, 0);
  EXPECT_EQ(v.CValues()[1].Re, 2);
  EXPECT_EQ(v.CValues()[1].Im, 3);
  v.StringsToValues(Lines({"1", "2"}));  // a complex vector stays complex
  EXPECT_TRUE(v.Complex());
  EXPECT_EQ(v.CValues()[1].Re, 2);
  EXPECT_EQ(v.CValues()[1].Im, 0);

  TVec r;
  r.Size(4);
  for (int i = 0; i < 4; ++i) r.Values()[i] = 10.0f + i;
  r.StringsToValues(Lines({"x", "5", "6,5"}), 1, 2, 2);  // lines 1..2 into elements 2..3
  EXPECT_FALSE(r.Complex());
  EXPECT_EQ(r.Values()[1], 11);
  EXPECT_EQ(r.Values()[2], 5);
  EXPECT_EQ(r.Values()[3], 6.5f);
  r.StringsToValues(Lines({"-i"}), 0, 0, 1);  // existing values become real parts
  ASSERT_TRUE(r.Complex());
  EXPECT_EQ(r.Length(), 4);
  EXPECT_EQ(r.CValues()[0].Im, -1);
  EXPECT_EQ(r.CValues()[3].Re, 6.5f);
  EXPECT_EQ(r.CValues()[3].Im, 0);

  EXPECT_EQ(MessageOf([&] { r.StringsToValues(Lines({"1", "2"}), 0, 3, 2); }), "(Index + Len) > fLength");
  EXPECT_EQ(MessageOf([&] { r.StringsToValues(Lines({"1", "2"}), 1, 0, 2); }), "ListIndex + Len > AList.Count");
  // A line that does not parse leaves the vector as it was.
  EXPECT_THROW(r.StringsToValues(Lines({"1", "abc"})), EConvertError);
  EXPECT_EQ(r.Length(), 4);
  EXPECT_EQ(r.CValues()[3].Re, 6.5f);

  // A view takes real values into the viewed vector, but cannot turn complex.
  TVec src;
  src.Size(4);
  std::fill(src.Values(), src.Values() + 4, 1.0f);
  TVec view;
  view.SetSubRange(src, 1, 2);
  view.StringsToValues(Lines({"7"}), 0, 1, 1);
  EXPECT_EQ(src.Values()[2], 7);
  EXPECT_EQ(MessageOf([&] { view.StringsToValues(Lines({"i"}), 0, 0, 1); }), "IsSubRange = True!");
  EXPECT_FALSE(view.Complex());
  EXPECT_EQ(view.Length(), 2);
}

// ---- Matrices ----

TEST(KalvoTextMatrix, StringsToValues) {
  TKal m;
  m.StringsToValues(Lines({"1;2;3", "4;5"}), ";");  // the column count comes from line 0
  ASSERT_EQ(m.Rows(), 2);
  ASSERT_EQ(m.Cols(), 3);
  EXPECT_FALSE(m.Complex());
  EXPECT_EQ(std::vector<float>(m.Values(), m.Values() + 6), (std::vector<float>{1, 2, 3, 4, 5, 0}));

  m.StringsToValues(Lines({"1\t2i", "3\t-4"}), "\t");
  ASSERT_TRUE(m.Complex());
  EXPECT_EQ(m.CValues()[1].Im, 2);
  EXPECT_EQ(m.CValues()[3].Re, -4);

  // Delimiters at the end of a line or doubled add no value.
  TKal b;
  b.Size(3, 3);
  std::fill(b.Values(), b.Values() + 9, 9.0f);
  b.StringsToValues(Lines({"", "7;;8;", "6"}), 1, 2, 1, 0, ";");  // lines 1..2 into rows 1..2
  EXPECT_EQ(std::vector<float>(b.Values(), b.Values() + 9), (std::vector<float>{9, 9, 9, 7, 8, 0, 6, 0, 0}));
  b.StringsToValues(Lines({"2i"}), 0, 1, 2, 2, ";");  // the matrix turns complex, its values real parts
  ASSERT_TRUE(b.Complex());
  EXPECT_EQ(b.Cols(), 3);
  EXPECT_EQ(b.CValues()[0].Re, 9);
  EXPECT_EQ(b.CValues()[3].Re, 7);
  EXPECT_EQ(b.CValues()[3].Im, 0);
  EXPECT_EQ(b.CValues()[8].Re, 0);
  EXPECT_EQ(b.CValues()[8].Im, 2);
}

TEST(KalvoTextMatrix, ReadErrors) {
  TKal m;
  m.Size(2, 3);
  std::fill(m.Values(), m.Values() + 6, 1.0f);
  const Lines four({"1;2;3", "4;5;6;7"});
  EXPECT_EQ(MessageOf([&] { m.StringsToValues(four, ";"); }),
            "When reading line number 1 an error occured: k > AKal.Cols-1.");
  EXPECT_EQ(MessageOf([&] { m.StringsToValues(Lines({"1;2", "3;?"}), 0, 2, 0, 0, ";"); }),
            "When reading line number 1 an error occured: '?' is not a valid floating point value.");
  EXPECT_EQ(MessageOf([&] { m.StringsToValues(Lines({"1"}), 1, 1, 0, 0, ";"); }), "Row > AList.Count-1");
  // The block may end at the last row, not one beyond it; the same for the lines.
  const Lines three({"1;2", "3;4", "5;6"});
  EXPECT_EQ(MessageOf([&] { m.StringsToValues(three, 0, 3, 0, 0, ";"); }), "(Row + ListLen-1) > fRows");
  EXPECT_EQ(MessageOf([&] { m.StringsToValues(three, 0, 2, 0, 2, ";"); }), "(Col + ColumnCount) > fCols");
  EXPECT_EQ(MessageOf([&] { m.StringsToValues(three, 2, 2, 0, 0, ";"); }), "(ListIndex+ListLen-1) > Alist.Count");
  // Checked also without ConditionCheck: the block's width comes from the text.
  m.SetConditionCheck(false);
  EXPECT_EQ(MessageOf([&] { m.StringsToValues(Lines({"1;2;3;4"}), 0, 1, 0, 0, ";"); }),
            "(Col + ColumnCount) > fCols");
  EXPECT_EQ(m.Rows(), 2);
  EXPECT_EQ(std::vector<float>(m.Values(), m.Values() + 6), std::vector<float>(6, 1.0f));
  m.StringsToValues(three, 1, 2, 0, 1, ";");
  EXPECT_EQ(std::vector<float>(m.Values(), m.Values() + 6), (std::vector<float>{1, 3, 4, 1, 5, 6}));
}

TEST(KalvoTextMatrix, ValuesToStrings) {
  TKal m;
  m.Size(2, 3);
  for (int i = 0; i < 6; ++i) m.Values()[i] = static_cast<float>(i + 1);
  Lines s({"head"});
  m.ValuesToStrings(s, ";", "", "");
  EXPECT_EQ(LinesOf(s), (std::vector<std::string>{"head", "1;2;3", "4;5;6"}));
  // The ranged form replaces lines and appends beyond the end.
  m.ValuesToStrings(s, 2, 0, 1, 2, 2, ", ", "0.0", "");
  EXPECT_EQ(LinesOf(s), (std::vector<std::string>{"head", "1;2;3", "2.0, 3.0", "5.0, 6.0"}));
  EXPECT_EQ(MessageOf([&] { m.ValuesToStrings(s, 0, 1, 0, 2, 1, ";", "", ""); }),
            "TKal.ValuesToStrings: (Row + RowCount) > FRows");
  EXPECT_EQ(MessageOf([&] { m.ValuesToStrings(s, 0, 0, 2, 1, 2, ";", "", ""); }),
            "TKal.ValuesToStrings: (Col + ColCount) > FCols");
  m.Size(1, 2, true);
  m.CValues()[0] = {1, -1};
  m.CValues()[1] = {0, 0};
  s.Clear();
  m.ValuesToStrings(s, "\t", " 0.0;-0.0", "+0.0i;-0.0i");
  EXPECT_EQ(LinesOf(s), (std::vector<std::string>{" 1.0-1.0i\t 0.0"}));
}

class KalvoTextFile : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() / ("kalvo_text_" + std::to_string(::getpid()));
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }
  std::filesystem::path FDir;
};

TEST_F(KalvoTextFile, WriteMatrixMarket) {
  for (const char* name : {"market_real", "market_complex"}) {
    SCOPED_TRACE(name);
    const auto& c = StreamCase(name);
    TKal m;
    m.Size(c.Int("rows"), c.Int("cols"), c.Int("complex") != 0);
    const std::vector<float> values = c.Floats("values");
    std::copy(values.begin(), values.end(), m.Values());
    const std::string path = (FDir / "m.mtx").string();
    // The file is the same whatever the locale's decimal separator.
    TDecimalSeparator comma(',');
    m.WriteMatrixMarket(path);
    TStringList got;
    got.LoadFromFile(path);
    const std::vector<std::string> expected = c.All("line");
    ASSERT_EQ(got.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < got.Count(); ++i) {
      if (i != 2) {
        EXPECT_EQ(got.Strings(i), expected[static_cast<size_t>(i)]) << i;
      }
    }
    // Line 3 holds today's date, whose form depends on the locale.
    EXPECT_EQ(got.Strings(2).rfind("%Date: ", 0), 0u);
    EXPECT_GT(got.Strings(2).size(), std::string("%Date: ").size());
  }
}

// ---- The report ----

TEST(KalvoReportText, GlobalObjectAndDefaults) {
  ASSERT_NE(KalvoReport, nullptr);
  TKalvoReport r("start\r\n");
  EXPECT_EQ(r.ReFormat(), " 0.0000;-0.0000");
  EXPECT_EQ(r.ImFormat(), "+0.0000i;-0.0000i");
  EXPECT_EQ(r.Delimiter(), "\t");
  TVec a, b;
  a.Size(2);
  a.Values()[0] = 1.5f;
  a.Values()[1] = -2;
  b.Size(1, true);
  b.CValues()[0] = {0, 3};
  r.PrintVectors({&a, &b}, {"a"});
  EXPECT_EQ(r.DataString(),
            "start\r\n"
            "a (2x1) =  \r\n\r\n 1.5000\r\n-2.0000\r\n\r\n"
            "Vec (1x1) =  \r\n\r\n+3.0000i\r\n\r\n"
            "\r\n");
}

TEST(KalvoReportText, MatricesValuesAndArrays) {
  TKalvoReport r;
  TKal m;
  m.Size(2, 2);
  for (int i = 0; i < 4; ++i) m.Values()[i] = static_cast<float>(i);
  r.PrintMatrices({&m}, {});
  r.PrintValues({0.5f, -1}, {"x"});
  r.PrintCplxValues({{1, -1}}, {});
  r.SetReFormat("0.0");
  r.SetImFormat("+0.0i;-0.0i");
  r.SetDelimiter(" | ");
  r.PrintArray({1, 2}, "");
  r.PrintCplxArray({{2, 1}}, "Z");
  r.PrintMatrices({&m}, {"M"});
  EXPECT_EQ(r.DataString(),
            "Kal (2x2) =  \r\n\r\n 0.0000\t 1.0000\r\n 2.0000\t 3.0000\r\n\r\n\r\n"
            "x =  0.5000\r\nVar = -1.0000\r\n\r\n"
            "CplxVar =  1.0000-1.0000i\r\n\r\n"
            "Array (1x2)\r\n\r\n1.0\r\n2.0\r\n\r\n"
            "Z\r\n\r\n2.0+1.0i\r\n\r\n"
            "M (2x2) =  \r\n\r\n0.0 | 1.0\r\n2.0 | 3.0\r\n\r\n\r\n");
}

}  // namespace
}  // namespace kalvo
