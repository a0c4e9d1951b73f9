#!/usr/bin/python3
"""Writes bessel_reference.txt: reference values of the Bessel functions I, K, J and the Airy
functions of complex argument for the internal routines and the Airy functions of the kernel
library's Bessel family, and of ln Gamma.

Run with Debian's /usr/bin/python3 (python3-scipy, python3-mpmath). Values come from
scipy.special (iv, kv, jv, ive, kve, airy, airye with complex128 arguments); where SciPy disagrees
with a 40-digit mpmath evaluation by more than 1e-14 relative (or returns an underflowed zero or no
number), the mpmath value is written instead.

Each row: ROUTINE KODE FNU N ZR ZI K RE IM, the reference for member K (1-based, order FNU + K - 1)
of the sequence that ROUTINE computes for (Z, FNU, KODE, N). KODE = 2 means the scaled function
(I e^-|Re z|, K e^z, Ai e^zeta, Bi e^-|Re zeta| with zeta = (2/3) z^(3/2)). CRATI rows hold the
ratio I(FNU+K)/I(FNU+K-1); CUNHJ rows hold J from the Airy-type expansion (KODE 1, one member);
CAIRY and CBIRY rows hold Ai or Bi with FNU = ID (0 the function, 1 its derivative); GAMLN rows
hold ln Gamma(FNU) in RE.
"""

import os

import mpmath as mp
import numpy as np
import scipy.special as sp

mp.mp.dps = 40

DIG = 0.3010299956639812 * 52
RL = 1.2 * DIG + 3.0  # |z| from which the large-|z| expansion is used
FNUL = 10.0 + 6.0 * (DIG - 3.0)  # order from which the uniform expansions are used
TWO_UP = float(np.nextafter(2.0, 3.0))
ONE_UP = float(np.nextafter(1.0, 2.0))
SLOPE = 1.7321  # |Im z| / |Re z| above which the Airy-type expansion is used
ON_SLOPE = complex(64.0, 64.0 * SLOPE)  # exactly on the boundary (scaling by 64 is exact)
ABOVE_SLOPE = complex(64.0, float(np.nextafter(64.0 * SLOPE, 200.0)))

