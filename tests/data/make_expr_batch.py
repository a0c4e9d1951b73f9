#!/usr/bin/python3
"""References of batch expressions over two blocks, written to expr_batch.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_expr_batch.py

Case "blocks" holds the two single-precision blocks "a" (16 values) and "b" (11 values) in
0.1 .. 0.9. Every other case is named by an expression text over the variable x and holds its
value with x bound to block a ("a") and to block b ("b"). Element-wise arithmetic between
singles is done in float32 as the language does; functions are computed in float64 from the
singles (SciPy for gamma and the moments) and rounded to float32, or kept in float64 for
reductions. div and mod round their operands to integers first.
"""
import os

import numpy as np
from scipy import special, stats

from reference_cases import case_lines

F = np.float32
rng = np.random.default_rng(20261217)
blocks = {"a": rng.uniform(0.1, 0.9, 16).astype(F), "b": rng.uniform(0.1, 0.9, 11).astype(F)}


def f64(x):
    return x.astype(np.float64)


def single(v):
    return np.asarray(v, dtype=np.float64).astype(F)


def cplx(re, im):
    return (np.asarray(re, dtype=F) + 1j * np.asarray(im, dtype=F)).astype(np.complex64)


def kurt(x):
    return np.float64(stats.kurtosis(f64(x), bias=False))


def skew(x):
    return np.float64(stats.skew(f64(x), bias=False))


