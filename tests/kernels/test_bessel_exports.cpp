// The exported Bessel drivers: their error codes and underflow counts, relations between
// the functions, and a C client.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "kernels/bessel/BesselDrivers.h"
#include "kernels/bessel/BesselExports.h"

using namespace kalvo::bessel;

extern "C" void KalvoBesselFromC(double* out, int* codes);

namespace {

// Runs the driver named by ROUTINE (CBESH1 and CBESH2 for the two Hankel kinds).
int32_t RunDriver(const std::string& routine, TComplex Z, double FNU, int32_t KODE, int32_t N,
                  std::vector<TComplex>& CY, int32_t& NZ) {
  CY.assign(N, TComplex(-7.0, 7.0));
  int32_t IERR = -1;
  NZ = -99;
  if (routine == "CBESH1" || routine == "CBESH2") {
    CBESH(Z, FNU, KODE, routine == "CBESH1" ? 1 : 2, N, CY.data(), NZ, IERR);
  } else if (routine == "CBESI") {
    CBESI(Z, FNU, KODE, N, CY.data(), NZ, IERR);
  } else if (routine == "CBESJ") {
    CBESJ(Z, FNU, KODE, N, CY.data(), NZ, IERR);
  } else if (routine == "CBESK") {
    CBESK(Z, FNU, KODE, N, CY.data(), NZ, IERR);
  } else if (routine == "CBESY") {
    std::vector<TComplex> work(N);
    CBESY(Z, FNU, KODE, N, CY.data(), NZ, work.data(), IERR);
  } else {
    ADD_FAILURE() << "unknown routine " << routine;
  }
  return IERR;
}

// One driver sequence and the reference values of its members (tests/data/make_bessel_drivers.py).
struct TDriverCase {
  std::string Routine;
  int32_t KODE = 0, N = 0, Digits = 0;
  double FNU = 0;
  TComplex Z;
  std::vector<std::pair<int32_t, TComplex>> Members;  // 1-based member, reference
};

std::vector<TDriverCase> LoadDriverCases() {
  std::ifstream in(std::string(KALVO_TEST_DATA) + "/bessel_drivers.txt");
  EXPECT_TRUE(in.good()) << "fixture bessel_drivers.txt missing";
  std::vector<TDriverCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    TDriverCase c;
    double zr, zi, re, im;
    int32_t k;
    row >> c.Routine >> c.KODE >> c.FNU >> c.N >> zr >> zi >> k >> re >> im >> c.Digits;
    EXPECT_FALSE(row.fail()) << line;
    c.Z = {zr, zi};
    const TDriverCase* last = cases.empty() ? nullptr : &cases.back();
    if (!last || last->Routine != c.Routine || last->KODE != c.KODE || last->FNU != c.FNU ||
        last->N != c.N || last->Z != c.Z)
      cases.push_back(c);
    cases.back().Members.push_back({k, {re, im}});
  }
  return cases;
}

}  // namespace

// Small and moderate orders in all four quadrants and on the negative real axis, sequences, both
// scalings; orders above FNUL for K and H (the uniform expansions and their continuation to the
// left half plane), large orders of I, J, Y and turning points.
TEST(BesselDrivers, MatchReferenceValues) {
  const std::vector<TDriverCase> cases = LoadDriverCases();
  ASSERT_GT(cases.size(), 100u);
  for (const TDriverCase& c : cases) {
    std::ostringstream name;
    name.precision(17);
    name << c.Routine << " KODE=" << c.KODE << " FNU=" << c.FNU << " N=" << c.N << " z=" << c.Z;
    std::vector<TComplex> CY;
    int32_t NZ;
    ASSERT_EQ(RunDriver(c.Routine, c.Z, c.FNU, c.KODE, c.N, CY, NZ), 0) << name.str();
    EXPECT_EQ(NZ, 0) << name.str();
    const double tol = std::pow(10.0, -c.Digits);
    for (const auto& [k, ref] : c.Members)
      EXPECT_LE(std::abs(CY[k - 1] - ref), tol * std::abs(ref)) << name.str() << " member " << k;
  }
}

TEST(BesselDrivers, SignedZeroImaginaryPartsGiveIdenticalResults) {
  for (const char* routine : {"CBESH1", "CBESH2", "CBESI", "CBESJ", "CBESK", "CBESY"}) {
    for (double x : {-3.0, 2.0}) {
      std::vector<TComplex> a, b;
      int32_t nza, nzb;
      RunDriver(routine, {x, 0.0}, 0.7, 1, 2, a, nza);
      RunDriver(routine, {x, -0.0}, 0.7, 1, 2, b, nzb);
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(std::memcmp(&a[k], &b[k], sizeof(TComplex)), 0) << routine << " x=" << x;
      }
    }
  }
}

