#include <benchmark/benchmark.h>

#include <complex>
#include <vector>

#include "RowCheck.h"
#include "signal/IIRFilters.h"
#include "signal/OptimalFir.h"

// Design time of a 255-tap equiripple bandpass and of an order-8 elliptic bandpass; the runner
// sets them beside the same designs in SciPy (bench/peers/filter_design.py), the elliptic one in
// zero-pole-gain form on both sides. The elliptic designs are compared by their magnitude
// responses at 64 frequencies, which do not depend on the order of the poles.

namespace {

using namespace kalvo;

// Kept in step with the peer script.
constexpr TSample Fs = 48000;
const std::vector<TSample> RemezEdges = {4000, 4400, 12000, 12400};
const std::vector<TSample> EllipBand = {0.2f, 0.4f};
constexpr int32_t RemezTaps = 255, EllipOrder = 8;
constexpr TSample Rp = 1, Rs = 60;

// |K·Π(e^jw − Z)/Π(e^jw − P)| at w = π(i + 0.5)/64.
std::vector<double> Response(const TVec& Z, const TVec& P, double K) {
  auto at = [](const TVec& V, int32_t i) {
    return V.Complex() ? std::complex<double>(V.CValues()[i].Re, V.CValues()[i].Im) : std::complex<double>(V.Values()[i], 0);
  };
  std::vector<double> out;
  for (int i = 0; i < 64; ++i) {
    const std::complex<double> e = std::polar(1.0, 3.141592653589793 * (i + 0.5) / 64);
    std::complex<double> h = K;
    for (int32_t j = 0; j < Z.Length(); ++j) h *= e - at(Z, j);
    for (int32_t j = 0; j < P.Length(); ++j) h /= e - at(P, j);
    out.push_back(std::abs(h));
  }
  return out;
}

void BM_RemezFir_Bandpass255(benchmark::State& state) {
  TVec h;
  h.Size(RemezTaps);
  bench::FirstCall(state, [&] { RemezFir(h, RemezEdges, Fs, 1, fltBandpass); });
  bench::KeepResult(h.Values(), h.Length());
  for (auto _ : state) {
    RemezFir(h, RemezEdges, Fs, 1, fltBandpass);
    benchmark::DoNotOptimize(h.Values());
  }
}
BENCHMARK(BM_RemezFir_Bandpass255)->Unit(benchmark::kMicrosecond);

void BM_EllipticZp_Bandpass8(benchmark::State& state) {
  TVec z, p;
  TSample k;
  bench::FirstCall(state, [&] { EllipticZp(EllipOrder, EllipBand, Rp, Rs, 2, false, z, p, k, ftZeroPoleAnalog); });
  const std::vector<double> response = Response(z, p, k);
  bench::KeepResult(response.data(), static_cast<int64_t>(response.size()));
  for (auto _ : state) {
    EllipticZp(EllipOrder, EllipBand, Rp, Rs, 2, false, z, p, k, ftZeroPoleAnalog);
    benchmark::DoNotOptimize(p.Values());
  }
}
BENCHMARK(BM_EllipticZp_Bandpass8)->Unit(benchmark::kMicrosecond);

void BM_EllipticTf_Bandpass8(benchmark::State& state) {
  TVec num, den;
  for (auto _ : state) {
    EllipticTf(EllipOrder, EllipBand, Rp, Rs, 2, false, num, den, ftZeroPoleAnalog);
    benchmark::DoNotOptimize(den.Values());
  }
}
BENCHMARK(BM_EllipticTf_Bandpass8)->Unit(benchmark::kMicrosecond);

}  // namespace

