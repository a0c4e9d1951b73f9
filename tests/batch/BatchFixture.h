// Helpers of the batch processor tests: a scratch folder, signal files written from vectors,
// whole files read back, and a run driven to its end on the main thread.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "analyzer/batch/FileProcessorKinds.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/signalio/writer/WriterFixture.h"

namespace kalvo::test {

/// A scratch folder and the application object the processors' workers report to.
class BatchTest : public ::testing::Test {
protected:
  void SetUp() override { QtApp(); }
  std::string Path(const std::string& Name) const { return (Dir.Path / Name).string(); }

  /// Writes Values (channels interleaved) as one record of a signal file.
  std::string WriteFile(const std::string& Name, const std::vector<float>& Values, int Channels, TSample Fs,
                        TPrecision Precision = prSingle) {
    TSignalWrite w(nullptr);
    TBlockSource src(Channels, Fs);
    src.Set(Values);
    w.SetInput(&src.Signal);
    w.SetFileName(Path(Name));
    w.SetPrecision(Precision);
    w.Update();
    w.CloseFile();
    return Path(Name);
  }

  /// Runs P on Source into Dest (fresh processor state each call) and waits for its end.
  static void Run(TFileProcessor& P, const std::string& Source, const std::string& Dest) {
    P.Process(Source, Dest);
    P.WaitFor();
    EXPECT_EQ(P.LastRunResult(), frDone) << P.LastRunError();
  }

  TTempFolder Dir;
};

/// Samples of a tone of frequency F (Hz) at Fs, amplitude A.
inline std::vector<float> Tone(int Count, double F, double Fs, double A = 1, double Phase = 0) {
  std::vector<float> v(static_cast<size_t>(Count));
  for (int i = 0; i < Count; ++i) v[size_t(i)] = float(A * std::sin(2 * M_PI * F * i / Fs + Phase));
  return v;
}

/// Channel C of interleaved samples.
inline std::vector<float> ChannelOf(const std::vector<float>& V, int Channels, int C) {
  std::vector<float> r;
  for (size_t i = size_t(C); i < V.size(); i += size_t(Channels)) r.push_back(V[i]);
  return r;
}

/// The channel count and sampling frequency of a file as the reader sees them.
struct TFileFacts {
  int Channels = 0;
  double Fs = 0;
  int64_t Length = 0;
  TPrecision Precision = prSingle;
};
inline TFileFacts FactsOf(const std::string& Path) {
  TSignalRead r(nullptr);
  r.SetFileName(Path);
  r.OpenFile();
  return {r.ChannelCount(), r.SamplingFrequency(), r.RecordLength(), r.Precision()};
}

}  // namespace kalvo::test
