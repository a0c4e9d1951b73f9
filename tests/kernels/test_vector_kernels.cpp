// Vector kernels: values and edge rows, in-place against separate destinations, untouched memory
// after every output, and complex quotients and powers against NumPy complex128 references.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "kernels/VectorKernels.h"
#include "numeric/KalMath.h"
#include "tests/kernels/KernelTestUtil.h"

using namespace kalvo::test;

// The kernel element must pass for the numeric library's complex scalar unchanged.
static_assert(sizeof(Cplx) == sizeof(kalvo::TCplx) && alignof(Cplx) == alignof(kalvo::TCplx));
static_assert(offsetof(Cplx, Re) == offsetof(kalvo::TCplx, Re) && offsetof(Cplx, Im) == offsetof(kalvo::TCplx, Im));
static_assert(std::is_standard_layout_v<Cplx> && std::is_trivially_copyable_v<Cplx>);

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

constexpr Cplx C(float re = 0.0f, float im = 0.0f) { return Cplx{re, im}; }

// ---- A uniform way to call every element-wise kernel ----

enum Kind { kReal, kCplx, kNone };

// One element-wise kernel: operand kinds, whether the second operand is a scalar, whether Dst may
// be the first operand, and a call on untyped buffers (y points to the scalar for scalar kernels).
struct ElemKernel {
  const char* Name;
  Kind X, Y, D;
  bool YScalar;
  bool InPlace;
  void (*Call)(const void* x, const void* y, void* dst, int32_t n);
};

const float* Rc(const void* p) { return static_cast<const float*>(p); }
float* Rm(void* p) { return static_cast<float*>(p); }
const Cplx* Cc(const void* p) { return static_cast<const Cplx*>(p); }
Cplx* Cm(void* p) { return static_cast<Cplx*>(p); }

// SgnMul works on its second operand in place: the destination starts as a copy of y.
template <class B>
B* CopyInto(void* dst, const void* y, int32_t n) {
  if (n > 0) std::memcpy(dst, y, static_cast<size_t>(n) * sizeof(B));
  return static_cast<B*>(dst);
}

