// Every wider build of the element-wise loops this processor runs gives the baseline build's
// results bit for bit, on awkward data (NaN with payloads, infinities, signed zeros, denormals,
// extremes), odd lengths and starts off the vector boundaries, in place and out of place; the
// segment extremes of every build are those of a one-by-one model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/prims/Stats.h"
#include "platform/prims/loops/LoopTable.h"

namespace kalvo::prims::test {
namespace {

using detail::LoopTable;

std::vector<const LoopTable*> WiderTables() {
  std::vector<const LoopTable*> t;
  if (detail::LoopsAvx2()) t.push_back(detail::LoopsAvx2());
  if (detail::LoopsAvx512()) t.push_back(detail::LoopsAvx512());
  return t;
}

float Bits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

// Values where vector and scalar code could part: NaNs of both signs with payloads (the first
// four), infinities, signed zeros, denormals, the extremes, halves (rounding), values beyond the
// integer ranges.
constexpr int kNaNs = 4;
const float kAwkward[] = {Bits(0x7FC00000), Bits(0xFFC00001), Bits(0x7FA12345), Bits(0xFF812345),
                          Bits(0x7F800000), Bits(0xFF800000), 0.0f,             -0.0f,
                          Bits(0x00000001), Bits(0x807FFFFF), Bits(0x00400000), 1.17549435e-38f,
                          3.40282347e38f,   -3.40282347e38f,  0.5f,             -2.5f,
                          32767.5f,         -32768.5f,        2147483648.0f,    -2147483904.0f,
                          8388607.5f,       1e-3f,            7.0f,             -1.0f};
constexpr int kAwkwardCount = static_cast<int>(std::size(kAwkward));

// Where two NaN operands meet, which payload comes through depends on the operand order the
// compiler picks for a commutative operation (it differs between optimisation levels already),
// so no result is defined there. The cases keep NaNs to one operand per element: either the
// arrays hold NaNs (each 8-byte slot in one array only, in its first float) and the scalars
// none, or the first scalar may be NaN and the arrays hold none. In a complex product (four
// products meet in two sums) and in a product followed by a sum, a NaN made from inf·0 can still
// meet a given one: there any NaN result stands for another.

constexpr size_t kBytes = 2048;  // room for the longest run of the widest element

/// Bytes of array Index of Count that read as awkward floats (and doubles made of them), mixed
/// with random values; made once for each kind.
const std::vector<uint8_t>& AwkwardBytes(size_t Index, size_t Count, bool NaNs) {
  static std::map<std::tuple<size_t, size_t, bool>, std::vector<uint8_t>> made;
  std::vector<uint8_t>& b = made[{Index, Count, NaNs}];
  if (!b.empty()) return b;
  std::mt19937 rng(static_cast<uint32_t>(16 * Count + 2 * Index + NaNs));
  std::uniform_real_distribution<float> d(-40000, 40000);
  b.resize(kBytes);
  for (size_t i = 0; i < kBytes / 4; ++i) {
    const bool nanHere = NaNs && i % 2 == 0 && i / 2 % Count == Index;
    const int pick = static_cast<int>(rng() % (2 * kAwkwardCount));
    float f = pick < kAwkwardCount ? kAwkward[pick] : d(rng);
    if (f != f && !nanHere) f = kAwkward[kNaNs + pick % (kAwkwardCount - kNaNs)];
    std::memcpy(&b[4 * i], &f, 4);
  }
  return b;
}

/// One call of a loop: its arguments from the parameter types. Pointers get their own array
/// (sources and destinations alike start with awkward bytes, so in-place forms work on them);
/// the first int is the length, later ones scale factors; floats and complex scalars come from
/// the awkward values.
template <class... P>
struct Call {
  std::vector<std::vector<uint8_t>> Buffers;
  bool ScalarNaNs = false, ScalarSeen = false;

  template <size_t... I>
  void Run(void (*Fn)(P...), int Len, int Offset, int Scalar, std::index_sequence<I...>) {
    int ints = 0, scalars = Scalar;
    Fn(Arg<P, I>(Len, Offset, ints, scalars)...);
  }

