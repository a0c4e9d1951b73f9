#!/usr/bin/python3
"""Text files of matrices as NumPy writes them, with the exact single-precision values beside
them, for the values editor's text loading.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_values_text.py

values_real.txt   a 4 x 3 float32 matrix, tab-delimited, written by numpy.savetxt with '%.9g'
                  (nine significant digits restore every single exactly)
values_real.f32   the same matrix, row-major, little-endian float32
values_cplx.txt   a 3 x 2 complex64 matrix, one "re+imi" item per element ('%.9g' parts), tab-delimited
values_cplx.f32   its real and imaginary parts interleaved, row-major, little-endian float32
"""
import os

import numpy as np

f32 = np.float32
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "visual")
os.makedirs(here, exist_ok=True)

rng = np.random.default_rng(45)
real = rng.standard_normal((4, 3)).astype(f32) * f32(1000)
# Awkward values: a third, the smallest denormal, the largest single, minus zero, NaN and -inf.
real[0, 0] = f32(1) / f32(3)
real[1, 1] = np.float32(1e-45)
real[2, 2] = np.finfo(f32).max
real[3, 0] = f32(-0.0)
real[3, 1] = f32("nan")
real[3, 2] = f32("-inf")
np.savetxt(os.path.join(here, "values_real.txt"), real, fmt="%.9g", delimiter="\t")
real.astype("<f4").tofile(os.path.join(here, "values_real.f32"))

cplx = (rng.standard_normal((3, 2)) + 1j * rng.standard_normal((3, 2))).astype(np.complex64)
cplx[0, 1] = np.complex64(complex(2.5, -0.0))
cplx[2, 0] = np.complex64(complex(-1e-40, 7))


def item(z):
    im = float(z.imag)
    sign = "-" if np.signbit(np.float32(im)) else "+"
    return "%.9g%s%.9gi" % (float(z.real), sign, abs(im))


with open(os.path.join(here, "values_cplx.txt"), "w") as f:
    for row in cplx:
        f.write("\t".join(item(z) for z in row) + "\n")
cplx.view(f32).astype("<f4").tofile(os.path.join(here, "values_cplx.f32"))