#define K2(name, x, y, d, inplace, xa, ya, da) \
  {#name, x, y, d, false, inplace, [](const void* a, const void* b, void* r, int32_t n) { name(xa(a), ya(b), da(r), n); }}
#define KS(name, x, y, d, inplace, xa, yv, da) \
  {#name, x, y, d, true, inplace, [](const void* a, const void* b, void* r, int32_t n) { name(xa(a), da(r), yv, n); }}
#define K1(name, x, d, inplace, xa, da) \
  {#name, x, kNone, d, false, inplace, [](const void* a, const void*, void* r, int32_t n) { name(xa(a), da(r), n); }}
#define KM(name, x, y, xa, B) \
  {#name, x, y, y, false, false, [](const void* a, const void* b, void* r, int32_t n) { name(xa(a), CopyInto<B>(r, b, n), n); }}

const std::vector<ElemKernel>& AllElemKernels() {
  static const std::vector<ElemKernel> kernels = {
      K2(ConjMulcc_s, kCplx, kCplx, kCplx, true, Cc, Cc, Cm),
      K2(DivVeccc_s, kCplx, kCplx, kCplx, true, Cc, Cc, Cm),
      K2(DivVecdc_s, kReal, kCplx, kCplx, false, Rc, Cc, Cm),
      K2(DivVeccd_s, kCplx, kReal, kCplx, true, Cc, Rc, Cm),
      K2(MulVeccd_s, kCplx, kReal, kCplx, true, Cc, Rc, Cm),
      K2(SubVecdc_s, kReal, kCplx, kCplx, false, Rc, Cc, Cm),
      K2(SubVeccd_s, kCplx, kReal, kCplx, true, Cc, Rc, Cm),
      K2(AddVeccd_s, kCplx, kReal, kCplx, true, Cc, Rc, Cm),
      K2(Rem_s, kReal, kReal, kReal, false, Rc, Rc, Rm),
      K2(Powc_s, kCplx, kCplx, kCplx, false, Cc, Cc, Cm),
      KS(AddValue_s, kReal, kReal, kReal, true, Rc, *Rc(b), Rm),
      KS(AddValuec_s, kCplx, kCplx, kCplx, true, Cc, Cc(b), Cm),
      KS(AddValuecd_s, kCplx, kReal, kCplx, true, Cc, *Rc(b), Cm),
      KS(AddValuedc_s, kReal, kCplx, kCplx, false, Rc, Cc(b), Cm),
      KS(SubFromValue_s, kReal, kReal, kReal, true, Rc, *Rc(b), Rm),
      KS(SubFromValuec_s, kCplx, kCplx, kCplx, true, Cc, Cc(b), Cm),
      KS(SubFromValuecd_s, kCplx, kReal, kCplx, true, Cc, *Rc(b), Cm),
      KS(SubFromValuedc_s, kReal, kCplx, kCplx, false, Rc, Cc(b), Cm),
      KS(ScaleByValue_s, kReal, kReal, kReal, true, Rc, *Rc(b), Rm),
      KS(ScaleByValuec_s, kCplx, kCplx, kCplx, true, Cc, Cc(b), Cm),
      KS(ScaleByValuecd_s, kCplx, kReal, kCplx, true, Cc, *Rc(b), Cm),
      KS(ScaleByValuedc_s, kReal, kCplx, kCplx, false, Rc, Cc(b), Cm),
      KS(DivideValue_s, kReal, kReal, kReal, true, Rc, *Rc(b), Rm),
      KS(DivideValuec_s, kCplx, kCplx, kCplx, true, Cc, Cc(b), Cm),
      KS(DivideValuecd_s, kCplx, kReal, kCplx, true, Cc, *Rc(b), Cm),
      KS(DivideValuedc_s, kReal, kCplx, kCplx, false, Rc, Cc(b), Cm),
      {"RemVal_s", kReal, kReal, kReal, true, false,
       [](const void* a, const void* b, void* r, int32_t n) { RemVal_s(Rc(a), *Rc(b), Rm(r), n); }},
      K1(Sgndd_s, kReal, kReal, false, Rc, Rm),
      K1(Sgncd_s, kCplx, kReal, false, Cc, Rm),
      K1(Sgncc_s, kCplx, kCplx, false, Cc, Cm),
      K1(Sgndc_s, kReal, kCplx, false, Rc, Cm),
      K1(MulI_s, kCplx, kCplx, true, Cc, Cm),
      K1(Flip_s, kCplx, kCplx, true, Cc, Cm),
      K1(FlipConj_s, kCplx, kCplx, true, Cc, Cm),
      K1(Reverse_s, kCplx, kCplx, true, Cc, Cm),
      K1(CumSum_s, kReal, kReal, true, Rc, Rm),
      K1(CumSumc_s, kCplx, kCplx, true, Cc, Cm),
      K1(Floor_s, kReal, kReal, false, Rc, Rm),
      K1(Ceil_s, kReal, kReal, false, Rc, Rm),
      KM(SgnMul_s, kReal, kReal, Rc, float),
      KM(SgnMulc_s, kCplx, kCplx, Cc, Cplx),
      KM(SgnMulcd_s, kCplx, kReal, Cc, float),
      KM(SgnMuldc_s, kReal, kCplx, Rc, Cplx),
  };
  return kernels;
}

const ElemKernel& Kernel(const std::string& name) {
  for (const ElemKernel& k : AllElemKernels())
    if (name == k.Name) return k;
  ADD_FAILURE() << "no kernel " << name;
  std::abort();
}

// Values of one operand, stored as the kernel expects them (reals from the real parts).
class Operand {
public:
  Operand(Kind kind, const std::vector<Cplx>& v) : FKind(kind), FReal(RealParts(v)), FCplx(v) {}

  void* Data() { return FKind == kReal ? static_cast<void*>(FReal.Data()) : static_cast<void*>(FCplx.Data()); }
  bool TailIntact() const { return FKind == kReal ? FReal.TailIntact() : FCplx.TailIntact(); }

  std::vector<Cplx> Values() const {
    if (FKind != kReal) return FCplx.Values();
    std::vector<Cplx> out;
    for (float r : FReal.Values()) out.push_back(C(r));
    return out;
  }

private:
  static std::vector<float> RealParts(const std::vector<Cplx>& v) {
    std::vector<float> r;
    for (const Cplx& z : v) r.push_back(z.Re);
    return r;
  }

  Kind FKind;
  Guarded<float> FReal;
  Guarded<Cplx> FCplx;
};

bool SameBitsAll(const std::vector<Cplx>& a, const std::vector<Cplx>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i], b[i])) return false;
  return true;
}

// Runs the kernel with a separate destination (and, where allowed, in place on a copy of x), checks
// that nothing past the destination changed, that the sources stayed as they were and that the
// in-place result equals the separate one bit for bit; returns the separate result.
std::vector<Cplx> RunElem(const ElemKernel& k, const std::vector<Cplx>& x, const std::vector<Cplx>& y) {
  const auto n = static_cast<int32_t>(x.size());
  Operand X(k.X, x), Y(k.Y, y), D(k.D, std::vector<Cplx>(x.size(), SentinelValue<Cplx>()));
  const std::vector<Cplx> x0 = X.Values(), y0 = Y.Values();
  k.Call(X.Data(), Y.Data(), D.Data(), n);
  EXPECT_TRUE(D.TailIntact()) << k.Name << ": wrote past the destination";
  EXPECT_TRUE(SameBitsAll(X.Values(), x0) && SameBitsAll(Y.Values(), y0)) << k.Name << ": changed a source";
  if (k.InPlace) {
    Operand P(k.X, x);
    k.Call(P.Data(), Y.Data(), P.Data(), n);
    EXPECT_TRUE(P.TailIntact()) << k.Name << " in place: wrote past the array";
    EXPECT_TRUE(SameBitsAll(P.Values(), D.Values())) << k.Name << ": in place differs from a separate destination";
  }
  return D.Values();
}

std::string Show(Cplx z) {
  std::ostringstream s;
  s.precision(9);
  s << "(" << z.Re << ", " << z.Im << ")";
  return s.str();
}

// ---- Values and edge rows ----

// x is the first operand (A or Src), y the second (B, or the scalar Value); real operands and
// results use the real part only.
struct ValueCase {
  const char* Kernel;
  Cplx X, Y, Expected;
};

const ValueCase kValueCases[] = {
    {"ConjMulcc_s", C(1, 2), C(3, 4), C(11, 2)},
    {"DivVeccc_s", C(-5, 10), C(3, 4), C(1, 2)},
    {"DivVeccc_s", C(1, 2), C(0, 0), C(kNaN, kNaN)},
    {"DivVeccc_s", C(0, 0), C(0, 0), C(kNaN, kNaN)},
    {"DivVeccc_s", C(kInf, 0), C(0, 0), C(kNaN, kNaN)},
    {"DivVecdc_s", C(8), C(2, 2), C(2, -2)},
    {"DivVecdc_s", C(1), C(0, 0), C(kNaN, kNaN)},
    {"DivVecdc_s", C(0), C(0, 0), C(kNaN, kNaN)},
    {"DivVeccd_s", C(6, -9), C(3), C(2, -3)},
    {"DivVeccd_s", C(1, 1), C(0), C(kNaN, kNaN)},
    {"DivVeccd_s", C(0, 0), C(0), C(kNaN, kNaN)},
    {"MulVeccd_s", C(1.5f, -2), C(4), C(6, -8)},
    {"SubVecdc_s", C(5), C(2, 3), C(3, -3)},
    {"SubVeccd_s", C(5, 3), C(2), C(3, 3)},
    {"AddVeccd_s", C(5, 3), C(2), C(7, 3)},

    {"AddValue_s", C(1.5f), C(2), C(3.5f)},
    {"AddValuec_s", C(1, 2), C(10, 20), C(11, 22)},
    {"AddValuecd_s", C(1, 2), C(10), C(11, 2)},
    {"AddValuedc_s", C(1), C(10, 20), C(11, 20)},
    {"SubFromValue_s", C(4), C(10), C(6)},
    {"SubFromValuec_s", C(1, 2), C(10, 20), C(9, 18)},
    {"SubFromValuecd_s", C(1, 2), C(10), C(9, -2)},
    {"SubFromValuedc_s", C(1), C(10, 20), C(9, 20)},
    {"ScaleByValue_s", C(3), C(-2), C(-6)},
    {"ScaleByValuec_s", C(1, 2), C(3, 4), C(-5, 10)},
    {"ScaleByValuecd_s", C(1, 2), C(3), C(3, 6)},
    {"ScaleByValuedc_s", C(2), C(3, 4), C(6, 8)},
    {"DivideValue_s", C(-3), C(6), C(-2)},
    {"DivideValue_s", C(0), C(1), C(kInf)},
    {"DivideValue_s", C(-0.0f), C(1), C(-kInf)},
    {"DivideValue_s", C(0), C(0), C(kNaN)},
    {"DivideValuec_s", C(3, 4), C(-5, 10), C(1, 2)},
    {"DivideValuec_s", C(0, 0), C(1, 2), C(kNaN, kNaN)},
    {"DivideValuec_s", C(0, 0), C(0, 0), C(kNaN, kNaN)},
    {"DivideValuecd_s", C(2, 2), C(8), C(2, -2)},
    {"DivideValuecd_s", C(0, 0), C(1), C(kNaN, kNaN)},
    {"DivideValuecd_s", C(0, 0), C(0), C(kNaN, kNaN)},
    {"DivideValuedc_s", C(3), C(6, -9), C(2, -3)},
    {"DivideValuedc_s", C(0), C(1, 0), C(kNaN, kNaN)},
    {"DivideValuedc_s", C(0), C(0, 0), C(kNaN, kNaN)},

    // Remainder: truncated quotient, sign of the dividend; a zero divisor returns the dividend.
    {"Rem_s", C(6), C(3), C(0)},
    {"Rem_s", C(-7), C(3), C(-1)},
    {"Rem_s", C(7), C(-3), C(1)},
    {"Rem_s", C(7.5f), C(2), C(1.5f)},
    {"Rem_s", C(5), C(0), C(5)},
    {"Rem_s", C(-0.0f), C(0), C(-0.0f)},
    {"Rem_s", C(0), C(0), C(0)},
    {"Rem_s", C(kInf), C(0), C(kInf)},
    {"Rem_s", C(kNaN), C(3), C(kNaN)},
    {"Rem_s", C(5), C(kNaN), C(kNaN)},
    // Quotients outside int32 truncate to INT32_MIN, as the x86 conversion does.
    {"Rem_s", C(3e9f), C(1), C(5147483648.0f)},
    {"Rem_s", C(-3e9f), C(1), C(-852516352.0f)},
    {"RemVal_s", C(7), C(3), C(1)},
    {"RemVal_s", C(-7), C(3), C(-1)},
    {"RemVal_s", C(7), C(-3), C(1)},
    {"RemVal_s", C(5), C(0), C(5)},
    {"RemVal_s", C(-0.0f), C(0), C(-0.0f)},
    {"RemVal_s", C(kInf), C(0), C(kInf)},
    {"RemVal_s", C(3e9f), C(1), C(5147483648.0f)},

    // Signs: zero and NaN have sign 0; the complex sign falls back to the imaginary part.
    {"Sgndd_s", C(2.5f), C(), C(1)},
    {"Sgndd_s", C(-0.1f), C(), C(-1)},
    {"Sgndd_s", C(0), C(), C(0)},
    {"Sgndd_s", C(-0.0f), C(), C(0)},
    {"Sgndd_s", C(kNaN), C(), C(0)},
    {"Sgndd_s", C(-kInf), C(), C(-1)},
    {"Sgncd_s", C(0, -2), C(), C(-1)},
    {"Sgncd_s", C(kNaN, 3), C(), C(1)},
    {"Sgncd_s", C(0, 0), C(), C(0)},
    {"Sgncd_s", C(-1, 5), C(), C(-1)},
    {"Sgncd_s", C(2, -5), C(), C(1)},
    {"Sgncd_s", C(kNaN, kNaN), C(), C(0)},
    {"Sgncc_s", C(0, -2), C(), C(-1, 0)},
    {"Sgncc_s", C(kNaN, 3), C(), C(1, 0)},
    {"Sgncc_s", C(-0.0f, 0), C(), C(0, 0)},
    {"Sgndc_s", C(-3), C(), C(-1, 0)},
    {"Sgndc_s", C(kNaN), C(), C(0, 0)},
    {"SgnMul_s", C(0), C(5), C(0)},
    {"SgnMul_s", C(-0.0f), C(5), C(0)},
    {"SgnMul_s", C(kNaN), C(5), C(5)},
    {"SgnMul_s", C(-2), C(5), C(-5)},
    {"SgnMul_s", C(3), C(5), C(5)},
    {"SgnMulc_s", C(0, -1), C(1, 2), C(-1, -2)},
    {"SgnMulc_s", C(0, 0), C(1, 2), C(0, 0)},
    {"SgnMulc_s", C(0, 3), C(1, 2), C(1, 2)},
    {"SgnMulc_s", C(0, kNaN), C(1, 2), C(1, 2)},
    {"SgnMulc_s", C(kNaN, -1), C(1, 2), C(1, 2)},
    {"SgnMulc_s", C(-1, 5), C(1, 2), C(-1, -2)},
    {"SgnMulc_s", C(2, -5), C(1, 2), C(1, 2)},
    {"SgnMulcd_s", C(0, -1), C(4), C(-4)},
    {"SgnMulcd_s", C(0, 0), C(4), C(0)},
    {"SgnMulcd_s", C(-1, 0), C(4), C(-4)},
    {"SgnMuldc_s", C(0), C(1, 2), C(0, 0)},
    {"SgnMuldc_s", C(-1), C(1, 2), C(-1, -2)},
    {"SgnMuldc_s", C(kNaN), C(1, 2), C(1, 2)},

    {"MulI_s", C(1, 2), C(), C(-2, 1)},
    {"Flip_s", C(1, 2), C(), C(2, 1)},
    {"FlipConj_s", C(1, 2), C(), C(2, -1)},
    {"Floor_s", C(1.5f), C(), C(1)},
    {"Floor_s", C(-1.5f), C(), C(-2)},
    {"Floor_s", C(-0.5f), C(), C(-1)},
    {"Floor_s", C(0.99999994f), C(), C(0)},
    {"Floor_s", C(-0.0f), C(), C(-0.0f)},
    {"Floor_s", C(8388609.0f), C(), C(8388609.0f)},
    {"Floor_s", C(-1e30f), C(), C(-1e30f)},
    {"Floor_s", C(kNaN), C(), C(kNaN)},
    {"Floor_s", C(-kInf), C(), C(-kInf)},
    {"Ceil_s", C(1.5f), C(), C(2)},
    {"Ceil_s", C(-1.5f), C(), C(-1)},
    {"Ceil_s", C(-0.5f), C(), C(-0.0f)},
    {"Ceil_s", C(8388609.0f), C(), C(8388609.0f)},
    {"Ceil_s", C(kInf), C(), C(kInf)},
    {"Ceil_s", C(kNaN), C(), C(kNaN)},
};

// Each row runs over a vector long enough for the vectorised body and its tail.
TEST(VectorKernels, ValuesAndEdgeRows) {
  constexpr size_t n = 19;
  for (const ValueCase& c : kValueCases) {
    const ElemKernel& k = Kernel(c.Kernel);
    const std::vector<Cplx> got = RunElem(k, std::vector<Cplx>(n, c.X), std::vector<Cplx>(k.YScalar ? 1 : n, c.Y));
    for (size_t i = 0; i < n; ++i) {
      const Cplx want = k.D == kReal ? C(c.Expected.Re) : c.Expected;
      ASSERT_TRUE(SameValue(got[i], want))
          << c.Kernel << Show(c.X) << Show(c.Y) << " element " << i << ": got " << Show(got[i]) << ", want "
          << Show(want);
    }
  }
}

// Random operands through every kernel: in place equals separate, nothing written past the end.
TEST(VectorKernels, InPlaceMatchesSeparateDestination) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(-100.0f, 100.0f);
  for (int32_t n : {1, 3, 1003}) {
    std::vector<Cplx> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (auto& z : x) z = C(u(gen), u(gen));
    for (auto& z : y) z = C(u(gen), u(gen));
    for (const ElemKernel& k : AllElemKernels()) {
      SCOPED_TRACE(k.Name);
      RunElem(k, x, k.YScalar ? std::vector<Cplx>{y[0]} : y);
    }
  }
}

