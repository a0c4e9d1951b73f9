/*
 * Checks the memory, string and file streams, which share a movable position, Read and Write calls
 * that return the bytes handled, and a ReadBuffer that raises EReadError when it cannot fill the
 * request. The memory tests follow position and size through gaps, growth, cuts and copies. The
 * file test takes one file through three scopes, so each stream is destroyed before the next opens
 * the file, and removes it before trying the open that must fail.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/rtl/Classes.h"

namespace kalvo {

namespace {

std::string TempPath(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("kalvo_rtl_" + std::to_string(::getpid()) + "_" + Name)).string();
}

}  // namespace

TEST(MemoryStream, WriteSeekReadAndShortRead) {
  TMemoryStream s;
  const char text[] = "abcdef";
  s.WriteBuffer(text, 6);
  EXPECT_EQ(s.Size(), 6);
  s.SetPosition(2);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 4);  // only what is left
  EXPECT_STREQ(buf, "cdef");
  // One byte is left from position 5 of 6, so asking for two raises instead of returning a short
  // count.
  s.SetPosition(5);
  EXPECT_THROW(s.ReadBuffer(buf, 2), EReadError);
}

TEST(MemoryStream, GapsAndGrowthReadAsZeros) {
  TMemoryStream s;
  s.Seek(3, soBeginning);
  const uint8_t x = 7;
  s.WriteBuffer(&x, 1);  // written beyond the end: bytes 0..2 are a zero gap
  EXPECT_EQ(s.Size(), 4);
  EXPECT_EQ(s.Memory()[0], 0);
  EXPECT_EQ(s.Memory()[3], 7);
  s.SetSize(10);
  for (int i = 4; i < 10; ++i) EXPECT_EQ(s.Memory()[i], 0);
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);  // clipped to the new end
  // From position 2 this would land on -3; the seek stops at 0.
  EXPECT_EQ(s.Seek(-5, soCurrent), 0);
}

TEST(MemoryStream, CopyFromAndStringStream) {
  TStringStream src("hello world");
  EXPECT_EQ(src.DataString(), "hello world");
  TMemoryStream dst;
  EXPECT_EQ(dst.CopyFrom(src, 0), 11);  // 0 = everything from the start
  src.SetPosition(6);
  // A nonzero count copies from the current position, here the "world" at 6.
  dst.CopyFrom(src, 5);
  TStringStream check;
  check.CopyFrom(dst, 0);
  EXPECT_EQ(check.DataString(), "hello worldworld");
  // Only the three bytes "rld" remain from position 8.
  src.SetPosition(8);
  EXPECT_THROW(dst.CopyFrom(src, 5), EReadError);
}

TEST(FileStream, CreateWriteReopenAndErrors) {
  const std::string path = TempPath("file.bin");
  {
    TFileStream f(path, fmCreate);
    f.WriteBuffer("0123456789", 10);
    EXPECT_EQ(f.Size(), 10);
    f.SetSize(4);
  }
  {
    TFileStream f(path, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(f.Size(), 4);
    char b[4];
    f.ReadBuffer(b, 4);
    EXPECT_EQ(std::string(b, 4), "0123");
    EXPECT_THROW(f.ReadBuffer(b, 1), EReadError);
    EXPECT_EQ(f.Write("x", 1), 0);  // read-only
  }
  {
    TFileStream f(path, fmOpenReadWrite);
    f.Seek(0, soEnd);
    f.WriteBuffer("AB", 2);
    EXPECT_EQ(f.Size(), 6);
  }
  std::remove(path.c_str());
  try {
    TFileStream f(path, fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    // A match at 0 pins the start of the message and leaves the text after it open.
    EXPECT_EQ(e.Message().rfind("Cannot open file \"" + path + "\". ", 0), 0u) << e.Message();
  }
  try {
    TFileStream f("/nonexistent-dir/x.bin", fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message().rfind("Cannot create file \"/nonexistent-dir/x.bin\". ", 0), 0u) << e.Message();
  }
}

}  // namespace kalvo