  float Scalar(int& Scalars) {
    const int k = Scalars++;
    const bool first = !ScalarSeen;
    ScalarSeen = true;
    return ScalarNaNs && first ? kAwkward[k % kAwkwardCount] : kAwkward[kNaNs + k % (kAwkwardCount - kNaNs)];
  }

  template <class T, size_t I>
  T Arg(int Len, int Offset, int& Ints, int& Scalars) {
    if constexpr (std::is_pointer_v<T>) {
      using E = std::remove_cv_t<std::remove_pointer_t<T>>;
      return reinterpret_cast<T>(Buffers[I].data() + Offset * sizeof(E));
    } else if constexpr (std::is_same_v<T, int>) {
      return Ints++ == 0 ? Len : (Scalars++ % 5) - 2;
    } else if constexpr (std::is_same_v<T, float>) {
      return Scalar(Scalars);
    } else if constexpr (std::is_same_v<T, Cplx>) {
      const float re = Scalar(Scalars);
      return Cplx{re, Scalar(Scalars)};
    } else {
      static_assert(std::is_same_v<T, RoundMode>);
      return Scalars++ % 2 ? RoundToNearest : RoundTowardZero;
    }
  }

  /// Runs Fn on fresh arrays (the same for every table) and returns them; odd Scalar: NaN
  /// scalars allowed, even: NaNs in the arrays.
  std::vector<std::vector<uint8_t>> Results(void (*Fn)(P...), int Len, int Offset, int Scalar) {
    Buffers.clear();
    ScalarNaNs = Scalar % 2 == 1;
    ScalarSeen = false;
    for (size_t i = 0; i < sizeof...(P); ++i)
      Buffers.push_back(AwkwardBytes(i, sizeof...(P), !ScalarNaNs));
    Run(Fn, Len, Offset, Scalar, std::index_sequence_for<P...>{});
    return Buffers;
  }
};

/// Equal bytes; with AnyNaN, floats that are both NaN count as equal too.
bool Same(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B, bool AnyNaN) {
  if (A == B) return true;
  if (!AnyNaN) return false;
  for (size_t i = 0; i + 4 <= A.size(); i += 4) {
    float a, b;
    std::memcpy(&a, &A[i], 4);
    std::memcpy(&b, &B[i], 4);
    if (std::memcmp(&a, &b, 4) != 0 && !(a != a && b != b)) return false;
  }
  return true;
}

template <class... P>
void ExpectSame(const char* Name, void (*LoopTable::*Entry)(P...), const LoopTable& Wide) {
  const std::string name = Name;
  const bool madeNaNMeetsNaN = name == "Mul_32fc" || name == "Mul_32fc_I" || name == "MulC_32fc_I" ||
                               name.rfind("MulCAdd", 0) == 0 || name == "MulCSub_32f";
  Call<P...> call;
  const LoopTable& base = detail::LoopsBase();
  for (int len : {1, 17, 203})
    for (int offset : {0, 1, 3})
      for (int scalar = 0; scalar < 4; ++scalar) {
        const auto want = call.Results(base.*Entry, len, offset, scalar);
        const auto got = call.Results(Wide.*Entry, len, offset, scalar);
        for (size_t i = 0; i < got.size(); ++i)
          if (!Same(got[i], want[i], madeNaNMeetsNaN)) {
            size_t at = 0;
            while (got[i][at] == want[i][at]) ++at;
            ADD_FAILURE() << Name << " " << Wide.Name << ": argument " << i << " differs at byte " << at
                          << " (length " << len << ", offset " << offset << ", scalars " << scalar << ")";
            return;
          }
      }
}

TEST(PrimsLoops, WiderBuildsGiveTheBaselineResultsBitForBit) {
  for (const LoopTable* t : WiderTables()) {
#define KALVO_CHECK_LOOP(F) ExpectSame(#F, &LoopTable::F, *t);
    KALVO_ELEMENT_LOOPS(KALVO_CHECK_LOOP)
#undef KALVO_CHECK_LOOP
  }
}

// The cascade of sections in lanes: every table gives the baseline's outputs and memory bit for
// bit, for each count of sections, from a memory that is not rest.
TEST(PrimsLoops, IirLanesAgreeInEveryBuild) {
  std::vector<double> coeffs;
  for (int s = 0; s < 8; ++s) coeffs.insert(coeffs.end(), {0.3 + 0.01 * s, 0.2, -0.1, -1.2 + 0.05 * s, 0.5});
  const int len = 203;
  std::vector<float> src(4 * len);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<float>(std::sin(0.07 * double(i)) + (i % 5 == 0 ? 1.0 : 0.0));
  for (const LoopTable* t : WiderTables())
    for (int sections = 1; sections <= 8; ++sections) {
      std::vector<double> memWant(12 * 8), memGot;
      for (size_t i = 0; i < memWant.size(); ++i) memWant[i] = 0.01 * double(i % 7);
      memGot = memWant;
      std::vector<float> want(src.size()), got(src.size());
      detail::LoopsBase().IirSectionsLanes_64f(coeffs.data(), sections, memWant.data(), src.data(), want.data(), len);
      t->IirSectionsLanes_64f(coeffs.data(), sections, memGot.data(), src.data(), got.data(), len);
      EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(float)), 0) << t->Name << " " << sections;
      EXPECT_EQ(std::memcmp(memWant.data(), memGot.data(), memWant.size() * sizeof(double)), 0) << t->Name << " " << sections;
    }
}

