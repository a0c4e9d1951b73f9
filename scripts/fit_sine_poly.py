#!/usr/bin/python3
"""Coefficients of the double-precision sine of the vector math (platform/prims/VmTrig.h).

Fits sin(r) = r + r^3 P(r^2) on |r| <= pi/2 with P of degree 4, minimising the largest relative
error of sin (Lawson's iteration of weighted least squares on Chebyshev nodes, references by
mpmath), and prints the coefficients as hexadecimal doubles with the error reached. Also prints
the split of pi/2 (a 25-bit head and its tail) and 1/pi used by the reduction.

Run with Debian's interpreter: /usr/bin/python3 scripts/fit_sine_poly.py
"""
import mpmath as mp
import numpy as np

mp.mp.dps = 40
DEGREE = 4
NODES = 2000


def main():
    a = mp.pi / 2
    xs = [abs(a * mp.cos(mp.pi * (k + 0.5) / (2 * NODES))) for k in range(NODES)]
    x = np.array([float(v) for v in xs])
    target = np.array([float((mp.sin(v) - v) / v**3) for v in xs])
    weight = np.array([float(v**3 / mp.sin(v)) for v in xs])  # error of P -> relative error of sin
    basis = np.vstack([(x * x) ** k for k in range(DEGREE + 1)]).T
    lawson = np.ones(x.size)
    for _ in range(60):
        w = np.sqrt(lawson) * weight
        coef, *_ = np.linalg.lstsq(basis * w[:, None], target * w, rcond=None)
        err = np.abs((basis @ coef - target) * weight)
        lawson *= err
        lawson /= lawson.sum()
    print("largest relative error 2^%.1f" % np.log2(err.max()))
    for k, c in enumerate(coef):
        print("P%d %s" % (k, float(c).hex()))
    mp.mp.prec = 200
    half_pi = mp.pi / 2
    e = int(mp.floor(mp.log(half_pi, 2)))
    head = mp.nint(half_pi * 2 ** (24 - e)) / 2 ** (24 - e)
    print("pi/2 head %s tail %s" % (float(head).hex(), float(half_pi - head).hex()))
    print("1/pi %s" % float(1 / mp.pi).hex())


if __name__ == "__main__":
    main()
