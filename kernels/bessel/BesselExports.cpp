#include "kernels/bessel/BesselExports.h"

#include "kernels/bessel/BesselAiry.h"

using kalvo::bessel::TComplex;

// A missing argument is answered like an input error, as far as the error code can be stored.

void CAIRY(const double* Z, const int32_t* ID, const int32_t* KODE, double* AI, int32_t* NZ,
           int32_t* IERR) {
  if (Z == nullptr || ID == nullptr || KODE == nullptr || AI == nullptr || NZ == nullptr ||
      IERR == nullptr) {
    if (IERR != nullptr) *IERR = 1;
    return;
  }
  TComplex value = 0.0;
  kalvo::bessel::CAIRY(TComplex(Z[0], Z[1]), *ID, *KODE, value, *NZ, *IERR);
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
