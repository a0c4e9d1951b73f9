#include <benchmark/benchmark.h>

#include <cblas.h>

#include <cstddef>
#include <vector>

#include "platform/lapack/Lapack.h"

// The same single-precision product C = A·B of two N × N matrices three ways: through the
// declaration in Lapack.h, through the library's Fortran entry declared here by pointers, and
// through its C interface. The declaration is the Fortran call itself, so the first two must match.

extern "C" void sgemm_(const char* transa, const char* transb, const int* m, const int* n,
                       const int* k, const float* alpha, const float* a, const int* lda,
                       const float* b, const int* ldb, const float* beta, float* c, const int* ldc,
                       size_t transa_len, size_t transb_len);

namespace {

struct Operands {
  explicit Operands(int n) : N(n), A(size_t(n) * n), B(size_t(n) * n), C(size_t(n) * n) {
    for (size_t i = 0; i < A.size(); ++i) {
      A[i] = float(i % 7) - 3;
      B[i] = float(i % 5) - 2;
    }
  }
  int N;
  std::vector<float> A, B, C;
};

void SetCounters(benchmark::State& state, int n) {
  state.counters["GFLOPS"] = benchmark::Counter(
      2.0 * n * n * n, benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::kIs1000);
}

void BM_SgemmDeclaration(benchmark::State& state) {
  Operands o(int(state.range(0)));
  for (auto _ : state) {
    kalvo::sgemm('N', 'N', o.N, o.N, o.N, 1.0f, o.A.data(), o.N, o.B.data(), o.N, 0.0f,
                 o.C.data(), o.N);
    benchmark::DoNotOptimize(o.C.data());
  }
  SetCounters(state, o.N);
}

void BM_SgemmFortranDirect(benchmark::State& state) {
  Operands o(int(state.range(0)));
  const char no = 'N';
  const float one = 1, zero = 0;
  for (auto _ : state) {
    sgemm_(&no, &no, &o.N, &o.N, &o.N, &one, o.A.data(), &o.N, o.B.data(), &o.N, &zero,
           o.C.data(), &o.N, 1, 1);
    benchmark::DoNotOptimize(o.C.data());
  }
  SetCounters(state, o.N);
}

void BM_SgemmCblas(benchmark::State& state) {
  Operands o(int(state.range(0)));
  for (auto _ : state) {
    cblas_sgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, o.N, o.N, o.N, 1.0f, o.A.data(), o.N,
                o.B.data(), o.N, 0.0f, o.C.data(), o.N);
    benchmark::DoNotOptimize(o.C.data());
  }
  SetCounters(state, o.N);
}

}  // namespace

BENCHMARK(BM_SgemmDeclaration)->Arg(16)->Arg(512)->UseRealTime();
BENCHMARK(BM_SgemmFortranDirect)->Arg(16)->Arg(512)->UseRealTime();
BENCHMARK(BM_SgemmCblas)->Arg(16)->Arg(512)->UseRealTime();
