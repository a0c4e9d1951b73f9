// An expression object with the default vocabulary and a few variables, and a compact text of
// results, so that built-in words can be checked as tables of expression texts.
#pragma once

#include <cmath>
#include <cstdio>

#include "ExprTestUtil.h"
#include "expr/ExprElementFamilies.h"

namespace kalvo::testing {

/// "1" for a double, "(re,im)" for a complex, "v[...]" or "m<r>x<c>[...]" for a vector or
/// matrix (values in storage order, complex ones as pairs).
inline std::string ShowValue(TValueRec& V) {
  const auto num = [](double x) {
    if (std::isnan(x)) return std::string("nan");
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", x);
    return std::string(b);
  };
  const auto cplx = [&](const TCplx& c) { return "(" + num(c.Re) + "," + num(c.Im) + ")"; };
  const auto elements = [&](const TKalvo& x) {
    std::string s = "[";
    for (int32_t i = 0; i < x.Length(); ++i)
      s += (i ? " " : "") + (x.Complex() ? cplx(x.CValues()[i]) : num(x.Values()[i]));
    return s + "]";
  };
  switch (V.ValueType) {
    case vtDouble: return num(V.DoubleValue);
    case vtComplex: return cplx(V.ComplexValue);
    case vtVector: return "v" + elements(*V.GetVector());
    case vtMatrix:
      return "m" + std::to_string(V.Matrix->Rows()) + "x" + std::to_string(V.Matrix->Cols()) + elements(*V.Matrix);
    default: return "type " + std::to_string(V.ValueType);
  }
}

class BuiltinsTest : public ::testing::Test {
protected:
  void SetUp() override {
    e.DefineVector("v").GetVector()->SetIt(false, {1, -5, 3});
    e.DefineVector("w").GetVector()->SetIt(false, {0.5f, 0, -2});
    e.DefineVector("u").GetVector()->SetIt(false, {1, 2, 3, 4, 5, 6});
    e.DefineVector("s").GetVector()->SetIt(false, {1, 2});
    e.DefineVector("cv").GetVector()->SetIt({TCplx{1, 2}, TCplx{-3, 0.5f}});
    e.DefineMatrix("m").Matrix->SetIt(2, 3, false, {1, 2, 3, 4, 5, 6});
    e.DefineMatrix("mt").Matrix->SetIt(3, 2, false, {1, 2, 3, 4, 5, 6});
    e.DefineMatrix("q").Matrix->SetIt(3, 3, false, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    e.DefineMatrix("cm").Matrix->SetIt(2, 2, true, {1, 2, 3, 4, 5, 6, 7, 8});
  }

  /// The result of Text as ShowValue writes it, or the error as ErrorOf writes it. The text is
  /// evaluated twice and both runs must agree (the second runs the stored body).
  std::string Show(const std::string& Text) {
    std::string first;
    const std::string error = ErrorOf([&] {
      e.ClearExpressions();
      e.AddExpression(Text);
      first = ShowValue(e.Evaluate());
    });
    if (error != "no exception") return error;
    const std::string second = ShowValue(e.Evaluate());
    EXPECT_EQ(first, second) << Text << " (second evaluation)";
    return first;
  }

  void ExpectShown(std::initializer_list<TTextCase> Cases) {
    for (const TTextCase& c : Cases) EXPECT_EQ(Show(c.Text), c.Expected) << c.Text;
  }

  TKalExpression e;
};

}  // namespace kalvo::testing