# (routine, kode, fnu, n, z, members to write or None for all). Every routine computes I, except
# CBKNU (K) and CRATI (the ratios I(FNU+k)/I(FNU+k-1), from mpmath only).
CASES = [
    # K, Temme series (|z| <= 2), including |z| below TOL, the small-order coefficient series
    # (|DNU| <= 0.1) and its neighbour, integer orders, and the near-overflow scale state.
    ("CBKNU", 1, 0.0, 3, 0.5 + 0.2j, None),
    ("CBKNU", 1, 0.3, 4, 1.5 - 0.7j, None),
    ("CBKNU", 2, 2.7, 3, 0.001 + 0.001j, None),
    ("CBKNU", 1, 5.0, 2, 0.7 + 0j, None),
    ("CBKNU", 1, 0.9, 2, 1.2 - 0.3j, None),
    ("CBKNU", 2, 0.2, 1, 1.0 + 1.0j, None),
    ("CBKNU", 1, 0.0, 1, 1e-17 + 0j, None),
    ("CBKNU", 1, 3.3, 2, 1e-17 + 1e-17j, None),
    ("CBKNU", 1, 0.3, 2, 1e-222 + 0j, None),
    # K at the series boundary |z| = 2 and just beyond it (Miller branch).
    ("CBKNU", 2, 0.1, 3, 2.0 + 0j, None),
    ("CBKNU", 2, 0.1, 3, TWO_UP + 0j, None),
    ("CBKNU", 1, 0.1000000000000001, 3, 2.0j, None),
    ("CBKNU", 1, 0.1000000000000001, 3, TWO_UP * 1j, None),
    # K, Miller recurrence: closed-form start estimate (|z| < 28.67) and forward-recurrence
    # estimate.
    ("CBKNU", 1, 0.25, 3, 5.0 + 2.0j, None),
    ("CBKNU", 2, 0.75, 2, 3.0 - 10.0j, None),
    ("CBKNU", 1, 0.3, 1, 5.0j, None),
    ("CBKNU", 2, 10.4, 5, 0.1 + 20.0j, None),
    ("CBKNU", 1, 0.75, 3, 40.0 + 10.0j, None),
    ("CBKNU", 2, 0.75, 3, 40.0 + 10.0j, None),
    ("CBKNU", 2, 10.4, 5, 0.1 + 30.0j, None),
    ("CBKNU", 2, 0.0, 2, 1000.0 + 0j, None),
    ("CBKNU", 2, 2.2, 3, 800.0 + 100.0j, None),
    # K, half-odd-integer orders (the asymptotic series has one term), also for |z| <= 2.
    ("CBKNU", 1, 0.5, 2, 3.0 + 1.0j, None),
    ("CBKNU", 1, 1.5, 1, 3.0 + 1.0j, None),
    ("CBKNU", 2, 0.5, 2, 1.0 + 0.5j, None),
    # K, scaled underflow (KODE = 1, Re z > ALIM): one member, a representable pair found during the
    # recurrence up to FNU, leading members underflowing, everything underflowing.
    ("CBKNU", 1, 0.2, 1, 680.0 + 0j, None),
    ("CBKNU", 1, 60.0, 20, 700.0 - 120.0j, None),
    ("CBKNU", 1, 75.0, 4, 701.5 + 0j, None),
    ("CBKNU", 1, 65.0, 12, 701.5 + 40.0j, None),
    ("CBKNU", 1, 65.0, 12, 701.5 + 0j, None),
    ("CBKNU", 1, 0.3, 3, 701.5 + 40.0j, None),
    # ... and over a thousand orders, where the carried members are reduced by e^-ELIM on the way.
    ("CBKNU", 1, 0.5, 1010, 1100.0 + 60.0j, [1, 960, 969, 970, 971, 972, 990, 1010]),
    # I, power series: small |z|, the boundary |z| = 2, large |z| with a larger order, members near
    # underflow carried scaled, the top member underflowing.
    ("CSERI", 1, 0.0, 3, 0.5 + 0.2j, None),
    ("CSERI", 2, 0.3, 4, 1.5 - 0.7j, None),
    ("CSERI", 1, 2.5, 3, 2.0j, None),
    ("CSERI", 1, 10.0, 3, 1.0 + 1.0j, None),
    ("CSERI", 2, 0.0, 2, 2.0 + 0j, None),
    ("CSERI", 1, 50.0, 4, 10.0 + 10.0j, None),
    ("CSERI", 2, 0.3, 3, 1.9 + 0.1j, None),
    ("CSERI", 1, 58.0, 8, 0.001 + 0j, None),
    ("CSERI", 1, 58.0, 8, 0.0007071067811865476 + 0.0007071067811865476j, None),
    # I, asymptotic expansion for |z| >= RL: real z (no e^-z series), complex z, the imaginary axis,
    # the boundary |z| = RL, and the exponential factor applied after the recurrence.
    ("CASYI", 1, 0.0, 3, 30.0 + 0j, None),
    ("CASYI", 2, 0.3, 4, 25.0 + 10.0j, None),
    ("CASYI", 1, 1.7, 3, 5.0 + 30.0j, None),
    ("CASYI", 1, 1.7, 3, 5.0 - 30.0j, None),
    ("CASYI", 2, 2.5, 2, 25.0j, None),
    ("CASYI", 1, 0.6, 2, RL + 0j, None),
    ("CASYI", 1, 1.5, 2, 22.0 + 0j, None),
    ("CASYI", 1, 0.0, 3, 680.0 + 1.0j, None),
    ("CASYI", 2, 3.0, 3, 800.0 + 5.0j, None),
    # I, Miller recurrence for moderate |z|: the top order below and above |z|.
    ("CMLRI", 1, 0.0, 1, 2.5 + 0j, None),
    ("CMLRI", 1, 0.0, 3, 5.0 + 0j, None),
    ("CMLRI", 2, 0.25, 4, 3.0 + 4.0j, None),
    ("CMLRI", 1, 0.9, 2, 3.0 - 4.0j, None),
    ("CMLRI", 1, 3.7, 3, 10.0j, None),
    ("CMLRI", 2, 12.5, 5, 15.0 + 5.0j, None),
    ("CMLRI", 1, 0.6, 2, 21.0 + 1.0j, None),
    ("CMLRI", 1, 40.0, 3, 3.0 + 1.0j, None),
    # I, ratios normalised by the Wronskian with K, including K pairs below and above the scale
    # bounds.
    ("CWRSK", 1, 10.0, 3, 25.0 + 0j, None),
    ("CWRSK", 2, 40.3, 3, 30.0 + 20.0j, None),
    ("CWRSK", 2, 30.0, 3, 25.0j, None),
    ("CWRSK", 1, 60.5, 4, 23.0 - 15.0j, None),
    ("CWRSK", 1, 40.0, 2, 665.0 + 0j, None),
    ("CWRSK", 1, 85.0, 2, 0.02 + 0j, None),
    # Ratios I(FNU+k)/I(FNU+k-1) on their own, also far up the imaginary axis.
    ("CRATI", 0, 40.3, 3, 30.0 + 20.0j, None),
    ("CRATI", 0, 3.0, 2, 1.0e6j, None),
    # The I driver. Power series: |z| = 2 exactly, |z|^2/4 = FNU + N exactly, and just beyond (the
    # Miller recurrence after the pre-test); a series that gives up for the lower members, which
    # the pre-test then zeroes.
    ("CBINU", 1, 0.3, 2, 2.0j, None),
    ("CBINU", 1, 7.0, 2, 6.0 + 0j, None),
    ("CBINU", 2, 6.5, 2, 6.0 + 0j, None),
    ("CBINU", 1, 2495.0, 6, 100.0 + 0j, None),
    # Asymptotic expansion, also at |z| = RL; at |z| = RL with a larger order the pre-test and the
    # Miller recurrence; the Miller recurrence without pre-test (order at most 1); the Wronskian
    # normalisation (RL < |z| <= FNUL).
    ("CBINU", 2, 2.5, 3, 30.0 + 10.0j, None),
    ("CBINU", 1, 0.3, 2, RL + 0j, None),
    ("CBINU", 1, 10.0, 1, RL + 0j, None),
    ("CBINU", 2, 0.2, 1, 3.0 + 4.0j, None),
    ("CBINU", 1, 15.3, 3, 10.0 + 5.0j, None),
    ("CBINU", 1, 40.3, 3, 30.0 + 20.0j, None),
    ("CBINU", 2, 50.0, 2, 0.5 + 40.0j, None),
    # Large orders by the Debye-type form (|Im z| <= 1.7321 |Re z|) and the Airy-type form, in both
    # half planes of Im z and on the imaginary axis; the two forms on either side of the slope.
    ("CBINU", 1, 100.0, 3, 50.0 + 10.0j, None),
    ("CBINU", 2, 200.0, 4, 300.0 + 100.0j, None),
    ("CBINU", 1, 100.0, 3, 10.0 + 100.0j, None),
    ("CBINU", 2, 100.0, 3, 10.0 - 100.0j, None),
    ("CBINU", 1, 100.0, 2, 120.0j, None),
    ("CBINU", 2, 100.0, 2, ON_SLOPE, None),
    ("CBINU", 2, 100.0, 2, ABOVE_SLOPE, None),
    # Turning points z = +-i nu and near them.
    ("CBINU", 1, 100.0, 1, 100.0j, None),
    ("CBINU", 2, 100.0, 1, -100.0j, None),
    ("CBINU", 1, 150.0, 2, 0.5 + 150.0j, None),
    ("CBINU", 2, 1000.0, 2, 1001.0j, None),
    # Orders raised to FNUL and recurred back (|z| > FNUL or the top order just above FNUL).
    ("CBINU", 1, 30.0, 3, 100.0 + 50.0j, None),
    ("CBINU", 2, 30.0, 3, 30.0 + 150.0j, None),
    ("CBINU", 1, 20.5, 1, 90.0 + 0j, None),
    ("CBINU", 1, 85.0, 2, 40.0 + 30.0j, None),
    ("CBINU", 1, 20.0, 2, float(np.nextafter(FNUL, 100.0)) + 0j, None),
    # The pre-test zeroes the top members of a long sequence; the rest by the uniform expansion.
    ("CBINU", 1, 60.0, 800, 90.0 + 0j, [1, 2, 100, 300, 400, 430, 440, 450, 500, 800]),
    ("CBINU", 2, 80.0, 400, 50.0 + 60.0j, [1, 2, 50, 200, 260, 280, 300, 400]),
    # Members near the exponent limits, carried scaled: the Airy-type form near underflow and near
    # overflow, and orders raised to FNUL near overflow.
    ("CBINU", 1, 789.0, 3, 1.0 + 256.0j, None),
    ("CBINU", 1, 100.0, 3, 690.0 + 1200.0j, None),
    ("CBINU", 1, 40.0, 2, 680.0 + 50.0j, None),
    # Large orders up to 10000.
    ("CBINU", 2, 10000.0, 2, 5000.0 + 3000.0j, None),
    ("CBINU", 1, 10000.0, 1, 10000.0j, None),
    ("CBINU", 2, 5000.0, 3, 3000.0 - 9000.0j, None),
    ("CBINU", 2, 2000.5, 2, 1000.0 + 1500.0j, None),
    ("CBINU", 1, 300.25, 2, 40.0 - 10.0j, None),
    # J from the Airy-type expansion: the turning point, the power series in 1 - (z/nu)^2 and the
    # direct form on either side of it, in the lower right quadrant where the callers evaluate it.
    ("CUNHJ", 1, 100.0, 1, 100.0 + 0j, None),
    ("CUNHJ", 1, 100.0, 1, 90.0 - 10.0j, None),
    ("CUNHJ", 1, 100.0, 1, 110.0 - 5.0j, None),
    ("CUNHJ", 1, 100.0, 1, 30.0 + 0j, None),
    ("CUNHJ", 1, 100.0, 1, 300.0 - 0.5j, None),
    ("CUNHJ", 1, 100.0, 1, 80.0 - 40.0j, None),
    ("CUNHJ", 1, 86.0, 1, 86.5 - 0.5j, None),
    ("CUNHJ", 1, 1000.0, 1, 1001.0 + 0j, None),
]

