/*
 * Offers the complex Bessel and Airy kernels through a pointer-based interface. Each entry point
 * tests its pointers for null before reading through them, then passes the values to the function
 * of the same name in kalvo::bessel, which checks their ranges. The Bessel sequences share one
 * template that lets the driver write CY, NZ and IERR directly in the caller's storage. The Airy
 * functions compute into a local and copy it out afterwards, so an input error leaves the caller's
 * result as it was.
 */
#include "kernels/bessel/BesselExports.h"

#include <limits>

#include "kernels/bessel/BesselAiry.h"
#include "kernels/bessel/BesselDrivers.h"

using kalvo::bessel::TComplex;

// A missing argument is answered like an input error, as far as the error code can be stored.

void CAIRY(const double* Z, const int32_t* ID, const int32_t* KODE, double* AI, int32_t* NZ,
           int32_t* IERR) {
  // On a missing argument only IERR is written; NZ keeps its old value here, unlike in the Bessel
  // sequences.
  if (Z == nullptr || ID == nullptr || KODE == nullptr || AI == nullptr || NZ == nullptr ||
      IERR == nullptr) {
    if (IERR != nullptr) *IERR = 1;
    return;
  }
  TComplex value = 0.0;
  kalvo::bessel::CAIRY(TComplex(Z[0], Z[1]), *ID, *KODE, value, *NZ, *IERR);
  // Every other code, overflow included, stores value, which is still the initial 0 if the kernel
  // did not assign it.
  if (*IERR == 1) return;
  AI[0] = value.real();
  AI[1] = value.imag();
}

void CBIRY(const double* Z, const int32_t* ID, const int32_t* KODE, double* BI, int32_t* IERR) {
  if (Z == nullptr || ID == nullptr || KODE == nullptr || BI == nullptr || IERR == nullptr) {
    if (IERR != nullptr) *IERR = 1;
    return;
  }
  TComplex value = 0.0;
  kalvo::bessel::CBIRY(TComplex(Z[0], Z[1]), *ID, *KODE, value, *IERR);
  if (*IERR == 1) return;
  BI[0] = value.real();
  BI[1] = value.imag();
}

namespace {

// Complex arrays of the interface are double pairs, layout-compatible with std::complex<double>.
TComplex* AsComplex(double* values) { return reinterpret_cast<TComplex*>(values); }

// A Bessel driver call through the exported form: N values copied in, missing pointers answered as
// an input error as far as the code can be stored.
template <class Call>
void BesselExport(const double* Z, const double* FNU, const int32_t* KODE, const int32_t* N,
                  double* CY, int32_t* NZ, int32_t* IERR, Call call) {
  // Only the pointers are tested here. Orders, counts and KODE are judged by the driver, which
  // reports code 1 itself.
  if (Z == nullptr || FNU == nullptr || KODE == nullptr || N == nullptr || CY == nullptr ||
      NZ == nullptr || IERR == nullptr) {
    if (NZ != nullptr) *NZ = 0;
    if (IERR != nullptr) *IERR = 1;
    return;
  }
  // Z is copied into a complex value before the driver writes anything, so Z may share storage
  // with CY.
  call(TComplex(Z[0], Z[1]), *FNU, *KODE, *N, AsComplex(CY), *NZ, *IERR);
}

}  // namespace

void CBESH(const double* Z, const double* FNU, const int32_t* KODE, const int32_t* M,
           const int32_t* N, double* CY, int32_t* NZ, int32_t* IERR) {
  // BesselExport has no parameter for M, so M is tested before the lambda that reads it is built.
  if (M == nullptr) {
    if (NZ != nullptr) *NZ = 0;
    if (IERR != nullptr) *IERR = 1;
    return;
  }
  BesselExport(Z, FNU, KODE, N, CY, NZ, IERR,
               [M](TComplex z, double fnu, int32_t kode, int32_t n, TComplex* cy, int32_t& nz,
                   int32_t& ierr) { kalvo::bessel::CBESH(z, fnu, kode, *M, n, cy, nz, ierr); });
}

void CBESI(const double* Z, const double* FNU, const int32_t* KODE, const int32_t* N, double* CY,
           int32_t* NZ, int32_t* IERR) {
  // The qualifier is needed: plain CBESI would name this exported function, whose pointer
  // parameters do not fit the template's call.
  BesselExport(Z, FNU, KODE, N, CY, NZ, IERR, kalvo::bessel::CBESI);
}

void CBESJ(const double* Z, const double* FNU, const int32_t* KODE, const int32_t* N, double* CY,
           int32_t* NZ, int32_t* IERR) {
  BesselExport(Z, FNU, KODE, N, CY, NZ, IERR, kalvo::bessel::CBESJ);
}

void CBESK(const double* Z, const double* FNU, const int32_t* KODE, const int32_t* N, double* CY,
           int32_t* NZ, int32_t* IERR) {
  BesselExport(Z, FNU, KODE, N, CY, NZ, IERR, kalvo::bessel::CBESK);
}

void CBESY(const double* Z, const double* FNU, const int32_t* KODE, const int32_t* N, double* CY,
           int32_t* NZ, double* CWRK, int32_t* IERR) {
  // CWRK must hold N complex values and must not overlap CY, because the driver keeps H(1) in CY
  // while it fills CWRK with H(2).
  if (CWRK == nullptr) {
    if (NZ != nullptr) *NZ = 0;
    if (IERR != nullptr) *IERR = 1;
    return;
  }
  BesselExport(Z, FNU, KODE, N, CY, NZ, IERR,
               [CWRK](TComplex z, double fnu, int32_t kode, int32_t n, TComplex* cy, int32_t& nz,
                      int32_t& ierr) {
                 kalvo::bessel::CBESY(z, fnu, kode, n, cy, nz, AsComplex(CWRK), ierr);
               });
}

double D1MACH(const int32_t* I) {
  return I == nullptr ? std::numeric_limits<double>::quiet_NaN() : kalvo::bessel::D1MACH(*I);
}

float R1MACH(const int32_t* I) {
  return I == nullptr ? std::numeric_limits<float>::quiet_NaN() : kalvo::bessel::R1MACH(*I);
}
