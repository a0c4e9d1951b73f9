#!/usr/bin/python3
"""Reference values for the element-wise math functions of vectors, written to mathfn.txt.

Inputs are float32 and complex64 values; the references are computed with NumPy in float64 and
complex128 from exactly those inputs, by the library's definitions: reciprocal functions are 1/f,
the inverse reciprocal functions f(1/z) with the reciprocal rounded to single first (as the
library forms it), ArcCosh is i ArcCos(z), Exp2 and Exp10 scale by the single-precision ln 2 and
ln 10 and round the product to single, Cbrt of complex data is exp(ln(z) 0.33333334). Complex
points lie at least 0.02 away from every branch cut and pole; the cuts themselves are tested with
exact cases in the C++ tests.

Line formats (the single in 9 digits, which give it back exactly; the reference in 13):
  <Fn> r <x> | <y>                  real to real        <Fn> c <re> <im> | <re> <im>   complex
  <Fn> cr <re> <im> | <y>           complex to real     <Fn> rc <x> | <re> <im>       real to complex
  ArcTan2 <y> <x> | <angle>
  Power families: see power_lines() below.
Run with Debian's /usr/bin/python3.
"""
import math
import os

import numpy as np

f32 = np.float32
c64 = np.complex64
LN2F = float(f32(math.log(2)))
LN10F = float(f32(math.log(10)))
THIRD = float(f32(0.33333334))

lines = []


def s(v):
    return float(f32(v))


def fr(v):
    return '%.9g' % s(v)  # 9 digits give the single back exactly


def fo(v):
    return '%.13g' % float(v)  # far below the single-precision rounding


def cz(re, im):
    """A complex64 value as complex128."""
    return complex(s(re), s(im))


def rcp(z):
    """1/z rounded to complex64 (the library's reciprocal, formed in double)."""
    return complex(c64(1 / z))


def scale_f32(z, c):
    """Both parts multiplied by the single c and rounded to single."""
    return complex(f32(f32(z.real) * f32(c)), f32(f32(z.imag) * f32(c)))


# ---- Real functions ----

def real_pool():
    vals = set()
    for e in range(-30, 31, 5):
        for m in (1.0, 3.7):
            vals.add(s(m * 10.0 ** e))
    for v in (0.01, 0.1, 0.25, 0.5, 0.7, 0.9, 0.99, 0.9999, 1.0, 1.0001, 1.01, 1.1, 1.5, 2.0, 3.14159,
              4.7, 7.5, 12.0, 20.0, 44.0, 80.0, 88.0):
        vals.add(s(v))
    vals |= {-v for v in vals}
    vals.add(0.0)
    return sorted(vals)


def real_defs():
    d = {}
    d['Sqr'] = (lambda x: x * x, lambda x: abs(x) < 1e19)
    d['Sqrt'] = (math.sqrt, lambda x: x >= 0)
    d['Cbrt'] = (lambda x: math.copysign(abs(x) ** (1 / 3), x), lambda x: True)
    d['Exp'] = (math.exp, lambda x: -87 < x < 88)
    d['Exp2'] = (lambda x: math.exp(s(s(x) * LN2F)), lambda x: -120 < x < 125)
    d['Exp10'] = (lambda x: math.exp(s(s(x) * LN10F)), lambda x: -37 < x < 38)
    d['Ln'] = (math.log, lambda x: x > 0)
    d['Log10'] = (math.log10, lambda x: x > 0)
    d['Log2'] = (math.log2, lambda x: x > 0)
    d['LogN3'] = (lambda x: math.log(x) / math.log(3), lambda x: x > 0)
    d['Sin'] = (math.sin, lambda x: abs(x) < 1e4)
    d['Cos'] = (math.cos, lambda x: abs(x) < 1e4)
    d['Tan'] = (math.tan, lambda x: abs(x) < 1e4)
    d['Cot'] = (lambda x: 1 / math.tan(x), lambda x: 1e-30 < abs(x) < 1e4)
    d['Sec'] = (lambda x: 1 / math.cos(x), lambda x: abs(x) < 1e4)
    d['Csc'] = (lambda x: 1 / math.sin(x), lambda x: 1e-30 < abs(x) < 1e4)
    d['ArcSin'] = (math.asin, lambda x: abs(x) <= 1)
    d['ArcCos'] = (math.acos, lambda x: abs(x) <= 1)
    d['ArcTan'] = (math.atan, lambda x: True)
    d['ArcCot'] = (lambda x: math.atan(s(1 / x)), lambda x: 1e-30 < abs(x) < 1e30)
    d['ArcSec'] = (lambda x: math.acos(s(1 / x)), lambda x: 1 <= abs(x) < 1e30)
    d['ArcCsc'] = (lambda x: math.asin(s(1 / x)), lambda x: 1 <= abs(x) < 1e30)
    d['Sinh'] = (math.sinh, lambda x: abs(x) < 88)
    d['Cosh'] = (math.cosh, lambda x: abs(x) < 88)
    d['Tanh'] = (math.tanh, lambda x: True)
    d['Coth'] = (lambda x: 1 / math.tanh(x), lambda x: 1e-30 < abs(x))
    d['Sech'] = (lambda x: 1 / math.cosh(x), lambda x: abs(x) < 88)
    d['Csch'] = (lambda x: 1 / math.sinh(x), lambda x: 1e-30 < abs(x) < 88)
    d['ArcSinh'] = (math.asinh, lambda x: True)
    d['ArcCosh'] = (math.acosh, lambda x: x >= 1)
    d['ArcTanh'] = (math.atanh, lambda x: abs(x) < 1)
    d['ArcCoth'] = (lambda x: math.atanh(s(1 / x)), lambda x: 1 < abs(x) < 1e30)
    d['ArcSech'] = (lambda x: math.acosh(s(1 / x)), lambda x: 0 < x <= 1 and x > 1e-30)
    d['ArcCsch'] = (lambda x: math.asinh(s(1 / x)), lambda x: 1e-30 < abs(x) < 1e30)
    return d