# (text, reference of block x)
CASES = [
    ("exp(x)", lambda x: single(np.exp(f64(x)))),
    ("if(mean(x) > 0.5, x, -x)", lambda x: x if np.mean(f64(x)) > 0.5 else -x),
    ("sqr(x)", lambda x: x * x),
    ("sqrt(x)", lambda x: single(np.sqrt(f64(x)))),
    ("abs(x - 0.5)", lambda x: np.abs(x - F(0.5))),
    ("round(10*x)", lambda x: np.round(F(10) * x)),
    ("trunc(10*x)", lambda x: np.trunc(F(10) * x)),
    ("ln(x)", lambda x: single(np.log(f64(x)))),
    ("log10(x)", lambda x: single(np.log10(f64(x)))),
    ("log2(x)", lambda x: single(np.log2(f64(x)))),
    # The logarithm of operand 2 to the base operand 1.
    ("logN(x, 3)", lambda x: single(np.log(3) / np.log(f64(x)))),
    ("power(x, 2.5)", lambda x: single(f64(x) ** 2.5)),
    ("pow(x, 1.5)", lambda x: single(f64(x) ** 1.5)),
    ("x^2.5", lambda x: single(f64(x) ** 2.5)),
    ("intpower(x, 3)", lambda x: single(f64(x) ** 3)),
    ("intpow(x, 2)", lambda x: single(f64(x) ** 2)),
    ("x^3", lambda x: single(f64(x) ** 3)),
    # Two-argument max and min give one scalar: the largest (smallest) value of either operand.
    ("max(x, 0.5)", lambda x: max(np.max(x), F(0.5))),
    ("min(x, 0.5)", lambda x: min(np.min(x), F(0.5))),
    ("max(x)", lambda x: np.max(x)),
    ("min(x)", lambda x: np.min(x)),
    ("sin(x)", lambda x: single(np.sin(f64(x)))),
    ("cos(x)", lambda x: single(np.cos(f64(x)))),
    ("tan(x)", lambda x: single(np.tan(f64(x)))),
    ("arcsin(x)", lambda x: single(np.arcsin(f64(x)))),
    ("arccos(x)", lambda x: single(np.arccos(f64(x)))),
    ("arctan2(x, 0.5)", lambda x: single(np.arctan2(f64(x), 0.5))),
    ("sinh(x)", lambda x: single(np.sinh(f64(x)))),
    ("cosh(x)", lambda x: single(np.cosh(f64(x)))),
    ("tanh(x)", lambda x: single(np.tanh(f64(x)))),
    ("arcsinh(x)", lambda x: single(np.arcsinh(f64(x)))),
    ("arccosh(1 + x)", lambda x: single(np.arccosh(f64(F(1) + x)))),
    ("arctanh(x)", lambda x: single(np.arctanh(f64(x)))),
    ("degtorad(x)", lambda x: single(f64(x) * np.pi / 180)),
    ("radtodeg(x)", lambda x: single(f64(x) * 180 / np.pi)),
    ("sec(x)", lambda x: single(1 / np.cos(f64(x)))),
    ("sech(x)", lambda x: single(1 / np.cosh(f64(x)))),
    ("arcsec(1 + x)", lambda x: single(np.arccos(1 / f64(F(1) + x)))),
    ("arcsech(x)", lambda x: single(np.arccosh(1 / f64(x)))),
    ("csc(x)", lambda x: single(1 / np.sin(f64(x)))),
    ("csch(x)", lambda x: single(1 / np.sinh(f64(x)))),
    ("arccsc(1 + x)", lambda x: single(np.arcsin(1 / f64(F(1) + x)))),
    ("arccsch(x)", lambda x: single(np.arcsinh(1 / f64(x)))),
    ("cot(x)", lambda x: single(1 / np.tan(f64(x)))),
    ("coth(x)", lambda x: single(1 / np.tanh(f64(x)))),
    ("arccot(x)", lambda x: single(np.arctan(1 / f64(x)))),
    ("arccoth(1 + x)", lambda x: single(np.arctanh(1 / f64(F(1) + x)))),
    ("isnan(x) + isinfnan(x) + isnaninf(x)", lambda x: np.zeros_like(x)),
    ("isinf(x*inf)", lambda x: np.ones_like(x)),
    ("real(cplx(x, 2*x))", lambda x: x),
    ("imag(cplx(x, 2*x))", lambda x: F(2) * x),
    ("cplx(x, 1)", lambda x: cplx(x, 1)),
    ("conj(cplx(x, x))", lambda x: cplx(x, -x)),
    ("flip(cplx(x, 1))", lambda x: cplx(1, x)),
    ("norm(cplx(x, 1))", lambda x: x * x + F(1)),
    ("arg(cplx(x, 1))", lambda x: single(np.arctan2(1, f64(x)))),
    ("expj(x)", lambda x: cplx(single(np.cos(f64(x))), single(np.sin(f64(x))))),
    ("exp2(x)", lambda x: single(2 ** f64(x))),
    ("exp10(x)", lambda x: single(10 ** f64(x))),
    ("pythag(x, 2)", lambda x: single(np.hypot(f64(x), 2))),
    ("sgn(x - 0.5)", lambda x: np.sign(x - F(0.5))),
    ("x*gcd(12, 18) + lcm(4, 6)", lambda x: F(6) * x + F(12)),
    ("carttopolar(cplx(x, 1))", lambda x: cplx(single(np.hypot(f64(x), 1)), single(np.arctan2(1, f64(x))))),
    ("polartocart(cplx(1, x))", lambda x: cplx(single(np.cos(f64(x))), single(np.sin(f64(x))))),
    ("ceil(10*x)", lambda x: np.ceil(F(10) * x)),
    ("floor(10*x)", lambda x: np.floor(F(10) * x)),
    ("rem(10*x, 3)", lambda x: np.fmod(F(10) * x, F(3))),
    ("gamma(x + 1)", lambda x: single(special.gamma(f64(x + F(1))))),
    ("lngamma(x + 1)", lambda x: single(special.gammaln(f64(x + F(1))))),
    ("root(x, 1, 2)", lambda x: cplx(single(-np.sqrt(f64(x))), 0)),
    ("sum(x)", lambda x: np.sum(f64(x))),
    ("product(x)", lambda x: np.prod(f64(x))),
    ("mean(x)", lambda x: np.mean(f64(x))),
    ("rms(x)", lambda x: np.sqrt(np.mean(f64(x) ** 2))),
    ("stddev(x)", lambda x: np.std(f64(x), ddof=1)),
    ("length(x) + 10*rows(x) + 100*cols(x) + 1000*iscomplex(x)", lambda x: np.float64(x.size * 101 + 10)),
    ("reverse(x)", lambda x: x[::-1]),
    ("rotate(x, 2)", lambda x: np.roll(x, 2)),
    ("ramp(length(x), 1, 0.5) + x", lambda x: (F(1) + F(0.5) * np.arange(x.size, dtype=F)) + x),
    ("x(1:3)", lambda x: x[1:4]),
    ("select(x, 0:2:6)", lambda x: x[0:7:2]),
    ("x(6:-2:0)", lambda x: x[[6, 4, 2, 0]]),
    ("assign(x + 0, 0:1, -1)", lambda x: np.concatenate([[F(-1), F(-1)], x[2:]])),
    ("kurtosis(x)", kurt),
    ("kurtosis(x, mean(x), stddev(x))", kurt),
    ("skewness(x)", skew),
    ("skewness(x, mean(x), stddev(x))", skew),
    ("x'", lambda x: x),
    ("round(5*x)!", lambda x: special.factorial(np.round(F(5) * x)).astype(F)),
    ("x%", lambda x: x / F(100)),
    ("-x + +x*2", lambda x: -x + x * F(2)),
    ("x*.x - x*x", lambda x: x * x - x * x),
    ("x/0.5 + x/.x", lambda x: x / F(0.5) + x / x),
    # Back division: the least-squares solution z of (x as one column)·z = 2x.
    ("x' \\ (2*x)", lambda x: single(np.linalg.lstsq(f64(x)[:, None], f64(F(2) * x), rcond=None)[0])),
    ("x +. 1 -. x", lambda x: (x + F(1)) - x),
    # div and mod work on the operands rounded to integers.
    ("10*x div 3", lambda x: np.trunc(np.round(F(10) * x) / 3)),
    ("10*x mod 3", lambda x: np.fmod(np.round(F(10) * x), 3)),
    ("(x > 0.5) + 2*(x >= 0.5) + 4*(x <= 0.5) + 8*(x < 0.5) + 16*(x <> 0.5) + 32*(x == x)",
     lambda x: (x > 0.5) + 2 * (x >= 0.5) + 4 * (x <= 0.5) + 8 * (x < 0.5) + 16 * (x != 0.5) + F(32)),
    ("(not (x > 0.5)) + 2*((x > 0.3) and (x < 0.7)) + 4*((x < 0.3) or (x > 0.7)) + 8*((x > 0.3) xor (x > 0.7))",
     lambda x: F(1) * (x <= 0.5) + 2 * ((x > 0.3) & (x < 0.7)) + 4 * ((x < 0.3) | (x > 0.7))
     + 8 * ((x > 0.3) ^ (x > 0.7))),
    ("y = 2*x", lambda x: F(2) * x),
    ("x(0:3) *. (1:4)", lambda x: x[:4] * np.arange(1, 5, dtype=F)),
    ("x*pi + ln2 + ln10 + lnpi + invln2 + invln10 + twopi + invtwopi + pidiv2 + sqrtpi",
     None),
    ("x*sqrt2pi + invsqrt2pi + lnsqrt2pi + ln2pidiv2 + sqrt2 + sqrt2div2 + gold + cgold + pi180 + invpi180",
     None),
    ("abs(random) <= 1", lambda x: np.float64(1)),
    ("isnan(randomg + randg(0, 1) + randg)", lambda x: np.float64(0)),
]

# The constants as the language stores them, in single precision: the "const" lines of kalmath.txt.
HERE = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(HERE, "kalmath.txt")) as f:
    CONSTS = {p[1]: float(p[2]) for p in (line.split() for line in f) if p and p[0] == "const"}


def constant_sum(text):
    """x*c0 + c1 + c2 ... added left to right in float32."""
    names = [t.strip() for t in text.split("+")]
    first = names[0].split("*")[1]
    def ref(x):
        r = x * F(CONSTS[first])
        for n in names[1:]:
            r = r + F(CONSTS[n])
        return r
    return ref


out = ["# Made by make_expr_batch.py; do not edit."]
out += case_lines("blocks", blocks)
for text, ref in CASES:
    ref = ref or constant_sum(text)
    out += case_lines(text, {k: ref(x) for k, x in blocks.items()})
with open(os.path.join(HERE, "expr_batch.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