TEST(VectorKernels, ZeroCountWritesNothing) {
  for (const ElemKernel& k : AllElemKernels()) {
    SCOPED_TRACE(k.Name);
    RunElem(k, {}, k.YScalar ? std::vector<Cplx>{C(2, 3)} : std::vector<Cplx>{});
  }
  Guarded<Cplx> d(0);
  const Cplx o = C(1, 2), s = C(3, 4);
  Rampc_s(d.Data(), 0, &o, &s);
  CumSumDelta_s(nullptr, nullptr, 0, 1);
  EXPECT_TRUE(d.TailIntact());
  EXPECT_EQ(PackByMask_s(0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(PackByMaskc_s(0, nullptr, nullptr, nullptr), 0);
}

TEST(VectorKernels, ReverseSeparateAndInPlace) {
  for (int32_t n : {1, 4, 5, 18}) {
    std::vector<Cplx> x;
    for (int32_t i = 0; i < n; ++i) x.push_back(C(float(i), float(-i)));
    // RunElem also reverses a copy in place and compares it bit for bit.
    const std::vector<Cplx> got = RunElem(Kernel("Reverse_s"), x, {});
    for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(SameValue(got[size_t(i)], x[size_t(n - 1 - i)])) << n << " " << i;
  }
}

// ---- Ramps and cumulative sums ----

TEST(VectorKernels, RampFromIndexNotByAccumulation) {
  const Cplx offset = C(1, -2);
  const Cplx zero = C(0, 0);
  Guarded<Cplx> flat(33);
  Rampc_s(flat.Data(), flat.Count(), &offset, &zero);
  for (const Cplx& z : flat.Values()) EXPECT_TRUE(SameValue(z, offset));
  EXPECT_TRUE(flat.TailIntact());

  // 0.1 is not exact: a running sum would drift by thousands of ulps over 100000 steps, a value
  // formed from its index stays within two roundings of the exact line.
  const Cplx step = C(0.1f, -0.3f);
  Guarded<Cplx> ramp(100000);
  Rampc_s(ramp.Data(), ramp.Count(), &offset, &step);
  for (int32_t i : {0, 1, 7, 4097, 99999}) {
    const double re = double(offset.Re) + double(i) * double(step.Re);
    const double im = double(offset.Im) + double(i) * double(step.Im);
    EXPECT_NEAR(ramp[i].Re, re, 2 * std::abs(re) * 0x1p-23) << i;
    EXPECT_NEAR(ramp[i].Im, im, 2 * std::abs(im) * 0x1p-23) << i;
  }
  EXPECT_TRUE(ramp.TailIntact());
}

TEST(VectorKernels, CumSum) {
  EXPECT_TRUE(SameBitsAll(RunElem(Kernel("CumSum_s"), {C(1), C(2), C(3), C(4), C(-10)}, {}),
                          {C(1), C(3), C(6), C(10), C(0)}));
  EXPECT_TRUE(SameBitsAll(RunElem(Kernel("CumSumc_s"), {C(1, 1), C(2, -1), C(3, 0.5f)}, {}),
                          {C(1, 1), C(3, 0), C(6, 0.5f)}));
}

// CumSumDelta over 1..7 (real) and (k, -k) (complex), in place and separately.
TEST(VectorKernels, CumSumDelta) {
  struct Case {
    int32_t Lag;
    std::vector<float> Expected;
  };
  const std::vector<float> src = {1, 2, 3, 4, 5, 6, 7};
  const Case cases[] = {
      {1, {1, 3, 6, 10, 15, 21, 28}},
      {2, {1, 2, 4, 6, 9, 12, 16}},
      {3, {1, 2, 3, 5, 7, 9, 12}},
      {7, {1, 2, 3, 4, 5, 6, 7}},   // lag >= count only copies
      {50, {1, 2, 3, 4, 5, 6, 7}},
  };
  const auto n = static_cast<int32_t>(src.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Lag);
    Guarded<float> dst(n), inPlace(src);
    CumSumDelta_s(src.data(), dst.Data(), n, c.Lag);
    CumSumDelta_s(inPlace.Data(), inPlace.Data(), n, c.Lag);
    EXPECT_EQ(dst.Values(), c.Expected);
    EXPECT_EQ(inPlace.Values(), c.Expected);
    EXPECT_TRUE(dst.TailIntact() && inPlace.TailIntact());

    std::vector<Cplx> csrc;
    for (float v : src) csrc.push_back(C(v, -v));
    Guarded<Cplx> cdst(n), cInPlace(csrc);
    CumSumDeltac_s(csrc.data(), cdst.Data(), n, c.Lag);
    CumSumDeltac_s(cInPlace.Data(), cInPlace.Data(), n, c.Lag);
    for (int32_t i = 0; i < n; ++i) {
      const Cplx want = C(c.Expected[size_t(i)], -c.Expected[size_t(i)]);
      EXPECT_TRUE(SameValue(cdst[i], want) && SameValue(cInPlace[i], want)) << i;
    }
    EXPECT_TRUE(cdst.TailIntact() && cInPlace.TailIntact());
  }
  // A lag below 1 has no meaning; it must not read or write anything.
  Guarded<float> untouched(n);
  CumSumDelta_s(src.data(), untouched.Data(), n, 0);
  CumSumDelta_s(src.data(), untouched.Data(), n, -3);
  for (float v : untouched.Values()) EXPECT_EQ(v, kSentinel);
}

// ---- Complex power: closed forms the NumPy fixture does not cover ----

TEST(VectorKernels, PowcOfZeroBase) {
  // 0^b -> 0 for Re b > 0 (also with an imaginary part), and a^0 = 1 for every base.
  const std::vector<Cplx> a = {C(0, 0), C(0, 0), C(-0.0f, 0), C(0, 0), C(kNaN, 1)};
  const std::vector<Cplx> b = {C(2, 1), C(1e-3f, -5), C(3, 0), C(0, 0), C(0, 0)};
  const std::vector<Cplx> want = {C(0, 0), C(0, 0), C(0, 0), C(1, 0), C(1, 0)};
  const std::vector<Cplx> got = RunElem(Kernel("Powc_s"), a, b);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(SameValue(got[i], want[i])) << i << Show(got[i]);
}

// ---- NumPy complex128 references ----

struct FixtureCase {
  Cplx X, Y;
  double RefRe, RefIm;
};

std::map<std::string, std::vector<FixtureCase>> LoadFixture() {
  std::ifstream in(std::string(KALVO_TEST_DATA) + "/kernels_complex.txt");
  EXPECT_TRUE(in.good()) << "kernels_complex.txt missing";
  std::map<std::string, std::vector<FixtureCase>> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string kernel, t[6];
    s >> kernel >> t[0] >> t[1] >> t[2] >> t[3] >> t[4] >> t[5];
    double v[6];
    for (int i = 0; i < 6; ++i) v[i] = std::strtod(t[i].c_str(), nullptr);  // reads "inf" and "nan"
    cases[kernel].push_back({C(float(v[0]), float(v[1])), C(float(v[2]), float(v[3])), v[4], v[5]});
  }
  return cases;
}

