// The reader as a source: framing of the last block, overlap, loops, records, names and the
// errors of opening.
#include <cmath>
#include <functional>

#include "SignalioFixture.h"
#include "signal/SignalAnalysis.h"
#include "signal/SignalProcessing.h"

namespace kalvo::test {
namespace {

/// A ".bin" record of N samples 1, 2, ..., N lasting one second.
std::vector<uint8_t> Ramp(int N) {
  TBytes b;
  b.Put<int32_t>(N).Put<float>(1);
  for (int i = 1; i <= N; ++i) b.Put<float>(float(i));
  return b.B;
}

struct Block {
  float First;
  int32_t Length;
  int32_t Zeros;  // trailing zero values
  bool operator==(const Block&) const = default;
};

/// The blocks of a pull run; MaxFrames as the first block leaves it.
std::vector<Block> PullBlocks(TSignalRead& R, int64_t* MaxFrames = nullptr) {
  std::vector<Block> out;
  for (int guard = 0; guard < 100 && R.Pull() != pipeEnd; ++guard) {
    if (guard == 0 && MaxFrames) *MaxFrames = R.MaxFrames();
    const TSample* v = R.Data()->Values();
    int32_t zeros = 0;
    for (int32_t i = R.Length() - 1; i >= 0 && v[i] == 0; --i) ++zeros;
    out.push_back({v[0], R.Length(), zeros});
  }
  return out;
}

struct FramingCase {
  const char* Name;
  TLastFrameCheck Check;
  float Overlap;
  int64_t MaxFrames;
  std::vector<Block> Blocks;
};

const FramingCase kFraming[] = {
    {"ZeroPadded", lfcZeroPadded, 0, 2, {{1, 512, 0}, {513, 512, 24}}},
    {"LastFullBlock", lfcLastFullBlock, 0, 1, {{1, 512, 0}}},
    {"AdjustLength", lfcAdjustLength, 0, 2, {{1, 512, 0}, {513, 488, 0}}},
    {"HalfOverlap", lfcZeroPadded, 50, 4, {{1, 512, 0}, {257, 512, 0}, {513, 512, 24}, {769, 512, 280}}},
};

class Framing : public SignalFileTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(Framing, ThousandSamplesInBlocksOf512) {
  const FramingCase& c = GetParam();
  TSignalRead r(nullptr);
  r.SetFileName(Write("ramp.bin", Ramp(1000)));
  r.SetLength(512);
  r.SetLastFrameCheck(c.Check);
  r.SetOverlappingPercent(c.Overlap);
  r.OpenFile();
  EXPECT_EQ(r.OverlappingSamples(), c.Overlap == 50 ? 256 : 0);
  int64_t maxFrames = -1;
  EXPECT_EQ(PullBlocks(r, &maxFrames), c.Blocks);
  EXPECT_EQ(maxFrames, c.MaxFrames);
  EXPECT_EQ(r.PipeState(), pipeEnd);
}

INSTANTIATE_TEST_SUITE_P(LastBlock, Framing, ::testing::ValuesIn(kFraming),
                         [](const auto& I) { return std::string(I.param.Name); });

TEST_F(SignalFileTest, OverlapOfAWholeBlockIsStoredAs100AndStopsTheAdvance) {
  TSignalRead r(nullptr);
  r.SetFileName(Write("ramp.bin", Ramp(1000)));
  r.SetLength(512);
  r.SetOverlappingPercent(150);
  EXPECT_EQ(r.OverlappingPercent(), 100);
  EXPECT_EQ(r.OverlappingSamples(), 512);
  try {
    r.AdvanceFrame();
    FAIL() << "no error";
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "TSignalRead.AdvanceFrame not possible: ((Length div ChannelCount) <= fOverlappingSamples)!");
  }
}

TEST_F(SignalFileTest, LoopReturnsToTheSelectionStart) {
  TSignalRead r(nullptr);
  r.SetFileName(Write("ramp.bin", Ramp(1000)));
  r.SetLength(400);
  r.SetLoop(true);
  r.SetSelectionStart(100);
  r.SetLastFrameCheck(lfcLastFullBlock);
  std::vector<float> firsts;
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(r.Pull(), pipeEnd);
    firsts.push_back(r.Data()->Values()[0]);
  }
  // 0 and 400 are whole blocks; 800 is not, so the reader starts again at 100.
  EXPECT_EQ(firsts, (std::vector<float>{1, 401, 101, 501}));
}