// Interpolated phase filters: the baseline gives the sum of the formula in double precision to
// single-precision rounding, and every wider table the baseline's outputs bit for bit, for
// strides of one, two and three vectors; outputs summed eight at a time equal those summed alone.
TEST(PrimsLoops, PhaseInterpDotFollowsTheFormulaInEveryBuild) {
  std::vector<const LoopTable*> tables = WiderTables();
  tables.insert(tables.begin(), &detail::LoopsBase());
  for (const int stride : {8, 16, 24}) {
    const int phases = 5, len = 37;
    std::vector<float> taps(phases * stride), slopes(phases * stride), src(len + stride), frac(len);
    std::vector<int> phase(len), start(len);
    for (size_t i = 0; i < taps.size(); ++i) taps[i] = float(std::cos(0.3 * double(i))), slopes[i] = float(0.1 * std::sin(double(i)));
    for (size_t i = 0; i < src.size(); ++i) src[i] = float(std::sin(0.11 * double(i)) + 0.25);
    for (int i = 0; i < len; ++i) phase[i] = (3 * i) % phases, start[i] = i, frac[i] = float(i % 7) / 7.0f;
    std::vector<float> want(len), got(len);
    detail::LoopsBase().PhaseInterpDot_32f(taps.data(), slopes.data(), stride, phase.data(), frac.data(), start.data(),
                                           src.data(), want.data(), len);
    for (int i = 0; i < len; ++i) {
      double sum = 0;
      for (int k = 0; k < stride; ++k) {
        const size_t at = size_t(phase[i] * stride + k);
        sum += (double(taps[at]) + double(frac[i]) * slopes[at]) * src[size_t(start[i] + k)];
      }
      EXPECT_NEAR(want[i], sum, 1e-5) << stride << " at " << i;
    }
    for (const LoopTable* t : tables) {
      t->PhaseInterpDot_32f(taps.data(), slopes.data(), stride, phase.data(), frac.data(), start.data(), src.data(),
                            got.data(), len);
      EXPECT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(float)), 0) << t->Name << " " << stride;
      // Stride 16 (one wide vector where the build has one) sums as the general loop does: the
      // same taps padded with zeros to stride 24 give the same outputs bit for bit.
      if (stride == 16) {
        std::vector<float> taps24(phases * 24, 0.0f), slopes24(phases * 24, 0.0f), src24(len + 24, 0.0f), got24(len);
        for (int d = 0; d < phases; ++d)
          for (int k = 0; k < 16; ++k) taps24[d * 24 + k] = taps[d * 16 + k], slopes24[d * 24 + k] = slopes[d * 16 + k];
        std::copy(src.begin(), src.end(), src24.begin());
        t->PhaseInterpDot_32f(taps24.data(), slopes24.data(), 24, phase.data(), frac.data(), start.data(), src24.data(),
                              got24.data(), len);
        EXPECT_EQ(std::memcmp(got24.data(), got.data(), got.size() * sizeof(float)), 0) << t->Name;
      }
      // Outputs computed in groups equal those computed one by one, bit for bit.
      for (int i = 0; i < len; ++i) {
        float one = 0;
        t->PhaseInterpDot_32f(taps.data(), slopes.data(), stride, &phase[i], &frac[i], &start[i], src.data(), &one, 1);
        EXPECT_EQ(std::memcmp(&one, &got[i], sizeof one), 0) << t->Name << " " << stride << " at " << i;
      }
    }
  }
}

