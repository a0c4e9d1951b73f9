// Every format but WAV, written byte by byte or line by line and read back: record count,
// channels, sampling frequency and the values of record 0, with zeros after the record's end.
#include <functional>

#include "SignalioFixture.h"

namespace kalvo::test {
namespace {

// The leading count covers all channels: 6 values in 2 channels make the 3 samples expected as
// RecordLength. Records follow each other without a gap, so record 1 is found only if the size of
// record 0 is worked out correctly.
std::vector<uint8_t> DatFile() {
  TBytes b;
  // Record 0: 3 samples of 2 channels, 16-bit, 100 Hz.
  b.Put<int32_t>(6).Put<double>(100).Put<int32_t>(prSmallInt).Put<int32_t>(0).Put<int32_t>(2);
  for (int16_t v : {1, -2, 3, -4, 5, -6}) b.Put(v);
  // Record 1: 4 samples of 1 channel, single, 50 Hz.
  b.Put<int32_t>(4).Put<double>(50).Put<int32_t>(prSingle).Put<int32_t>(0).Put<int32_t>(1);
  // Precision, channels and rate all differ from record 0, so settings kept from that record would
  // show up in SecondRecord.
  for (float v : {0.5f, 1.5f, 2.5f, 3.5f}) b.Put(v);
  return b.B;
}

// The float after the count is the duration in seconds: 3 / 0.03 gives 100 Hz for record 0, and 2
// / 1 gives 2 Hz for record 1.
std::vector<uint8_t> BinFile() {
  TBytes b;
  b.Put<int32_t>(3).Put<float>(0.03f).Put<float>(1).Put<float>(2).Put<float>(3);
  b.Put<int32_t>(2).Put<float>(1).Put<float>(7).Put<float>(8);
  return b.B;
}

std::vector<uint8_t> DbnFile() {
  TBytes b;
  b.Put<int32_t>(4).Put<double>(2.0);
  for (double v : {1.25, -2.5, 3.0, 4.0}) b.Put(v);
  return b.B;
}

std::vector<uint8_t> Text(const std::string& S) { return std::vector<uint8_t>(S.begin(), S.end()); }

// Fs is text, so it reaches the file exactly as the case spells it.
std::string Header(const std::string& Fs, int Channels, int Precision, const std::string& Complex = "false") {
  return "Sampling frequency = " + Fs + "\r\nNumber of channels = " + std::to_string(Channels) +
         "\r\nPrecision = " + std::to_string(Precision) + "\r\nComplex = " + Complex + "\r\n";
}

struct FormatCase {
  const char* Name;
  // A function, so the bytes are built when the test runs and not with the static table.
  std::function<std::vector<uint8_t>()> Bytes;
  std::string Sidecar;  // ".header" text, empty for none
  TFileFormat Format;
  int32_t Records;
  int32_t Channels;
  // Samples per channel, not values: a.raw has 4 values in 2 channels and a length of 2.
  int64_t RecordLength;
  float SamplingFrequency;
  std::vector<float> Values;  // record 0, zeros follow up to 8 values
};

const FormatCase kCases[] = {
    {"a.dat", DatFile, "", ffDat, 2, 2, 3, 100, {1, -2, 3, -4, 5, -6}},
    {"a.bin", BinFile, "", ffBin, 2, 1, 3, 100, {1, 2, 3}},
    {"a.dbn", DbnFile, "", ffDbn, 1, 1, 4, 2, {1.25f, -2.5f, 3, 4}},
    {"a.raw", [] { TBytes b; for (int16_t v : {10, 20, 30, 40}) b.Put(v); return b.B; }, Header("1000", 2, prSmallInt),
     ffRaw, 1, 2, 2, 1000, {10, 20, 30, 40}},
    {"a.pcm", [] { TBytes b; for (int32_t v : {-7, 70000}) b.Put(v); return b.B; }, Header("250", 1, prInteger),
     ffPCM, 1, 1, 2, 250, {-7, 70000}},
    {"a.dbl", [] { TBytes b; for (double v : {0.25, 0.5, 0.75}) b.Put(v); return b.B; }, Header("8", 1, prSmallInt),
     ffDbl, 1, 1, 3, 8, {0.25f, 0.5f, 0.75f}},
    {"a.sgl", [] { return Text("3\r\n0.5\r\n1;2;3\r\n2\r\n1\r\n4;5\r\n"); }, "", ffSgl, 2, 1, 3, 6, {1, 2, 3}},
    {"a.sfs", [] { return Text("3\r\n0,3\r\n\r\n1.5\r\n2.5\r\n3.5\r\n"); }, "", ffSfs, 1, 1, 3, 10, {1.5f, 2.5f, 3.5f}},
    {"a.asc", [] { return Text("0\t1\r\n0.1\t2\r\n0.2\t3\r\n"); }, "", ffAsc, 1, 1, 3, 10, {1, 2, 3}},
    {"b.asc", [] { return Text("0 -1\r\n0.5 -2\r\n"); }, "", ffAsc, 1, 1, 2, 2, {-1, -2}},
    {"a.txt", [] { return Text("1\t2\r\n\r\nrow\r\n3\t4\r\n \r\n5\t6\r\n"); }, Header("4", 1, prDouble), ffTxt, 1, 2, 3, 4,
     {1, 2, 3, 4, 5, 6}},
};

class FormatRead : public SignalFileTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatRead, RecordZero) {
  const FormatCase& c = GetParam();
  const std::string path = Write(c.Name, c.Bytes());
  if (!c.Sidecar.empty()) WriteText(std::filesystem::path(c.Name).replace_extension(".header").string(), c.Sidecar);
  TSignalRead r(nullptr);
  r.SetFileName(path);
  r.SetLength(8);
  r.OpenFile();
  EXPECT_EQ(r.FileFormat(), c.Format);
  EXPECT_EQ(r.NumberOfRecords(), c.Records);
  EXPECT_EQ(r.RecordNumber(), 0);
  EXPECT_EQ(r.RecordLength(), c.RecordLength);
  r.SetRecordPosition(0);
  EXPECT_EQ(r.ChannelCount(), c.Channels);
  EXPECT_FLOAT_EQ(r.SamplingFrequency(), c.SamplingFrequency);
  std::vector<float> want = c.Values;
  // Pads with the zeros expected behind the record's end: a.bin wants 1, 2, 3 and five zeros.
  want.resize(8, 0.0f);
  EXPECT_EQ(std::vector<float>(r.Data()->Values(), r.Data()->Values() + 8), want);
  // A block that starts inside the record keeps its place in the interleaved values.
  r.SetRecordPosition(1);
  // The position counts samples per channel, so one step skips a value of each channel: a.dat
  // continues with Values[2] = 3. A row therefore needs more values than channels.
  EXPECT_EQ(r.Data()->Values()[0], c.Values[size_t(c.Channels)]);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatRead, ::testing::ValuesIn(kCases), [](const auto& I) {
  std::string n = I.param.Name;
  // Test names must be unique and may not contain a dot: "a.asc" becomes "asca" and "b.asc"
  // becomes "ascb". This relies on one-letter base names.
  return n.substr(2) + n.substr(0, 1);
});

struct RecordCase {
  const char* Name;
  std::function<std::vector<uint8_t>()> Bytes;
  int32_t ChannelCount;
  float SamplingFrequency;
  std::vector<float> Values;
};

const RecordCase kRecordOne[] = {
    {"r.dat", DatFile, 1, 50, {0.5f, 1.5f, 2.5f, 3.5f}},
    {"r.bin", BinFile, 1, 2, {7, 8}},
    {"r.sgl", [] { return Text("3\r\n0.5\r\n1;2;3\r\n2\r\n1\r\n4;5\r\n"); }, 1, 2, {4, 5}},
};

class SecondRecord : public SignalFileTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(SecondRecord, SelectedByRecordNumber) {
  const RecordCase& c = GetParam();
  TSignalRead r(nullptr);
  r.SetFileName(Write(c.Name, c.Bytes()));
  r.SetLength(6);
  r.OpenFile();
  // The record is chosen first, because the position set next counts from the start of the current
  // record and loads the block.
  r.SetRecordNumber(1);
  r.SetRecordPosition(0);
  EXPECT_EQ(r.ChannelCount(), c.ChannelCount);
  EXPECT_FLOAT_EQ(r.SamplingFrequency(), c.SamplingFrequency);
  std::vector<float> want = c.Values;
  want.resize(6, 0.0f);
  EXPECT_EQ(std::vector<float>(r.Data()->Values(), r.Data()->Values() + 6), want);
}

INSTANTIATE_TEST_SUITE_P(Formats, SecondRecord, ::testing::ValuesIn(kRecordOne),
                         [](const auto& I) { return std::string(I.param.Name).substr(2); });

TEST(TextLines, Normalisation) {
  // "i" and "e" count as number characters (complex values, exponents). Only tabs turn blank
  // before the first of them: other text stays for the parser to refuse.
  const std::pair<const char*, const char*> cases[] = {
      {"time: none", "time: none"}, {"abc", ""},           {"\t1\t\t2 x", " 1\t 2  "},
      {"ab\t1.5", "ab 1.5"},         {"x \t\t-2", "x   -2"}, {"\t\t3", "  3"},
  };
  // In "\t1\t\t2 x" the leading tab turns blank, the first tab after 1 stays as the separator, the
  // second turns blank, and so does the x behind the last number. "time: none" ends in a number
  // character, so nothing behind it is blanked; "abc" has none and becomes empty.
  for (auto [line, want] : cases) EXPECT_EQ(NormalizeTextLine(line), want) << line;
}

}  // namespace
}  // namespace kalvo::test
