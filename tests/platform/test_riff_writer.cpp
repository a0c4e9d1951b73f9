// RIFF sizes are 32 bits: a chunk that has grown past them is refused, never written modulo
// 2^32. The files are sparse: a cut past the end makes them long without writing the bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/riff/RiffReader.h"
#include "platform/riff/RiffWriter.h"

namespace kalvo {
namespace {

constexpr int64_t k4GiB = int64_t{1} << 32;

uint32_t SizeAt(const std::string& File, int64_t Offset) {
  std::ifstream f(File, std::ios::binary);
  f.seekg(Offset);
  uint32_t v = 0;
  f.read(reinterpret_cast<char*>(&v), 4);
  return v;
}

TEST(RiffWriter, SizesPast32BitsAreRefusedAndLeaveTheHeadersAsTheyWere) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("kalvo_riff_" + std::to_string(::getpid()) + ".wav")).string();
  // Data bytes D after "RIFF"/"WAVE" and the "data" header (20 bytes): the data chunk's size is D,
  // the form's D + 12 (plus the pad byte of an odd D once the data chunk is left).
  struct Case {
    const char* Name;
    int64_t DataBytes;
    bool LeaveData;  // Ascend the data chunk, then the form; else patch both sizes in place
    bool DataFits, FormFits;
  } cases[] = {
      {"data at the limit, form over it with the pad", k4GiB - 1, true, true, false},
      {"data one byte over", k4GiB, true, false, false},
      {"patched, both at the most", k4GiB - 1 - 12, false, true, true},
      {"patched, form over, data not", k4GiB - 12, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TRiffWriter w;
    std::string error;
    ASSERT_TRUE(w.Create(file, error)) << error;
    ASSERT_TRUE(w.CreateChunk(MakeFourCC("RIFF"), MakeFourCC("WAVE")));
    ASSERT_TRUE(w.CreateChunk(MakeFourCC("data")));
    ASSERT_TRUE(w.Truncate(20 + c.DataBytes));
    if (c.LeaveData) {
      EXPECT_EQ(w.Ascend(), c.DataFits);
      if (c.DataFits) {
        EXPECT_EQ(w.Ascend(), c.FormFits) << "the form";
      }
    } else {
      EXPECT_EQ(w.PatchSizes(), c.DataFits && c.FormFits) << "all sizes or none";
    }
    if (!c.DataFits || !c.FormFits) {
      EXPECT_NE(w.LastError().find("4 GiB"), std::string::npos) << w.LastError();
    }
    w.Close();
    const bool dataWritten = c.DataFits && (c.LeaveData || c.FormFits);
    EXPECT_EQ(SizeAt(file, 16), dataWritten ? uint32_t(c.DataBytes) : 0u) << "the data chunk's size";
    EXPECT_EQ(SizeAt(file, 4), c.DataFits && c.FormFits ? uint32_t(c.DataBytes + 12) : 0u) << "the form's size";
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace kalvo
