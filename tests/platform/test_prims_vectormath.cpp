// Vector math against correctly rounded references, on every instruction set this processor
// runs, plus the error sweep against double precision that states the accuracy class.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "platform/prims/VectorMath.h"
#include "platform/prims/VmTable.h"
#include "tests/platform/PrimsTestUtil.h"

namespace kalvo::prims::test {
namespace {

using detail::VmTable;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();

// The SSE table comes as a reference and is always listed, while the two wider ones come as
// pointers and are left out when null. Tests that loop over this list therefore cover one to three
// tables, depending on the processor.
std::vector<const VmTable*> Tables() {
  std::vector<const VmTable*> t{&detail::VmTableSse()};
  if (detail::VmAvx2()) t.push_back(detail::VmAvx2());
  if (detail::VmAvx512()) t.push_back(detail::VmAvx512());
  return t;
}

// One row describes a function for both the fixture tests and the sweep. Name is the reference
// key, Entry selects the same function in whichever table is under test, and Exact is the
// double-precision counterpart that the sweep measures against.
struct Unary {
  const char* Name;
  detail::VmUnary VmTable::*Entry;
  void (*Public)(const float*, float*, int);
  double (*Exact)(double);
  float Lo, Hi;  // sweep domain
};

// The domains are chosen by where the float result ends. Exp runs from -104, where the result is
// below half the smallest denormal, to 89, just past the overflow near 88.72. Sinh and Cosh are
// still finite at 89, because they are about half of e^89. Functions defined on a limited range
// stop at its edge, such as 1 for Acosh.
const Unary kUnary[] = {
    {"Sqrt_32f_A24", &VmTable::Sqrt, Sqrt_32f_A24, [](double x) { return std::sqrt(x); }, 0, kMax},
    {"Cbrt_32f_A24", &VmTable::Cbrt, Cbrt_32f_A24, [](double x) { return std::cbrt(x); }, -kMax, kMax},
    {"Exp_32f_A24", &VmTable::Exp, Exp_32f_A24, [](double x) { return std::exp(x); }, -104, 89},
    {"Ln_32f_A24", &VmTable::Ln, Ln_32f_A24, [](double x) { return std::log(x); }, 0, kMax},
    {"Log10_32f_A24", &VmTable::Log10, Log10_32f_A24, [](double x) { return std::log10(x); }, 0, kMax},
    {"Sin_32f_A24", &VmTable::Sin, Sin_32f_A24, [](double x) { return std::sin(x); }, -kMax, kMax},
    {"Cos_32f_A24", &VmTable::Cos, Cos_32f_A24, [](double x) { return std::cos(x); }, -kMax, kMax},
    {"Tan_32f_A24", &VmTable::Tan, Tan_32f_A24, [](double x) { return std::tan(x); }, -kMax, kMax},
    {"Asin_32f_A24", &VmTable::Asin, Asin_32f_A24, [](double x) { return std::asin(x); }, -1, 1},
    {"Acos_32f_A24", &VmTable::Acos, Acos_32f_A24, [](double x) { return std::acos(x); }, -1, 1},
    {"Atan_32f_A24", &VmTable::Atan, Atan_32f_A24, [](double x) { return std::atan(x); }, -kMax, kMax},
    {"Sinh_32f_A24", &VmTable::Sinh, Sinh_32f_A24, [](double x) { return std::sinh(x); }, -89, 89},
    {"Cosh_32f_A24", &VmTable::Cosh, Cosh_32f_A24, [](double x) { return std::cosh(x); }, -89, 89},
    {"Tanh_32f_A24", &VmTable::Tanh, Tanh_32f_A24, [](double x) { return std::tanh(x); }, -kMax, kMax},
    {"Asinh_32f_A24", &VmTable::Asinh, Asinh_32f_A24, [](double x) { return std::asinh(x); }, -kMax, kMax},
    {"Acosh_32f_A24", &VmTable::Acosh, Acosh_32f_A24, [](double x) { return std::acosh(x); }, 1, kMax},
    {"Atanh_32f_A24", &VmTable::Atanh, Atanh_32f_A24, [](double x) { return std::atanh(x); }, -1, 1},
};

// SLEEF's 1-ulp functions against correctly rounded references: at most one step apart.
TEST(PrimsVectorMath, UnaryFunctionsMatchReferencesOnEveryInstructionSet) {
  for (const VmTable* t : Tables())
    for (const auto& f : kUnary) {
      // The same reference serves each table, so the instruction sets are held to one set of
      // values and not merely compared with each other.
      const Case& c = Ref(f.Name);
      const auto a = c.at("a").Floats(), want = c.at("out").Floats();
      Guarded<float> dst(a.size(), kGuard);
      (t->*f.Entry)(a.data(), dst.data(), static_cast<int>(a.size()));
      ExpectUlps(dst.values(), want, 1, std::string(f.Name) + " " + t->Name);
      EXPECT_TRUE(dst.GuardsIntact()) << f.Name << " " << t->Name;
    }
}

TEST(PrimsVectorMath, BinaryFunctionsMatchReferencesOnEveryInstructionSet) {
  for (const VmTable* t : Tables()) {
    const std::string isa = t->Name;
    for (auto [name, entry] : {std::pair{"Atan2_32f_A24", &VmTable::Atan2}, std::pair{"Pow_32f_A24", &VmTable::Pow}}) {
      const Case& c = Ref(name);
      const auto a = c.at("a").Floats(), b = c.at("b").Floats();
      std::vector<float> dst(a.size());
      (t->*entry)(a.data(), b.data(), dst.data(), static_cast<int>(a.size()));
      // The inner parentheses matter: name is a character pointer, and adding a literal to it
      // directly would not compile. Joining the literal with the string first makes the whole
      // expression a string.
      ExpectUlps(dst, c.at("out").Floats(), 1, name + (" " + isa));
    }
    const Case& c = Ref("Powx_32f_A24");
    const auto a = c.at("a").Floats();
    std::vector<float> dst(a.size());
    // Powx raises a whole vector to one exponent, which the fixture stores as the first element of
    // "val".
    t->Powx(a.data(), dst.data(), static_cast<int>(a.size()), c.at("val").Floats()[0]);
    ExpectUlps(dst, c.at("out").Floats(), 1, "Powx_32f_A24 " + isa);

    // Both outputs are computed for each fixture, but only the one the fixture has references for
    // is compared: the sine on the Sin inputs, the cosine on the Cos inputs.
    for (auto [name, sine] : {std::pair{"Sin_32f_A24", true}, std::pair{"Cos_32f_A24", false}}) {
      const auto x = Ref(name).at("a").Floats();
      std::vector<float> s(x.size()), co(x.size());
      t->SinCos(x.data(), s.data(), co.data(), static_cast<int>(x.size()));
      ExpectUlps(sine ? s : co, Ref(name).at("out").Floats(), 1, "SinCos " + (name + (" " + isa)));
    }
  }
}

// Arguments next to multiples of pi/4 (where the quadrant turns and the remainder is smallest)
// and large ones take the own reductions or the library's: within one step of mpmath on every
// instruction set, through Sin, Cos and SinCos alike, and each value independent of its
// neighbours in the vector (the paths and special values are mixed in each fixture).
TEST(PrimsVectorMath, SineAndCosineNearQuadrantsAndOfLargeArgumentsOnEveryInstructionSet) {
  // The word becomes the middle of the fixture name, as in "SinQuadrants_32f_A24".
  for (const std::string size : {"Quadrants", "Large"}) {
    for (const VmTable* t : Tables()) {
      // The inputs are read from the Sin fixture alone and also used for the cosine, so the Sin
      // and Cos fixtures of one group must hold the same arguments in the same order.
      const auto x = Ref("Sin" + size + "_32f_A24").at("a").Floats();
      const auto wantSin = Ref("Sin" + size + "_32f_A24").at("out").Floats();
      const auto wantCos = Ref("Cos" + size + "_32f_A24").at("out").Floats();
      const int n = static_cast<int>(x.size());
      const std::string isa = size + " " + t->Name;
      std::vector<float> s(x.size()), c(x.size()), s2(x.size()), c2(x.size());
      t->Sin(x.data(), s.data(), n);
      t->Cos(x.data(), c.data(), n);
      t->SinCos(x.data(), s2.data(), c2.data(), n);
      ExpectUlps(s, wantSin, 1, "Sin " + isa);
      ExpectUlps(c, wantCos, 1, "Cos " + isa);
      for (int i = 0; i < n; ++i) {
        // Each argument is computed again as a vector of length one and must give the same value
        // as it did among its neighbours. Zero steps is used instead of float equality because a
        // NaN result never equals itself.
        float one = 0;
        t->Sin(&x[i], &one, 1);
        EXPECT_EQ(UlpSteps(one, s[i]), 0) << isa << " sin alone at " << x[i];
        t->Cos(&x[i], &one, 1);
        EXPECT_EQ(UlpSteps(one, c[i]), 0) << isa << " cos alone at " << x[i];
        EXPECT_EQ(UlpSteps(s2[i], s[i]), 0) << isa << " SinCos at " << x[i];
        EXPECT_EQ(UlpSteps(c2[i], c[i]), 0) << isa << " SinCos at " << x[i];
      }
    }
  }
}

// The public routines go through the widest table; also check them once, with every length
// from 0 to past two blocks of the widest registers, at odd offsets and in place.
TEST(PrimsVectorMath, PublicRoutinesHandleEveryLengthOffsetAndInPlace) {
  const auto& c = Ref("Exp_32f_A24");
  const auto a = c.at("a").Floats(), want = c.at("out").Floats();
  for (int len = 0; len <= 35; ++len)
    for (int offset : {0, 1, 3}) {
      // The fixture may be shorter than the longest request, and such combinations are skipped so
      // that the source is not read past its end.
      if (offset + len > static_cast<int>(a.size())) continue;
      // The buffer is exactly len long, so a tail that stored a whole register would damage the
      // guard. Only the source is shifted, by 0, 4 or 12 bytes.
      Guarded<float> dst(len, kGuard);
      Exp_32f_A24(a.data() + offset, dst.data(), len);
      EXPECT_TRUE(dst.GuardsIntact()) << len;
      const auto got = dst.values();
      for (int i = 0; i < len; ++i) EXPECT_LE(UlpSteps(got[i], want[offset + i]), 1) << len << " " << i;
    }
  // A copy, because the in-place call overwrites its input.
  auto x = a;
  Exp_32f_A24(x.data(), x.data(), static_cast<int>(x.size()));
  ExpectUlps(x, want, 1, "Exp_32f_A24 in place");
  const auto& p = Ref("Pow_32f_A24");
  // Not const: the bases are the first operand and also the destination, so each base must be read
  // before its result is stored over it.
  auto base = p.at("a").Floats();
  const auto e = p.at("b").Floats();
  Pow_32f_A24(base.data(), e.data(), base.data(), static_cast<int>(base.size()));
  ExpectUlps(base, p.at("out").Floats(), 1, "Pow_32f_A24 in place");
  // All three angles lie below pi, so atan2 returns them unchanged; a value such as 4 would come
  // back as 4 - 2 pi.
  float y[3] = {1, 2, 3}, s[3], co[3];
  SinCos_32f_A24(y, s, co, 3);
  Atan2_32f_A24(s, co, y, 3);  // atan2(sin x, cos x) = x
  EXPECT_FLOAT_EQ(y[0], 1.0f);
  EXPECT_FLOAT_EQ(y[2], 3.0f);
}

TEST(PrimsVectorMath, SpecialValues) {
  struct Row {
    void (*Fn)(const float*, float*, int);
    float In, Out;
  };
  // Each row is a function, an input and the expected result. For instance, e^100 is about 2.7e43,
  // beyond the largest float of about 3.4e38, so it becomes infinity, and the arctangent of
  // infinity is pi/2 rounded to float.
  const Row rows[] = {
      {Sqrt_32f_A24, -4, kNaN},  {Sqrt_32f_A24, kInf, kInf},  {Sqrt_32f_A24, -0.0f, -0.0f},
      {Ln_32f_A24, 0, -kInf},    {Ln_32f_A24, -1, kNaN},      {Ln_32f_A24, kInf, kInf},
      {Log10_32f_A24, 0, -kInf}, {Exp_32f_A24, -kInf, 0},     {Exp_32f_A24, kInf, kInf},
      {Exp_32f_A24, 100, kInf},  {Exp_32f_A24, kNaN, kNaN},   {Asin_32f_A24, 2, kNaN},
      {Acos_32f_A24, -2, kNaN},  {Sin_32f_A24, kInf, kNaN},   {Atan_32f_A24, kInf, 1.5707964f},
      {Tanh_32f_A24, -kInf, -1}, {Atanh_32f_A24, 1, kInf},    {Acosh_32f_A24, 0.5f, kNaN},
      {Cbrt_32f_A24, -27, -3},   {Cosh_32f_A24, -kInf, kInf}, {Asinh_32f_A24, -kInf, -kInf},
  };
  for (const auto& r : rows) {
    float out = 0;
    r.Fn(&r.In, &out, 1);
    // Counting steps lets one check serve the finite, infinite and NaN rows, since EXPECT_EQ on
    // two NaN floats would fail.
    EXPECT_EQ(UlpSteps(out, r.Out), 0) << "input " << r.In << " gave " << out;
  }
  // Read the two arrays in columns: (-8, 1/3), (-8, 3), (0, -1), (0, 0), (NaN, 0) and (1, NaN).
  const float base[] = {-8, -8, 0, 0, kNaN, 1}, expo[] = {1.0f / 3, 3, -1, 0, 0, kNaN};
  float pw[6];
  Pow_32f_A24(base, expo, pw, 6);
  EXPECT_TRUE(std::isnan(pw[0]));  // negative base, non-integral exponent
  EXPECT_EQ(pw[1], -512.0f);
  EXPECT_EQ(pw[2], kInf);
  EXPECT_EQ(pw[3], 1.0f);
  EXPECT_EQ(pw[4], 1.0f);  // C's pow: x^0 = 1 even for NaN, 1^y = 1 even for NaN
  EXPECT_EQ(pw[5], 1.0f);
}

TEST(PrimsVectorMath, ComplexFunctionsMatchReferences) {
  const auto& sq = Ref("Sqrt_32fc_A24");
  auto z = sq.at("a").Cplxs();
  std::vector<Cplx> r(z.size());
  Sqrt_32fc_A24(z.data(), r.data(), static_cast<int>(z.size()));
  ExpectCplx(r, sq.at("out").Cplxs(), 1, "Sqrt_32fc_A24");

  const auto& pw = Ref("Pow_32fc_A24");
  const auto b = pw.at("a").Cplxs(), e = pw.at("b").Cplxs();
  std::vector<Cplx> p(b.size());
  Pow_32fc_A24(b.data(), e.data(), p.data(), static_cast<int>(b.size()));
  ExpectCplx(p, pw.at("out").Cplxs(), 1, "Pow_32fc_A24");

  const auto& px = Ref("Powx_32fc_A24");
  // The bases are still those of the Pow_32fc_A24 fixture, so the Powx references must have been
  // made from the same inputs. The result buffer is reused and fully overwritten.
  Powx_32fc_A24(b.data(), p.data(), static_cast<int>(b.size()), px.at("val").Cplxs()[0]);
  ExpectCplx(p, px.at("out").Cplxs(), 1, "Powx_32fc_A24");

  // C's branch rules: sqrt(-4 + 0i) = 2i, sqrt(-4 - 0i) = -2i, sqrt(x + i inf) = inf + i inf
  const Cplx s[] = {{-4, 0}, {-4, -0.0f}, {kNaN, kInf}, {-kInf, 1}, {0, -0.0f}};
  Cplx o[5];
  Sqrt_32fc_A24(s, o, 5);
  EXPECT_EQ(o[0].Re, 0);
  EXPECT_EQ(o[0].Im, 2);
  EXPECT_EQ(o[1].Im, -2);
  EXPECT_EQ(o[2].Re, kInf);
  EXPECT_EQ(o[2].Im, kInf);
  // The square root of -inf + i has a zero real part and an infinite imaginary part.
  EXPECT_EQ(o[3].Re, 0);
  EXPECT_EQ(o[3].Im, kInf);
  EXPECT_EQ(o[4].Re, 0);
  // Negative zero compares equal to zero, so only the sign bit can show that the sign of the
  // imaginary part was kept.
  EXPECT_TRUE(std::signbit(o[4].Im));
}

// ---- the accuracy class: maximum error against double precision over a sweep of the domain

// Inputs: every binade of the domain (random bit patterns) and uniform values, plus both ends.
std::vector<float> SweepInputs(float lo, float hi, int count, std::mt19937& rng) {
  // The ends go in first, so they are part of the sweep whatever the count is.
  std::vector<float> x{lo, hi};
  // Drawn in double because the width of the domain from -kMax to kMax does not fit in a float.
  std::uniform_real_distribution<double> uni(lo, hi);
  // 0x7F7FFFFF is the pattern of the largest finite float, so infinities and NaNs are never drawn.
  // The sign bit is added separately below.
  std::uniform_int_distribution<uint32_t> bits(0, 0x7F7FFFFF);
  // A turn adds the uniform value and, if it falls inside the domain, the random pattern too. The
  // result can thus be one longer than count.
  while (static_cast<int>(x.size()) < count) {
    // Uniform values crowd into the top binades: on [0, kMax] about half lie above kMax / 2. The
    // bit patterns below spread over the exponents and reach the small magnitudes.
    x.push_back(static_cast<float>(uni(rng)));
    uint32_t b = bits(rng) | (rng() & 0x80000000u);
    float v;
    std::memcpy(&v, &b, 4);
    if (v >= lo && v <= hi) x.push_back(v);
  }
  return x;
}

int SweepCount() {
  const char* env = std::getenv("KALVO_ULP_SAMPLES");  // larger sweeps on request
  // Without the variable the sweep takes 65536 inputs. Text that atoi reads as 0 leaves just the
  // two ends of the domain.
  return env ? std::atoi(env) : 1 << 16;
}

TEST(PrimsVectorMath, MaximumErrorAgainstDoublePrecisionIsWithinOneUlp) {
  // A fixed seed repeats the same inputs on each run. The generator is shared by all the functions
  // in turn, so adding or moving a row changes the inputs of those after it.
  std::mt19937 rng(7);
  const int count = SweepCount();
  for (const auto& f : kUnary) {
    const auto x = SweepInputs(f.Lo, f.Hi, count, rng);
    std::vector<float> y(x.size());
    for (const VmTable* t : Tables()) {
      (t->*f.Entry)(x.data(), y.data(), static_cast<int>(x.size()));
      double worst = 0;
      float worstAt = 0;
      for (size_t i = 0; i < x.size(); ++i) {
        // The error is measured against the unrounded double value, so even a correctly rounded
        // result can show up to 0.5 ulp. The limit of 1.0 below leaves another half step for the
        // approximation.
        const double err = UlpError(y[i], f.Exact(x[i]));
        if (err > worst) worst = err, worstAt = x[i];
      }
      // Printed for passing functions as well, to keep the measured accuracy visible. Nine
      // significant digits are enough to recover the exact float argument.
      std::printf("max error %-14s %-6s %.4f ulp (at %.9g)\n", f.Name, t->Name, worst, worstAt);
      EXPECT_LE(worst, 1.0) << f.Name << " " << t->Name << " at " << worstAt;
    }
  }
  struct Binary {
    const char* Name;
    detail::VmBinary VmTable::*Entry;
    double (*Exact)(double, double);
    float Lo1, Hi1, Lo2, Hi2;
  };
  // The bases of Pow stay non-negative so that fractional exponents have real results. The corner
  // 1e4^20 = 1e80 is far beyond float, so overflow and underflow are part of the sweep.
  const Binary binaries[] = {
      {"Atan2_32f_A24", &VmTable::Atan2, [](double y, double x) { return std::atan2(y, x); }, -kMax, kMax, -kMax, kMax},
      {"Pow_32f_A24", &VmTable::Pow, [](double b, double e) { return std::pow(b, e); }, 0, 1e4, -20, 20},
  };
  for (const auto& f : binaries) {
    const auto a = SweepInputs(f.Lo1, f.Hi1, count, rng), b = SweepInputs(f.Lo2, f.Hi2, count, rng);
    // The two sweeps can differ in length by one, so only the common part is paired.
    const int n = static_cast<int>(std::min(a.size(), b.size()));
    std::vector<float> y(n);
    for (const VmTable* t : Tables()) {
      (t->*f.Entry)(a.data(), b.data(), y.data(), n);
      double worst = 0;
      for (int i = 0; i < n; ++i) worst = std::max(worst, UlpError(y[i], f.Exact(a[i], b[i])));
      std::printf("max error %-14s %-6s %.4f ulp\n", f.Name, t->Name, worst);
      EXPECT_LE(worst, 1.0) << f.Name << " " << t->Name;
    }
  }
}

}  // namespace
}  // namespace kalvo::prims::test
