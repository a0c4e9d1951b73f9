#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "PeerTimes.h"
#include "signal/IIRFilters.h"
#include "signal/OptimalFir.h"

// Design time of a 255-tap equiripple bandpass and of an order-8 elliptic bandpass, beside the
// same designs in SciPy (bench/peers/filter_design.py, run once; its times are reported as
// manual times of the Peer rows). The peer designs its elliptic filter in second-order sections.

namespace {

using namespace kalvo;

// Kept in step with the peer script.
constexpr TSample Fs = 48000;
const std::vector<TSample> RemezEdges = {4000, 4400, 12000, 12400};
const std::vector<TSample> EllipBand = {0.2f, 0.4f};
constexpr int32_t RemezTaps = 255, EllipOrder = 8;
constexpr TSample Rp = 1, Rs = 60;

void ReportPeer(benchmark::State& state, const char* Case) {
  static const std::map<std::string, double> times = kalvo::bench::RunPeerScript("filter_design.py");
  kalvo::bench::ReportPeerRow(state, times, Case);
}

void BM_RemezFir_Bandpass255(benchmark::State& state) {
  TVec h;
  h.Size(RemezTaps);
  for (auto _ : state) {
    RemezFir(h, RemezEdges, Fs, 1, fltBandpass);
    benchmark::DoNotOptimize(h.Values());
  }
}
BENCHMARK(BM_RemezFir_Bandpass255)->Unit(benchmark::kMicrosecond);

void BM_Peer_scipy_remez_Bandpass255(benchmark::State& state) { ReportPeer(state, "remez_bandpass"); }
BENCHMARK(BM_Peer_scipy_remez_Bandpass255)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

void BM_EllipticZp_Bandpass8(benchmark::State& state) {
  TVec z, p;
  TSample k;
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

void BM_Peer_scipy_ellip_sos_Bandpass8(benchmark::State& state) { ReportPeer(state, "ellip_bandpass"); }
BENCHMARK(BM_Peer_scipy_ellip_sos_Bandpass8)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
