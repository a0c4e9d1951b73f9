/* Compiled as C: the kernel headers must stand in a C translation unit. */
#include "kernels/MatrixKernels.h"
#include "kernels/VectorKernels.h"

float KalvoKernelsFromC(void);

/* (1+2i)/(3+4i) through the vector kernels, scaled by the product of {2, 3} through the matrix
   kernels: (0.44 + 0.08) * 6. */
float KalvoKernelsFromC(void) {
  TKernelCplx a = {1.0f, 2.0f}, b = {3.0f, 4.0f}, q;
  float r[2] = {2.0f, 3.0f}, p;
  DivVeccc_s(&a, &b, &q, 1);
  Product_s(r, 2, &p);
  return (q.Re + q.Im) * p;
}
