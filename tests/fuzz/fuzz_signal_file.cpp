// Fuzz driver of the signal file reader over every format: WAV fixtures (PCM, float, extensible,
// codecs) and a small file of each other format. The input is written to a scratch file with
// the kind's extension (raw values with a sidecar), opened, read at several places and pulled.
// Beyond the sanitizers it checks that reading never changes the file.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "signalio/SignalRead.h"
#include "tests/fuzz/FuzzHarness.h"
#include "tests/signalio/SignalioFixture.h"

namespace kalvo::fuzz {
namespace {

const std::vector<std::string> kKinds = {"wav", "dat", "bin", "dbn", "sgl", "sfs", "asc", "txt", "raw"};

TBytes FileBytes(const std::string& Path) {
  std::ifstream f(Path, std::ios::binary);
  return TBytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void PutBytes(const std::string& Path, const TBytes& B) {
  std::ofstream f(Path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(B.data()), std::streamsize(B.size()));
}

template <class T> void Put(TBytes& B, T V) {
  const auto* p = reinterpret_cast<const uint8_t*>(&V);
  B.insert(B.end(), p, p + sizeof(T));
}

TBytes Text(const std::string& S) { return TBytes(S.begin(), S.end()); }

std::vector<TSeed> Corpus() {
  std::vector<TSeed> c;
  for (const auto& e : std::filesystem::directory_iterator(KALVO_TEST_DATA "/signalio"))
    if (e.path().extension() == ".wav") c.push_back({0, FileBytes(e.path().string())});
  TBytes dat;
  Put<int32_t>(dat, 4), Put<double>(dat, 100), Put<int32_t>(dat, prSmallInt), Put<int32_t>(dat, 0), Put<int32_t>(dat, 2);
  for (int16_t v : {1, 2, 3, 4}) Put(dat, v);
  c.push_back({1, dat});
  TBytes bin;
  Put<int32_t>(bin, 2), Put<float>(bin, 1), Put<float>(bin, 1), Put<float>(bin, 2);
  c.push_back({2, bin});
  TBytes dbn;
  Put<int32_t>(dbn, 1), Put<double>(dbn, 1), Put<double>(dbn, 1);
  c.push_back({3, dbn});
  c.push_back({4, Text("3\r\n0.5\r\n1;2;3\r\n")});
  c.push_back({5, Text("2\r\n0.5\r\n\r\n1\r\n2\r\n")});
  c.push_back({6, Text("0\t1\r\n0.1\t2\r\n")});
  c.push_back({7, Text("1\t2\r\n3\t4\r\n")});
  c.push_back({8, TBytes{1, 0, 2, 0, 3, 0, 4, 0}});
  return c;
}

void Check(int Kind, const TBytes& Input) {
  static const std::string dir = [] {
    const auto d = std::filesystem::temp_directory_path() / ("kalvo_fuzz_signal_file_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  const std::string path = dir + "/input." + kKinds[size_t(Kind)];
  PutBytes(path, Input);
  if (Kind == 7 || Kind == 8)
    PutBytes(dir + "/input.header",
             Text("Sampling frequency = 10\r\nNumber of channels = 2\r\nPrecision = 4\r\nComplex = false\r\n"));
  TSignalRead r(nullptr);
  r.SetName("Reader");
  auto unchanged = [&] {
    if (FileBytes(path) != Input) throw TFuzzFailure{"reading changed the file"};
  };
  try {
    r.SetFileName(path);
    r.SetForceLength(Input.size() % 2 == 0);
    test::ReadThrough(r);
  } catch (const Exception&) {
    unchanged();
    throw;
  }
  unchanged();
}

}  // namespace
}  // namespace kalvo::fuzz

int main(int argc, char** argv) {
  using namespace kalvo;
  return fuzz::RunFuzzer("fuzz_signal_file", KALVO_FUZZ_FOUND "/signal_file", fuzz::kKinds, fuzz::Corpus(), fuzz::Check,
                         argc, argv);
}
