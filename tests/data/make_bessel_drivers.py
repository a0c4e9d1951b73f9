#!/usr/bin/python3
"""Writes bessel_drivers.txt: reference values for the exported Bessel drivers CBESH, CBESI, CBESJ,
CBESK and CBESY.

Run with Debian's /usr/bin/python3 (python3-scipy, python3-mpmath). Values come from scipy.special
(hankel1, hankel2, jv, yv, iv, kv and their scaled ...e forms, complex128 arguments). The rows
marked for a check (orders above FNUL, where K and H come from the uniform expansions) are also
evaluated by mpmath from 30 digits up (higher where H = J +- iY cancels); where SciPy differs from
it by more than 1e-14 relative (or, on any row, returns no finite number), the mpmath value is
written instead.

Each row: ROUTINE KODE FNU N ZR ZI K RE IM DIGITS, the reference for member K (1-based, order
FNU + K - 1) of the sequence the driver computes for (Z, FNU, KODE, N); ROUTINE is CBESH1 or CBESH2
for the two Hankel kinds. DIGITS is the relative accuracy the driver must reach: 13 in general,
11 for the continuation to the left half plane, large orders and turning points.
"""

import os

import mpmath as mp
import numpy as np
import scipy.special as sp

mp.mp.dps = 30

SCIPY = {
    ("CBESH1", 1): lambda v, z: sp.hankel1(v, z), ("CBESH1", 2): lambda v, z: sp.hankel1e(v, z),
    ("CBESH2", 1): lambda v, z: sp.hankel2(v, z), ("CBESH2", 2): lambda v, z: sp.hankel2e(v, z),
    ("CBESI", 1): sp.iv, ("CBESI", 2): sp.ive,
    ("CBESJ", 1): sp.jv, ("CBESJ", 2): sp.jve,
    ("CBESK", 1): sp.kv, ("CBESK", 2): sp.kve,
    ("CBESY", 1): sp.yv, ("CBESY", 2): sp.yve,
}


def mpmath_at(routine, kode, nu, z):
    zz = mp.mpc(z.real, z.imag)
    nu = mp.mpf(nu)
    if routine == "CBESK":
        return complex(mp.besselk(nu, zz) * (mp.exp(zz) if kode == 2 else 1))
    if routine == "CBESI":
        return complex(mp.besseli(nu, zz) * (mp.exp(-abs(zz.real)) if kode == 2 else 1))
    if routine in ("CBESJ", "CBESY"):
        f = mp.besselj if routine == "CBESJ" else mp.bessely
        return complex(f(nu, zz) * (mp.exp(-abs(zz.imag)) if kode == 2 else 1))
    sign = 1 if routine == "CBESH1" else -1
    value = mp.besselj(nu, zz) + sign * 1j * mp.bessely(nu, zz)
    return complex(value * (mp.exp(-sign * 1j * zz) if kode == 2 else 1))


def mpmath_value(routine, kode, nu, z):
    """mpmath's value, its working precision raised until two precisions agree (H = J +- iY
    cancels where H is small)."""
    dps = 30
    while True:
        with mp.workdps(dps):
            low = mpmath_at(routine, kode, nu, z)
        with mp.workdps(dps + 15):
            high = mpmath_at(routine, kode, nu, z)
        if (high != 0 and abs(low - high) <= 1e-16 * abs(high)) or dps > 400:
            return high
        dps *= 2


# (routine, kode, fnu, n, z, digits, check with mpmath). Small and moderate orders on both sides of
# the imaginary axis, sequences, the negative real axis from above, then orders above FNUL = 85.9
# for K and H in the four quadrants (the uniform expansions and their continuation), I, J and Y at
# large orders, and turning points.
CASES = []
for routine in ("CBESH1", "CBESH2", "CBESI", "CBESJ", "CBESK", "CBESY"):
    for kode in (1, 2):
        CASES += [
            (routine, kode, 0.3, 3, 1.5 + 0.8j, 13, False),
            (routine, kode, 2.0, 2, 7.0 - 3.0j, 13, False),
            (routine, kode, 0.75, 2, -4.0 + 2.5j, 11, False),
            (routine, kode, 1.5, 2, -2.0 - 6.0j, 11, False),
            (routine, kode, 0.0, 2, -3.0 + 0.0j, 11, False),
        ]
for kode in (1, 2):
    for z in (60.0 + 40.0j, 50.0 - 80.0j, -60.0 + 40.0j, -50.0 - 80.0j, 120.0 + 0j, 30.0j):
        for routine in ("CBESK", "CBESH1", "CBESH2"):
            CASES.append((routine, kode, 90.3, 2, z, 11, True))
for z in (150.0 + 100.0j, -120.0 + 160.0j, -200.0 - 60.0j, 5.0 - 250.0j):
    for routine in ("CBESK", "CBESH1", "CBESH2"):
        CASES.append((routine, 2, 199.5, 2, z, 11, True))
CASES += [
    ("CBESI", 1, 100.0, 2, -50.0 + 10.0j, 11, True),
    ("CBESJ", 2, 120.0, 2, 80.0 - 60.0j, 11, True),
    ("CBESY", 2, 95.5, 2, -70.0 + 30.0j, 11, True),
    ("CBESJ", 1, 100.0, 1, 100.0 + 0j, 11, True),
    ("CBESY", 1, 100.0, 1, 100.0 + 0j, 11, True),
    ("CBESK", 1, 100.0, 1, 100.0j, 11, True),
    ("CBESH1", 2, 100.0, 1, -100.0 + 0j, 11, True),
]


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bessel_drivers.txt")
    rows = []
    replaced = 0
    for routine, kode, fnu, n, z, digits, check in CASES:
        for k in range(1, n + 1):
            nu = fnu + (k - 1)
            value = complex(SCIPY[(routine, kode)](nu, z))
            if check or not np.isfinite(value):
                exact = mpmath_value(routine, kode, nu, z)
                if not np.isfinite(value) or abs(value - exact) > 1e-14 * abs(exact):
                    value = exact
                    replaced += 1
            rows.append(f"{routine} {kode} {fnu!r} {n} {z.real!r} {z.imag!r} {k} "
                        f"{value.real!r} {value.imag!r} {digits}")
    with open(path, "w") as out:
        out.write("# Reference values for the exported Bessel drivers; written by "
                  "make_bessel_drivers.py.\n")
        out.write("# ROUTINE KODE FNU N ZR ZI K RE IM DIGITS\n")
        out.write("\n".join(rows) + "\n")
    print(f"{len(rows)} rows ({replaced} from mpmath) written to {path}")


if __name__ == "__main__":
    main()
