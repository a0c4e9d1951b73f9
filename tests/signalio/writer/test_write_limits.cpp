// Records and files past the sizes their headers can count: a long recording keeps counting in
// 64 bits where the format has no count, and is stopped with an error, its file intact, where the
// count or the RIFF size would wrap round. The writer skips values to get near the limits, so
// the files are sparse: gigabytes long, hardly any of it on the disk.
#include <climits>
#include <cmath>

#include "WriterFixture.h"

namespace kalvo::test {
namespace {

/// A writer that can move its record on without writing the values.
class TSkippingWrite : public TSignalWrite {
public:
  TSkippingWrite() : TSignalWrite(nullptr) {}
  using TSignalWrite::SkipValues;
};

/// Count bytes of a file from Offset on.
std::vector<uint8_t> BytesAt(const std::string& Path, int64_t Offset, int64_t Count) {
  std::ifstream f(Path, std::ios::binary);
  f.seekg(Offset);
  std::vector<uint8_t> b(static_cast<size_t>(Count));
  f.read(reinterpret_cast<char*>(b.data()), std::streamsize(Count));
  b.resize(static_cast<size_t>(f.gcount()));
  return b;
}

template <class T> T ValueAt(const std::string& Path, int64_t Offset) {
  T v{};
  const auto b = BytesAt(Path, Offset, sizeof(T));
  if (b.size() == sizeof(T)) std::memcpy(&v, b.data(), sizeof(T));
  return v;
}

/// Update of W; its error message, empty when it wrote.
std::string UpdateMessage(TSignalWrite& W) {
  try {
    W.Update();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

class WriteLimitTest : public SignalFileTest {};

TEST_F(WriteLimitTest, RecordCountsGoPast32BitsOnlyWhereTheFormatHasNoCount) {
  constexpr int64_t kMax32 = INT32_MAX;
  constexpr int kBlock = 1000;
  const struct {
    const char* Name;
    TPrecision Precision;
    int64_t Header;      // bytes before the values
    int64_t ValueBytes;  // bytes per value
    bool Counted;        // the record header counts the values in 32 bits
  } cases[] = {{"long.dat", prByte, 24, 1, true},
               {"long.bin", prSingle, 8, 4, true},
               {"long.raw", prByte, 0, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = PathOf(c.Name);
    TBlockSource src(1, 48000);
    TSkippingWrite w;
    w.SetName("Recorder");
    w.SetFileName(path);
    w.SetPrecision(c.Precision);
    w.SetInput(&src.Signal);
    const std::vector<float> first = Pattern(kBlock, 0, 255);
    src.Set(first);
    w.Update();
    // The record now ends one block short of what a 32-bit count holds.
    w.SkipValues(kMax32 - 2 * kBlock);
    const std::vector<float> last = Pattern(kBlock, 10, 200);
    src.Set(last);
    ASSERT_EQ(UpdateMessage(w), "");
    EXPECT_EQ(w.TotalRecordLength(), kMax32);
    src.Set(first);
    const std::string message = UpdateMessage(w);
    if (!c.Counted) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(w.TotalRecordLength(), kMax32 + kBlock);
      EXPECT_EQ(w.RecordLength(), kMax32 + kBlock);
      w.CloseFile();
      EXPECT_EQ(int64_t(std::filesystem::file_size(path)), kMax32 + kBlock);
      continue;
    }
    EXPECT_EQ(message, "Recorder: Error writing file " + path + ": the record is full (its header counts at most " +
                           std::to_string(kMax32) + " values); the file was closed with what it holds");
    EXPECT_FALSE(w.IsOpen());
    // The header counts every value written, and the last block is the last thing in the file.
    EXPECT_EQ(int64_t(std::filesystem::file_size(path)), c.Header + kMax32 * c.ValueBytes);
    EXPECT_EQ(ValueAt<int32_t>(path, 0), INT32_MAX);
    if (c.ValueBytes == 4) {
      EXPECT_FLOAT_EQ(ValueAt<float>(path, 4), float(kMax32 / 48000.0));
    }
    std::vector<float> tail(kBlock);
    for (int i = 0; i < kBlock; ++i)
      tail[size_t(i)] = c.ValueBytes == 1 ? float(ValueAt<uint8_t>(path, c.Header + kMax32 - kBlock + i))
                                          : ValueAt<float>(path, c.Header + (kMax32 - kBlock + i) * 4);
    EXPECT_EQ(tail, last);
    // Later blocks are refused the same way and leave the file as it is.
    EXPECT_EQ(UpdateMessage(w), message);
    EXPECT_EQ(int64_t(std::filesystem::file_size(path)), c.Header + kMax32 * c.ValueBytes);
  }
}

TEST_F(WriteLimitTest, AWavRecordingStopsBeforeItsRiffSizeWrapsAndKeepsItsInfoChunk) {
  const std::string path = PathOf("long.wav");
  constexpr int kBlock = 1 << 18;  // one-byte samples
  constexpr int64_t kHeader = 68;  // "RIFF" form, 40-byte "fmt " chunk, "data" chunk header
  TBlockSource src(1, 48000);
  TSkippingWrite w;
  w.SetName("Recorder");
  w.SetFileName(path);
  w.SetPrecision(prByte);
  w.SetAuthorInfo("Long run");
  w.SetInput(&src.Signal);
  src.Set(Pattern(kBlock, -128, 127));
  w.Update();
  // Three blocks short of 4 GB: two more fit, the third would leave no room for the info chunk.
  w.SkipValues(int64_t{UINT32_MAX} - kHeader - 4 * int64_t{kBlock});
  std::string message;
  int blocks = 0;
  for (; blocks < 8 && message.empty(); ++blocks) message = UpdateMessage(w);
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(message, "Recorder: Error writing file " + path +
                         ": the file is full (a WAV file holds at most 4 GB); the file was closed with what it holds");
  EXPECT_FALSE(w.IsOpen());
  const int64_t size = int64_t(std::filesystem::file_size(path));
  ASSERT_LE(size - 8, int64_t{UINT32_MAX});
  // Sizes that say what the file holds, the samples of the last block, then "LIST"/"INFO".
  const int64_t data = int64_t{UINT32_MAX} - kHeader - kBlock;
  EXPECT_EQ(int64_t(ValueAt<uint32_t>(path, 4)), size - 8);
  EXPECT_EQ(int64_t(ValueAt<uint32_t>(path, 64)), data);
  EXPECT_EQ(ValueAt<uint8_t>(path, kHeader + data - 1), uint8_t(std::lround(src.Signal.Data()->Values()[kBlock - 1] + 128)));
  const auto info = BytesAt(path, kHeader + data + (data & 1), 512);
  const std::string text(info.begin(), info.end());
  EXPECT_EQ(text.rfind("LIST", 0), 0u);
  EXPECT_NE(text.find("INFO"), std::string::npos);
  EXPECT_NE(text.find("Long run"), std::string::npos);
  EXPECT_EQ(UpdateMessage(w), message);
  EXPECT_EQ(int64_t(std::filesystem::file_size(path)), size);
}

}  // namespace
}  // namespace kalvo::test
