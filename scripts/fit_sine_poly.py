#!/usr/bin/python3
"""Coefficients of the sine and cosine of the vector math (platform/prims/VmTrig.h).

Double-precision path: fits sin(r) = r + r^3 P(r^2) on |r| <= pi/2 with P of degree 4.
Single-precision path: fits sin(r) = r + r^3 (S0 + r^2 T(r^2)) with S0 the single nearest -1/6
and T of degree 2, and cos(r) = 1 - r^2/2 + r^4 C(r^2) with C of degree 2, on |r| <= pi/4 + 0.035
(the remainder passes pi/4 by up to 0.031 where x 2/pi, up to 2^20 with 2/pi rounded to a single,
rounds to the farther quotient).
Each fit minimises the largest relative error of the function (Lawson's iteration of weighted
least squares on Chebyshev nodes, references by mpmath); the coefficients print as hexadecimal
doubles or singles with the error reached. Also prints the splits of pi/2 and the factors 1/pi
and 2/pi the reductions use.

Run with Debian's interpreter: /usr/bin/python3 scripts/fit_sine_poly.py
"""
import mpmath as mp
import numpy as np

mp.mp.dps = 40
NODES = 2000


def fit(radius, target, weight, degree, rounds=80):
    """Coefficients of the polynomial in r^2 of the given degree nearest to target(r) with the
    error weighted by weight(r), and the largest weighted error."""
    xs = [abs(radius * mp.cos(mp.pi * (k + 0.5) / (2 * NODES))) for k in range(NODES)]
    x = np.array([float(v) for v in xs])
    t = np.array([float(target(v)) for v in xs])
    w = np.array([float(weight(v)) for v in xs])
    basis = np.vstack([(x * x) ** k for k in range(degree + 1)]).T
    lawson = np.ones(x.size)
    for _ in range(rounds):
        ww = np.sqrt(lawson) * w
        coef, *_ = np.linalg.lstsq(basis * ww[:, None], t * ww, rcond=None)
        err = np.abs((basis @ coef - t) * w)
        lawson *= err
        lawson /= lawson.sum()
    return coef, err.max()


def main():
    # double precision: the error of P becomes the relative error of sin through r^3 / sin(r)
    coef, err = fit(mp.pi / 2, lambda v: (mp.sin(v) - v) / v**3, lambda v: v**3 / mp.sin(v), 4, rounds=60)
    print("double: largest relative error 2^%.1f" % np.log2(err))
    for k, c in enumerate(coef):
        print("P%d %s" % (k, float(c).hex()))

    single = lambda v: float(np.float32(v)).hex()
    radius = mp.pi / 4 + mp.mpf("0.035")
    s0 = float(np.float32(-1 / 6))
    coef, err = fit(radius, lambda v: ((mp.sin(v) - v) / v**3 - s0) / v**2, lambda v: v**5 / mp.sin(v), 2)
    print("single sine: largest relative error 2^%.1f" % np.log2(err))
    print("S0 %s" % single(s0))
    for k, c in enumerate(coef):
        print("S%d %s" % (k + 1, single(c)))
    coef, err = fit(radius, lambda v: (mp.cos(v) - 1 + v * v / 2) / v**4, lambda v: v**4 / mp.cos(v), 2)
    print("single cosine: largest relative error 2^%.1f" % np.log2(err))
    for k, c in enumerate(coef):
        print("C%d %s" % (k, single(c)))

    mp.mp.prec = 200
    half_pi = mp.pi / 2
    e = int(mp.floor(mp.log(half_pi, 2)))
    head = mp.nint(half_pi * 2 ** (24 - e)) / 2 ** (24 - e)
    print("pi/2 head %s tail %s" % (float(head).hex(), float(half_pi - head).hex()))
    p1 = mp.mpf(float(np.float32(float(half_pi))))
    p2 = mp.mpf(float(np.float32(float(half_pi - p1))))
    p3 = mp.mpf(float(np.float32(float(half_pi - p1 - p2))))
    print("pi/2 in singles %s %s %s (rest 2^%.1f)" % (single(p1), single(p2), single(p3),
                                                      float(mp.log(abs(half_pi - p1 - p2 - p3), 2))))
    print("1/pi %s, 2/pi %s" % (float(1 / mp.pi).hex(), single(2 / mp.pi)))


if __name__ == "__main__":
    main()
