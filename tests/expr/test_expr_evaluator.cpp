// Named variables, contexts and the evaluator component: loading a context, renaming rules and
// the component stream (round trip, damaged streams).
#include <cmath>
#include <cstring>

#include "ExprTestUtil.h"
#include "platform/rtl/Classes.h"

namespace kalvo::testing {
namespace {

/// Context "a*b" with a = 2 and b = (1, 2, 3), and an undefined c.
void FillContext(TExprContext& c) {
  c.SetExpression("a*b");
  TNamedVariable* a = c.Variables()->Add();
  a->SetVarName("a");
  a->Value()->InitDouble();
  a->Value()->DoubleValue = 2;
  TNamedVariable* b = c.Variables()->Add();
  b->SetVarName("b");
  // The type is set first, since it provides the vector that SetValues fills.
  b->Value()->InitVector();
  SetValues(*b->Value()->Vector, {1, 2, 3});
  // Only named, c stays undefined. The expression does not use it, so evaluation still succeeds.
  c.Variables()->Add()->SetVarName("c");
}

/// From written into Stream and read back into To.
void Reload(TKalFunctionEvaluator& From, TKalFunctionEvaluator& To, TMemoryStream& Stream) {
  From.SaveToStream(Stream);
  // Writing leaves the position at the end of the data; without the rewind, loading would find
  // nothing to read.
  Stream.SetPosition(0);
  To.LoadFromStream(Stream);
}

TEST(ExprEvaluator, LoadContextHoldsCopies) {
  TExprContext context;
  FillContext(context);
  TKalExpression e;
  // A variable that the context lacks, to show that loading replaces the variables instead of
  // adding to them.
  e.DefineVector("stale");
  e.LoadContext(context);
  EXPECT_EQ(e.FindWord("stale"), nullptr);
  EXPECT_EQ(ValuesOf(*e.EvaluateVector()), (std::vector<float>{2, 4, 6}));
  EXPECT_EQ(e.FindWord("c")->Value->ValueType, vtUndefined);
  // The lookup ignores case, so "B" finds b. The change stays in the context until it is loaded
  // again; then the first element becomes 2*100 = 200.
  context.Variables()->FindVariable("B")->Value()->Vector->Values()[0] = 100;
  EXPECT_EQ(ValuesOf(*e.EvaluateVector()), (std::vector<float>{2, 4, 6}));
  e.LoadContext(context);
  EXPECT_EQ(ValuesOf(*e.EvaluateVector()), (std::vector<float>{200, 4, 6}));
}

TEST(ExprEvaluator, VariableNamesAreUniqueWithoutRegardToCase) {
  TVariableCollection vars;
  TNamedVariable* a = vars.Add();
  a->SetVarName("alpha");
  TNamedVariable* b = vars.Add();
  b->SetVarName("beta");
  // The refused rename must leave the old name in place, which the next check confirms.
  EXPECT_EQ(ErrorOf([&] { b->SetVarName("ALPHA"); }),
            "Exception: TNamedVariable.SetVarName: Can't rename variable beta to ALPHA. Variable already exists.");
  EXPECT_EQ(b->VarName(), "beta");
  a->SetVarName("Alpha");  // its own name in another case: nothing changes
  EXPECT_EQ(a->VarName(), "alpha");
  EXPECT_EQ(vars.FindVariable("BETA"), b);
  EXPECT_EQ(vars.FindVariable("gamma"), nullptr);
}

TEST(ExprEvaluator, SetContextCopiesAndLoads) {
  TKalFunctionEvaluator f(nullptr);
  TExprContext context;
  FillContext(context);
  f.SetContext(&context);
  EXPECT_EQ(f.Context()->Expression(), "a*b");
  ASSERT_EQ(f.Context()->Variables()->Count(), 3);
  // Item 1 is b, by order of adding. Different vector addresses show that the evaluator holds a
  // deep copy, so the caller's context may change or go away.
  EXPECT_NE(f.Context()->Variables()->Items(1)->Value()->Vector, context.Variables()->Items(1)->Value()->Vector);
  EXPECT_EQ(ValuesOf(*f.Expression().EvaluateVector()), (std::vector<float>{2, 4, 6}));
}

TEST(ExprEvaluator, StreamsItsContextAndRoundTrips) {
  TKalFunctionEvaluator f(nullptr);
  TExprContext context;
  FillContext(context);
  TNamedVariable* m = context.Variables()->Add();
  m->SetVarName("m");
  m->Value()->InitMatrix();
  // One row of two complex columns takes four floats, so indexes 2 and 3 are the real and
  // imaginary parts of the second element. NaN and infinity check that special values survive the
  // stream.
  m->Value()->Matrix->SetIt(1, 2, true, {1, -1, NAN, INFINITY});
  TNamedVariable* z = context.Variables()->Add();
  z->SetVarName("z");
  z->Value()->InitComplex();
  z->Value()->ComplexValue = {0.5f, -2};
  f.SetContext(&context);
  TMemoryStream stream;
  TKalFunctionEvaluator g(nullptr);
  Reload(f, g, stream);
  const TVariableCollection& vars = *g.Context()->Variables();
  EXPECT_EQ(g.Context()->Expression(), "a*b");
  // Variables come back in the order they were added, the undefined c included, so the checks
  // below go by index.
  ASSERT_EQ(vars.Count(), 5);
  EXPECT_EQ(vars.Items(0)->VarName(), "a");
  EXPECT_EQ(vars.Items(0)->Value()->DoubleValue, 2);
  EXPECT_EQ(ValuesOf(*vars.Items(1)->Value()->Vector), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(vars.Items(2)->Value()->ValueType, vtUndefined);
  const TKal& mm = *vars.Items(3)->Value()->Matrix;
  EXPECT_EQ(mm.Cols(), 2);
  EXPECT_TRUE(std::isnan(mm.Values()[2]));
  EXPECT_EQ(mm.Values()[3], INFINITY);
  EXPECT_EQ(vars.Items(4)->Value()->ComplexValue.Im, -2);
  // Written again, it gives the same bytes.
  TMemoryStream again;
  g.SaveToStream(again);
  // The sizes must agree first, or memcmp could read past the shorter buffer. Comparing bytes also
  // covers the NaN, which would not compare equal as a float.
  ASSERT_EQ(again.Size(), stream.Size());
  EXPECT_EQ(std::memcmp(again.Memory(), stream.Memory(), static_cast<size_t>(stream.Size())), 0);
  // Source and destination are the same context here, so the copy must not clear its source before
  // reading it. The expression then gives 2*(1,2,3).
  g.SetContext(g.Context());
  EXPECT_EQ(ValuesOf(*g.Expression().EvaluateVector()), (std::vector<float>{2, 4, 6}));
}

// Statements with indexed reads and writes come back from the stream with their variables and
// run on the loaded copies; the context keeps its own values.
TEST(ExprEvaluator, StreamedStatementsWithIndexingRun) {
  TKalFunctionEvaluator f(nullptr);
  TExprContext context;
  FillContext(context);
  // Indexes count from zero: b(1:2) is the 2 and 3 of (1,2,3), and b(2) is the last element. Run 1
  // gives 1+4+6 plus 6 = 17, run 2 gives 1+8+12 plus 12 = 33.
  context.SetExpression("b(1:2) = a*b(1:2); sum(b) + b(2)");
  f.SetContext(&context);
  TMemoryStream stream;
  TKalFunctionEvaluator g(nullptr);
  Reload(f, g, stream);
  g.SetContext(g.Context());
  ASSERT_EQ(g.Expression().ExpressionCount(), 2);
  // The second run starts from the b that the first one wrote, since the expression keeps its
  // variables between evaluations.
  for (int run = 0; run < 2; ++run) {
    TValueRec& r = g.Expression().Evaluate();
    ASSERT_EQ(r.ValueType, vtDouble);
    // Run 1 makes b (1, 4, 6), run 2 doubles that again: (1, 8, 12).
    EXPECT_EQ(r.DoubleValue, run == 0 ? 17 : 33);
  }
  EXPECT_EQ(ValuesOf(*g.Context()->Variables()->Items(1)->Value()->Vector), (std::vector<float>{1, 2, 3}));
}

TEST(ExprEvaluator, DamagedStreamLeavesItAsItWas) {
  TKalFunctionEvaluator f(nullptr);
  TExprContext context;
  FillContext(context);
  f.SetContext(&context);
  TMemoryStream stream;
  f.SaveToStream(stream);

  // The evaluator starts with a different expression and variable, so anything taken over from the
  // damaged stream would show.
  TKalFunctionEvaluator g(nullptr);
  TExprContext other;
  other.SetExpression("q + 1");
  other.Variables()->Add()->SetVarName("q");
  g.SetContext(&other);
  // The cuts lose the last bytes, lose half the data, or keep just the first 40 bytes, so reading
  // stops at different depths. The same g serves all three and has to be intact after each
  // failure.
  for (int64_t cut : {stream.Size() - 3, stream.Size() / 2, int64_t{40}}) {
    TMemoryStream damaged;
    damaged.WriteBuffer(stream.Memory(), cut);
    damaged.SetPosition(0);
    // Any exception will do; its type and text depend on where the data ends.
    EXPECT_NE(ErrorOf([&] { g.LoadFromStream(damaged); }), "no exception") << cut;
    EXPECT_EQ(g.Context()->Expression(), "q + 1");
    ASSERT_EQ(g.Context()->Variables()->Count(), 1);
    EXPECT_EQ(g.Context()->Variables()->Items(0)->VarName(), "q");
  }
}

TEST(ExprEvaluator, ClassesAreRegisteredForStreams) {
  // Addresses are compared: the lookup by name has to return the very class object that
  // StaticClass gives, not merely one of the same name.
  EXPECT_EQ(GetClass("TKalFunctionEvaluator"), &TKalFunctionEvaluator::StaticClass());
  EXPECT_EQ(GetClass("TVariableCollection"), &TVariableCollection::StaticClass());
}

}  // namespace
}  // namespace kalvo::testing
