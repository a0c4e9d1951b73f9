// The spectrum report against its expected text, the statistics messages, and the signal report.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "signal/SignalAnalysis.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::MessageOf;

// Gives analyzers known data and settings, lets their report objects write into a string list, and
// compares the text with the expected lines. ReportSpectrum prepares the spectrum side, and each
// test then picks sections through the report-item flags before it calls ReportToStrings. The
// report is appended to what the list already holds, so a list is cleared before it is used again.
// Lines copies the result into a vector, which lets whole reports or their tails be compared at
// once.
std::vector<std::string> Lines(const TStringList& S) {
  std::vector<std::string> r;
  for (int i = 0; i < S.Count(); ++i) r.push_back(S.Strings(i));
  return r;
}

/// The spectrum of make_frequency_report.py.
void ReportSpectrum(TStaticSpectrumAnalyzer& S, TSignal& In) {
  In.SetLength(256);
  In.SetSamplingFrequency(1024);
  // S receives the address of In, so the tests declare the signal before the analyzer and it is
  // destroyed last.
  S.SetInput(&In);
  S.SetLength(8);
  S.SetSamplingFrequency(1024);
  for (int i = 0; i < 8; ++i) {
    // Bin 0 gets 0.1 at -35.3 and bin 7 gets 0.8 at 34.7, so phases of both signs are printed.
    S.Amplt()->Values()[i] = 0.1f * (i + 1);
    S.Phase()->Values()[i] = 10.0f * i - 35.3f;
  }
  S.Peaks()->NormalizedFreq()->SetDefaultFS(1024);
  // HzRes depends on the length and rate of S, so this has to follow the two setters above.
  S.Peaks()->NormalizedFreq()->SetDefaultHzRes(S.HzRes());
  TSpectrumDescriptor& d = *S.Descriptor();
  // No transform is run here, so the descriptor is filled by hand with the processing the report
  // is to describe.
  d.Averaging = avLinear;
  d.AveragesMade = 4;
  d.Window = wtHanning;
  d.ScaleFactor = 2.5f;
  d.Integration = inOnce;
  // Only the first element names std::tuple, which fixes the type for the bare braces after it.
  // Some values carry more digits than the formats below keep, such as 412.0625 under 0.00 and
  // 12.34 under 0.0.
  for (auto [f, a, p] : {std::tuple{100.25f, 0.5f, 12.34f}, {200.5f, 0.125f, -45.67f}, {412.0625f, 0.0626f, 90.04f}})
    S.Marks().Add(TMarkRecord{f, a, p, 0});
  S.Bands()->Template()->Add(TBandRecord{true, {40, 80, 200, 260}, 1.5f});
  S.Bands()->Template()->Add(TBandRecord{true, {300, 300, 400, 400}, 0.25f});
  // A disabled band with a preset RMS, so the expected text also settles how such a band is
  // reported.
  S.Bands()->Template()->Add(TBandRecord{false, {1, 2, 3, 4}, 9});
  TSpectrumReport& r = *S.Report();
  r.FrequencyFormat = "0.00";
  r.AmplitudeFormat = "0.000";
  r.PhaseFormat = "0.0";
}

TEST(SpectrumReport, MatchesTheExpectedText) {
  std::ifstream f(std::string(KALVO_TEST_DATA) + "/frequency_report.txt");
  ASSERT_TRUE(f.good());
  std::vector<std::string> expected;
  for (std::string line; std::getline(f, line);) expected.push_back(line);
  TSignal in(nullptr);
  TStaticSpectrumAnalyzer s(nullptr);
  ReportSpectrum(s, in);
  TSpectrumReportSet& items = *s.Report()->ReportItems();
  items.GeneralInfo = items.MarkedPeaks = items.Phase = items.BandsRMS = items.FrequencyLines = true;
  TStringList out;
  out.Add("kept");
  s.Report()->ReportToStrings(out);
  const auto lines = Lines(out);
  // One line more than the file has, for the entry already in the list. Report line i is therefore
  // found at i + 1.
  ASSERT_EQ(lines.size(), expected.size() + 1);
  EXPECT_EQ(lines[0], "kept");
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i + 1], expected[i]) << i;

  // The date line leads, followed by a blank.
  items.GeneralInfo = items.MarkedPeaks = items.Phase = items.BandsRMS = items.FrequencyLines = false;
  items.DateTime = true;
  out.Clear();
  s.Report()->ReportToStrings(out);
  ASSERT_EQ(out.Count(), 2);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(out.Strings(0).rfind("Date/time: ", 0), 0u);
  // The time differs on each run, so only the width is checked: 11 characters of label and 19 of
  // date and time.
  EXPECT_EQ(out.Strings(0).size(), std::string("Date/time: 2026-01-01 00:00:00").size());
}

