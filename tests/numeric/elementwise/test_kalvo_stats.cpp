// Reductions of vectors against NumPy/SciPy (tests/data/reduce_reference.txt, made by
// make_reduce.py), closed forms, empty data, the ordering of complex extremes and the messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "numeric/Kalvo.h"
#include "tests/numeric/KalvoTestUtil.h"

namespace kalvo {
namespace {

using testing::MessageOf;

// Parses reduce_reference.txt into a map from record name to a list of doubles, from which the
// tests take their expected values. A lookup name is the data record's name plus a suffix, such as
// "r7" for the input and "r7.sum" for its sum. A missing file or record throws, so an absent
// reference cannot pass as an expected value of 0.
class TReduceReference {
public:
  static const TReduceReference& Get() {
    // The file is parsed on the first call and the one object is then shared by the tests. If the
    // constructor throws, the static stays uninitialised and the next call tries again.
    static const TReduceReference ref;
    return ref;
  }
  const std::vector<double>& Values(const std::string& Name) const {
    // A const map has no operator[], and on a mutable one it would add an empty record for a
    // misspelt name; find lets the error carry the name.
    auto it = FRecords.find(Name);
    if (it == FRecords.end()) throw std::runtime_error("fixture has no record " + Name);
    return it->second;
  }
  // Scalars are stored as records of one value; at(0) throws on a record with count 0 instead of
  // reading past its end.
  double Value(const std::string& Name) const { return Values(Name).at(0); }
  // Indexes are stored as doubles like the rest of the file, which hold any int32 value exactly,
  // -1 included.
  int32_t Index(const std::string& Name) const { return static_cast<int32_t>(Value(Name)); }
  // The real part comes first, then the imaginary part, both narrowed to single.
  TCplx Cplx(const std::string& Name) const { return {float(Values(Name).at(0)), float(Values(Name).at(1))}; }

private:
  TReduceReference() {
    std::ifstream in(std::string(KALVO_TEST_DATA) + "/reduce_reference.txt");
    if (!in) throw std::runtime_error("reduce_reference.txt missing");
    std::string name;
    size_t count = 0;
    // A record is a name, a count and that many values, separated by any whitespace. The loop ends
    // at the first name and count that cannot be read, which includes the end of the file.
    while (in >> name >> count) {
      std::vector<double> values(count);
      for (auto& v : values) {
        // The string starts empty for each value, so in a record cut short it stays empty and stod
        // throws instead of leaving zeros in the data.
        std::string text;
        in >> text;
        v = std::stod(text);  // also reads "nan"
      }
      // If a name occurs twice, the later record replaces the earlier one.
      FRecords[name] = std::move(values);
    }
  }
  std::map<std::string, std::vector<double>> FRecords;
};

// Complex data comes as interleaved real and imaginary parts, so ten numbers make a vector of
// length 5, and their count must be even. The copy narrows the doubles to single.
void Fill(TVec& V, const std::vector<double>& Floats, bool Complex) {
  V.Size(static_cast<int32_t>(Complex ? Floats.size() / 2 : Floats.size()), Complex);
  std::copy(Floats.begin(), Floats.end(), V.Values());
}

// Replaces the contents of V and returns it, so that a test can fill a vector and call a reduction
// on it in one expression. The vector keeps these values for the checks that follow.
TVec& Vec(TVec& V, std::initializer_list<float> Values) {
  V.Size(static_cast<int32_t>(Values.size()));
  std::copy(Values.begin(), Values.end(), V.Values());
  return V;
}

TVec& CVec(TVec& V, std::initializer_list<TCplx> Values) {
  V.Size(static_cast<int32_t>(Values.size()), true);
  std::copy(Values.begin(), Values.end(), V.CValues());
  return V;
}

// Every reduction accumulates in double and rounds its result to single once or twice (RMS rounds
// the norm first), so 1e-6 of the reference leaves room for that and nothing else.
::testing::AssertionResult Near(double Got, double Want, double RelTol = 1e-6) {
  // An expected NaN is met by NaN alone, while a NaN result against a number fails because the
  // comparison is false. An expected 0 leaves no tolerance, so the result must then be exactly 0.
  if (std::isnan(Want) ? std::isnan(Got) : std::fabs(Got - Want) <= RelTol * std::fabs(Want))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << Got << ", want " << Want;
}
::testing::AssertionResult Near(const TCplx& Got, const TCplx& Want, double RelTol = 1e-6) {
  // The tolerance of both parts follows the magnitude of the expected number, not each part's own
  // size. For (1000, 0.001) each part may be off by about 0.001; a small part left over from
  // cancellation could not meet a tolerance of its own.
  const double scale = std::hypot(Want.Re, Want.Im);
  if (std::fabs(Got.Re - Want.Re) <= RelTol * scale && std::fabs(Got.Im - Want.Im) <= RelTol * scale)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << Got.Re << ", " << Got.Im << "), want (" << Want.Re << ", "
                                       << Want.Im << ")";
}

class KalvoStats : public testing::KalvoCacheTest {};

TEST_F(KalvoStats, RealReductionsMatchNumpy) {
  const auto& ref = TReduceReference::Get();
  for (const std::string name : {"r1", "r2", "r7", "r1000", "ones"}) {
    SCOPED_TRACE(name);
    TVec x, y;
    Fill(x, ref.Values(name), false);
    // The record with the suffix "b" is the second operand of the dot product and must have the
    // same length as x.
    Fill(y, ref.Values(name + "b"), false);
    const int32_t n = x.Length();
    EXPECT_TRUE(Near(x.Sum(), ref.Value(name + ".sum")));
    EXPECT_TRUE(Near(x.Mean(), ref.Value(name + ".mean")));
    // An extreme is one of the vector's own elements and involves no arithmetic, so it must equal
    // the reference, narrowed to single, exactly.
    EXPECT_EQ(x.Max(), float(ref.Value(name + ".max")));
    EXPECT_EQ(x.Min(), float(ref.Value(name + ".min")));
    float v = 0, mx = 0, mn = 0;
    // -2 is neither a valid index nor the -1 reported for empty data, so an output that is never
    // written shows up.
    int32_t at = -2, maxAt = -2, minAt = -2;
    x.Min(v, at);
    EXPECT_EQ(v, float(ref.Value(name + ".min")));
    EXPECT_EQ(at, ref.Index(name + ".argmin"));
    // Index 0 with Len -1 covers the whole vector, so the ranged form must give the same index as
    // the full one.
    x.Max(v, at, 0, -1);
    EXPECT_EQ(at, ref.Index(name + ".argmax"));
    x.MinMax(mx, maxAt, mn, minAt);
    EXPECT_EQ(mx, float(ref.Value(name + ".max")));
    EXPECT_EQ(maxAt, ref.Index(name + ".argmax"));
    EXPECT_EQ(mn, float(ref.Value(name + ".min")));
    EXPECT_EQ(minAt, ref.Index(name + ".argmin"));
    x.MinMax(mx, mn);
    EXPECT_EQ(mx, float(ref.Value(name + ".max")));
    EXPECT_EQ(mn, float(ref.Value(name + ".min")));
    EXPECT_TRUE(Near(x.NormL2(), ref.Value(name + ".norm")));
    EXPECT_TRUE(Near(x.RMS(), ref.Value(name + ".rms")));
    EXPECT_TRUE(Near(x.Median(0, -1), ref.Value(name + ".median")));
    EXPECT_TRUE(Near(x.DotProd(y), ref.Value(name + ".dot")));
    const double prod = ref.Value(name + ".prod");
    // Outside these bounds the product nears the limits of single precision: above about 3.4e38 it
    // overflows, and below about 1.2e-38 it loses digits, so a relative tolerance would mean
    // nothing. A product of 0 is skipped as well.
    if (std::fabs(prod) < 1e38 && std::fabs(prod) > 1e-37) {
      EXPECT_TRUE(Near(x.Product(), prod));
    }
    // The deviation divides by n - 1, which is 0 for a single value, hence NaN. The remaining
    // checks need a deviation and are skipped.
    if (n < 2) {
      EXPECT_TRUE(std::isnan(x.StdDev()));
      continue;
    }
    EXPECT_TRUE(Near(x.StdDev(), ref.Value(name + ".std")));
    // The mean and deviation handed to the calls below come from the fixture, not from x.Mean()
    // and x.StdDev(), so an error in those two does not spread into the higher moments.
    const float m = float(ref.Value(name + ".m")), s = float(ref.Value(name + ".s"));
    EXPECT_TRUE(Near(x.StdDev(m), ref.Value(name + ".std"), 1e-5));
    EXPECT_TRUE(Near(x.Skewness(m, s), ref.Value(name + ".skew")));
    EXPECT_TRUE(Near(x.Kurtosis(m, s), ref.Value(name + ".kurt")));
  }
}

TEST_F(KalvoStats, RangedReductionsUseTheRangeAndReportWholeIndexes) {
  const auto& ref = TReduceReference::Get();
  TVec x;
  Fill(x, ref.Values("r1000"), false);
  // The range covers elements 100 to 599 and leaves out both ends of the vector, so ignoring
  // either Index or Len changes what is reduced.
  const int32_t index = 100, len = 500;
  float v = 0, mx = 0, mn = 0;
  x.Sum(v, index, len);
  EXPECT_TRUE(Near(v, ref.Value("r1000.range.sum")));
  EXPECT_TRUE(Near(x.Mean(index, len), ref.Value("r1000.range.mean")));
  x.Mean(v, index, len);
  EXPECT_TRUE(Near(v, ref.Value("r1000.range.mean")));
  x.Max(v, index, len);
  EXPECT_EQ(v, float(ref.Value("r1000.range.max")));
  x.Min(v, index, len);
  EXPECT_EQ(v, float(ref.Value("r1000.range.min")));
  int32_t at = -2;
  x.Max(v, at, index, len);
  EXPECT_EQ(at, ref.Index("r1000.range.argmax"));
  x.Min(v, at, index, len);
  EXPECT_EQ(at, ref.Index("r1000.range.argmin"));
  x.MinMax(mx, mn, index, len);
  EXPECT_EQ(mx, float(ref.Value("r1000.range.max")));
  EXPECT_EQ(mn, float(ref.Value("r1000.range.min")));
  EXPECT_TRUE(Near(x.NormL2(index, len), ref.Value("r1000.range.norm")));
  EXPECT_TRUE(Near(x.RMS(index, len), ref.Value("r1000.range.rms")));
  EXPECT_TRUE(Near(x.Median(index, len), ref.Value("r1000.range.median")));
  EXPECT_TRUE(Near(x.StdDev(float(ref.Value("r1000.range.m")), index, len), ref.Value("r1000.range.std_m")));
  // Len = -1: to the end.
  x.Sum(v, 990, -1);
  // The start value 0.0 makes accumulate add the last ten elements in double; an integer 0 would
  // truncate after each step.
  EXPECT_TRUE(Near(v, std::accumulate(x.Values() + 990, x.Values() + 1000, 0.0)));
}

TEST_F(KalvoStats, ComplexReductionsMatchNumpy) {
  const auto& ref = TReduceReference::Get();
  for (const std::string name : {"c5", "c100"}) {
    SCOPED_TRACE(name);
    TVec z, w, r;
    Fill(z, ref.Values(name), true);
    Fill(w, ref.Values(name + "b"), true);
    Fill(r, ref.Values(name + "r"), false);
    TCplx c{};
    z.Sum(c);
    EXPECT_TRUE(Near(c, ref.Cplx(name + ".sum")));
    z.Mean(c);
    EXPECT_TRUE(Near(c, ref.Cplx(name + ".mean")));
    EXPECT_TRUE(Near(z.NormL2(), ref.Value(name + ".norm")));
    EXPECT_TRUE(Near(z.RMS(), ref.Value(name + ".rms")));
    z.Product(c);
    EXPECT_TRUE(Near(c, ref.Cplx(name + ".prod")));
    // The complex Max and Min return the index and write the element itself to c.
    EXPECT_EQ(z.Max(c), ref.Index(name + ".argmax"));
    EXPECT_EQ(c.Re, z.CValues()[ref.Index(name + ".argmax")].Re);
    EXPECT_EQ(z.Min(c), ref.Index(name + ".argmin"));
    z.DotProd(w, c);
    EXPECT_TRUE(Near(c, ref.Cplx(name + ".dot")));
    // The flag conjugates the argument w, not the object the method is called on.
    z.DotProd(w, true, c);
    EXPECT_TRUE(Near(c, ref.Cplx(name + ".vdot")));
    z.DotProd(r, c);  // a real operand acts as a complex one with zero imaginary parts
    EXPECT_TRUE(Near(c, ref.Cplx(name + ".dot_real")));
    // Without conjugation the product does not depend on the order of the operands, so the same
    // record serves for both.
    r.DotProd(z, c);
    EXPECT_TRUE(Near(c, ref.Cplx(name + ".dot_real")));
  }
  // Ranged complex forms: the range's sum and mean, the extreme's index in the whole vector.
  TVec z;
  // The outer (9, 9) elements would win Max and spoil the sum if the range leaked. Inside it the
  // squared magnitudes are 5, 10 and 0.25, so the largest is at index 2 and the smallest at index
  // 3 of the whole vector.
  CVec(z, {{9, 9}, {1, 2}, {3, -1}, {0, 0.5f}, {9, 9}});
  TCplx c{};
  z.Sum(c, 1, 3);
  EXPECT_EQ(c.Re, 4.0f);
  EXPECT_EQ(c.Im, 1.5f);
  z.Mean(1, 3, c);
  EXPECT_TRUE(Near(c, {4.0f / 3, 0.5f}));
  EXPECT_EQ(z.Max(c, 1, 3), 2);
  EXPECT_EQ(z.Max(1, 3, c), 2);
  EXPECT_EQ(z.Min(c, 1, 3), 3);
  EXPECT_EQ(c.Im, 0.5f);
}

// Empty data: NaN with indexes -1, sums and means 0, products 1.
TEST_F(KalvoStats, EmptyData) {
  // e stays as constructed, an empty real vector, while ec is empty but complex; the forms that
  // write a complex result are tried mainly on ec.
  TVec e, ec, e2;
  ec.Size(0, true);
  float v = 0, mx = 0, mn = 0;
  // The indexes start at 0, a plausible answer, so the -1 below must have been written by the
  // call.
  int32_t at = 0, maxAt = 0, minAt = 0;
  TCplx c{};
  EXPECT_EQ(e.Sum(), 0.0f);
  EXPECT_EQ(e.Mean(), 0.0f);
  EXPECT_EQ(e.Product(), 1.0f);
  e.Product(c);
  EXPECT_TRUE(c.Re == 1 && c.Im == 0);
  ec.Product(c);
  EXPECT_TRUE(c.Re == 1 && c.Im == 0);
  ec.Sum(c);
  EXPECT_TRUE(c.Re == 0 && c.Im == 0);
  ec.Mean(c);
  EXPECT_TRUE(c.Re == 0 && c.Im == 0);
  EXPECT_TRUE(std::isnan(e.Max()));
  EXPECT_TRUE(std::isnan(e.Min()));
  e.Min(v, at);
  EXPECT_TRUE(std::isnan(v) && at == -1);
  e.MinMax(mx, mn);
  EXPECT_TRUE(std::isnan(mx) && std::isnan(mn));
  e.MinMax(mx, maxAt, mn, minAt);
  EXPECT_TRUE(std::isnan(mx) && std::isnan(mn) && maxAt == -1 && minAt == -1);
  EXPECT_EQ(ec.Max(c), -1);
  EXPECT_TRUE(std::isnan(c.Re) && std::isnan(c.Im));
  EXPECT_TRUE(std::isnan(e.NormL2()));
  EXPECT_TRUE(std::isnan(e.RMS()));
  EXPECT_TRUE(std::isnan(e.StdDev()));
  EXPECT_TRUE(std::isnan(e.Median(0, 0)));
  EXPECT_TRUE(std::isnan(e.DotProd(e2)));
  ec.DotProd(ec, c);  // the same object may stand on both sides
  EXPECT_TRUE(std::isnan(c.Re) && std::isnan(c.Im));

  // Empty ranges of a filled vector.
  TVec x;
  Vec(x, {5, 1, 7});
  x.Sum(v, 1, 0);
  EXPECT_EQ(v, 0.0f);
  // Index may equal the length as long as Len is 0: an empty range at the very end is valid, not
  // out of range.
  x.Max(v, at, 3, 0);
  EXPECT_TRUE(std::isnan(v) && at == -1);
  x.MinMax(mx, mn, 2, 0);
  EXPECT_TRUE(std::isnan(mx) && std::isnan(mn));
  x.Product(v, 0, 0);
  EXPECT_EQ(v, 1.0f);
  EXPECT_TRUE(std::isnan(x.NormL2(1, 0)));
  // This range holds one element, not none. Even with the mean given, n - 1 is 0 and the result is
  // NaN.
  EXPECT_TRUE(std::isnan(x.StdDev(1.0f, 0, 1)));
}

TEST_F(KalvoStats, DeviationAroundAFloatMeanOfALargeOffset) {
  // Mean 1e4, deviation 0.01: the float mean is off by about 1e-4, which must not matter.
  const auto& ref = TReduceReference::Get();
  TVec x;
  Fill(x, ref.Values("offset"), false);
  // Near 1e4 neighbouring floats lie about 0.001 apart, a tenth of the deviation being measured,
  // so m can seldom be the exact mean.
  const float m = float(ref.Value("offset.m"));
  EXPECT_TRUE(Near(x.StdDev(m), ref.Value("offset.std"), 1e-4));
  EXPECT_TRUE(Near(x.StdDev(m, 0, x.Length()), ref.Value("offset.std"), 1e-4));
  EXPECT_TRUE(Near(x.StdDev(), ref.Value("offset.std"), 1e-4));
}

TEST_F(KalvoStats, ClosedForms) {
  TVec x;
  // The squared distances from the mean 2.5 are 2.25, 0.25, 0.25 and 2.25, which add up to 5 and
  // are divided by n - 1 = 3.
  EXPECT_FLOAT_EQ(Vec(x, {1, 2, 3, 4}).StdDev(), std::sqrt(5.0f / 3));
  EXPECT_FLOAT_EQ(x.StdDev(2.5f), std::sqrt(5.0f / 3));
  EXPECT_EQ(x.Sum(), 10.0f);
  EXPECT_EQ(x.Product(), 24.0f);
  EXPECT_EQ(x.First(), 1.0f);
  EXPECT_EQ(x.Last(), 4.0f);
  // RMS divides by n, unlike StdDev: (1 + 4 + 9 + 16) / 4 = 7.5.
  EXPECT_FLOAT_EQ(x.RMS(), std::sqrt(7.5f));
  // The range picks 1, 2, 3, 4 and leaves out the tens at both ends, so the result is that of the
  // first check.
  EXPECT_FLOAT_EQ(Vec(x, {10, 1, 2, 3, 4, 10}).StdDev(2.5f, 1, 4), std::sqrt(5.0f / 3));
  EXPECT_TRUE(std::isnan(Vec(x, {3}).StdDev()));
  EXPECT_EQ(Vec(x, {3, 1, 2}).Median(0, -1), 2.0f);
  // With an even count the median is the mean of the two middle values, here (2 + 3) / 2.
  EXPECT_EQ(Vec(x, {4, 1, 3, 2}).Median(0, -1), 2.5f);
  // x must still be in its original order here. Had the previous Median sorted it in place, the
  // range would hold 2 and 3 and give 2.5.
  EXPECT_EQ(x.Median(1, 2), 2.0f);  // (1, 3)
  float v = 0;
  int32_t at = 0;
  // The range holds 7, 3, 9; the index of the 9 is 4, counted from the start of the vector and not
  // 2 from the start of the range.
  Vec(x, {5, 1, 7, 3, 9}).Max(v, at, 2, 3);
  EXPECT_EQ(v, 9.0f);
  EXPECT_EQ(at, 4);
  Vec(x, {2, 1, 5, 1, 5}).Min(v, at);  // ties: the first occurrence
  EXPECT_EQ(at, 1);
  x.Max(v, at, 0, -1);
  EXPECT_EQ(at, 2);

  // Skewness and kurtosis: a zero standard deviation gives +INF; too few values NaN.
  Vec(x, {2, 2, 2, 2});
  // The deviation is taken from the argument, so the 0 passed here is what leads to infinity.
  EXPECT_EQ(x.Skewness(2, 0), inf);
  EXPECT_EQ(x.Kurtosis(2, 0), inf);
  // Skewness needs at least three values and kurtosis at least four. The {1, 2, 3} that is too
  // short for kurtosis is then enough for skewness, where the cubes of -1, 0 and 1 cancel to 0.
  EXPECT_TRUE(std::isnan(Vec(x, {1, 2}).Skewness(1.5f, 1)));
  EXPECT_TRUE(std::isnan(Vec(x, {1, 2, 3}).Kurtosis(2, 1)));
  EXPECT_FLOAT_EQ(x.Skewness(2, 1), 0.0f);
  // A constant vector has no spread also when the rounding of the sums does not cancel exactly.
  x.Size(1000);
  // 0.1 has no exact binary form, so a thousand of them need not add up to a clean multiple. The
  // result must still be exactly 0, not a tiny remainder or the NaN of a negative square root.
  std::fill_n(x.Values(), 1000, 0.1f);
  EXPECT_EQ(x.StdDev(x.Mean()), 0.0f);
}

// Equal magnitudes are ordered by phase angle in (-pi, pi]: Max takes the largest angle, Min the
// smallest; exact duplicates keep the earlier element.
TEST_F(KalvoStats, ComplexExtremesOrderByMagnitudeThenPhase) {
  TVec z;
  TCplx c{};
  // The angles are 0, pi/2, pi and -pi/2, so (-1, 0) is the largest and (0, -1) the smallest.
  CVec(z, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
  EXPECT_EQ(z.Max(c), 2);
  EXPECT_TRUE(c.Re == -1 && c.Im == 0);
  EXPECT_EQ(z.Min(c), 3);
  EXPECT_TRUE(c.Re == 0 && c.Im == -1);

  // Eight points of the same squared magnitude (the parts swapped or negated), in every quadrant
  // and on both sides of each quadrant's diagonal, in a scrambled order.
  const std::vector<TCplx> ring = {{0.6f, -0.8f}, {-0.8f, 0.6f}, {0.8f, 0.6f},   {-0.6f, -0.8f},
                                   {0.6f, 0.8f},  {0.8f, -0.6f}, {-0.6f, 0.8f}, {-0.8f, -0.6f}};
  // Each rotation starts the scan at another point, so the answer cannot depend on which tied
  // element is met first. Unrotated, the largest angle is at index 1 and the smallest at 7; after
  // one step they are at 0 and 6.
  for (size_t rot = 0; rot < ring.size(); rot++) {
    std::vector<TCplx> v(ring);
    std::rotate(v.begin(), v.begin() + rot, v.end());
    z.Size(static_cast<int32_t>(v.size()), true);
    std::copy(v.begin(), v.end(), z.CValues());
    // The expected indexes come from a plain search over atan2. The eight angles differ, so there
    // is exactly one answer for each extreme.
    auto phase = [&](size_t i) { return std::atan2(v[i].Im, v[i].Re); };
    size_t hi = 0, lo = 0;
    for (size_t i = 1; i < v.size(); i++) {
      if (phase(i) > phase(hi)) hi = i;
      if (phase(i) < phase(lo)) lo = i;
    }
    EXPECT_EQ(z.Max(c), static_cast<int32_t>(hi)) << "rotation " << rot;
    EXPECT_EQ(z.Min(c), static_cast<int32_t>(lo)) << "rotation " << rot;
  }

  CVec(z, {{0.5f, 0.5f}, {2, 0}, {0.5f, 0.5f}, {0, -2}, {0, -2}, {2, 0}});
  EXPECT_EQ(z.Max(c), 1);  // (2, 0) and (0, -2) tie in magnitude; angle 0 beats -pi/2
  EXPECT_EQ(z.Min(c), 0);  // duplicates: the earlier one
  // The range starts at the second (0.5, 0.5), so that one is now the first smallest element.
  EXPECT_EQ(z.Min(c, 2, 4), 2);
  // Elements 3 to 5 are (0, -2), (0, -2) and (2, 0). The last ties in magnitude but has the larger
  // angle, so a later element must be able to displace an earlier one.
  EXPECT_EQ(z.Max(c, 3, 3), 5);
}

TEST_F(KalvoStats, ProductsAndDotProducts) {
  TVec x, y, z;
  TCplx c{};
  float v = 0;
  // From index 1 to the end: -3 · 0.5 · 4 = -6, without the leading 2.
  Vec(x, {2, -3, 0.5f, 4}).Product(v, 1, -1);
  EXPECT_EQ(v, -6.0f);
  x.Product(c);  // real data: (product, 0)
  EXPECT_TRUE(c.Re == -12 && c.Im == 0);
  CVec(z, {{0, 1}, {0, 1}, {1, 1}}).Product(c);  // i·i·(1 + i) = -1 - i
  EXPECT_TRUE(c.Re == -1 && c.Im == -1);

  // 4 - 10 + 18 = 12. The operands are separate vectors, so it does not matter which of the two is
  // filled first.
  EXPECT_EQ(Vec(x, {1, 2, 3}).DotProd(Vec(y, {4, -5, 6})), 12.0f);
  CVec(x, {{1, 1}});
  CVec(y, {{0, 1}});
  x.DotProd(y, true, c);  // conj(i)·(1 + i)
  EXPECT_TRUE(c.Re == 1 && c.Im == -1);
  x.DotProd(y, false, c);  // i·(1 + i)
  EXPECT_TRUE(c.Re == -1 && c.Im == 1);
  x.DotProd(y, c);
  EXPECT_TRUE(c.Re == -1 && c.Im == 1);
}

TEST_F(KalvoStats, MessagesAndTheirOrder) {
  // Two real and two complex vectors, of lengths 3 and 2, are enough to provoke a wrong kind, a
  // wrong length or both at once.
  TVec r, c, c2, r2;
  Vec(r, {1, 2, 3});
  CVec(c, {{1, 2}, {3, 4}, {5, 6}});
  Vec(r2, {1, 2});
  CVec(c2, {{1, 2}, {3, 4}});
  float v = 0, mx = 0, mn = 0;
  int32_t at = 0, at2 = 0;
  TCplx z{};
  // One refused call: a label for the failure output, the call itself and the exact text it must
  // raise. The lambdas capture the locals by reference, so they must run while those are alive.
  struct Case {
    const char* What;
    std::function<void()> Call;
    const char* Message;
  };
  // Texts must match to the letter, including the missing space before "Length" and the lower-case
  // "true" of MinMax. Cases that break two rules at once fix which check comes first: the ranged
  // Sum reports the range before the complex data, the ranged Product the other way round, and
  // DotProd reports differing lengths before complex operands.
  const Case cases[] = {
      {"Sum", [&] { c.Sum(); }, "Complex = True"},
      {"Sum ranged", [&] { c.Sum(v, 0, 2); }, "Complex = True"},
      {"Sum ranged, range first", [&] { c.Sum(v, 2, 2); }, "Self params out of range: Index: 2, Len: 2,Length: 3"},
      {"Sum complex", [&] { r.Sum(z); }, "TKalvo.Sum: Self is not complex"},
      {"Sum complex ranged", [&] { r.Sum(z, 0, 1); }, "TKalvo.Sum: Self is not complex"},
      {"Mean", [&] { c.Mean(); }, "Complex = True"},
      {"Mean ranged", [&] { c.Mean(0, 1); }, "Complex = True"},
      {"Mean complex", [&] { r.Mean(z); }, "Complex = False"},
      {"Mean complex ranged", [&] { r.Mean(0, 1, z); }, "Complex = False"},
      {"Max", [&] { c.Max(); }, "Complex = True"},
      {"Min", [&] { c.Min(); }, "Complex = True"},
      {"Max ranged", [&] { c.Max(v, 0, 1); }, "Complex = True"},
      {"Min with index", [&] { c.Min(v, at); }, "Complex = True"},
      {"Max with index ranged", [&] { c.Max(v, at, 0, 1); }, "Complex = True"},
      {"Min with index, range first", [&] { c.Min(v, at, 1, 3); },
       "Self params out of range: Index: 1, Len: 3,Length: 3"},
      {"Max complex", [&] { r.Max(z); }, "Complex = False"},
      {"Min complex ranged", [&] { r.Min(z, 0, 1); }, "Complex = False"},
      {"Max complex, range first", [&] { r.Max(z, 3, 1); }, "Self params out of range: Index: 3, Len: 1,Length: 3"},
      {"MinMax", [&] { c.MinMax(mx, mn); }, "Complex = true"},
      {"MinMax ranged", [&] { c.MinMax(mx, mn, 0, 1); }, "Complex = true"},
      {"MinMax ranged, range first", [&] { c.MinMax(mx, mn, 0, 4); },
       "Self params out of range: Index: 0, Len: 4,Length: 3"},
      {"MinMax with indexes", [&] { c.MinMax(mx, at, mn, at2); }, "Complex = true"},
      {"StdDev", [&] { c.StdDev(); }, "Complex = True"},
      {"StdDev around a mean", [&] { c.StdDev(1.0f); }, "Complex = True"},
      {"Skewness", [&] { c.Skewness(1, 1); }, "TKalvo.Skewness: Complex vector is not allowed"},
      {"Kurtosis", [&] { c.Kurtosis(1, 1); }, "TKalvo.Kurtosis: Complex vector is not allowed"},
      {"Median", [&] { c.Median(0, 1); }, "Complex = True"},
      {"Median, range first", [&] { c.Median(0, 9); }, "Self params out of range: Index: 0, Len: 9,Length: 3"},
      {"Product", [&] { c.Product(); }, "Complex = True"},
      {"Product ranged, complex first", [&] { c.Product(v, 0, 9); }, "Complex = True"},
      {"Product ranged", [&] { r.Product(v, 0, 9); }, "Self params out of range: Index: 0, Len: 9,Length: 3"},
      {"DotProd lengths", [&] { c.DotProd(r2); }, "DotProd: Vec.Length <> Self.Length"},
      {"DotProd complex", [&] { c.DotProd(r); }, "Vec.Complex or Self.Complex"},
      {"DotProd complex lengths", [&] { r.DotProd(c2, z); }, "DotProd: Vec.Length <> Self.Length"},
      {"DotProd complex of reals", [&] { r.DotProd(r, z); }, "not (fComplex or Vec.Complex)"},
      {"DotProd conj of reals", [&] { r.DotProd(r, true, z); }, "not (fComplex or Vec.Complex)"},
      {"DotProd conj mixed", [&] { c.DotProd(r, true, z); }, "ConjVec and (fComplex <> Vec.Complex)"},
      {"First complex", [&] { c.First(); }, "TKalvo.First: Complex!"},
      {"Last complex", [&] { c.Last(); }, "TKalvo.Last: Complex!"},
  };
  // EXPECT_EQ does not stop the loop, so one run lists all the cases that differ, each by its
  // label.
  for (const Case& k : cases) EXPECT_EQ(MessageOf(k.Call), k.Message) << k.What;

  TVec e;
  EXPECT_THROW(e.First(), EKalvoRangeError);
  EXPECT_EQ(MessageOf([&] { e.First(); }), "TKalvo.First: fLength = 0");
  EXPECT_EQ(MessageOf([&] { e.Last(); }), "TKalvo.Last: fLength = 0");
  EXPECT_THROW(c.Sum(), EKalvoInvalidArgument);
  // This call breaks both rules, complex data and a range past the end; the exception type
  // confirms that the range is checked first.
  EXPECT_THROW(c.Min(v, at, 1, 3), EKalvoRangeError);

  // The "always" checks hold without ConditionCheck too; the complex sum of unchecked real data
  // is the real sum (the values are never read as pairs past their end).
  r.SetConditionCheck(false);
  // The switch belongs to the single object, so it is turned off on both vectors used below.
  c.SetConditionCheck(false);
  EXPECT_EQ(MessageOf([&] { c.Mean(); }), "Complex = True");
  EXPECT_EQ(MessageOf([&] { r.DotProd(r2); }), "DotProd: Vec.Length <> Self.Length");
  EXPECT_EQ(MessageOf([&] { c.DotProd(r, true, z); }), "ConjVec and (fComplex <> Vec.Complex)");
  r.Sum(z);
  EXPECT_TRUE(z.Re == 6 && z.Im == 0);
}

}  // namespace
}  // namespace kalvo
