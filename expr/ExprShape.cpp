// Words that rearrange or build vectors and matrices (transpose, reverse, rotate, ramp) and the
// random-value functions, which are never folded into constants.
#include <chrono>
#include <cmath>
#include <mutex>
#include <random>

#include "expr/ExprElementFamilies.h"
#include "expr/ExprElements.h"
#include "expr/KalExpression.h"

namespace kalvo {

namespace {

using N = TExprRec*;

/// A double rounded half to even into the 32-bit range (NaN to its lowest value).
int32_t RoundToInt32(double X) {
  const double r = std::nearbyint(X);
  if (!(r >= INT32_MIN)) return INT32_MIN;
  return r > INT32_MAX ? INT32_MAX : static_cast<int32_t>(r);
}

// ---- Transpose ----

[[noreturn]] void TransposeScalar(N) {
  throw EKalParseError("Transposition is not applicable on double/complex values");
}

/// A vector counts as a row: its transpose is a one-column matrix, conjugated when complex.
void TransposeVector(N n) {
  const TVec& x = ArgVec(n, 0);
  TKal& r = ResultKal(n);
  r.Size(x.Length(), 1, x.Complex());
  if (x.Complex())
    r.Conj(x);
  else
    r.Copy(x);
}

void TransposeMatrix(N n) {
  const TKal& x = ArgKal(n, 0);
  if (x.Complex())
    ResultKal(n).Adjungate(x);
  else
    ResultKal(n).Transpose(x);
}

const TUnaryBodies kTranspose = {TransposeScalar, TransposeScalar, TransposeVector, TransposeMatrix};

// ---- reverse and rotate ----

void KeepDouble(N n) { n->Result.DoubleValue = ArgDouble(n, 0); }
void KeepComplex(N n) { n->Result.ComplexValue = ArgCplx(n, 0); }

const TUnaryBodies kReverse = {KeepDouble, KeepComplex, +[](N n) { ResultVec(n).Reverse(ArgVec(n, 0)); },
                               +[](N n) { ResultKal(n).FlipLeftRight(ArgKal(n, 0)); }};

const TUnaryBodies kRotate = {
    KeepDouble, KeepComplex,
    +[](N n) { ResultVec(n).Rotate(ArgVec(n, 0), RoundToInt32(ArgDouble(n, 1))); },
    +[](N) { RaiseKalvoError("Rotate function for matrix type is not supported!"); },
};

void RotateCallback(N Node) {
  // The shift must be a whole number, up to the single-precision epsilon.
  const TValueRec* shift = Node->ArgCount >= 2 ? Node->Args[1] : nullptr;
  const bool whole = shift && shift->ValueType == vtDouble &&
                     std::fabs(shift->DoubleValue - std::trunc(shift->DoubleValue)) <= 1.192093e-5;
  if (!whole) RaiseKalvoError("The shift parameter to the rotate function must be an integer!");
  UnarySameType(Node, kRotate);
}

// ---- ramp ----

void SizeRamp(N n, bool Complex) { ResultVec(n).Size(RoundToInt32(ArgDouble(n, 0)), Complex); }

/// Bodies by the types of offset (rows) and step (columns), each double or complex.
const TExprFunc kRamp[2][2] = {
    {+[](N n) {
       SizeRamp(n, false);
       ResultVec(n).Ramp(static_cast<TSample>(ArgDouble(n, 1)), static_cast<TSample>(ArgDouble(n, 2)));
     },
     +[](N n) {
       SizeRamp(n, true);
       ResultVec(n).Ramp(TCplx{static_cast<TSample>(ArgDouble(n, 1)), 0}, ArgCplx(n, 2));
     }},
    {+[](N n) {
       SizeRamp(n, true);
       ResultVec(n).Ramp(ArgCplx(n, 1), static_cast<TSample>(ArgDouble(n, 2)));
     },
     +[](N n) {
       SizeRamp(n, true);
       ResultVec(n).Ramp(ArgCplx(n, 1), ArgCplx(n, 2));
     }},
};

void RampCallback(N Node) {
  Node->Result.InitVector();
  int t[3] = {vtUndefined, vtUndefined, vtUndefined};
  for (int k = 0; k < 3 && k < Node->ArgCount; ++k) t[k] = Node->Args[static_cast<size_t>(k)]->ValueType;
  const auto scalar = [](int x) { return x == vtDouble || x == vtComplex; };
  if (t[0] != vtDouble || !scalar(t[1]) || !scalar(t[2])) {
    if (t[0] == vtUndefined || t[1] == vtUndefined || t[2] == vtUndefined)
      throw EKalParseError("Unrecognized function or undefined variable!");
    throw EKalParseError("Unsupported value types: ramp ( " + ValueTypeName(t[0]) + ", " + ValueTypeName(t[1]) +
                         ", " + ValueTypeName(t[2]) + " )");
  }
  const TExprFunc body = kRamp[t[1] == vtComplex][t[2] == vtComplex];
  Node->GuardCount = 0;
  Node->Guard(1);
  Node->Guard(2);
  Node->Callback = body;
  body(Node);
}

// ---- Random values ----

/// The process's generator of random expression values, seeded from the clock.
struct TRandomSource {
  std::mutex Lock;
  std::mt19937 Generator{static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count())};
};

TRandomSource& Source() {
  static TRandomSource source;
  return source;
}

/// The next uniform value in [0, 1).
double NextUniform() {
  TRandomSource& s = Source();
  std::lock_guard<std::mutex> guard(s.Lock);
  return std::generate_canonical<double, 53>(s.Generator);
}

/// A non-zero seed for a Gaussian sequence, drawn from the same generator.
uint32_t NextSeed() {
  TRandomSource& s = Source();
  std::lock_guard<std::mutex> guard(s.Lock);
  uint32_t seed;
  do seed = static_cast<uint32_t>(s.Generator());
  while (seed == 0);
  return seed;
}

void RandomBody(N n) { n->Result.DoubleValue = 2 * NextUniform() - 1; }

/// One standard normal value; the arguments of randg are not read.
void GaussBody(N n) {
  TKalvoTemp<TVec> one;
  one->Size(1);
  one->RandGauss(NextSeed(), 0, 1);
  n->Result.DoubleValue = one->Values()[0];
}

void RandomCallback(N Node) {
  Node->Result.InitDouble();
  Node->Callback = RandomBody;
  RandomBody(Node);
}

void GaussCallback(N Node) {
  Node->Result.InitDouble();
  Node->Callback = GaussBody;
  GaussBody(Node);
}

}  // namespace

