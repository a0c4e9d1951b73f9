// The inner I and K routines, the I driver, the uniform-expansion parameters, the Airy functions
// and ln Gamma against reference values from SciPy and mpmath (tests/data/make_bessel.py), on
// arguments that reach each method and its boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "kernels/bessel/BesselAiry.h"
#include "kernels/bessel/BesselHelpers.h"
#include "kernels/bessel/BesselI.h"
#include "kernels/bessel/BesselK.h"
#include "kernels/bessel/BesselUniform.h"

using namespace kalvo::bessel;

namespace {

struct TMember {
  int32_t K;  // 1-based
  TComplex Ref;
};

// One computed sequence and the reference values the fixture holds for it.
struct TCase {
  std::string Routine;
  int32_t KODE = 0;
  double FNU = 0;
  int32_t N = 0;
  TComplex Z;
  std::vector<TMember> Members;

  std::string Name() const {
    std::ostringstream s;
    s.precision(17);
    s << Routine << " KODE=" << KODE << " FNU=" << FNU << " N=" << N << " z=" << Z;
    return s.str();
  }
};

std::vector<TCase> LoadCases() {
  std::ifstream in(std::string(KALVO_TEST_DATA) + "/bessel_reference.txt");
  EXPECT_TRUE(in.good()) << "fixture bessel_reference.txt missing";
  std::vector<TCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    TCase c;
    double zr, zi, re, im;
    int32_t k;
    row >> c.Routine >> c.KODE >> c.FNU >> c.N >> zr >> zi >> k >> re >> im;
    EXPECT_FALSE(row.fail()) << line;
    c.Z = {zr, zi};
    const bool sameCase = !cases.empty() && cases.back().Routine == c.Routine &&
                          cases.back().KODE == c.KODE && cases.back().FNU == c.FNU &&
                          cases.back().N == c.N && cases.back().Z == c.Z;
    if (!sameCase) cases.push_back(c);
    cases.back().Members.push_back({k, {re, im}});
  }
  return cases;
}

const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = LoadCases();
  return cases;
}

// Runs the routine of a case; returns NZ. Y gets one sentinel element past the N members.
int32_t Compute(const TCase& c, std::vector<TComplex>& Y) {
  const TBesselParameters P = BesselParameters();
  Y.assign(c.N + 1, TComplex(-7.0, 7.0));
  int32_t NZ = -99;
  TComplex CW[2];
  if (c.Routine == "CBKNU") {
    CBKNU(c.Z, c.FNU, c.KODE, c.N, Y.data(), NZ, P.TOL, P.ELIM, P.ALIM);
  } else if (c.Routine == "CSERI") {
    CSERI(c.Z, c.FNU, c.KODE, c.N, Y.data(), NZ, P.TOL, P.ELIM, P.ALIM);
  } else if (c.Routine == "CASYI") {
    CASYI(c.Z, c.FNU, c.KODE, c.N, Y.data(), NZ, P.RL, P.TOL, P.ELIM, P.ALIM);
  } else if (c.Routine == "CMLRI") {
    CMLRI(c.Z, c.FNU, c.KODE, c.N, Y.data(), NZ, P.TOL);
  } else if (c.Routine == "CWRSK") {
    CWRSK(c.Z, c.FNU, c.KODE, c.N, Y.data(), NZ, CW, P.TOL, P.ELIM, P.ALIM);
  } else if (c.Routine == "CRATI") {
    NZ = CRATI(c.Z, c.FNU, c.N, Y.data(), P.TOL) ? 0 : -2;
  } else if (c.Routine == "CBINU") {
    CBINU(c.Z, c.FNU, c.KODE, c.N, Y.data(), NZ, P.RL, P.FNUL, P.TOL, P.ELIM, P.ALIM);
  } else if (c.Routine == "CUNHJ") {
    // J = PHI (Ai(ARG) ASUM + Ai'(ARG) BSUM).
    TComplex PHI, ARG, ZETA1, ZETA2, ASUM, BSUM, AI, DAI;
    CUNHJ(c.Z, c.FNU, 0, P.TOL, PHI, ARG, ZETA1, ZETA2, ASUM, BSUM);
    int32_t IERR;
    CAIRY(ARG, 0, 1, AI, NZ, IERR);
    CAIRY(ARG, 1, 1, DAI, NZ, IERR);
    Y[0] = PHI * (AI * ASUM + DAI * BSUM);
  } else if (c.Routine == "CAIRY" || c.Routine == "CBIRY") {
    const int32_t ID = static_cast<int32_t>(c.FNU);
    int32_t IERR = -1;
    NZ = 0;
    if (c.Routine == "CAIRY") {
      CAIRY(c.Z, ID, c.KODE, Y[0], NZ, IERR);
    } else {
      CBIRY(c.Z, ID, c.KODE, Y[0], IERR);
    }
    EXPECT_EQ(IERR, std::abs(c.Z) > 1024.0 ? 3 : 0);
  } else {
    ADD_FAILURE() << "unknown routine " << c.Routine;
  }
  return NZ;
}