# Airy functions: (z, KODE values). The origin and tiny arguments, the power series up to |z| = 1
# and just beyond, K in the right half plane, the continuation by the three I methods (|zeta| <= 2,
# Miller, asymptotic), the negative real axis, the scaled paths near the exponent limits, and |z|
# beyond 1024 (half the digits lost).
AIRY_ARGS = [
    (0j, (1, 2)), (1e-17 + 1e-17j, (1, 2)), (1e-6j, (1, 2)), (0.5 + 0.5j, (1, 2)),
    (1.0 + 0j, (1, 2)), (1.0j, (1, 2)), (-1.0 + 0j, (1, 2)), (ONE_UP + 0j, (1, 2)),
    (-ONE_UP + 0j, (1, 2)), (3.0 + 2.0j, (1, 2)), (10.0 - 5.0j, (1, 2)), (-5.0 + 1.0j, (1, 2)),
    (-3.0 - 4.0j, (1, 2)), (-1.5 + 0j, (1, 2)), (-5.0 + 0j, (1, 2)), (-10.0 + 0j, (1, 2)),
    (-12.0 + 0j, (1, 2)), (-50.0 + 30.0j, (1, 2)), (102.0 + 0j, (1, 2)),
    (complex(100.0 * np.cos(2 * np.pi / 3), 100.0 * np.sin(2 * np.pi / 3)), (1, 2)),
    (200.0j, (2,)), (1100.0 + 0j, (2,)), (-1100.0j, (2,)),
]