// One part against its reference: the rounded reference within one ulp, plus a slack relative to
// the whole number for the reference's own double-precision error (tiny for quotients; for powers
// the angle's absolute error, up to ~1e-14 for the exponents used, scales with the magnitude).
void ExpectPart(float got, double ref, double magnitude, double slack, const std::string& what) {
  const float want = static_cast<float>(ref);
  if (std::isnan(want) || std::isinf(want)) {
    EXPECT_TRUE(SameValue(got, want)) << what << ": got " << got << ", want " << want;
    return;
  }
  const double ulp = std::nextafter(std::abs(want), kInf) - std::abs(want);
  EXPECT_NEAR(got, ref, ulp + slack * magnitude) << what;
}

TEST(VectorKernels, ComplexQuotientsPowersAgainstNumPy) {
  const auto fixture = LoadFixture();
  const std::map<std::string, double> slack = {{"ConjMulcc_s", 1e-15}, {"DivVeccc_s", 1e-15},
                                               {"DivVecdc_s", 1e-15},  {"DivVeccd_s", 1e-15},
                                               {"DivideValuec_s", 1e-15}, {"DivideValuecd_s", 1e-15},
                                               {"DivideValuedc_s", 1e-15}, {"Powc_s", 1e-12}};
  ASSERT_EQ(fixture.size(), slack.size());
  for (const auto& [name, cases] : fixture) {
    const ElemKernel& k = Kernel(name);
    // Vector-vector kernels take every case in one call; scalar kernels one call per case.
    std::vector<std::vector<Cplx>> xs, ys;
    if (k.YScalar) {
      for (const FixtureCase& c : cases) xs.push_back({c.X}), ys.push_back({c.Y});
    } else {
      xs.emplace_back(), ys.emplace_back();
      for (const FixtureCase& c : cases) xs[0].push_back(c.X), ys[0].push_back(c.Y);
    }
    std::vector<Cplx> got;
    for (size_t j = 0; j < xs.size(); ++j) {
      const std::vector<Cplx> r = RunElem(k, xs[j], ys[j]);
      got.insert(got.end(), r.begin(), r.end());
    }
    ASSERT_EQ(got.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      const FixtureCase& c = cases[i];
      const double mag = std::hypot(c.RefRe, c.RefIm);
      const std::string what = name + Show(c.X) + Show(c.Y);
      ExpectPart(got[i].Re, c.RefRe, mag, slack.at(name), what + " re");
      ExpectPart(got[i].Im, c.RefIm, mag, slack.at(name), what + " im");
    }
  }
}

