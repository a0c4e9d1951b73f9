// Writing and reading a component with 30 published properties and a 1,000,000-sample binary
// property, beside a plain memcpy of the same 4,000,000 bytes: the binary part must move at
// memory speed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/rtl/ComponentStream.h"

namespace kalvo {

// Times saving and loading one component whose bulk is a float array, with a raw copy of the same
// bytes as the yardstick. The component declares its small properties through accessors and passes
// the samples as one binary block. Fill gives it known contents, the write row streams it into a
// reused memory stream, and the read row loads such a stream into a second component and compares
// the two afterwards.
KALVO_ENUM(TBenchKind, bkOne, bkTwo, bkThree)

class TBenchComponent : public TComponent {
  KALVO_CLASS(TBenchComponent, TComponent)
  explicit TBenchComponent(TComponent* AOwner) : TComponent(AOwner) {}

  // The lambdas take i by value because the accessors outlive the loop, and receive the component
  // as an argument because this static method has no instance.
  static void DeclareProperties(TPropertyBuilder<TBenchComponent>& P) {
    // 28 declared here, Name (not stored) and Tag inherited: 30 published properties.
    for (int i = 0; i < 8; ++i)
      P.Int("Int" + std::to_string(i), [i](TBenchComponent& c) { return c.Ints[i]; },
            [i](TBenchComponent& c, int32_t v) { c.Ints[i] = v; }, 0);
    for (int i = 0; i < 8; ++i)
      P.Single("Float" + std::to_string(i), [i](TBenchComponent& c) { return c.Floats[i]; },
               [i](TBenchComponent& c, float v) { c.Floats[i] = v; });
    for (int i = 0; i < 4; ++i)
      P.Double("Double" + std::to_string(i), [i](TBenchComponent& c) { return c.Doubles[i]; },
               [i](TBenchComponent& c, double v) { c.Doubles[i] = v; });
    for (int i = 0; i < 4; ++i)
      P.String("Text" + std::to_string(i), [i](TBenchComponent& c) { return c.Texts[i]; },
               [i](TBenchComponent& c, const std::string& v) { c.Texts[i] = v; });
    for (int i = 0; i < 2; ++i)
      P.Enum("Kind" + std::to_string(i), [i](TBenchComponent& c) { return c.Kinds[i]; },
             [i](TBenchComponent& c, TBenchKind v) { c.Kinds[i] = v; }, bkOne);
    for (int i = 0; i < 2; ++i)
      P.Bool("Flag" + std::to_string(i), [i](TBenchComponent& c) { return c.Flags[i]; },
             [i](TBenchComponent& c, bool v) { c.Flags[i] = v; }, false);
  }
  void DefineProperties(TFiler& Filer) override {
    Filer.DefineBinaryProperty(
        "SampleData",
        [this](TStream& S) {
          // The stream size is in bytes, so 4,000,000 gives 1,000,000 floats. The resize must come
          // first, since ReadBuffer fills existing elements; repeated loads of equal length reuse
          // the vector's memory.
          Samples.resize(static_cast<size_t>(S.Size() / 4));
          S.ReadBuffer(Samples.data(), static_cast<int64_t>(Samples.size() * 4));
        },
        [this](TStream& S) { S.WriteBuffer(Samples.data(), static_cast<int64_t>(Samples.size() * 4)); },
        !Samples.empty());
  }

  int32_t Ints[8] = {};
  float Floats[8] = {};
  double Doubles[4] = {};
  std::string Texts[4];
  TBenchKind Kinds[2] = {};
  bool Flags[2] = {};
  std::vector<float> Samples;
};

namespace {

constexpr size_t kSamples = 1000000;
constexpr int64_t kBytes = kSamples * sizeof(float);

void Fill(TBenchComponent& c) {
  for (int i = 0; i < 8; ++i) {
    c.Ints[i] = 1000 * (i + 1);
    c.Floats[i] = 0.5f * static_cast<float>(i + 1);
  }
  for (int i = 0; i < 4; ++i) {
    c.Doubles[i] = 1.0 / (i + 3);
    c.Texts[i] = "setting text " + std::to_string(i);
  }
  // Kinds[1] and Flags[0] stay at their declared defaults, so the component mixes default and
  // non-default values.
  c.Kinds[0] = bkThree;
  c.Flags[1] = true;
  c.SetTag(7);
  c.Samples.resize(kSamples);
  // Values run from 0 to 244 (976 * 0.25) in quarter steps, which float holds exactly.
  for (size_t i = 0; i < kSamples; ++i) c.Samples[i] = static_cast<float>(i % 977) * 0.25f;
}

void BM_WriteComponent(benchmark::State& state) {
  TBenchComponent c(nullptr);
  Fill(c);
  TMemoryStream s;
  for (auto _ : state) {
    s.SetPosition(0);  // the stream keeps its memory, as a settings buffer that is reused
    WriteComponent(s, &c);
    benchmark::DoNotOptimize(s.Memory());
  }
  // Only the sample bytes are counted; the time spent on the other properties lowers the reported
  // rate.
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_WriteComponent);

void BM_ReadComponent(benchmark::State& state) {
  TBenchComponent src(nullptr);
  Fill(src);
  TMemoryStream s;
  WriteComponent(s, &src);
  TBenchComponent dst(nullptr);
  for (auto _ : state) {
    // Without the rewind, the next read would start where the previous one ended.
    s.SetPosition(0);
    ReadComponent(s, &dst);
    benchmark::DoNotOptimize(dst.Samples.data());
  }
  // Checked outside the timed loop, so the comparison costs the result nothing.
  if (dst.Samples != src.Samples || dst.Texts[3] != src.Texts[3]) state.SkipWithError("round trip differs");
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_ReadComponent);

// Peer: the same bytes moved by memcpy between two existing buffers.
void BM_MemcpyPeer(benchmark::State& state) {
  // Both vectors are filled here, so their memory is already written before timing starts.
  std::vector<float> a(kSamples, 1.0f), b(kSamples);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), static_cast<size_t>(kBytes));
    benchmark::DoNotOptimize(b.data());
    // Makes the compiler treat the copied bytes as observed, so the memcpy cannot be dropped.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MemcpyPeer);

}  // namespace
}  // namespace kalvo
