// Scalar core of the numeric library: sample and complex types, constants, exceptions,
// floating-point setup and the scalar real and complex routines.
//
// Every scalar routine takes single-precision operands, computes in the x87 extended format
// (long double) and rounds once when it stores its result. Floating-point exceptions are masked,
// so domain errors and overflow give NaN or infinities; no scalar routine raises or allocates.
//
// Number text conversions are in numeric/scalar/KalMathText.h, which builds on this header.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace kalvo {

class TStream;

/// The floating element type of the libraries: a 4-byte IEEE single.
using TSample = float;

/// Complex scalar: real part, then imaginary part (8 bytes, no padding).
struct TCplx {
  TSample Re;
  TSample Im;
};
static_assert(sizeof(TCplx) == 8);

// Dynamic arrays of the interfaces.
using TSingleArray = std::vector<float>;
using TDoubleArray = std::vector<double>;
using TIntegerArray = std::vector<int32_t>;
/// Pointer-sized integers (addresses of cache buffers): 64 bits wide on a 64-bit platform.
using TPointerIntegerArray = std::vector<intptr_t>;
using TByteArray = std::vector<uint8_t>;
using TCplxArray = std::vector<TCplx>;
using T2DSampleArray = std::vector<TSingleArray>;

/// Encoding of stored values; the ordinal is written into streams.
enum TPrecision { prDouble, prSingle, prInteger, prCardinal, prSmallInt, prWord, prShortInt, prByte,
                  prMuLaw, prALaw, prInt24 };

/// How stored floats become integers.
enum TRounding { rnTrunc, rnRound };

// ---- Typed constants (the stored single-precision values) ----

inline constexpr TSample pi = 3.14159265358979323846f;
inline constexpr TSample ln2 = 0.693147180559945309417f;
inline constexpr TSample ln10 = 2.30258509299404568402f;
inline constexpr TSample lnpi = 1.14472988584940017414f;
inline constexpr TSample invln2 = 1.44269504088896340736f;
inline constexpr TSample invln10 = 0.434294481903251827651f;
inline constexpr TSample twopi = 6.28318530717958647693f;
inline constexpr TSample invtwopi = 0.159154943091895335769f;
inline constexpr TSample pidiv2 = 1.57079632679489661923f;
inline constexpr TSample sqrtpi = 1.77245385090551602730f;
inline constexpr TSample sqrt2pi = 2.50662827463100050242f;
inline constexpr TSample invsqrt2pi = 0.398942280401432677940f;
inline constexpr TSample lnsqrt2pi = 0.918938533204672741780f;
inline constexpr TSample ln2pidiv2 = lnsqrt2pi;
inline constexpr TSample sqrt2 = 1.41421356237309504880f;
inline constexpr TSample sqrt2div2 = 0.707106781186547524401f;
inline constexpr TSample gold = 1.61803398874989484820f;
inline constexpr TSample cgold = 0.381966011250105151795f;
inline constexpr TSample pi180 = 0.0174532925199432957692f;
inline constexpr TSample invpi180 = 57.2957795130823208768f;
/// The decimal 1.1920930e-7 rounded to single: one step above the machine epsilon 2^-23.
inline constexpr TSample SampleEps = 1.1920930e-7f;
/// The decimal 1.1754950e-38 rounded to single: a few steps above the smallest normal single.
inline constexpr TSample SampleMinPositive = 1.1754950e-38f;
/// Largest argument of Factorial with a finite result.
inline constexpr TSample FactorialLimit = 33.0f;
/// LnGamma above it is +INF.
inline constexpr TSample LnGammaLimit = 1.0383e36f;
/// Bound beyond which Tanh, Coth, Sech and Csch return their limits (half the natural logarithm
/// of the largest extended value: beyond it the square of the exponential overflows).
inline constexpr TSample HyperbolicLimit = 5678.2227f;

inline constexpr TCplx CplxZero = {0.0f, 0.0f};
inline constexpr TCplx CplxOne = {1.0f, 0.0f};
inline constexpr TCplx CplxI = {0.0f, 1.0f};

/// Positive quiet NaN.
inline constexpr TSample nan = std::numeric_limits<TSample>::quiet_NaN();
inline constexpr TSample inf = std::numeric_limits<TSample>::infinity();
inline constexpr TCplx cnan = {nan, nan};
inline constexpr TCplx cinf = {inf, inf};

