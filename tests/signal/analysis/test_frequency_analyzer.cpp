// The spectrum analyzer against SciPy's Welch average and short-time transform, the spectrum
// types on a sine that falls on a bin, its traps (window cache, rotation, completed averages,
// decibels of power), bad blocks, the steady state without heap allocation, and streaming.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "platform/rtl/ComponentStream.h"
#include "signal/SignalAnalysis.h"
#include "tests/signal/analysis/AnalysisFixture.h"
#include "tests/support/AllocationCounter.h"

namespace kalvo {
namespace {

using testing::AnalysisRef;
using testing::FieldOf;
using testing::MessageOf;

const char* kFile = "frequency_analyzer.txt";
constexpr double kFs = 48000;
constexpr double kPi = std::numbers::pi;

/// The test signal of the reference generator: two tones and a little deterministic noise.
std::vector<float> TestSignal() {
  std::vector<float> x(48000);
  for (size_t i = 0; i < x.size(); ++i) {
    const double n = static_cast<double>(i);
    const double u = static_cast<double>((1103515245LL * static_cast<int64_t>(i) + 12345) % (1LL << 31)) /
                     static_cast<double>(1LL << 31);
    x[i] = static_cast<float>(std::sin(2 * kPi * 1500 * n / kFs) + 0.25 * std::sin(2 * kPi * 7012.5 * n / kFs + 0.3) +
                              0.1 * (u - 0.5));
  }
  return x;
}

/// Len samples of X from Start.
void Block(TVec& V, const std::vector<float>& X, size_t Start, int Len) {
  V.Size(Len, false);
  for (int i = 0; i < Len; ++i) V.Values()[i] = X[Start + i];
}

/// A sine of amplitude 1 at Freq, Len samples at kFs.
void Sine(TVec& V, double Freq, int Len) {
  V.Size(Len, false);
  for (int i = 0; i < Len; ++i) V.Values()[i] = static_cast<float>(std::sin(2 * kPi * Freq * i / kFs));
}

struct TTypeCase {
  TSpectrumType Type;
  bool Logarithmic;
  float Peak, Side;  // bin 32, bins 31 and 33
};

TEST(SpectrumAnalyzer, SineOnABinReadsItsAmplitudeInEveryType) {
  const float halfDb = static_cast<float>(20 * std::log10(0.5));
  for (const TTypeCase& c : {TTypeCase{spAmplt, false, 1, 0.5f}, TTypeCase{spRMS, false, 0.70710677f, 0.35355339f},
                             TTypeCase{spPower, false, 1, 0.25f}, TTypeCase{spPeakPeak, false, 2, 1},
                             // Power in decibels takes the root first: the side bins stay at -6 dB.
                             TTypeCase{spPower, true, 0, halfDb}, TTypeCase{spAmplt, true, 0, halfDb}}) {
    TSpectrumAnalyzer a(nullptr);
    a.SetWindow(wtHanning);
    a.SetSpectrumType(c.Type);
    a.SetLogarithmic(c.Logarithmic);
    TVec x;
    Sine(x, 1500, 1024);
    a.Process(&x, nullptr, static_cast<TSample>(kFs));
    ASSERT_EQ(a.Length(), 512);
    EXPECT_FLOAT_EQ(a.HzRes(), 46.875f);
    EXPECT_NEAR(a.Amplt()->Values()[32], c.Peak, 1e-5) << c.Type << " " << c.Logarithmic;
    EXPECT_NEAR(a.Amplt()->Values()[31], c.Side, 1e-5) << c.Type << " " << c.Logarithmic;
    EXPECT_NEAR(a.Amplt()->Values()[33], c.Side, 1e-5) << c.Type << " " << c.Logarithmic;
  }
}

TEST(SpectrumAnalyzer, LinearAverageOfPowerIsTwiceWelch) {
  const auto x = TestSignal();
  const auto& pxx = FieldOf(AnalysisRef(kFile, "welch"), "pxx");
  TSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  a.SetSpectrumType(spPower);
  a.Stats()->SetAveraging(avLinear);
  const int blocks = (48000 - 1024) / 512 + 1;
  a.Stats()->SetAverages(blocks);
  int notified = 0;
  a.OnNotifyUpdate = [&](TObject*) { ++notified; };
  TVec b;
  for (int k = 0; k < blocks; ++k) {
    Block(b, x, 512 * k, 1024);
    a.Process(&b, nullptr, static_cast<TSample>(kFs));
  }
  ASSERT_EQ(a.Stats()->Averaged(), static_cast<uint32_t>(blocks));
  ASSERT_EQ(a.Length(), 512);
  for (int i = 1; i < 511; ++i) EXPECT_NEAR(a.Amplt()->Values()[i], 2 * pxx.Values[i], 1e-5) << i;
  // The average is complete: a further block changes nothing, but consumers still hear of it.
  const float before = a.Amplt()->Values()[32];
  Block(b, x, 0, 1024);
  b.Mul(TSample{3});
  a.Process(&b, nullptr, static_cast<TSample>(kFs));
  EXPECT_EQ(a.Amplt()->Values()[32], before);
  EXPECT_EQ(notified, blocks + 1);
}

TEST(SpectrumAnalyzer, OneBlockIsTwiceTheShortTimeTransform) {
  const auto x = TestSignal();
  const auto& ref = AnalysisRef(kFile, "stft");
  const int block = FieldOf(ref, "block").Int(0);
  TSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  TVec b;
  Block(b, x, 512 * static_cast<size_t>(block), 1024);
  a.Process(&b, nullptr, static_cast<TSample>(kFs));
  for (int i = 0; i < 512; ++i) EXPECT_NEAR(a.Amplt()->Values()[i], 2 * FieldOf(ref, "mag").Values[i], 1e-5) << i;
}

TEST(SpectrumAnalyzer, PaddingPlacesTheBins) {
  struct TCase {
    int ZeroPadding, Bins;
    float Ratio;
  };
  for (const TCase& c : {TCase{1, 512, 1.024f}, TCase{2, 1024, 2.048f}}) {
    TSpectrumAnalyzer a(nullptr);
    a.SetZeroPadding(c.ZeroPadding);
    TVec x;
    x.Size(1000, false);
    x.FillValue(TSample{0.5f});
    a.Process(&x, nullptr, 1000);
    EXPECT_EQ(a.Length(), c.Bins);
    EXPECT_FLOAT_EQ(a.HzRes(), 500.0f / c.Bins);
    EXPECT_FLOAT_EQ(a.PaddingRatio(), c.Ratio);
    // With the mean removed a constant leaves nothing.
    EXPECT_NEAR(a.Amplt()->Max(), 0, 1e-6);
    a.SetDCDump(false);
    a.Process(&x, nullptr, 1000);
    EXPECT_GT(a.Amplt()->Values()[0], 0.5f);
    EXPECT_EQ(a.MaxIndex(), 0);
  }
}

// Marks read in the spectrum's units: with decibels on, a mark at the peak reads what the
// peak bin reads, whether the mark is looked up exactly or taken from its bin.
TEST(SpectrumAnalyzer, MarksFollowTheDecibelScale) {
  struct TCase {
    TLogType LogType;
    TInterpolationMethod Lookup;
    float Db;
  };
  const float halfDb = static_cast<float>(20 * std::log10(0.5));
  for (const TCase& c : {TCase{ltAbsolute, imNumeric, 0}, TCase{ltAbsolute, imNone, 0},
                         TCase{ltRelative, imNumeric, halfDb}, TCase{ltRelative, imNone, halfDb}}) {
    SCOPED_TRACE(::testing::Message() << c.LogType << " " << c.Lookup);
    TSpectrumAnalyzer a(nullptr);
    a.SetWindow(wtHanning);
    a.SetLogarithmic(true);
    a.SetLogType(c.LogType);
    a.Peaks()->SetTraceMethod(ptLargest);
    a.Peaks()->Interpolation()->SetMethod(c.Lookup);
    TVec x;
    Sine(x, 1500, 1024);
    x.Mul(0.5f);
    a.Process(&x, nullptr, static_cast<TSample>(kFs));
    EXPECT_NEAR(a.Amplt()->Values()[32], c.Db, 1e-4);
    ASSERT_EQ(a.Marks().Count(), 1);
    EXPECT_NEAR(a.Marks().GetItems(0)->Freq, 1500, 1e-2);
    EXPECT_NEAR(a.Marks().GetItems(0)->Amplt, c.Db, 1e-3);
    // The averaged path converts the marks alike.
    a.Stats()->SetAveraging(avLinearInf);
    a.Process(&x, nullptr, static_cast<TSample>(kFs));
    a.Recalculate();
    ASSERT_EQ(a.Marks().Count(), 1);
    EXPECT_NEAR(a.Marks().GetItems(0)->Amplt, c.Db, 1e-3);
  }
}

TEST(SpectrumAnalyzer, TransferOfASignalToItselfIsOne) {
  TSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  TVec x;
  Block(x, TestSignal(), 0, 1024);  // noisy: no bin of its transform is zero
  a.Process(&x, &x, static_cast<TSample>(kFs));
  for (int i = 1; i < a.Length(); ++i) EXPECT_NEAR(a.Amplt()->Values()[i], 1, 1e-4) << i;
}

TEST(SpectrumAnalyzer, TwoSidedTransferKeepsTheBinsOfTheInput) {
  // Both sides of the spectrum: N bins over the whole sampling frequency, with or without Output.
  TSpectrumAnalyzer a(nullptr);
  a.SetConjExtend(true);
  TVec x;
  Block(x, TestSignal(), 0, 1024);
  for (bool transfer : {false, true}) {
    SCOPED_TRACE(transfer);
    a.Process(&x, transfer ? &x : nullptr, static_cast<TSample>(kFs));
    EXPECT_EQ(a.Length(), 1024);
    EXPECT_FLOAT_EQ(a.SamplingFrequency(), 2 * kFs);
    EXPECT_FLOAT_EQ(a.HzRes(), kFs / 1024);
  }
  for (int i = 0; i < a.Length(); ++i) EXPECT_NEAR(a.Amplt()->Values()[i], 1, 1e-4) << i;
}

TEST(SpectrumAnalyzer, ErrorsInTheSystemsWords) {
  TSpectrumAnalyzer a(nullptr);
  EXPECT_EQ(MessageOf([&] { a.Process(nullptr, nullptr, 1); }), "Num = nil");
  TVec x;
  Sine(x, 1500, 64);
  a.Process(&x, nullptr, static_cast<TSample>(kFs));
  EXPECT_EQ(MessageOf([&] { a.ComputeComplexSpectrum(10, nullptr); }), "TargetLength < Input.Length");
}

TEST(SpectrumAnalyzer, ShorterBlockRebuildsTheWindowAndRestartsAveraging) {
  TSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  a.Stats()->SetAveraging(avLinearInf);
  TVec x;
  Sine(x, 1500, 1024);
  a.Process(&x, nullptr, static_cast<TSample>(kFs));
  a.Process(&x, nullptr, static_cast<TSample>(kFs));
  ASSERT_EQ(a.Stats()->Averaged(), 2u);
  Sine(x, 1500, 1000);
  a.Process(&x, nullptr, static_cast<TSample>(kFs));
  EXPECT_EQ(a.Stats()->Averaged(), 1u);
  // The window of the shorter block: its gain is that of a 1000-point periodic Hann window.
  EXPECT_NEAR(a.WindowGain(), 2, 1e-5);
  // A complex block of the same length needs its own window too.
  TVec c;
  c.Size(1000, true);
  for (int i = 0; i < 1000; ++i) c.CValues()[i] = {x.Values()[i], 0};
  a.Process(&c, nullptr, static_cast<TSample>(kFs));
  EXPECT_EQ(a.Stats()->Averaged(), 1u);
}

TEST(SpectrumAnalyzer, RotationTurnsTheInputAndBack) {
  TSpectrumAnalyzer a(nullptr);
  a.SetRotation(100);
  TVec x;
  Sine(x, 1500, 1024);
  TSignal in(nullptr);
  in.SetData(&x);
  in.SetSamplingFrequency(static_cast<TSample>(kFs));
  a.SetInput(&in);
  float first = 0;
  a.OnAfterComplexSpectrum = [&](TObject*) { first = in.Data()->Values()[0]; };
  a.Update();
  EXPECT_EQ(first, x.Values()[1024 - 100]);  // rotated while transformed
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(in.Data()->Values()[i], x.Values()[i]) << i;
  // Also when the step fails half-way.
  a.OnAfterComplexSpectrum = [](TObject*) { throw EKalvoException("stop"); };
  EXPECT_THROW(a.Update(), std::exception);
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(in.Data()->Values()[i], x.Values()[i]) << i;
  a.SetInput(nullptr);
}

TEST(SpectrumAnalyzer, BadBlocksGiveDefinedResults) {
  TSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  a.Stats()->SetAveraging(avLinearInf);
  TVec x;
  Sine(x, 1500, 256);
  a.Process(&x, nullptr, static_cast<TSample>(kFs));
  const float peak = a.Amplt()->Values()[8];
  // An empty block produces nothing and changes nothing.
  TVec empty;
  a.Process(&empty, nullptr, static_cast<TSample>(kFs));
  EXPECT_EQ(a.Amplt()->Values()[8], peak);
  EXPECT_EQ(a.Stats()->Averaged(), 1u);
  // NaN and infinity reach the spectrum as NaN, without a crash.
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    TVec b;
    b.Copy(x);
    b.Values()[17] = bad;
    a.Process(&b, nullptr, static_cast<TSample>(kFs));
    EXPECT_TRUE(std::isnan(a.Amplt()->Values()[8])) << bad;
  }
  // A change of length mid-stream restarts the average with the new block.
  Sine(x, 1500, 128);
  a.Process(&x, nullptr, static_cast<TSample>(kFs));
  EXPECT_EQ(a.Stats()->Averaged(), 1u);
  EXPECT_EQ(a.Length(), 64);
  EXPECT_NEAR(a.Amplt()->Values()[4], 1, 1e-5);
}

TEST(SpectrumAnalyzer, ChirpZZoomsOnTheTone) {
  TSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  a.SetMethod(smCZT);
  a.CZT()->SetStartFrequency(1400);
  a.CZT()->SetStopFrequency(1600);
  a.CZT()->SetFrequencyStep(1);
  TVec x;
  Sine(x, 1500, 1024);
  a.Process(&x, nullptr, static_cast<TSample>(kFs));
  ASSERT_EQ(a.Length(), 200);
  EXPECT_FLOAT_EQ(a.StartFrequency(), 1400);
  EXPECT_FLOAT_EQ(a.HzRes(), 1);
  EXPECT_EQ(a.MaxIndex(), 100);
  EXPECT_NEAR(a.Amplt()->Values()[100], 1, 1e-4);
  // The exact lookup reads the same line from the kept block.
  EXPECT_NEAR(a.AmpltAt(1500), 1, 1e-4);
}

TEST(SpectrumAnalyzer, AutoregressiveEstimatesPeakAtTheTone) {
  const auto x = TestSignal();
  for (const TSpectrumMethod m : {smYuleWalker, smBurg, smCov, smMCov}) {
    TSpectrumAnalyzer a(nullptr);
    a.SetMethod(m);
    a.SetAROrder(40);
    TVec b;
    Block(b, x, 0, 1024);
    a.Process(&b, nullptr, static_cast<TSample>(kFs));
    // Order 40: 41 coefficients padded to 256 points, 128 bins of 187.5 Hz.
    ASSERT_EQ(a.Length(), 128) << m;
    EXPECT_EQ(a.MaxIndex(), 8) << m;
    EXPECT_EQ(a.ComplexAt(1500).Re, 0) << m;  // no exact lookup for estimates
  }
}

TEST(SpectrumAnalyzer, ComplexAveragingCancelsOppositePhases) {
  struct TCase {
    TAveraging Mode;
    float Peak;
  };
  for (const TCase& c : {TCase{avLinear, 1}, TCase{avCplxLinear, 0}, TCase{avCplxLinearInf, 0}}) {
    TSpectrumAnalyzer a(nullptr);
    a.SetWindow(wtHanning);
    a.Stats()->SetAveraging(c.Mode);
    TVec x;
    Sine(x, 1500, 1024);
    a.Process(&x, nullptr, static_cast<TSample>(kFs));
    x.Mul(TSample{-1});
    a.Process(&x, nullptr, static_cast<TSample>(kFs));
    EXPECT_EQ(a.Stats()->Averaged(), 2u) << c.Mode;
    EXPECT_NEAR(a.Amplt()->Values()[32], c.Peak, 1e-5) << c.Mode;
  }
}

TEST(SpectrumAnalyzer, ExactPhaseLookupIsThePhaseOfTheSine) {
  // sin(2π·f·t + 0.7) between bins (46.875 Hz apart) and on one: the looked-up phase is 0.7.
  TSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  a.SetPhaseUnits(puRad);
  TVec x;
  for (double f : {1500.0, 1510.0, 1520.0, 1535.0, 1546.0}) {
    SCOPED_TRACE(f);
    x.Size(1024, false);
    for (int i = 0; i < 1024; ++i) x.Values()[i] = static_cast<float>(std::sin(2 * kPi * f * i / kFs + 0.7));
    a.Process(&x, nullptr, static_cast<TSample>(kFs));
    EXPECT_NEAR(a.PhaseAt(static_cast<TSample>(f)), 0.7, 2e-3);
  }
}

TEST(SpectrumAnalyzer, ExactLookupBetweenBins) {
  TSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  TVec x;
  Sine(x, 1520, 1024);  // between bins 32 and 33
  a.Process(&x, nullptr, static_cast<TSample>(kFs));
  EXPECT_LT(a.Amplt()->Values()[32], 0.95f);
  EXPECT_NEAR(a.AmpltAt(1520), 1, 1e-3);
  TVec f, z;
  f.Size(2, false);
  f.Values()[0] = 1520;
  f.Values()[1] = 1500;
  a.ComplexAtFreqs(f, z);
  EXPECT_NEAR(a.AmpltOf(z.CValues()[0]), 1, 1e-3);
  EXPECT_NEAR(std::abs(z.CValues()[1].Re - a.ComplexAt(1500).Re), 0, 1e-2);
}

// Both analyzers are created by class name from a component stream, with their settings and
// those of their companions.
TEST(SpectrumAnalyzer, StreamsByClassNameAndRoundTrips) {
  TSpectrumAnalyzer src(nullptr);
  src.SetWindow(wtBlackmanHarris);
  src.SetSpectrumType(spRMS);
  src.SetLogarithmic(true);
  src.SetLogSpan(ls90);
  src.SetZeroPadding(4);
  src.SetAROrder(12);
  src.SetMethod(smBurg);
  src.SetDCDump(false);
  src.Stats()->SetAveraging(avExponentInf);
  src.Stats()->SetExpDecay(9);
  TMemoryStream s;
  WriteComponent(s, &src);
  s.SetPosition(0);
  TComponent owner(nullptr);
  auto* dst = dynamic_cast<TSpectrumAnalyzer*>(ReadComponent(s, nullptr, &owner));
  ASSERT_NE(dst, nullptr);
  EXPECT_EQ(dst->Window(), wtBlackmanHarris);
  EXPECT_EQ(dst->SpectrumType(), spRMS);
  EXPECT_TRUE(dst->Logarithmic());
  EXPECT_EQ(dst->LogSpan(), ls90);
  EXPECT_EQ(dst->LogSpanDb(), 90);
  EXPECT_EQ(dst->ZeroPadding(), 4);
  EXPECT_EQ(dst->AROrder(), 12);
  EXPECT_EQ(dst->Method(), smBurg);
  EXPECT_FALSE(dst->DCDump());
  EXPECT_EQ(dst->Stats()->Averaging(), avExponentInf);
  EXPECT_EQ(dst->Stats()->ExpDecay(), 9);

  TStaticSpectrumAnalyzer still(nullptr);
  TMemoryStream t;
  WriteComponent(t, &still);
  t.SetPosition(0);
  EXPECT_NE(dynamic_cast<TStaticSpectrumAnalyzer*>(ReadComponent(t, nullptr, &owner)), nullptr);
}

// A configuration file the editor dialog would load: one with no property at all (46 bytes: the
// class names and the end marks) and one whose component stream names another class are refused
// with their reason, and the analyzer keeps its settings.
TEST(SpectrumAnalyzer, AConfigurationFileThatNoSaveWritesIsRefused) {
  using namespace std::string_literals;
  const std::string head = "\x11\x00\x00\x00"s "TSpectrumAnalyzer" "TPF0";
  TSpectrumAnalyzer other(nullptr);
  TMemoryStream saved;
  other.SaveToStream(saved);
  std::string foreign(reinterpret_cast<const char*>(saved.Memory()), size_t(saved.Size()));
  foreign.replace(head.size(), 18, "\x0c" "TNoSuchClass");
  const std::pair<std::string, std::string> cases[] = {
      {head + "\x11" "TSpectrumAnalyzer" "\x00\x00\x00"s,
       "Invalid stream format: the stream of TSpectrumAnalyzer lacks its data values"},
      {foreign, "Data format type missmatch: TNoSuchClass <> TSpectrumAnalyzer"},
  };
  const std::string file =
      (std::filesystem::temp_directory_path() / ("kalvo_analyzer_" + std::to_string(::getpid()) + ".cfg")).string();
  for (const auto& [bytes, message] : cases) {
    {
      TFileStream f(file, fmCreate);
      f.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    }
    TSpectrumAnalyzer a(nullptr);
    a.SetZeroPadding(4);
    a.SetSamplingFrequency(44100);
    TMemoryStream before;
    a.SaveToStream(before);
    EXPECT_EQ(MessageOf([&] { a.LoadFromFile(file); }), message);
    EXPECT_EQ(a.SamplingFrequency(), 44100);
    EXPECT_EQ(a.ZeroPadding(), 4);
    TMemoryStream after;
    a.SaveToStream(after);
    ASSERT_EQ(after.Size(), before.Size());
    EXPECT_EQ(std::memcmp(after.Memory(), before.Memory(), size_t(before.Size())), 0);
  }
  EXPECT_EQ(cases[0].first.size(), 46u);
  std::remove(file.c_str());
}

/// The stream of A (SaveToStream), positioned at its start.
void SaveTo(TSpectrumAnalyzer& A, TMemoryStream& S) {
  A.SaveToStream(S);
  S.SetPosition(0);
}

// The working bands are the selected template's: saving stores them into it first, and loading
// lets the stream's templates replace them.
TEST(SpectrumAnalyzer, StreamsKeepTheBandsOfTheSelectedTemplate) {
  TSpectrumAnalyzer src(nullptr);
  src.Bands()->NewTemplate("t");
  src.Bands()->Template()->Add(TBandRecord{true, {100, 200, 300, 400}});
  TMemoryStream s;
  SaveTo(src, s);

  TSpectrumAnalyzer fresh(nullptr), used(nullptr);
  used.Bands()->NewTemplate("t");
  for (int i = 0; i < 3; ++i) used.Bands()->Template()->Add(TBandRecord{true, {1, 2, 3, 4}});
  for (TSpectrumAnalyzer* a : {&fresh, &used}) {
    s.SetPosition(0);
    a->LoadFromStream(s);
    EXPECT_EQ(a->Bands()->TemplateName(), "t");
    ASSERT_EQ(a->Bands()->Template()->Count(), 1);
    EXPECT_EQ(a->Bands()->Template()->GetItems(0)->Freqs[1], 200);
    // Leaving the template and coming back reads what the template holds.
    a->Bands()->SetTemplateIndex(-1);
    a->Bands()->SetTemplateName("t");
    EXPECT_EQ(a->Bands()->Template()->Count(), 1);
  }
}

#if defined(KALVO_COUNTS_ALLOCATIONS)
TEST(SpectrumAnalyzer, SteadyStateAllocatesNothing) {
  ASSERT_TRUE(testing::InstallAllocationHooks());
  const auto x = TestSignal();
  TSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  a.Stats()->SetAveraging(avLinearInf);
  TVec b;
  Block(b, x, 0, 1024);
  TSignal in(nullptr);
  in.SetSamplingFrequency(static_cast<TSample>(kFs));
  in.SetData(&b);
  a.SetInput(&in);
  for (int k = 0; k < 3; ++k) a.Update();  // the window, the descriptor and the sizes settle
  testing::StartCountingAllocations();
  for (int k = 3; k < 20; ++k) {
    in.Data()->Copy(b);
    a.Update();
  }
  EXPECT_EQ(testing::StopCountingAllocations(), 0);
  EXPECT_EQ(a.Stats()->Averaged(), 20u);
  a.SetInput(nullptr);
}
#endif

}  // namespace
}  // namespace kalvo
