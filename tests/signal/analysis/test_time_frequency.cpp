// The spectrogram against SciPy's short-time transform of a chirp, its list rules, matrices,
// decibel mode and peak traces; the descriptor record; the frequency and amplitude normalisation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "signal/SignalAnalysis.h"
#include "tests/signal/analysis/AnalysisFixture.h"

namespace kalvo {
namespace {

using testing::AnalysisRef;
using testing::FieldOf;
using testing::MessageOf;

const char* kFile = "time_frequency.txt";

/// A 64-bin spectrum at 1 Hz per bin whose every amplitude is Level, with one peak of height
/// Level + 1 at bin Peak (none when negative).
void Flat(TSpectrum& S, TSample Level, int Peak = -1) {
  S.SetLength(64);
  S.SetSamplingFrequency(128);
  S.Amplt()->FillValue(Level);
  if (Peak >= 0) S.Amplt()->Values()[Peak] = Level + 1;
}

/// The level of every stored spectrum, oldest first.
std::vector<TSample> Levels(const TSpectrogram& G) {
  std::vector<TSample> r;
  for (int i = 0; i < G.GetSpectrumCount(); ++i) r.push_back(G.GetSpectrums(i)->Amplt()->Values()[0]);
  return r;
}

TEST(Spectrogram, ChirpColumnsAreTwiceTheShortTimeTransform) {
  const auto& ref = AnalysisRef(kFile, "chirp");
  const int frames = FieldOf(ref, "frames").Int(0);
  const auto& mag = FieldOf(ref, "mag").Values;
  constexpr double fs = 48000, n = 6144;
  TSpectrumAnalyzer a(nullptr);
  a.SetWindow(wtHanning);
  TSpectrogram g(nullptr);
  g.SetInput(&a);
  TVec block;
  block.Size(1024, false);
  for (int f = 0; f < frames; ++f) {
    for (int i = 0; i < 1024; ++i) {
      const double t = (512.0 * f + i) / fs;
      block.Values()[i] = static_cast<float>(std::cos(2 * std::numbers::pi * (20000 / (2 * n / fs)) * t * t));
    }
    a.Process(&block, nullptr, static_cast<TSample>(fs));
    g.Update();
  }
  ASSERT_EQ(g.GetSpectrumCount(), frames);
  TKal m;
  g.CopyAmplt(m);
  ASSERT_EQ(m.Rows(), 512);
  ASSERT_EQ(m.Cols(), frames);
  for (int f = 0; f < frames; ++f)
    for (int i = 0; i < 512; ++i) ASSERT_NEAR(m.GetValue(i, f), 2 * mag[f * 512 + i], 1e-5) << f << " " << i;
  EXPECT_EQ(g.Descriptor()->Window, wtHanning);
  EXPECT_EQ(g.GetSpectrums(0)->Descriptor()->SamplingFrequency, 48000);

  // Decibels relative to nothing: the floor lies LogSpan below the largest amplitude; off again
  // restores every value exactly.
  g.SetLogSpan(ls60);
  g.SetLogarithmic(true);
  TKal db;
  g.CopyAmplt(db);
  const TSample top = m.Max();
  for (int f = 0; f < frames; f += 5)
    for (int i = 0; i < 512; i += 37)
      EXPECT_NEAR(db.GetValue(i, f), std::max(20 * std::log10(m.GetValue(i, f)), 20 * std::log10(top) - 60), 1e-3);
  EXPECT_TRUE(g.Descriptor()->Logarithmic);
  EXPECT_EQ(MessageOf([&] { g.InternalUpdate(); }), "TSpectrogram.Logarithmic = True");
  g.SetLogarithmic(false);
  TKal back;
  g.CopyAmplt(back);
  for (int f = 0; f < frames; ++f)
    for (int i = 0; i < 512; ++i) ASSERT_EQ(back.GetValue(i, f), m.GetValue(i, f));
  EXPECT_FALSE(g.GetSpectrums(3)->Descriptor()->Logarithmic);
}

TEST(Spectrogram, KeepsTheNewestUpToTheLimit) {
  TSpectrum s(nullptr);
  TSpectrogram g(nullptr);
  g.SetInput(&s);
  g.SetMaxSpectrumCount(3);
  g.SetSpectralDt(0.5f);
  for (int k = 1; k <= 4; ++k) {
    Flat(s, static_cast<TSample>(k));
    g.Update();
  }
  EXPECT_EQ(Levels(g), (std::vector<TSample>{2, 3, 4}));
  EXPECT_FLOAT_EQ(g.CoveredTime(), 1.5f);
  // A lower limit drops the newest at once; 0 means 1.
  g.SetMaxSpectrumCount(2);
  EXPECT_EQ(Levels(g), (std::vector<TSample>{2, 3}));
  g.SetMaxSpectrumCount(0);
  EXPECT_EQ(g.MaxSpectrumCount(), 1);
  EXPECT_EQ(Levels(g), (std::vector<TSample>{2}));
  Flat(s, 9);
  g.Update();
  EXPECT_EQ(Levels(g), (std::vector<TSample>{9}));
  g.Reset();
  EXPECT_EQ(g.GetSpectrumCount(), 0);
  EXPECT_EQ(g.CoveredTime(), 0);
  EXPECT_EQ(MessageOf([&] { g.SetSpectralDt(0); }), "SpectralDt must be positive");
  EXPECT_FLOAT_EQ(g.SpectralSamplingFrequency(), 2);
}

TEST(Spectrogram, RotatesInsertsAndResizesTheList) {
  TSpectrum s(nullptr);
  TSpectrogram g(nullptr);
  g.SetInput(&s);
  for (int k = 1; k <= 5; ++k) {
    Flat(s, static_cast<TSample>(k));
    g.Update();
  }
  struct TCase {
    int N;
    std::vector<TSample> Levels;
  };
  for (const TCase& c : {TCase{2, {4, 5, 1, 2, 3}}, TCase{-1, {5, 1, 2, 3, 4}}, TCase{7, {3, 4, 5, 1, 2}},
                         TCase{-5, {3, 4, 5, 1, 2}}, TCase{-8, {1, 2, 3, 4, 5}}}) {
    g.RotateSpectra(c.N);
    EXPECT_EQ(Levels(g), c.Levels) << c.N;
  }
  g.InsertSpectrum(1);
  g.SetSpectrumCount(4);
  const auto levels = Levels(g);
  ASSERT_EQ(levels.size(), 4u);
  EXPECT_EQ((std::vector<TSample>{levels[0], levels[2], levels[3]}), (std::vector<TSample>{1, 2, 3}));
  EXPECT_NE(MessageOf([&] { g.InsertSpectrum(6); }), "no exception");
}

TEST(Spectrogram, CopiesRangesOfTimeAndFrequency) {
  TSpectrum s(nullptr);
  TSpectrogram g(nullptr);
  g.SetInput(&s);
  TKal m;
  g.CopyAmplt(m);
  EXPECT_EQ(m.Rows() + m.Cols(), 0);
  for (int k = 0; k < 5; ++k) {
    Flat(s, static_cast<TSample>(k));
    for (int i = 0; i < 64; ++i) s.Amplt()->Values()[i] += 0.01f * i;
    g.Update();
  }
  g.CopyAmplt(m);
  EXPECT_EQ(m.Rows(), 64);
  EXPECT_EQ(m.Cols(), 5);
  struct TCase {
    float T1, T2, F1, F2;
    int Rows, Cols, FirstSpectrum, FirstBin;
  };
  for (const TCase& c : {TCase{1, 3, 10, 20, 10, 2, 1, 10}, TCase{3, 1, 20, 10, 10, 2, 1, 10},
                         TCase{-4, 100, 60, 200, 4, 5, 0, 60}, TCase{4.5f, 9, 0, 0.5f, 0, 1, 4, 0}}) {
    g.CopyAmpltRange(m, c.T1, c.T2, c.F1, c.F2);
    ASSERT_EQ(m.Rows(), c.Rows) << c.T1;
    ASSERT_EQ(m.Cols(), c.Cols) << c.T1;
    for (int k = 0; k < c.Cols; ++k)
      for (int i = 0; i < c.Rows; ++i)
        EXPECT_FLOAT_EQ(m.GetValue(i, k), (c.FirstSpectrum + k) + 0.01f * (c.FirstBin + i));
  }
  g.GetSpectrums(2)->SetLength(32);
  EXPECT_EQ(MessageOf([&] { g.CopyAmplt(m); }), "CopyAmplt: Spectrums[i].Length <> Len!");
  EXPECT_EQ(MessageOf([&] { g.CopyAmpltRange(m, 0, 1, 0, 1); }), "CopyAmplt: Spectrums[i].Length <> Len!");
}

// Matrices of a million values and more are filled in bands of rows by several threads: every
// value lands in its place, bin counts and spectrum counts off the band and block sizes included.
TEST(Spectrogram, LargeMatricesHoldEverySpectrumInItsColumn) {
  constexpr int bins = 515, count = 2047;
  TSpectrum s(nullptr);
  TSpectrogram g(nullptr);
  g.SetMaxSpectrumCount(count);
  g.SetInput(&s);
  s.SetLength(bins);
  s.SetSamplingFrequency(2 * bins);
  for (int k = 0; k < count; ++k) {
    for (int i = 0; i < bins; ++i) s.Amplt()->Values()[i] = static_cast<TSample>(k * bins + i);
    g.Update();
  }
  TKal m;
  g.CopyAmplt(m);
  ASSERT_EQ(m.Rows(), bins);
  ASSERT_EQ(m.Cols(), count);
  int wrong = 0;
  for (int i = 0; i < bins; ++i)
    for (int k = 0; k < count; ++k) wrong += m.Values()[int64_t{i} * count + k] != static_cast<TSample>(k * bins + i);
  EXPECT_EQ(wrong, 0);
  g.CopyAmpltRange(m, 3, 2046, 7, 515);
  ASSERT_EQ(m.Rows(), 508);
  ASSERT_EQ(m.Cols(), 2043);
  for (int i = 0; i < m.Rows(); ++i)
    for (int k = 0; k < m.Cols(); ++k) wrong += m.Values()[int64_t{i} * m.Cols() + k] != static_cast<TSample>((k + 3) * bins + i + 7);
  EXPECT_EQ(wrong, 0);
}

TEST(Spectrogram, TracesAPeakFromSpectrumToSpectrum) {
  TSpectrum s(nullptr);
  TSpectrogram g(nullptr);
  g.SetInput(&s);
  for (int k = 0; k < 6; ++k) {
    Flat(s, 1, 20 + 2 * k);  // the peak moves two bins per spectrum
    s.Amplt()->Values()[50] = 1.5f;  // a smaller steady one
    g.Update();
  }
  TSpectrumPeaksAnalyzer& p = *g.Peaks();
  p.Interpolation()->SetMethod(imNone);
  p.SetTraceMethod(ptLargest);
  p.SetTraceInterval(10);  // ± 3.2 bins of the 64-Hz band
  g.ApplyPeaksSettings();
  g.Traces()->SetTraceFreq(true);
  g.Traces()->SetTraceAmplt(true);
  g.UpdateTraces();
  ASSERT_EQ(g.Traces()->GetCount(), 1);
  const TTraceItem& t = *g.Traces()->GetItems(0);
  ASSERT_EQ(t.FreqTrace.Length(), 6);
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(t.FreqTrace.Values()[k], 20 + 2 * k) << k;
    EXPECT_FLOAT_EQ(t.AmpltTrace.Values()[k], 2) << k;
  }
  EXPECT_EQ(t.PhaseTrace.Length(), 0);
  EXPECT_FLOAT_EQ(g.Marks().GetItems(0)->Freq, 20);
}

TEST(Spectrogram, StoredSpectraMatchTheInputAsItWas) {
  // Phase kept, a window change between spectra, and the oldest reused at the limit: each stored
  // spectrum must read back as the analyzer's output at its own update.
  TSpectrumAnalyzer a(nullptr);
  a.SetPhaseMode(pm360);
  TSpectrogram g(nullptr);
  g.SetInput(&a);
  g.SetMaxSpectrumCount(3);
  struct TSeen {
    std::vector<TSample> Amplt, Phase;
    TSignalWindowType Window;
    TSample HzRes, SamplingFrequency;
  };
  std::vector<TSeen> seen;
  TVec block;
  block.Size(256, false);
  for (int k = 0; k < 5; ++k) {
    if (k == 3) a.SetWindow(wtHanning);
    for (int i = 0; i < 256; ++i) block.Values()[i] = static_cast<TSample>(std::sin(0.1 * (k + 1) * i) + 0.01 * k);
    a.Process(&block, nullptr, static_cast<TSample>(1000 * (k + 1)));
    g.Update();
    const TVec &am = *a.Amplt(), &ph = *a.Phase();
    seen.push_back({{am.Values(), am.Values() + am.Length()}, {ph.Values(), ph.Values() + ph.Length()},
                    a.Window(), a.HzRes(), a.SamplingFrequency()});
  }
  ASSERT_EQ(g.GetSpectrumCount(), 3);
  for (int i = 0; i < 3; ++i) {
    const TSeen& e = seen[static_cast<size_t>(i + 2)];
    TStaticSpectrumAnalyzer& s = *g.GetSpectrums(i);
    EXPECT_EQ(std::vector<TSample>(s.Amplt()->Values(), s.Amplt()->Values() + s.Length()), e.Amplt) << i;
    EXPECT_EQ(std::vector<TSample>(s.Phase()->Values(), s.Phase()->Values() + s.Phase()->Length()), e.Phase) << i;
    EXPECT_EQ(s.PhaseMode(), pm360);
    EXPECT_EQ(s.Descriptor()->Window, e.Window) << i;
    EXPECT_EQ(s.Descriptor()->SamplingFrequency, e.SamplingFrequency) << i;
    EXPECT_EQ(s.HzRes(), e.HzRes) << i;
  }
  // A spectrum handed out stays the same object, also when the limit reuses it for the newest.
  TStaticSpectrumAnalyzer* oldest = g.GetSpectrums(0);
  EXPECT_EQ(g.GetSpectrums(0), oldest);
  a.Process(&block, nullptr, 1000);
  g.Update();
  EXPECT_EQ(g.GetSpectrums(2), oldest);
  EXPECT_EQ(oldest->SamplingFrequency(), a.SamplingFrequency());
}

/// The N values at A and at B are the same bit for bit.
bool SameBits(const TSample* A, const TSample* B, int64_t N) {
  return N == 0 || std::memcmp(A, B, sizeof(TSample) * static_cast<size_t>(N)) == 0;
}

TEST(Spectrogram, FramesOnManyThreadsEqualTheFrameByFrameGraph) {
  // Several hundred frames of a chirp with noise: the batch on one and on several threads must
  // store, bit for bit, what updating the analyzer and the spectrogram frame by frame stores,
  // with and without phase, frames beyond the limit skipped, the oldest columns reused (one of
  // them held as an analyzer) and a spectrogram that already holds spectra; and the matrix made
  // straight from the frames must equal the stored spectra's.
  constexpr TSample fs = 8000;
  constexpr int32_t length = 256;
  TVec x;
  x.Size(120000, false);
  for (int i = 0; i < x.Length(); ++i)
    x.Values()[i] = static_cast<TSample>(std::cos(1e-7 * i * i) + 0.001 * ((i * 7919) % 101));
  struct TCase {
    TPhaseMode Phase;
    int32_t Hop;
    int Limit;  // MaxSpectrumCount
    int Before;  // spectra stored before the batch
  };
  for (const TCase& c : {TCase{pmIgnore, 128, 2000, 0}, TCase{pm360, 200, 2000, 0}, TCase{pmIgnore, 100, 500, 0},
                         TCase{pm360, 150, 400, 30}, TCase{pmIgnore, 256, 50, 120}}) {
    SCOPED_TRACE(::testing::Message() << "phase " << c.Phase << " hop " << c.Hop << " limit " << c.Limit);
    TSpectrumAnalyzer model(nullptr);
    model.SetWindow(wtHanning);
    model.SetPhaseMode(c.Phase);
    model.SetSpectrumType(spRMS);
    auto prepared = [&](TSpectrogram& G) {
      G.SetMaxSpectrumCount(c.Limit);
      TSpectrum s(nullptr);
      for (int k = 0; k < c.Before; ++k) {
        Flat(s, static_cast<TSample>(k));
        G.AddSpectrum(s);
      }
      if (c.Before > 0) G.GetSpectrums(0);  // the oldest held as an analyzer
    };
    // Frame by frame through the graph.
    TSpectrogram serial(nullptr);
    prepared(serial);
    {
      TSignal in(nullptr);
      in.SetSamplingFrequency(fs);
      TSpectrumAnalyzer a(nullptr);
      a.Assign(&model);
      a.SetInput(&in);
      serial.SetInput(&a);
      for (int32_t at = 0; at + length <= x.Length(); at += c.Hop) {
        in.Data()->SetSubRange(x, at, length);
        a.Update();
        serial.Update();
      }
      in.Data()->SetFullRange();
      serial.SetInput(nullptr);
      a.SetInput(nullptr);
    }
    ASSERT_GT(serial.GetSpectrumCount(), 40);
    TKal expected;
    serial.CopyAmplt(expected);
    for (int threads : {1, 4}) {
      TSpectrogram batch(nullptr);
      prepared(batch);
      batch.AddFrames(model, x, fs, length, c.Hop, threads);
      ASSERT_EQ(batch.GetSpectrumCount(), serial.GetSpectrumCount()) << threads;
      TKal m;
      batch.CopyAmplt(m);
      ASSERT_EQ(m.Rows(), expected.Rows());
      ASSERT_EQ(m.Cols(), expected.Cols());
      EXPECT_TRUE(SameBits(m.Values(), expected.Values(), int64_t{m.Rows()} * m.Cols())) << threads;
      for (int i : {0, batch.GetSpectrumCount() / 2, batch.GetSpectrumCount() - 1}) {
        const TStaticSpectrumAnalyzer &s = *batch.GetSpectrums(i), &e = *serial.GetSpectrums(i);
        EXPECT_EQ(s.PhaseMode(), e.PhaseMode()) << i;
        ASSERT_EQ(s.Phase()->Length(), e.Phase()->Length()) << i;
        EXPECT_TRUE(SameBits(s.Phase()->Values(), e.Phase()->Values(), s.Phase()->Length())) << i;
        EXPECT_EQ(s.HzRes(), e.HzRes()) << i;
        EXPECT_EQ(s.Descriptor()->SpectrumType, spRMS) << i;
        EXPECT_EQ(s.Descriptor()->Window, wtHanning) << i;
      }
      EXPECT_EQ(batch.Descriptor()->SamplingFrequency, serial.Descriptor()->SamplingFrequency);
      EXPECT_EQ(batch.CoveredTime(), serial.CoveredTime());
      // Every frame kept: the matrix straight from the frames is the same.
      if (c.Before == 0 && serial.GetSpectrumCount() < c.Limit) {
        TKal direct;
        TSpectrogram::FramesAmplt(model, x, fs, length, c.Hop, direct, threads);
        ASSERT_EQ(direct.Rows(), expected.Rows());
        ASSERT_EQ(direct.Cols(), expected.Cols());
        EXPECT_TRUE(SameBits(direct.Values(), expected.Values(), int64_t{m.Rows()} * m.Cols())) << threads;
      }
    }
  }
}

TEST(Spectrogram, FramesRefuseWhatAnUpdateRefuses) {
  TSpectrumAnalyzer model(nullptr);
  TVec x;
  x.Size(4096, false);
  x.FillValue(1);
  TSpectrogram g(nullptr);
  EXPECT_EQ(MessageOf([&] { g.AddFrames(model, x, 1000, 0, 64); }), "AddFrames: FrameLength and Hop must be positive");
  EXPECT_EQ(MessageOf([&] { g.AddFrames(model, x, 1000, 64, 0); }), "AddFrames: FrameLength and Hop must be positive");
  g.AddFrames(model, x, 1000, 8192, 64);  // no whole frame: nothing
  EXPECT_EQ(g.GetSpectrumCount(), 0);
  TKal m;
  m.Size(3, 3, false);
  TSpectrogram::FramesAmplt(model, x, 1000, 8192, 64, m);
  EXPECT_EQ(m.Rows() * m.Cols(), 0);
  g.AddFrames(model, x, 1000, 1024, 1024);
  EXPECT_EQ(g.GetSpectrumCount(), 4);
  g.SetLogarithmic(true);
  EXPECT_EQ(MessageOf([&] { g.AddFrames(model, x, 1000, 1024, 512); }), "TSpectrogram.Logarithmic = True");
  EXPECT_EQ(g.GetSpectrumCount(), 4);
}

TEST(Spectrogram, DecibelModeRestoresEachSpectrumAfterRotation) {
  TSpectrum s(nullptr);
  TSpectrogram g(nullptr);
  g.SetInput(&s);
  for (int k = 1; k <= 4; ++k) {
    Flat(s, static_cast<TSample>(k));
    g.Update();
  }
  g.GetSpectrums(1);  // one spectrum held as an analyzer, the others as stored values
  g.SetLogarithmic(true);
  EXPECT_NEAR(g.GetSpectrums(3)->Amplt()->Values()[0], 20 * std::log10(4.0), 1e-5);
  EXPECT_TRUE(g.GetSpectrums(2)->Descriptor()->Logarithmic);
  g.RotateSpectra(1);
  g.SetLogarithmic(false);
  EXPECT_EQ(Levels(g), (std::vector<TSample>{4, 1, 2, 3}));
  EXPECT_FALSE(g.GetSpectrums(0)->Descriptor()->Logarithmic);
}

TEST(SpectrumDescriptor, RecordIsByteExactAndReadsBack) {
  TSpectrumDescriptor d;
  d.Method = smBurg;
  d.Integration = diffOnce;
  d.Logarithmic = true;
  d.AveragesMade = 7;
  d.Averaging = avExponentInf;
  d.SamplingTime = 0.5f;
  d.SamplingFrequency = 2048;
  d.AROrder = 12;
  d.Window = wtKaiser;
  d.ScaleFactor = 1.5f;
  d.SpectrumType = spRMS;
  d.SidelobeAtt = 97.5f;
  d.PaddingRatio = 2;
  TMemoryStream s;
  d.WriteToStream(s);
  const auto& bytes = FieldOf(AnalysisRef(kFile, "descriptor"), "bytes").Values;
  ASSERT_EQ(s.Size(), static_cast<int64_t>(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(s.Memory()[i], bytes[i]) << i;

  TSpectrumDescriptor e;
  s.SetPosition(0);
  e.ReadFromStream(s);
  TMemoryStream again;
  e.WriteToStream(again);
  ASSERT_EQ(again.Size(), s.Size());
  EXPECT_EQ(std::memcmp(again.Memory(), s.Memory(), static_cast<size_t>(s.Size())), 0);

  // Another size, a bad ordinal and a short record leave the fields as they were.
  TSpectrumDescriptor f;
  s.Memory()[0] = 71;
  s.SetPosition(0);
  EXPECT_EQ(MessageOf([&] { f.ReadFromStream(s); }), "SizeOf(TSpectrumDescriptorRecord) does not match");
  s.Memory()[0] = 72;
  s.Memory()[4 + 40] = 40;
  s.SetPosition(0);
  EXPECT_NE(MessageOf([&] { f.ReadFromStream(s); }), "no exception");
  s.SetSize(50);
  s.SetPosition(0);
  EXPECT_NE(MessageOf([&] { f.ReadFromStream(s); }), "no exception");
  EXPECT_EQ(f.Method, smFFT);
  EXPECT_EQ(f.SamplingFrequency, 0);
}

TEST(Normalization, FrequencyAxisInMultiplesOfTheNormaliser) {
  TStaticSpectrumAnalyzer s(nullptr);
  s.SetSamplingFrequency(1000);
  TMarkRecord m;
  m.Freq = 150;
  s.Marks().Add(m);
  TNormalizedFreq& n = *s.Peaks()->NormalizedFreq();
  n.SetDefaultFS(1000);
  n.SetNormalizer(50);
  n.SetActive(true);
  EXPECT_FLOAT_EQ(s.SamplingFrequency(), 20);
  EXPECT_FLOAT_EQ(s.Marks().GetItems(0)->Freq, 3);
  // A new normaliser while active re-applies; deactivating restores the absolute axis.
  n.SetNormalizer(75);
  EXPECT_FLOAT_EQ(s.Marks().GetItems(0)->Freq, 2);
  n.SetActive(false);
  EXPECT_FLOAT_EQ(s.SamplingFrequency(), 1000);
  EXPECT_FLOAT_EQ(s.Marks().GetItems(0)->Freq, 150);
  EXPECT_EQ(n.PendingNormalizer(), 1);
}

TEST(Normalization, AmplitudeFollowsTheChosenPeak) {
  TStaticSpectrumAnalyzer s(nullptr);
  Flat(s, 2);
  for (TSample a : {4.0f, 8.0f}) {
    TMarkRecord m;
    m.Freq = a;
    m.Amplt = a;
    s.Marks().Add(m);
  }
  TNormalizedAmplt& n = *s.Peaks()->NormalizedAmplt();
  struct TCase {
    TNormTracing Tracing;
    int PeakNumber;
    TSample Expected;
  };
  for (const TCase& c : {TCase{otFirstPeak, 1, 1}, TCase{otNthPeak, 2, 8}, TCase{otNthPeak, 3, 1},
                         TCase{otLargest, 1, 8}}) {
    TNormalizedAmplt fresh(&s);
    fresh.SetTracing(c.Tracing);
    fresh.SetPeakNumber(c.PeakNumber);
    fresh.Update();
    EXPECT_EQ(fresh.PendingNormalizer(), c.Expected) << c.Tracing;
  }
  n.SetTracing(otLargest);
  n.Update();
  n.SetActive(true);
  EXPECT_FLOAT_EQ(s.Amplt()->Values()[0], 0.25f);
  EXPECT_FLOAT_EQ(s.Marks().GetItems(1)->Amplt, 1);
  n.SetActive(false);
  EXPECT_FLOAT_EQ(s.Amplt()->Values()[0], 2);
  EXPECT_FLOAT_EQ(s.Marks().GetItems(1)->Amplt, 8);
}

}  // namespace
}  // namespace kalvo