/// x87 control word loaded at start-up: all six exceptions masked, 64-bit precision, nearest.
inline constexpr uint16_t FPUControlWord = 0x133F;
/// x87 control word for the LAPACK-based matrix routines: masked, 53-bit precision, nearest.
/// The precision field governs x87 arithmetic only; SSE code (and so the LAPACK library)
/// always rounds to its own operand width.
inline constexpr uint16_t LapackControlWord = 0x123F;

namespace detail {
constexpr std::array<double, 31> MakeFactorialTable() {
  // Exact integer products (30! < 2^108), each rounded once to the nearest double.
  std::array<double, 31> t{};
  unsigned __int128 f = 1;
  for (int n = 0; n <= 30; ++n) {
    if (n > 0) f *= static_cast<unsigned>(n);
    t[n] = static_cast<double>(f);
  }
  return t;
}
}  // namespace detail

/// n! for n = 0 .. 30, the nearest doubles.
inline constexpr std::array<double, 31> FactorialTable = detail::MakeFactorialTable();

/// The first 1000 primes, 2 .. 7919, in increasing order; filled at start-up.
extern TIntegerArray PrimeTable;

// ---- Exceptions ----

/// Errors of the numeric library raised through RaiseKalvoError (bare condition text).
class EKalvoException : public Exception { using Exception::Exception; };
/// Index and length range violations of vector and matrix operations.
class EKalvoRangeError : public EKalvoException { using EKalvoException::EKalvoException; };
/// Violated argument conditions: "Class.Method: condition".
class EKalvoInvalidArgument : public EKalvoException { using EKalvoException::EKalvoException; };

/// The library's common error exit: raises EKalvoException with Msg.
[[noreturn]] void RaiseKalvoError(const std::string& Msg);

// ---- Floating-point environment ----

/// The current x87 control word (start-up loads FPUControlWord; the reserved bit 6 reads as 1,
/// so the word reads back as 137F hex). SSE arithmetic is governed by MXCSR, which start-up sets
/// to all exceptions masked and rounding to nearest.
uint16_t GetFPUControlWord();
/// Clears the pending exception flags of the x87 unit and of SSE; the control words stay.
void ClearFPUExceptions();

// ---- Streams (raw little-endian values; reads do not check the count delivered) ----

/// 32-bit integer, 4 bytes.
void StreamWriteInteger(TStream& Stream, int32_t Value);
int32_t StreamReadInteger(TStream& Stream);
/// Also returns the number of bytes the stream delivered (less than 4 at its end).
int32_t StreamReadInteger(TStream& Stream, int64_t& BytesRead);
/// IEEE single (4 bytes) and double (8 bytes).
TSample StreamReadSingle(TStream& Stream);
double StreamReadDouble(TStream& Stream);
void StreamWriteSingle(TStream& Stream, TSample Value);
void StreamWriteDouble(TStream& Stream, double Value);

// ---- Memory and alignment ----

/// ((Address + 5 Unit) div (4 Unit)) times 4 Unit in pointer-sized signed arithmetic; with
/// Unit = 4 the first 16-byte boundary at least 5 bytes above Address. Unit <= 0 returns Address.
intptr_t AlignAddress(intptr_t Address, int32_t Unit);
template <class T>
T* AlignAddress(T* Address, int32_t Unit) {
  return reinterpret_cast<T*>(AlignAddress(reinterpret_cast<intptr_t>(Address), Unit));
}
/// A new block of Size bytes, or nullptr when Size <= 0 (or the heap refuses).
void* AllocBlock(int64_t Size);
/// Frees a block from AllocBlock (nothing for nullptr) and clears the variable.
void FreeBlock(void*& P);
/// The same for a block held as an address.
void FreeBlock(intptr_t& P);
/// The multiple of Step nearest to Trunc(X) toward zero; 0 for Step = 0; INT32_MIN when X is NaN
/// or the result leaves the 32-bit range.
int32_t TruncToMultiple(int32_t Step, TSample X);
/// (A div B) times B; 0 for B = 0.
int32_t IntTruncToMultiple(int32_t A, int32_t B);
/// Clears the variable, then deletes the object it held.
template <class T>
void FreeAndClear(T*& Obj) {
  T* p = Obj;
  Obj = nullptr;
  delete p;
}
/// Exchanges the two values.
void Swap(TSample& A, TSample& B);
void Swap(int32_t& A, int32_t& B);
void CplxSwap(TCplx& A, TCplx& B);