bool AiryCase(const TCase& c) { return c.Routine == "CAIRY" || c.Routine == "CBIRY"; }

// Routines of the large-order machinery: their orders or arguments exceed the order threshold.
bool LargeOrderCase(const TCase& c) {
  const double FNUL = BesselParameters().FNUL;
  return c.Routine == "CUNHJ" ||
         (c.Routine == "CBINU" && (c.FNU + c.N - 1 > FNUL || std::abs(c.Z) > FNUL));
}

// Relative error of the complex result allowed for a case.
double Tolerance(const TCase& c) {
  const double eps = std::numeric_limits<double>::epsilon();
  // The Airy functions grow or decay like exp(-+zeta), zeta = (2/3) z^(3/2): the rounding of z
  // alone moves them by about eps |zeta| relative.
  if (AiryCase(c)) return 1e-13 + 4.0 * eps * std::pow(std::abs(c.Z), 1.5);
  // The uniform expansions for large orders: their exponents nu log(...) and the Airy argument
  // near the turning points carry rounding of the order of eps (nu + |z|) (about 2e-12 at orders
  // of ten thousand).
  if (LargeOrderCase(c)) return 1e-11;
  // The I driver elsewhere: I(nu, z) varies like e^z, so the rounding of z alone moves it by about
  // eps |z| relative.
  if (c.Routine == "CBINU") return 1e-13 + 4.0 * eps * std::abs(c.Z);
  // Over a thousand orders the forward recurrence of K adds up the rounding of the order term 2
  // nu/z, which grows by repeated addition of 2/z (about 2e-12 here).
  if (c.Routine == "CBKNU" && c.N > 100) return 1e-11;
  // |z| = 1e6 lies where the drivers report that half the digits are lost (error code 3); the
  // backward recurrence over a million orders keeps about ten of them.
  if (std::abs(c.Z) > 32768.0) return 1e-9;
  return 1e-13;
}

// Members whose magnitude lies below e^-ELIM count as underflowed and come back as zeros. Above it
// a complex member may still be zeroed by the underflow test of members carried times 1/TOL (both
// parts tiny); a real member never is. The margin covers the difference between the estimate the
// routines test and the value; the I driver decides by the leading factors of the uniform
// expansions, whose estimate is off by a few per cent, and may return members just below e^-ELIM
// (accurately) instead of zero.
bool MustUnderflow(double magnitude) {
  return magnitude < std::exp(-BesselParameters().ELIM) * (1.0 - 1e-6);
}
bool MayUnderflow(double magnitude, bool realMember, bool driver) {
  if (realMember) {
    return magnitude < std::exp(-BesselParameters().ELIM) * (driver ? 1.1 : 1.0 + 1e-6);
  }
  return magnitude < 1e-288;
}

