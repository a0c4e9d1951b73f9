#!/usr/bin/python3
"""Writes UniformTables.h: the coefficient tables of the uniform asymptotic expansions of Bessel
functions for large orders.

Run with Debian's /usr/bin/python3 (python3-mpmath). Every table is derived here from its
mathematical definition, in exact rational arithmetic wherever the coefficients are rational and
with 60-digit mpmath arithmetic for the one irrational factor 2^(1/3); each value is rounded once to
the nearest double.

Tables (1-based in the comments, 0-based in C++):
- C(1..120): coefficients of the Debye polynomials u_0..u_14 of the expansion
  I(nu, nu x) ~ e^(nu eta) / sqrt(2 pi nu) / (1 + x^2)^(1/4) * sum u_k(t) / nu^k,
  t = 1/sqrt(1 + x^2), with u_0 = 1 and
  u_(k+1)(t) = t^2 (1 - t^2) u_k'(t) / 2 + (1/8) int_0^t (1 - 5 s^2) u_k(s) ds;
  u_k holds k + 1 values, from the coefficient of t^(3k) down to that of t^k in steps of t^2.
- AR(1..14), BR(1..14): AR(k+1) = (3/2)^k u_k, BR(k+1) = (3/2)^k v_k, with the coefficients
  u_k = (2k+1)(2k+3)...(6k-1) / (216^k k!), v_k = -(6k+1)/(6k-1) u_k (u_0 = v_0 = 1) of the
  asymptotic expansions of the Airy functions.
- GAMA(1..30): the coefficients of zeta/W2 as a power series in W2 = 1 - x^2, where
  (2/3) zeta^(3/2) = log((1 + sqrt(W2))/x) - sqrt(W2).
- ALFA(1..180), BETA(1..210): the power series in W2 (30 coefficients per block) of the
  coefficients A_k(zeta), k = 1..6, and B_k(zeta), k = 0..6, of the Airy-type expansion
  J(nu, nu x) ~ phi [Ai(nu^(2/3) zeta)/nu^(1/3) sum A_k/nu^(2k) + Ai'(nu^(2/3) zeta)/nu^(5/3)
  sum B_k/nu^(2k)], with
  A_k = sum_(j=0..2k) (3/2)^j v_j zeta^(-3j/2) u_(2k-j)(t),
  B_k = -zeta^(-1/2) sum_(j=0..2k+1) (3/2)^j u_j zeta^(-3j/2) u_(2k+1-j)(t), t = 1/sqrt(W2).

With r = sqrt(W2) one has zeta^(3/2) = r^3 g(W2), g(s) = (3/2) sum_m s^m/(2m+3), so every term of
A_k and B_k is a Laurent series in W2 with rational coefficients (times 2^(1/3) for B_k); the poles
cancel exactly, which the script asserts.

Checks made before anything is written: the values quoted with the expansion (C(1..6), AR(2), BR(2),
GAMA(1), GAMA(2), ALFA(1), BETA(1)), the exact cancellation of the poles, and the agreement of the
30-term power series with the direct sums (Debye polynomials at t = 1/sqrt(W2) and zeta from its
closed form) on the circle |W2| = 0.25 where the two forms meet, to 1e-17 relative at 60 digits.
"""

import os
from fractions import Fraction
from math import factorial

import mpmath as mp

mp.mp.dps = 60

TERMS = 30           # coefficients per power-series block
DEBYE_ORDERS = 15    # u_0..u_14
AIRY_TERMS = 14      # AR, BR
LAURENT = 60         # working length of the series in W2


# ---------------------------------------------------------------------------------------------
# Exact polynomials and power series
# ---------------------------------------------------------------------------------------------