// ---- Real elementary functions ----

TSample Sin(TSample X);
TSample Cos(TSample X);
TSample Tan(TSample X);
TSample Sec(TSample X);
TSample Csc(TSample X);
TSample Cot(TSample X);
/// ArcTan2(X, sqrt(1 - X^2)); NaN for abs(X) > 1.
TSample ArcSin(TSample X);
/// ArcTan2(sqrt(1 - X^2), X); NaN for abs(X) > 1.
TSample ArcCos(TSample X);
TSample ArcTan(TSample X);
/// Angle of the point (X, Y) in (-pi, pi].
TSample ArcTan2(TSample Y, TSample X);
/// ArcTan2(1, X): in (0, pi).
TSample ArcCot(TSample X);
TSample ArcSec(TSample X);
TSample ArcCsc(TSample X);
/// Natural logarithm: 0 gives -INF, negatives NaN.
TSample Ln(TSample X);
TSample Log2(TSample X);
TSample Log10(TSample X);
/// Ln(X)/Ln(Base).
TSample LogN(TSample Base, TSample X);
TSample Exp(TSample X);
TSample Exp2(TSample X);
TSample Exp10(TSample X);
TSample Sinh(TSample X);
TSample Cosh(TSample X);
/// +-1 beyond +-HyperbolicLimit.
TSample Tanh(TSample X);
/// +-1 beyond +-HyperbolicLimit.
TSample Coth(TSample X);
TSample Sech(TSample X);
TSample Csch(TSample X);
TSample ArcSinh(TSample X);
TSample ArcCosh(TSample X);
TSample ArcTanh(TSample X);
TSample ArcCoth(TSample X);
TSample ArcSech(TSample X);
TSample ArcCsch(TSample X);
/// Exponent = 0 gives 1 (any Base, NaN too); Base = 0 gives 0 for Exponent > 0, +INF for
/// Exponent < 0; else exp(Exponent ln Base), so a negative Base gives NaN.
TSample Power(TSample Base, TSample Exponent);
/// Binary exponentiation; Exponent 0 gives 1, a negative Exponent the reciprocal.
TSample IntPower(TSample Base, int32_t Exponent);
/// sqrt(A^2 + B^2) without overflow.
TSample Pythag(TSample A, TSample B);
/// X - Y Trunc(X/Y) with the exact quotient: the sign of X; NaN for Y = 0.
TSample Rem(TSample X, TSample Y);
/// abs(A) when B >= 0, else -abs(A).
TSample Sign(TSample A, TSample B);
/// X - 2 pi Trunc(X/(2 pi)): in (-2 pi, 2 pi) with the sign of X.
TSample FixAngle(TSample X);

// ---- Complex construction and arithmetic ----

/// The complex value Re + i Im.
TCplx Cplx(TSample Re, TSample Im);
TCplx CplxAdd(const TCplx& A, const TCplx& B);
TCplx CplxAdd(const TCplx& A, TSample X);
TCplx CplxAdd(TSample X, const TCplx& A);
TCplx CplxSub(const TCplx& A, const TCplx& B);
TCplx CplxSub(const TCplx& A, TSample X);
TCplx CplxSub(TSample X, const TCplx& A);
TCplx CplxMul(const TCplx& A, const TCplx& B);
TCplx CplxMul(const TCplx& A, TSample X);
TCplx CplxMul(TSample X, const TCplx& A);
/// A/B without scaling.
TCplx CplxDiv(const TCplx& A, const TCplx& B);
/// X conj(A)/abs(A)^2.
TCplx CplxDiv(TSample X, const TCplx& A);
/// A times (1/X).
TCplx CplxDiv(const TCplx& A, TSample X);
/// 1/Z.
TCplx CplxInv(const TCplx& Z);
void CplxInv(const TCplx& Z, TCplx& Result);
TCplx CplxConj(const TCplx& Z);
TCplx CplxSqr(const TCplx& Z);
/// i Z.
TCplx CplxMulI(const TCplx& Z);
/// -i Z.
TCplx CplxMulNegI(const TCplx& Z);
/// Phase ArcTan2(Im, Re), in (-pi, pi].
TSample CplxArg(const TCplx& Z);
/// (magnitude, phase).
TCplx CplxCartToPolar(const TCplx& Z);
/// (Re cos Im, Re sin Im) from (magnitude, phase).
TCplx CplxPolarToCart(const TCplx& Z);
/// (cos Angle, sin Angle).
TCplx CplxExpj(TSample Angle);
/// CplxSqrt(A^2 + B^2).
TCplx CplxPythag(const TCplx& A, const TCplx& B);

