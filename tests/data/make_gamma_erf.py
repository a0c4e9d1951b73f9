#!/usr/bin/python3
"""Reference values for the special functions of KalMath, written to gamma_erf.txt beside this script.

References come from scipy.special (gamma, gammaln, loggamma, gammainc, erf, erfinv) and
scipy.stats.norm.ppf, in double precision, for exactly the inputs the routines receive: doubles
for Gamma and LnGamma, singles for everything else (each input is rounded to single here first).
Factorials come from exact integers.

Line format:  <name> <inputs...> | <outputs...>
  Gamma x | g            LnGamma x | lg           Factorial n | n!
  CplxLnGamma re im | re im                       CplxGamma re im | re im
  IncompleteGamma a x | p                         Erf x | e
  ErfInv y | x                                    NormalQuantile p mean sigma | q
Run with Debian's /usr/bin/python3.
"""
import math
import os

import numpy as np
from scipy import special, stats

f32 = np.float32


def s(v):
    """A value as a single, exactly as the routines receive it."""
    return float(f32(v))


def fmt(v):
    return repr(float(v))


def out(v):
    return '%.17g' % float(v)


lines = []


def emit(name, ins, outs):
    lines.append('%s %s | %s' % (name, ' '.join(ins), ' '.join(out(o) for o in outs)))


# ---- Gamma and LnGamma of doubles ----
# Near zero, the rational range [2, 3), the recurrence up and down to 13, Stirling's range up to
# where the single exponential overflows (about 35.3), and the reflection below -13 down to where
# the result leaves the single range.
gamma_points = [1e-300, 1e-5, 0.03, 0.03125, 0.0313, 0.1, 0.5, 1.0, 1.5, 2.0, 2.5, 2.9999, 3.0,
                10.0 / 3, 5.0, 7.25, 12.9, 13.0, 13.5, 17.3, 20.25, 27.9, 33.0, 34.0, 35.0, 35.25,
                -0.02, -0.03125, -0.5, -0.999, -1.02, -1.5, -2.5, -3.7, -5.123456789, -7.3,
                -12.9, -13.5, -15.1, -20.7, -25.3, -30.5, -34.9]
for x in gamma_points:
    emit('Gamma', [fmt(x)], [special.gamma(x)])

lngamma_points = [1e-40, 1e-5, -0.01, 0.03, 0.5, 0.999, 1.0, 1.001, 1.5, 1.999, 2.0, 2.001, 2.5,
                  3.7, 10.5, 12.9, 13.0, 20.0, 33.9, 34.0, 34.5, 100.0, 1234.5, 1e5, 1e10, 3e10,
                  1e20, 1e30, 1e36, -0.5, -1.5, -2.5, -3.7, -10.3, -20.5, -33.5, -33.97, -34.5,
                  -40.5, -40.7, -100.3, -1000.75, -123456.25]
for x in lngamma_points:
    emit('LnGamma', [fmt(x)], [special.gammaln(x)])

for n in range(34):
    emit('Factorial', [str(n)], [float(math.factorial(n))])

# ---- Complex log-gamma and gamma ----
# loggamma is the branch continuous off the negative real axis; on the axis itself (imaginary
# part +0) it is the limit from above. Real parts below -10000 take the reflection formula.
zs = [(0.5, 0.5), (1.0, 0.0), (2.0, 0.0), (0.5, 0.0), (-2.5, 0.0), (-0.5, 1e-3), (1e-3, 1e-3),
      (3.0, 4.0), (-3.0, 4.0), (0.1, -7.0), (9.0, 0.5), (9.5, -2.0), (20.0, 30.0),
      (1000.0, 1000.0), (0.0, 50.0), (-5.5, -100.0), (-100.5, 2.0), (-1000.25, 1.0),
      (-9999.5, 0.25), (-10000.5, 0.25), (-20000.5, 3.0), (-12345.678, 0.0), (-1e6 + 0.5, -0.5),
      (-1e12, 3.0), (-3e20, 1e10), (1e30, -1e20)]
for re, im in zs:
    z = complex(s(re), s(im))
    r = special.loggamma(z)
    emit('CplxLnGamma', [fmt(z.real), fmt(z.imag)], [r.real, r.imag])

gzs = [(1.0, 0.0), (0.5, 0.5), (-2.5, 0.0), (3.0, 4.0), (-3.0, 4.0), (5.0, -2.0), (10.0, 10.0),
       (-10.5, 0.5), (30.0, 1.0), (0.2, -3.0), (1e-3, 0.0), (-0.5, -1e-4)]
for re, im in gzs:
    z = complex(s(re), s(im))
    r = special.gamma(z)
    emit('CplxGamma', [fmt(z.real), fmt(z.imag)], [r.real, r.imag])

# ---- Incomplete gamma, error function, inverse, normal quantile ----
# Pairs on both sides of the switch between the series (x < a + 1) and the continued fraction.
ig = [(0.5, 1e-6), (0.5, 0.3), (0.5, 2.0), (0.5, 20.0), (1.0, 0.5), (1.0, 3.0), (2.5, 1.0),
      (2.5, 3.4), (2.5, 3.6), (2.5, 10.0), (10.0, 5.0), (10.0, 10.9), (10.0, 11.1), (10.0, 30.0),
      (0.1, 1e-5), (0.1, 0.5), (0.01, 100.0), (3.3, 60.0), (100.0, 90.0), (100.0, 100.0),
      (100.0, 101.5), (100.0, 120.0), (1e4, 9900.0), (1e4, 1e4), (1e4, 10100.0), (1e5, 99000.0),
      (1e6, 1001000.0), (1e7, 1.001e7)]
for a, x in ig:
    emit('IncompleteGamma', [fmt(s(a)), fmt(s(x))], [special.gammainc(s(a), s(x))])

for x in [1e-25, 1e-10, 1e-5, 0.01, 0.1, 0.5, 0.8, 1.0, 1.2247, 1.3, 2.0, 2.5, 3.0, 3.9, 4.5, 6.0,
          -0.3, -1.7, -3.3]:
    emit('Erf', [fmt(s(x))], [special.erf(s(x))])

for y in [1e-30, 1e-10, 1e-7, 0.01, 0.1, 0.3, 0.5, 0.69, 0.7, 0.70001, 0.75, 0.9, 0.99, 0.999,
          0.9999, 0.99999, 0.999999, 0.9999999, 0.99999994, -0.2, -0.71, -0.95, -0.99999]:
    emit('ErfInv', [fmt(s(y))], [special.erfinv(s(y))])

for p, mean, sigma in [(0.5, 3.0, 2.0), (0.975, 0.0, 1.0), (0.025, 0.0, 1.0), (0.995, 0.0, 1.0),
                       (0.6, 10.0, 0.5), (0.1, -4.0, 3.0), (0.001, 0.0, 1.0), (0.9999, 0.0, 1.0),
                       (1e-6, 0.0, 1.0), (5e-8, 0.0, 1.0), (0.3, 0.0, 1e-3), (0.75, 1e3, 20.0)]:
    emit('NormalQuantile', [fmt(s(p)), fmt(s(mean)), fmt(s(sigma))],
         [stats.norm.ppf(s(p), loc=s(mean), scale=s(sigma))])

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'gamma_erf.txt')
with open(path, 'w') as f:
    f.write('# Made by make_gamma_erf.py: references for the special functions of KalMath.\n')
    f.write('\n'.join(lines) + '\n')
print('%d lines to %s' % (len(lines), path))
