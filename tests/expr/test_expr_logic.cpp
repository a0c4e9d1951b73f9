// Comparisons, logical operators and if: results as numbers 1 and 0, NaN rules, element pairing
// of vectors and matrices, and their messages.
#include <cmath>

#include "BuiltinsFixture.h"

namespace kalvo::testing {
namespace {

// Each text is evaluated over the fixture's variables, and its printed result or error is compared
// with the expected one. Errors of variable operands arise in evaluation and those of folded
// constants already in compiling, so they have separate tables. The last test leaves the tables
// and runs one expression twice with a changed variable.
TEST_F(BuiltinsTest, ComparisonsOfScalars) {
  ExpectShown({
      {"3 > 2", "1"}, {"2 > 3", "0"}, {"2 >= 2", "1"}, {"2 == 2", "1"}, {"2 <> 2", "0"}, {"2 <= 1", "0"},
      {"1 < 2", "1"},
      // NaN counts as both below and equal.
      {"nan > 1", "0"}, {"nan >= 1", "0"}, {"nan <> 1", "0"}, {"nan < 1", "1"}, {"nan <= 1", "1"},
      {"nan == 1", "1"}, {"nan == nan", "1"}, {"1 > nan", "0"},
      // Complex values take the order by magnitude; the result is still a double.
      {"1+i > 1", "1"}, {"2 > 1+i", "1"}, {"1 > 1+i", "0"}, {"i == i", "1"}, {"i <> 2*i", "1"},
      {"cnan == cnan", "1"},
      // Compared exactly in double precision: 0.1 is not the single 0.1 of a vector element.
      {"0.1 == 0.1", "1"},
  });
}

// A vector pairs with a matrix of equal length on either side, and the result takes the matrix
// shape. One complex operand makes the real side count by magnitude too: with v = [1 -5 3], v >
// 2*i gives [0 1 1] because 5 > 2.
TEST_F(BuiltinsTest, ComparisonsByElement) {
  ExpectShown({
      {"v > 0", "v[1 0 1]"},
      {"0 < v", "v[1 0 1]"},
      {"v >= 3", "v[0 0 1]"},
      {"v == w", "v[0 0 0]"},
      {"v > w", "v[1 0 1]"},
      {"u > m", "m2x3[0 0 0 0 0 0]"},
      {"m >= u", "m2x3[1 1 1 1 1 1]"},
      {"m > 2.5", "m2x3[0 0 1 1 1 1]"},
      {"v > 2*i", "v[0 1 1]"},
      {"cv == cv", "v[1 1]"},
      {"m < m", "m2x3[0 0 0 0 0 0]"},
  });
}

// Two matrices need equal shapes, not just equal element counts: m is 2x3 and mt is 3x2, six
// elements each, and m == mt still fails.
TEST_F(BuiltinsTest, ComparisonSizeMessages) {
  ExpectEvaluationErrors(e, {
      {"v > s", "EKalParseError: gt: Arguments have differ length"},
      {"u > q", "EKalParseError: gt: Arguments have differ length"},
      {"q < v", "EKalParseError: lt: Arguments have differ length"},
      {"m == mt", "EKalParseError: eq: Arguments have differ dimentions"},
      {"m <> mt", "EKalParseError: ne: Arguments have differ dimentions"},
      {"m >= q", "EKalParseError: ge: Arguments have differ dimentions"},
      {"s <= v", "EKalParseError: le: Arguments have differ length"},
      {"undefinedname > 1", "EKalParseError: Unrecognized function or undefined variable!"},
  });
}

// A number is true when it is greater than 0, so negatives and NaN are false: -1 or 0 gives 0. The
// if function returns the chosen value whole, so its branches may differ in length or shape, but
// not in value type.
TEST_F(BuiltinsTest, LogicalOperators) {
  ExpectShown({
      {"1 and 2", "1"}, {"1 and 0", "0"}, {"-1 or 0", "0"}, {"1 xor 1", "0"}, {"1 xor 0", "1"},
      {"nan or 1", "1"}, {"nan and 1", "0"},
      {"(v > 0) and (w >= 0)", "v[1 0 0]"},
      {"v or 0", "v[1 0 1]"},
      {"0 xor w", "v[1 0 0]"},
      {"u and m", "m2x3[1 1 1 1 1 1]"},
      {"m xor (m > 3)", "m2x3[1 1 1 0 0 0]"},
      {"not 0", "1"}, {"not 5", "0"}, {"not (-3)", "1"}, {"not nan", "1"},
      {"not v", "v[0 1 0]"},
      {"not (1 > 2) and 1", "1"},
      {"if(1, 2, 3)", "2"}, {"if(0, 2, 3)", "3"}, {"if(-1, 2, 3)", "3"}, {"if(nan, 2, 3)", "3"},
      {"if(2 > 1, i, 2*i)", "(0,1)"},
      {"if(1, v, s)", "v[1 -5 3]"},
      {"if(0, v, s)", "v[1 2]"},
      {"if(0, m, mt)", "m3x2[1 2 3 4 5 6]"},
  });
}

// Negating a matrix takes small positive elements as false: 0.00005 gives 1 and 0.5 gives 0, so
// the limit lies between them. Vectors and scalars count the same 0.00005 as true.
TEST_F(BuiltinsTest, NotOfMatrixUsesThreshold) {
  e.DefineMatrix("small").Matrix->SetIt(1, 3, false, {0.00005f, 0.5f, NAN});
  e.DefineVector("smallv").GetVector()->SetIt(false, {0.00005f, 0.5f});
  ExpectShown({{"not small", "m1x3[1 0 1]"}, {"not smallv", "v[0 0]"}, {"not 0.00005", "0"}});
}

// The branches of if must match in type even when the condition settles the choice: if(1, 2, v)
// fails although 2 would be chosen.
TEST_F(BuiltinsTest, LogicMessages) {
  ExpectEvaluationErrors(e, {
      {"(v > 0) and (s > 0)", "EKalParseError: And: Arguments have differ length"},
      {"m or mt", "EKalParseError: Or: Arguments have differ dimensions"},
      {"1 and cv", "EKalParseError: And: The function does not accept complex values"},
      {"cv xor cv", "EKalParseError: Xor: The function does not accept complex values"},
      // Lengths are checked before complexity.
      {"cv xor v", "EKalParseError: Xor: Arguments have differ length"},
      {"not cv", "EKalParseError: Not: The function does not accept complex values"},
      {"not cm", "EKalParseError: Not: The function does not accept complex values"},
      {"if(1, 2, v)", "EKalParseError: If: The second and the third argument have differ value types"},
      {"if(v, 2, 3)", "EKalParseError: If: The first argument can not be vector or matrix"},
  });
}

// Constant operands are folded: their errors come from compiling.
TEST_F(BuiltinsTest, FoldedOperandMessages) {
  ExpectShown({
      {"'a' > 1", "EKalParseError: Unsupported value types: > ( string, double )"},
      {"1 and i", "EKalParseError: And: The function does not accept complex values"},
      {"not i", "EKalParseError: Not: The function does not accept complex values"},
      {"if(1, 2, v)", "EKalParseError: If: The second and the third argument have differ value types"},
      {"if(i, 2, 3)", "EKalParseError: If: The first argument can not be vector or matrix"},
      {"if(1, 'a', 'b')", "EKalParseError: Unsupported value types: if ( string )"},
  });
}

TEST_F(BuiltinsTest, IfFollowsItsConditionBetweenEvaluations) {
  // The reference stays tied to the variable, so a later write to DoubleValue reaches the
  // expression without a new definition.
  TValueRec& c = e.DefineDouble("c");
  e.ClearExpressions();
  e.AddExpression("if(c, v, s)");
  c.DoubleValue = 1;
  EXPECT_EQ(ShowValue(e.Evaluate()), "v[1 -5 3]");
  // The second result must shrink from three elements to two, so a branch or length kept from the
  // first run would show here.
  c.DoubleValue = 0;
  EXPECT_EQ(ShowValue(e.Evaluate()), "v[1 2]");
}

}  // namespace
}  // namespace kalvo::testing