def debye_polynomials(count):
    """u_0..u_(count-1) as dicts power -> Fraction."""
    polys = [{0: Fraction(1)}]
    for _ in range(count - 1):
        u = polys[-1]
        nxt = {}

        def add(power, value):
            if value:
                nxt[power] = nxt.get(power, Fraction(0)) + value

        for p, c in u.items():
            # t^2 (1 - t^2) u'(t) / 2
            if p > 0:
                add(p + 1, Fraction(p, 2) * c)
                add(p + 3, -Fraction(p, 2) * c)
            # (1/8) int_0^t (1 - 5 s^2) u(s) ds
            add(p + 1, c / 8 / (p + 1))
            add(p + 3, -5 * c / 8 / (p + 3))
        polys.append({p: c for p, c in nxt.items() if c != 0})
    return polys


def debye_table(polys):
    """C: for each u_k the coefficients of t^(3k), t^(3k-2), ..., t^k."""
    table = []
    for k, u in enumerate(polys):
        for p in range(3 * k, k - 1, -2):
            table.append(u.get(p, Fraction(0)))
        assert all(k <= p <= 3 * k and (p - k) % 2 == 0 for p in u), "unexpected Debye powers"
    return table


def airy_u(k):
    num = 1
    for m in range(2 * k + 1, 6 * k, 2):
        num *= m
    return Fraction(num, 216 ** k * factorial(k))


def airy_v(k):
    return Fraction(1) if k == 0 else -Fraction(6 * k + 1, 6 * k - 1) * airy_u(k)


def series_mul(a, b):
    n = len(a)
    out = [Fraction(0)] * n
    for i, x in enumerate(a):
        if x:
            for j in range(n - i):
                out[i + j] += x * b[j]
    return out


def series_pow(f, alpha):
    """f^alpha for a series with f[0] = 1 (J. C. P. Miller's recurrence)."""
    assert f[0] == 1
    n = len(f)
    h = [Fraction(0)] * n
    h[0] = Fraction(1)
    for m in range(1, n):
        acc = Fraction(0)
        for k in range(1, m + 1):
            acc += ((alpha + 1) * k - m) * f[k] * h[m - k]
        h[m] = acc / m
    return h


class Laurent:
    """Truncated Laurent series sum c[i] s^(i + low)."""

    def __init__(self, low, coeffs):
        self.low = low
        self.c = list(coeffs)

    def __add__(self, other):
        low = min(self.low, other.low)
        high = min(self.low + len(self.c), other.low + len(other.c))
        out = []
        for p in range(low, high):
            v = Fraction(0)
            if 0 <= p - self.low < len(self.c):
                v += self.c[p - self.low]
            if 0 <= p - other.low < len(other.c):
                v += other.c[p - other.low]
            out.append(v)
        return Laurent(low, out)

    def coefficient(self, p):
        i = p - self.low
        return self.c[i] if 0 <= i < len(self.c) else Fraction(0)


def airy_type_blocks(polys):
    """Exact A_k (k = 1..6) and B_k / 2^(1/3) (k = 0..6) as power series in W2."""
    # 2g(s) = 3 sum s^m / (2m+3), so g = (1/2)(2g) with 2g = 1 + ...
    two_g = [Fraction(3, 2 * m + 3) for m in range(LAURENT)]
    # g^(-j) = 2^j (2g)^(-j); g^(-1/3 - j) = 2^(1/3) 2^j (2g)^(-1/3 - j)
    inv_g = [[Fraction(2) ** j * x for x in series_pow(two_g, Fraction(-j))] for j in range(14)]
    inv_g_b = [[Fraction(2) ** j * x for x in series_pow(two_g, Fraction(-1, 3) - j)]
               for j in range(14)]

    def debye_laurent(n, shift):
        """u_n(t) r^n s^(-shift) as a Laurent series in s: with t = 1/r and u_n(t) =
        sum_i c_(n,i) t^(n+2i) it is sum_i c_(n,i) s^(-shift-i)."""
        u = polys[n]
        terms = {}
        for p, c in u.items():
            i = (p - n) // 2
            terms[-shift - i] = c
        low = min(terms)
        coeffs = [terms.get(low + i, Fraction(0)) for i in range(-low + 1)]
        return Laurent(low, coeffs)

    def times_series(lau, series):
        """Laurent (finite, all powers <= 0) times a power series."""
        out = Laurent(lau.low, [Fraction(0)] * (LAURENT))
        for i, c in enumerate(lau.c):
            if c:
                for m in range(LAURENT - i):
                    out.c[i + m] += c * series[m]
        return out

    alfa, beta = [], []
    for k in range(1, 7):
        total = Laurent(0, [Fraction(0)] * LAURENT)
        for j in range(0, 2 * k + 1):
            # (3/2)^j v_j g^-j s^(-k-j) sum_i c s^-i
            lau = debye_laurent(2 * k - j, k + j)
            term = times_series(lau, inv_g[j])
            factor = Fraction(3, 2) ** j * airy_v(j)
            total = total + Laurent(term.low, [factor * x for x in term.c])
        block = check_and_cut(total, f"A_{k}")
        alfa.extend(block)
    for k in range(0, 7):
        total = Laurent(0, [Fraction(0)] * LAURENT)
        for j in range(0, 2 * k + 2):
            lau = debye_laurent(2 * k + 1 - j, 1 + k + j)
            term = times_series(lau, inv_g_b[j])
            factor = -Fraction(3, 2) ** j * airy_u(j)
            total = total + Laurent(term.low, [factor * x for x in term.c])
        block = check_and_cut(total, f"B_{k}")
        beta.extend(block)
    return alfa, beta


