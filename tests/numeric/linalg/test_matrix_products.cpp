// Matrix products: every operand operation against NumPy, the symmetric, Hermitian and triangular
// routines reading only their triangle, the scales, the automatic type and the failures.
#include <gtest/gtest.h>

#include "tests/numeric/MatrixTestUtil.h"

namespace kalvo::testing {
namespace {

// Checks MulKal by running it on a destination matrix and comparing shape and elements with an
// independent reference: stored records, the Product helper, or MulKal's own untyped overload.
// Typed and Fill build deterministic operands from index formulas, so each expected value can be
// recomputed by hand. For typed operands a full copy is kept for the reference, while Spoil ruins
// the part the routine must ignore. The order therefore matters: build, copy, spoil, set the
// triangle flags, multiply, compare. Temporaries come from the cache through CreateTemps, and the
// fixture is the cache test base.
class MatrixProductTest : public KalvoCacheTest {};

// Single-precision products of a few terms of magnitude below 1.
constexpr double kTol = 2e-6;

TEST_F(MatrixProductTest, EveryOperandOperationMatchesNumPy) {
  for (const auto& r : MatrixRecords("product")) {
    auto [a, b, c] = CreateTemps<TKal, TKal, TKal>();
    // Each operand has its own complex flag in the record, so a real matrix may meet a complex
    // one; the result must then be complex.
    LoadKal(r, "A", r["complex"][0] != 0, *a);
    LoadKal(r, "B", r["complex"][1] != 0, *b);
    c->MulKal(*a, *b, TKalOperation(r.Scalar("op1")), TKalOperation(r.Scalar("op2")));
    const auto& shape = r["C_shape"];
    EXPECT_EQ(c->Complex(), a->Complex() || b->Complex()) << r.Name;
    ExpectKalNear(*c, int32_t(shape[0]), int32_t(shape[1]), r["C"], kTol, r.Name);
  }
}

// Fills the triangle that a typed operand does not read with junk, so that a wrong triangle
// letter shows.
void Spoil(TKal& K, TTriangleForm Keep) {
  // The comparison is strict, so the diagonal survives; a unit diagonal has to be spoiled
  // separately by the caller.
  for (int32_t i = 0; i < K.Rows(); ++i)
    for (int32_t j = 0; j < K.Cols(); ++j)
      if (Keep == tfUpper ? i > j : i < j) {
        if (K.Complex())
          K.SetCplxValue(i, j, {99, -77});
        else
          K.SetValue(i, j, 99);
      }
}

// A symmetric (Hermitian for complex) or triangular n × n matrix in full.
void Typed(TKal& K, int32_t N, bool Complex, TKalType Type, TTriangleForm Form, bool Unit) {
  K.Size(N, N, Complex);
  for (int32_t i = 0; i < N; ++i)
    for (int32_t j = 0; j < N; ++j) {
      // Off the diagonal the values run from -3 to 3. Adding 4 on the diagonal makes it i + 1 for
      // these small orders: i = j = 1 gives 8 % 7 - 3 + 4 = 2, so no diagonal element is zero.
      const float re = float((3 * i + 5 * j) % 7) - 3 + (i == j ? 4 : 0);
      const float im = Complex && i != j ? float((i + 2 * j) % 5) - 2 : 0;
      if (Type == ktTriangle) {
        // The reference needs the matrix the routine is meant to assume: zeros outside the
        // triangle and, for Unit, ones on the diagonal.
        const bool inside = Form == tfUpper ? j >= i : j <= i;
        TCplx z = inside ? TCplx{re, im} : TCplx{0, 0};
        if (Unit && i == j) z = {1, 0};
        if (Complex)
          K.SetCplxValue(i, j, z);
        else
          K.SetValue(i, j, z.Re);
        continue;
      }
      // Symmetric real parts; Hermitian imaginary parts.
      const float sre = float((3 * std::min(i, j) + 5 * std::max(i, j)) % 7) - 3 + (i == j ? 4 : 0);
      // The sign flips below the diagonal, which makes A(j, i) the conjugate of A(i, j): A(1, 2) =
      // 3 - 2i and A(2, 1) = 3 + 2i. The diagonal stays real, as a Hermitian matrix requires.
      const float sim = i == j ? 0 : (i < j ? 1.f : -1.f) * (float((std::min(i, j) + 2 * std::max(i, j)) % 5) - 2);
      if (Complex)
        K.SetCplxValue(i, j, {sre, sim});
      else
        K.SetValue(i, j, sre);
    }
}

void Fill(TKal& K, int32_t Rows, int32_t Cols, bool Complex, int Seed) {
  K.Size(Rows, Cols, Complex);
  const int32_t floats = Complex ? 2 * K.Length() : K.Length();
  // Values are multiples of 0.25 from -1.25 to 1.25, exact in single precision. Seed shifts the
  // sequence so operands differ: i = 2 with Seed 1 gives 17 % 11 = 6, hence 0.25. A complex
  // element takes two consecutive floats.
  for (int32_t i = 0; i < floats; ++i) K.Values()[i] = float((i * 7 + Seed * 3) % 11) * 0.25f - 1.25f;
}

struct TTypedCase {
  TKalType Type;
  bool Left;  // the typed operand is the first one
  // Applied to the typed operand alone; the other one is passed with opNone.
  TKalOperation TypedOp;
  TTriangleForm Form;
  bool Unit;
};

TEST_F(MatrixProductTest, TypedOperandsReadOnlyTheirTriangle) {
  const TTypedCase cases[] = {
      {ktSymmetric, true, opNone, tfUpper, false},  {ktSymmetric, true, opTrans, tfLower, false},
      {ktSymmPosDef, false, opNone, tfLower, false}, {ktSymmetric, false, opHerm, tfUpper, false},
      {ktHermitian, true, opNone, tfUpper, false},  {ktHermPosDef, false, opHerm, tfLower, false},
      {ktTriangle, true, opNone, tfUpper, false},   {ktTriangle, true, opTrans, tfLower, true},
      {ktTriangle, true, opHerm, tfUpper, true},    {ktTriangle, false, opNone, tfLower, false},
      {ktTriangle, false, opTrans, tfUpper, false}, {ktTriangle, false, opHerm, tfLower, true},
  };
  for (bool complex : {false, true}) {
    for (const auto& tc : cases) {
      // Hermitian types are symmetric ones on real data and unknown to the real routine.
      if (!complex && (tc.Type == ktHermitian || tc.Type == ktHermPosDef)) continue;
      // Typed produces Hermitian data whenever complex is set, so the symmetric types are run on
      // real data only.
      if (complex && (tc.Type == ktSymmetric || tc.Type == ktSymmPosDef)) continue;
      auto [typed, other, product, full] = CreateTemps<TKal, TKal, TKal, TKal>();
      Typed(*typed, 4, complex, tc.Type, tc.Form, tc.Unit);
      // The copy must precede Spoil, because the reference product reads both triangles and the
      // true diagonal.
      full->Assign(typed);
      // The inner dimension is 4 on either side: 4 × 4 times 4 × 3, or 3 × 4 times 4 × 4.
      Fill(*other, tc.Left ? 4 : 3, tc.Left ? 3 : 4, complex, 1);
      Spoil(*typed, tc.Form);
      // With a unit diagonal the stored one must be ignored. The copy holds ones there, so a
      // routine that reads 55 gives a visibly different product.
      if (tc.Unit)
        for (int32_t i = 0; i < 4; ++i)
          complex ? typed->SetCplxValue(i, i, {55, 5}) : typed->SetValue(i, i, 55);
      typed->SetTriangleForm(tc.Form);
      typed->SetTriangleUnit(tc.Unit);
      int32_t rows = 0, cols = 0;
      std::vector<std::complex<double>> ref;
      if (tc.Left) {
        product->MulKal(*typed, *other, tc.Type, ktGeneral, tc.TypedOp, opNone);
        ref = Product(*full, *other, tc.TypedOp, opNone, rows, cols);
      } else {
        product->MulKal(*other, *typed, ktGeneral, tc.Type, opNone, tc.TypedOp);
        ref = Product(*other, *full, opNone, tc.TypedOp, rows, cols);
      }
      const std::string what = std::string(complex ? "complex " : "real ") + "type " + std::to_string(tc.Type) +
                               (tc.Left ? " left" : " right") + " op " + std::to_string(tc.TypedOp);
      ExpectKalNear(*product, rows, cols, Floats(ref, complex), 1e-6, what);
    }
  }
}

TEST_F(MatrixProductTest, OperationsTheTypedRoutinesCannotApplyStillGiveTheProduct) {
  // A symmetric first operand with a transposed second one, a triangle with a transposed other
  // operand, and a non-square "triangle": all must equal the general product.
  auto [a, b, c, ref] = CreateTemps<TKal, TKal, TKal, TKal>();
  // Both triangles are filled and nothing is spoiled, so the untyped product of the same operands
  // is a valid reference.
  Typed(*a, 3, false, ktSymmetric, tfUpper, false);
  Fill(*b, 2, 3, false, 2);
  c->MulKal(*a, *b, ktSymmetric, ktGeneral, opNone, opTrans);
  ref->MulKal(*a, *b, opNone, opTrans);
  ExpectKalNear(*c, 3, 2, std::vector<double>(ref->Values(), ref->Values() + ref->Length()), 1e-6, "symmetric");

  Typed(*a, 3, true, ktHermitian, tfUpper, false);
  Fill(*b, 3, 2, true, 3);
  c->MulKal(*a, *b, ktHermitian, ktGeneral, opTrans, opNone);  // Aᵀ of a Hermitian A is conj(A)
  ref->MulKal(*a, *b, opTrans, opNone);
  ExpectKalNear(*c, 3, 2, std::vector<double>(ref->Values(), ref->Values() + 2 * ref->Length()), 1e-6, "hermitian");

  Typed(*a, 3, false, ktTriangle, tfLower, false);
  Fill(*b, 2, 3, false, 4);
  c->MulKal(*a, *b, ktTriangle, ktGeneral, opNone, opTrans);
  ref->MulKal(*a, *b, opNone, opTrans);
  ExpectKalNear(*c, 3, 2, std::vector<double>(ref->Values(), ref->Values() + ref->Length()), 1e-6, "triangle");

  // Fill leaves nonzero values below the diagonal, such as A(1, 0) = -0.5, so treating this
  // operand as a triangle would change the result.
  Fill(*a, 2, 3, false, 5);
  Fill(*b, 3, 4, false, 6);
  c->MulKal(*a, *b, ktTriangle, ktGeneral, opNone, opNone);
  ref->MulKal(*a, *b);
  ExpectKalNear(*c, 2, 4, std::vector<double>(ref->Values(), ref->Values() + ref->Length()), 1e-6, "trapezoid");
}

TEST_F(MatrixProductTest, AlphaAndBetaScaleOneProduct) {
  for (TKalType type : {ktGeneral, ktSymmetric}) {
    for (bool complex : {false, true}) {
      auto [a, b, c] = CreateTemps<TKal, TKal, TKal>();
      Typed(*a, 3, complex, type == ktSymmetric && complex ? ktHermitian : type, tfUpper, false);
      Fill(*b, 3, 2, complex, 7);
      int32_t rows = 0, cols = 0;
      const auto ab = Product(*a, *b, opNone, opNone, rows, cols);
      // Beta multiplies what the destination already holds, so C is filled first and the expected
      // values are computed before MulKal overwrites it.
      Fill(*c, 3, 2, complex, 8);
      std::vector<std::complex<double>> expected(ab.size());
      const TCplx alpha = complex ? TCplx{2, 1} : TCplx{2, 0};
      const TCplx beta = complex ? TCplx{0.5, -1} : TCplx{0.5, 0};
      // Elements are row by row with two columns, so i = 3 is row 1, column 1. In the real case
      // element 0 is 2 · (-0.25) + 0.5 · (-0.75) = -0.875.
      for (size_t i = 0; i < ab.size(); ++i)
        expected[i] = std::complex<double>(alpha.Re, alpha.Im) * ab[i] +
                      std::complex<double>(beta.Re, beta.Im) * At(*c, int32_t(i) / 2, int32_t(i) % 2);
      c->SetAlpha(alpha);
      c->SetBeta(beta);
      c->MulKal(*a, *b, complex && type == ktSymmetric ? ktHermitian : type, ktGeneral, opNone, opNone);
      ExpectKalNear(*c, 3, 2, Floats(expected, complex), 1e-6, "scaled");
      // The scales serve one product, whichever routine ran.
      EXPECT_EQ(c->Alpha().Re, 1);
      EXPECT_EQ(c->Alpha().Im, 0);
      EXPECT_EQ(c->Beta().Re, 0);
      EXPECT_EQ(c->Beta().Im, 0);
    }
  }
}

TEST_F(MatrixProductTest, AutoKalTypeDetectsTheOperandAndKeepsItsTriangle) {
  auto [a, b, c, ref] = CreateTemps<TKal, TKal, TKal, TKal>();
  Typed(*a, 4, false, ktTriangle, tfLower, false);
  // The form is deliberately set to the wrong triangle and both types are passed as general, so
  // the lower form seen after the product can come only from detection.
  a->SetTriangleForm(tfUpper);
  a->SetAutoKalType(true);
  Fill(*b, 4, 2, false, 9);
  c->MulKal(*a, *b, ktGeneral, ktGeneral, opNone, opNone);
  EXPECT_EQ(a->TriangleForm(), tfLower);
  int32_t rows = 0, cols = 0;
  ExpectKalNear(*c, 4, 2, Floats(Product(*a, *b, opNone, opNone, rows, cols), false), 1e-6, "auto");
}

TEST_F(MatrixProductTest, ShapesAndFailures) {
  auto [a, b, c] = CreateTemps<TKal, TKal, TKal>();
  Fill(*a, 2, 3, false, 1);
  Fill(*b, 3, 4, false, 2);
  c->MulKal(*a, *b);
  EXPECT_EQ(c->Rows(), 2);
  EXPECT_EQ(c->Cols(), 4);
  Fill(*a, 3, 2, false, 1);
  Fill(*b, 4, 3, false, 2);
  c->MulKal(*a, *b, opTrans, opTrans);
  EXPECT_EQ(c->Rows(), 2);
  EXPECT_EQ(c->Cols(), 4);

  Fill(*a, 2, 3, false, 1);
  Fill(*b, 2, 3, false, 2);
  EXPECT_EQ(MessageOf([&] { c->MulKal(*a, *b); }), "Kal1.Cols <> Kal2.Rows");
  // Transposing the first operand makes this 3 × 2 times 2 × 3, which fits; transposing both gives
  // 3 × 2 times 3 × 2, which does not.
  EXPECT_EQ(MessageOf([&] { c->MulKal(*a, *b, opTrans, opNone); }), "no exception");
  EXPECT_EQ(MessageOf([&] { c->MulKal(*a, *b, opTrans, opTrans); }), "Kal1.Rows <> Kal2.Cols");
  // The inner dimensions disagree here as well, 3 against 2, so this text also fixes that the
  // square check is reported first.
  EXPECT_EQ(MessageOf([&] { c->MulKal(*a, *b, ktSymmetric, ktGeneral, opNone, opNone); }),
            "Kal1.Symmetric and not Kal1.Quadratic");
  Fill(*a, 3, 3, true, 1);
  Fill(*b, 2, 3, true, 2);
  // Fill does not make A Hermitian, yet the call passes: the declared type is held against the
  // shape, not the contents.
  EXPECT_EQ(MessageOf([&] { c->MulKal(*b, *a, ktGeneral, ktHermitian, opNone, opNone); }), "no exception");
  EXPECT_EQ(MessageOf([&] { c->MulKal(*a, *b, ktHermitian, ktGeneral, opNone, opNone); }), "Kal1.Cols <> Kal2.Rows");
  EXPECT_EQ(MessageOf([&] { c->MulKal(*c, *b); }), "(Self = Kal1) or (Self = Kal2)");
  c->SetConditionCheck(false);  // checked always
  EXPECT_EQ(MessageOf([&] { c->MulKal(*a, *c); }), "(Self = Kal1) or (Self = Kal2)");

  // An empty product collapses to 0 × 0 rather than 0 × 3, but still becomes complex because one
  // operand is.
  Fill(*a, 0, 5, false, 1);
  Fill(*b, 5, 3, true, 1);
  c->MulKal(*a, *b);
  EXPECT_EQ(c->Rows(), 0);
  EXPECT_EQ(c->Cols(), 0);
  EXPECT_TRUE(c->Complex());

  // A product above the element limit is refused before anything is allocated.
  Fill(*a, 30000, 1, false, 1);
  Fill(*b, 1, 30000, false, 1);
  // The result would have 900,000,000 elements, 3.6e9 bytes in single precision. The count fits in
  // 32 bits but the byte size exceeds 2 GB. ConditionCheck is still off for C, so the limit does
  // not depend on it.
  EXPECT_EQ(MessageOf([&] { c->MulKal(*a, *b); }), "Out of memory! Attempted to allocate over 2GB!");
}

}  // namespace
}  // namespace kalvo::testing
