// The I driver: sequences against single members, conjugate symmetry, the origin, overflow and
// arguments that are not usable. Values against references are in test_bessel_reference.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kernels/bessel/BesselI.h"

using namespace kalvo::bessel;

namespace {

const TBesselParameters P = BesselParameters();

int32_t Driver(TComplex Z, double FNU, int32_t KODE, int32_t N, std::vector<TComplex>& Y) {
  Y.assign(N, TComplex(-7.0, 7.0));
  int32_t NZ = -9;
  CBINU(Z, FNU, KODE, N, Y.data(), NZ, P.RL, P.FNUL, P.TOL, P.ELIM, P.ALIM);
  return NZ;
}

}  // namespace

TEST(BesselDriver, SequencesAgreeWithSingleMembers) {
  // A sequence is computed from its top members by recurrence (after raising the order for the
  // uniform expansions, or by a method chosen for the top order); each member alone takes the
  // method of its own order. Both must agree, measured against the largest neighbouring member.
  struct {
    TComplex Z;
    double FNU;
    int32_t N;
    int32_t KODE;
  } cases[] = {
      {{10.0, 5.0}, 15.3, 6, 1},      // Miller recurrence
      {{30.0, 20.0}, 38.3, 6, 2},     // Wronskian normalisation
      {{25.0, -3.0}, 0.2, 8, 1},      // asymptotic expansion
      {{100.0, 50.0}, 25.0, 6, 1},    // orders raised to FNUL
      {{20.0, 120.0}, 75.0, 20, 2},   // raised, Airy-type form; the sequence crosses FNUL
      {{50.0, 10.0}, 80.0, 12, 1},    // the sequence crosses FNUL, Debye-type form
      {{0.5, -150.0}, 140.0, 15, 2},  // through the turning point
      {{3000.0, -9000.0}, 4990.0, 12, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "z = " << c.Z << ", FNU = " << c.FNU << ", N = " << c.N
                                    << ", KODE = " << c.KODE);
    std::vector<TComplex> seq, one;
    ASSERT_EQ(Driver(c.Z, c.FNU, c.KODE, c.N, seq), 0);
    const bool large = c.FNU + c.N - 1 > P.FNUL || std::abs(c.Z) > P.FNUL;
    for (int32_t k = 0; k < c.N; ++k) {
      ASSERT_EQ(Driver(c.Z, c.FNU + k, c.KODE, 1, one), 0) << k;
      double scale = std::abs(seq[k]);
      if (k > 0) scale = std::fmax(scale, std::abs(seq[k - 1]));
      if (k + 1 < c.N) scale = std::fmax(scale, std::abs(seq[k + 1]));
      EXPECT_LE(std::abs(seq[k] - one[0]), (large ? 1e-11 : 1e-13) * scale)
          << "member " << k << ": " << seq[k] << " alone " << one[0];
    }
  }
}

TEST(BesselDriver, ConjugateArgumentsGiveConjugateSequences) {
  for (TComplex Z : {TComplex(10.0, 5.0), TComplex(30.0, 20.0), TComplex(10.0, 100.0),
                     TComplex(50.0, 10.0), TComplex(0.0, 120.0)}) {
    for (int32_t KODE : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "z = " << Z << ", KODE = " << KODE);
      std::vector<TComplex> a, b;
      ASSERT_EQ(Driver(Z, 99.5, KODE, 3, a), 0);
      ASSERT_EQ(Driver(std::conj(Z), 99.5, KODE, 3, b), 0);
      for (int k = 0; k < 3; ++k)
        EXPECT_LE(std::abs(b[k] - std::conj(a[k])), 1e-15 * std::abs(a[k])) << k;
    }
  }
}

TEST(BesselDriver, OriginOverflowAndUnusableArguments) {
  std::vector<TComplex> Y;
  // z = 0: exact values, no underflow count.
  EXPECT_EQ(Driver({0.0, 0.0}, 0.0, 1, 3, Y), 0);
  EXPECT_EQ(Y, (std::vector<TComplex>{1.0, 0.0, 0.0}));

  // Overflow of the unscaled function, through the asymptotic expansion, the pre-test and the
  // uniform expansions; scaled values stay finite.
  struct {
    TComplex Z;
    double FNU;
    int32_t N;
  } big[] = {{{800.0, 5.0}, 3.0, 3}, {{1000.0, 10.0}, 100.0, 2}, {{900.0, 200.0}, 500.0, 2}};
  for (const auto& c : big) {
    SCOPED_TRACE(testing::Message() << "z = " << c.Z << ", FNU = " << c.FNU);
    EXPECT_EQ(Driver(c.Z, c.FNU, 1, c.N, Y), -1);
    EXPECT_EQ(Driver(c.Z, c.FNU, 2, c.N, Y), 0);
    for (const TComplex& y : Y) {
      EXPECT_TRUE(FiniteArgument(y));
      EXPECT_NE(y, TComplex(0.0));
    }
  }

  // Everything underflows: all members zero and counted.
  EXPECT_EQ(Driver({3.0, 1.0}, 800.0, 1, 4, Y), 4);
  EXPECT_EQ(Y, std::vector<TComplex>(4, 0.0));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(Driver({nan, 1.0}, 1.0, 1, 2, Y), -2);
  EXPECT_EQ(Driver({1.0, 1.0}, nan, 1, 2, Y), -2);
  EXPECT_EQ(Driver({1.0, 1.0}, 1e12, 1, 2, Y), -2);
}