// ---- Gather and scatter ----

TEST(VectorKernels, PackByMask) {
  const int32_t mask[] = {1, 0, -1, 7, INT32_MIN, 2};
  const float src[] = {10, 20, 30, 40, 50, 60};
  Guarded<float> dst(3);
  EXPECT_EQ(PackByMask_s(6, src, dst.Data(), mask), 3);
  EXPECT_EQ(dst.Values(), (std::vector<float>{10, 40, 60}));
  EXPECT_TRUE(dst.TailIntact());

  const Cplx csrc[] = {C(1, -1), C(2, -2), C(3, -3), C(4, -4)};
  Guarded<Cplx> cdst(2), mdst(2);
  EXPECT_EQ(PackByMaskc_s(4, csrc, cdst.Data(), mask), 2);
  vdpackmc_s(4, csrc, mask, mdst.Data());
  for (Guarded<Cplx>* d : {&cdst, &mdst}) {
    EXPECT_TRUE(SameValue((*d)[0], csrc[0]) && SameValue((*d)[1], csrc[3]));
    EXPECT_TRUE(d->TailIntact());
  }
}

TEST(VectorKernels, GatherScatterByIncrementAndIndex) {
  std::vector<Cplx> src;
  for (int i = 0; i < 10; ++i) src.push_back(C(float(i), float(10 * i)));

  Guarded<Cplx> byIncr(4);
  vdpackic_s(4, src.data(), 3, byIncr.Data());
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(SameValue(byIncr[i], src[size_t(3 * i)]));
  EXPECT_TRUE(byIncr.TailIntact());

  const int32_t index[] = {4, 0, 2, 2, 9};
  Guarded<Cplx> byIndex(5);
  vdpackvc_s(5, src.data(), index, byIndex.Data());
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(SameValue(byIndex[i], src[size_t(index[i])]));
  EXPECT_TRUE(byIndex.TailIntact());

  // Scatter: only the addressed places change.
  Guarded<Cplx> spread(10);
  vdunpackic_s(4, src.data(), spread.Data(), 3);
  for (int32_t i = 0; i < 10; ++i)
    EXPECT_TRUE(SameValue(spread[i], i % 3 == 0 ? src[size_t(i / 3)] : SentinelValue<Cplx>())) << i;
  EXPECT_TRUE(spread.TailIntact());

  const int32_t places[] = {7, 1, 4};
  Guarded<Cplx> scattered(8);
  vdunpackvc_s(3, src.data(), scattered.Data(), places);
  for (int32_t i = 0; i < 8; ++i) {
    const int32_t k = i == 7 ? 0 : i == 1 ? 1 : i == 4 ? 2 : -1;
    EXPECT_TRUE(SameValue(scattered[i], k < 0 ? SentinelValue<Cplx>() : src[size_t(k)])) << i;
  }
  EXPECT_TRUE(scattered.TailIntact());
}

