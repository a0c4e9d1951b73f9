// The two-vector and vector-with-scalar kernels of the kernel library against a plain loop that
// computes the same formula on the same 1,000,000-element arrays, in the same run. A kernel goes
// through the library's exported entry and must not be slower than the loop written in place.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kernels/VectorKernels.h"

namespace {

using Cplx = TKernelCplx;
// One length serves the arrays, the count passed to the kernels, the bounds of the loops and the
// item counts, so both sides of a comparison cover the same elements. Changing it changes them
// together.
constexpr int32_t N = 1000000;

// Operands of magnitude 0.5 to 2 with either sign: no zero divisors, no denormals.
struct Arrays {
  // A and B are only read, and Dst is overwritten with results. InPlace is kept apart because the
  // in-place benchmarks write over their own source; running them on A would change the operands
  // of the benchmarks that follow.
  std::vector<float> A, B, Dst, InPlace;
  std::vector<Cplx> Ac, Bc, Dstc, InPlacec;
  // 1.25, like 0.75 and -1.5 below, is exact in binary, so the scalars themselves add no rounding.
  // Both are nonzero, which keeps the scalar quotients from collapsing to zero.
  const float v = 1.25f;
  const Cplx vc = {0.75f, -1.5f};

  // The vectors are created at full length with zeroed elements, so the destinations have been
  // written once before a timed loop reaches them.
  Arrays() : A(N), B(N), Dst(N), InPlace(N), Ac(N), Bc(N), Dstc(N), InPlacec(N) {
    // The fixed seed repeats the same operands in each run built with the same standard library,
    // so timings of two runs refer to the same data.
    std::mt19937 gen(1);
    std::uniform_real_distribution<float> mag(0.5f, 2.0f);
    std::bernoulli_distribution neg(0.5);
    // Each call draws the sign first and then the magnitude: a true draw followed by 1.5 gives
    // -1.5.
    auto val = [&] { return neg(gen) ? -mag(gen) : mag(gen); };
    for (int32_t i = 0; i < N; ++i) {
      // The comma operators fix the order of the draws. One pass takes nine values, three here and
      // six below, so adding or moving a draw changes the operands that come after it.
      A[i] = val(), B[i] = val(), InPlace[i] = val();
      // Braced lists are evaluated left to right, so the real part is drawn before the imaginary
      // part.
      Ac[i] = {val(), val()}, Bc[i] = {val(), val()}, InPlacec[i] = {val(), val()};
    }
  }
};

// The arrays are built on the first call and shared from then on. Callers fetch them before their
// timed loop, which keeps the random fill out of the measurement; the in-place arrays carry their
// contents from one benchmark to the next.
Arrays& Data() {
  static Arrays d;
  return d;
}

// Complex quotient in double, as the kernels form it.
inline Cplx Div(double ar, double ai, double br, double bi) {
  // Squared modulus of the divisor. The products of two floats are exact in double, and parts of
  // magnitude 0.5 to 2 keep m between 0.5 and 8. There is no test for m = 0, so the divisor must
  // not be zero.
  const double m = br * br + bi * bi;
  // Multiplies by the conjugate of the divisor and divides by m, narrowing to float only at the
  // end. For (1 + 2i) / (1 - i), m is 2 and the parts are (1 - 2) / 2 = -0.5 and (2 + 1) / 2 =
  // 1.5.
  return {float((ar * br + ai * bi) / m), float((ai * br - ar * bi) / m)};
}

}  // namespace

