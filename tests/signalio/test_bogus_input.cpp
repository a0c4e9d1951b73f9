// Damaged and hostile files: every format with empty, truncated, junk and oversized contents.
// Reading never crashes, never reads outside the file, never changes it, and reports what it
// refuses in words.
#include "SignalioFixture.h"

namespace kalvo::test {
namespace {

/// Opens, reads at a few places and pulls a few blocks; returns the message of a refusal or "".
std::string Probe(const std::string& Path, bool ForceLength = false) {
  TSignalRead r(nullptr);
  r.SetName("Reader");
  try {
    r.SetFileName(Path);
    r.SetForceLength(ForceLength);
    ReadThrough(r);
    return "";
  } catch (const Exception& e) {
    EXPECT_FALSE(e.Message().empty());
    // A refusal without any text becomes "?", so it can't pass for the "" that means the file was
    // read.
    return e.Message().empty() ? "?" : e.Message();
  }
}

// Writes the RIFF header and the 16 basic format bytes; a data chunk is the caller's to append.
// FmtSize and DataSize are only claims put into the size fields, so a case can announce more than
// it holds.
TBytes WavHeader(uint16_t Tag, uint16_t Channels, uint32_t Rate, uint16_t Align, uint16_t Bits, uint32_t FmtSize,
                 uint32_t DataSize) {
  TBytes b;
  // The RIFF size counts everything after itself: with FmtSize 16 and DataSize 4 it is 4 + 8 + 16
  // + 8 + 4 = 40.
  b.Text("RIFF").Put<uint32_t>(4 + 8 + FmtSize + 8 + DataSize).Text("WAVE");
  // Field widths follow the parameter types, so changing a type in the signature shifts every
  // field behind it.
  b.Text("fmt ").Put<uint32_t>(FmtSize).Put(Tag).Put(Channels).Put(Rate).Put<uint32_t>(Rate * Align).Put(Align).Put(Bits);
  return b;
}

struct BogusCase {
  const char* Name;
  std::vector<uint8_t> Bytes;
  std::string Sidecar;
  std::string Message;  // "" when the file opens and reads (values the file lacks are zeros)
};

std::vector<BogusCase> BogusCases() {
  std::vector<BogusCase> c;
  // The message comes before the sidecar here, the reverse of the struct's order, so that cases
  // without a sidecar can leave it out.
  auto add = [&](const char* n, std::vector<uint8_t> b, std::string msg, std::string side = "") {
    c.push_back({n, std::move(b), std::move(side), std::move(msg)});
  };
  const std::string loading = "Error when loading file ";
  // WAV
  add("empty.wav", {}, loading + "empty.wav: Error in mmIoDescend!");
  add("junk.wav", TBytes().Text("this is no wave file at all").B, loading + "junk.wav: Error in mmIoDescend!");
  // The format chunk is complete but the file ends right behind it, so the search for the data
  // chunk has to fail.
  add("nodata.wav", WavHeader(1, 1, 8000, 2, 16, 16, 0).B, loading + "nodata.wav: Error in mmIoDescend!");
  add("fmtpastend.wav", WavHeader(1, 1, 8000, 2, 16, 4000, 0).B, loading + "fmtpastend.wav: Error in mmIoDescend!");
  {
    // The data chunk claims 0x7ffffff0 bytes and holds 4; such a file still opens.
    TBytes b = WavHeader(1, 1, 8000, 2, 16, 16, 0x7ffffff0);
    b.Text("data").Put<uint32_t>(0x7ffffff0).Put<int16_t>(5).Put<int16_t>(6);
    add("datapastend.wav", b.B, "");
  }
  {
    TBytes b = WavHeader(1, 0, 8000, 2, 16, 16, 4);
    b.Text("data").Put<uint32_t>(4).Put<int32_t>(0);
    add("nochannels.wav", b.B, loading + "nochannels.wav: Invalid wave format!");
  }
  {
    TBytes b = WavHeader(1, 1, 8000, 2, 12, 16, 4);
    b.Text("data").Put<uint32_t>(4).Put<int32_t>(0);
    add("bits12.wav", b.B, loading + "bits12.wav: Invalid wave format!");
  }
  {
    TBytes b = WavHeader(0x1234, 1, 8000, 2, 16, 18, 4);
    // FmtSize 18 announces two bytes more than WavHeader writes. Without this zero extension size
    // the data chunk would start two bytes too early.
    b.Put<uint16_t>(0).Text("data").Put<uint32_t>(4).Put<int32_t>(0);
    add("unknowntag.wav", b.B, loading + "unknowntag.wav: Error calling acmFormatSuggest!");
  }
  {
    auto b = ReadAllBytes(FixturePath("mono16.wav"));
    // After the 12-byte RIFF header and an 8-byte chunk header only 10 bytes remain, too few for
    // the 16 basic format bytes.
    b.resize(30);
    add("truncheader.wav", b, loading + "truncheader.wav: Error in mmIoDescend!");
  }
  {
    auto b = ReadAllBytes(FixturePath("ima.wav"));
    b.resize(b.size() / 2);
    add("truncdata.wav", b, "");
  }
  // .dat
  add("empty.dat", {}, loading + "empty.dat: Record number: 0 not found!");
  // These 12 bytes are half of the 24-byte record header, so not even record 0 is found. The next
  // two cases have a full header with one bad field and get the other message.
  add("trunc.dat", TBytes().Put<int32_t>(4).Put<double>(1).B, loading + "trunc.dat: Record number: 0 not found!");
  add("negative.dat", TBytes().Put<int32_t>(-4).Put<double>(1).Put<int32_t>(1).Put<int32_t>(0).Put<int32_t>(1).B,
      loading + "negative.dat: Record 0 has a damaged header!");
  add("precision.dat", TBytes().Put<int32_t>(4).Put<double>(1).Put<int32_t>(99).Put<int32_t>(0).Put<int32_t>(1).B,
      loading + "precision.dat: Record 0 has a damaged header!");
  add("huge.dat",
      TBytes().Put<int32_t>(0x7fffffff).Put<double>(1e300).Put<int32_t>(prSingle).Put<int32_t>(1).Put<int32_t>(1)
          .Put<float>(1).B,
      "");
  // .bin, .dbn
  add("empty.bin", {}, loading + "empty.bin: Record number: 0 not found!");
  // The second field is the record's duration, from which the rate follows as count / duration;
  // zero must not stop the file from opening.
  add("huge.bin", TBytes().Put<int32_t>(0x7fffffff).Put<float>(0).Put<float>(3).B, "");
  add("negative.dbn", TBytes().Put<int32_t>(-1).Put<double>(1).B, loading + "negative.dbn: Record 0 has a damaged header!");
  // Text formats
  add("empty.sgl", {}, loading + "empty.sgl: " + "PLACEHOLDER");
  add("huge.sgl", TBytes().Text("2000000000\r\n1\r\n1;2\r\n").B, "");
  add("empty.sfs", {}, loading + "empty.sfs: And error occured when reading the first line of .sfs file format. The "
                                 "first line should contain the number of samples in the signal, but currently reads "
                                 "\"  \". The error message reported is '' is not a valid integer value");
  add("huge.sfs", TBytes().Text("2000000000\r\n1\r\n\r\n4\r\n").B, "");
  add("empty.asc", {}, loading + "empty.asc: Delimiter for .asc must be tab or space!");
  // Both rows have the same time, so the step that gives the sampling frequency is zero.
  add("same.asc", TBytes().Text("1 5\r\n1 6\r\n").B, "");
  add("empty.txt", {}, "");
  add("ragged.txt", TBytes().Text("1\t2\t3\r\n4\r\n").B, "");
  // Raw values and their sidecar
  add("empty.raw", {}, "", "Sampling frequency = 1\r\nNumber of channels = 0\r\nPrecision = 4\r\nComplex = false\r\n");
  add("odd.pcm", TBytes().Put<uint8_t>(1).Put<uint8_t>(2).Put<uint8_t>(3).B, "",
      "Sampling frequency = 0\r\nNumber of channels = 1\r\nPrecision = 4\r\nComplex = true\r\n");
  // The refusal comes from the sidecar, not the values: Precision is its third line, and the
  // message quotes that line with its number.
  add("precision.raw", TBytes().Put<int32_t>(1).B,
      loading + "precision.raw: Error occured while reading the header file at line number 3. The line contains \" "
                "Precision = 77 \" and raised the error message: '77' is not a valid precision",
      "Sampling frequency = 1\r\nNumber of channels = 1\r\nPrecision = 77\r\nComplex = false\r\n");
  return c;
}

TEST_F(SignalFileTest, BogusInputTable) {
  for (BogusCase& c : BogusCases()) {
    // This message also contains the full path, which comes from the fixture, so it is completed
    // here instead of in the table.
    if (c.Name == std::string("empty.sgl")) c.Message = "Error when loading file empty.sgl: " + PathOf(c.Name) + ": Strings.Count = 0!";
    const std::string path = Write(c.Name, c.Bytes);
    // The sidecar has to exist before Probe opens the file. Its name drops the extension:
    // empty.raw writes empty.header, which would also belong to empty.txt, so the order of the
    // table matters.
    if (!c.Sidecar.empty()) WriteText(std::filesystem::path(c.Name).replace_extension(".header").string(), c.Sidecar);
    EXPECT_EQ(Probe(path), c.Message) << c.Name;
    EXPECT_EQ(ReadAllBytes(path), c.Bytes) << c.Name;
  }
}

TEST_F(SignalFileTest, OversizedCountsReadWhatTheFileHolds) {
  TSignalRead r(nullptr);
  r.SetFileName(Write("huge.bin", TBytes().Put<int32_t>(0x7fffffff).Put<float>(0).Put<float>(3).Put<float>(4).B));
  r.SetLength(4);
  // Moving the position loads the block; nothing else pulls data before the values are compared.
  r.SetRecordPosition(0);
  // The record length stays the declared count, although only two values exist; the rest of the
  // block is zeros.
  EXPECT_EQ(r.RecordLength(), 0x7fffffff);
  EXPECT_EQ(std::vector<float>(r.Data()->Values(), r.Data()->Values() + 4), (std::vector<float>{3, 4, 0, 0}));
}

}  // namespace
}  // namespace kalvo::test
