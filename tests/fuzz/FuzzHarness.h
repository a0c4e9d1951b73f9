// Shared part of the standalone fuzz drivers: a corpus of valid inputs, random damage to them
// (byte changes, truncations, inserted and repeated chunks, boundary integers, splices), a seed
// and a time budget. Each driver supplies its corpus and the check of one input.
//
//   fuzz_<reader> [--seed N] [--seconds S] [file ...]
//
// Without files the driver first replays every file in its folder of found inputs, then mutates
// its corpus for S seconds. With files it replays only those (to reproduce a find). An input
// whose check fails, or that crashes under the sanitizers, is written to the working folder as
// <kind>-<seed>-<n>.bin; moved into the folder of found inputs it is replayed on every run. The
// file name starts with the name of the kind of object the input is read into.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kalvo::fuzz {

using TBytes = std::vector<uint8_t>;

/// A valid input and the kind of object it is read into (an index into the driver's kind names).
struct TSeed {
  int Kind = 0;
  TBytes Bytes;
};

/// Checks one input of the given kind: returns normally when the reader behaved (loaded it or
/// refused it with the runtime's errors), and throws TFuzzFailure (or anything that is not a
/// runtime error) when it did not.
using TCheck = std::function<void(int Kind, const TBytes& Input)>;

/// A reader's behaviour that no input may cause.
struct TFuzzFailure {
  std::string Message;
};

/// Runs a driver: parses the command line, replays and mutates, reports; returns the exit code.
int RunFuzzer(const std::string& Name, const std::string& FoundFolder, const std::vector<std::string>& KindNames,
              std::vector<TSeed> Corpus, const TCheck& Check, int Argc, char** Argv);

}  // namespace kalvo::fuzz
