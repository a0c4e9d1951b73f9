/* Compiled as C: the Bessel exports called the way a C client calls them, every argument by
   reference. */
#include "kernels/bessel/BesselExports.h"

void KalvoBesselFromC(double* out, int* codes);

/* out: J(0.5, 1+i) and J(1.5, 1+i), K(0, 2), Y(1, 3), H(1)(0, 1), H(2)(0, 1), Ai(1), Bi(0), as
   real and imaginary parts; then D1MACH(4) and R1MACH(5). codes: the IERR of each call, then the
   IERR and NZ of a call with N = 0. */
void KalvoBesselFromC(double* out, int* codes) {
  double z[2] = {1.0, 1.0}, k2[2] = {2.0, 0.0}, y3[2] = {3.0, 0.0}, one[2] = {1.0, 0.0};
  double zero[2] = {0.0, 0.0};
  double fnu = 0.5, fnu0 = 0.0, fnu1 = 1.0, cwrk[2];
  int32_t kode = 1, n2 = 2, n1 = 1, n0 = 0, m1 = 1, m2 = 2, id0 = 0, i4 = 4, i5 = 5, nz;
  CBESJ(z, &fnu, &kode, &n2, out, &nz, &codes[0]);
  CBESK(k2, &fnu0, &kode, &n1, out + 4, &nz, &codes[1]);
  CBESY(y3, &fnu1, &kode, &n1, out + 6, &nz, cwrk, &codes[2]);
  CBESH(one, &fnu0, &kode, &m1, &n1, out + 8, &nz, &codes[3]);
  CBESH(one, &fnu0, &kode, &m2, &n1, out + 10, &nz, &codes[4]);
  CAIRY(one, &id0, &kode, out + 12, &nz, &codes[5]);
  CBIRY(zero, &id0, &kode, out + 14, &codes[6]);
  out[16] = D1MACH(&i4);
  out[17] = R1MACH(&i5);
  nz = -5;
  CBESI(z, &fnu, &kode, &n0, out + 18, &nz, &codes[7]);
  codes[8] = nz;
}
