// The third-order analyzer against a NumPy model of the bicoherence (both normalisations) and the
// bispectrum magnitude along a frequency line, over the principal region and as single lines,
// recursively and in block mode; the limits of Frequency and the empty line set.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "signal/SignalAnalysis.h"
#include "tests/signal/analysis/AnalysisFixture.h"

namespace kalvo {
namespace {

using testing::AnalysisRef;
using testing::FieldOf;
using testing::MessageOf;

const char* kFile = "cross_frequency.txt";
constexpr TSample kFs = 6400;  // 64-sample blocks: bins of 100 Hz
constexpr int kLen = 64;
constexpr int kBlocks = 8;
constexpr int kBins = 32;

/// Feeds every block of the fixture through A.
void RunBlocks(TBiSpectrumAnalyzer& A) {
  const auto& x = FieldOf(AnalysisRef(kFile, "bi"), "x").Values;
  TVec b;
  for (int k = 0; k < kBlocks; ++k) {
    b.Size(kLen, false);
    for (int i = 0; i < kLen; ++i) b.Values()[i] = static_cast<float>(x[static_cast<size_t>(k * kLen + i)]);
    A.Process(&b, nullptr, kFs);
  }
}

TEST(BiSpectrumAnalyzer, LinesMatchTheModel) {
  const auto& ref = AnalysisRef(kFile, "bi");
  struct TKind {
    TBiAnalysis Transform;
    TBicoherenceType Type;
    const char* Field;
  };
  for (const TKind& kind : {TKind{hoBicoherence, bctModified, "mod"}, TKind{hoBicoherence, bctDefault, "def"},
                            TKind{hoBispectrum, bctModified, "bis"}})
    for (const bool recursive : {true, false})
      for (const bool single : {false, true})
        for (const int line : {4, 9}) {
          SCOPED_TRACE(std::string(kind.Field) + " recursive " + std::to_string(recursive) + " single " +
                       std::to_string(single) + " line " + std::to_string(line));
          TBiSpectrumAnalyzer a(nullptr);
          TBiAnalyzer& b = *a.BiAnalyzer();
          b.SetTransform(kind.Transform);
          b.SetBicoherenceType(kind.Type);
          b.SetRecursive(recursive);
          b.SetSingleLinesOnly(single);
          TVec lines;
          lines.Size(2, false);
          lines.Values()[0] = 400;
          lines.Values()[1] = 900;
          b.SetLines(&lines);
          RunBlocks(a);
          ASSERT_EQ(a.Stats()->Averaged(), static_cast<uint32_t>(kBlocks));
          ASSERT_EQ(a.Length(), kBins);
          ASSERT_FLOAT_EQ(a.HzRes(), 100);
          b.SetFrequency(100.0f * line);
          if (!recursive) {
            b.ComputeResult();
            EXPECT_EQ(b.B().Rows(), 0);  // a block run's sums are spent on its result
          }
          a.ComputeOutput();
          const auto& e = FieldOf(ref, kind.Field + std::to_string(line)).Values;
          ASSERT_EQ(a.Amplt()->Length(), kBins);
          for (int k = 0; k < kBins; ++k)
            EXPECT_NEAR(a.Amplt()->Values()[k], e[k], 2e-5 * std::max(1.0, std::fabs(e[k]))) << k;
        }
}

TEST(BiSpectrumAnalyzer, ResultShapes) {
  TBiSpectrumAnalyzer a(nullptr);
  a.SetMethod(smBurg);
  RunBlocks(a);
  EXPECT_EQ(a.Method(), smFFT);  // the products need the transform
  TBiAnalyzer& b = *a.BiAnalyzer();
  // The principal region: Nyquist index + 1 rows of half the bins.
  EXPECT_EQ(b.B().Rows(), kBins / 2 + 1);
  EXPECT_EQ(b.B().Cols(), kBins / 2);
  EXPECT_EQ(b.R().Rows(), kBins / 2 + 1);
  // A change of the line mode restarts the averages; the next block brings the new shape.
  b.SetSingleLinesOnly(true);
  EXPECT_EQ(a.Stats()->Averaged(), 0u);
  TVec lines;
  lines.Size(3, false);
  lines.Values()[0] = 100;
  lines.Values()[1] = 300;
  lines.Values()[2] = 5000;  // beyond the last line of the region: its last line
  b.SetLines(&lines);
  RunBlocks(a);
  EXPECT_EQ(b.R().Rows(), 3);
  EXPECT_EQ(b.R().Cols(), kBins);
  b.SetFrequency(5000);
  EXPECT_FLOAT_EQ(b.Frequency(), 1600);  // HzRes × (Length div 2)
  b.SetFrequency(-5);
  EXPECT_FLOAT_EQ(b.Frequency(), 1600);
  // No line within HzRes of Frequency: zeros.
  a.ComputeOutput();
  EXPECT_EQ(a.Amplt()->Length(), kBins);
  EXPECT_EQ(a.MaxAmplt(), 0);
  b.SetFrequency(300);
  a.ComputeOutput();
  EXPECT_GT(a.MaxAmplt(), 0);
  // Bins 0..2 and 29..31 lie outside the triangle of line 3.
  for (int k : {0, 1, 2, 29, 30, 31}) EXPECT_EQ(a.Amplt()->Values()[k], 0) << k;
}

TEST(BiSpectrumAnalyzer, EmptyLineSetGivesAZeroLine) {
  TBiSpectrumAnalyzer a(nullptr);
  a.BiAnalyzer()->SetSingleLinesOnly(true);
  RunBlocks(a);
  EXPECT_EQ(a.BiAnalyzer()->R().Rows(), 0);
  a.BiAnalyzer()->SetFrequency(400);
  a.ComputeOutput();
  ASSERT_EQ(a.Amplt()->Length(), kBins);
  EXPECT_EQ(a.MaxAmplt(), 0);
  EXPECT_EQ(a.MinAmplt(), 0);
}

TEST(BiSpectrumAnalyzer, SettingsTravelInComponentStreams) {
  TBiSpectrumAnalyzer src(nullptr);
  TBiAnalyzer& b = *src.BiAnalyzer();
  b.SetTransform(hoBispectrum);
  b.SetBicoherenceType(bctDefault);
  b.SetRecursive(false);
  b.SetSingleLinesOnly(true);
  RunBlocks(src);
  b.SetFrequency(900);  // beyond the range of a new analyzer: loading must keep it
  TVec lines;
  lines.Size(2, false);
  lines.Values()[0] = 100;
  lines.Values()[1] = 300;
  b.SetLines(&lines);
  TMemoryStream s;
  src.SaveToStream(s);
  s.SetPosition(0);
  TBiSpectrumAnalyzer dst(nullptr);
  dst.LoadFromStream(s);
  const TBiAnalyzer& d = *dst.BiAnalyzer();
  EXPECT_EQ(d.Transform(), hoBispectrum);
  EXPECT_EQ(d.BicoherenceType(), bctDefault);
  EXPECT_FALSE(d.Recursive());
  EXPECT_TRUE(d.SingleLinesOnly());
  EXPECT_FLOAT_EQ(d.Frequency(), 900);
  ASSERT_EQ(d.Lines()->Length(), 2);
  EXPECT_EQ(d.Lines()->Values()[1], 300);
}

TEST(BiSpectrumAnalyzer, NegativeLineIsRefused) {
  TBiSpectrumAnalyzer a(nullptr);
  a.SetName("Bi");
  a.BiAnalyzer()->SetSingleLinesOnly(true);
  TVec lines;
  lines.Size(1, false);
  lines.Values()[0] = -300;
  a.BiAnalyzer()->SetLines(&lines);
  TVec x;
  x.Size(kLen, false);
  for (int i = 0; i < kLen; ++i) x.Values()[i] = static_cast<float>(std::sin(0.3 * i));
  EXPECT_EQ(MessageOf([&] { a.Process(&x, nullptr, kFs); }), "Bi: Index < 0");
  EXPECT_EQ(a.Stats()->Averaged(), 0u);
}

}  // namespace
}  // namespace kalvo