GAMLN_ARGS = [0.5, 0.7, 1.3, 1.45, float(np.nextafter(3.0, 0.0)), 7.5, 50.5, 101.0, 150.25, 1.0e5]


# Large orders and arguments of I and J need more working precision than mpmath's default limit.
MP_LIMITS = {"maxprec": 400000, "maxterms": 10 ** 6}


def scipy_value(routine, kode, nu, z):
    if routine in ("CAIRY", "CBIRY"):
        values = sp.airye(z) if kode == 2 else sp.airy(z)
        return complex(values[int(nu) + (2 if routine == "CBIRY" else 0)])
    if routine == "CUNHJ":
        return complex(sp.jv(nu, z))
    if routine == "CBKNU":
        return complex(sp.kve(nu, z) if kode == 2 else sp.kv(nu, z))
    return complex(sp.ive(nu, z) if kode == 2 else sp.iv(nu, z))


def mpmath_value(routine, kode, nu, z):
    zz = mp.mpc(z.real, z.imag)
    if routine in ("CAIRY", "CBIRY"):
        zeta = mp.mpf(2) / 3 * zz * mp.sqrt(zz)
        if routine == "CAIRY":
            value = mp.airyai(zz, derivative=int(nu))
            scale = mp.exp(zeta)
        else:
            value = mp.airybi(zz, derivative=int(nu))
            scale = mp.exp(-abs(zeta.real))
        return complex(value * (scale if kode == 2 else 1))
    nu = mp.mpf(nu)
    if routine == "CUNHJ":
        return complex(mp.besselj(nu, zz, **MP_LIMITS))
    if routine == "CBKNU":
        if mp.frac(nu) == mp.mpf(0.5):
            value = k_half_odd(int(nu), zz)
        else:
            value = mp.besselk(nu, zz)
        return complex(value * (mp.exp(zz) if kode == 2 else 1))
    return complex(mp.besseli(nu, zz, **MP_LIMITS) * (mp.exp(-abs(zz.real)) if kode == 2 else 1))


