// Element-wise arithmetic against NumPy references: every operation over real, complex and mixed
// operands in its forms (whole in place, from one or two operands, ranged, three ranges).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "numeric/Kalvo.h"
#include "tests/numeric/ArithFixture.h"

namespace kalvo {
namespace {

using testing::ArithCScalar;
using testing::ArithInput;
using testing::ArithRef;
using testing::ArithScalar;
using testing::Exact;
using testing::ExpectValues;
using testing::Load;
using testing::Rounded;
using testing::Scaled;
using testing::TTol;

const char* const kPairs[] = {"rr", "rc", "cr", "cc"};

/// Operand Name ('a', 'b', 'x', 't') of the given kind ('r' or 'c').
void LoadInput(TVec& V, char Kind, char Name) { Load(V, ArithInput(std::string{Kind, Name})); }

/// Self of a form that sizes its result: another length and complexity than any result.
void Junk(TVec& Self, bool Complex) {
  Self.Size(3, Complex);
  Self.FillValue(99);
}



using TInPlace = std::function<void(TVec& Self, const TVec& Vec)>;
using TTwoOperand = std::function<void(TVec& Self, const TVec& Vec1, const TVec& Vec2)>;

struct TWholeCase {
  const char* Ref;
  char VecName;         ///< 'b', or 't' for the values near zero
  TInPlace InPlace;     ///< Self := Self op Vec (Self holds operand a)
  TTwoOperand FromTwo;  ///< Self := Vec1 op Vec2
  TTol TolCC;           ///< tolerance when both are complex
  TTol Tol = Exact;     ///< tolerance otherwise
};

TEST(KalvoArith, WholeFormsMatchNumPy) {
  const float f = ArithScalar("f");
  const float thr = ArithScalar("thr");
  const TWholeCase cases[] = {
      {"Add", 'b', [](TVec& s, const TVec& v) { s.Add(v); },
       [](TVec& s, const TVec& a, const TVec& b) { s.Add(a, b); }, Exact},
      {"Sub", 'b', [](TVec& s, const TVec& v) { s.Sub(v); },
       [](TVec& s, const TVec& a, const TVec& b) { s.Sub(a, b); }, Exact},
      {"Mul", 'b', [](TVec& s, const TVec& v) { s.Mul(v); },
       [](TVec& s, const TVec& a, const TVec& b) { s.Mul(a, b); }, Rounded},
      {"Div", 'b', [](TVec& s, const TVec& v) { s.Divide(v); },
       [](TVec& s, const TVec& a, const TVec& b) { s.Divide(a, b); }, Rounded, Rounded},
      // Self + Factor·Vec is TKalvo's form; on a vector Add(Vec, Value) means Vec + Value.
      {"Axpy", 'b', [f](TVec& s, const TVec& v) { static_cast<TKalvo&>(s).Add(v, f); }, nullptr, Scaled, Scaled},
      {"ConjMul", 'b', nullptr, [](TVec& s, const TVec& a, const TVec& b) { s.ConjMul(a, b); }, Rounded},
      {"DivThr", 't', [thr](TVec& s, const TVec& v) { s.Divide(v, thr); }, nullptr, Rounded},
  };
  for (const TWholeCase& c : cases) {
    for (const std::string k : kPairs) {
      const std::string name = std::string(c.Ref) + "." + k;
      const TTol tol = k == "cc" ? c.TolCC : c.Tol;
      TVec a, v, self;
      LoadInput(a, k[0], 'a');
      LoadInput(v, k[1], c.VecName);
      if (c.InPlace) {
        LoadInput(self, k[0], 'a');
        c.InPlace(self, v);
        ExpectValues(self, ArithRef(name), tol, name + " in place");
      }
      if (c.FromTwo) {
        Junk(self, k == "rr");
        c.FromTwo(self, a, v);
        ExpectValues(self, ArithRef(name), tol, name + " from two");
        ExpectValues(a, ArithInput(std::string{k[0], 'a'}), Exact, name + " Vec1 unchanged");
      }
      ExpectValues(v, ArithInput(std::string{k[1], c.VecName}), Exact, name + " Vec unchanged");
    }
  }
}

using TRanged = std::function<void(TVec& Self, const TVec& Vec, int32_t VecIndex, int32_t Index, int32_t Len)>;

struct TRangedCase {
  const char* Ref;
  TRanged Run;
  TTol TolCC;
  TTol Tol = Exact;
  bool SameKinds = false;  ///< the operation refuses a real and a complex operand
};

// Two ranges: an inner one, and Len = -1 (to the end of Self, shorter than Vec's rest).
struct TRange {
  int32_t VecIndex, Index, Len;
};
const TRange kRanges[] = {{5, 3, 6}, {2, 8, -1}};

TEST(KalvoArith, RangedFormsMatchNumPy) {
  const float f = ArithScalar("f"), s = ArithScalar("s"), d = ArithScalar("d");
  const TCplx cf = ArithCScalar("cf");
  const TRangedCase cases[] = {
      {"AddR", [](TVec& x, const TVec& v, int32_t vi, int32_t i, int32_t l) { x.Add(v, vi, i, l); }, Exact},
      {"SubR", [](TVec& x, const TVec& v, int32_t vi, int32_t i, int32_t l) { x.Sub(v, vi, i, l); }, Exact},
      {"MulR", [](TVec& x, const TVec& v, int32_t vi, int32_t i, int32_t l) { x.Mul(v, vi, i, l); }, Rounded},
      {"AxpyR", [f](TVec& x, const TVec& v, int32_t vi, int32_t i, int32_t l) { x.Add(v, f, vi, i, l); }, Scaled,
       Scaled},
      {"CAxpyR", [cf](TVec& x, const TVec& v, int32_t vi, int32_t i, int32_t l) { x.Add(v, cf, vi, i, l); },
       Scaled, Scaled},
      {"ConjMulR", [](TVec& x, const TVec& v, int32_t vi, int32_t i, int32_t l) { x.ConjMul(v, vi, i, l); },
       Rounded},
      {"ConjR", [](TVec& x, const TVec& v, int32_t vi, int32_t i, int32_t l) { x.Conj(v, vi, i, l); }, Exact},
      {"CopyR", [](TVec& x, const TVec& v, int32_t vi, int32_t i, int32_t l) { x.Copy(v, vi, i, l); }, Exact},
      {"FlipConjR", [](TVec& x, const TVec& v, int32_t vi, int32_t i, int32_t l) { x.FlipConj(v, vi, i, l); },
       Exact, Exact, true},
      {"NormalizeR",
       [s, d](TVec& x, const TVec& v, int32_t vi, int32_t i, int32_t l) { x.Normalize(v, s, d, vi, i, l); }, Exact,
       Exact, true},
  };
  for (const TRangedCase& c : cases) {
    for (const std::string k : kPairs) {
      if (c.SameKinds && k[0] != k[1]) continue;
      for (int r = 0; r < 2; ++r) {
        const std::string name = std::string(c.Ref) + "." + k + "/" + std::to_string(r);
        TVec self, v;
        LoadInput(self, k[0], 'a');
        LoadInput(v, k[1], 'b');
        c.Run(self, v, kRanges[r].VecIndex, kRanges[r].Index, kRanges[r].Len);
        ExpectValues(self, ArithRef(name), k == "cc" ? c.TolCC : c.Tol, name);
      }
    }
  }
}

// Self[Index..] := X1[X1Index..]·X2[X2Index..] for every combination of kinds of X1, X2 and Self;
// the rest of Self keeps its values (a real Self with a complex source becomes complex).
TEST(KalvoArith, ThreeRangeProductMatchesNumPy) {
  struct TRange3 {
    int32_t X1Index, X2Index, Index, Len;
  };
  const TRange3 ranges[] = {{1, 4, 6, 5}, {0, 7, 9, -1}};
  for (char k1 : {'r', 'c'})
    for (char k2 : {'r', 'c'})
      for (char ks : {'r', 'c'})
        for (int r = 0; r < 2; ++r) {
          const std::string name = std::string("Mul3.") + k1 + k2 + ks + "/" + std::to_string(r);
          TVec x1, x2, self;
          LoadInput(x1, k1, 'a');
          LoadInput(x2, k2, 'b');
          LoadInput(self, ks, 'x');
          const TRange3& g = ranges[r];
          self.Mul(x1, x2, g.X1Index, g.X2Index, g.Index, g.Len);
          ExpectValues(self, ArithRef(name), k1 == 'c' && k2 == 'c' ? Rounded : Exact, name);
        }
}

struct TScalarCase {
  const char* Ref;
  std::function<void(TVec& Self)> InPlace;              ///< Self holds operand a
  std::function<void(TVec& Self, const TVec& Vec)> FromVec;  ///< Vec holds operand a
  TTol TolC = Exact;  ///< tolerance for complex data
};

TEST(KalvoArith, ScalarFormsMatchNumPy) {
  const float s = ArithScalar("s"), d = ArithScalar("d");
  const TCplx cs = ArithCScalar("cs");
  const TScalarCase cases[] = {
      {"AddS", [s](TVec& x) { x.Add(s); }, [s](TVec& x, const TVec& v) { x.Add(v, s); }},
      {"AddC", [cs](TVec& x) { x.Add(cs); }, [cs](TVec& x, const TVec& v) { x.Add(v, cs); }},
      {"SubS", nullptr, [s](TVec& x, const TVec& v) { x.Sub(v, s); }},
      {"SubC", nullptr, [cs](TVec& x, const TVec& v) { x.Sub(v, cs); }},
      {"SubFromS", [s](TVec& x) { x.SubFrom(s); }, [s](TVec& x, const TVec& v) { x.SubFrom(v, s); }},
      {"SubFromC", nullptr, [cs](TVec& x, const TVec& v) { x.SubFrom(v, cs); }},
      {"MulS", [s](TVec& x) { x.Mul(s); }, [s](TVec& x, const TVec& v) { x.Mul(v, s); }},
      {"MulC", [cs](TVec& x) { x.Mul(cs); }, [cs](TVec& x, const TVec& v) { x.Mul(v, cs); }, Rounded},
      {"DivByS", nullptr, [s](TVec& x, const TVec& v) { x.DivideBy(v, s); }, Rounded},
      {"DivByC", nullptr, [cs](TVec& x, const TVec& v) { x.DivideBy(cs, v); }, Rounded},
      {"Negate", [](TVec& x) { x.Negate(); }, nullptr},
      {"Inv", [](TVec& x) { x.Inv(); }, [](TVec& x, const TVec& v) { x.Inv(v); }, Rounded},
      {"Conj", [](TVec& x) { x.Conj(); }, [](TVec& x, const TVec& v) { x.Conj(v); }},
      {"Flip", nullptr, [](TVec& x, const TVec& v) { x.Flip(v); }},
      {"Normalize", nullptr, [s, d](TVec& x, const TVec& v) { x.Normalize(v, s, d); }},
      {"SetVal", [cs](TVec& x) { x.SetVal(cs); }, nullptr},
      {"FillValue", [s](TVec& x) { x.FillValue(s); }, nullptr},
  };
  // DivideBy(Value: TCplx, Vec) of real data divides by real values: a complex division all the same.
  for (const TScalarCase& c : cases) {
    for (char k : {'r', 'c'}) {
      const std::string name = std::string(c.Ref) + "." + k;
      const TTol tol = k == 'c' || std::string(c.Ref) == "DivByC" ? c.TolC : Exact;
      TVec self, v;
      if (c.InPlace) {
        LoadInput(self, k, 'a');
        c.InPlace(self);
        ExpectValues(self, ArithRef(name), tol, name + " in place");
      }
      if (c.FromVec) {
        LoadInput(v, k, 'a');
        Junk(self, k == 'r');
        c.FromVec(self, v);
        ExpectValues(self, ArithRef(name), tol, name + " from Vec");
      }
    }
  }
}

TEST(KalvoArith, ScalarRangedFormsMatchNumPy) {
  const float s = ArithScalar("s");
  const TCplx cs = ArithCScalar("cs");
  using TRun = std::function<void(TVec& Self, int32_t Index, int32_t Len)>;
  struct TCase {
    const char* Ref;
    TRun Run;
    TTol TolC = Exact;
  };
  const TCase cases[] = {
      {"AddSR", [s](TVec& x, int32_t i, int32_t l) { x.Add(s, i, l); }},
      {"AddCR", [cs](TVec& x, int32_t i, int32_t l) { x.Add(cs, i, l); }},
      {"MulSR", [s](TVec& x, int32_t i, int32_t l) { x.Mul(s, i, l); }},
      {"MulCR", [cs](TVec& x, int32_t i, int32_t l) { x.Mul(cs, i, l); }, Rounded},
      {"FillSR", [s](TVec& x, int32_t i, int32_t l) { x.FillValue(s, i, l); }},
      {"FillCR", [cs](TVec& x, int32_t i, int32_t l) { x.FillValue(cs, i, l); }},
      {"ZeroR", [](TVec& x, int32_t i, int32_t l) { x.SetZero(i, l); }},
      {"InvR", [](TVec& x, int32_t i, int32_t l) { x.Inv(i, l); }, Rounded},
      {"ConjIR", [](TVec& x, int32_t i, int32_t l) { x.Conj(i, l); }},
      {"MulIR", [](TVec& x, int32_t i, int32_t l) { x.MulI(i, l); }},
      {"FlipConjIR", [](TVec& x, int32_t i, int32_t l) { x.FlipConj(i, l); }},
  };
  for (const TCase& c : cases)
    for (char k : {'r', 'c'})
      for (int r = 0; r < 2; ++r) {
        const std::string name = std::string(c.Ref) + "." + k + "/" + std::to_string(r);
        TVec self;
        LoadInput(self, k, 'a');
        c.Run(self, kRanges[r].Index, kRanges[r].Len);
        // A real Self that became complex from a complex scalar holds real-times-complex products:
        // one rounding each, so exact.
        ExpectValues(self, ArithRef(name), k == 'c' ? c.TolC : Exact, name);
      }
}

}  // namespace
}  // namespace kalvo
