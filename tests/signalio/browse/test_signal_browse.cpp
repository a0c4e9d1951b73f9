// The signal browser: overview files built from a known signal (checked against block extremes
// computed here directly from the samples), threaded and unthreaded builds alike, spans read
// from the right file, and rebuilding when the overviews are stale or incomplete.
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "../writer/WriterFixture.h"
#include "platform/qt/WaitEvents.h"
#include "signalio/browse/SignalBrowse.h"
#include "tests/platform/qt/QtTestApp.h"

namespace kalvo::test {
namespace {

/// Sample k of channel c of the test signal: a slow sine with a spike every 997 samples.
float SampleAt(int64_t k, int c) {
  const float x = float(std::sin(0.001 * double(k) * (c + 1)) * 1000.0 * (c ? -2 : 1));
  return k % 997 == 0 ? x + 5000 : x;
}

/// Writes Frames samples of Channels channels to Path as ".dat" in blocks of 4096 frames.
void WriteSignal(const std::string& Path, int64_t Frames, int Channels, TSample Fs) {
  TBlockSource src(Channels, Fs);
  TSignalWrite w(nullptr);
  w.SetFileName(Path);
  w.SetInput(&src.Signal);
  for (int64_t at = 0; at < Frames; at += 4096) {
    const int64_t n = std::min<int64_t>(4096, Frames - at);
    std::vector<float> v(size_t(n * Channels));
    for (int64_t k = 0; k < n; ++k)
      for (int c = 0; c < Channels; ++c) v[size_t(k * Channels + c)] = SampleAt(at + k, c);
    src.Set(v);
    w.Update();
  }
  w.CloseFile();
}

/// (max, min) of samples [From, From + Count) of channel c, zero past Frames (the padding).
std::pair<float, float> Extremes(int64_t From, int64_t Count, int c, int64_t Frames) {
  float mx = -INFINITY, mn = INFINITY;
  for (int64_t k = From; k < From + Count; ++k) {
    const float x = k < Frames ? SampleAt(k, c) : 0.f;
    mx = std::max(mx, x);
    mn = std::min(mn, x);
  }
  return {mx, mn};
}

class SignalBrowseTest : public SignalFileTest {
protected:
  void SetUp() override {
    SignalFileTest::SetUp();
    QtApp();
  }
  /// Opens Path in B and waits for a build it starts.
  static void OpenAndWait(TSignalBrowse& B, const std::string& Path) {
    B.OpenFile(Path);
    B.ProgressDialog().WaitFor();
    ASSERT_FALSE(B.Building());
  }
};

/// Checks the overview files "<Stem>.peak" and "<Stem>.peakk" of a signal of Frames frames of
/// Channels channels built with Increment I (blocks of I²·max(Channels, 16) values) against the
/// extremes of the samples; only ".peak" when the blocks are not whole groups of I² samples.
void ExpectOverviews(const std::string& Stem, int Channels, int64_t Frames, int I, bool WholeGroups) {
  const int64_t blockFrames = int64_t(I) * I * std::max(Channels, 16) / Channels;
  const int64_t blocks = (Frames + blockFrames - 1) / blockFrames;
  TSignalRead peak(nullptr), peakk(nullptr);
  for (TSignalRead* r : {&peak, &peakk}) {
    r->SetAutoFileFormat(false);
    r->SetFileFormat(ffDat);
  }
  const std::vector<float> p = ReadRecord(Stem + ".peak", 0, &peak);
  const std::vector<float> pp = ReadRecord(Stem + ".peakk", 0, &peakk);
  EXPECT_EQ(int64_t(p.size()), blocks * blockFrames / I * 2 * Channels);
  if (WholeGroups) EXPECT_EQ(int64_t(pp.size()), blocks * blockFrames / (I * I) * 2 * Channels);
  EXPECT_EQ(peak.ChannelCount(), Channels);
  for (int c = 0; c < Channels; ++c) {
    for (int64_t j = 0; j < int64_t(p.size()) / (2 * Channels); ++j) {
      const auto [mx, mn] = Extremes(I * j, I, c, Frames);
      ASSERT_EQ(p[size_t((2 * j) * Channels + c)], mx) << c << " " << j;
      ASSERT_EQ(p[size_t((2 * j + 1) * Channels + c)], mn) << c << " " << j;
    }
    for (int64_t j = 0; WholeGroups && j < int64_t(pp.size()) / (2 * Channels); ++j) {
      const auto [mx, mn] = Extremes(I * I * j, I * I, c, Frames);
      ASSERT_EQ(pp[size_t((2 * j) * Channels + c)], mx) << c << " " << j;
      ASSERT_EQ(pp[size_t((2 * j + 1) * Channels + c)], mn) << c << " " << j;
    }
  }
}

TEST_F(SignalBrowseTest, OverviewsHoldTheBlockExtremesInBuildBlocksOf6400Values) {
  // 5 channels: blocks of 1280 frames, not a whole number of 400-sample groups, take the general
  // reduction path; its ".peakk" groups are not 400 samples long, so only ".peak" is checked.
  for (int channels : {1, 2, 4, 5}) {
    SCOPED_TRACE(channels);
    const std::string path = PathOf("sig" + std::to_string(channels) + ".dat");
    const int64_t frames = 3 * 6400 + 100;  // the last build block is mostly padding
    WriteSignal(path, frames, channels, 48000);
    TSignalBrowse b(nullptr);
    b.SetThreaded(false);
    std::vector<TKalProgressEvent> phases;
    b.OnProgressUpdate = [&](TObject* Sender, TKalProgressEvent E) {
      EXPECT_EQ(Sender, &b);
      if (E != peCycle) phases.push_back(E);
    };
    b.OpenFile(path);
    EXPECT_EQ(phases, (std::vector<TKalProgressEvent>{peInit, peCleanUp}));
    // Blocks of 6400 values: 6400 frames of a mono signal, 3200 of a stereo one.
    ExpectOverviews(PathOf("sig" + std::to_string(channels)), channels, frames, 20, channels != 5);
    TSignalRead peak(nullptr), peakk(nullptr);
    for (TSignalRead* r : {&peak, &peakk}) {
      r->SetAutoFileFormat(false);
      r->SetFileFormat(ffDat);
    }
    ReadRecord(PathOf("sig" + std::to_string(channels) + ".peak"), 0, &peak);
    ReadRecord(PathOf("sig" + std::to_string(channels) + ".peakk"), 0, &peakk);
    // The reader derives the rate from the record's time in single precision: a few ulps off.
    EXPECT_FLOAT_EQ(peak.SamplingFrequency(), 48000.f / 20);
    EXPECT_FLOAT_EQ(peakk.SamplingFrequency(), 48000.f / 400);
    for (int c = 0; c < channels; ++c) {
      const auto [mx, mn] = Extremes(0, frames, c, frames);
      EXPECT_EQ(b.MaxValues().Values()[c], mx);
      EXPECT_EQ(b.MinValues().Values()[c], std::min(mn, 0.f));  // the padding counts
    }
  }
}

TEST_F(SignalBrowseTest, ABuildOfManyBlocksWritesThemAllInOrder) {
  // Increment 3, stereo: blocks of 144 values, so that 600000 frames take more than one of the
  // build's writes (thousands of blocks each), the last one short.
  const std::string path = PathOf("many.dat");
  const int64_t frames = 600000;
  WriteSignal(path, frames, 2, 8000);
  TSignalBrowse b(nullptr);
  b.SetThreaded(false);
  b.SetIncrement(3);
  b.OpenFile(path);
  ExpectOverviews(PathOf("many"), 2, frames, 3, true);
}

TEST_F(SignalBrowseTest, ANaNSampleMakesItsOverviewPairsNaN) {
  const std::string path = PathOf("nan.dat");
  TBlockSource src(2, 1000);
  std::vector<float> v(2 * 6400, 1.f);
  v[2 * 450 + 1] = NAN;  // channel 1, frame 450: ".peak" pair 22, ".peakk" pair 1
  src.Set(v);
  {
    TSignalWrite w(nullptr);
    w.SetFileName(path);
    w.SetInput(&src.Signal);
    w.Update();
  }
  TSignalBrowse b(nullptr);
  b.SetThreaded(false);
  b.OpenFile(path);
  for (const auto& [ext, pair] : {std::pair{".peak", 22}, std::pair{".peakk", 1}}) {
    SCOPED_TRACE(ext);
    TSignalRead r(nullptr);
    r.SetAutoFileFormat(false);
    r.SetFileFormat(ffDat);
    const std::vector<float> o = ReadRecord(PathOf(std::string("nan") + ext), 0, &r);
    for (size_t i = 0; i < o.size(); ++i) {
      const bool inPair = i % 2 == 1 && i / 4 == size_t(pair);  // channel 1, both values of the pair
      EXPECT_EQ(std::isnan(o[i]), inPair) << i;
      if (!inPair) EXPECT_EQ(o[i], 1.f) << i;
    }
  }
}

TEST_F(SignalBrowseTest, ThreadedAndUnthreadedBuildsWriteTheSameBytes) {
  const std::string path = PathOf("same.dat");
  WriteSignal(path, 20000, 2, 1000);
  std::vector<uint8_t> files[2][2];
  for (bool threaded : {false, true}) {
    TSignalBrowse b(nullptr);
    b.SetThreaded(threaded);
    b.DeleteOverviewFiles(path);
    OpenAndWait(b, path);
    files[threaded][0] = ReadAllBytes(PathOf("same.peak"));
    files[threaded][1] = ReadAllBytes(PathOf("same.peakk"));
  }
  EXPECT_FALSE(files[0][0].empty());
  EXPECT_EQ(files[0][0], files[1][0]);
  EXPECT_EQ(files[0][1], files[1][1]);
}

TEST_F(SignalBrowseTest, SpansAreReadFromTheSignalThePeakOrThePeakPeakFile) {
  const std::string path = PathOf("long.dat");
  const int64_t frames = 200000;
  WriteSignal(path, frames, 1, 8000);
  TSignalBrowse b(nullptr);
  OpenAndWait(b, path);
  const int64_t at = 40000;
  const struct {
    int32_t Span;
    TSignalRead* Reader;
    int64_t Factor;  // samples per overview pair; 1: the samples themselves
  } cases[] = {{16384, &b.DataReader(), 1},
               {819199, &b.DataReader(), 1},
               {819200, &b.PeakReader(), 20},
               {40960 * 400, &b.PeakReader(), 20},
               {40960 * 400 + 1, &b.PeakPeakReader(), 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Span);
    b.SetSpanLength(c.Span);
    EXPECT_EQ(b.ActiveReader(), c.Reader);
    EXPECT_EQ(b.UsesOverview(), c.Factor > 1);
    b.SetPosition(at);
    const TVec& s = b.SpanData();
    if (c.Factor == 1) {
      ASSERT_EQ(s.Length(), c.Span);
      for (int k = 0; k < 100; ++k) ASSERT_EQ(s.Values()[k], SampleAt(at + k, 0)) << k;
      if (frames - at < c.Span) EXPECT_EQ(s.Values()[frames - at], 0);  // past the end: zeros
    } else {
      ASSERT_EQ(s.Length(), c.Span / c.Factor * 2);
      for (int j = 0; j < 20; ++j) {
        const auto [mx, mn] = Extremes(at + j * c.Factor, c.Factor, 0, frames);
        ASSERT_EQ(s.Values()[2 * j], mx) << j;
        ASSERT_EQ(s.Values()[2 * j + 1], mn) << j;
      }
    }
    EXPECT_EQ(c.Reader->Length(), 2);  // no large block kept between reads
  }
}

TEST_F(SignalBrowseTest, StaleOrIncompleteOverviewsAreRebuiltAndCurrentOnesReused) {
  const std::string path = PathOf("stale.dat");
  WriteSignal(path, 10000, 1, 1000);
  TSignalBrowse b(nullptr);
  b.SetThreaded(false);
  int builds = 0;
  b.OnProgressUpdate = [&](TObject*, TKalProgressEvent E) { builds += E == peInit; };
  b.OpenFile(path);
  EXPECT_EQ(builds, 1);
  b.OpenFile(path);  // current: opened, not rebuilt
  EXPECT_EQ(builds, 1);
  EXPECT_TRUE(b.PeakReader().IsOpen());

  const auto peakTime = std::filesystem::last_write_time(PathOf("stale.peak"));
  std::filesystem::last_write_time(path, peakTime + std::chrono::seconds(5));  // the signal changed later
  b.OpenFile(path);
  EXPECT_EQ(builds, 2);

  std::filesystem::remove(PathOf("stale.peakk"));
  std::filesystem::last_write_time(PathOf("stale.peak"), peakTime + std::chrono::seconds(60));
  EXPECT_FALSE(b.OverviewFilesExist(path));
  EXPECT_FALSE(std::filesystem::exists(PathOf("stale.peak")));  // the lone file went too
  b.OpenFile(path);
  EXPECT_EQ(builds, 3);
  EXPECT_TRUE(std::filesystem::exists(PathOf("stale.peak")));
  EXPECT_TRUE(std::filesystem::exists(PathOf("stale.peakk")));
}

TEST_F(SignalBrowseTest, OverviewsThatDoNotFitTheSignalAreRebuiltHoweverNewTheyAre) {
  // Each case spoils the overviews of a signal of 30000 frames after they were built; all of
  // them are newer than the signal.
  const std::string path = PathOf("fit.dat");
  const int64_t frames = 30000;
  WriteSignal(path, frames, 2, 1000);
  WriteSignal(PathOf("other.dat"), 9000, 2, 1000);
  const struct {
    const char* Name;
    std::function<void()> Spoil;
  } cases[] = {
      {"cut mid-values", [&] { std::filesystem::resize_file(PathOf("fit.peak"), std::filesystem::file_size(PathOf("fit.peak")) - 6); }},
      {"of another signal",
       [&] {
         TSignalBrowse o(nullptr);
         o.SetThreaded(false);
         o.OpenFile(PathOf("other.dat"));
         for (const char* ext : {".peak", ".peakk"})
           std::filesystem::copy_file(PathOf(std::string("other") + ext), PathOf(std::string("fit") + ext),
                                      std::filesystem::copy_options::overwrite_existing);
       }},
      {"of another increment",
       [&] {
         TSignalBrowse o(nullptr);
         o.SetThreaded(false);
         o.SetIncrement(10);
         o.DeleteOverviewFiles(path);
         o.OpenFile(path);
       }},
      {"damaged header", [&] { WriteAllBytes(PathOf("fit.peakk"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}); }},
      {"cancelled",
       [&] {
         // The build is stopped from the worker as it reads its fourth block.
         TSignalBrowse o(nullptr);
         o.DeleteOverviewFiles(path);
         int reads = 0;
         o.DataReader().OnRecordPositionChange = [&](TObject*) {
           if (++reads == 4) o.ProgressDialog().CancelClick();
         };
         o.OpenFile(path);
         o.ProgressDialog().WaitFor();
         o.DataReader().OnRecordPositionChange = nullptr;
         TSignalRead peak(nullptr);
         peak.SetAutoFileFormat(false);
         peak.SetFileFormat(ffDat);
         EXPECT_LT(ReadRecord(PathOf("fit.peak"), 0, &peak).size(), size_t(frames / 20 * 2 * 2));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSignalBrowse b(nullptr);
    b.SetThreaded(false);
    b.OpenFile(path);  // overviews that fit
    c.Spoil();
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(PathOf("fit.peak")) - std::chrono::seconds(5));
    int builds = 0;
    b.OnProgressUpdate = [&](TObject*, TKalProgressEvent E) { builds += E == peInit; };
    b.OpenFile(path);
    EXPECT_EQ(builds, 1);
    ExpectOverviews(PathOf("fit"), 2, frames, 20, true);
    b.OpenFile(path);  // now they fit: opened as they are
    EXPECT_EQ(builds, 1);
  }
}

TEST_F(SignalBrowseTest, TheProgressRangeIsTheRunOfTheCounter) {
  // Two records of 10000 and 45000 frames, mono: 2 and 8 build blocks of 6400 frames; the
  // counter goes up for every block after a record's first.
  const std::string path = PathOf("range.dat");
  for (int64_t frames : {10000, 45000}) {
    TBlockSource src(1, 1000);
    TSignalWrite w(nullptr);
    w.SetFileName(path);
    w.SetAppendFile(true);
    w.SetInput(&src.Signal);
    src.Set(std::vector<float>(size_t(frames), 1.f));
    w.Update();
  }
  TSignalBrowse b(nullptr);
  b.SetThreaded(false);
  // (Max, Counter) as each record's build ends: record 0's when record 1's first block is read.
  std::vector<std::pair<int32_t, int32_t>> ranges;
  b.DataReader().OnRecordPositionChange = [&](TObject*) {
    if (b.DataReader().RecordNumber() == 1 && ranges.empty())
      ranges.push_back({b.ProgressDialog().Max(), b.ProgressDialog().Counter()});
  };
  b.OpenFile(path);
  b.DataReader().OnRecordPositionChange = nullptr;
  ranges.push_back({b.ProgressDialog().Max(), b.ProgressDialog().Counter()});
  EXPECT_EQ(ranges, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {7, 7}}));
}

TEST_F(SignalBrowseTest, OpeningDuringAThreadedBuildWaitsForItsEnd) {
  // The end of a build arrives on the main thread; a second open while it runs must keep events
  // flowing to see it, then goes on with the new file.
  const std::string first = PathOf("first.dat"), second = PathOf("second.dat");
  WriteSignal(first, 100000, 1, 1000);
  WriteSignal(second, 5000, 1, 1000);
  TSignalBrowse b(nullptr);
  b.OpenFile(first);
  EXPECT_TRUE(b.Building());
  b.OpenFile(second);  // without events the build's end would never arrive: the test would hang
  EXPECT_EQ(b.DataReader().FileName(), second);
  b.ProgressDialog().WaitFor();
  for (const char* f : {"first.peak", "first.peakk", "second.peak", "second.peakk"})
    EXPECT_TRUE(std::filesystem::exists(PathOf(f))) << f;
  EXPECT_EQ(b.DataReader().RecordLength(), 5000);
}

TEST_F(SignalBrowseTest, OpeningWhileABuildOutlastsTheWaitIsRefusedAndKeepsTheBuild) {
  // The build is held on its thread until the second open has given up waiting (its 10 s).
  const std::string first = PathOf("held.dat"), second = PathOf("other.dat");
  WriteSignal(first, 20000, 1, 1000);
  WriteSignal(second, 5000, 1, 1000);
  TSignalBrowse b(nullptr);
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  b.DataReader().OnRecordPositionChange = [&](TObject*) {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return release; });
  };
  b.OpenFile(first);
  ASSERT_TRUE(b.Building());
  try {
    b.OpenFile(second);
    ADD_FAILURE() << "no exception";
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "Can not open " + second + ": SignalBrowse peak file update is in progress!");
  }
  EXPECT_EQ(b.DataReader().FileName(), first);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  b.ProgressDialog().WaitFor();
  b.DataReader().OnRecordPositionChange = nullptr;
  EXPECT_FALSE(b.Building());
  EXPECT_EQ(b.DataReader().RecordLength(), 20000);
  EXPECT_FALSE(std::filesystem::exists(PathOf("other.peak")));
}

