#!/usr/bin/python3
"""Reference values of complex Exp and Ln at the ends of the single range, written to
cplx_range.txt.

Exp at real parts where e^x alone overflows single precision while e^x cos y or e^x sin y does
not (88.72 < x <= 89.5 and just beyond), and Ln at magnitudes beyond the single range and at
subnormal magnitudes, with their neighbouring singles. Inputs are singles; the references are
computed with mpmath at 60 digits from exactly those inputs.

Line format: <Fn> <re> <im> | <re> <im>, inputs in 9 digits (they give the single back
exactly), references in 17 digits; a reference beyond the single range is written as inf.
Run with Debian's /usr/bin/python3.
"""
import os
import warnings

import mpmath
import numpy as np

mpmath.mp.dps = 60
warnings.simplefilter('ignore', RuntimeWarning)  # nextafter past FLT_MAX: dropped below
f32 = np.float32
FLT_MAX = float(np.finfo(f32).max)
# Halfway between FLT_MAX and 2^128: values from there on round to infinity.
OVERFLOW = mpmath.mpf(2) ** 128 * (1 - mpmath.mpf(2) ** -25)


def single(v):
    return float(f32(v))


def neighbours(v, count=1):
    """v and the `count` singles on either side of it."""
    out = [single(v)]
    lo = hi = f32(v)
    for _ in range(count):
        lo = np.nextafter(lo, f32(-np.inf))
        hi = np.nextafter(hi, f32(np.inf))
        out += [float(lo), float(hi)]
    return sorted(v for v in out if np.isfinite(v))


def ref(v):
    if abs(v) >= OVERFLOW:
        return 'inf' if v > 0 else '-inf'
    return mpmath.nstr(v, 17, min_fixed=0, max_fixed=0)


def line(fn, x, y, w):
    return '%s %.9g %.9g | %s %s' % (fn, x, y, ref(w.real), ref(w.imag))


lines = ['# Made by make_cplx_range.py: complex Exp and Ln at the ends of the single range.']

# Exp: e^x overflows single from ln(FLT_MAX) = 88.7228391 on; e^x |cos y| or e^x |sin y| stays
# finite up to x = 89.5 for the angles below, and the parts overflow one after the other beyond.
angles = [single(a) for a in [1e4, 0.5, 1.0, -2.0, 3.0, np.pi / 2, 1e-3, -1e-20]]
reals = neighbours(88.7228391) + neighbours(88.72) + neighbours(89.5) + [single(a) for a in [88.75, 89, 89.6, 90, 100]]
for x in reals:
    for y in angles:
        z = mpmath.mpc(x, y)
        lines.append(line('Exp', x, y, mpmath.exp(z)))

# Ln: magnitudes beyond FLT_MAX (their logarithm is finite), near it, and subnormal ones.
tiny = 2.0 ** -149
points = [(3e38, 3e38), (FLT_MAX, FLT_MAX), (-FLT_MAX, FLT_MAX), (FLT_MAX, -1.0), (2.5e38, 2.5e38),
          (2.4e38, 2.4e38), (-3e38, -1e38), (1e38, 3.3e38), (3.4e38, 0.0), (1e30, 3e38),
          (tiny, tiny), (tiny, 0.0), (0.0, -tiny), (-tiny, tiny), (3 * tiny, 2 * tiny),
          (1e-40, 1e-40), (-1e-39, 0.0), (1e-45, 3e-41), (2.0 ** -126, 2.0 ** -126),
          (2.0 ** -127, 2.0 ** -127), (1.1754942e-38, 0.0)]
for x0, y0 in points:
    for x in neighbours(x0) if x0 != 0 else [0.0]:
        y = single(y0)
        lines.append(line('Ln', x, y, mpmath.log(mpmath.mpc(x, y))))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'cplx_range.txt'), 'w') as f:
    f.write('\n'.join(lines) + '\n')