// Read positions of the band-limited interpolator: every table bit for bit as the formula written
// out with branches, over steps below and above one, outputs far into a stream, whole positions
// (f = 0) and positions past the block's end (Start clamped to N).
TEST(PrimsLoops, PhasePositionsFollowTheFormulaInEveryBuild) {
  std::vector<const LoopTable*> tables = WiderTables();
  tables.insert(tables.begin(), &detail::LoopsBase());
  struct Case {
    double First, Step, Base;
    int N, P, Len;
  };
  const Case cases[] = {{0, 1 / 0.459375, 0, 100, 100, 47}, {123456789, 1 / 0.459375, 268768000.5, 200, 100, 93},
                        {10, 2.0, 20, 30, 60, 19},             {7, 0.75, 3.25, 5, 100, 13},
                        {5e12, 1.0 / 3, 1.6666666666e12, 50, 7, 150}};
  for (const Case& c : cases) {
    std::vector<int> wantStart(c.Len), wantPhase(c.Len), gotStart(c.Len), gotPhase(c.Len);
    std::vector<float> wantFrac(c.Len), gotFrac(c.Len);
    for (int i = 0; i < c.Len; ++i) {
      const double x = (c.First + i) * c.Step - c.Base;
      int j = static_cast<int>(x);
      const double f = x - j;
      double frac = 0;
      if (f > 0) ++j, frac = 1 - f;
      if (j > c.N) j = c.N, frac = 0;
      const int d = std::min(static_cast<int>(c.P * frac), c.P - 1);
      wantStart[i] = j, wantPhase[i] = d, wantFrac[i] = static_cast<float>(frac - static_cast<double>(d) / c.P);
    }
    for (const LoopTable* t : tables) {
      t->PhasePositions_64f(c.First, c.Step, c.Base, c.N, c.P, gotStart.data(), gotPhase.data(), gotFrac.data(), c.Len);
      EXPECT_EQ(gotStart, wantStart) << t->Name << " first " << c.First;
      EXPECT_EQ(gotPhase, wantPhase) << t->Name << " first " << c.First;
      EXPECT_EQ(std::memcmp(gotFrac.data(), wantFrac.data(), wantFrac.size() * sizeof(float)), 0)
          << t->Name << " first " << c.First;
    }
  }
}

// The reductions of every table: the mean bit for bit as the baseline's, the extremes with their
// first indexes as the two-pass searches find them, over lengths on and off the lane counts, with
// ties, infinities, signed zeros and NaNs placed early, late and in the tail.
TEST(PrimsLoops, ReductionsAgreeInEveryBuild) {
  std::vector<const LoopTable*> tables = WiderTables();
  tables.insert(tables.begin(), &detail::LoopsBase());
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> small(-3, 3);
  for (int len : {0, 1, 3, 15, 16, 17, 31, 32, 33, 203, 513})
    for (int variant = 0; variant < 6; ++variant) {
      std::vector<float> v(static_cast<size_t>(len));
      for (float& x : v) x = static_cast<float>(small(rng));  // many ties
      if (len > 0 && variant == 1) v[len / 2] = Bits(0x7F800000), v[len - 1] = Bits(0xFF800000);
      if (len > 0 && variant == 2) v[len - 1] = Bits(0x7FC00000);
      if (len > 0 && variant == 3) v[len / 3] = Bits(0xFFC00001), v[len - 1] = Bits(0x7FC00000);
      if (variant == 4)
        for (size_t i = 0; i < v.size(); ++i) v[i] = i % 2 ? 0.0f : -0.0f;
      if (variant == 5)
        for (size_t i = 0; i < v.size(); ++i) v[i] = kAwkward[kNaNs + (i * 7 + len) % (kAwkwardCount - kNaNs)];
      int wantMin = -2, wantMax = -2;
      const float mn = MinIndx_32f(v.data(), len, wantMin), mx = MaxIndx_32f(v.data(), len, wantMax);
      const float mean = detail::LoopsBase().Mean_32f(v.data(), len);
      for (const LoopTable* t : tables) {
        const std::string where = std::string(t->Name) + " length " + std::to_string(len) + " variant " + std::to_string(variant);
        float gmn = 0, gmx = 0;
        int gotMin = -3, gotMax = -3;
        t->MinMaxIndx_32f(v.data(), len, gmn, gotMin, gmx, gotMax);
        EXPECT_TRUE(gmn == mn || (gmn != gmn && mn != mn)) << where;
        EXPECT_TRUE(gmx == mx || (gmx != gmx && mx != mx)) << where;
        EXPECT_EQ(gotMin, wantMin) << where;
        EXPECT_EQ(gotMax, wantMax) << where;
        const float m = t->Mean_32f(v.data(), len);
        EXPECT_TRUE(std::memcmp(&m, &mean, 4) == 0 || (m != m && mean != mean)) << where;
      }
    }
}

