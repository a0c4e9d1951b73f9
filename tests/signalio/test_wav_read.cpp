// WAV files read through the reader: PCM and float directly, the codecs through the converter,
// checked against the 16-bit dumps sox makes of the same files.
#include <cmath>
#include <numeric>

#include "SignalioFixture.h"

namespace kalvo::test {
namespace {

/// Every block of a pull run over the whole record, concatenated.
std::vector<float> PullAll(TSignalRead& R) {
  std::vector<float> all;
  for (int guard = 0; guard < 10000 && R.Pull() != pipeEnd; ++guard) {
    const TSample* v = R.Data()->Values();
    all.insert(all.end(), v, v + R.Length());
  }
  return all;
}

struct PcmCase {
  const char* File;
  const char* Reference;  // sox's 16-bit dump of the same samples
  double Scale;           // file units per 16-bit unit
  TPrecision Precision;
  int Channels;
  size_t Frames;
  const char* FormatName;
};

const PcmCase kPcmCases[] = {
    {"stereo16.wav", "stereo16.s16", 1, prSmallInt, 2, 2000, "PCM"},
    {"mono16.wav", "mono16.s16", 1, prSmallInt, 1, 4000, "PCM"},
    {"s24_sox.wav", "mono16.s16", 256, prInt24, 1, 4000, "Extended format"},
    {"s24_sndfile.wav", "mono16.s16", 256, prInt24, 1, 4000, "PCM"},
    {"f32.wav", "mono16.s16", 1.0 / 32768, prSingle, 1, 4000, "PCM WAV"},
    {"f64.wav", "mono16.s16", 1.0 / 32768, prDouble, 1, 4000, "IEEE Float"},
    {"list_first.wav", "mono16.s16", 1, prSmallInt, 1, 100, "PCM"},
};

class PcmWav : public ::testing::TestWithParam<PcmCase> {};

TEST_P(PcmWav, WholeRecordAndBlocksEqualTheDump) {
  const PcmCase& c = GetParam();
  const std::string path = FixturePath(c.File);
  const auto before = ReadAllBytes(path);
  const auto ref = ReadS16(FixturePath(c.Reference));
  const size_t values = c.Frames * size_t(c.Channels);
  ASSERT_GE(ref.size(), values);

  TSignalRead r(nullptr);
  r.SetFileName(path);
  r.SetLength(int32_t(values));
  r.OpenFile();
  EXPECT_EQ(r.FileFormat(), ffWav);
  EXPECT_EQ(r.Precision(), c.Precision);
  EXPECT_EQ(r.ChannelCount(), c.Channels);
  EXPECT_EQ(r.RecordLength(), int64_t(c.Frames));
  EXPECT_EQ(r.SamplingFrequency(), 8000);
  std::string name;
  r.GetFormatName(name);
  EXPECT_EQ(name, c.FormatName);
  r.SetRecordPosition(0);
  for (size_t i = 0; i < values; ++i) ASSERT_EQ(r.Data()->Values()[i], float(ref[i] * c.Scale)) << i;

  // Blocks of 512 values: the last one padded with zeros.
  r.SetLength(512);
  r.SetRecordPosition(-1);
  const auto blocks = PullAll(r);
  ASSERT_EQ(blocks.size() % 512, 0u);
  ASSERT_GE(blocks.size(), values);
  for (size_t i = 0; i < blocks.size(); ++i)
    ASSERT_EQ(blocks[i], i < values ? float(ref[i] * c.Scale) : 0.0f) << i;
  EXPECT_EQ(ReadAllBytes(path), before);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PcmWav, ::testing::ValuesIn(kPcmCases),
                         [](const auto& I) { return std::string(I.param.Reference).substr(0, 2) + std::to_string(I.index); });

TEST(WavRead, EightBitSamplesCarryTheOffset) {
  TSignalRead r(nullptr);
  r.SetFileName(FixturePath("u8.wav"));
  r.SetLength(6);
  r.SetRecordPosition(0);
  EXPECT_EQ(r.Precision(), prByte);
  const std::vector<float> want = {-128, 0, 127, -127, 0, 0};
  EXPECT_EQ(std::vector<float>(r.Data()->Values(), r.Data()->Values() + 6), want);
}

TEST(WavRead, CapitalExtensionSelectsWav) {
  TSignalRead r(nullptr);
  r.SetFileName("/somewhere/LOUD.WAV");
  EXPECT_EQ(r.FileFormat(), ffWav);
}

struct CodecCase {
  const char* File;
  const char* Dump;
  const char* Original;
  double MinSnrDb;
  const char* TagName;
};

// Thresholds: what each codec keeps of a 1 kHz tone at -6 dBFS (44.1 kHz; GSM at 8 kHz).
const CodecCase kCodecCases[] = {
    {"ima.wav", "ima.s16", "tone44.s16", 30, "IMA ADPCM"},
    {"ms.wav", "ms.s16", "tone44.s16", 45, "Microsoft ADPCM"},
    {"ulaw.wav", "ulaw.s16", "tone44.s16", 30, "CCITT u-Law"},
    {"alaw.wav", "alaw.s16", "tone44.s16", 30, "CCITT A-Law"},
    {"gsm.wav", "gsm.s16", "mono16.s16", 15, "GSM 6.10"},
};

class CodecWav : public ::testing::TestWithParam<CodecCase> {};

TEST_P(CodecWav, DecodesAsSoxDoesAndKeepsTheTone) {
  const CodecCase& c = GetParam();
  const auto dump = ReadS16(FixturePath(c.Dump));
  const auto original = ReadS16(FixturePath(c.Original));
  TSignalRead r(nullptr);
  r.SetFileName(FixturePath(c.File));
  r.SetForceLength(false);
  r.SetLength(1024);
  r.OpenFile();
  EXPECT_EQ(r.Precision(), prSmallInt);
  std::string name;
  r.GetFormatName(name);
  EXPECT_EQ(name, c.TagName);
  // A partial block at the end (GSM: a pad byte after 13 blocks) holds no samples.
  EXPECT_EQ(r.RecordLength(), int64_t(dump.size()));
  const auto decoded = PullAll(r);
  ASSERT_GE(decoded.size(), original.size());
  // The values are sox's own, as many as sox decodes.
  ASSERT_EQ(decoded.size(), dump.size());
  for (size_t i = 0; i < dump.size(); ++i) ASSERT_EQ(decoded[i], dump[i]) << i;
  double signal = 0, noise = 0;
  for (size_t i = 0; i < original.size(); ++i) {
    signal += double(original[i]) * original[i];
    noise += (decoded[i] - double(original[i])) * (decoded[i] - double(original[i]));
  }
  EXPECT_GE(10 * std::log10(signal / noise), c.MinSnrDb);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CodecWav, ::testing::ValuesIn(kCodecCases),
                         [](const auto& I) { return std::string(I.param.Dump).substr(0, I.param.Dump[2] == '.' ? 2 : 3); });

/// The bytes of a WAV file made of Fmt (the "fmt " chunk's contents) and Data.
std::vector<uint8_t> WavFile(const TBytes& Fmt, const std::vector<uint8_t>& Data) {
  TBytes b;
  b.Text("RIFF").Put<uint32_t>(uint32_t(4 + 8 + Fmt.B.size() + 8 + Data.size())).Text("WAVE");
  b.Text("fmt ").Put<uint32_t>(uint32_t(Fmt.B.size()));
  b.B.insert(b.B.end(), Fmt.B.begin(), Fmt.B.end());
  b.Text("data").Put<uint32_t>(uint32_t(Data.size()));
  b.B.insert(b.B.end(), Data.begin(), Data.end());
  return b.B;
}

/// The first Count bytes of the data chunk of a fixture.
std::vector<uint8_t> FixtureData(const std::string& Name, size_t Count) {
  TRiffReader f;
  TRiffChunk data;
  EXPECT_TRUE(f.Open(FixturePath(Name)) && f.DescendForm(MakeFourCC("WAVE")) && f.FindChunk(MakeFourCC("data"), data));
  std::vector<uint8_t> b(Count);
  EXPECT_EQ(f.ReadAt(data.DataOffset, b.data(), int64_t(Count)), int64_t(Count));
  return b;
}

TEST_F(SignalFileTest, AMuLawExtensionStatingHugeBlocksSizesNoHugeBuffers) {
  // 64 bytes of the u-law fixture under a format whose extension claims 65535 samples a block:
  // the codec makes one sample of every byte, and the buffers are sized for that.
  for (uint16_t channels : {1, 4}) {
    SCOPED_TRACE(channels);
    TBytes fmt;
    fmt.Put<uint16_t>(7).Put<uint16_t>(channels).Put<uint32_t>(44100 / channels).Put<uint32_t>(44100).Put(channels);
    fmt.Put<uint16_t>(8).Put<uint16_t>(2).Put<uint16_t>(65535);
    TSignalRead r(nullptr);
    r.SetFileName(Write("ulaw64.wav", WavFile(fmt, FixtureData("ulaw.wav", 64))));
    r.SetForceLength(false);
    r.SetLength(1024);
    r.SetRecordPosition(0);
    EXPECT_LE(r.Converter().DstBufferSize(), 1u << 16);
    EXPECT_LE(r.Converter().SrcBufferSize(), 1u << 16);
    const auto dump = ReadS16(FixturePath("ulaw.s16"));
    ASSERT_EQ(r.Length(), 64);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(r.Data()->Values()[i], dump[size_t(i)]) << i;
  }
}

TEST_F(SignalFileTest, AnEmptyRecordReadsAsZerosWhateverTheDataChunkHolds) {
  // An average data rate of 2^31 - 1 bytes a second makes 256 bytes last no whole sample.
  const auto pcm = FixtureData("mono16.wav", 256);
  const auto ulaw = FixtureData("ulaw.wav", 256);
  const struct {
    const char* Name;
    uint16_t Tag;
    uint16_t Align;
    uint16_t Bits;
    const std::vector<uint8_t>& Data;
  } cases[] = {{"pcm.wav", 1, 2, 16, pcm}, {"ulaw.wav", 7, 1, 8, ulaw}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBytes fmt;
    fmt.Put<uint16_t>(c.Tag).Put<uint16_t>(1).Put<uint32_t>(8000).Put<uint32_t>(0x7fffffff).Put(c.Align).Put(c.Bits);
    TSignalRead r(nullptr);
    r.SetFileName(Write(c.Name, WavFile(fmt, c.Data)));
    r.SetLength(8);
    r.OpenFile();
    EXPECT_EQ(r.RecordLength(), 0);
    for (int64_t at : {0, 3, 100}) {
      r.SetRecordPosition(at);
      ASSERT_EQ(r.Length(), 8);
      EXPECT_EQ(std::vector<float>(r.Data()->Values(), r.Data()->Values() + 8), std::vector<float>(8, 0.f)) << at;
    }
  }
}

TEST(WavRead, ForcedLengthThatNoWholeBlockGivesIsRefused) {
  TSignalRead r(nullptr);
  r.SetName("Reader");
  r.SetFileName(FixturePath("ima.wav"));
  r.SetLength(512);
  try {
    r.SetRecordPosition(0);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Reader: Error reading audio file: The suggested Length of the data block can not be used with the "
              "current audio format!");
  }
  EXPECT_FALSE(r.IsOpen());
}

TEST(WavRead, PcmNeverOpensTheConverterStream) {
  TSignalRead r(nullptr);
  r.SetFileName(FixturePath("mono16.wav"));
  r.SetRecordPosition(0);
  EXPECT_FALSE(r.Converter().StreamOpen());
}

TEST(WaveFormatText, FloatDescriptionAndExtendedName) {
  TWaveFormat f;
  f.SetFormatTag(WAVE_FORMAT_IEEE_FLOAT);
  f.SetSamplesPerSec(44100);
  f.SetBitsPerSample(32);
  f.SetChannels(2);
  std::string text;
  WaveFormatDescription(f, text);
  EXPECT_EQ(text, "44100Hz, 32bit float, 2ch ");
  f.SetFormatTag(WAVE_FORMAT_EXTENSIBLE);
  WaveFormatTagName(f, text);
  EXPECT_EQ(text, "Extended format");
}

}  // namespace
}  // namespace kalvo::test
