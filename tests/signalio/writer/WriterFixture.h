// Helpers of the writer tests: a source signal holding given blocks, and tools to run sox on
// the files written.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../SignalioFixture.h"
#include "signalio/writer/SignalWrite.h"

namespace kalvo::test {

/// A signal whose Data is set by hand, block by block.
struct TBlockSource {
  TSignal Signal{nullptr};
  TBlockSource(int Channels, TSample Fs) {
    Signal.SetChannelCount(Channels);
    Signal.SetSamplingFrequency(Fs);
  }
  void Set(const std::vector<float>& Values, bool Complex = false) {
    Signal.Data()->SetComplex(Complex);
    Signal.Data()->SetLength(int(Values.size() / (Complex ? 2 : 1)));
    std::copy(Values.begin(), Values.end(), Signal.Data()->Values());
    Signal.SetSamplingFrequency(Signal.SamplingFrequency());
  }
};

/// Integer-valued test samples from Lo to Hi (a pattern that visits the whole range).
inline std::vector<float> Pattern(int Count, int Lo, int Hi, float Scale = 1) {
  std::vector<float> v(static_cast<size_t>(Count));
  for (int i = 0; i < Count; ++i) v[size_t(i)] = float(Lo + (i * 37) % (Hi - Lo + 1)) * Scale;
  return v;
}

/// Standard output of a shell command.
inline std::string RunCommand(const std::string& Command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(Command.c_str(), "r"), pclose);
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
  return out;
}

/// The samples of a sound file as sox decodes them, as 32-bit floats scaled to +-1.
inline std::vector<float> SoxSamples(const std::string& Path) {
  const std::string raw = Path + ".sox.f32";
  RunCommand("sox '" + Path + "' -t raw -e floating-point -b 32 '" + raw + "' 2>&1");
  const auto b = ReadAllBytes(raw);
  std::vector<float> v(b.size() / 4);
  std::memcpy(v.data(), b.data(), v.size() * 4);
  std::remove(raw.c_str());
  return v;
}

/// The whole record RecordNumber of a file as our reader gives it.
inline std::vector<float> ReadRecord(const std::string& Path, int Record = 0, TSignalRead* Into = nullptr) {
  TSignalRead own(nullptr);
  TSignalRead& r = Into ? *Into : own;
  r.SetFileName(Path);
  r.OpenFile();
  r.SetRecordNumber(Record);
  const int64_t values = r.RecordLength() * r.ChannelCount();
  r.SetLength(int(values));
  r.SetRecordPosition(0);
  const int n = int(values) * (r.Complex() ? 2 : 1);
  return std::vector<float>(r.Data()->Values(), r.Data()->Values() + n);
}

}  // namespace kalvo::test
