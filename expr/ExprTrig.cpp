// Circular and hyperbolic functions, their inverses, the four-quadrant arctangent and the
// degree-radian conversions. Scalars run in single precision; a real operand never turns complex.
#include "expr/ExprFamilies.h"
#include "expr/ExprOperators.h"
#include "platform/prims/VectorMath.h"

namespace kalvo {

using namespace expr;

namespace {

TCplx CplxSec(const TCplx& Z) { return CplxInv(CplxCos(Z)); }
TCplx CplxCsc(const TCplx& Z) { return CplxInv(CplxSin(Z)); }

// Each table joins the scalar function, the complex function and the TKalvo member for vectors and
// matrices. The three must compute the same function, because the operand's type alone decides
// which one runs.
constexpr TUnaryBodies kSin = SameTypeBodies<Sin, CplxSin, &TKalvo::Sin>();
constexpr TUnaryBodies kCos = SameTypeBodies<Cos, CplxCos, &TKalvo::Cos>();
constexpr TUnaryBodies kTan = SameTypeBodies<Tan, CplxTan, &TKalvo::Tan>();
constexpr TUnaryBodies kSec = SameTypeBodies<Sec, CplxSec, &TKalvo::Sec>();
constexpr TUnaryBodies kCsc = SameTypeBodies<Csc, CplxCsc, &TKalvo::Csc>();
constexpr TUnaryBodies kCot = SameTypeBodies<Cot, CplxCot, &TKalvo::Cot>();
constexpr TUnaryBodies kArcSin = SameTypeBodies<ArcSin, CplxArcSin, &TKalvo::ArcSin>();
constexpr TUnaryBodies kArcCos = SameTypeBodies<ArcCos, CplxArcCos, &TKalvo::ArcCos>();
constexpr TUnaryBodies kArcSec = SameTypeBodies<ArcSec, CplxArcSec, &TKalvo::ArcSec>();
constexpr TUnaryBodies kArcCsc = SameTypeBodies<ArcCsc, CplxArcCsc, &TKalvo::ArcCsc>();
constexpr TUnaryBodies kArcCot = SameTypeBodies<ArcCot, CplxArcCot, &TKalvo::ArcCot>();
constexpr TUnaryBodies kSinh = SameTypeBodies<Sinh, CplxSinh, &TKalvo::Sinh>();
constexpr TUnaryBodies kCosh = SameTypeBodies<Cosh, CplxCosh, &TKalvo::Cosh>();
constexpr TUnaryBodies kTanh = SameTypeBodies<Tanh, CplxTanh, &TKalvo::Tanh>();
constexpr TUnaryBodies kSech = SameTypeBodies<Sech, CplxSech, &TKalvo::Sech>();
constexpr TUnaryBodies kCsch = SameTypeBodies<Csch, CplxCsch, &TKalvo::Csch>();
constexpr TUnaryBodies kCoth = SameTypeBodies<Coth, CplxCoth, &TKalvo::Coth>();
constexpr TUnaryBodies kArcSinh = SameTypeBodies<ArcSinh, CplxArcSinh, &TKalvo::ArcSinh>();
constexpr TUnaryBodies kArcCosh = SameTypeBodies<ArcCosh, CplxArcCosh, &TKalvo::ArcCosh>();
constexpr TUnaryBodies kArcTanh = SameTypeBodies<ArcTanh, CplxArcTanh, &TKalvo::ArcTanh>();
constexpr TUnaryBodies kArcSech = SameTypeBodies<ArcSech, CplxArcSech, &TKalvo::ArcSech>();
constexpr TUnaryBodies kArcCsch = SameTypeBodies<ArcCsch, CplxArcCsch, &TKalvo::ArcCsch>();
constexpr TUnaryBodies kArcCoth = SameTypeBodies<ArcCoth, CplxArcCoth, &TKalvo::ArcCoth>();

// ---- Degrees and radians ----

/// x times the single-precision Factor, rounded to single precision; real operands only.
template <const TSample& Factor, const char* Message>
constexpr TUnaryBodies kScale = {
    +[](N n) { SetDouble(n, static_cast<TSample>(static_cast<long double>(ArgDouble(n, 0)) * Factor)); },
    +[](N) { Fail(Message); },
    +[](N n) {
      // The result takes the operand's size before the complex test, so a refused call can leave
      // it already resized. The test is needed at run time because the vector type covers real and
      // complex values alike; a complex scalar has its own refusing entry above.
      ResultVec(n).Size(ArgVec(n, 0));
      if (ArgVec(n, 0).Complex()) Fail(Message);
      ResultVec(n).Mul(ArgVec(n, 0), Factor);
    },
    +[](N n) {
      ResultKal(n).Size(ArgKal(n, 0));
      if (ArgKal(n, 0).Complex()) Fail(Message);
      ResultKal(n).Mul(ArgKal(n, 0), Factor);
    },
};

// The messages are named arrays because a string literal cannot be a template argument, and kScale
// takes its message as one.
constexpr char kDegMessage[] = "DegToRad: Argument can not be complex";
constexpr char kRadMessage[] = "RadToDeg: Argument can not be complex";
// kScale binds Factor by reference, so both factors need static storage. They are rounded to
// TSample here; the scalar body then multiplies in long double and rounds once more, so 180 times
// kPi180 gives about 3.14159.
constexpr TSample kPi180 = pi180, kInvPi180 = invpi180;

// ---- arctan2(y, x) ----

[[noreturn]] void ArcTan2OfComplex(N) { Fail("ArcTan2: Argument can not be complex"); }

/// The ordinate operand 1 and the abscissa operand 2, a scalar side repeated.
void ArcTan2Each(N n) {
  // The kArcTan2 table turns complex scalars away itself; this test catches vectors and matrices
  // with complex values, which the table cannot tell from real ones.
  if (ArgComplex(n, 0) || ArgComplex(n, 1)) ArcTan2OfComplex(n);
  if (IsObject(n, 0) && IsObject(n, 1)) {
    ResultObj(n).ArcTan2(ArgObj(n, 0), ArgObj(n, 1));
    return;
  }
  // Exactly one operand is an object here: two objects have returned above, and two scalars use
  // the first entry of kArcTan2 instead.
  const TOperand y = OperandOf(n, 0), x = OperandOf(n, 1);
  // The object operand gives the result its shape. With y = 1 and x = (1, 2), operand 0 is a
  // scalar, so index 1 is chosen, y.Re(k) stays 1, and the elements are about 0.785 and 0.464.
  FillEach(ResultObj(n), ArgObj(n, IsObject(n, 0) ? 0 : 1),
           [&](int32_t k) { return ArcTan2(y.Re(k), x.Re(k)); });
}

// Rows and columns run over double, complex, vector and matrix. The second row and the second
// column refuse, so a complex scalar on either side fails whatever the other side is. ArcTan2Each
// finds out for itself which side is the object.
const TBinaryBodies kArcTan2 = {{
    {+[](N n) { SetDouble(n, ArcTan2(S(n, 0), S(n, 1))); }, ArcTan2OfComplex, ArcTan2Each, ArcTan2Each},
    {ArcTan2OfComplex, ArcTan2OfComplex, ArcTan2OfComplex, ArcTan2OfComplex},
    {ArcTan2Each, ArcTan2OfComplex, ArcTan2Each, ArcTan2Each},
    {ArcTan2Each, ArcTan2OfComplex, ArcTan2Each, ArcTan2Each},
}};

}  // namespace

// Recognises a callback by comparing it with the SameTypeCallback instances that RegisterTrigWords
// registers. If sin or cos were registered through a lambda instead, the comparison would fail and
// the kernel would no longer be found.
TElementKernel ElementKernel(TExprFunc Callback) {
  // The real-vector bodies of sine and cosine are these kernels over the operand's values.
  if (Callback == SameTypeCallback<kSin>) return prims::Sin_32f_A24;
  if (Callback == SameTypeCallback<kCos>) return prims::Cos_32f_A24;
  // Null means that no kernel is offered, which is the answer for tan, sinh and the others.
  return nullptr;
}

void RegisterTrigWords(TKalExpression& E) {
  E.AddFunction("sin", SameTypeCallback<kSin>, 1, "sin(x): sine of 'x'");
  E.AddFunction("cos", SameTypeCallback<kCos>, 1, "cos(x): cosine of 'x'");
  E.AddFunction("tan", SameTypeCallback<kTan>, 1, "tan(x): tangens of 'x'");
  E.AddFunction("arcsin", SameTypeCallback<kArcSin>, 1, "arcsin(x): inverse sine of 'x'");
  E.AddFunction("arccos", SameTypeCallback<kArcCos>, 1, "arccos(x): inverse cosine of 'x'");
  E.AddFunction("arctan2", [](N n) { BinaryRealScalar(n, kArcTan2); }, 2, "arctan(x,y): tangens defined as 'x'/'y'");
  E.AddFunction("sinh", SameTypeCallback<kSinh>, 1, "sinh(x): hyperbolic sine of 'x'");
  E.AddFunction("cosh", SameTypeCallback<kCosh>, 1, "cosh(x): hyperbolic cosine of 'x'");
  E.AddFunction("tanh", SameTypeCallback<kTanh>, 1, "tanh(x): hyperbolic tangens of 'x'");
  E.AddFunction("arcsinh", SameTypeCallback<kArcSinh>, 1, "arcsinh(x): inverse hyperbolic sine of 'x'");
  E.AddFunction("arccosh", SameTypeCallback<kArcCosh>, 1, "arccosh(x): inverse hyperbolic cosine of 'x'");
  E.AddFunction("arctanh", SameTypeCallback<kArcTanh>, 1, "arctanh(x): inverse hyperbolic tangens of 'x'");
  // UnarySameType picks the body of kScale by the operand's type. Factor and message are bound at
  // compile time, so the lambda captures nothing and converts to a plain function pointer.
  E.AddFunction("degtorad", [](N n) { UnarySameType(n, kScale<kPi180, kDegMessage>); }, 1,
                "degtorad(x): converts 'x' degrees to radian");
  E.AddFunction("radtodeg", [](N n) { UnarySameType(n, kScale<kInvPi180, kRadMessage>); }, 1,
                "radtodeg(x): converts 'x' radian to degrees");
  E.AddFunction("sec", SameTypeCallback<kSec>, 1, "sec(x): secant of 'x'");
  E.AddFunction("sech", SameTypeCallback<kSech>, 1, "sech(x): hyperbolic secant of 'x'");
  E.AddFunction("arcsec", SameTypeCallback<kArcSec>, 1, "arcsec(x): inverse secant of 'x'");
  E.AddFunction("arcsech", SameTypeCallback<kArcSech>, 1, "arcsech(x): inverse hyperbolic secant of 'x'");
  E.AddFunction("csc", SameTypeCallback<kCsc>, 1, "csc(x): cosecant of 'x'");
  E.AddFunction("csch", SameTypeCallback<kCsch>, 1, "csch(x): hyperbolic cosecant of 'x'");
  E.AddFunction("arccsc", SameTypeCallback<kArcCsc>, 1, "arccsc(x): inverse cosecant of 'x'");
  E.AddFunction("arccsch", SameTypeCallback<kArcCsch>, 1, "arccsch(x): inverse hyperbolic cosecant of 'x'");
  E.AddFunction("cot", SameTypeCallback<kCot>, 1, "cot(x): cotangens of 'x'");
  E.AddFunction("coth", SameTypeCallback<kCoth>, 1, "coth(x): hyperbolic cotangens of 'x'");
  E.AddFunction("arccot", SameTypeCallback<kArcCot>, 1, "arccot(x): inverse cotangens of 'x'");
  E.AddFunction("arccoth", SameTypeCallback<kArcCoth>, 1, "arccoth(x): inverse hyperbolic cotangens of 'x'");
}

}  // namespace kalvo