// BM_<kernel> calls the kernel; BM_<kernel>_PlainLoop runs BODY for i < N with the same arrays in
// scope as a, b, ac, bc, dst, dstc and the scalars v, vc.
#define KERNEL_VS_LOOP(NAME, CALL, BODY)                                                \
  static void BM_##NAME(benchmark::State& state) {                                      \
    Arrays& d = Data();                                                                 \
    for (auto _ : state) {                                                              \
      CALL;                                                                             \
      benchmark::ClobberMemory();                                                       \
    }                                                                                   \
    state.SetItemsProcessed(state.iterations() * N);                                    \
  }                                                                                     \
  BENCHMARK(BM_##NAME);                                                                 \
  static void BM_##NAME##_PlainLoop(benchmark::State& state) {                          \
    Arrays& d = Data();                                                                 \
    const float* a = d.A.data();                                                        \
    const float* b = d.B.data();                                                        \
    const Cplx* ac = d.Ac.data();                                                       \
    const Cplx* bc = d.Bc.data();                                                       \
    float* dst = d.Dst.data();                                                          \
    Cplx* dstc = d.Dstc.data();                                                         \
    const float v = d.v;                                                                \
    const Cplx vc = d.vc;                                                               \
    (void)a, (void)b, (void)ac, (void)bc, (void)dst, (void)dstc, (void)v, (void)vc;     \
    for (auto _ : state) {                                                              \
      for (int32_t i = 0; i < N; ++i) {                                                 \
        BODY;                                                                           \
      }                                                                                 \
      benchmark::ClobberMemory();                                                       \
    }                                                                                   \
    state.SetItemsProcessed(state.iterations() * N);                                    \
  }                                                                                     \
  BENCHMARK(BM_##NAME##_PlainLoop);

// ---- Two-vector kernels ----
KERNEL_VS_LOOP(ConjMulcc_s, ConjMulcc_s(d.Ac.data(), d.Bc.data(), d.Dstc.data(), N),
               dstc[i] = (Cplx{float(double(ac[i].Re) * bc[i].Re + double(ac[i].Im) * bc[i].Im),
                               float(double(ac[i].Im) * bc[i].Re - double(ac[i].Re) * bc[i].Im)}))
KERNEL_VS_LOOP(DivVeccc_s, DivVeccc_s(d.Ac.data(), d.Bc.data(), d.Dstc.data(), N),
               dstc[i] = Div(ac[i].Re, ac[i].Im, bc[i].Re, bc[i].Im))
KERNEL_VS_LOOP(DivVecdc_s, DivVecdc_s(d.A.data(), d.Bc.data(), d.Dstc.data(), N),
               const double m = double(bc[i].Re) * bc[i].Re + double(bc[i].Im) * bc[i].Im;
               dstc[i] = (Cplx{float(double(a[i]) * bc[i].Re / m), float(-(double(a[i]) * bc[i].Im) / m)}))
KERNEL_VS_LOOP(DivVeccd_s, DivVeccd_s(d.Ac.data(), d.B.data(), d.Dstc.data(), N),
               const double m = double(b[i]) * b[i];
               dstc[i] = (Cplx{float(double(ac[i].Re) * b[i] / m), float(double(ac[i].Im) * b[i] / m)}))
KERNEL_VS_LOOP(MulVeccd_s, MulVeccd_s(d.Ac.data(), d.B.data(), d.Dstc.data(), N),
               dstc[i] = (Cplx{ac[i].Re * b[i], ac[i].Im * b[i]}))
KERNEL_VS_LOOP(SubVecdc_s, SubVecdc_s(d.A.data(), d.Bc.data(), d.Dstc.data(), N),
               dstc[i] = (Cplx{a[i] - bc[i].Re, -bc[i].Im}))
KERNEL_VS_LOOP(SubVeccd_s, SubVeccd_s(d.Ac.data(), d.B.data(), d.Dstc.data(), N),
               dstc[i] = (Cplx{ac[i].Re - b[i], ac[i].Im}))
KERNEL_VS_LOOP(AddVeccd_s, AddVeccd_s(d.Ac.data(), d.B.data(), d.Dstc.data(), N),
               dstc[i] = (Cplx{ac[i].Re + b[i], ac[i].Im}))

// ---- Vector-with-scalar kernels ----
KERNEL_VS_LOOP(AddValue_s, AddValue_s(d.A.data(), d.Dst.data(), d.v, N), dst[i] = a[i] + v)
KERNEL_VS_LOOP(AddValuec_s, AddValuec_s(d.Ac.data(), d.Dstc.data(), &d.vc, N),
               dstc[i] = (Cplx{ac[i].Re + vc.Re, ac[i].Im + vc.Im}))
KERNEL_VS_LOOP(AddValuecd_s, AddValuecd_s(d.Ac.data(), d.Dstc.data(), d.v, N),
               dstc[i] = (Cplx{ac[i].Re + v, ac[i].Im}))
KERNEL_VS_LOOP(AddValuedc_s, AddValuedc_s(d.A.data(), d.Dstc.data(), &d.vc, N),
               dstc[i] = (Cplx{vc.Re + a[i], vc.Im}))
KERNEL_VS_LOOP(SubFromValue_s, SubFromValue_s(d.A.data(), d.Dst.data(), d.v, N), dst[i] = v - a[i])
KERNEL_VS_LOOP(SubFromValuec_s, SubFromValuec_s(d.Ac.data(), d.Dstc.data(), &d.vc, N),
               dstc[i] = (Cplx{vc.Re - ac[i].Re, vc.Im - ac[i].Im}))
KERNEL_VS_LOOP(SubFromValuecd_s, SubFromValuecd_s(d.Ac.data(), d.Dstc.data(), d.v, N),
               dstc[i] = (Cplx{v - ac[i].Re, -ac[i].Im}))
KERNEL_VS_LOOP(SubFromValuedc_s, SubFromValuedc_s(d.A.data(), d.Dstc.data(), &d.vc, N),
               dstc[i] = (Cplx{vc.Re - a[i], vc.Im}))
KERNEL_VS_LOOP(ScaleByValue_s, ScaleByValue_s(d.A.data(), d.Dst.data(), d.v, N), dst[i] = a[i] * v)
KERNEL_VS_LOOP(ScaleByValuec_s, ScaleByValuec_s(d.Ac.data(), d.Dstc.data(), &d.vc, N),
               dstc[i] = (Cplx{ac[i].Re * vc.Re - ac[i].Im * vc.Im, ac[i].Re * vc.Im + ac[i].Im * vc.Re}))
KERNEL_VS_LOOP(ScaleByValuecd_s, ScaleByValuecd_s(d.Ac.data(), d.Dstc.data(), d.v, N),
               dstc[i] = (Cplx{ac[i].Re * v, ac[i].Im * v}))
KERNEL_VS_LOOP(ScaleByValuedc_s, ScaleByValuedc_s(d.A.data(), d.Dstc.data(), &d.vc, N),
               dstc[i] = (Cplx{vc.Re * a[i], vc.Im * a[i]}))
KERNEL_VS_LOOP(DivideValue_s, DivideValue_s(d.A.data(), d.Dst.data(), d.v, N), dst[i] = v / a[i])
KERNEL_VS_LOOP(DivideValuec_s, DivideValuec_s(d.Ac.data(), d.Dstc.data(), &d.vc, N),
               dstc[i] = Div(vc.Re, vc.Im, ac[i].Re, ac[i].Im))
KERNEL_VS_LOOP(DivideValuecd_s, DivideValuecd_s(d.Ac.data(), d.Dstc.data(), d.v, N),
               const double m = double(ac[i].Re) * ac[i].Re + double(ac[i].Im) * ac[i].Im;
               dstc[i] = (Cplx{float(double(v) * ac[i].Re / m), float(-(double(v) * ac[i].Im) / m)}))
KERNEL_VS_LOOP(DivideValuedc_s, DivideValuedc_s(d.A.data(), d.Dstc.data(), &d.vc, N),
               const double m = double(a[i]) * a[i];
               dstc[i] = (Cplx{float(double(vc.Re) * a[i] / m), float(double(vc.Im) * a[i] / m)}))

// ---- In place (Dst = Src): the loop must stay vectorised when source and destination coincide ----
static void BM_AddVeccd_s_InPlace(benchmark::State& state) {
  Arrays& d = Data();
  for (auto _ : state) {
    // The pair undoes itself apart from rounding: with b = 1.5 a real part of 0.75 becomes 2.25
    // and then 0.75 again. Adding alone would move the values further from their start with each
    // iteration.
    AddVeccd_s(d.InPlacec.data(), d.B.data(), d.InPlacec.data(), N);
    SubVeccd_s(d.InPlacec.data(), d.B.data(), d.InPlacec.data(), N);
    // Makes the compiler treat memory as read and changed here, so it must complete the stores of
    // each iteration.
    benchmark::ClobberMemory();
  }
  // Two passes over N elements count as 2 N items. The 64-bit iteration count comes first, so the
  // product is formed in 64 bits; 1100 iterations already give 2.2e9, more than an int32_t holds.
  state.SetItemsProcessed(state.iterations() * 2 * N);
}
BENCHMARK(BM_AddVeccd_s_InPlace);

// Works on the same array as the kernel version and starts from whatever values that one left,
// which the add and subtract pair keeps close to the initial ones.
static void BM_AddVeccd_s_InPlace_PlainLoop(benchmark::State& state) {
  Arrays& d = Data();
  Cplx* x = d.InPlacec.data();
  const float* b = d.B.data();
  for (auto _ : state) {
    // The new element is built from the old one before it is stored, so overwriting the source is
    // harmless. Im is carried over because b is real.
    for (int32_t i = 0; i < N; ++i) x[i] = Cplx{x[i].Re + b[i], x[i].Im};
    // Kept as a second loop so that the array is traversed twice, as the two kernel calls do; one
    // merged loop would do less memory traffic.
    for (int32_t i = 0; i < N; ++i) x[i] = Cplx{x[i].Re - b[i], x[i].Im};
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2 * N);
}
BENCHMARK(BM_AddVeccd_s_InPlace_PlainLoop);

static void BM_AddValue_s_InPlace(benchmark::State& state) {
  Arrays& d = Data();
  for (auto _ : state) {
    // Together the two calls negate the array: x + v, then v - (x + v) = -x. With v = 1.25, 0.5
    // goes to 1.75 and then -0.5, and the next iteration goes through 0.75 back to 0.5, so the
    // values stay bounded however long the benchmark runs.
    AddValue_s(d.InPlace.data(), d.InPlace.data(), d.v, N);
    SubFromValue_s(d.InPlace.data(), d.InPlace.data(), d.v, N);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2 * N);
}
BENCHMARK(BM_AddValue_s_InPlace);

static void BM_AddValue_s_InPlace_PlainLoop(benchmark::State& state) {
  Arrays& d = Data();
  float* x = d.InPlace.data();
  // A local copy cannot be changed by the float stores through x, so the compiler can hold it in a
  // register for the whole loop.
  const float v = d.v;
  for (auto _ : state) {
    for (int32_t i = 0; i < N; ++i) x[i] = x[i] + v;
    // Has to follow the addition: it reads the sums just stored and turns them into the negated
    // values.
    for (int32_t i = 0; i < N; ++i) x[i] = v - x[i];
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2 * N);
}
BENCHMARK(BM_AddValue_s_InPlace_PlainLoop);