TEST_F(SignalFileTest, RecordNumbersAreClampedAndNeedAnOpenFile) {
  TBytes b;
  for (int rec = 0; rec < 2; ++rec) {
    b.Put<int32_t>(2).Put<double>(10 + rec).Put<int32_t>(prSingle).Put<int32_t>(0).Put<int32_t>(1);
    b.Put<float>(float(rec)).Put<float>(float(rec));
  }
  TSignalRead r(nullptr);
  r.SetFileName(Write("two.dat", b.B));
  r.SetRecordNumber(1);  // closed: not remembered
  EXPECT_EQ(r.RecordNumber(), 0);
  r.OpenFile();
  const std::pair<int32_t, int32_t> cases[] = {{5, 1}, {-3, 0}, {1, 1}};
  for (auto [asked, got] : cases) {
    r.SetRecordNumber(asked);
    EXPECT_EQ(r.RecordNumber(), got) << asked;
    EXPECT_FLOAT_EQ(r.SamplingFrequency(), 10.0f + got) << asked;
  }
}

TEST_F(SignalFileTest, ScaleFactorAndRepeatedPosition) {
  TSignalRead r(nullptr);
  r.SetFileName(Write("ramp.bin", Ramp(10)));
  r.SetLength(4);
  r.SetScaleFactor(0);
  EXPECT_EQ(r.ScaleFactor(), 1);
  r.SetScaleFactor(-2);
  int reads = 0;
  r.OnRecordPositionChange = [&](TObject*) { ++reads; };
  r.SetRecordPosition(3);
  EXPECT_EQ(std::vector<float>(r.Data()->Values(), r.Data()->Values() + 4), (std::vector<float>{-8, -10, -12, -14}));
  r.SetRecordPosition(3);  // same place, same length: nothing is read again
  EXPECT_EQ(reads, 1);
  EXPECT_FLOAT_EQ(r.RecordTimePosition(), 0.3f);
}

TEST_F(SignalFileTest, OpeningErrors) {
  TSignalRead r(nullptr);
  const std::string missing = PathOf("none.dat");
  r.SetFileName(missing);
  try {
    r.OpenFile();
    FAIL();
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "File not found: " + missing);
  }
  try {
    r.SetFileName(PathOf("x.xyz"));
    FAIL();
  } catch (const EKalvoException& e) {
    EXPECT_EQ(e.Message(), "Unknown file file format extension: .xyz");
  }
  EXPECT_EQ(r.FileName(), missing);

  struct Case {
    const char* Name;
    std::string Text;
    std::string Sidecar;
    std::string Message;
  };
  const Case cases[] = {
      {"a.sfs", "abc\r\n1\r\n\r\n1\r\n", "",
       "Error when loading file a.sfs: And error occured when reading the first line of .sfs file format. The first "
       "line should contain the number of samples in the signal, but currently reads \" abc \". The error message "
       "reported is '' is not a valid integer value"},
      {"a.asc", "1\r\n2\r\n", "", "Error when loading file a.asc: Delimiter for .asc must be tab or space!"},
      {"a.raw", "\1\2", "Sampling frequency = 1\r\nNumber of channels = 1\r\nPrecision = 4\r\n",
       "Error when loading file a.raw: The header file must have 4 lines!"},
      {"b.raw", "\1\2", "Sampling frequency = 1\r\nNumber of channels = two\r\nPrecision = 4\r\nComplex = false\r\n",
       "Error when loading file b.raw: Error occured while reading the header file at line number 2. The line "
       "contains \" Number of channels = two \" and raised the error message: 'two' is not a valid integer value"},
  };
  for (const Case& c : cases) {
    const std::string path = WriteText(c.Name, c.Text);
    if (!c.Sidecar.empty()) WriteText(std::filesystem::path(c.Name).replace_extension(".header").string(), c.Sidecar);
    r.SetFileName(path);
    try {
      r.OpenFile();
      ADD_FAILURE() << c.Name;
    } catch (const EKalvoException& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_FALSE(r.IsOpen());
  }
}

// Without a ".header" beside it, a raw dump is taken as doubles.
TEST_F(SignalFileTest, HeaderlessRawFilesHoldDoubles) {
  TBytes b;
  for (int i = 1; i <= 10; ++i) b.Put<double>(i);
  for (const char* name : {"a.raw", "a.pcm"}) {
    SCOPED_TRACE(name);
    TSignalRead r(nullptr);
    EXPECT_EQ(r.Precision(), prDouble);
    r.SetFileName(Write(name, b.B));
    r.SetLength(10);
    r.OpenFile();
    EXPECT_EQ(r.RecordLength(), 10);
    r.SetRecordPosition(0);
    std::vector<float> want;
    for (int i = 1; i <= 10; ++i) want.push_back(float(i));
    EXPECT_EQ(std::vector<float>(r.Data()->Values(), r.Data()->Values() + 10), want);
  }
}

