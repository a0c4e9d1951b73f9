// Start-up, floating-point environment, errors, streams, memory routines and the real scalar
// routines of the numeric library. Complex routines are in KalMathCplx.cpp.
#include "numeric/KalMath.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <xmmintrin.h>

#include "numeric/scalar/KalMathExt.h"
#include "platform/rtl/Classes.h"

namespace kalvo {

using detail::Ext;

namespace {

inline TSample Store(Ext X) { return static_cast<TSample>(X); }

/// MXCSR for SSE arithmetic: all six exceptions masked, rounding to nearest, denormals kept
/// (no flush-to-zero, no denormals-are-zero), flags clear. The SSE counterpart of FPUControlWord;
/// SSE has no precision field, every operation rounds to its operand width.
constexpr unsigned kStartupMxcsr = 0x1F80;

void LoadStartupControlWords() {
  const uint16_t cw = FPUControlWord;
  __asm__ volatile("fldcw %0" : : "m"(cw));
  _mm_setcsr(kStartupMxcsr);
}

void BuildPrimeTable() {
  // Sieve of Eratosthenes below Rosser's bound n (ln n + ln ln n) on the n-th prime (n >= 6).
  constexpr int kCount = 1000;
  const int bound = static_cast<int>(kCount * (std::log(kCount) + std::log(std::log(kCount)))) + 1;
  std::vector<bool> composite(static_cast<size_t>(bound) + 1, false);
  PrimeTable.clear();
  PrimeTable.reserve(kCount);
  for (int i = 2; i <= bound && static_cast<int>(PrimeTable.size()) < kCount; ++i) {
    if (composite[static_cast<size_t>(i)]) continue;
    PrimeTable.push_back(i);
    for (int64_t j = int64_t{i} * i; j <= bound; j += i) composite[static_cast<size_t>(j)] = true;
  }
}

/// Runs before every other static initialiser of the program (priority 101 is the first one
/// open to programs). Threads created later inherit the control words of their creator.
struct TStartUp {
  TStartUp() {
    ClearFPUExceptions();
    LoadStartupControlWords();
    BuildPrimeTable();
    ClearFPUExceptions();
  }
};

}  // namespace

constinit TIntegerArray PrimeTable;

[[maybe_unused]] static TStartUp StartUp __attribute__((init_priority(101)));

void RaiseKalvoError(const std::string& Msg) { throw EKalvoException(Msg); }

// ---- Floating-point environment ----

uint16_t GetFPUControlWord() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

void ClearFPUExceptions() { std::feclearexcept(FE_ALL_EXCEPT); }

// ---- Streams ----

static_assert(std::endian::native == std::endian::little, "stream values are little-endian");

// Writes go through WriteBuffer: a short write (full disk) raises instead of losing data.
void StreamWriteInteger(TStream& Stream, int32_t Value) { Stream.WriteBuffer(&Value, sizeof Value); }

int32_t StreamReadInteger(TStream& Stream) {
  int64_t n;
  return StreamReadInteger(Stream, n);
}

int32_t StreamReadInteger(TStream& Stream, int64_t& BytesRead) {
  int32_t v = 0;
  BytesRead = Stream.Read(&v, sizeof v);
  return v;
}

TSample StreamReadSingle(TStream& Stream) {
  TSample v = 0;
  Stream.Read(&v, sizeof v);
  return v;
}

double StreamReadDouble(TStream& Stream) {
  double v = 0;
  Stream.Read(&v, sizeof v);
  return v;
}

void StreamWriteSingle(TStream& Stream, TSample Value) { Stream.WriteBuffer(&Value, sizeof Value); }

void StreamWriteDouble(TStream& Stream, double Value) { Stream.WriteBuffer(&Value, sizeof Value); }

// ---- Memory and alignment ----

intptr_t AlignAddress(intptr_t Address, int32_t Unit) {
  if (Unit <= 0) return Address;
  const intptr_t u = Unit;
  return (Address + 5 * u) / (4 * u) * (4 * u);
}

void* AllocBlock(int64_t Size) { return Size > 0 ? std::malloc(static_cast<size_t>(Size)) : nullptr; }

void FreeBlock(void*& P) {
  std::free(P);
  P = nullptr;
}

void FreeBlock(intptr_t& P) {
  std::free(reinterpret_cast<void*>(P));
  P = 0;
}

namespace {

constexpr Ext kInt32Lo = -2147483648.0L;
constexpr Ext kInt32Hi = 2147483647.0L;

/// An integral value as a 32-bit integer; INT32_MIN (the x86 "integer indefinite") for NaN and
/// values out of range, so that no conversion is undefined.
int32_t IntegralToInt32(Ext T) {
  return (T >= kInt32Lo && T <= kInt32Hi) ? static_cast<int32_t>(T) : INT32_MIN;
}

}  // namespace

int32_t TruncToMultiple(int32_t Step, TSample X) {
  if (Step == 0) return 0;
  const Ext t = std::trunc(Ext{X});
  if (!(t >= -9223372036854775808.0L && t < 9223372036854775808.0L)) return INT32_MIN;
  const int64_t m = static_cast<int64_t>(t) / Step * Step;
  return (m >= INT32_MIN && m <= INT32_MAX) ? static_cast<int32_t>(m) : INT32_MIN;
}

int32_t IntTruncToMultiple(int32_t A, int32_t B) {
  if (B == 0) return 0;
  // In 64 bits: INT32_MIN div -1 would overflow; the product is back in range.
  return static_cast<int32_t>(int64_t{A} / B * B);
}

void Swap(TSample& A, TSample& B) { std::swap(A, B); }
void Swap(int32_t& A, int32_t& B) { std::swap(A, B); }

// ---- Extended-precision helpers ----

namespace detail {

void SinhCoshExt(Ext T, Ext& S, Ext& C) {
  if (std::fabs(T) < 0.5L) {
    const Ext em = std::expm1(T);  // e - 1 without cancellation
    const Ext e = 1 + em;
    S = (em + em / e) / 2;
    C = (e + 1 / e) / 2;
  } else {
    const Ext e = std::exp(T);
    const Ext ie = 1 / e;
    S = (e - ie) / 2;
    C = (e + ie) / 2;
  }
}

Ext IntPowerExt(Ext Base, int32_t N) {
  if (N == 0) return 1;
  uint64_t n = static_cast<uint64_t>(N < 0 ? -int64_t{N} : int64_t{N});
  Ext r = 1;
  Ext b = Base;
  while (n != 0) {
    if (n & 1) r *= b;
    n >>= 1;
    if (n != 0) b *= b;
  }
  return N < 0 ? 1 / r : r;
}

Ext PowerExt(Ext Base, Ext Exponent) {
  if (Exponent == 0) return 1;
  if (Base == 0) {
    if (Exponent > 0) return 0;
    if (Exponent < 0) return std::numeric_limits<Ext>::infinity();
  }
  return std::exp(Exponent * std::log(Base));
}

Ext FixAngleExt(Ext X) { return std::fmod(X, TwoPiExt); }

}  // namespace detail

// ---- Real elementary functions ----

TSample Sin(TSample X) { return Store(std::sin(Ext{X})); }
TSample Cos(TSample X) { return Store(std::cos(Ext{X})); }
TSample Tan(TSample X) { return Store(std::tan(Ext{X})); }
TSample Sec(TSample X) { return Store(1 / std::cos(Ext{X})); }
TSample Csc(TSample X) { return Store(1 / std::sin(Ext{X})); }
TSample Cot(TSample X) { return Store(1 / std::tan(Ext{X})); }

TSample ArcSin(TSample X) {
  const Ext x = X;
  return Store(std::atan2(x, std::sqrt(1 - x * x)));
}

TSample ArcCos(TSample X) {
  const Ext x = X;
  return Store(std::atan2(std::sqrt(1 - x * x), x));
}

TSample ArcTan(TSample X) { return Store(std::atan2(Ext{X}, Ext{1})); }
TSample ArcTan2(TSample Y, TSample X) { return Store(std::atan2(Ext{Y}, Ext{X})); }
TSample ArcCot(TSample X) { return Store(std::atan2(Ext{1}, Ext{X})); }

TSample ArcSec(TSample X) {
  const Ext r = 1 / Ext{X};
  return Store(std::atan2(std::sqrt(1 - r * r), r));
}

TSample ArcCsc(TSample X) {
  const Ext r = 1 / Ext{X};
  return Store(std::atan2(r, std::sqrt(1 - r * r)));
}

TSample Ln(TSample X) { return Store(std::log(Ext{X})); }
TSample Log2(TSample X) { return Store(std::log2(Ext{X})); }
TSample Log10(TSample X) { return Store(std::log10(Ext{X})); }
TSample LogN(TSample Base, TSample X) { return Store(std::log(Ext{X}) / std::log(Ext{Base})); }

TSample Exp(TSample X) { return Store(std::exp(Ext{X})); }
TSample Exp2(TSample X) { return Store(std::exp2(Ext{X})); }
TSample Exp10(TSample X) { return Store(::exp10l(Ext{X})); }

TSample Sinh(TSample X) {
  Ext s, c;
  detail::SinhCoshExt(X, s, c);
  return Store(s);
}

TSample Cosh(TSample X) {
  Ext s, c;
  detail::SinhCoshExt(X, s, c);
  return Store(c);
}

// Beyond HyperbolicLimit e^2 overflows the extended range; the quotients have reached +-1 long
// before. Sech and Csch need no limit: 1/cosh and 1/sinh of an overflowed value are 0.
namespace {
TSample TanhOrCoth(TSample X, bool Coth) {
  if (X > HyperbolicLimit) return 1;
  if (X < -HyperbolicLimit) return -1;
  Ext s, c;
  detail::SinhCoshExt(X, s, c);
  return Store(Coth ? c / s : s / c);
}
}  // namespace

TSample Tanh(TSample X) { return TanhOrCoth(X, false); }
TSample Coth(TSample X) { return TanhOrCoth(X, true); }

TSample Sech(TSample X) {
  Ext s, c;
  detail::SinhCoshExt(X, s, c);
  return Store(1 / c);
}

TSample Csch(TSample X) {
  Ext s, c;
  detail::SinhCoshExt(X, s, c);
  return Store(1 / s);
}

// The inverse hyperbolic functions are the logarithms ln(x + sqrt(x^2 +- 1)) and
// ln((1 + x)/(1 - x))/2, evaluated in forms that do not cancel for negative or small arguments
// (asinh is odd; log1p near 1).
TSample ArcSinh(TSample X) { return Store(std::asinh(Ext{X})); }
TSample ArcCosh(TSample X) { return Store(std::acosh(Ext{X})); }
TSample ArcTanh(TSample X) { return Store(std::atanh(Ext{X})); }
// ln((x + 1)/(x - 1))/2 = log1p(2/(x - 1))/2.
TSample ArcCoth(TSample X) { return Store(std::log1p(2 / (Ext{X} - 1)) / 2); }
TSample ArcSech(TSample X) { return Store(std::acosh(1 / Ext{X})); }
TSample ArcCsch(TSample X) { return Store(std::asinh(1 / Ext{X})); }

TSample Power(TSample Base, TSample Exponent) { return Store(detail::PowerExt(Base, Exponent)); }

TSample IntPower(TSample Base, int32_t Exponent) { return Store(detail::IntPowerExt(Base, Exponent)); }

TSample Pythag(TSample A, TSample B) {
  Ext m = std::fabs(Ext{A});
  Ext s = std::fabs(Ext{B});
  if (m < s) std::swap(m, s);
  if (s == 0) return Store(m);
  const Ext r = s / m;
  return Store(m * std::sqrt(1 + r * r));
}

// fmod is the exact X - Y Trunc(X/Y): a rounded quotient could land on the next integer.
TSample Rem(TSample X, TSample Y) { return std::fmod(X, Y); }

TSample Sign(TSample A, TSample B) { return B >= 0 ? std::fabs(A) : -std::fabs(A); }

TSample FixAngle(TSample X) { return Store(detail::FixAngleExt(X)); }

// ---- Rounding and integer routines ----

int32_t Ceil(TSample X) {
  const Ext t = std::trunc(Ext{X});
  const int32_t r = IntegralToInt32(t);
  if (r == INT32_MIN) return r;
  return X - t > 0 ? r + 1 : r;
}

int32_t Floor(TSample X) {
  const Ext t = std::trunc(Ext{X});
  const int32_t r = IntegralToInt32(t);
  if (r == INT32_MIN) return r;
  return X - t < 0 ? r - 1 : r;
}

int32_t TruncFrac(TSample X, TSample& Frac) {
  const Ext t = std::trunc(Ext{X});
  Frac = Store(X - t);
  return IntegralToInt32(t);
}

int32_t NextPow2(int32_t N) {
  if (N > (1 << 30)) return INT32_MIN;  // 2^31 does not fit; never a power below N
  int32_t p = 2;
  while (p < N) p *= 2;
  return p;
}

int32_t PrevPow2(int32_t N) {
  if (N < 2) return 1;
  int64_t p = 2;
  while (p < N) p *= 2;
  return static_cast<int32_t>(N < p ? p / 2 : p);
}

namespace {

int64_t GcdAbs(int64_t A, int64_t B) {
  A = A < 0 ? -A : A;
  B = B < 0 ? -B : B;
  while (B != 0) {
    const int64_t t = A % B;
    A = B;
    B = t;
  }
  return A;
}

bool IsFinite(TSample X) { return (std::bit_cast<uint32_t>(X) & 0x7F800000u) != 0x7F800000u; }

}  // namespace

// Only Gcd(INT32_MIN, 0) and Gcd(INT32_MIN, INT32_MIN) leave the range: 2^31 wraps to INT32_MIN.
int32_t Gcd(int32_t A, int32_t B) { return static_cast<int32_t>(GcdAbs(A, B)); }

int64_t Lcm(int32_t A, int32_t B) {
  const int64_t g = GcdAbs(A, B);
  if (g == 0) return 0;
  return int64_t{B} / g * A;  // exact: abs(B/g) <= 2^31, so the product fits 64 bits
}

// ---- NaN-aware comparisons ----

bool SampleEqual(TSample A, TSample B) {
  const bool fa = IsFinite(A);
  const bool fb = IsFinite(B);
  if (fa && fb) return A == B;
  if (fa) return false;
  return std::isnan(A) ? std::isnan(B) : std::isinf(B);
}

bool SampleEqualTol(TSample A, TSample B, TSample Tolerance) {
  if (IsFinite(A) && IsFinite(B)) return std::fabs(Ext{A} - Ext{B}) <= Tolerance;
  return SampleEqual(A, B);
}

}  // namespace kalvo
