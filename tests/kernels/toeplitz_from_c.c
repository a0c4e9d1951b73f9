/* A C caller of the kernel library: both kernel headers must compile as C, and TSLS1 must be
   callable with every argument by reference. */
#include "kernels/Remez.h"
#include "kernels/Toeplitz.h"

/* Solves the system with first row (4, 1, 2), first column (4, 3, -1) and right-hand side
   (1, 2, 3) into x[0..2]. */
void SolveExampleFromC(float* x) {
  const float a1[3] = {4.0f, 1.0f, 2.0f};
  const float a2[2] = {3.0f, -1.0f};
  const float b[3] = {1.0f, 2.0f, 3.0f};
  float c1[2];
  float c2[2];
  const int32_t m = 3;
  TSLS1(a1, a2, b, x, c1, c2, &m);
}