// The span in seconds is whole samples of the signal's rate, whether the files are open or not.
TEST_F(SignalBrowseTest, SpanTimeIsWholeSamplesOpenOrClosed) {
  const std::string path = PathOf("span.dat");
  WriteSignal(path, 3000, 1, 1000);
  TSignalBrowse b(nullptr);
  b.SetThreaded(false);
  OpenAndWait(b, path);
  for (bool open : {true, false}) {
    SCOPED_TRACE(open);
    if (!open) b.CloseFiles();
    b.SetSpanTime(1.2345f);
    EXPECT_EQ(b.SpanLength(), 1234);
    EXPECT_FLOAT_EQ(b.SpanTime(), 1.234f);
    b.SetSpanTime(0.5f);
    EXPECT_EQ(b.SpanLength(), 500);
  }
}

TEST_F(SignalBrowseTest, RepositoryFolderAndIncrementRules) {
  const std::string path = PathOf("repo.dat");
  WriteSignal(path, 3000, 1, 1000);
  std::filesystem::create_directories(FDir / "peaks");
  TSignalBrowse b(nullptr);
  b.SetThreaded(false);
  for (const std::string folder : {(FDir / "peaks").string() + "/", (FDir / "peaks").string()}) {
    SCOPED_TRACE(folder);
    b.SetOverviewRepositoryPath(folder);
    EXPECT_EQ(b.PeakFileName(path), (FDir / "peaks" / "repo.peak").string());
    EXPECT_EQ(b.PeakPeakFileName(path), (FDir / "peaks" / "repo.peakk").string());
  }
  b.OpenFile(path);
  EXPECT_TRUE(std::filesystem::exists(FDir / "peaks" / "repo.peakk"));
  EXPECT_FALSE(std::filesystem::exists(PathOf("repo.peak")));

  b.SetIncrement(0);
  EXPECT_EQ(b.Increment(), 1);
  b.SetIncrement(20);
  b.SetThreaded(true);
  b.SetOverviewRepositoryPath("");
  b.OpenFile(path);
  ASSERT_TRUE(b.Building());
  try {
    b.SetIncrement(10);
    ADD_FAILURE() << "no exception";
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "Can not change Increment: SignalBrowse peak file update is in progress!");
  }
  b.ProgressDialog().WaitFor();
  EXPECT_EQ(b.Increment(), 20);
}

}  // namespace
}  // namespace kalvo::test
