// Pseudo-random values. A sequence is one unsigned 32-bit state that the caller keeps and every
// call advances, so successive calls continue the sequence; equal seeds give equal sequences.
#pragma once

#include <cstdint>

namespace kalvo::prims {

/// dst[i] uniformly distributed in [low, high).
void RandUniform_Direct_32f(float* dst, int len, float low, float high, uint32_t& seed);
/// dst[i] normally distributed with the given mean and standard deviation.
void RandGauss_Direct_32f(float* dst, int len, float mean, float stdDev, uint32_t& seed);

}  // namespace kalvo::prims
