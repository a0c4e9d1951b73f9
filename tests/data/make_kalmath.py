#!/usr/bin/python3
"""Reference values for the scalar routines of KalMath, written to kalmath.txt beside this script.

Inputs are single-precision values; the references are the mathematical results for exactly those
inputs, computed with mpmath at 113 bits. Where a routine is defined with a single-precision
constant or an intermediate rounded to single, the reference applies the same rounding, so that
the comparison measures only the routine's own error. The inverse functions are evaluated from
their defining formulas (principal asin and atan), which fixes their branches. Points stay away
from branch cuts; the cuts themselves are tested with exact cases in the C++ tests.

Line format:  <signature> <name> <inputs...> | <outputs...>
  r1: real x              r2: real a, b           ri: real a, integer n
  c1: complex z           c2: complex a, complex b
  rc: real a, complex z   cr: complex z, real a   ci: complex z, integer n   cii: z, k, n
Other lines: const <name> <single value>, fact <n> <double>, primes <p1> ... <p1000>.
Run with Debian's /usr/bin/python3.
"""
import math
import os

import mpmath as mp
import numpy as np

mp.mp.prec = 113
f32 = np.float32


def s(v):
    """A value as a single, exactly as the routines receive it."""
    return float(f32(v))


def mpf(v):
    return mp.mpf(s(v))


def mpc(re, im):
    return mp.mpc(s(re), s(im))


def fmt_in(v):
    return repr(s(v)) if not isinstance(v, int) else str(v)


def fmt_out(v):
    return '%.17g' % float(v)


lines = []


def emit(sig, name, ins, outs):
    lines.append('%s %s %s | %s' % (sig, name, ' '.join(ins), ' '.join(fmt_out(o) for o in outs)))


def rem(x, y):
    """x - y trunc(x/y): the remainder with the sign of x (mpmath's fmod follows the divisor)."""
    with mp.workprec(400):
        q = x / y
        return x - y * (mp.floor(q) if q >= 0 else mp.ceil(q))


def single_const(v):
    return repr(float(f32(float(v))))


# ---- constants ----
consts = {
    'pi': mp.pi, 'ln2': mp.ln(2), 'ln10': mp.ln(10), 'lnpi': mp.ln(mp.pi), 'invln2': 1 / mp.ln(2),
    'invln10': 1 / mp.ln(10), 'twopi': 2 * mp.pi, 'invtwopi': 1 / (2 * mp.pi), 'pidiv2': mp.pi / 2,
    'sqrtpi': mp.sqrt(mp.pi), 'sqrt2pi': mp.sqrt(2 * mp.pi), 'invsqrt2pi': 1 / mp.sqrt(2 * mp.pi),
    'lnsqrt2pi': mp.ln(mp.sqrt(2 * mp.pi)), 'ln2pidiv2': mp.ln(2 * mp.pi) / 2, 'sqrt2': mp.sqrt(2),
    'sqrt2div2': mp.sqrt(2) / 2, 'gold': (1 + mp.sqrt(5)) / 2, 'cgold': 2 - (1 + mp.sqrt(5)) / 2,
    'pi180': mp.pi / 180, 'invpi180': 180 / mp.pi,
}
for name, v in consts.items():
    lines.append('const %s %s' % (name, single_const(v)))
for name, text in [('SampleEps', '1.1920930e-7'), ('SampleMinPositive', '1.1754950e-38'),
                   ('FactorialLimit', '33.0'), ('LnGammaLimit', '1.0383e36'),
                   ('HyperbolicLimit', '5678.2227')]:
    lines.append('const %s %s' % (name, repr(float(f32(text)))))
for n in range(31):
    lines.append('fact %d %s' % (n, repr(float(math.factorial(n)))))
primes = [p for p in range(2, 8000) if all(p % d for d in range(2, int(p ** 0.5) + 1))][:1000]
lines.append('primes ' + ' '.join(map(str, primes)))