/// The extremes of one channel of a segment taken one value after another: the quiet NaN when a
/// NaN is among them, otherwise the first of the largest (smallest) values, which tells -0 from +0.
std::pair<float, float> ChannelModel(const std::vector<float>& V, size_t Start, int C, int Rows, int K) {
  float hi = V[Start + K], lo = hi;
  for (int r = 0; r < Rows; ++r) {
    const float x = V[Start + size_t(r) * C + K];
    if (x != x) return {NAN, NAN};
    if (x > hi) hi = x;
    if (x < lo) lo = x;
  }
  return {hi, lo};
}

TEST(PrimsLoops, SegmentExtremesOfEveryBuildFollowTheOneByOneModel) {
  std::vector<const LoopTable*> tables = WiderTables();
  tables.insert(tables.begin(), &detail::LoopsBase());
  const float inf = INFINITY;
  // Segments of few awkward values each (drawn from a short list so that ties between -0 and
  // +0, infinities and NaN fall in every lane), for channel counts that do and do not divide
  // the vector widths, and row counts below, at and between them.
  const float pool[] = {NAN, inf, -inf, 0.0f, -0.0f, 0.0f, -0.0f, -1.0f, 3.0f, -7.5f, 2.0f, -2.0f};
  std::mt19937 rng(7);
  for (int C : {1, 2, 3, 4, 5, 8})
    for (int rows : {1, 2, 3, 4, 5, 7, 8, 9, 16, 20, 33, 40})
      for (int nanEvery : {0, 3}) {
        const int count = 9;
        const int64_t step = 2 * C + 1;
        std::vector<float> src(size_t(count) * rows * C);
        for (size_t i = 0; i < src.size(); ++i) {
          float x = pool[1 + rng() % (std::size(pool) - 1)];
          if (nanEvery && i % (nanEvery * 17) == 5) x = pool[0];
          src[i] = x;
        }
        for (const LoopTable* t : tables) {
          std::vector<float> max(size_t(count * step), 99.0f), min(max);
          t->SegmentMinMax_32f(src.data(), C, rows, count, max.data(), min.data(), step);
          for (int j = 0; j < count; ++j)
            for (int k = 0; k < step; ++k) {
              const size_t at = size_t(j * step + k);
              std::pair<float, float> want{99.0f, 99.0f};
              if (k < C) want = ChannelModel(src, size_t(j) * rows * C, C, rows, k);
              const bool same = std::memcmp(&max[at], &want.first, 4) == 0 && std::memcmp(&min[at], &want.second, 4) == 0;
              ASSERT_TRUE(same) << t->Name << ": " << C << " channels, " << rows << " rows, segment " << j << ", slot " << k
                                << ": got " << max[at] << ", " << min[at] << " want " << want.first << ", " << want.second;
            }
        }
      }
}

}  // namespace
}  // namespace kalvo::prims::test