TEST(SpectrumReport, StatisticsMessages) {
  struct TCase {
    int Marks;
    bool THD, RMS, Logarithmic;
    TSpectrumType Type;
    std::vector<std::string> Tail;  // the lines after the figures
  };
  const std::string one = "THD and SFDR require at least two marked peaks!";
  // Each row breaks one condition: too few marks for THD, no marks for RMS, a logarithmic scale, a
  // type other than peak amplitude. Two marks satisfy THD, so the third row gets only the scale
  // message.
  for (const TCase& c : {TCase{1, true, false, false, spAmplt, {one, ""}},
                         TCase{0, false, true, false, spAmplt, {"No peaks have been marked!", ""}},
                         TCase{2, true, false, true, spAmplt, {"", "Spectrum scale is not linear!", ""}},
                         TCase{1, false, true, false, spRMS, {"RMS: spectrum type is not peak amplitude!", ""}}}) {
    TSignal in(nullptr);
    TStaticSpectrumAnalyzer s(nullptr);
    ReportSpectrum(s, in);
    while (s.Marks().Count() > c.Marks) s.Marks().Delete(s.Marks().Count() - 1);
    s.Descriptor()->Logarithmic = c.Logarithmic;
    s.Descriptor()->SpectrumType = c.Type;
    TSpectrumReportSet& items = *s.Report()->ReportItems();
    items.THD = c.THD;
    items.RMS = c.RMS;
    TStringList out;
    s.Report()->ReportToStrings(out);
    const auto lines = Lines(out);
    ASSERT_GE(lines.size(), 3 + c.Tail.size());
    EXPECT_EQ(lines[0], "Statistics:");
    EXPECT_EQ(lines[1], "");
    const std::string figure = c.THD ? "Total harmonic distortion (THD): " : "Root mean square (RMS): ";
    EXPECT_EQ(lines[2].rfind(figure, 0), 0u) << lines[2];
    // Comparing through to the end also catches surplus lines, which the size check above lets
    // pass.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), c.Tail) << c.Marks;
  }
  EXPECT_EQ(MessageOf([] { TSpectrumReport r(nullptr); }), "AOwner = nil");
}

TEST(SignalReport, SettingsAndStatistics) {
  TSignal in(nullptr);
  in.SetLength(4);
  in.SetSamplingFrequency(8);
  TOscilan o(nullptr);
  o.SetInput(&in);
  o.Data()->Size(4, false);
  // The data is filled by hand and Update is not called, so the rotation and transform set below
  // appear in the report as settings while the four samples stay 3.
  o.Data()->FillValue(TSample{3});
  o.SetSamplingFrequency(8);
  o.SetRemoveDC(true);
  o.SetRotation(2);
  o.SetTransform(ttAutoCorr);
  o.SetAutoCorrType(ctBiased);
  o.SetCorrTaps1(16);
  TSignalReportSet& items = *o.Report()->ReportItems();
  items.GeneralInfo = items.Crest = items.MinMax = true;
  TStringList out;
  o.Report()->ReportToStrings(out);
  // The derived figures: the bandwidth is half of 8 Hz, 4 samples at 8 Hz last 0.5 s, and constant
  // data has 3 as both minimum and maximum.
  const std::vector<std::string> expected = {"General info:", "", "Sampling frequency: 8 [Hz]", "Bandwidth: 4 [Hz]",
                                             "Samples analyzed: 4", "Signal length: 0.5 [s]", "", "Mean subtracted",
                                             "Signal rotated by 2 samples.", "Transform: Autocorreation",
                                             "Autocorrelation type: Biased", "Autocorrelation taps: 16", "",
                                             "Statistics:", "", "Minimum: 3", "Maximum: 3", "CREST: 0", ""};
  EXPECT_EQ(Lines(out), expected);
  EXPECT_EQ(MessageOf([] { TSignalReport r(nullptr); }), "AOwner = nil");
}

}  // namespace
}  // namespace kalvo