def real_lines():
    pool = real_pool()
    for name, (f, ok) in real_defs().items():
        for x in pool:
            if ok(x):
                lines.append('%s r %s | %s' % (name, fr(x), fo(f(x))))
    # Four-quadrant arctangent, every quadrant and both axes.
    for y in (-3.5, -1.0, -0.02, 0.0, 0.5, 2.0, 1e-20):
        for x in (-7.0, -1.0, -0.3, 0.0, 0.01, 1.0, 5e10):
            lines.append('ArcTan2 %s %s | %s' % (fr(y), fr(x), fo(math.atan2(s(y), s(x)))))
    for x in (-40.0, -3.0, -0.5, 0.0, 1e-7, 0.25, 1.0, 6.0, 100.0, 12345.0):
        lines.append('Expj rc %s | %s %s' % (fr(x), fo(math.cos(s(x))), fo(math.sin(s(x)))))


# ---- Complex functions ----

def dist_ray_neg(z):
    """Distance to the cut (-inf, 0] of the logarithm."""
    return abs(z.imag) if z.real <= 0 else abs(z)


def dist_real_outside(z):
    """Distance to the cuts (-inf, -1] and [1, inf) of the real axis."""
    return abs(z.imag) if abs(z.real) >= 1 else math.hypot(abs(z.real) - 1, z.imag)


def dist_real_inside(z):
    """Distance to the segment [-1, 1] of the real axis."""
    return abs(z.imag) if abs(z.real) <= 1 else math.hypot(abs(z.real) - 1, z.imag)


def swap(d):
    return lambda z: d(complex(z.imag, z.real))


def dist_poles(offset, axis_imag):
    """Distance to the poles offset + k pi on the real (or the imaginary) axis."""
    def d(z):
        t, o = (z.imag, z.real) if axis_imag else (z.real, z.imag)
        k = round((t - offset) / math.pi)
        return math.hypot(t - offset - k * math.pi, o)
    return d


def none(z):
    return math.inf


