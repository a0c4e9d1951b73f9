// Helpers of the signal-file tests: a scratch folder, files written byte by byte, and the
// fixtures of tests/data/signalio.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "signalio/SignalRead.h"

namespace kalvo::test {

inline std::string FixturePath(const std::string& Name) { return std::string(KALVO_TEST_DATA) + "/signalio/" + Name; }

inline std::vector<uint8_t> ReadAllBytes(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void WriteAllBytes(const std::string& Path, const std::vector<uint8_t>& Bytes) {
  std::ofstream f(Path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

/// The 16-bit samples of a raw dump.
inline std::vector<int16_t> ReadS16(const std::string& Path) {
  const auto b = ReadAllBytes(Path);
  std::vector<int16_t> v(b.size() / 2);
  std::memcpy(v.data(), b.data(), v.size() * 2);
  return v;
}

/// Opens R's file and reads it at its start, middle, past its end and far past it, selects its
/// last record and pulls a few blocks: every path a damaged file can reach.
inline void ReadThrough(TSignalRead& R) {
  R.SetLength(64);
  R.OpenFile();
  R.SetRecordPosition(0);
  R.SetRecordPosition(R.RecordLength() / 2);
  R.SetRecordPosition(R.RecordLength() + 10);
  R.SetRecordPosition(int64_t{1} << 61);
  R.SetRecordNumber(R.NumberOfRecords() - 1);
  R.SetRecordPosition(-1);
  for (int i = 0; i < 4 && R.Length() > 0 && R.Pull() != pipeEnd; ++i) {
  }
}

/// Little-endian byte builder for hand-written files.
struct TBytes {
  std::vector<uint8_t> B;
  template <class T> TBytes& Put(T V) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &V, sizeof(T));
    B.insert(B.end(), raw, raw + sizeof(T));
    return *this;
  }
  TBytes& Text(const std::string& S) {
    B.insert(B.end(), S.begin(), S.end());
    return *this;
  }
};

/// A fresh scratch folder per test, removed afterwards.
class SignalFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    FDir = std::filesystem::temp_directory_path() /
           ("kalvo_signalio_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(FDir);
    std::filesystem::create_directories(FDir);
  }
  void TearDown() override { std::filesystem::remove_all(FDir); }

  std::string PathOf(const std::string& Name) const { return (FDir / Name).string(); }
  std::string Write(const std::string& Name, const std::vector<uint8_t>& Bytes) const {
    WriteAllBytes(PathOf(Name), Bytes);
    return PathOf(Name);
  }
  std::string WriteText(const std::string& Name, const std::string& Text) const {
    return Write(Name, std::vector<uint8_t>(Text.begin(), Text.end()));
  }

  std::filesystem::path FDir;
};

}  // namespace kalvo::test