TEST(BesselDrivers, RelationsHoldOnAGrid) {
  const double pi = std::numbers::pi;
  for (double x : {-6.0, -0.8, 0.5, 4.0}) {
    for (double y : {-5.0, -0.3, 0.7, 9.0}) {
      const TComplex z(x, y);
      for (double nu : {0.0, 0.35, 2.5}) {
        std::vector<TComplex> J, Y, H1, H2, I, K, Je, Ke;
        int32_t nz;
        ASSERT_EQ(RunDriver("CBESJ", z, nu, 1, 3, J, nz), 0);
        ASSERT_EQ(RunDriver("CBESY", z, nu, 1, 3, Y, nz), 0);
        ASSERT_EQ(RunDriver("CBESH1", z, nu, 1, 3, H1, nz), 0);
        ASSERT_EQ(RunDriver("CBESH2", z, nu, 1, 3, H2, nz), 0);
        ASSERT_EQ(RunDriver("CBESI", z, nu, 1, 3, I, nz), 0);
        ASSERT_EQ(RunDriver("CBESK", z, nu, 1, 3, K, nz), 0);
        ASSERT_EQ(RunDriver("CBESJ", z, nu, 2, 3, Je, nz), 0);
        ASSERT_EQ(RunDriver("CBESK", z, nu, 2, 3, Ke, nz), 0);
        const TComplex iu(0.0, 1.0);
        for (int k = 0; k < 3; ++k) {
          const double tol = 1e-12 * (std::abs(H1[k]) + std::abs(H2[k]));
          EXPECT_LE(std::abs(H1[k] - (J[k] + iu * Y[k])), tol) << z << " nu=" << nu + k;
          EXPECT_LE(std::abs(H2[k] - (J[k] - iu * Y[k])), tol) << z << " nu=" << nu + k;
          EXPECT_LE(std::abs(Je[k] - J[k] * std::exp(-std::abs(y))), 1e-13 * std::abs(J[k]) + 1e-300);
          EXPECT_LE(std::abs(Ke[k] - K[k] * std::exp(z)), 1e-12 * std::abs(Ke[k]));
          // Each member equals the single call of its order.
          std::vector<TComplex> one;
          ASSERT_EQ(RunDriver("CBESK", z, nu + k, 1, 1, one, nz), 0);
          EXPECT_LE(std::abs(one[0] - K[k]), 1e-12 * std::abs(K[k]));
        }
        // Wronskians: J Y' - J' Y = 2/(pi z) through J(nu+1) Y(nu) - J(nu) Y(nu+1), and
        // I(nu) K(nu+1) + I(nu+1) K(nu) = 1/z.
        const TComplex wJY = J[1] * Y[0] - J[0] * Y[1];
        EXPECT_LE(std::abs(wJY - 2.0 / (pi * z)),
                  1e-12 * (std::abs(J[1] * Y[0]) + std::abs(J[0] * Y[1])));
        const TComplex wIK = I[0] * K[1] + I[1] * K[0];
        EXPECT_LE(std::abs(wIK - 1.0 / z), 1e-12 * (std::abs(I[0] * K[1]) + std::abs(I[1] * K[0])));
        // Conjugate symmetry for real orders.
        std::vector<TComplex> Jc;
        ASSERT_EQ(RunDriver("CBESJ", std::conj(z), nu, 1, 3, Jc, nz), 0);
        for (int k = 0; k < 3; ++k)
          EXPECT_LE(std::abs(Jc[k] - std::conj(J[k])), 1e-14 * std::abs(J[k]) + 1e-300);
      }
    }
  }
}

TEST(BesselDrivers, InputErrorsLeaveOutputsUntouched) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct TBad {
    const char* Routine;
    TComplex Z;
    double FNU;
    int32_t KODE, N;
  };
  const TBad bad[] = {
      {"CBESK", 0.0, 1.0, 1, 1},          {"CBESH1", 0.0, 1.0, 1, 1},
      {"CBESY", 0.0, 1.0, 1, 1},          {"CBESJ", 1.0, -0.5, 1, 1},
      {"CBESI", 1.0, 1.0, 3, 1},          {"CBESK", 1.0, 1.0, 1, 0},
      {"CBESJ", {nan, 1.0}, 1.0, 1, 1},   {"CBESI", 1.0, nan, 1, 1},
      {"CBESH2", {1.0, INFINITY}, 0.0, 1, 1}, {"CBESY", 1.0, 2147483647.0, 1, 2},
  };
  for (const TBad& b : bad) {
    std::vector<TComplex> CY;
    int32_t NZ;
    EXPECT_EQ(RunDriver(b.Routine, b.Z, b.FNU, b.KODE, b.N, CY, NZ), 1) << b.Routine;
    EXPECT_EQ(NZ, 0);
    for (const TComplex& v : CY) EXPECT_EQ(v, TComplex(-7.0, 7.0));
  }
  TComplex CY[1] = {{-7.0, 7.0}};
  int32_t NZ = 5, IERR = 0;
  CBESH({1.0, 1.0}, 1.0, 1, 3, 1, CY, NZ, IERR);
  EXPECT_EQ(IERR, 1);
  EXPECT_EQ(NZ, 0);
  EXPECT_EQ(CY[0], TComplex(-7.0, 7.0));
}