def cplx_defs():
    half = math.pi / 2
    d = {}
    d['Sqr'] = (lambda z: z * z, none)
    d['Sqrt'] = (np.sqrt, dist_ray_neg)
    d['Cbrt'] = (lambda z: np.exp(np.log(z) * THIRD), dist_ray_neg)
    d['Exp'] = (np.exp, none)
    d['Exp2'] = (lambda z: np.exp(scale_f32(z, LN2F)), none)
    d['Exp10'] = (lambda z: np.exp(scale_f32(z, LN10F)), none)
    d['Ln'] = (np.log, dist_ray_neg)
    d['Log10'] = (np.log10, dist_ray_neg)
    d['Log2'] = (np.log2, dist_ray_neg)
    d['LogN3'] = (lambda z: np.log(z) / math.log(3), dist_ray_neg)
    d['Sin'] = (np.sin, none)
    d['Cos'] = (np.cos, none)
    d['Tan'] = (np.tan, dist_poles(half, False))
    d['Cot'] = (lambda z: 1 / np.tan(z), dist_poles(0, False))
    d['Sec'] = (lambda z: 1 / np.cos(z), dist_poles(half, False))
    d['Csc'] = (lambda z: 1 / np.sin(z), dist_poles(0, False))
    d['ArcSin'] = (np.arcsin, dist_real_outside)
    d['ArcCos'] = (np.arccos, dist_real_outside)
    d['ArcTan'] = (np.arctan, swap(dist_real_outside))
    d['ArcCot'] = (lambda z: np.arctan(rcp(z)), swap(dist_real_inside))
    d['ArcSec'] = (lambda z: np.arccos(rcp(z)), dist_real_inside)
    d['ArcCsc'] = (lambda z: np.arcsin(rcp(z)), dist_real_inside)
    d['Sinh'] = (np.sinh, none)
    d['Cosh'] = (np.cosh, none)
    d['Tanh'] = (np.tanh, dist_poles(half, True))
    d['Coth'] = (lambda z: 1 / np.tanh(z), dist_poles(0, True))
    d['Sech'] = (lambda z: 1 / np.cosh(z), dist_poles(half, True))
    d['Csch'] = (lambda z: 1 / np.sinh(z), dist_poles(0, True))
    d['ArcSinh'] = (np.arcsinh, swap(dist_real_outside))
    d['ArcCosh'] = (lambda z: 1j * np.arccos(z), dist_real_outside)
    d['ArcTanh'] = (np.arctanh, dist_real_outside)
    d['ArcCoth'] = (lambda z: np.arctanh(rcp(z)), dist_real_inside)
    d['ArcSech'] = (lambda z: 1j * np.arccos(rcp(z)), dist_real_inside)
    d['ArcCsch'] = (lambda z: np.arcsinh(rcp(z)), swap(dist_real_inside))
    return d


def cplx_pool():
    grid = (-4.5, -0.6, -0.15, 0.4, 0.95, 3.1)
    pts = [cz(a, b) for a in grid for b in grid]
    # Small and large magnitudes, points near the axes, the axes themselves.
    for a in (1e-3, -3e-6):
        for b in (-5e-4, 2e-7):
            pts.append(cz(a, b))
    for a in (-2.5, -0.3, 0.8, 1.6):
        pts += [cz(a, 1e-4), cz(a, -3e-3), cz(1e-4, a), cz(-3e-3, a), cz(a, 0), cz(0, a)]
    for a in (30.0, -25.0, 60.0):
        pts += [cz(a, 0.7), cz(0.7, a), cz(a, -a / 3)]
    pts += [cz(1.00001, 2e-6), cz(0.6, 0.8), cz(1e5, -3e4), cz(-2e7, 5e6)]
    return pts


def cplx_ok(name, z, dist):
    if dist(z) < 0.02:
        return False
    big = max(abs(z.real), abs(z.imag))
    if name in ('Exp', 'Exp2', 'Exp10', 'Sinh', 'Cosh', 'Sin', 'Cos', 'Sec', 'Csc', 'Sech', 'Csch'):
        return big < 40  # results stay finite
    if name == 'Sqr':
        return big < 1e18
    return True


def cplx_lines():
    for name, (f, dist) in cplx_defs().items():
        for z in cplx_pool():
            if not cplx_ok(name, z, dist):
                continue
            w = complex(f(z))
            lines.append('%s c %s %s | %s %s' % (name, fr(z.real), fr(z.imag), fo(w.real), fo(w.imag)))
    for z in cplx_pool():
        if max(abs(z.real), abs(z.imag)) > 1e18:
            continue
        lines.append('Abs cr %s %s | %s' % (fr(z.real), fr(z.imag), fo(abs(z))))
        lines.append('Phase cr %s %s | %s' % (fr(z.real), fr(z.imag), fo(math.atan2(z.imag, z.real))))
        lines.append('PowerSpectrum cr %s %s | %s' % (fr(z.real), fr(z.imag), fo(abs(z) ** 2)))


# ---- Powers ----

def cpow(b, e):
    """Principal b^e = exp(e ln b) in complex128."""
    return complex(np.exp(e * np.log(complex(b))))


