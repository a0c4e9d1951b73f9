// Helpers of the expression-language tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "expr/ExprEvaluator.h"
#include "expr/ExprOperators.h"

namespace kalvo::testing {

/// "<class>: <message>" of the kalvo::Exception f raises, or "no exception".
inline std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EKalParseError& e) {
    return "EKalParseError: " + e.Message();
  } catch (const EKalvoRangeError& e) {
    return "EKalvoRangeError: " + e.Message();
  } catch (const EKalvoException& e) {
    return "EKalvoException: " + e.Message();
  } catch (const Exception& e) {
    return std::string(typeid(e) == typeid(Exception) ? "Exception" : "other") + ": " + e.Message();
  }
  return "no exception";
}

/// An expression text and what it is expected to give (an error as ErrorOf writes it, a chain).
struct TTextCase {
  const char* Text;
  const char* Expected;
};

/// Compiles each text as the only statement of E and expects its evaluation to raise the error,
/// twice: a raising body stays the node's callback.
inline void ExpectEvaluationErrors(TKalExpression& E, std::initializer_list<TTextCase> Cases) {
  for (const TTextCase& c : Cases) {
    E.ClearExpressions();
    E.AddExpression(c.Text);
    for (int run = 0; run < 2; ++run) EXPECT_EQ(ErrorOf([&] { E.Evaluate(); }), c.Expected) << c.Text;
  }
}

inline std::vector<float> ValuesOf(const TKalvo& v) { return {v.Values(), v.Values() + v.Length()}; }

inline std::vector<float> CplxValuesOf(const TKalvo& v) {
  return {v.Values(), v.Values() + 2 * v.Length()};
}

/// A real vector of the given values.
inline void SetValues(TVec& v, std::initializer_list<float> values) { v.SetIt(false, values); }

/// A test word callback: the double 2·x + 1 of a double operand (so that calls are visible).
inline void TestFunctionCallback(TExprRec* Node) {
  Node->Result.InitDouble();
  Node->Result.DoubleValue = Node->ArgCount > 0 ? 2 * Node->Args[0]->DoubleValue + 1 : -1;
}

/// A test varying function that reads none of its operands: the double 42.
inline void TestVaryingCallback(TExprRec* Node) {
  Node->Result.InitDouble();
  Node->Result.DoubleValue = 42;
}

}  // namespace kalvo::testing
