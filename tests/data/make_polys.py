#!/usr/bin/python3
"""Reference values for the polynomial routines and the Levinson recursion, written to polys.txt
beside this script. Inputs are rounded to single first; references are computed in double from
those singles: numpy.roots, numpy.poly and scipy.linalg.solve_toeplitz.

Line formats (complex values as "re im" pairs, real ones as single numbers):
  roots  <real|cplx> | <coefficients...> | <roots as re im pairs...>
  poly   <real|cplx> | <roots...> | <coefficients...>
  levinson <real|cplx> | <R...> | <A...>
Run with Debian's /usr/bin/python3.
"""
import os

import numpy as np
from scipy import linalg

rng = np.random.default_rng(118)


def single(v):
    v = np.asarray(v)
    if np.iscomplexobj(v):
        return v.astype(np.complex64).astype(np.complex128)
    return v.astype(np.float32).astype(np.float64)


def words(v, as_cplx):
    out = []
    for x in np.asarray(v).ravel():
        if as_cplx:
            out += [repr(float(np.real(x))), repr(float(np.imag(x)))]
        else:
            out.append(repr(float(x)))
    return ' '.join(out)


def line(kind, cplx, a, b, b_cplx):
    return f"{kind} {'cplx' if cplx else 'real'} | {words(a, cplx)} | {words(b, b_cplx)}"


lines = []

# Roots: well-separated roots, so that single-precision eigenvalues stay close to the references.
root_sets = [
    [1.0, 2.0, 3.0],
    [-1.5, 0.5, 2.5, 4.0],
    [1 + 2j, 1 - 2j, -0.5],
    [0.9j, -0.9j, 1.7, -2.2, 0.3 + 0.4j, 0.3 - 0.4j],
]
for rs in root_sets:
    coeffs = single(np.real_if_close(np.poly(rs)))
    lines.append(line('roots', False, coeffs, np.roots(coeffs), True))
for size in (3, 5, 8):
    coeffs = single(rng.uniform(-2, 2, size))
    lines.append(line('roots', False, coeffs, np.roots(coeffs), True))
for size in (3, 4, 7):
    coeffs = single(rng.uniform(-2, 2, size) + 1j * rng.uniform(-2, 2, size))
    lines.append(line('roots', True, coeffs, np.roots(coeffs), True))
# Leading and trailing zeros: stripped, each trailing zero a root at zero.
coeffs = single([0.0, 0.0, 2.0, -1.0, -8.0, 4.0, 0.0, 0.0])
lines.append(line('roots', False, coeffs, np.roots(coeffs), True))

# Polynomials from roots.
for rs in ([1.0, 2.0], [0.5, -1.25, 3.0, 2.0], rng.uniform(-3, 3, 9)):
    rs = single(rs)
    lines.append(line('poly', False, rs, np.poly(rs), False))
for size in (2, 5):
    rs = single(rng.uniform(-2, 2, size) + 1j * rng.uniform(-2, 2, size))
    lines.append(line('poly', True, rs, np.poly(rs), True))


def levinson(r):
    m = len(r) - 1
    a = linalg.solve_toeplitz((r[:m], np.conj(r[:m])), -r[1:])
    return np.concatenate(([1.0], a))


# Autocorrelations of random sequences (positive definite, so every leading submatrix is regular).
for n, cplx in ((2, False), (3, False), (6, False), (17, False), (2, True), (4, True), (12, True)):
    x = rng.standard_normal(64) + (1j * rng.standard_normal(64) if cplx else 0)
    r = np.array([np.vdot(x[:64 - k], x[k:]) for k in range(n)]) / 64
    if not cplx:
        r = r.real
    r = single(r)
    lines.append(line('levinson', cplx, r, levinson(r), cplx))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'polys.txt'), 'w') as f:
    f.write('\n'.join(lines) + '\n')