TEST(BesselDrivers, RangeOverflowAndUnderflowCodes) {
  std::vector<TComplex> CY;
  int32_t NZ;
  // The range test: |z| = 32768 gives code 3, just below it 0.
  EXPECT_EQ(RunDriver("CBESJ", {32767.99999, 0.0}, 0.0, 2, 1, CY, NZ), 0);
  EXPECT_EQ(RunDriver("CBESJ", {32768.0, 0.0}, 0.0, 2, 1, CY, NZ), 3);
  EXPECT_EQ(RunDriver("CBESI", {1.0, 0.0}, 1073741823.0, 1, 1, CY, NZ), 3);
  EXPECT_EQ(RunDriver("CBESI", {1.0, 0.0}, 1073741824.0, 1, 1, CY, NZ), 4);
  // |z| below 1000 * D1MACH(1): code 2 for K and H.
  EXPECT_EQ(RunDriver("CBESK", {1e-306, 0.0}, 0.0, 1, 1, CY, NZ), 2);
  EXPECT_EQ(NZ, 0);
  EXPECT_EQ(RunDriver("CBESH1", {1e-306, 0.0}, 0.0, 1, 1, CY, NZ), 2);
  // Overflow of I and of K.
  EXPECT_EQ(RunDriver("CBESI", {800.0, 0.0}, 0.0, 1, 1, CY, NZ), 2);
  EXPECT_EQ(RunDriver("CBESK", {1e-3, 0.0}, 150.0, 1, 2, CY, NZ), 2);
  EXPECT_EQ(RunDriver("CBESK", {1e-300, 0.0}, 2.0, 1, 1, CY, NZ), 2);
  // K underflows entirely in the right half plane: zeros, counted.
  EXPECT_EQ(RunDriver("CBESK", {800.0, 0.0}, 0.0, 1, 3, CY, NZ), 0);
  EXPECT_EQ(NZ, 3);
  for (const TComplex& v : CY) EXPECT_EQ(v, TComplex(0.0));
  // ... and is refused in the left half plane.
  EXPECT_EQ(RunDriver("CBESK", {-800.0, 1.0}, 3.0, 1, 3, CY, NZ), 2);
  // I underflows at the highest orders: the last members are zero and counted.
  EXPECT_EQ(RunDriver("CBESI", {1e-2, 0.0}, 140.0, 1, 3, CY, NZ), 0);
  EXPECT_EQ(NZ, 3);
  // Y scaled with |2 Im z| beyond ELIM: exact zeros counted.
  EXPECT_EQ(RunDriver("CBESY", {1.0, 400.0}, 0.0, 2, 2, CY, NZ), 0);
  EXPECT_GE(NZ, 0);
}

TEST(BesselDrivers, CallableFromC) {
  double out[20] = {};
  int codes[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
  KalvoBesselFromC(out, codes);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(codes[k], 0) << k;
  EXPECT_EQ(codes[7], 1);
  EXPECT_EQ(codes[8], 0);
  // SciPy: jv(0.5, 1+1j), jv(1.5, 1+1j), kv(0, 2), yv(1, 3), hankel1(0, 1), airy(1), airy(0).
  const double expected[16] = {
      0.9679012828901319, 0.0602046062142817,   0.2511583059872998,  0.3732018437026377,
      0.11389387274953341, 0.0,                0.32467442479180003, 0.0,
      0.7651976865579664, 0.088256964215677,   0.7651976865579664,  -0.088256964215677,
      0.13529241631288147, 0.0,                 0.6149266274460007,  0.0};
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(out[k], expected[k], 1e-13 * (1 + std::abs(expected[k]))) << k;
  EXPECT_EQ(out[16], std::ldexp(1.0, -52));
  EXPECT_EQ(static_cast<float>(out[17]), 0.30103001f);
}
