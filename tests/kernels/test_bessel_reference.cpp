// The inner I and K routines and ln Gamma against reference values from SciPy and mpmath
// (tests/data/make_bessel.py), on arguments that reach each method and its boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernels/bessel/BesselHelpers.h"
#include "kernels/bessel/BesselI.h"
#include "kernels/bessel/BesselK.h"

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
  } else {
    ADD_FAILURE() << "unknown routine " << c.Routine;
  }
  return NZ;
}

// Relative error of the complex result allowed for a case.
double Tolerance(const TCase& c) {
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
// routines test and the value.
bool MustUnderflow(double magnitude) {
  return magnitude < std::exp(-BesselParameters().ELIM) * (1.0 - 1e-6);
}
bool MayUnderflow(double magnitude, bool realMember) {
  if (realMember) return magnitude < std::exp(-BesselParameters().ELIM) * (1.0 + 1e-6);
  return magnitude < 1e-288;
}

}  // namespace

TEST(BesselReference, FixtureCoversEveryRoutine) {
  std::vector<std::string> seen;
  for (const TCase& c : Cases()) seen.push_back(c.Routine);
  for (const char* r : {"CBKNU", "CSERI", "CASYI", "CMLRI", "CWRSK", "CRATI", "GAMLN"})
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
    for (const TMember& m : c.Members) {
      const TComplex y = Y[m.K - 1];
      const double magnitude = std::abs(m.Ref);
      if (MustUnderflow(magnitude)) {
        EXPECT_EQ(y, TComplex(0.0)) << "member " << m.K << " should underflow, ref " << m.Ref;
      } else if (y == TComplex(0.0)) {
        EXPECT_TRUE(MayUnderflow(magnitude, c.Z.imag() == 0.0))
            << "member " << m.K << " wrongly zero, ref " << m.Ref;
      } else {
        EXPECT_LE(std::abs(y - m.Ref), tol * magnitude)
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