def check_and_cut(lau, name):
    """Asserts that no negative power survives and returns the first TERMS coefficients."""
    for p in range(lau.low, 0):
        assert lau.coefficient(p) == 0, f"{name}: pole s^{p} does not cancel"
    assert lau.low + len(lau.c) >= TERMS, f"{name}: series too short"
    return [lau.coefficient(p) for p in range(TERMS)]


# ---------------------------------------------------------------------------------------------
# Checks at 60 digits
# ---------------------------------------------------------------------------------------------

def debye_value(u, t):
    return mp.fsum(mp.mpf(c.numerator) / c.denominator * t ** p for p, c in u.items())


def direct_blocks(polys, s):
    """A_1..A_6 and B_0..B_6 at W2 = s from their defining sums, with zeta^(3/2) = r^3 g(s) and
    zeta = s g^(2/3) on the branch through the positive real axis (r = sqrt(s))."""
    r = mp.sqrt(s)
    zeta32 = mp.mpf(3) / 2 * (mp.atanh(r) - r)
    g = zeta32 / r ** 3
    sqrt_zeta = r * mp.cbrt(g)
    t = 1 / r
    u = [debye_value(p, t) for p in polys]
    a = []
    for k in range(1, 7):
        a.append(mp.fsum((mp.mpf(3) / 2) ** j * frac(airy_v(j)) * zeta32 ** (-j) * u[2 * k - j]
                         for j in range(2 * k + 1)))
    b = []
    for k in range(0, 7):
        b.append(-mp.fsum((mp.mpf(3) / 2) ** j * frac(airy_u(j)) * zeta32 ** (-j)
                          * u[2 * k + 1 - j] for j in range(2 * k + 2)) / sqrt_zeta)
    return a, b, s * g ** (mp.mpf(2) / 3)


def frac(q):
    return mp.mpf(q.numerator) / q.denominator


def series_value(coeffs, s):
    return mp.fsum(frac(c) * s ** i for i, c in enumerate(coeffs))