// The size an error is measured against: the member itself, or for the large-order machinery the
// largest of it and its neighbours in the sequence (a member near a zero of an oscillating sequence
// has no relative accuracy of its own). In the left half plane Ai and Bi oscillate; there a value
// near a zero is measured against their amplitude |z|^(-+1/4) / sqrt(pi), times e^|Re zeta| for
// unscaled values.
double ErrorScale(const TCase& c, size_t j) {
  double scale = std::abs(c.Members[j].Ref);
  if (AiryCase(c) && c.Z.real() < 0.0) {
    const double ID = c.FNU;
    const TComplex zeta = 2.0 / 3.0 * c.Z * std::sqrt(c.Z);
    double amplitude = std::pow(std::abs(c.Z), 0.5 * ID - 0.25) / std::sqrt(std::numbers::pi);
    if (c.KODE == 1) amplitude *= std::exp(std::abs(zeta.real()));
    return std::fmax(scale, amplitude);
  }
  if (!LargeOrderCase(c)) return scale;
  for (size_t i = 0; i < c.Members.size(); ++i) {
    if (std::abs(c.Members[i].K - c.Members[j].K) == 1)
      scale = std::fmax(scale, std::abs(c.Members[i].Ref));
  }
  return scale;
}

}  // namespace

TEST(BesselReference, FixtureCoversEveryRoutine) {
  std::vector<std::string> seen;
  for (const TCase& c : Cases()) seen.push_back(c.Routine);
  for (const char* r : {"CBKNU", "CSERI", "CASYI", "CMLRI", "CWRSK", "CRATI", "CBINU", "CUNHJ",
                        "CAIRY", "CBIRY", "GAMLN"})
    EXPECT_NE(std::find(seen.begin(), seen.end(), r), seen.end()) << r;
}

TEST(BesselReference, SequencesMatchReferences) {
  for (const TCase& c : Cases()) {
    if (c.Routine == "GAMLN") continue;
    SCOPED_TRACE(c.Name());
    std::vector<TComplex> Y;
    const int32_t NZ = Compute(c, Y);
    ASSERT_GE(NZ, 0);
    EXPECT_EQ(Y[c.N], TComplex(-7.0, 7.0)) << "written past the last member";

    // Underflow zeros are the lowest orders for K and the highest for I, counted in NZ.
    const bool zerosLead = c.Routine == "CBKNU";
    for (int32_t i = 0; i < c.N; ++i) {
      const bool inZeroPart = zerosLead ? i < NZ : i >= c.N - NZ;
      if (inZeroPart) {
        EXPECT_EQ(Y[i], TComplex(0.0)) << "member " << i + 1;
      } else {
        EXPECT_NE(Y[i], TComplex(0.0)) << "member " << i + 1;
        EXPECT_TRUE(std::isfinite(Y[i].real()) && std::isfinite(Y[i].imag())) << "member " << i + 1;
      }
    }

    const double tol = Tolerance(c);
    const bool driver = c.Routine == "CBINU";
    for (size_t j = 0; j < c.Members.size(); ++j) {
      const TMember& m = c.Members[j];
      const TComplex y = Y[m.K - 1];
      const double magnitude = std::abs(m.Ref);
      if (!driver && MustUnderflow(magnitude)) {
        EXPECT_EQ(y, TComplex(0.0)) << "member " << m.K << " should underflow, ref " << m.Ref;
      } else if (y == TComplex(0.0)) {
        EXPECT_TRUE(MayUnderflow(magnitude, c.Z.imag() == 0.0, driver))
            << "member " << m.K << " wrongly zero, ref " << m.Ref;
      } else {
        EXPECT_LE(std::abs(y - m.Ref), tol * ErrorScale(c, j))
            << "member " << m.K << " got " << y << " ref " << m.Ref;
      }
    }
  }
}

TEST(BesselReference, LogGammaMatchesReferences) {
  for (const TCase& c : Cases()) {
    if (c.Routine != "GAMLN") continue;
    int32_t IERR = -1;
    const double v = GAMLN(c.FNU, IERR);
    EXPECT_EQ(IERR, 0);
    // The shifted Stirling sum loses a few units of the last place to cancellation near its zeros
    // at 1 and 2, so the error is bounded absolutely there.
    const double ref = c.Members[0].Ref.real();
    EXPECT_NEAR(v, ref, 4e-15 * std::fmax(1.0, std::abs(ref))) << "x = " << c.FNU;
  }
}
