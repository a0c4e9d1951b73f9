// The file writer: every format and writable precision written and read back (by our reader and,
// for WAV and raw G.711 data, by sox and libsndfile), the record bookkeeping and the refusals.
#include <cmath>
#include <sndfile.h>

#include "WriterFixture.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo::test {
namespace {

// Adds nothing to SignalFileTest; the separate name puts the writer's cases in a suite of their
// own.
class SignalWriteTest : public SignalFileTest {};

struct RoundTripCase {
  const char* Ext;
  TPrecision Precision;
  int Channels;
  int Lo, Hi;    // integer sample range written
  float Scale;   // values are the integers times Scale
  // Zero demands exact equality. A non-zero value also switches on a relative allowance of 1e-6 of
  // the sample in the comparison.
  double Tol;    // absolute read-back tolerance
  bool Sidecar;  // the format needs a ".header" file to be read
};

// Integer precisions hold the values themselves, so integer inputs come back exactly; text holds
// 7 significant digits (the values are below 15, so 1e-5 covers the last digit); G.711 codes
// values in 16-bit units, in steps of 8 (mu-law) and 16 (A-law) below 128.
const RoundTripCase kRoundTrips[] = {
    {".dat", prSingle, 2, -100, 100, 1.f / 7, 0, false},
    {".dat", prInteger, 2, -100000, 100000, 1, 0, false},
    {".dat", prCardinal, 2, 0, 200000, 1, 0, false},
    {".dat", prSmallInt, 2, -32768, 32767, 1, 0, false},
    {".dat", prWord, 2, 0, 65535, 1, 0, false},
    {".dat", prShortInt, 2, -128, 127, 1, 0, false},
    {".dat", prByte, 2, 0, 255, 1, 0, false},
    {".dat", prMuLaw, 2, -100, 100, 1, 8, false},
    {".dat", prALaw, 2, -100, 100, 1, 16, false},
    {".dat", prInt24, 2, -8388608, 8388607, 1, 0, false},
    {".bin", prSingle, 1, -100, 100, 1.f / 7, 0, false},
    {".wav", prSingle, 2, -100, 100, 1.f / 700, 0, false},
    {".wav", prInteger, 2, -2000000000, 2000000000, 1, 0, false},
    {".wav", prSmallInt, 2, -32768, 32767, 1, 0, false},
    {".wav", prByte, 2, -128, 127, 1, 0, false},
    {".wav", prInt24, 3, -8388608, 8388607, 1, 0, false},
    {".raw", prSmallInt, 2, -32768, 32767, 1, 0, true},
    {".pcm", prInt24, 1, -8388608, 8388607, 1, 0, true},
    {".sfs", prSingle, 1, -100, 100, 1.f / 7, 1e-5, false},
    {".asc", prSingle, 1, -100, 100, 1.f / 7, 1e-5, false},
    {".txt", prSingle, 2, -100, 100, 1.f / 7, 1e-5, true},
};

// Each case writes one generated signal in three updates, closes the file and reads record 0 back
// through ReadRecord, so the joins between blocks are checked along with the sample conversion.
TEST_F(SignalWriteTest, EveryFormatAndWritablePrecisionReadsBackWhatWasWritten) {
  for (const RoundTripCase& c : kRoundTrips) {
    SCOPED_TRACE(std::string(c.Ext) + " " + PrecisionName(c.Precision) + " x" + std::to_string(c.Channels));
    // The name joins the precision's number and the extension, so cases that share an extension
    // don't write over each other's file.
    const std::string path = PathOf(std::string("rt") + std::to_string(int(c.Precision)) + c.Ext);
    // Three uneven blocks; large ranges are stepped so both ends are visited.
    const int n = 600 * c.Channels;
    // Gives (i * 37) % 601. As 37 and 601 have no common factor, 601 steps would visit every value
    // from 0 to 600; even the 600 steps of a mono case reach both ends, 0 at i = 0 and 600 at i =
    // 536.
    std::vector<float> all = Pattern(n, 0, 600, 1);
    // Stretches 0..600 onto Lo..Hi: for 16 bits, 0 gives -32768, 300 gives -0.5 rounded to -1, and
    // 600 gives 32767. The span is taken in double because 2000000000 - (-2000000000) doesn't fit
    // an int. Large results are rounded to float here, before writing, so the exact comparison
    // later still holds.
    for (float& x : all) x = float(std::llround(c.Lo + (double(c.Hi) - c.Lo) * (x / 600.0))) * c.Scale;
    TBlockSource src(c.Channels, 8000);
    TSignalWrite w(nullptr);
    w.SetFileName(path);
    w.SetPrecision(c.Precision);
    w.SetInput(&src.Signal);
    // Cuts are multiples of the channel count, so each block holds whole frames (128, 372 and 100
    // of them); the writer refuses a length that the channel count doesn't divide.
    const int cuts[] = {0, 128 * c.Channels, 500 * c.Channels, n};
    for (int b = 0; b < 3; ++b) {
      src.Set(std::vector<float>(all.begin() + cuts[b], all.begin() + cuts[b + 1]));
      w.Update();
    }
    // The total counts values and RecordLength counts frames: a stereo case gives 1200 and 600.
    EXPECT_EQ(w.TotalRecordLength(), n);
    EXPECT_EQ(w.RecordLength(), 600);
    w.CloseFile();
    TSignalRead r(nullptr);
    // These formats don't carry everything the reader needs, so the reader is told the layout and
    // stores it as the sidecar first. This must come before ReadRecord, which opens the file.
    if (c.Sidecar) {
      r.SetFileName(path);
      r.SetChannelCount(c.Channels);
      r.SetSamplingFrequency(8000);
      r.SetPrecision(c.Precision);
      r.WriteHeaderFile();
    }
    // Passing r in keeps the reader that opened the file, so its properties can be checked after
    // the values.
    const std::vector<float> back = ReadRecord(path, 0, &r);
    EXPECT_EQ(r.ChannelCount(), c.Channels);
    EXPECT_EQ(r.RecordLength(), 600);
    EXPECT_NEAR(r.SamplingFrequency(), 8000, 1e-3);
    ASSERT_EQ(back.size(), all.size());
    // Stops after five reported values, so that one broken format doesn't flood the log with
    // hundreds of failures.
    int bad = 0;
    for (size_t i = 0; i < all.size() && bad < 5; ++i)
      if (!(std::fabs(back[i] - all[i]) <= c.Tol + std::fabs(all[i]) * (c.Tol ? 1e-6 : 0)))
        ADD_FAILURE() << "value " << i << ": " << back[i] << " != " << all[i], ++bad;
  }
}

// WAV files are checked against two independent decoders: sox and libsndfile.
TEST_F(SignalWriteTest, WavFilesDecodeInSoxAndLibsndfileToTheValuesWritten) {
  const struct {
    TPrecision Precision;
    // Each full scale is a power of two, so dividing a sample by it loses nothing in float.
    float FullScale;  // the value that decodes to 1.0
    int Bits;
  } cases[] = {{prSmallInt, 32768, 16}, {prInt24, 8388608, 24}, {prInteger, 2147483648.f, 32},
               {prByte, 128, 8}, {prSingle, 1, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(PrecisionName(c.Precision));
    const std::string path = PathOf("sox" + std::to_string(int(c.Precision)) + ".wav");
    std::vector<float> v(2 * 1000);
    // The 0.9 keeps the sine inside the range of the format: for 8 bits the peak is 0.9 * 127 =
    // 114.3, rounded to 114.
    for (size_t i = 0; i < v.size(); ++i)
      v[i] = std::round(float(std::sin(0.01 * double(i)) * 0.9 * (c.FullScale - 1))) / (c.Precision == prSingle ? 1 : 1);
    // With a full scale of 1 the loop above yields sin * 0.9 * 0, which is zero throughout, so the
    // float case gets its own unrounded sine.
    if (c.Precision == prSingle)
      for (size_t i = 0; i < v.size(); ++i) v[i] = float(std::sin(0.01 * double(i)) * 0.9);
    TBlockSource src(2, 44100);
    TSignalWrite w(nullptr);
    w.SetFileName(path);
    w.SetPrecision(c.Precision);
    w.SetAuthorInfo("Kalvo test");
    w.SetInput(&src.Signal);
    src.Set(v);
    w.Update();
    w.CloseFile();

    // The header is checked through sox's text report; stderr is merged in so that a failure
    // message from sox shows up in the test output.
    const std::string info = RunCommand("sox --i '" + path + "' 2>&1");
    EXPECT_NE(info.find("Channels       : 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos) << info;
    // sox reports 25 bits for 32-bit float data, so that case can't use its storage width.
    EXPECT_NE(info.find("Precision      : " + std::to_string(c.Precision == prSingle ? 25 : c.Bits) + "-bit"),
              std::string::npos) << info;
    EXPECT_NE(info.find("1000 samples"), std::string::npos) << info;
    const std::vector<float> sox = SoxSamples(path);
    ASSERT_EQ(sox.size(), v.size());

    // libsndfile wants the format field zeroed before a file is opened for reading, hence the
    // braces.
    SF_INFO sfi{};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &sfi);
    ASSERT_NE(sf, nullptr) << sf_strerror(nullptr);
    std::vector<float> lib(size_t(sfi.frames * sfi.channels));
    // Normalising makes the library return integer samples scaled to +-1, the same scale
    // SoxSamples uses.
    sf_command(sf, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    // The readf call counts frames, so 1000 is expected although the buffer receives 2000 values.
    EXPECT_EQ(sf_readf_float(sf, lib.data(), sfi.frames), 1000);
    sf_close(sf);
    EXPECT_EQ(sfi.channels, 2);
    EXPECT_EQ(sfi.samplerate, 44100);
    ASSERT_EQ(lib.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      // A written 114 in 8 bits should decode to 114 / 128 = 0.890625. One 8-bit step is about
      // 0.0078, so the 1e-6 tolerance would catch an error of a single code.
      const double expected = v[i] / c.FullScale;
      ASSERT_NEAR(sox[i], expected, 1e-6) << i;
      ASSERT_NEAR(lib[i], expected, 1e-6) << i;
    }
  }
}

// Raw G.711 bytes are the standard codes: sox decodes them to the values our reader gives.
TEST_F(SignalWriteTest, G711ValuesAreTheCodesSoxDecodes) {
  for (const auto& [precision, encoding] : {std::pair{prMuLaw, "mu-law"}, std::pair{prALaw, "a-law"}}) {
    SCOPED_TRACE(encoding);
    const std::string path = PathOf(std::string(encoding) + ".pcm");
    // Steps of 37 that wrap after 64001 values: i = 1729 gives 31973 and i = 1730 gives -31991.
    // The 4000 samples thus cross the range more than twice, hitting different values on each
    // pass.
    const std::vector<float> v = Pattern(4000, -32000, 32000);
    TBlockSource src(1, 8000);
    TSignalWrite w(nullptr);
    w.SetFileName(path);
    w.SetPrecision(precision);
    w.SetInput(&src.Signal);
    src.Set(v);
    w.Update();
    w.CloseFile();
    // The file holds bare codes, and a raw file without a sidecar is read as doubles, so the
    // precision has to be stored in the header file before the record is read.
    TSignalRead r(nullptr);
    r.SetFileName(path);
    r.SetPrecision(precision);
    r.SetSamplingFrequency(8000);
    r.WriteHeaderFile();
    const std::vector<float> ours = ReadRecord(path, 0, &r);
    const std::string raw = path + ".s16";
    // Raw input describes nothing about itself, so encoding, width, channels and rate are all
    // given to sox. The 16-bit output is in the units our reader returns, which allows an exact
    // comparison.
    RunCommand(std::string("sox -t raw -e ") + encoding + " -b 8 -c 1 -r 8000 '" + path + "' -t raw -e signed -b 16 '" +
               raw + "'");
    const auto sox = ReadS16(raw);
    ASSERT_EQ(sox.size(), v.size());
    ASSERT_EQ(ours.size(), v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      ASSERT_EQ(ours[i], sox[i]) << i;
      // Within half a step of the 8-bit logarithmic code (1/16 of the value, and 16 near 0).
      ASSERT_LE(std::fabs(ours[i] - v[i]), std::fabs(v[i]) / 16 + 16) << i;
    }
  }
}

// Offsets up to the date text are fixed; those after it depend on the length of the date and are
// computed.
TEST_F(SignalWriteTest, WavLayoutHasA40ByteFormatThenDataThenTheInfoList) {
  const std::string path = PathOf("layout.wav");
  // The fraction is there to show that the whole-number rate field gets 8000.
  TBlockSource src(1, 8000.4f);
  TSignalWrite w(nullptr);
  w.SetFileName(path);
  w.SetPrecision(prByte);
  // An empty author is replaced by "Unknown", the seven characters looked for at the end of the
  // file.
  w.SetAuthorInfo("");
  EXPECT_EQ(w.AuthorInfo(), "Unknown");
  w.SetInput(&src.Signal);
  src.Set({0, -1, 127, 3, 5});  // odd byte count: the data chunk gets a pad byte
  w.Update();
  EXPECT_EQ(src.Signal.Data()->Values()[0], 0);  // the input keeps its values
  w.CloseFile();
  const auto b = ReadAllBytes(path);
  // Copying with memcpy allows fields at any offset, aligned or not; the bytes are taken in the
  // machine's own order, which has to be little-endian to match RIFF.
  auto u32 = [&](size_t at) { uint32_t x; std::memcpy(&x, &b[at], 4); return x; };
  auto u16 = [&](size_t at) { uint16_t x; std::memcpy(&x, &b[at], 2); return x; };
  auto id = [&](size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); };
  ASSERT_GE(b.size(), 80u);
  EXPECT_EQ(id(0), "RIFF");
  // A RIFF size leaves out the eight bytes of its own id and size field.
  EXPECT_EQ(u32(4), b.size() - 8);
  EXPECT_EQ(id(8), "WAVE");
  EXPECT_EQ(id(12), "fmt ");
  EXPECT_EQ(u32(16), 40u);
  EXPECT_EQ(u16(20), 1);       // PCM
  EXPECT_EQ(u16(22), 1);       // channels
  EXPECT_EQ(u32(24), 8000u);   // rounded rate
  EXPECT_EQ(u32(28), 8000u);   // bytes per second
  EXPECT_EQ(u16(32), 1);       // block align
  EXPECT_EQ(u16(34), 8);       // bits
  EXPECT_EQ(u16(36), 0);       // extra size
  // The 16 basic bytes and the 2-byte extra size take up 18 of the 40; the other 22 must be zero.
  // The format contents start at 20, so the next chunk starts at 60.
  for (size_t i = 38; i < 60; ++i) EXPECT_EQ(b[i], 0) << i;
  EXPECT_EQ(id(60), "data");
  // The size counts the five samples without the pad byte, yet the next chunk starts after the
  // pad: 68 + 5 + 1 = 74.
  EXPECT_EQ(u32(64), 5u);
  // 8-bit WAV samples are unsigned, so each value is stored plus 128: -1 becomes 127 and 127
  // becomes 255.
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 68, b.begin() + 73), (std::vector<uint8_t>{128, 127, 255, 131, 133}));
  EXPECT_EQ(b[73], 0);  // pad
  EXPECT_EQ(id(74), "LIST");
  EXPECT_EQ(u32(78), b.size() - 82);
  EXPECT_EQ(id(82), "INFO");
  EXPECT_EQ(id(86), "ICRD");
  const uint32_t dateLen = u32(90);
  EXPECT_EQ(std::string(b.begin() + 94, b.begin() + 94 + dateLen), ShortDateText());
  // Chunks start at even offsets: a date of 9 characters gets a pad byte and one of 10 doesn't,
  // and both put the next chunk at 104.
  const size_t isft = 94 + dateLen + (dateLen & 1);
  EXPECT_EQ(id(isft), "ISFT");
  EXPECT_EQ(u32(isft + 4), 7u);
  EXPECT_EQ(std::string(b.begin() + long(isft) + 8, b.begin() + long(isft) + 15), "Unknown");
}

TEST_F(SignalWriteTest, TwoBlocksMakeOneDatRecordAndAppendingAddsASecond) {
  const std::string path = PathOf("two.dat");
  TBlockSource src(1, 1000);
  // Each run uses a new writer. The first finds no file and creates it; the second must add its
  // record behind the first.
  for (int run = 0; run < 2; ++run) {
    TSignalWrite w(nullptr);
    w.SetFileName(path);
    w.SetAppendFile(true);
    w.SetPrecision(prSmallInt);
    w.SetInput(&src.Signal);
    src.Set(Pattern(512, -300, 300));
    w.Update();
    src.Set(Pattern(512, 0, 10));
    w.Update();
    EXPECT_EQ(w.TotalRecordLength(), 1024);
    w.CloseFile();
  }
  const auto b = ReadAllBytes(path);
  // A record is a 24-byte header and 1024 two-byte samples, 2072 bytes, so the second header
  // starts at 2072 and the file has 4144.
  ASSERT_EQ(b.size(), 2 * (24 + 2048u));
  for (size_t rec : {size_t(0), size_t(24 + 2048)}) {
    int32_t n, precision, complex, channels;
    double fs;
    std::memcpy(&n, &b[rec], 4);
    std::memcpy(&fs, &b[rec + 4], 8);
    std::memcpy(&precision, &b[rec + 12], 4);
    std::memcpy(&complex, &b[rec + 16], 4);
    std::memcpy(&channels, &b[rec + 20], 4);
    // The header states the sum of both blocks, though it stands in front of samples that came in
    // two separate updates.
    EXPECT_EQ(n, 1024);
    EXPECT_EQ(fs, 1000);
    EXPECT_EQ(precision, prSmallInt);
    EXPECT_EQ(complex, 0);
    EXPECT_EQ(channels, 1);
  }
  TSignalRead r(nullptr);
  // The returned values aren't needed; the call opens the file in r and selects the second record.
  ReadRecord(path, 1, &r);
  EXPECT_EQ(r.NumberOfRecords(), 2);
  EXPECT_EQ(r.RecordLength(), 1024);
}

TEST_F(SignalWriteTest, ComplexAndMultiRecordWritesReadBack) {
  // Whole-record writes, as the overview builder uses them: two records, complex values.
  const std::string path = PathOf("records.dat");
  TBlockSource src(1, 50);
  TSignalWrite w(nullptr);
  w.SetFileName(path);
  w.SetInput(&src.Signal);
  // Complex values are interleaved pairs, so these four floats are a block of length 2.
  src.Set({1, 2, 3, 4}, true);
  w.WriteRecord();
  src.Set({5, 6}, true);
  // A block written after WriteRecord still joins that record, which is why 5 and 6 are expected
  // in record 0. FinishRecord ends it, and the next WriteRecord starts record 1.
  w.WriteBlock();
  w.FinishRecord();
  src.Set({7, 8}, true);
  w.WriteRecord();
  w.CloseFile();
  TSignalRead r(nullptr);
  EXPECT_EQ(ReadRecord(path, 0, &r), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(r.Complex());
  EXPECT_EQ(r.NumberOfRecords(), 2);
  EXPECT_EQ(ReadRecord(path, 1), (std::vector<float>{7, 8}));
}

// The source has two channels, so 511 values can't be split into whole frames while 512 can. Each
// case expects one particular message, prefixed with the writer's name.
TEST_F(SignalWriteTest, RefusalsRaiseTheirMessagesAndWriteNothing) {
  TBlockSource src(2, 100);
  src.Set(Pattern(511, 0, 9));
  const struct {
    const char* Name;
    TPrecision Precision;
    const char* Message;
  } cases[] = {
      {"odd.dat", prSingle, "Input.Data.Length must be divisable with Input.ChannelCount!"},
      {"odd.wav", prSmallInt, "Input.Data.Length must be divisable with Input.ChannelCount!"},
      {"short.wav", prShortInt, "Unsupported wav format: Precision <> prDouble (64), prInteger (32), prSingle(32), "
                                "prInt24 (24), prSmallInt (16),  prByte (8)!"},
      {"blocks.sgl", prSingle, "Block save not supported for this FileFormat!"},
      {"doubles.dbl", prSingle, "Kalvo is in single precision!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The other cases get an even block; otherwise the length check could answer first and hide
    // the message they test.
    if (std::string(c.Name) != "odd.dat" && std::string(c.Name) != "odd.wav") src.Set(Pattern(512, 0, 9));
    TSignalWrite w(nullptr);
    w.SetName("Writer");
    w.SetFileName(PathOf(c.Name));
    w.SetPrecision(c.Precision);
    w.SetInput(&src.Signal);
    try {
      w.Update();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Writer: ") + c.Message);
    }
    if (std::string(c.Name) != "doubles.dbl") EXPECT_FALSE(std::filesystem::exists(PathOf(c.Name)));
    // Puts the odd length back for the next case, since the source is shared by the whole loop.
    src.Set(Pattern(511, 0, 9));
  }
  TSignalWrite w(nullptr);
  w.SetPrecision(prDouble);
  // The library works in single precision, so a request for double is stored as single without an
  // error.
  EXPECT_EQ(w.Precision(), prSingle);
  w.SetInput(&src.Signal);
  // The block is valid here, which leaves the absent file name as the reason for the exception
  // below.
  src.Set(Pattern(512, 0, 9));
  EXPECT_THROW(w.WriteBlock(), EKalvoException);  // no file name
}

TEST_F(SignalWriteTest, APrecisionChangedWhileAFileIsOpenWaitsForTheNextFile) {
  // The format chunk and a record header fix the width of their values: blocks written after a
  // change of Precision keep it, so the file stays readable.
  for (const char* name : {"change.wav", "change.dat"}) {
    SCOPED_TRACE(name);
    TBlockSource src(1, 8000);
    TSignalWrite w(nullptr);
    w.SetFileName(PathOf(name));
    w.SetPrecision(prSmallInt);
    w.SetInput(&src.Signal);
    src.Set({1, 2, 3, 4});
    w.Update();
    w.SetPrecision(prSingle);
    // The fraction tells the two widths apart: single precision would keep 5.5, while the 16-bit
    // format the file was opened with stores 5.
    src.Set({5.5f, 6, 7, 8});
    w.Update();
    w.CloseFile();
    EXPECT_EQ(ReadRecord(PathOf(name)), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));  // 5.5 truncated
  }
}

TEST_F(SignalWriteTest, PullingToTheEndClosesTheFile) {
  // A reader pulled through a writer: the writer closes (and so finishes) its file itself.
  const std::string in = PathOf("in.dat"), out = PathOf("out.wav");
  {
    TBlockSource src(2, 8000);
    TSignalWrite w(nullptr);
    w.SetFileName(in);
    w.SetInput(&src.Signal);
    src.Set(Pattern(2 * 1500, -1000, 1000));
    w.Update();
  }  // destruction closes
  TSignalRead r(nullptr);
  r.SetFileName(in);
  // The length counts values of both channels, so a block is 256 frames and the 1500 frames need
  // six blocks, the last one partly filled.
  r.SetLength(2 * 256);
  r.OpenFile();
  TSignalWrite w(nullptr);
  w.SetFileName(out);
  w.SetPrecision(prSmallInt);
  w.SetInput(&r);
  // The count ends the loop after 100 pulls if the end is never reported; the open-file check
  // below then fails instead of the test hanging.
  int pulls = 0;
  while (w.Pull() != pipeEnd && pulls < 100) ++pulls;
  EXPECT_FALSE(w.IsOpen());
  const std::vector<float> back = ReadRecord(out);
  const std::vector<float> ref = ReadRecord(in);
  // Padding of the last block can make the copy longer: six blocks are 3072 values against 3000.
  // Hence the comparison covers the length of the source.
  ASSERT_GE(back.size(), ref.size());
  EXPECT_EQ(std::vector<float>(back.begin(), back.begin() + long(ref.size())), ref);
}


TEST_F(SignalWriteTest, BlocksAfterTheEndNeverRecreateTheFileWritten) {
  // Pushed blocks: the end closes the file; a repeated end writes nothing, later live blocks go
  // after what is there (a new ".dat" record), and a finished WAV is refused, not overwritten.
  const std::vector<float> a = Pattern(256, -300, 300), b = Pattern(128, 0, 10), c = Pattern(64, 5, 9);
  for (const char* ext : {".dat", ".wav"}) {
    SCOPED_TRACE(ext);
    const std::string path = PathOf(std::string("ended") + ext);
    TBlockSource src(1, 1000);
    TSignalWrite w(nullptr);
    w.SetName("Writer");
    w.SetFileName(path);
    w.SetPrecision(prSmallInt);
    w.SetInput(&src.Signal);
    src.Set(a);
    w.Update();
    src.Set(b);
    // Set after the block is in place, so b arrives together with the end. It must still be
    // written before the file closes, giving 256 + 128 = 384 values.
    src.Signal.SetPipeState(pipeEnd);
    w.Update();
    EXPECT_FALSE(w.IsOpen());
    std::vector<float> ab = a;
    ab.insert(ab.end(), b.begin(), b.end());
    ASSERT_EQ(ReadRecord(path), ab);

    // The source still reports the end from here until its state is set back, so neither of these
    // updates may reopen the file.
    src.Set({});  // the end reported again, with an empty block
    w.Update();
    src.Set(b);   // ... or with the last block again
    w.Update();
    EXPECT_FALSE(w.IsOpen());
    ASSERT_EQ(ReadRecord(path), ab);

    src.Set(c);
    // Back to the running state, which makes c a live block rather than another repeat of the end.
    src.Signal.SetPipeState(pipeOK);
    // A ".dat" file can take another record behind the first, while the finished WAV must be
    // refused and keep its contents.
    if (std::string(ext) == ".wav") {
      EXPECT_EQ(testing::MessageOf([&] { w.Update(); }), "Writer: File was closed at the end of the input: " + path);
      EXPECT_EQ(ReadRecord(path), ab);
      continue;
    }
    w.Update();
    w.CloseFile();
    // The first record is read again to show that adding the second left its length and values
    // alone.
    EXPECT_EQ(ReadRecord(path, 0), ab);
    TSignalRead r(nullptr);
    EXPECT_EQ(ReadRecord(path, 1, &r), c);
    EXPECT_EQ(r.NumberOfRecords(), 2);
  }
}

}  // namespace
}  // namespace kalvo::test
