// Internal: loop bodies of the recursive filters, included by each instruction-set unit
// (Loops*.cpp) into its own anonymous namespace. The lanes are a vector of four doubles, which
// each build maps onto its widest registers.
#pragma once

#include <cstddef>

#include "platform/prims/Filter.h"

namespace {
namespace loops {

typedef double D4 __attribute__((vector_size(32)));

// Sections fixed at compile time, so that the memory of the cascade stays in registers.
template <int Sections>
void IirLanes(const double* C, double* State, const float* Src, float* Dst, int Len) {
  D4 q[Sections], z2[Sections], yp[Sections];
  for (int s = 0; s < Sections; ++s)
    for (int k = 0; k < 4; ++k) q[s][k] = State[12 * s + k], z2[s][k] = State[12 * s + 4 + k], yp[s][k] = State[12 * s + 8 + k];
  const float *s0 = Src, *s1 = Src + Len, *s2 = Src + 2 * Len, *s3 = Src + 3 * Len;
  float *d0 = Dst, *d1 = Dst + Len, *d2 = Dst + 2 * Len, *d3 = Dst + 3 * Len;
  for (int i = 0; i < Len; ++i) {
    D4 x = {s0[i], s1[i], s2[i], s3[i]};
    for (int s = 0; s < Sections; ++s) {
      const double* c = C + 5 * s;
      const D4 y = (c[0] * x + q[s]) - c[3] * yp[s];
      q[s] = c[1] * x + z2[s];
      z2[s] = c[2] * x - c[4] * y;
      yp[s] = y;
      x = y;
    }
    d0[i] = static_cast<float>(x[0]), d1[i] = static_cast<float>(x[1]);
    d2[i] = static_cast<float>(x[2]), d3[i] = static_cast<float>(x[3]);
  }
  for (int s = 0; s < Sections; ++s)
    for (int k = 0; k < 4; ++k) State[12 * s + k] = q[s][k], State[12 * s + 4 + k] = z2[s][k], State[12 * s + 8 + k] = yp[s][k];
}

void IirSectionsLanes_64f(const double* Coeffs, int Sections, double* State, const float* Src, float* Dst, int Len) {
  switch (Sections) {
    case 1: return IirLanes<1>(Coeffs, State, Src, Dst, Len);
    case 2: return IirLanes<2>(Coeffs, State, Src, Dst, Len);
    case 3: return IirLanes<3>(Coeffs, State, Src, Dst, Len);
    case 4: return IirLanes<4>(Coeffs, State, Src, Dst, Len);
    case 5: return IirLanes<5>(Coeffs, State, Src, Dst, Len);
    case 6: return IirLanes<6>(Coeffs, State, Src, Dst, Len);
    case 7: return IirLanes<7>(Coeffs, State, Src, Dst, Len);
    case 8: return IirLanes<8>(Coeffs, State, Src, Dst, Len);
    default: return;
  }
}

typedef float F8 __attribute__((vector_size(32)));

typedef float F16 __attribute__((vector_size(64)));

// The eight partial sums of one output (k mod 8).
inline F8 PhaseInterpLanes(const float* T, const float* S, const float* X, float F, int Stride) {
  F8 acc = {};
  if (Stride == 16) {
    // The common stride (filters of 9 to 16 taps) in one vector of sixteen where the build has
    // one; the partial sums are added as in the loop below.
    F16 a, b, c;
    __builtin_memcpy(&a, T, sizeof a);
    __builtin_memcpy(&b, S, sizeof b);
    __builtin_memcpy(&c, X, sizeof c);
    const F16 p = (a + F * b) * c;
    acc += __builtin_shufflevector(p, p, 0, 1, 2, 3, 4, 5, 6, 7);
    acc += __builtin_shufflevector(p, p, 8, 9, 10, 11, 12, 13, 14, 15);
    return acc;
  }
  for (int k = 0; k < Stride; k += 8) {
    F8 a, b, c;
    __builtin_memcpy(&a, T + k, sizeof a);
    __builtin_memcpy(&b, S + k, sizeof b);
    __builtin_memcpy(&c, X + k, sizeof c);
    acc += (a + F * b) * c;
  }
  return acc;
}

inline F8 Evens(F8 A, F8 B) { return __builtin_shufflevector(A, B, 0, 2, 4, 6, 8, 10, 12, 14); }
inline F8 Odds(F8 A, F8 B) { return __builtin_shufflevector(A, B, 1, 3, 5, 7, 9, 11, 13, 15); }

void PhaseInterpDot_32f(const float* Taps, const float* Slopes, int Stride, const int* Phase, const float* Frac,
                        const int* Start, const float* Src, float* Dst, int Len) {
  auto lanes = [&](int I) {
    const ptrdiff_t at = static_cast<ptrdiff_t>(Phase[I]) * Stride;
    return PhaseInterpLanes(Taps + at, Slopes + at, Src + Start[I], Frac[I], Stride);
  };
  int i = 0;
  // Eight outputs at a time: their partial sums are added across registers, each output's in the
  // order of the single-output tail below, ((a0 + a4) + (a1 + a5)) + ((a2 + a6) + (a3 + a7)).
  for (; i + 8 <= Len; i += 8) {
    F8 pair[4];
    for (int q = 0; q < 4; ++q) {
      const F8 a = lanes(i + 2 * q), b = lanes(i + 2 * q + 1);
      // Outputs 2q and 2q + 1: a_k + a_{k+4} for k < 4, side by side.
      pair[q] = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11) +
                __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
    }
    const F8 lo = Evens(pair[0], pair[1]) + Odds(pair[0], pair[1]);
    const F8 hi = Evens(pair[2], pair[3]) + Odds(pair[2], pair[3]);
    const F8 sums = Evens(lo, hi) + Odds(lo, hi);
    __builtin_memcpy(Dst + i, &sums, sizeof sums);
  }
  for (; i < Len; ++i) {
    const F8 acc = lanes(i);
    Dst[i] = ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
  }
}

// Branch-free, so that the compiler runs it in vectors of doubles.
void PhasePositions_64f(double First, double Step, double Base, int N, int P, int* Start, int* Phase, float* Frac,
                        int Len) {
  const double p = P;
  for (int i = 0; i < Len; ++i) {
    const double x = (First + i) * Step - Base;
    const int t = static_cast<int>(x);
    const double f = x - t;
    const bool ahead = f > 0;
    int j = t + (ahead ? 1 : 0);
    double c = ahead ? 1 - f : 0.0;
    c = j > N ? 0.0 : c;
    j = j > N ? N : j;
    int d = static_cast<int>(p * c);
    d = d < P - 1 ? d : P - 1;
    Start[i] = j, Phase[i] = d;
    Frac[i] = static_cast<float>(c - d / p);
  }
}

}  // namespace loops
}  // namespace