def power_lines():
    """PowVr <e> <b> | <y>                 Power(real vector, real exponent)
    PowVcR <e> <re> <im> | <re> <im>       Power(complex vector, real exponent)
    PowVC <er> <ei> r <b> | <re> <im>      Power(real vector, complex exponent)
    PowVC <er> <ei> c <re> <im> | ...      Power(complex vector, complex exponent)
    PowSV <B> r <e> | <y>                  Power(real base, real exponent vector)
    PowSV <B> c <er> <ei> | <re> <im>      Power(real base, complex exponent vector)
    PowCV <Br> <Bi> r <e> | <re> <im>      Power(complex base, exponent vector)
    PowCV <Br> <Bi> c <er> <ei> | ...
    PowVV <kinds> <base...> <exp...> | ... Power(vector, vector); kinds rr, rc, cr, cc
    IntPow <n> r <b> | <y>                 IntPower(Base, n); IntPow <n> c <re> <im> | <re> <im>
    """
    rbases = (0.03, 0.5, 1.0, 1.7, 2.0, 9.5, 130.0)
    nbases = (-2.0, -0.5, -7.25)
    cbases = (cz(0.8, 0.3), cz(-1.5, 0.6), cz(0.05, -2.0), cz(-3.0, -0.25), cz(1.2, 0), cz(0, -0.9))
    for e in (2.0, 0.5, -1.5, 3.7, -0.25, 7.0):
        for b in rbases:
            lines.append('PowVr %s %s | %s' % (fr(e), fr(b), fo(s(b) ** s(e))))
        if e == int(e):
            for b in nbases:
                lines.append('PowVr %s %s | %s' % (fr(e), fr(b), fo(s(b) ** s(e))))
        for z in cbases:
            w = cpow(z, s(e))
            lines.append('PowVcR %s %s %s | %s %s' % (fr(e), fr(z.real), fr(z.imag), fo(w.real), fo(w.imag)))
    for e in (cz(0.5, 0.25), cz(-1.0, 2.0), cz(2.5, 0), cz(0, -0.75)):
        for b in rbases + nbases:
            w = cpow(complex(s(b), 0), e)
            lines.append('PowVC %s %s r %s | %s %s' % (fr(e.real), fr(e.imag), fr(b), fo(w.real), fo(w.imag)))
        for z in cbases:
            w = cpow(z, e)
            lines.append('PowVC %s %s c %s %s | %s %s' % (fr(e.real), fr(e.imag), fr(z.real), fr(z.imag),
                                                            fo(w.real), fo(w.imag)))
    rexps = (-2.0, -0.5, 0.3, 1.0, 2.5, 6.0)
    cexps = (cz(0.5, 0.25), cz(-1.0, 2.0), cz(2.5, 0), cz(0, -0.75), cz(1.0 / 3, 0))
    for B in (0.25, 3.0, 10.0, -2.0, -8.0):
        for e in rexps:
            lines.append('PowSV %s r %s | %s' % (fr(B), fr(e), fo(s(B) ** s(e)) if s(B) > 0 or s(e) == int(s(e))
                                                 else 'nan'))
        for e in cexps:
            w = cpow(complex(s(B), 0), e)
            lines.append('PowSV %s c %s %s | %s %s' % (fr(B), fr(e.real), fr(e.imag), fo(w.real), fo(w.imag)))
    for B in (cz(0.8, 0.3), cz(-1.5, 0.6), cz(-2.0, 0)):
        for e in rexps:
            w = cpow(B, s(e))
            lines.append('PowCV %s %s r %s | %s %s' % (fr(B.real), fr(B.imag), fr(e), fo(w.real), fo(w.imag)))
        for e in cexps:
            w = cpow(B, e)
            lines.append('PowCV %s %s c %s %s | %s %s' % (fr(B.real), fr(B.imag), fr(e.real), fr(e.imag),
                                                            fo(w.real), fo(w.imag)))
    for b, e in zip(rbases, rexps):
        lines.append('PowVV rr %s %s | %s' % (fr(b), fr(e), fo(s(b) ** s(e))))
    for b, e in zip(rbases + nbases, cexps * 2):
        w = cpow(complex(s(b), 0), e)
        lines.append('PowVV rc %s %s %s | %s %s' % (fr(b), fr(e.real), fr(e.imag), fo(w.real), fo(w.imag)))
    for z, e in zip(cbases, rexps):
        w = cpow(z, s(e))
        lines.append('PowVV cr %s %s %s | %s %s' % (fr(z.real), fr(z.imag), fr(e), fo(w.real), fo(w.imag)))
    for z, e in zip(cbases, cexps + cexps):
        w = cpow(z, e)
        lines.append('PowVV cc %s %s %s %s | %s %s' % (fr(z.real), fr(z.imag), fr(e.real), fr(e.imag),
                                                        fo(w.real), fo(w.imag)))
    for n in (1, 2, 3, 5, 8, -1, -3, 13):
        for b in (0.5, -1.25, 3.0, -7.0, 1.0001):
            lines.append('IntPow %d r %s | %s' % (n, fr(b), fo(s(b) ** n)))
        for z in cbases + (cz(0, 1),):
            w = complex(z) ** n
            lines.append('IntPow %d c %s %s | %s %s' % (n, fr(z.real), fr(z.imag), fo(w.real), fo(w.imag)))


def main():
    real_lines()
    cplx_lines()
    power_lines()
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'mathfn.txt')
    with open(path, 'w') as f:
        f.write('# Made by make_mathfn.py: element-wise math functions of vectors.\n')
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