def k_half_odd(n, z):
    """K(n + 1/2, z) from its finite closed form (mpmath's general routine fails there)."""
    total = mp.fsum(mp.factorial(n + k) / (mp.factorial(k) * mp.factorial(n - k) * (2 * z) ** k)
                    for k in range(n + 1))
    return mp.sqrt(mp.pi / (2 * z)) * mp.exp(-z) * total


def reference(routine, kode, nu, z):
    if routine == "CRATI":
        zz = mp.mpc(z.real, z.imag)
        return complex(mp.besseli(mp.mpf(nu) + 1, zz) / mp.besseli(mp.mpf(nu), zz)), "mpmath"
    exact = mpmath_value(routine, kode, nu, z)
    try:
        approx = scipy_value(routine, kode, nu, z)
    except (OverflowError, ValueError):
        return exact, "mpmath"
    if not np.isfinite(approx):
        return exact, "mpmath"
    if exact == 0:
        return (approx, "scipy") if approx == 0 else (exact, "mpmath")
    if np.isfinite(approx) and approx != 0 and abs(approx - exact) <= 1e-14 * abs(exact):
        return approx, "scipy"
    return exact, "mpmath"


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bessel_reference.txt")
    rows = []
    sources = {"scipy": 0, "mpmath": 0}
    for routine, kode, fnu, n, z, members in CASES:
        for k in members or range(1, n + 1):
            value, source = reference(routine, kode, fnu + (k - 1), z)
            sources[source] += 1
            rows.append(f"{routine} {kode} {fnu!r} {n} {z.real!r} {z.imag!r} {k} "
                        f"{value.real!r} {value.imag!r}")
    for z, kodes in AIRY_ARGS:
        for routine in ("CAIRY", "CBIRY"):
            for kode in kodes:
                for deriv in (0, 1):
                    value, source = reference(routine, kode, float(deriv), z)
                    sources[source] += 1
                    rows.append(f"{routine} {kode} {float(deriv)!r} 1 {z.real!r} {z.imag!r} 1 "
                                f"{value.real!r} {value.imag!r}")
    for x in GAMLN_ARGS:
        rows.append(f"GAMLN 0 {x!r} 1 0.0 0.0 1 {float(mp.loggamma(x))!r} 0.0")
    with open(path, "w") as out:
        out.write("# Reference values for the Bessel family's internal routines; written by "
                  "make_bessel.py.\n")
        out.write("# ROUTINE KODE FNU N ZR ZI K RE IM\n")
        out.write("\n".join(rows) + "\n")
    print(f"{len(rows)} rows ({sources['scipy']} from SciPy, {sources['mpmath']} from mpmath) "
          f"written to {path}")


if __name__ == "__main__":
    main()
