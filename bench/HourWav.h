// The benchmarks' long test file: one hour of 48 kHz stereo 16-bit PCM in a scratch folder that
// goes when the program ends.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kalvo::bench {

constexpr int kHourRate = 48000;
constexpr uint32_t kHourFrames = 3600u * kHourRate;

/// A scratch folder of this process, removed at exit.
inline std::filesystem::path Scratch() {
  static const auto dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("kalvo_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("kalvo_bench_" + std::to_string(::getpid())));
    });
    return d;
  }();
  return dir;
}

/// Left sample of frame i of the hour: a slow ramp; the right one is its negative.
inline int16_t HourSample(uint32_t i) { return int16_t(i & 0x7fff); }

/// One hour of stereo 16-bit PCM: a slow ramp on the left, its negative on the right.
inline const std::string& HourWav() {
  static const std::string path = [] {
    const std::string p = (Scratch() / "hour.wav").string();
    const uint32_t data = kHourFrames * 4u;
    std::ofstream f(p, std::ios::binary);
    auto put32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4), put32(36 + data), f.write("WAVEfmt ", 8), put32(16);
    put16(1), put16(2), put32(kHourRate), put32(kHourRate * 4), put16(4), put16(16);
    f.write("data", 4), put32(data);
    std::vector<int16_t> block(2 * 65536);
    for (uint32_t done = 0; done < kHourFrames;) {
      const uint32_t n = std::min<uint32_t>(65536, kHourFrames - done);
      for (uint32_t i = 0; i < n; ++i) {
        block[2 * i] = HourSample(done + i);
        block[2 * i + 1] = int16_t(-block[2 * i]);
      }
      f.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n) * 4);
      done += n;
    }
    f.close();
    // On disk before anything is timed: a read must not overlap the write-back of the file.
    if (const int fd = ::open(p.c_str(), O_RDONLY); fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
    return p;
  }();
  return path;
}

}  // namespace kalvo::bench