// ---- Complex elementary functions ----

TCplx CplxLn(const TCplx& Z);
TCplx CplxLog2(const TCplx& Z);
TCplx CplxLog10(const TCplx& Z);
/// Logarithm of X to the base Base: CplxLn(X) / ln(Base).
TCplx CplxLogN(TSample Base, const TCplx& X);
TCplx CplxLogN(const TCplx& Base, TSample X);
TCplx CplxLogN(const TCplx& Base, const TCplx& X);
TCplx CplxExp(const TCplx& Z);
/// CplxExp of Z times the single-precision ln2.
TCplx CplxExp2(const TCplx& Z);
/// CplxExp of Z times the single-precision ln10.
TCplx CplxExp10(const TCplx& Z);
/// Principal root; a zero imaginary part counts as positive, so CplxSqrt(-4 - 0i) = 2i.
TCplx CplxSqrt(const TCplx& Z);
/// Base^Exponent through the principal logarithm; 1 for a zero exponent, else 0 for a zero base.
TCplx CplxPower(TSample Base, const TCplx& Exponent);
TCplx CplxPower(const TCplx& Base, TSample Exponent);
TCplx CplxPower(const TCplx& Base, const TCplx& Exponent);
/// Z^N from magnitude and phase; 1 for N = 0.
TCplx CplxIntPower(const TCplx& Z, int32_t N);
/// Branch K (0 .. N-1) of the N-th root.
TCplx CplxRoot(const TCplx& Z, int32_t K, int32_t N);
TCplx CplxSin(const TCplx& Z);
TCplx CplxCos(const TCplx& Z);
TCplx CplxTan(const TCplx& Z);
TCplx CplxCot(const TCplx& Z);
TCplx CplxSinh(const TCplx& Z);
TCplx CplxCosh(const TCplx& Z);
TCplx CplxTanh(const TCplx& Z);
TCplx CplxCoth(const TCplx& Z);
TCplx CplxSech(const TCplx& Z);
TCplx CplxCsch(const TCplx& Z);
/// On the real axis beyond +-1 the imaginary part has the opposite sign of the real part:
/// CplxArcSin(2) = (pi/2, -1.3169...).
TCplx CplxArcSin(const TCplx& Z);
TCplx CplxArcCos(const TCplx& Z);
TCplx CplxArcTan(const TCplx& Z);
TCplx CplxArcCot(const TCplx& Z);
TCplx CplxArcSec(const TCplx& Z);
TCplx CplxArcCsc(const TCplx& Z);
TCplx CplxArcSinh(const TCplx& Z);
/// i (pi/2 - CplxArcSin(Z)): the real part is negative where Im Z < 0 and on the real axis
/// beyond 1 (CplxArcCosh(2) = -1.3169...).
TCplx CplxArcCosh(const TCplx& Z);
TCplx CplxArcTanh(const TCplx& Z);
TCplx CplxArcCoth(const TCplx& Z);
TCplx CplxArcSech(const TCplx& Z);
TCplx CplxArcCsch(const TCplx& Z);

// ---- Rounding, integer and comparison routines ----

