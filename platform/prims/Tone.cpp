// Tone and triangle generators and the Goertzel recursion.
#include "platform/prims/Tone.h"

#include <cmath>
#include <numbers>

namespace kalvo::prims {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double Wrap(double theta) {
  double r = std::fmod(theta, kTwoPi);
  if (r < 0) r += kTwoPi;
  return r < kTwoPi ? r : 0.0;  // a tiny negative remainder may round up to a whole turn
}

// The phase of sample n: the step is formed as a product, not summed, so that its rounding does
// not grow along the block.
template <class Emit>
void Generate(int len, double rFreq, double* phase, Emit emit) {
  if (len <= 0) return;
  const double start = *phase;
  const double step = kTwoPi * rFreq;
  for (int n = 0; n < len; ++n) emit(n, Wrap(start + step * n));
  *phase = Wrap(start + step * len);
}

// Goertzel state of one line: s[n] = x[n] + 2 cos(w)·s[n-1] - s[n-2], kept per component.
struct TLine {
  double coef, s1re = 0, s2re = 0, s1im = 0, s2im = 0;
  explicit TLine(double rFreq) : coef(2.0 * std::cos(kTwoPi * rFreq)) {}
  void Push(double re, double im) {
    const double sre = re + coef * s1re - s2re;
    const double sim = im + coef * s1im - s2im;
    s2re = s1re;
    s1re = sre;
    s2im = s1im;
    s1im = sim;
  }
  // y = s[N-1] - exp(-iw)·s[N-2] holds sum x[k]·exp(iw(N-1-k)); exp(-iw(N-1)) turns it into the
  // line's value.
  Cplx Value(int len, double rFreq) const {
    const double w = kTwoPi * rFreq;
    const double c = std::cos(w), s = std::sin(w);
    const double yre = s1re - (c * s2re + s * s2im);
    const double yim = s1im - (c * s2im - s * s2re);
    const double r = w * (len - 1);
    const double cr = std::cos(r), sr = std::sin(r);
    return {static_cast<float>(yre * cr + yim * sr), static_cast<float>(yim * cr - yre * sr)};
  }
};

}  // namespace

void Tone_32f(float* dst, int len, float mag, double rFreq, double* phase) {
  Generate(len, rFreq, phase, [&](int n, double t) { dst[n] = static_cast<float>(mag * std::cos(t)); });
}

void Tone_32fc(Cplx* dst, int len, float mag, double rFreq, double* phase) {
  Generate(len, rFreq, phase, [&](int n, double t) {
    dst[n] = {static_cast<float>(mag * std::cos(t)), static_cast<float>(mag * std::sin(t))};
  });
}

double TriangleValue(double theta, double asym) {
  const double fall = std::numbers::pi + asym;  // length of the falling part
  const double rise = kTwoPi - fall;
  theta = Wrap(theta);
  // theta < 2 pi, so the falling branch takes every theta when rise is 0, and fall = 0 sends
  // every theta to the rising branch: neither length divides when it is 0.
  if (theta < fall) return 1.0 - 2.0 * theta / fall;
  return -1.0 + 2.0 * (theta - fall) / rise;
}

void Triangle_32f(float* dst, int len, float mag, double rFreq, double asym, double* phase) {
  Generate(len, rFreq, phase,
           [&](int n, double t) { dst[n] = static_cast<float>(mag * TriangleValue(t, asym)); });
}

void Triangle_32fc(Cplx* dst, int len, float mag, double rFreq, double asym, double* phase) {
  Generate(len, rFreq, phase, [&](int n, double t) {
    dst[n] = {static_cast<float>(mag * TriangleValue(t, asym)),
              static_cast<float>(mag * TriangleValue(t - std::numbers::pi / 2, asym))};
  });
}

void Goertz_32f(const float* src, int len, Cplx* val, double rFreq) {
  TLine l(rFreq);
  for (int n = 0; n < len; ++n) l.Push(src[n], 0.0);
  *val = l.Value(len, rFreq);
}

void Goertz_32fc(const Cplx* src, int len, Cplx* val, double rFreq) {
  TLine l(rFreq);
  for (int n = 0; n < len; ++n) l.Push(src[n].Re, src[n].Im);
  *val = l.Value(len, rFreq);
}

void GoertzTwo_32f(const float* src, int len, Cplx val[2], const double rFreq[2]) {
  TLine a(rFreq[0]), b(rFreq[1]);
  for (int n = 0; n < len; ++n) {
    a.Push(src[n], 0.0);
    b.Push(src[n], 0.0);
  }
  val[0] = a.Value(len, rFreq[0]);
  val[1] = b.Value(len, rFreq[1]);
}

void GoertzTwo_32fc(const Cplx* src, int len, Cplx val[2], const double rFreq[2]) {
  TLine a(rFreq[0]), b(rFreq[1]);
  for (int n = 0; n < len; ++n) {
    a.Push(src[n].Re, src[n].Im);
    b.Push(src[n].Re, src[n].Im);
  }
  val[0] = a.Value(len, rFreq[0]);
  val[1] = b.Value(len, rFreq[1]);
}

}  // namespace kalvo::prims