TEST(VectorKernels, ScatterByMaskLeavesUnselectedPlaces) {
  const int32_t mask[] = {1, 0, -5, 2, 1};
  const Cplx src[] = {C(1, 2), C(3, 4), C(5, 6)};
  Guarded<Cplx> dst(5);
  vdunpackmc_s(5, src, dst.Data(), mask);
  const Cplx s = SentinelValue<Cplx>();
  const Cplx want[] = {src[0], s, s, src[1], src[2]};
  for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(SameValue(dst[i], want[i])) << i;
  EXPECT_TRUE(dst.TailIntact());
}

// ---- Pointer accessors ----

TEST(VectorKernels, PointerAccessors) {
  float f = 0;
  EXPECT_EQ(SetValToPtr_s(&f, 2.5f), 2.5f);
  EXPECT_EQ(f, 2.5f);
  int32_t n = 0;
  EXPECT_EQ(SetValIToPtr(&n, -7), -7);
  EXPECT_EQ(n, -7);

  // 32-bit values move as raw bits, a NaN payload included; both names are one entry.
  const uint32_t bits = 0x7FC01234u;
  uint32_t out1 = 0, out2 = 0;
  GetValFromPtr_s(&bits, &out1);
  GetValIFromPtr(&bits, &out2);
  EXPECT_EQ(out1, bits);
  EXPECT_EQ(out2, bits);
  EXPECT_EQ(reinterpret_cast<void*>(&GetValIFromPtr), reinterpret_cast<void*>(&GetValFromPtr_s));

  const Cplx v = C(1.5f, -2.5f);
  Cplx p = C(0, 0), q = C(0, 0);
  SetValcToPtr_s(&p, &v);
  GetValcFromPtr_s(&p, &q);
  EXPECT_TRUE(SameValue(p, v) && SameValue(q, v));
  const float g = -3.25f;
  EXPECT_EQ(GetValFromPtrf_s(&g), -3.25f);
}

// ---- The headers compile as C (c_interface.c) ----

extern "C" float KalvoKernelsFromC(void);

TEST(VectorKernels, CallableFromC) {
  // c_interface.c: (1+2i)/(3+4i) = 0.44 + 0.08i, times the product 2 * 3 of a real array.
  EXPECT_NEAR(KalvoKernelsFromC(), (0.44f + 0.08f) * 6.0f, 1e-5f);
}

}  // namespace
