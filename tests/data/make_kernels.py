#!/usr/bin/python3
"""Reference values for the complex quotients, the conjugate product and the complex power of the
vector kernels, computed with NumPy complex128 from single-precision operands.

Writes kernels_complex.txt beside this script. One case per line:
    kernel  x.re x.im  y.re y.im  ref.re ref.im
x is the kernel's first operand (A, or Src), y the second (B, or the scalar Value); a real operand
has a zero imaginary part. The operands are exact singles; ref is the complex128 result.
Run once with Debian's interpreter: /usr/bin/python3 tests/data/make_kernels.py
"""
import os

import numpy as np

rng = np.random.default_rng(20240611)
F32 = np.float32


def single(v):
    return float(F32(v))


def rand_real(n, lo_exp, hi_exp):
    mag = 10.0 ** rng.uniform(lo_exp, hi_exp, n)
    sign = rng.choice([-1.0, 1.0], n)
    return [single(s * m) for s, m in zip(sign, mag)]


def rand_cplx(n, lo_exp, hi_exp):
    return [complex(r, i) for r, i in zip(rand_real(n, lo_exp, hi_exp), rand_real(n, lo_exp, hi_exp))]


# Divisors whose squared magnitude overflows or underflows single precision (also subnormals):
# the quotient must still be right, since it is formed in double without scaling.
EXTREME_DIVISORS = [complex(single(3e37), single(4e37)), complex(single(-1e-30), single(2e-30)),
                    complex(single(1e-40), single(-3e-41)), complex(single(1.4e-45), 0.0),
                    complex(0.0, single(-2e-38)), complex(single(3.4e38), single(-1e38))]
EXTREME_NUMERATORS = [complex(single(1e37), single(-2e37)), complex(single(5e-31), single(7e-31)),
                      complex(single(2e-41), single(1e-40)), complex(single(2.8e-45), single(-4.2e-45)),
                      complex(single(1e-38), single(3e-38)), complex(single(1e38), single(2e38))]

N = 40
lines = []


def emit(kernel, x, y, ref):
    ref = complex(ref)
    vals = [x.real, x.imag, y.real, y.imag, ref.real, ref.imag]
    lines.append(kernel + " " + " ".join(repr(float(v)) for v in vals))


def div(num, den):
    return np.complex128(num) / np.complex128(den)


# Two-vector quotients A / B and the conjugate product A * conj(B).
a, b = rand_cplx(N, -15, 15), rand_cplx(N, -15, 15)
for x, y in list(zip(a, b)) + list(zip(EXTREME_NUMERATORS, EXTREME_DIVISORS)):
    emit("DivVeccc_s", x, y, div(x, y))
    emit("ConjMulcc_s", x, y, np.complex128(x) * np.conj(np.complex128(y)))
for x, y in zip(rand_real(N, -15, 15), rand_cplx(N, -15, 15)):
    emit("DivVecdc_s", complex(x), y, div(x, y))
for x, y in zip(EXTREME_NUMERATORS, EXTREME_DIVISORS):
    emit("DivVecdc_s", complex(x.real), y, div(x.real, y))
for x, y in zip(rand_cplx(N, -15, 15), rand_real(N, -15, 15)):
    emit("DivVeccd_s", x, complex(y), div(x, y))
for x, y in zip(EXTREME_NUMERATORS, EXTREME_DIVISORS):
    emit("DivVeccd_s", x, complex(y.real or y.imag), div(x, y.real or y.imag))

# Scalar over vector: Value / Src[i]; x is Src[i], y is Value.
for s, v in list(zip(rand_cplx(N, -15, 15), rand_cplx(N, -15, 15))) + list(zip(EXTREME_DIVISORS, EXTREME_NUMERATORS)):
    emit("DivideValuec_s", s, v, div(v, s))
for s, v in zip(rand_cplx(N, -15, 15), rand_real(N, -15, 15)):
    emit("DivideValuecd_s", s, complex(v), div(v, s))
for s, v in zip(EXTREME_DIVISORS, EXTREME_NUMERATORS):
    emit("DivideValuecd_s", s, complex(v.real), div(v.real, s))
for s, v in zip(rand_real(N, -15, 15), rand_cplx(N, -15, 15)):
    emit("DivideValuedc_s", complex(s), v, div(v, s))
for s, v in zip(EXTREME_DIVISORS, EXTREME_NUMERATORS):
    emit("DivideValuedc_s", complex(s.real or s.imag), v, div(v, s.real or s.imag))

# Complex power: bases of moderate magnitude in every quadrant, exponents with parts in [-4, 4],
# some real and integer exponents, and the cases with closed forms.
bases = [complex(single(m * np.cos(t)), single(m * np.sin(t)))
         for m, t in zip(10.0 ** rng.uniform(-3, 3, N), rng.uniform(-np.pi, np.pi, N))]
exps = [complex(single(r), single(i)) for r, i in zip(rng.uniform(-4, 4, N), rng.uniform(-4, 4, N))]
exps[:8] = [complex(single(e), 0.0) for e in (2, 3, -1, -2, 0.5, -0.5, 1.5, 0.25)]
special = [(0j, 2 + 0j), (0j, 0.5 + 0j), (0j, 0j), (complex(np.inf, 0), 0j), (complex(np.nan, 0), 0j),
           (1j, 1j), (-1 + 0j, 0.5 + 0j), (-8 + 0j, complex(single(1 / 3), 0)), (complex(0, -2), 2 + 0j),
           (complex(-1, 0), complex(0, 1)), (complex(1, 0), complex(single(3.7), single(-1.1)))]
with np.errstate(all="ignore"):
    for x, y in list(zip(bases, exps)) + special:
        emit("Powc_s", x, y, np.power(np.complex128(x), np.complex128(y)))

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "kernels_complex.txt")
with open(out, "w") as f:
    f.write("# kernel x.re x.im y.re y.im ref.re ref.im (made by make_kernels.py)\n")
    f.write("\n".join(lines) + "\n")
print(f"{len(lines)} cases written to {out}")