// A stored reader keeps reading the whole record: SelectionStop -1 is the stream default, left
// out of the stream and put back when a stream leaves it out.
TEST_F(SignalFileTest, StoredReaderReadsTheWholeRecord) {
  TSignalRead plain(nullptr);
  TMemoryStream s;
  plain.SaveToStream(s);
  const std::string bytes(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
  EXPECT_EQ(bytes.find("SelectionStop"), std::string::npos);

  TSignalRead r(nullptr);
  r.SetFileName(Write("ramp.bin", Ramp(1000)));
  r.SetSelectionStop(100);
  s.SetPosition(0);
  r.LoadFromStream(s);
  EXPECT_EQ(r.SelectionStop(), -1);
  r.SetFileName(PathOf("ramp.bin"));
  r.SetLength(512);
  const std::vector<Block> blocks = PullBlocks(r);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1].First, 513);
}

TEST_F(SignalFileTest, ExtremePositionsReadZerosAndEndThePull) {
  // Positions far past the end, however they are given, read as past the end: zeros.
  const std::string wav = FixturePath("mono16.wav");
  const std::string ulaw = FixturePath("ulaw.wav");
  const std::string txt = WriteText("two.txt", "1\t2\r\n3\t4\r\n5\t6\r\n");
  const std::string bin = Write("ramp.bin", Ramp(10));
  const struct {
    const char* Move;
    std::function<void(TSignalRead&)> Apply;
  } moves[] = {
      {"position 2^61", [](TSignalRead& R) { R.SetRecordPosition(int64_t{1} << 61); }},
      {"largest position", [](TSignalRead& R) { R.SetRecordPosition(INT64_MAX); }},
      {"time 1e30 s", [](TSignalRead& R) { R.SetRecordTimePosition(1e30f); }},
      {"frame 2^60", [](TSignalRead& R) { R.SetFrameNumber(int64_t{1} << 60); }},
  };
  for (const std::string& path : {wav, ulaw, txt, bin})
    for (const auto& m : moves) {
      SCOPED_TRACE(path + ", " + m.Move);
      TSignalRead r(nullptr);
      r.SetFileName(path);
      r.SetLength(8);
      r.OpenFile();
      r.SetRecordPosition(0);
      ASSERT_NE(r.Data()->Values()[1], 0);
      m.Apply(r);
      EXPECT_GT(r.RecordPosition(), r.RecordLength());
      ASSERT_EQ(r.Length(), 8);
      EXPECT_EQ(std::vector<float>(r.Data()->Values(), r.Data()->Values() + 8), std::vector<float>(8, 0.f));
      r.SetContinuous(true);
      EXPECT_EQ(r.Pull(), pipeEnd);
    }
}

TEST(SignalReadList, AddCreatesReaders) {
  TSignalReadList list(nullptr);
  TSignalRead* r = list.Add();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(list.GetItems(0), r);
  EXPECT_EQ(r->GetEditorFormClassName(), "TFileReadDialogForm");
}

// A whole file through the graph a slot builds: reader, demultiplexer of one channel, averaging
// spectrum analyzer, pulled to the end. stereo16.wav holds 1000 Hz on the left and 500 Hz on the
// right at -6 dB, 8 kHz; both fall on bins, so the averaged Hann spectrum peaks at the amplitude
// (values stay in the file's integer units).
TEST_F(SignalFileTest, PullUntilEndThroughADemultiplexerIntoASpectrumAnalyzer) {
  for (const auto& [channel, hz] : {std::pair{0, 1000.0}, std::pair{1, 500.0}}) {
    TSignalRead r(nullptr);
    r.SetName("Reader");
    r.SetFileName(FixturePath("stereo16.wav"));
    r.SetLength(512);
    r.SetLastFrameCheck(lfcLastFullBlock);
    r.OpenFile();
    TSignalDemux demux(nullptr);
    demux.SetInput(&r);
    demux.SetChannel(channel);
    TSpectrumAnalyzer a(nullptr);
    a.SetInput(&demux);
    a.SetWindow(wtHanning);
    a.Stats()->SetAveraging(avLinearInf);
    EXPECT_EQ(a.PullUntilEnd(), pipeEnd);
    // 2000 stereo frames are 4000 values: seven full blocks of 512, each averaged once.
    EXPECT_EQ(a.Stats()->Averaged(), 7u);
    EXPECT_EQ(a.Length(), 128) << "256 samples of one channel per block";
    TSample peak = 0;
    int32_t at = -1;
    a.Amplt()->Max(peak, at, 0, a.Amplt()->Length());
    EXPECT_NEAR(at * a.HzRes(), hz, 1e-3) << channel;
    // -6 dB of full scale in the file's integer units; 16-bit quantisation stays far below the
    // tolerance.
    const double want = 32768 * std::pow(10.0, -6.0 / 20);
    EXPECT_NEAR(peak, want, 2e-3 * want) << channel;
  }
}

}  // namespace
}  // namespace kalvo::test