# ---- real functions ----
rng = np.random.RandomState(20240601)
general = [-7.5, -3.7, -1.2, -0.5, -0.001, 1e-6, 0.3, 0.9, 1.5, 2.5, 7.25, 20.0]
unit = [-0.999, -0.7, -0.25, -1e-5, 1e-12, 0.1, 0.5, 0.875, 0.9999]
positive = [1e-30, 1e-6, 0.015, 0.5, 0.99, 1.0001, 2.0, 10.0, 1000.0, 1e12, 3e38]
beyond1 = [-1e10, -250.0, -3.5, -1.0001, 1.0001, 1.25, 4.0, 80.0, 1e7]
small_and_neg = [-1e10, -80.0, -3.0, -0.4, -1e-6, -1e-20, 1e-20, 1e-9, 0.2, 2.0, 50.0, 1e10]
hyper = [-85.0, -20.0, -3.2, -0.6, -1e-4, -1e-9, 1e-30, 2e-7, 0.05, 0.6, 4.0, 30.0, 88.0]

real1 = {
    'Sin': (general + [1000.5, -3e6], mp.sin),
    'Cos': (general + [1000.5, -3e6], mp.cos),
    'Tan': (general + [1.5707], mp.tan),
    'Sec': (general, mp.sec),
    'Csc': (general, mp.csc),
    'Cot': (general, mp.cot),
    'ArcSin': (unit, mp.asin),
    'ArcCos': (unit, mp.acos),
    'ArcTan': (general + [1e20, -1e20], mp.atan),
    'ArcCot': (general + [1e20, -1e20], lambda x: mp.atan2(1, x)),
    'ArcSec': (beyond1, lambda x: mp.atan2(mp.sqrt(1 - 1 / x ** 2), 1 / x)),
    'ArcCsc': (beyond1, lambda x: mp.asin(1 / x)),
    'Ln': (positive, mp.ln),
    'Log2': (positive, mp.log2 if hasattr(mp, 'log2') else (lambda x: mp.log(x, 2))),
    'Log10': (positive, mp.log10),
    'Exp': ([-100.0, -30.5, -1.5, -1e-7, 0.25, 1.0, 10.5, 88.0], mp.exp),
    'Exp2': ([-140.0, -20.25, -0.5, 1e-6, 0.7, 3.0, 100.5, 127.5], lambda x: mp.mpf(2) ** x),
    'Exp10': ([-40.0, -5.5, -0.3, 1e-7, 0.5, 2.0, 12.25, 38.2], lambda x: mp.mpf(10) ** x),
    'Sinh': (hyper, mp.sinh),
    'Cosh': (hyper, mp.cosh),
    'Tanh': (hyper + [-1e-30, 9.0], mp.tanh),
    'Coth': (hyper, mp.coth),
    'Sech': (hyper, mp.sech),
    'Csch': (hyper, mp.csch),
    'ArcSinh': (small_and_neg, mp.asinh),
    'ArcCosh': ([1.0, 1.0001, 1.5, 3.0, 1e5, 1e30], mp.acosh),
    'ArcTanh': (unit, mp.atanh),
    'ArcCoth': (beyond1 + [1e12, -1e12], lambda x: mp.atanh(1 / x)),
    'ArcSech': ([1e-30, 1e-5, 0.25, 0.75, 0.9999, 1.0], lambda x: mp.acosh(1 / x)),
    'ArcCsch': (small_and_neg, lambda x: mp.asinh(1 / x)),
    'FixAngle': ([-1000.25, -20.0, -7.0, -3.5, 0.5, 3.5, 7.0, 12.6, 123456.0],
                 lambda x: rem(x, 2 * mp.pi)),
}
for name, (points, fn) in real1.items():
    for x in points:
        emit('r1', name, [fmt_in(x)], [fn(mpf(x))])

pairs = [(rng.uniform(-10, 10), rng.uniform(-10, 10)) for _ in range(6)] + [(1e-20, -3.0), (5.0, 1e30)]
for y, x in pairs:
    emit('r2', 'ArcTan2', [fmt_in(y), fmt_in(x)], [mp.atan2(mpf(y), mpf(x))])
    emit('r2', 'Pythag', [fmt_in(y), fmt_in(x)], [mp.hypot(mpf(y), mpf(x))])
for b, e in [(2.0, 0.5), (10.0, -3.5), (0.3, 12.0), (7.5, 1 / 3), (1e-20, 1.5), (1.0001, 8000.0),
             (123.0, 18.0), (0.5, -126.0)]:
    emit('r2', 'Power', [fmt_in(b), fmt_in(e)], [mpf(b) ** mpf(e)])