void SetExprRandomSeed(uint32_t Seed) {
  TRandomSource& s = Source();
  std::lock_guard<std::mutex> guard(s.Lock);
  s.Generator.seed(Seed);
}

void RegisterShape(TKalExpression& E) {
  E.AddFunction("reverse", [](N n) { UnarySameType(n, kReverse); }, 1, "reverse(x): reverses indexes in vector x");
  E.AddFunction("rotate", RotateCallback, 2, "rotate(x,offset): rotates the data in x by offset left or right");
  E.AddFunction("ramp", RampCallback, 3,
                "ramp(samples,offset,step): creates vector with a ramp with length samples, which starts at offset "
                "and rises with step");
  E.AddVaryingFunction("random", RandomCallback, 0, "random(): random values from range -1..1");
  E.AddVaryingFunction("randomg", GaussCallback, 0,
                       "randomg(): random value with Gaussian distribution with standard params - Mean = 0, StdDev = 1");
  E.AddVaryingFunction("randg", GaussCallback, 2,
                       "randg(): random value with Gaussian distribution with standard params - Mean = 0, StdDev = 1");
  E.AddOperator("'", [](N n) { UnaryToMatrix(n, kTranspose); }, 1, 10,
                "x': unary transpose (adjungate) vector/matrix operator");
}

}  // namespace kalvo
