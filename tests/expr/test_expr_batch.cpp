// The language as a batch user drives it: one block variable bound to the caller's vector,
// every statement compiled once, evaluated block after block with the variable rebound, over
// the whole default vocabulary, against NumPy/SciPy references.
#include <cmath>

#include "ExprTestUtil.h"
#include "tests/support/ReferenceCases.h"

namespace kalvo::testing {
namespace {

struct TRef {
  char Kind = 'f';
  std::vector<double> Values;
};

const std::map<std::string, std::map<std::string, TRef>>& BatchCases() {
  static const auto cases = LoadReferenceCases<TRef>("expr_batch.txt");
  return cases;
}

/// The two blocks of the fixture.
struct TBlocks {
  TVec A, B;
  TBlocks() {
    const auto& blocks = CaseNamed(BatchCases(), "blocks");
    Load(A, CaseNamed(blocks, "a"));
    Load(B, CaseNamed(blocks, "b"));
  }
  static void Load(TVec& V, const TRef& R) {
    V.Size(static_cast<int32_t>(R.Values.size()));
    for (size_t k = 0; k < R.Values.size(); ++k) V.Values()[k] = static_cast<float>(R.Values[k]);
  }
};

/// The values of a result in storage order, complex ones as pairs.
std::vector<double> Flat(TValueRec& V) {
  switch (V.ValueType) {
    case vtDouble: return {V.DoubleValue};
    case vtComplex: return {V.ComplexValue.Re, V.ComplexValue.Im};
    case vtVector:
    case vtMatrix: {
      const TKalvo& x = V.ValueType == vtVector ? static_cast<const TKalvo&>(*V.GetVector()) : *V.Matrix;
      const int32_t n = x.Complex() ? 2 * x.Length() : x.Length();
      return {x.Values(), x.Values() + n};
    }
    default: return {};
  }
}

TEST(ExprBatch, EveryStatementOverRebindingBlocks) {
  const auto& cases = BatchCases();
  TBlocks blocks;
  TVec &a = blocks.A, &b = blocks.B;
  TKalExpression e;
  TValueRec& x = e.DefineVector("x", &a);
  std::vector<std::string> texts;
  for (const auto& [name, c] : cases)
    if (name != "blocks") {
      texts.push_back(name);
      EXPECT_EQ(e.AddExpression(name), static_cast<int32_t>(texts.size()) - 1) << name;
    }
  ASSERT_GT(texts.size(), 100u);
  std::vector<TExprRec*> chains;
  for (int32_t i = 0; i < e.ExpressionCount(); ++i) chains.push_back(e.Expressions(i).Compiled);

  for (const char* block : {"a", "b", "a"}) {
    x.SetVector(block[0] == 'a' ? &a : &b);
    for (size_t i = 0; i < texts.size(); ++i) {
      const TRef& ref = CaseNamed(CaseNamed(cases, texts[i]), block);
      const std::vector<double> got = Flat(e.Evaluate(static_cast<int32_t>(i)));
      ASSERT_EQ(got.size(), ref.Values.size()) << texts[i] << " on block " << block;
      for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], ref.Values[k], 4e-6 * std::max(1.0, std::fabs(ref.Values[k])))
            << texts[i] << " on block " << block << " at " << k;
    }
  }
  // Rebinding compiled nothing anew, and the block vectors are the caller's, untouched.
  for (int32_t i = 0; i < e.ExpressionCount(); ++i) EXPECT_EQ(e.Expressions(i).Compiled, chains[static_cast<size_t>(i)]);
  EXPECT_EQ(a.Length(), 16);
  EXPECT_EQ(b.Length(), 11);
  EXPECT_EQ(a.Values()[0], static_cast<float>(CaseNamed(CaseNamed(cases, "blocks"), "a").Values[0]));
}

// The analyzer's loop: one expression in x, EvaluateVector once per block, the same result
// object every time.
TEST(ExprBatch, EvaluateVectorPerBlock) {
  TBlocks blocks;
  TVec &a = blocks.A, &b = blocks.B;
  TKalExpression e;
  TValueRec& x = e.DefineVector("x", &a);
  e.SetExpressions("y = reverse(x); ; y(0:1) = -1");
  ASSERT_EQ(e.ExpressionCount(), 2);
  TVec* first = e.EvaluateVector();
  x.SetVector(&b);
  TVec* second = e.EvaluateVector();
  EXPECT_EQ(first, second);
  ASSERT_EQ(second->Length(), b.Length());
  EXPECT_EQ(second->Values()[0], -1);
  EXPECT_EQ(second->Values()[2], b.Values()[b.Length() - 3]);
}

}  // namespace
}  // namespace kalvo::testing