for b, x in [(2.0, 1024.0), (10.0, 0.001), (0.5, 8.0), (3.0, 7.0), (1.5, 1e30)]:
    emit('r2', 'LogN', [fmt_in(b), fmt_in(x)], [mp.log(mpf(x)) / mp.log(mpf(b))])
for x, y in [(7.5, 2.0), (-7.5, 2.0), (7.5, -2.0), (1e7, 0.3), (-123.456, 0.1), (3e30, 7.0),
             (0.3, 0.1)]:
    emit('r2', 'Rem', [fmt_in(x), fmt_in(y)], [rem(mpf(x), mpf(y))])
for b, n in [(1.1, 100), (-3.0, 5), (0.7, -9), (2.0, -149), (-1.5, 200), (1.0000001, 100000)]:
    emit('ri', 'IntPower', [fmt_in(b), str(n)], [mpf(b) ** n])

# ---- complex functions ----
zs = [(0.5, 0.3), (-1.7, 0.8), (2.5, -1.5), (-0.3, -2.2), (1e-3, 2e-3), (3.0, 4.0), (-6.0, 0.25),
      (0.9, -0.05), (-12.0, -9.0), (1e-6, -3e-6), (0.25, 40.0), (-40.0, 0.7)]


def asin(z):
    return mp.asin(z)


def acos(z):
    return mp.pi / 2 - mp.asin(z)


cplx1 = {
    'CplxInv': lambda z: 1 / z,
    'CplxSqr': lambda z: z * z,
    'CplxLn': mp.ln,
    'CplxLog2': lambda z: mp.ln(z) * mp.mpf(float(f32(1 / mp.ln(2)))),
    'CplxLog10': lambda z: mp.ln(z) * mp.mpf(float(f32(1 / mp.ln(10)))),
    'CplxExp': mp.exp,
    'CplxExp2': lambda z: mp.exp(z * mp.mpf(float(f32(mp.ln(2))))),
    'CplxExp10': lambda z: mp.exp(z * mp.mpf(float(f32(mp.ln(10))))),
    'CplxSqrt': mp.sqrt,
    'CplxSin': mp.sin,
    'CplxCos': mp.cos,
    'CplxTan': mp.tan,
    'CplxCot': mp.cot,
    'CplxSinh': mp.sinh,
    'CplxCosh': mp.cosh,
    'CplxTanh': mp.tanh,
    'CplxCoth': mp.coth,
    'CplxSech': mp.sech,
    'CplxCsch': mp.csch,
    'CplxArcSin': asin,
    'CplxArcCos': acos,
    'CplxArcTan': mp.atan,
    'CplxArcCot': lambda z: mp.atan(1 / z),
    'CplxArcSec': lambda z: acos(1 / z),
    'CplxArcCsc': lambda z: asin(1 / z),
    'CplxArcSinh': lambda z: -1j * asin(1j * z),
    'CplxArcCosh': lambda z: 1j * acos(z),
    'CplxArcTanh': lambda z: -1j * mp.atan(1j * z),
    'CplxArcCoth': lambda z: -1j * mp.atan(1j / z),
    'CplxArcSech': lambda z: -1j * acos(1 / z),
    'CplxArcCsch': lambda z: -1j * asin(1j / z),
}
big = 1e30
for name, fn in cplx1.items():
    for re, im in zs:
        r = fn(mpc(re, im))
        if abs(r) > big or (name.startswith('CplxExp') and abs(re) > 20):
            continue  # beyond the single range: the overflow cases are tested in C++
        emit('c1', name, [fmt_in(re), fmt_in(im)], [r.real, r.imag])
# Tiny and huge arguments where the quotients of tan and coth would cancel or overflow.
for name, fn, re, im in [('CplxCot', mp.cot, 1e-10, 1e-10), ('CplxCoth', mp.coth, 2e-9, -1e-9),
                         ('CplxTan', mp.tan, 0.7, 400.0), ('CplxTanh', mp.tanh, -3000.0, 0.2),
                         ('CplxTan', mp.tan, 1.5707964, 0.0), ('CplxSinh', mp.sinh, 1e-20, 0.5),
                         ('CplxArcSin', asin, 0.5, 1e-10), ('CplxArcSin', asin, 1e-3, 1e8)]:
    r = fn(mpc(re, im))
    emit('c1', name, [fmt_in(re), fmt_in(im)], [r.real, r.imag])