/// Smallest integer >= X; INT32_MIN for NaN and values outside the 32-bit range.
int32_t Ceil(TSample X);
/// Largest integer <= X; INT32_MIN for NaN and values outside the 32-bit range.
int32_t Floor(TSample X);
TCplx CplxCeil(const TCplx& Z);
TCplx CplxFloor(const TCplx& Z);
/// Both parts to the nearest integer, ties to even.
TCplx CplxRound(const TCplx& Z);
/// Both parts toward zero.
TCplx CplxTrunc(const TCplx& Z);
/// A - B CplxTrunc(A/B).
TCplx CplxRem(const TCplx& A, const TCplx& B);
/// Trunc(X) as a 32-bit integer (INT32_MIN for NaN and out of range); Frac := X - Trunc(X).
int32_t TruncFrac(TSample X, TSample& Frac);
/// Smallest power of two >= N, at least 2; INT32_MIN (2^31 wrapped) when N > 2^30.
int32_t NextPow2(int32_t N);
/// Largest power of two <= N; 1 for N < 2.
int32_t PrevPow2(int32_t N);
/// Greatest common divisor of abs(A) and abs(B); Gcd(A, 0) = abs(A).
int32_t Gcd(int32_t A, int32_t B);
/// B/Gcd(A, B) times A (exact); 0 when both are 0.
int64_t Lcm(int32_t A, int32_t B);
/// Exact for finite values; NaN equals any NaN, an infinity equals an infinity of either sign.
bool SampleEqual(TSample A, TSample B);
/// abs(A - B) <= Tolerance for finite values; NaN and infinities as in SampleEqual.
bool SampleEqualTol(TSample A, TSample B, TSample Tolerance);
bool CplxEqual(const TCplx& A, const TCplx& B);
bool CplxEqual(const TCplx& A, TSample X);
bool CplxEqual(TSample X, const TCplx& A);
/// Order by squared magnitude (rounded to single), then by phase in (-pi, pi].
bool CplxGreater(const TCplx& A, const TCplx& B);
bool CplxGreater(const TCplx& A, TSample X);
bool CplxGreater(TSample X, const TCplx& A);
bool CplxLess(const TCplx& A, const TCplx& B);
bool CplxLess(const TCplx& A, TSample X);
bool CplxLess(TSample X, const TCplx& A);
bool CplxGreaterEqual(const TCplx& A, TSample X);
bool CplxLessEqual(const TCplx& A, TSample X);
/// Phase of A greater than phase of B, for operands of equal magnitude (no angles computed).
bool CplxPhaseGreater(const TCplx& A, const TCplx& B);
bool CplxPhaseLess(const TCplx& A, const TCplx& B);

}  // namespace kalvo

// ---- Special functions and probabilities (scalar/KalMathGammaErf.cpp) ----
//
// The logarithms, exponentials and sines inside these routines are the single-precision Ln, Exp,
// Sin and CplxLn above: their arguments are rounded to single, so results carry single-precision
// accuracy even where the interface is double. None of them raises except ErfInv.

namespace kalvo {

/// Gamma function. Poles give infinities signed as the nearest left branch (Gamma(0) = -INF,
/// Gamma(-1) = +INF); from about 35.3 on the single-precision exponential overflows to +INF.
double Gamma(double X);
/// ln abs(Gamma(X)); +INF at the poles and above LnGammaLimit.
double LnGamma(double X);
/// N! from FactorialTable for 0 .. 30, Gamma(N + 1) for 31 .. 33, +INF above, NaN below 0.
double Factorial(int32_t N);
/// Logarithm of Gamma(Z), continuous off the negative real axis (the sum of the principal
/// logarithms of the recurrence); cinf at the poles.
TCplx CplxLnGamma(const TCplx& Z);
/// Gamma(Z) from CplxLnGamma: cinf where the logarithm's real part reaches 75, zero below -200.
TCplx CplxGamma(const TCplx& Z);
/// Regularized lower incomplete gamma P(A, X); 0 for A <= 0, X <= 0 or a NaN argument, 1 for
/// X = +INF. Above A = 13 the factor in front of the series is formed in extended precision.
TSample IncompleteGamma(TSample A, TSample X);
/// Error function, IncompleteGamma(0.5, X^2) with the sign of X.
TSample Erf(TSample X);
/// Inverse error function; ErfInv(+-1) = +-3.4028231e38; abs(Y) > 1 raises "abs(y) > 0".
TSample ErfInv(TSample Y);
/// The value below which a normal variable falls with probability P: Mean + Sigma sqrt2
/// ErfInv(2P - 1); -INF and +INF for P = 0 and 1, NaN for P outside [0, 1] or Sigma <= 0.
TSample NormalQuantile(TSample P, TSample Mean, TSample Sigma);

}  // namespace kalvo
