// Number tests (NaN, infinity) and the functions that take complex numbers apart, build them and
// transform them. Tests give 1 or 0 as numbers: a double, or a real vector or matrix.
#include <bit>

#include "expr/ExprFamilies.h"

namespace kalvo {

using namespace expr;

namespace {

// The tests look at the exponent and fraction bits of a 64-bit float.
constexpr uint64_t kExponent = 0x7FF0000000000000ull, kFraction = 0x000FFFFFFFFFFFFFull;
// NaN and infinity share an exponent of all ones, so this alone answers "either of them"; the
// fraction then tells them apart, nonzero for NaN and 0 for infinity. Neither mask covers the sign
// bit, so -inf tests the same as inf.
bool AllOnes(double X) { return (std::bit_cast<uint64_t>(X) & kExponent) == kExponent; }
bool TestNan(double X) { return AllOnes(X) && (std::bit_cast<uint64_t>(X) & kFraction) != 0; }
bool TestInf(double X) { return AllOnes(X) && (std::bit_cast<uint64_t>(X) & kFraction) == 0; }

// One matching part is enough, so a number with a NaN real part and an infinite imaginary part
// passes both the NaN and the infinity test.
template <bool (*Test)(double)>
bool TestCplx(const TCplx& Z) {
  return Test(Z.Re) || Test(Z.Im);
}

// Gives one real 1 or 0 per element, for complex sources too, because both branches of the lambda
// reduce the element to a bool before the cast.
template <bool (*Test)(double)>
void TestEach(TKalvo& Dst, const TKalvo& Src) {
  const TOperand src{&Src, Src.Complex()};
  FillEach(Dst, Src, [&](int32_t k) { return TSample(src.Complex ? TestCplx<Test>(src.Cx(k)) : Test(src.Re(k))); });
}

// The four slots stand for a double, a complex number, a vector and a matrix, in that order; the
// other unary tables here keep the same order.
template <bool (*Test)(double)>
constexpr TUnaryBodies kTest = {
    +[](N n) { SetDouble(n, Test(ArgDouble(n, 0))); },
    +[](N n) { SetDouble(n, TestCplx<Test>(ArgCplx(n, 0))); },
    +[](N n) { TestEach<Test>(ResultVec(n), ArgVec(n, 0)); },
    +[](N n) { TestEach<Test>(ResultKal(n), ArgKal(n, 0)); },
};

template <bool (*Test)(double)>
void TestCallback(TExprRec* Node) {
  UnaryRealScalar(Node, kTest<Test>);
}

// ---- Parts ----

void RealOf(TKalvo& Dst, const TKalvo& Src) {
  if (Src.Complex())
    Dst.RealPart(Src);
  else
    Dst.Copy(Src);
}

// A real source still yields a full result of its own shape, filled with zeros.
void ImagOf(TKalvo& Dst, const TKalvo& Src) {
  if (Src.Complex()) {
    Dst.ImagPart(Src);
  } else {
    // The false asks for a real result; the conversions below pass true to get a complex one.
    Dst.Size(Src, false);
    Dst.FillValue(TSample(0));
  }
}

// A real value is its own conjugate, so real data is simply copied and stays real.
void ConjOf(TKalvo& Dst, const TKalvo& Src) {
  if (Src.Complex())
    Dst.Conj(Src);
  else
    Dst.Copy(Src);
}

const TUnaryBodies kReal = {
    +[](N n) { SetDouble(n, ArgDouble(n, 0)); },
    +[](N n) { SetDouble(n, ArgCplx(n, 0).Re); },
    +[](N n) { RealOf(ResultVec(n), ArgVec(n, 0)); },
    +[](N n) { RealOf(ResultKal(n), ArgKal(n, 0)); },
};

const TUnaryBodies kImag = {
    +[](N n) { SetDouble(n, 0); },
    +[](N n) { SetDouble(n, ArgCplx(n, 0).Im); },
    +[](N n) { ImagOf(ResultVec(n), ArgVec(n, 0)); },
    +[](N n) { ImagOf(ResultKal(n), ArgKal(n, 0)); },
};

const TUnaryBodies kConj = {
    +[](N n) { SetDouble(n, ArgDouble(n, 0)); },
    +[](N n) { SetCplx(n, {ArgCplx(n, 0).Re, -ArgCplx(n, 0).Im}); },
    +[](N n) { ConjOf(ResultVec(n), ArgVec(n, 0)); },
    +[](N n) { ConjOf(ResultKal(n), ArgKal(n, 0)); },
};

// A double x counts as x+0i, so swapping gives 0+xi: flip(3) is {0, 3}. Even the double slot
// therefore has to set a complex result.
const TUnaryBodies kFlip = {
    +[](N n) { SetCplx(n, {0, S(n, 0)}); },
    +[](N n) { SetCplx(n, {ArgCplx(n, 0).Im, ArgCplx(n, 0).Re}); },
    +[](N n) { ResultVec(n).Flip(ArgVec(n, 0)); },
    +[](N n) { ResultKal(n).Flip(ArgKal(n, 0)); },
};

// ---- Functions of complex values only ----

[[noreturn]] void NormOfReal(N) { Fail("Function Norm is not applicable for real values"); }
// Shaped like a table body so that it can fill the double slot of kArg and also be called from
// ArgOf, where only a run-time check shows that the elements are real.
[[noreturn]] void ArgOfReal(N) { Fail("Function Arg is not applicable for real values"); }

// Serves both vectors and matrices through the common base type. The complexity check comes before
// the result is touched.
void NormOf(N n) {
  TKalvo& src = ArgObj(n, 0);
  if (!src.Complex()) NormOfReal(n);
  ResultObj(n).PowerSpectrum(src);
}

void ArgOf(N n) {
  TKalvo& src = ArgObj(n, 0);
  // The result is sized before the operand's complexity is checked.
  ResultObj(n).Size(src, false);
  if (!src.Complex()) ArgOfReal(n);
  // CValues is read only here, after the check above has ruled out real data.
  FillEach(ResultObj(n), src, [&](int32_t k) { return CplxArg(src.CValues()[k]); });
}

const TUnaryBodies kNorm = {
    NormOfReal,
    +[](N n) {
      // The sum is formed in long double and narrowed once, at the final cast. The result is the
      // squared length, not the length: {3, 4} gives 9 + 16 = 25.
      const long double re = ArgCplx(n, 0).Re, im = ArgCplx(n, 0).Im;
      SetDouble(n, static_cast<TSample>(re * re + im * im));
    },
    NormOf,
    NormOf,
};

const TUnaryBodies kArg = {ArgOfReal, +[](N n) { SetDouble(n, CplxArg(ArgCplx(n, 0))); }, ArgOf, ArgOf};

// NaN fails both comparisons and gives 0 here, whereas the complex overload gives -1 when it
// reaches a NaN part.
double SgnOf(double X) { return X > 0 ? 1 : X < 0 ? -1 : 0; }

/// The sign of the real part, or of the imaginary part when the real part is 0; a NaN part
/// counts as negative.
double SgnOf(const TCplx& Z) {
  // A positive real part decides at once, so {5, NaN} gives 1, while {0, -2} falls through to the
  // imaginary part and gives -1.
  if (Z.Re > 0) return 1;
  if (Z.Re < 0 || std::isnan(Z.Re)) return -1;
  if (Z.Im > 0) return 1;
  if (Z.Im < 0 || std::isnan(Z.Im)) return -1;
  return 0;
}

// Only single numbers go through SgnOf; vectors and matrices use their own Sgn method, so a change
// to SgnOf does not reach their elements.
const TUnaryBodies kSgn = {
    +[](N n) { SetDouble(n, SgnOf(ArgDouble(n, 0))); },
    +[](N n) { SetDouble(n, SgnOf(ArgCplx(n, 0))); },
    +[](N n) { ResultVec(n).Sgn(ArgVec(n, 0)); },
    +[](N n) { ResultKal(n).Sgn(ArgKal(n, 0)); },
};

[[noreturn]] void ExpjOfComplex(N) { Fail("Expj: argument can not be complex"); }

void ExpjOf(N n) {
  TKalvo& src = ArgObj(n, 0);
  if (src.Complex()) ExpjOfComplex(n);
  ResultObj(n).Expj(src);
}

// A real phase turns into a complex number, so expj(0) gives 1+0i; complex arguments are refused
// in all three forms.
const TUnaryBodies kExpj = {+[](N n) { SetCplx(n, CplxExpj(S(n, 0))); }, ExpjOfComplex, ExpjOf, ExpjOf};

/// Per element of a complex vector or matrix into a complex result sized first.
template <TCplx (*Fn)(const TCplx&), const char* Message>
void ConvertEach(N n) {
  TKalvo& src = ArgObj(n, 0);
  ResultObj(n).Size(src, true);
  // Must stay ahead of the loop, which reads the source as complex values. By this point the
  // result has already been resized.
  if (!src.Complex()) Fail(Message);
  FillEach(ResultObj(n), src, [&](int32_t k) { return Fn(src.CValues()[k]); });
}

// The messages are named arrays because a string literal cannot be a template argument, while the
// address of a static array can.
constexpr char kCartMessage[] = "CartToPolar: Argument must be complex";
constexpr char kPolarMessage[] = "PolarToCart: Argument must be complex";

template <TCplx (*Fn)(const TCplx&), const char* Message>
constexpr TUnaryBodies kConvert = {
    +[](N) { Fail(Message); },
    +[](N n) { SetCplx(n, Fn(ArgCplx(n, 0))); },
    ConvertEach<Fn, Message>,
    ConvertEach<Fn, Message>,
};

// ---- cplx(re, im) ----

[[noreturn]] void CplxRealsExpected(N) { Fail("Cplx: real arguments was expected"); }

/// Real parts from operand 1, imaginary parts from operand 2; a double side is filled into a
/// temporary shaped like the other operand.
void MakeCplx(N n) {
  // The table already refuses complex numbers; this catches vectors and matrices with complex
  // elements, which share a slot with real ones.
  if (ArgComplex(n, 0) || ArgComplex(n, 1)) CplxRealsExpected(n);
  TKalvo& dst = ResultObj(n);
  if (IsObject(n, 0) && IsObject(n, 1)) {
    // Sized like the matrix operand first: a matrix result keeps its shape.
    const int m = IsMatrixArg(n, 0) ? 0 : 1;
    dst.Size(ArgObj(n, m), true);
    dst.RealToCplx(ArgObj(n, 0), ArgObj(n, 1));
    return;
  }
  // Exactly one operand is a double from here on. For cplx(2, v), obj is 1 and value is 2, so the
  // temporary full of 2s supplies the real parts.
  const int obj = IsObject(n, 0) ? 0 : 1;
  TKalvo& other = ArgObj(n, obj);
  const TSample value = S(n, 1 - obj);
  // Takes the base type so that one body serves both kinds of temporary below.
  auto fill = [&](TKalvo& t) {
    t.Size(other, false);
    t.FillValue(value);
    dst.Size(other, true);
    // RealToCplx takes the real parts first, so the order depends on which side the object came
    // from.
    if (obj == 0)
      dst.RealToCplx(other, t);
    else
      dst.RealToCplx(t, other);
  };
  // The temporary is of the same kind as the object operand, whose shape it takes, and is needed
  // only until fill returns.
  if (IsMatrixArg(n, obj)) {
    TKalvoTemp<TKal> t;
    fill(*t);
  } else {
    TKalvoTemp<TVec> t;
    fill(*t);
  }
}

// Both axes run double, complex number, vector, matrix. The whole complex row and column refuse,
// and two doubles need no MakeCplx.
const TBinaryBodies kCplx = {{
    {+[](N n) { SetCplx(n, {S(n, 0), S(n, 1)}); }, CplxRealsExpected, MakeCplx, MakeCplx},
    {CplxRealsExpected, CplxRealsExpected, CplxRealsExpected, CplxRealsExpected},
    {MakeCplx, CplxRealsExpected, MakeCplx, MakeCplx},
    {MakeCplx, CplxRealsExpected, MakeCplx, MakeCplx},
}};

}  // namespace

// The driver named in each row has to suit its table: UnaryRealScalar goes with bodies that set a
// double for single numbers, UnaryComplexScalar with those that set a complex number, and
// UnarySameType with kConj, whose result follows its argument.
void RegisterComplexWords(TKalExpression& E) {
  // The bare exponent test already means "NaN or infinity", so both spellings below share this one
  // callback.
  constexpr auto isinfnan = TestCallback<AllOnes>;
  E.AddFunction("isnan", TestCallback<TestNan>, 1, "isnan(x): TRUE if 'x' is NAN");
  E.AddFunction("isinf", TestCallback<TestInf>, 1, "isinf(x): TRUE if 'x' is INF");
  E.AddFunction("isinfnan", isinfnan, 1, "isinfnan(x): TRUE if 'x' is NAN or INF");
  E.AddFunction("isnaninf", isinfnan, 1, "isnaninf(x): TRUE if 'x' is NAN or INF");
  E.AddFunction("real", [](N n) { UnaryRealScalar(n, kReal); }, 1, "real(x): real part of complex value");
  E.AddFunction("imag", [](N n) { UnaryRealScalar(n, kImag); }, 1, "imag(x): image part of complex value");
  E.AddFunction("cplx", [](N n) { BinaryComplexScalar(n, kCplx); }, 2, "cplx(re,im): make complex value (re+im*I)");
  E.AddFunction("conj", [](N n) { UnarySameType(n, kConj); }, 1, "conj(x): conjunction of 'x' value");
  E.AddFunction("flip", [](N n) { UnaryComplexScalar(n, kFlip); }, 1,
                "flip(x): swaps real and image parts of complex value");
  E.AddFunction("norm", [](N n) { UnaryRealScalar(n, kNorm); }, 1, "norm(x): squared norm of complex value");
  E.AddFunction("arg", [](N n) { UnaryRealScalar(n, kArg); }, 1, "arg(x): atan2(x.Im, x.Re)");
  E.AddFunction("sgn", [](N n) { UnaryRealScalar(n, kSgn); }, 1, "sgn(x): {x > 0: 1, x < 0: -1, x = 0: 0}");
  E.AddFunction("expj", [](N n) { UnaryComplexScalar(n, kExpj); }, 1,
                "expj(x): sincos of 'x' (cos(x)+sin(x)*I)");
  E.AddFunction("carttopolar", [](N n) { UnaryComplexScalar(n, kConvert<CplxCartToPolar, kCartMessage>); }, 1,
                "carttopolar(x): converts cartesian coordinate to polar coordinate");
  E.AddFunction("polartocart", [](N n) { UnaryComplexScalar(n, kConvert<CplxPolarToCart, kPolarMessage>); }, 1,
                "polartocart(x): converts polar coordinate to cartesian coordinate");
}

}  // namespace kalvo
