#include "tests/fuzz/FuzzHarness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "platform/rtl/SysUtils.h"

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define KALVO_FUZZ_DEATH_CALLBACK 1
#endif
#endif

// Sizes beyond any the corpus justifies: an allocation this large is a reader taking a damaged
// count at its word, and the sanitizer reports it as a crash with the input saved.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=512:allocator_may_return_null=0"; }

namespace kalvo::fuzz {

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

/// What is being checked, for the crash report.
struct TCurrent {
  std::string Path;
  const TBytes* Input = nullptr;
} current;

void Save(const std::string& Path, const TBytes& Bytes) {
  std::ofstream f(Path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

#ifdef KALVO_FUZZ_DEATH_CALLBACK
void SaveOnDeath() {
  if (!current.Input) return;
  Save(current.Path, *current.Input);
  std::fprintf(stderr, "input written to %s\n", current.Path.c_str());
}
#endif

TBytes Load(const fs::path& Path) {
  std::ifstream f(Path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

/// Integers and floats at the boundaries that counts and sizes run into.
const uint32_t kBoundaries[] = {0,          1,          0xFFFFFFFF, 0x7FFFFFFF, 0x7FFFFFFE, 0x80000000,
                                0x20000000, 0x1FFFFFFF, 0xFF,       0x100,      0xFFFF,     0x10000,
                                0x4E000000 /* 536870912.0f */,      0x4EFFFFFF /* 2147483520.0f */,
                                0x4F000000 /* 2147483648.0f */,     0x7F800000 /* inf */,
                                0x7FC00000 /* NaN */,               0xCF000000 /* -2147483648.0f */};

class TMutator {
public:
  explicit TMutator(uint64_t Seed) : FRng(Seed) {}

  size_t Below(size_t N) { return N == 0 ? 0 : std::uniform_int_distribution<size_t>(0, N - 1)(FRng); }

  /// One to four kinds of damage; Other is a splice partner of the same kind.
  TBytes Mutate(TBytes B, const TBytes& Other) {
    const size_t count = 1 + Below(4);
    for (size_t k = 0; k < count; ++k) {
      switch (Below(8)) {
        case 0:  // a byte changed
          if (!B.empty()) B[Below(B.size())] = static_cast<uint8_t>(FRng());
          break;
        case 1:  // a bit flipped
          if (!B.empty()) B[Below(B.size())] ^= static_cast<uint8_t>(1u << Below(8));
          break;
        case 2:  // cut short
          B.resize(Below(B.size() + 1));
          break;
        case 3: {  // random bytes inserted
          TBytes chunk(1 + Below(16));
          for (auto& c : chunk) c = static_cast<uint8_t>(FRng());
          B.insert(B.begin() + static_cast<std::ptrdiff_t>(Below(B.size() + 1)), chunk.begin(), chunk.end());
          break;
        }
        case 4: {  // a chunk repeated somewhere
          if (B.empty()) break;
          const size_t from = Below(B.size());
          const size_t len = 1 + Below(std::min<size_t>(64, B.size() - from));
          const TBytes chunk(B.begin() + static_cast<std::ptrdiff_t>(from),
                             B.begin() + static_cast<std::ptrdiff_t>(from + len));
          const size_t times = 1 + Below(3);
          const auto at = static_cast<std::ptrdiff_t>(Below(B.size() + 1));
          for (size_t t = 0; t < times; ++t) B.insert(B.begin() + at, chunk.begin(), chunk.end());
          break;
        }
        case 5: {  // a chunk deleted
          if (B.empty()) break;
          const size_t from = Below(B.size());
          const size_t len = 1 + Below(std::min<size_t>(32, B.size() - from));
          B.erase(B.begin() + static_cast<std::ptrdiff_t>(from), B.begin() + static_cast<std::ptrdiff_t>(from + len));
          break;
        }
        case 6: {  // a boundary integer or float over four bytes
          if (B.size() < 4) break;
          const uint32_t v = kBoundaries[Below(std::size(kBoundaries))];
          std::memcpy(B.data() + Below(B.size() - 3), &v, 4);
          break;
        }
        case 7: {  // spliced: the head of this input and the tail of another
          if (Other.empty()) break;
          B.resize(Below(B.size() + 1));
          const size_t from = Below(Other.size());
          B.insert(B.end(), Other.begin() + static_cast<std::ptrdiff_t>(from), Other.end());
          break;
        }
      }
    }
    return B;
  }

private:
  std::mt19937_64 FRng;
};

/// Runs one check; false (after writing the input) when it failed.
bool CheckOne(const TCheck& Check, int Kind, const TBytes& Input, const std::string& Path) {
  current.Path = Path;
  current.Input = &Input;
  std::string failure;
  try {
    Check(Kind, Input);
  } catch (const Exception&) {
    // A refusal in the runtime's words is what damaged input may cause.
  } catch (const TFuzzFailure& f) {
    failure = f.Message;
  } catch (const std::exception& e) {
    failure = std::string("exception outside the runtime: ") + e.what();
  } catch (...) {
    failure = "unknown exception";
  }
  current.Input = nullptr;
  if (failure.empty()) return true;
  Save(Path, Input);
  std::cerr << failure << "\ninput written to " << Path << "\n";
  return false;
}

}  // namespace

int RunFuzzer(const std::string& Name, const std::string& FoundFolder, const std::vector<std::string>& KindNames,
              std::vector<TSeed> Corpus, const TCheck& Check, int Argc, char** Argv) {
  uint64_t seed = 1;
  double seconds = 3;
  std::vector<std::string> files;
  for (int i = 1; i < Argc; ++i) {
    const std::string a = Argv[i];
    if (a == "--seed" && i + 1 < Argc) seed = std::stoull(Argv[++i]);
    else if (a == "--seconds" && i + 1 < Argc) seconds = std::stod(Argv[++i]);
    else if (a.rfind("--", 0) == 0) {
      std::cerr << "usage: " << Name << " [--seed N] [--seconds S] [file ...]\n";
      return 2;
    } else files.push_back(a);
  }
#ifdef KALVO_FUZZ_DEATH_CALLBACK
  __sanitizer_set_death_callback(SaveOnDeath);
#endif

  // The kind of a file is the name its file name starts with.
  auto kindOf = [&KindNames](const fs::path& P) {
    const std::string stem = P.filename().string();
    for (size_t k = 0; k < KindNames.size(); ++k)
      if (stem.rfind(KindNames[k] + "-", 0) == 0) return static_cast<int>(k);
    return -1;
  };
  auto replay = [&](const fs::path& P) {
    const int kind = kindOf(P);
    if (kind < 0) {
      std::cerr << P.string() << ": the file name does not start with a kind of " << Name << "\n";
      return false;
    }
    return CheckOne(Check, kind, Load(P), P.filename().string() + ".failed");
  };

  int failures = 0;
  if (!files.empty()) {
    for (const auto& f : files) failures += replay(f) ? 0 : 1;
    std::cout << Name << ": " << files.size() << " inputs replayed, " << failures << " failed\n";
    return failures ? 1 : 0;
  }
  size_t found = 0;
  if (fs::is_directory(FoundFolder))
    for (const auto& e : fs::directory_iterator(FoundFolder))
      if (e.is_regular_file()) {
        ++found;
        failures += replay(e.path()) ? 0 : 1;
      }
  for (const TSeed& s : Corpus)
    failures += CheckOne(Check, s.Kind, s.Bytes, KindNames[static_cast<size_t>(s.Kind)] + "-corpus.bin") ? 0 : 1;

  TMutator mutator(seed);
  const auto end = TClock::now() + std::chrono::duration<double>(seconds);
  uint64_t runs = 0;
  while (failures == 0 && TClock::now() < end) {
    const TSeed& s = Corpus[mutator.Below(Corpus.size())];
    const TSeed& other = Corpus[mutator.Below(Corpus.size())];
    const TBytes input = mutator.Mutate(s.Bytes, other.Kind == s.Kind ? other.Bytes : TBytes());
    const std::string path = KindNames[static_cast<size_t>(s.Kind)] + "-" + std::to_string(seed) + "-" +
                             std::to_string(runs) + ".bin";
    failures += CheckOne(Check, s.Kind, input, path) ? 0 : 1;
    ++runs;
  }
  std::cout << Name << ": seed " << seed << ", " << found << " found inputs replayed, " << runs
            << " mutated inputs in " << seconds << " s, " << failures << " failed\n";
  return failures ? 1 : 0;
}

}  // namespace kalvo::fuzz