for (ar, ai), (br, bi) in [((1.5, -2.0), (0.25, 3.0)), ((-7.0, 1e-3), (2.0, 2.0)),
                           ((1e20, 3e19), (-4e19, 1e20)), ((0.1, 0.2), (-0.3, 0.05))]:
    a, b = mpc(ar, ai), mpc(br, bi)
    ins = [fmt_in(ar), fmt_in(ai), fmt_in(br), fmt_in(bi)]
    for name, r in [('CplxMul', a * b), ('CplxDiv', a / b), ('CplxPythag', mp.sqrt(a * a + b * b))]:
        if abs(r) < big:  # the huge pair checks the unscaled division, whose squares need extended range
            emit('c2', name, ins, [r.real, r.imag])
for (br, bi), (er, ei) in [((2.0, 1.0), (0.5, -0.25)), ((-3.0, 0.5), (1.5, 2.0)),
                           ((0.2, -0.7), (-2.0, 0.3))]:
    b, e = mpc(br, bi), mpc(er, ei)
    ins = [fmt_in(br), fmt_in(bi), fmt_in(er), fmt_in(ei)]
    w = e * mp.ln(b)
    w = mp.mpc(s(float(w.real)), s(float(w.imag)))  # the product is rounded to single
    r = mp.exp(w)
    emit('c2', 'CplxPower', ins, [r.real, r.imag])
    r = mp.ln(e) / mp.ln(b)
    emit('c2', 'CplxLogN', ins, [r.real, r.imag])
for base, (er, ei) in [(2.0, (0.5, 1.5)), (-3.0, (1.5, 0.5)), (0.5, (-2.0, -1.0))]:
    e = mpc(er, ei)
    lb = mp.ln(abs(mpf(base))) + (1j * mp.pi if base < 0 else 0)
    r = mp.exp(e * lb)
    emit('rc', 'CplxPower', [fmt_in(base), fmt_in(er), fmt_in(ei)], [r.real, r.imag])
    r = mp.ln(e) / mp.ln(mpf(abs(base)))
    emit('rc', 'CplxLogN', [fmt_in(abs(base)), fmt_in(er), fmt_in(ei)], [r.real, r.imag])
for (zr, zi), x in [((2.0, 1.0), 0.5), ((-3.0, -0.5), 2.5), ((0.2, 0.7), -1.75)]:
    z = mpc(zr, zi)
    r = z ** mpf(x)  # exp(x ln abs(z)) at angle x arg z: the principal power
    emit('cr', 'CplxPower', [fmt_in(zr), fmt_in(zi), fmt_in(x)], [r.real, r.imag])
    r = mp.ln(mpf(abs(x))) / mp.ln(z)
    emit('cr', 'CplxLogN', [fmt_in(zr), fmt_in(zi), fmt_in(abs(x))], [r.real, r.imag])
for (zr, zi), n in [((1.1, -0.4), 7), ((-0.5, 0.8), -5), ((2.0, 3.0), 20), ((0.3, 0.1), -30)]:
    r = mpc(zr, zi) ** n
    emit('ci', 'CplxIntPower', [fmt_in(zr), fmt_in(zi), str(n)], [r.real, r.imag])
for (zr, zi), k, n in [((-8.0, 0.0), 0, 3), ((-8.0, 0.0), 1, 3), ((3.0, 4.0), 2, 5), ((0.1, -2.0), 3, 4),
                       ((5.0, 1.0), 0, 2)]:
    z = mpc(zr, zi)
    # Magnitude by the single-precision Power of the single abs(z) and 1/N, as the routine does.
    mag = mp.mpf(s(float(mpf(float(abs(z))) ** mpf(1.0 / n))))
    ang = rem((mp.arg(z) + 2 * mp.pi * k) / n, 2 * mp.pi)
    r = mag * mp.expj(ang)
    emit('cii', 'CplxRoot', [fmt_in(zr), fmt_in(zi), str(k), str(n)], [r.real, r.imag])

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'kalmath.txt')
with open(out, 'w') as f:
    f.write('# Made by make_kalmath.py: references for the scalar routines of KalMath.\n')
    f.write('\n'.join(lines) + '\n')
print('%d lines to %s' % (len(lines), out))