def check(polys, C, AR, BR, gama_exact, alfa, beta_exact):
    cube = mp.cbrt(2)
    # Values quoted with the expansions.
    assert C[:6] == [1, Fraction(-5, 24), Fraction(1, 8), Fraction(385, 1152), Fraction(-77, 192),
                     Fraction(9, 128)]
    assert float(AR[1]) == 0.10416666666666667 and AR[1] == Fraction(5, 48)
    assert float(BR[1]) == -0.14583333333333334 and BR[1] == Fraction(-7, 48)
    assert to_double(frac(gama_exact[0]) / cube ** 2) == 0.6299605249474366
    assert to_double(frac(gama_exact[1]) / cube ** 2) == 0.25198420997897464
    assert alfa[0] == Fraction(-1, 225)
    assert to_double(frac(beta_exact[0]) * cube) == 0.01799887214135533

    # The series against the direct sums where the two forms meet, |W2| = 0.25, and inside.
    worst = mp.mpf(0)
    for radius in (mp.mpf("0.25"), mp.mpf("0.1")):
        for angle in range(0, 360, 15):
            s = radius * mp.expjpi(mp.mpf(angle) / 180)
            a, b, zeta_direct = direct_blocks(polys, s)
            for k in range(6):
                v = series_value(alfa[30 * k:30 * k + 30], s)
                worst = max(worst, abs(v - a[k]) / abs(a[k]))
            for k in range(7):
                v = series_value(beta_exact[30 * k:30 * k + 30], s) * cube
                worst = max(worst, abs(v - b[k]) / abs(b[k]))
            zeta_series = s * series_value(gama_exact, s) / cube ** 2
            worst = max(worst, abs(zeta_series - zeta_direct) / abs(zeta_direct))
    assert worst < 1e-17, f"series and direct form differ by {worst}"
    return worst


def to_double(x):
    return float(mp.mpf(x))


# ---------------------------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------------------------

def c_array(name, values, comment):
    lines = [f"// {comment}", f"inline constexpr double {name}[{len(values)}] = {{"]
    row = []
    for v in values:
        text = repr(v)
        if text in ("0.0", "-0.0"):
            text = "0.0"
        row.append(text)
        if len(row) == 3:
            lines.append("    " + ", ".join(row) + ",")
            row = []
    if row:
        lines.append("    " + ", ".join(row) + ",")
    lines.append("};")
    return "\n".join(lines)


def main():
    polys = debye_polynomials(DEBYE_ORDERS)
    C = debye_table(polys)
    assert len(C) == 120
    AR = [Fraction(3, 2) ** k * airy_u(k) for k in range(AIRY_TERMS)]
    BR = [Fraction(3, 2) ** k * airy_v(k) for k in range(AIRY_TERMS)]
    # zeta / W2 = g^(2/3) = 2^(-2/3) (2g)^(2/3); gama_exact holds (2g)^(2/3), times 2^(-2/3) later.
    two_g = [Fraction(3, 2 * m + 3) for m in range(LAURENT)]
    gama_exact = series_pow(two_g, Fraction(2, 3))[:TERMS]
    alfa, beta_exact = airy_type_blocks(polys)
    worst = check(polys, C, AR, BR, gama_exact, alfa, beta_exact)

    cube = mp.cbrt(2)
    tables = [
        c_array("C", [float(x) for x in C],
                "Debye polynomials u_0..u_14, coefficients of t^(3k) down to t^k."),
        c_array("AR", [float(x) for x in AR], "(3/2)^k u_k, Airy asymptotic coefficients."),
        c_array("BR", [float(x) for x in BR], "(3/2)^k v_k, Airy asymptotic coefficients."),
        c_array("GAMA", [to_double(frac(x) / cube ** 2) for x in gama_exact],
                "zeta / W2 as a power series in W2 = 1 - x^2."),
        c_array("ALFA", [float(x) for x in alfa],
                "A_1..A_6 as power series in W2, 30 coefficients per block."),
        c_array("BETA", [to_double(frac(x) * cube) for x in beta_exact],
                "B_0..B_6 as power series in W2, 30 coefficients per block."),
    ]
    header = (
        "// Generated by make_uniform_tables.py; do not edit. Coefficient tables of the uniform\n"
        "// asymptotic expansions for large orders (Debye type and Airy type), each value the\n"
        "// nearest double to the exact coefficient.\n"
        "#pragma once\n\n"
        "namespace kalvo::bessel::uniform_tables {\n\n"
        "// clang-format off\n"
        + "\n\n".join(tables)
        + "\n// clang-format on\n\n}  // namespace kalvo::bessel::uniform_tables\n")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "UniformTables.h")
    with open(path, "w") as out:
        out.write(header)
    print(f"written {path}; series and direct forms agree to {mp.nstr(worst, 3)} at |W2| <= 0.25")


if __name__ == "__main__":
    main()
