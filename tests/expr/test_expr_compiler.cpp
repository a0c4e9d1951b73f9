// The compiler: precedence and grouping, sign and negation folding, the integer power, constant
// folding in single precision, indexed variables, literals and every syntax message.
#include <sstream>

#include "ExprFixture.h"

namespace kalvo::testing {
namespace {

class ExprCompiler : public ExprTest {
protected:
  void SetUp() override {
    ExprTest::SetUp();
    e.DefineDouble("x").DoubleValue = 3;
    e.DefineDouble("one").DoubleValue = 1;
    e.DefineDouble("a").DoubleValue = 10;
    e.DefineDouble("b").DoubleValue = 3;
    e.DefineDouble("c").DoubleValue = 2;
    e.DefineDouble("y").DoubleValue = 5;
  }
};

TEST_F(ExprCompiler, PrecedenceGroupingAndSigns) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1 + 2 * 3", 7},
      {"(1 + 2) * 3", 9},
      {"((1 + 2)) * (3)", 9},
      {"a - b - c", 5},
      {"a / c / 5", 1},
      {"2^3^2", 64},            // equal precedence groups to the left
      {"-x^2", 9},              // a prefix operator takes its operand up to a weaker operator
      {"-x*2", -6},
      {"2*-x", -6},
      {"1 - -2", 3},
      {"--x", 3},
      {"---x", -3},
      {"+-+x", -3},
      {"2^-1", 0.5},
      {"not not a", 10},
      {"not a", 0},
      {"x - 1 + 2", 4},
      {"a*-(b - c)", -10},
      {"1e3", 1000},
      {"2.5e-1 * 4", 1},
      {"$ff", 255},
      {"$10 + 1", 17},
      {"SIN(PI) - sin(pi)", 0},
      {"X + One", 4},
      {"max(a, b) + max(b)", 21 + 7},
      {"f(1, 2, 3)", 3},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(EvalDouble(c.text), c.value) << c.text;
}

TEST_F(ExprCompiler, ColonBindsLikeAProduct) {
  // ":" has precedence 30, so 0:4-1 is (0:4)-1 and the range is a vector operand.
  EXPECT_EQ(ValuesOf(*Eval("0:4-1").GetVector()), (std::vector<float>{-1, 0, 1, 2, 3}));
  EXPECT_EQ(ValuesOf(*Eval("0:(4-1)").GetVector()), (std::vector<float>{0, 1, 2, 3}));
  EXPECT_EQ(ValuesOf(*Eval("8:-3:0").GetVector()), (std::vector<float>{8, 5, 2}));
  EXPECT_EQ(ValuesOf(*Eval("(1:2):9").GetVector()), (std::vector<float>{1, 3, 5, 7, 9}));
  EXPECT_EQ(ValuesOf(*Eval("1:(2:9)").GetVector()), (std::vector<float>{1, 3, 5, 7, 9}));
  EXPECT_EQ(ValuesOf(*Eval("-3:-1").GetVector()), (std::vector<float>{-3, -2}));
  EXPECT_EQ(Eval("0:0.1:1").GetVector()->Length(), 10);
  // A range of three values contributes its first two.
  EXPECT_EQ(Eval("((1:2):9):20").GetVector()->Length(), 10);
  EXPECT_EQ(ErrorOf([&] { Eval("(1:2):(3:4)"); }), "EKalParseError: Colon operator can only be paired twice i:j:k");
  EXPECT_EQ(ErrorOf([&] { Eval("i:3"); }), "EKalParseError: Colon operator: indices must be integer!");
}

TEST_F(ExprCompiler, IntegerPowerFollowsExponentsWrittenWithoutAPoint) {
  const TTextCase cases[] = {
      {"x^2", "^@"},
      {"x^2.5", "^"},
      {"x^2.0", "^"},
      {"x^y", "^"},
      {"x^pi", "^@"},   // a named constant's name has no point
      {"x^1e1", "^@"},  // nor has an exponent literal
      {"x^-y", "-@ ^"},
      {"x^'2'", "^@"},
  };
  for (const TTextCase& c : cases) {
    e.ClearExpressions();
    e.AddExpression(c.Text);
    EXPECT_EQ(Chain(), c.Expected) << c.Text;
  }
  EXPECT_DOUBLE_EQ(EvalDouble("x^pi"), 27);  // pi rounds to 3 in the integer power
  EXPECT_DOUBLE_EQ(EvalDouble("x^2.5"), std::pow(3.0, 2.5));
}

TEST_F(ExprCompiler, FoldingNarrowsToSinglePrecision) {
  EXPECT_EQ(EvalDouble("1/3"), 0.3333333432674408);
  EXPECT_EQ(Chain(), "");  // one constant node
  EXPECT_EQ(EvalDouble("one/3"), 1.0 / 3);
  EXPECT_EQ(Chain(), "/");
  EXPECT_EQ(EvalDouble("2*pi+1"), static_cast<double>(static_cast<float>(2 * double(3.14159265f) + 1)));
  EXPECT_EQ(Chain(), "");
  Eval("sin(x)*2*pi");
  EXPECT_EQ(Chain(), "sin * *");  // 2*pi is no subtree of (sin(x)*2)*pi
  Eval("x*(2*pi)");
  EXPECT_EQ(Chain(), "*");
  EXPECT_EQ(EvalDouble("randg*2"), 84);
  EXPECT_EQ(Chain(), "randg *");  // varying functions are never folded

  const TValueRec& c = Eval("2*i");
  EXPECT_EQ(c.ValueType, vtComplex);
  EXPECT_EQ(c.ComplexValue.Im, 2);
  EXPECT_EQ(Chain(), "");
  // A folded range stays unexpanded until it is read as a vector.
  e.ClearExpressions();
  e.AddExpression("1:3");
  ASSERT_EQ(e.Literals().Count(), 3);
  EXPECT_TRUE(e.Literals().Items(2)->Value->RangePending);
  EXPECT_EQ(ValuesOf(*e.EvaluateVector()), (std::vector<float>{1, 2, 3}));
}

TEST_F(ExprCompiler, LiteralsAndTheirValues) {
  const TValueRec& z = Eval("2.5i");
  EXPECT_EQ(z.ValueType, vtComplex);
  EXPECT_EQ(z.ComplexValue.Re, 0);
  EXPECT_EQ(z.ComplexValue.Im, 2.5);
  // The imaginary part 0 makes the literal 0i a double.
  EXPECT_EQ(Eval("0i").ValueType, vtDouble);
  e.ClearExpressions();
  e.AddExpression("x + 'abc' + \"Def\"");
  ASSERT_EQ(e.Literals().Count(), 2);
  EXPECT_EQ(e.Literals().Items(0)->Name, "'abc'");
  EXPECT_EQ(e.Literals().Items(0)->Value->StringValue, "abc");
  EXPECT_EQ(e.Literals().Items(1)->Value->StringValue, "def");  // the language lower-cases all text
  // A folded constant part is computed when the text is compiled, and so are its errors.
  EXPECT_EQ(ErrorOf([&] { e.AddExpression("'abc' + 1"); }), "EKalParseError: Unsupported value types: + ( string, double )");
  // $zz is no number: it names a variable.
  e.ClearExpressions();
  e.AddExpression("$zz + 1");
  ASSERT_NE(e.FindWord("$zz"), nullptr);
  EXPECT_EQ(e.FindWord("$zz")->Kind, ewVariable);
}

TEST_F(ExprCompiler, IndexedVariablesBecomeSelectAndAssign) {
  e.DefineVector("v");
  e.DefineVector("w");
  e.DefineVector("z");
  const TTextCase cases[] = {
      {"v(2:4) = 0", "assign"},
      {"z = v(3)", "select ="},
      {"v(:)", "select"},
      {"v (1) + w(2)", "select select +"},
      {"x.*y", "*."},
      {"x.*-y", "-@ *."},
  };
  for (const TTextCase& c : cases) {
    e.ClearExpressions();
    e.AddExpression(c.Text);
    EXPECT_EQ(Chain(), c.Expected) << c.Text;
  }
  // v(:) selects the whole dimension: the range 0:-1, folded and unexpanded.
  e.ClearExpressions();
  e.AddExpression("v(:)");
  const TExprRec& sel = *e.Expressions(0).Compiled;
  ASSERT_EQ(sel.ArgCount, 2);
  EXPECT_EQ(sel.Args[0], e.FindWord("v")->Value.get());
  EXPECT_TRUE(sel.Args[1]->RangePending);
  EXPECT_EQ(ValuesOf(*sel.Args[1]->Vector), (std::vector<float>{0, -1}));
}

TEST_F(ExprCompiler, SyntaxErrorsAreReportedVerbatim) {
  e.DefineVector("v");
  const TTextCase cases[] = {
      {"  ", "EKalParseError: Expression is empty"},
      {"(a+b", "EKalParseError: Unequal brackets"},
      {"x y", "EKalParseError: x two space limited variables/constants"},
      {"2 3", "EKalParseError:  two space limited variables/constants"},
      {"sin()", "EKalParseError: Empty brackets ()"},
      {"(a)(b)", "EKalParseError: Missing operand between )("},
      {"(a) b", "EKalParseError: Missing operand between ) and constant/variable"},
      {"2 (b)", "EKalParseError: Missing operand between constant/variable and ("},
      {"v(1) + w(2) = 0", "EKalParseError: w is an unknown function"},
      {"a , b", "EKalParseError: Syntax error in expression "},
      {"a *", "EKalParseError: Syntax error: function or operand has too few arguments"},
      {"sin x", "EKalParseError: No \"sin\" overload accepts 0 arguments!  "},
      {"sin(1,2)", "EKalParseError: No \"sin\" overload accepts 2 arguments!  "},
      {"1 + sin", "EKalParseError: No \"sin\" overload accepts 0 arguments!  "},
      {"max(a, b, c)", "EKalParseError: No \"max\" overload accepts 3 arguments!  "},
      {"f(1,2,3,4,5,6,7,8,9)", "EKalParseError: TExprFunction.SetNFuncArg: Too many arguments: f"},
      {"rnd(1)", "EKalParseError: Syntax error in expression "},
      // Empty arguments fail in an orderly way.
      {"f(a,,b)", "EKalParseError: Syntax error in expression "},
      {"f(a,b,)", "EKalParseError: Syntax error in expression "},
      // A prefix operator cannot take a sign after it, so "not -3" does not compile.
      {"not -3", "EKalParseError: Syntax error: function or operand has too few arguments"},
      // The element-wise division has no rewrite of its own: "./" leaves a lone point.
      {"x./y", "other: '.' is not a valid floating point value"},
      // Operands the tree would drop are refused.
      {"sin(x) sin(x)", "EKalParseError: Syntax error in expression "},
      {"a not b", "EKalParseError: Syntax error in expression "},
      {"randg 1", "EKalParseError: Syntax error in expression "},
      {"2 sin(0)", "EKalParseError: Syntax error in expression "},
      {"x max(1, 2) + 1", "EKalParseError: Syntax error in expression "},
      // Brackets that do not nest, though as many close as open.
      {"x) + (x", "EKalParseError: Syntax error in expression "},
  };
  for (const TTextCase& c : cases) {
    e.ClearExpressions();
    EXPECT_EQ(ErrorOf([&] { e.AddExpression(c.Text); }), c.Expected) << c.Text;
    EXPECT_EQ(e.ExpressionCount(), 0);
  }
}

TEST_F(ExprCompiler, FailedCompilationLeavesTheWordTableAsItWas) {
  const int32_t words = e.Words().Count();
  EXPECT_NE(ErrorOf([&] { e.AddExpression("sin x"); }), "no exception");
  // The failed text set sin's argument count to 0; a later sin(1) still compiles.
  EXPECT_DOUBLE_EQ(EvalDouble("sin(1)"), std::sin(1.0f));
  EXPECT_NE(ErrorOf([&] { e.AddExpression("foo bar"); }), "no exception");
  EXPECT_EQ(e.Words().Count(), words);
  EXPECT_EQ(e.FindWord("foo"), nullptr);
  // A text that compiles keeps the variables it mentions.
  e.AddExpression("foo + 1");
  EXPECT_NE(e.FindWord("foo"), nullptr);
  EXPECT_EQ(ErrorOf([&] { e.Evaluate(); }), "EKalParseError: Unrecognized function or undefined variable!");
}

/// Every word of the table as text: name, kind, argument count and value, numbers written exactly.
std::vector<std::string> TableOf(const TKalExpression& E) {
  std::vector<std::string> table;
  for (int32_t k = 0; k < E.Words().Count(); ++k) {
    const TExprWord& w = *E.Words().Items(k);
    std::ostringstream s;
    s << std::hexfloat << w.Name << " " << int(w.Kind) << " " << w.NFuncArg;
    if (const TValueRec* v = w.Value.get()) {
      s << " t" << int(v->ValueType) << " " << v->DoubleValue << " " << v->ComplexValue.Re << " " << v->ComplexValue.Im
        << " " << v->RangePending << " " << v->Vector << " " << v->Matrix;
      if (const TKalvo* x = v->ValueType == vtVector ? static_cast<const TKalvo*>(v->Vector) : v->Matrix)
        for (int32_t i = 0; i < x->Length() * (x->Complex() ? 2 : 1); ++i) s << " " << x->Values()[i];
    }
    table.push_back(s.str());
  }
  return table;
}

TEST_F(ExprCompiler, FailedCompilationLeavesEveryValueAsItWas) {
  // Folding runs the assignment to the constant before the later part fails.
  TVec seven;
  SetValues(seven, {7, 8});
  e.AddWord(new TExprVectorConstant("vc", "", seven));
  e.AddExpression("2*3");
  const std::vector<std::string> table = TableOf(e);
  const int32_t literals = e.Literals().Count();
  for (const char* text : {"(pi = 3) + length(5)", "(i = 2) + length(5)", "(pi = 1:3) + length(5)",
                           "(vc = 3) + length(5)", "(vc = 1:3) + (pi = vc) + length(5)", "(pi = 3) + 'text'",
                           "(pi = 3) + newname + length(5)", "1 + (pi = 3) + sin x"}) {
    EXPECT_NE(ErrorOf([&] { e.AddExpression(text); }), "no exception") << text;
    EXPECT_EQ(TableOf(e), table) << text;
    EXPECT_EQ(e.Literals().Count(), literals) << text;
  }
  EXPECT_FLOAT_EQ(EvalDouble("pi"), static_cast<float>(kalvo::pi));
  EXPECT_EQ(ValuesOf(*Eval("vc * 1").GetVector()), (std::vector<float>{7, 8}));
}

TEST_F(ExprCompiler, LongAndDeepTextsCompile) {
  // Texts made by programs: chains of many terms and brackets or calls nested as deep, each built
  // and folded without recursion. one is 1, so the sums count their terms.
  using TParts = std::initializer_list<std::pair<const char*, int>>;
  auto text = [](TParts Parts) {  // each piece repeated its number of times
    std::string s;
    for (const auto& [piece, times] : Parts)
      for (int k = 0; k < times; ++k) s.append(piece);
    return s;
  };
  constexpr int kTerms = 100'000;
  const struct {
    std::string Text;
    double Value;
    int Nodes;
  } cases[] = {
      {text({{"one", 1}, {"+one", kTerms - 1}}), kTerms, kTerms - 1},
      {text({{"1", 1}, {"+1", 500'000 - 1}}), 500'000, 1},  // a megabyte, folded to one constant
      {text({{"(one+", kTerms - 1}, {"one", 1}, {")", kTerms - 1}}), kTerms, kTerms - 1},
      {text({{"-(", kTerms}, {"one", 1}, {")", kTerms}}), 1, kTerms},
      {text({{"abs(", kTerms}, {"-one", 1}, {")", kTerms}}), 1, kTerms + 1},
      {text({{"max(one, ", kTerms}, {"one", 1}, {")", kTerms}}), 3, kTerms},
      {text({{"v(", kTerms}, {"1", 1}, {")", kTerms}}), 1, kTerms},  // the fixture's select gives 1
  };
  e.DefineVector("v").GetVector()->SetIt(false, {0, 0});
  for (const auto& c : cases) {
    EXPECT_EQ(EvalDouble(c.Text), c.Value) << c.Text.substr(0, 20);
    int nodes = 0;
    for (const TExprRec* n = e.Expressions(0).Compiled; n; n = n->Next) ++nodes;
    EXPECT_EQ(nodes, c.Nodes) << c.Text.substr(0, 20);
  }
  // Refused deep texts free what was built.
  const std::pair<std::string, const char*> refused[] = {
      {text({{"(one+", kTerms}, {"one", 1}, {")", kTerms - 1}}), "EKalParseError: Unequal brackets"},
      {text({{"(one+", kTerms}, {")", kTerms}}), "EKalParseError: Syntax error: function or operand has too few arguments"},
      {text({{"one", 1}, {"+one", kTerms}, {")+(one", 1}}), "EKalParseError: Syntax error in expression "},
      {text({{"-(", kTerms}, {"length(5)", 1}, {")", kTerms}}), "EKalParseError: Unsupported value types: length ( double )"},
  };
  for (const auto& [t, error] : refused) {
    e.ClearExpressions();
    EXPECT_EQ(ErrorOf([&] { e.AddExpression(t); }), error) << t.substr(0, 20);
  }
}

TEST_F(ExprCompiler, VaryingFunctionWithoutBracketsIsAnOperandOnEitherSide) {
  EXPECT_EQ(EvalDouble("randg"), 42);
  EXPECT_EQ(EvalDouble("randg(5, 2)"), 42);
  EXPECT_EQ(EvalDouble("1 + randg"), 43);
  EXPECT_EQ(EvalDouble("randg + 1"), 43);
  EXPECT_EQ(EvalDouble("randg * randg"), 42 * 42);
  EXPECT_EQ(EvalDouble("rnd + 1"), 43);
}

TEST_F(ExprCompiler, AssignmentGroupsToTheLeft) {
  // x = y = 1 is (x = y) = 1: x takes y, the result of that assignment takes 1.
  EXPECT_EQ(EvalDouble("x = y = 1"), 1);
  EXPECT_EQ(e.FindWord("x")->Value->DoubleValue, 5);
}

TEST_F(ExprCompiler, StatementsSplitAtSemicolons) {
  e.SetExpressions("a = 1; b = a + 1;;");
  EXPECT_EQ(e.ExpressionCount(), 2);
  EXPECT_EQ(e.Evaluate().DoubleValue, 2);
  // The first statement that does not compile stops the list; those before it stay.
  EXPECT_NE(ErrorOf([&] { e.SetExpressions("a = 2; (; b"); }), "no exception");
  EXPECT_EQ(e.ExpressionCount(), 1);
  e.SetExpressions(" \r\n ");
  EXPECT_EQ(e.ExpressionCount(), 0);
}

}  // namespace
}  // namespace kalvo::testing
