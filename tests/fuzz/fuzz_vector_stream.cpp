// Fuzz driver of the binary vector, matrix and vector-list streams. Beyond the sanitizers it
// checks that a refused load leaves its object as it was, and that a load never sizes an object
// beyond one element per byte of its input.
#include <cstring>
#include <string>

#include "numeric/Kalvo.h"
#include "tests/fuzz/FuzzHarness.h"
#include "tests/numeric/StreamsFixture.h"

namespace kalvo::fuzz {
namespace {

enum TKind { kVec, kKal, kList };

using testing::Prefill;
using testing::TState;

/// A vector header announcing Length (a float, as stored) and nothing after the caption.
TBytes OversizedVector(float Length) {
  const float f[11] = {0, Length, 0, 1, 1, 352, 4, 0, 64019, 0, 0};
  TBytes b(sizeof f + 4, 0);
  std::memcpy(b.data(), f, sizeof f);
  return b;
}

std::vector<TSeed> Corpus() {
  std::vector<TSeed> c;
  for (const auto& [name, sc] : testing::StreamCases()) {
    if (!sc.Has("stream")) continue;
    const int kind = name == "veclist" ? kList : name.find("kal") != std::string::npos ? kKal : kVec;
    c.push_back({kind, sc.Bytes("stream")});
  }
  // The largest lengths a header can state: 2^29 elements, and the float nearest 0x7ffffffe.
  for (const float n : {536870912.0f, 2147483520.0f, static_cast<float>(0x7ffffffe)}) {
    c.push_back({kVec, OversizedVector(n)});
    TBytes list = {1, 0, 0, 0};
    const TBytes v = OversizedVector(n);
    list.insert(list.end(), v.begin(), v.end());
    c.push_back({kList, list});
  }
  return c;
}

/// Loads Input into X; a refusal must leave X as it was.
void LoadInto(TKalvo& X, const TBytes& Input) {
  const TState before(X);
  TMemoryStream s;
  testing::Fill(s, Input);
  try {
    X.LoadFromStream(s);
  } catch (const Exception&) {
    if (!(TState(X) == before)) throw TFuzzFailure{"a refused load changed its object"};
    throw;
  }
  if (X.Length() > static_cast<int64_t>(Input.size())) throw TFuzzFailure{"a stream sized an object beyond its bytes"};
}

void Check(int Kind, const TBytes& Input) {
  switch (Kind) {
    case kVec: {
      TVec v;
      Prefill(v);
      LoadInto(v, Input);
      break;
    }
    case kKal: {
      TKal m;
      Prefill(m);
      LoadInto(m, Input);
      break;
    }
    case kList: {
      TVecList list;
      list.SetCount(2);
      Prefill(*list[0]);
      const TState before(*list[0]);
      TMemoryStream s;
      testing::Fill(s, Input);
      try {
        list.LoadFromStream(s);
      } catch (const Exception&) {
        if (list.Count() != 2 || !(TState(*list[0]) == before)) throw TFuzzFailure{"a refused load changed the list"};
        throw;
      }
      break;
    }
  }
}

}  // namespace
}  // namespace kalvo::fuzz

int main(int argc, char** argv) {
  using namespace kalvo;
  return fuzz::RunFuzzer("fuzz_vector_stream", KALVO_FUZZ_FOUND "/vector_stream", {"vec", "kal", "list"},
                         fuzz::Corpus(), fuzz::Check, argc, argv);
}
