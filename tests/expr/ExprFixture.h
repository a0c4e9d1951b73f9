// An expression object with test words for the families registered elsewhere (powers, "not",
// a few functions), so that the compiler's rules about them can be checked here.
#pragma once

#include <cmath>

#include "ExprTestUtil.h"

namespace kalvo::testing {

/// Operand I as a double; 0 where the node has no such operand (an operator written alone).
inline double ArgOr0(const TExprRec* Node, int I) {
  return I < Node->ArgCount && Node->Args[static_cast<size_t>(I)] ? Node->Args[static_cast<size_t>(I)]->DoubleValue : 0;
}

inline void TestPower(TExprRec* Node) {
  Node->Result.InitDouble();
  Node->Result.DoubleValue = std::pow(ArgOr0(Node, 0), ArgOr0(Node, 1));
}

/// Integer power: the exponent rounds to the nearest integer, halves to even.
inline void TestIntPower(TExprRec* Node) {
  Node->Result.InitDouble();
  Node->Result.DoubleValue = std::pow(ArgOr0(Node, 0), std::nearbyint(ArgOr0(Node, 1)));
}

inline void TestNot(TExprRec* Node) {
  Node->Result.InitDouble();
  Node->Result.DoubleValue = ArgOr0(Node, 0) > 0 ? 0 : 1;
}

inline void TestSin(TExprRec* Node) {
  Node->Result.InitDouble();
  Node->Result.DoubleValue = std::sin(static_cast<float>(ArgOr0(Node, 0)));
}

class ExprTest : public ::testing::Test {
protected:
  void SetUp() override {
    e.AddOperator("^", TestPower, 2, 20, "x^y: power operator");
    e.AddOperator("^@", TestIntPower, 2, 20, "x^y: power");
    e.AddOperator("not", TestNot, 1, 60, "not x: logical 'not' operator");
    e.AddOperator("*.", MulCallback, 2, 30, "x*.y or x.*y: multiplication by element operator");
    e.AddFunction("sin", TestSin, 1, "sin(x): sine of 'x'");
    e.AddFunction("max", TestFunctionCallback, 2, "max(a,b)");
    e.AddFunction("max", TestFunctionCallback, 1, "max(x)");
    e.AddFunction("f", TestFunctionCallback, 3, "f(a,b,c)");
    e.AddFunction("select", TestFunctionCallback, 2, "select(vector, range)");
    e.AddFunction("assign", TestFunctionCallback, 3, "assign(Dst, Range, Src)");
    e.AddVaryingFunction("randg", TestVaryingCallback, 2, "randg()");
    e.AddVaryingFunction("rnd", TestVaryingCallback, 0, "rnd()");
  }

  /// Compiles Text as the only statement and evaluates it.
  TValueRec& Eval(const std::string& Text) {
    e.ClearExpressions();
    e.AddExpression(Text);
    return e.Evaluate();
  }
  double EvalDouble(const std::string& Text) {
    TValueRec& v = Eval(Text);
    EXPECT_EQ(v.ValueType, vtDouble) << Text;
    return v.DoubleValue;
  }
  /// Names of the words of the compiled chain of statement 0, in evaluation order.
  std::string Chain() {
    std::string s;
    for (TExprRec* n = e.Expressions(0).Compiled; n; n = n->Next) s += (s.empty() ? "" : " ") + n->Word->Name;
    return s;
  }

  TKalExpression e;
};

}  // namespace kalvo::testing
