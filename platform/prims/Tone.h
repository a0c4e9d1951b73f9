// Tone and triangle generators and the Goertzel evaluation of single spectral lines.
//
// Phases are radians in double precision: the generators take the phase of their first sample
// and hand back the phase of the sample after their last, wrapped to [0, 2 pi), so that a
// waveform cut into blocks of any size continues as one.
#pragma once

#include "platform/prims/Types.h"

namespace kalvo::prims {

/// dst[n] = mag·cos(2 pi·rFreq·n + phase).
void Tone_32f(float* dst, int len, float mag, double rFreq, double* phase);
/// dst[n] = mag·exp(i·(2 pi·rFreq·n + phase)).
void Tone_32fc(Cplx* dst, int len, float mag, double rFreq, double* phase);

/// The triangle wave of unit amplitude at phase theta: it starts at +1 at theta = 0, falls
/// linearly to -1 at theta = pi + asym and rises linearly back to +1 at theta = 2 pi. asym lies in
/// [-pi, pi]; 0 gives the symmetric triangle (a cosine-like wave), +-pi the two sawtooths.
double TriangleValue(double theta, double asym);
/// dst[n] = mag·TriangleValue(2 pi·rFreq·n + phase, asym).
void Triangle_32f(float* dst, int len, float mag, double rFreq, double asym, double* phase);
/// The complex triangle: real part as Triangle_32f, imaginary part the same wave a quarter period
/// later (TriangleValue(theta - pi/2, asym)), as sine follows cosine.
void Triangle_32fc(Cplx* dst, int len, float mag, double rFreq, double asym, double* phase);

/// The spectral line sum over n of src[n]·exp(-i·2 pi·rFreq·n), by the Goertzel recursion.
void Goertz_32f(const float* src, int len, Cplx* val, double rFreq);
void Goertz_32fc(const Cplx* src, int len, Cplx* val, double rFreq);
/// Two lines in one pass over src.
void GoertzTwo_32f(const float* src, int len, Cplx val[2], const double rFreq[2]);
void GoertzTwo_32fc(const Cplx* src, int len, Cplx val[2], const double rFreq[2]);

}  // namespace kalvo::prims
