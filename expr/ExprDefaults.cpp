// The vocabulary every expression object starts with. Each family of built-ins registers its
// rows here, in the order of the help table.
#include <limits>

#include "expr/ExprElementFamilies.h"
#include "expr/ExprFamilies.h"
#include "expr/ExprOperators.h"
#include "expr/KalExpression.h"
#include "expr/indexing/ExprIndexing.h"

namespace kalvo {

// Fills the expression object with its starting words: brackets and comma, then constants,
// functions and operators. Groups defined elsewhere add their rows through the Register calls,
// which receive this object, so moving a call also moves its rows in the help table.
void TKalExpression::RegisterDefaults() {
  AddWord(new TExprLeftBracket);
  AddWord(new TExprRightBracket);
  AddWord(new TExprComma);

  AddDoubleConstant("pi", "Pi", kalvo::pi);
  AddDoubleConstant("ln2", "Ln(2)", kalvo::ln2);
  AddDoubleConstant("ln10", "Ln(10)", kalvo::ln10);
  AddDoubleConstant("lnpi", "Ln(Pi)", kalvo::lnpi);
  // Multiplying a natural logarithm by this gives the base 2 logarithm: Ln(8) * invln2 = 3. The
  // next constant does the same for base 10.
  AddDoubleConstant("invln2", "1/Ln(2)", kalvo::invln2);
  AddDoubleConstant("invln10", "1/Ln(10)", kalvo::invln10);
  AddDoubleConstant("twopi", "2*Pi", kalvo::twopi);
  AddDoubleConstant("invtwopi", "1/(2*Pi)", kalvo::invtwopi);
  AddDoubleConstant("pidiv2", "Pi/2", kalvo::pidiv2);
  AddDoubleConstant("sqrtpi", "Sqrt(Pi)", kalvo::sqrtpi);
  AddDoubleConstant("sqrt2pi", "Sqrt(2*Pi", kalvo::sqrt2pi);
  AddDoubleConstant("invsqrt2pi", "1/Sqrt(2*Pi)", kalvo::invsqrt2pi);
  AddDoubleConstant("lnsqrt2pi", "Ln(Sqrt(2*Pi))", kalvo::lnsqrt2pi);
  // Mathematically the same value as lnsqrt2pi, since Ln(Sqrt(y)) = Ln(y)/2; both are about
  // 0.9189.
  AddDoubleConstant("ln2pidiv2", "Ln(2*Pi)/2", kalvo::ln2pidiv2);
  AddDoubleConstant("sqrt2", "Sqrt(2)", kalvo::sqrt2);
  AddDoubleConstant("sqrt2div2", "Sqrt(2)/2", kalvo::sqrt2div2);
  AddDoubleConstant("gold", "Golden Mean = (1 + Sqrt(5))/2", kalvo::gold);
  // About 0.381966, that is 2 - 1.618034.
  AddDoubleConstant("cgold", "2 - GOLD", kalvo::cgold);
  // Turns degrees into radians, 180 * pi180 = Pi; invpi180 goes the other way.
  AddDoubleConstant("pi180", "Pi/180", kalvo::pi180);
  AddDoubleConstant("invpi180", "180/Pi", kalvo::invpi180);
  // The default NaN of the floating-point unit carries the sign bit.
  AddDoubleConstant("nan", "NAN", -std::numeric_limits<double>::quiet_NaN());
  AddDoubleConstant("inf", "INF", kalvo::inf);
  // Complex constants take the value before the help text, the reverse of AddDoubleConstant.
  AddComplexConstant("cnan", kalvo::cnan, "complex NAN");
  AddComplexConstant("cinf", kalvo::cinf, "complex INF");
  AddComplexConstant("i", CplxI, "0+i");

  RegisterLogic(*this);
  RegisterElementwise(*this);
  RegisterStatistics(*this);
  RegisterShape(*this);
  // The name is registered twice and the operand count separates the forms: 2 for a vector, 3 for
  // a matrix. The assign rows below do the same with 3 and 4.
  AddFunction("select", SelectCallback, 2, "select(vector, range): returns a view of vector from [Index1,...,Index2]");
  AddFunction("select", SubmatrixCallback, 3,
              "select(matrix, range1,range2): returns a copy of submatrix defined with upper left and lower right edge.");
  AddFunction("assign", AssignRangeCallback, 3, "assign(Dst, Range, Src): assign Src to Dst(Range)");
  AddFunction("assign", AssignMatrixCallback, 4, "assign(Dst, Range1, Range2, Src): assign Src to Dst(Range1, Range2)");
  RegisterComparisons(*this);

  // The @ keeps the one-operand forms apart from the two-operand "-" and "+" registered further
  // down.
  AddOperator("-@", NegateCallback, 1, 10, "-x: minus operator");
  AddOperator("+@", PlusCallback, 1, 10, "+x: plus operator");
  AddOperator("*", MulCallback, 2, 30, "x*y: multiplication operator");
  AddOperator("/", DivCallback, 2, 30, "x/y: division operator");
  AddOperator("+", AddCallback, 2, 40, "x+y: addition operator");
  AddOperator("-", SubCallback, 2, 40, "x-y: subtraction operator");
  AddOperator("=", AssignCallback, 2, 200, "x = y: assignment operator");
  AddOperator(":", ColonCallback, 2, 30, ": : value range operator");
  RegisterExpLogWords(*this);
  RegisterTrigWords(*this);
  RegisterComplexWords(*this);
  RegisterIntegerWords(*this);
  RegisterElementOperators(*this);

  // Stays last so that floating-point exception flags raised during any registration step above
  // are cleared before the object is used.
  ClearFPUExceptions();
}

}  // namespace kalvo
