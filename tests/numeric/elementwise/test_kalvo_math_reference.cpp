// Element-wise math functions of vectors against NumPy references (tests/data/make_mathfn.py).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/numeric/KalvoMathTestUtil.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::CplxUnits;
using testing::Units;

struct TLine {
  std::string Fn;
  std::vector<std::string> In;  // tokens after the function name
  std::vector<double> Out;
  std::string Text;
};

std::vector<TLine> LoadLines() {
  std::ifstream f(std::string(KALVO_TEST_DATA) + "/mathfn.txt");
  std::vector<TLine> lines;
  std::string text;
  while (std::getline(f, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream s(text);
    TLine l;
    l.Text = text;
    s >> l.Fn;
    std::string tok;
    bool out = false;
    while (s >> tok) {
      if (tok == "|") out = true;
      else if (out) l.Out.push_back(std::stod(tok));
      else l.In.push_back(tok);
    }
    lines.push_back(std::move(l));
  }
  return lines;
}

const std::vector<TLine>& Lines() {
  static const std::vector<TLine> lines = LoadLines();
  return lines;
}

float F(const std::string& Tok) { return std::stof(Tok); }

void CopyInto(TVec& Dst, const TVec& Src) {
  Dst.Size(Src);
  std::memcpy(Dst.Values(), Src.Values(), sizeof(float) * static_cast<size_t>(Src.Complex() ? 2 : 1) * Src.Length());
}

using TApply = std::function<void(TVec& Dst, const TVec& Src)>;

// Each function through its (X) form, or, where it has none, through a copy and its in-place or
// ranged form.
const std::map<std::string, TApply>& Functions() {
  static const std::map<std::string, TApply> m = {
      {"Sqr", [](TVec& d, const TVec& s) { d.Sqr(s); }},
      {"Sqrt", [](TVec& d, const TVec& s) { d.Sqrt(s); }},
      {"Cbrt", [](TVec& d, const TVec& s) { CopyInto(d, s); d.Cbrt(); }},
      {"Exp", [](TVec& d, const TVec& s) { d.Exp(s); }},
      {"Exp2", [](TVec& d, const TVec& s) { d.Exp2(s); }},
      {"Exp10", [](TVec& d, const TVec& s) { d.Exp10(s); }},
      {"Ln", [](TVec& d, const TVec& s) { d.Ln(s); }},
      {"Log10", [](TVec& d, const TVec& s) { d.Log10(s); }},
      {"Log2", [](TVec& d, const TVec& s) { d.Log2(s); }},
      {"LogN3", [](TVec& d, const TVec& s) { d.LogN(3, s); }},
      {"Sin", [](TVec& d, const TVec& s) { d.Sin(s); }},
      {"Cos", [](TVec& d, const TVec& s) { d.Cos(s); }},
      {"Tan", [](TVec& d, const TVec& s) { d.Tan(s); }},
      {"Cot", [](TVec& d, const TVec& s) { d.Cot(s); }},
      {"Sec", [](TVec& d, const TVec& s) { d.Sec(s); }},
      {"Csc", [](TVec& d, const TVec& s) { d.Csc(s); }},
      {"ArcSin", [](TVec& d, const TVec& s) { d.ArcSin(s); }},
      {"ArcCos", [](TVec& d, const TVec& s) { d.ArcCos(s); }},
      {"ArcTan", [](TVec& d, const TVec& s) { CopyInto(d, s); d.ArcTan(0, -1); }},
      {"ArcCot", [](TVec& d, const TVec& s) { d.ArcCot(s); }},
      {"ArcSec", [](TVec& d, const TVec& s) { d.ArcSec(s); }},
      {"ArcCsc", [](TVec& d, const TVec& s) { d.ArcCsc(s); }},
      {"Sinh", [](TVec& d, const TVec& s) { d.Sinh(s); }},
      {"Cosh", [](TVec& d, const TVec& s) { d.Cosh(s); }},
      {"Tanh", [](TVec& d, const TVec& s) { d.Tanh(s); }},
      {"Coth", [](TVec& d, const TVec& s) { d.Coth(s); }},
      {"Sech", [](TVec& d, const TVec& s) { d.Sech(s); }},
      {"Csch", [](TVec& d, const TVec& s) { d.Csch(s); }},
      {"ArcSinh", [](TVec& d, const TVec& s) { d.ArcSinh(s); }},
      {"ArcCosh", [](TVec& d, const TVec& s) { d.ArcCosh(s); }},
      {"ArcTanh", [](TVec& d, const TVec& s) { d.ArcTanh(s); }},
      {"ArcCoth", [](TVec& d, const TVec& s) { d.ArcCoth(s); }},
      {"ArcSech", [](TVec& d, const TVec& s) { d.ArcSech(s); }},
      {"ArcCsch", [](TVec& d, const TVec& s) { d.ArcCsch(s); }},
      {"Abs", [](TVec& d, const TVec& s) { d.Abs(s); }},
      {"Phase", [](TVec& d, const TVec& s) { d.Phase(s); }},
      {"PowerSpectrum", [](TVec& d, const TVec& s) { d.PowerSpectrum(s); }},
      {"Expj", [](TVec& d, const TVec& s) { d.Expj(s); }},
  };
  return m;
}

// Tolerances in the units of Units(): 2 is one unit in the last place of the result.
double Tolerance(const std::string& Fn, bool Complex) {
  if (!Complex) {
    // One primitive (at most 1 ulp) and, for the reciprocal and scaled forms, one more rounding.
    return 2.5;
  }
  // Normwise errors of the composed complex functions: a few roundings of the parts (each at
  // most 1 ulp of the modulus). The logarithms of Log2, Log10 and LogN add the rounding of the
  // scale factor.
  static const std::map<std::string, double> m = {{"Sqr", 2.0}, {"Sqrt", 2.0}, {"Abs", 2.0}, {"PowerSpectrum", 2.0}};
  auto it = m.find(Fn);
  return it != m.end() ? it->second : 6.0;
}

/// Err in units in the last place of the single nearest to |Ref| (recorded for the report of
/// the accuracy; the tolerances use Units()).
double Ulps(double Err, double Ref) {
  const float r = static_cast<float>(std::fabs(Ref));
  return Err / (std::nextafter(r, inf) - r);
}

/// The inputs of one function and kind, repeated to more than two blocks of the composed
/// kernels (1024 elements), so that every block boundary is crossed.
template <class T>
std::vector<T> Tile(const std::vector<T>& V) {
  std::vector<T> out;
  while (!V.empty() && out.size() < 2100) out.insert(out.end(), V.begin(), V.end());
  return out;
}

class MathReference : public testing::KalvoCacheTest {};

TEST_F(MathReference, ElementaryFunctions) {
  // Group the lines of each function and kind (r, c, cr, rc).
  std::map<std::pair<std::string, std::string>, std::vector<const TLine*>> groups;
  for (const TLine& l : Lines())
    if (Functions().count(l.Fn)) groups[{l.Fn, l.In[0]}].push_back(&l);
  ASSERT_GT(groups.size(), 70u);
  std::map<std::string, double> worstUlps;
  for (const auto& [key, lines] : groups) {
    const auto& [fn, kind] = key;
    const bool cin = kind[0] == 'c';
    const bool cout = kind == "c" || kind == "rc";
    std::vector<const TLine*> tiled = Tile(lines);
    TVec src, dst;
    if (cin) {
      std::vector<TCplx> z;
      for (const TLine* l : tiled) z.push_back({F(l->In[1]), F(l->In[2])});
      testing::SetCplx(src, z);
    } else {
      std::vector<float> x;
      for (const TLine* l : tiled) x.push_back(F(l->In[1]));
      testing::SetReal(src, x);
    }
    Functions().at(fn)(dst, src);
    ASSERT_EQ(dst.Length(), src.Length()) << fn << " " << kind;
    ASSERT_EQ(dst.Complex(), cout) << fn << " " << kind;
    const double tol = Tolerance(fn, cout);
    double& w = worstUlps[fn + " " + kind];
    for (size_t i = 0; i < tiled.size(); ++i) {
      const TLine& l = *tiled[i];
      if (cout) {
        const TCplx got = dst.CValues()[i];
        const std::complex<double> ref(l.Out[0], l.Out[1]);
        EXPECT_LE(CplxUnits(got, ref), tol) << l.Text << "  got " << got.Re << " " << got.Im << " at " << i;
        w = std::max(w, Ulps(std::abs(std::complex<double>(got.Re, got.Im) - ref), std::abs(ref)));
      } else {
        const float got = dst.Values()[i];
        EXPECT_LE(Units(std::fabs(got - l.Out[0]), l.Out[0]), tol) << l.Text << "  got " << got << " at " << i;
        w = std::max(w, Ulps(std::fabs(got - l.Out[0]), l.Out[0]));
      }
    }
  }
  for (const auto& [name, u] : worstUlps) RecordProperty(name, std::to_string(u));
}

TEST_F(MathReference, ArcTan2) {
  std::vector<float> y, x;
  std::vector<double> ref;
  for (const TLine& l : Lines()) {
    if (l.Fn != "ArcTan2") continue;
    y.push_back(F(l.In[0]));
    x.push_back(F(l.In[1]));
    ref.push_back(l.Out[0]);
  }
  ASSERT_GT(ref.size(), 40u);
  TVec vy, vx, dst;
  testing::SetReal(vy, y);
  testing::SetReal(vx, x);
  dst.ArcTan2(vy, vx);
  ASSERT_EQ(dst.Length(), static_cast<int32_t>(ref.size()));
  for (size_t i = 0; i < ref.size(); ++i)
    EXPECT_LE(Units(std::fabs(dst.Values()[i] - ref[i]), ref[i]), 3.0) << y[i] << " " << x[i];
}

// ---- Powers ----

/// Reads one element at Tokens[At] (two tokens when complex) and advances At.
TCplx Element(const std::vector<std::string>& Tokens, size_t& At, bool Complex) {
  const float re = F(Tokens[At++]);
  return Complex ? TCplx{re, F(Tokens[At++])} : TCplx{re, 0};
}

/// Vectors of the group's elements, complex or real.
void Fill(TVec& V, const std::vector<TCplx>& Z, bool Complex) {
  if (Complex) {
    testing::SetCplx(V, Z);
  } else {
    std::vector<float> x;
    for (const TCplx& z : Z) x.push_back(z.Re);
    testing::SetReal(V, x);
  }
}

/// Error allowance of a power computed as exp(w), w = e ln b: the logarithm and the product are
/// rounded to single, which costs up to |w| units of the result.
double PowerTolerance(const TCplx& B, const TCplx& E) {
  const std::complex<double> w = std::complex<double>(E.Re, E.Im) * std::log(std::complex<double>(B.Re, B.Im));
  return 4.0 + 4.0 * std::abs(w);
}

struct TPowerCase {
  std::vector<TCplx> Base, Exp;
  std::vector<const TLine*> Lines;
};

TEST_F(MathReference, Powers) {
  // Group key: the family and its scalar parameters; the elements follow them.
  std::map<std::string, TPowerCase> groups;
  for (const TLine& l : Lines()) {
    const auto& t = l.In;
    size_t at = 0;
    std::string key = l.Fn;
    auto keyTokens = [&](size_t n) {
      for (size_t i = 0; i < n; ++i) key += " " + t[at++];
    };
    TPowerCase* c = nullptr;
    if (l.Fn == "PowVr" || l.Fn == "PowVcR") {
      keyTokens(1);
      c = &groups[key];
      c->Base.push_back(Element(t, at, l.Fn == "PowVcR"));
      c->Exp.push_back({F(t[0]), 0});
    } else if (l.Fn == "PowVC") {
      keyTokens(3);
      c = &groups[key];
      c->Base.push_back(Element(t, at, t[2] == "c"));
      c->Exp.push_back({F(t[0]), F(t[1])});
    } else if (l.Fn == "PowSV") {
      keyTokens(2);
      c = &groups[key];
      c->Base.push_back({F(t[0]), 0});
      c->Exp.push_back(Element(t, at, t[1] == "c"));
    } else if (l.Fn == "PowCV") {
      keyTokens(3);
      c = &groups[key];
      c->Base.push_back({F(t[0]), F(t[1])});
      c->Exp.push_back(Element(t, at, t[2] == "c"));
    } else if (l.Fn == "PowVV") {
      keyTokens(1);
      c = &groups[key];
      c->Base.push_back(Element(t, at, t[0][0] == 'c'));
      c->Exp.push_back(Element(t, at, t[0][1] == 'c'));
    } else {
      continue;
    }
    c->Lines.push_back(&l);
  }
  ASSERT_GT(groups.size(), 30u);
  for (auto& [key, c] : groups) {
    std::istringstream s(key);
    std::string fn, p1, p2, p3;
    s >> fn >> p1 >> p2 >> p3;
    TVec base, expo, dst;
    if (fn == "PowVr") {
      Fill(base, c.Base, false);
      dst.Power(base, F(p1));
    } else if (fn == "PowVcR") {
      Fill(base, c.Base, true);
      dst.Power(base, F(p1));
    } else if (fn == "PowVC") {
      Fill(base, c.Base, p3 == "c");
      dst.Power(base, TCplx{F(p1), F(p2)});
    } else if (fn == "PowSV") {
      Fill(expo, c.Exp, p2 == "c");
      dst.Power(F(p1), expo);
    } else if (fn == "PowCV") {
      Fill(expo, c.Exp, p3 == "c");
      dst.Power(TCplx{F(p1), F(p2)}, expo);
    } else {
      Fill(base, c.Base, p1[0] == 'c');
      Fill(expo, c.Exp, p1[1] == 'c');
      dst.Power(base, expo);
    }
    ASSERT_EQ(dst.Length(), static_cast<int32_t>(c.Lines.size())) << key;
    for (size_t i = 0; i < c.Lines.size(); ++i) {
      const TLine& l = *c.Lines[i];
      if (l.Out.size() == 1 && std::isnan(l.Out[0])) {
        EXPECT_TRUE(std::isnan(dst.Values()[i])) << l.Text;
        continue;
      }
      const double tol = PowerTolerance(c.Base[i], c.Exp[i]);
      if (dst.Complex()) {
        const TCplx got = dst.CValues()[i];
        EXPECT_LE(CplxUnits(got, {l.Out[0], l.Out.size() > 1 ? l.Out[1] : 0.0}), tol)
            << l.Text << "  got " << got.Re << " " << got.Im;
      } else {
        const float got = dst.Values()[i];
        EXPECT_LE(Units(std::fabs(got - l.Out[0]), l.Out[0]), tol) << l.Text << "  got " << got;
      }
    }
  }
}

TEST_F(MathReference, IntegerPowers) {
  std::map<std::string, std::vector<const TLine*>> groups;
  for (const TLine& l : Lines())
    if (l.Fn == "IntPow") groups[l.In[0] + " " + l.In[1]].push_back(&l);
  ASSERT_GT(groups.size(), 10u);
  for (const auto& [key, lines] : groups) {
    const int32_t n = std::stoi(lines[0]->In[0]);
    const bool complex = lines[0]->In[1] == "c";
    std::vector<TCplx> z;
    for (const TLine* l : lines) {
      size_t at = 2;
      z.push_back(Element(l->In, at, complex));
    }
    TVec base, dst, inPlace;
    Fill(base, z, complex);
    dst.IntPower(base, n);
    Fill(inPlace, z, complex);
    inPlace.IntPower(n);
    for (size_t i = 0; i < lines.size(); ++i) {
      const TLine& l = *lines[i];
      // Repeated squaring rounds once per product: about log2(n) + popcount(n) roundings; the
      // polar form multiplies the phase by n.
      const double tol = 4.0 + 2.0 * std::abs(n) * (1.0 + std::fabs(std::atan2(z[i].Im, z[i].Re)));
      for (TVec* v : {&dst, &inPlace}) {
        if (complex) {
          EXPECT_LE(CplxUnits(v->CValues()[i], {l.Out[0], l.Out[1]}), tol) << l.Text;
        } else {
          EXPECT_LE(Units(std::fabs(v->Values()[i] - l.Out[0]), l.Out[0]), tol) << l.Text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kalvo
