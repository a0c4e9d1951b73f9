#!/usr/bin/python3
"""Reference values of the expression language's math functions over single-precision vectors
and matrices, written to expr_math.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_expr_math.py

"@ inputs" holds the vector variables (float32, complex64) and the matrices (values row by row,
with their shapes in "@ shapes"). Every other case is named by the expression text and holds
"out", the expression evaluated by NumPy in float32 and complex64 (SciPy for gamma and its
logarithm, numpy.linalg.lstsq for the divisions by a matrix), and "shape" for a matrix result.
A scalar written in the text is a single-precision value, as the language narrows a double that
meets a vector. Element-wise functions of real vectors stay real: NaN outside their domain.
"""
import os

import numpy as np
from scipy import special

from reference_cases import case_lines

rng = np.random.default_rng(20261226)
F32, C64 = np.float32, np.complex64
N = 9

x = rng.uniform(-3.0, 3.0, N).astype(F32)              # both signs
p = rng.uniform(0.1, 5.0, N).astype(F32)               # positive
y = (rng.uniform(0.5, 4.0, N) * rng.choice([-1.0, 1.0], N)).astype(F32)
z = (rng.uniform(-2, 2, N) + 1j * rng.uniform(-2, 2, N)).astype(C64)
# Whole numbers and halves: halves round to the even neighbour; |k| rounds to 2 or more.
m = (rng.integers(-60, 60, N) + rng.choice([0.0, 0.5, 0.25], N)).astype(F32)
k = ((rng.integers(2, 13, N) + rng.choice([0.0, 0.5], N)) * rng.choice([-1.0, 1.0], N)).astype(F32)

tall = rng.uniform(-1, 1, (5, 3)).astype(F32)           # overdetermined systems
wide = rng.uniform(-1, 1, (3, 5)).astype(F32)
square = (rng.uniform(-1, 1, (3, 3)) + 3 * np.eye(3)).astype(F32)
rows2 = rng.uniform(-2, 2, (2, 3)).astype(F32)
rhs3 = rng.uniform(-2, 2, (3, 2)).astype(F32)
b5 = rng.uniform(-2, 2, 5).astype(F32)
ctall = (rng.uniform(-1, 1, (5, 3)) + 1j * rng.uniform(-1, 1, (5, 3))).astype(C64)
cb5 = (rng.uniform(-2, 2, 5) + 1j * rng.uniform(-2, 2, 5)).astype(C64)
mat = rng.uniform(0.2, 3.0, (2, 3)).astype(F32)


def f(v):
    return np.asarray(v, dtype=F32)


def lstsq(a, b):
    """The least-squares solution, computed in double and rounded to the operands' precision."""
    dtype = np.result_type(a, b)
    sol = np.linalg.lstsq(a.astype(np.complex128 if dtype == C64 else np.float64), b, rcond=None)[0]
    return sol.astype(dtype)


def rint(v):
    return np.rint(v.astype(np.float64)).astype(np.int64)


with np.errstate(all="ignore"):
    s = F32
    cases = {
        "exp(x)": np.exp(x),
        "exp2(x)": np.exp2(x),
        "exp10(x)": f(np.power(s(10), x)),
        "ln(p)": np.log(p),
        "ln(x)": np.log(x),  # NaN for the negative elements
        "log2(p)": np.log2(p),
        "log10(p)": np.log10(p),
        "logN(2.5, p)": f(np.log(p) / np.log(s(2.5))),
        "logN(p, 7)": f(np.log(s(7)) / np.log(p)),
        "power(p, x)": np.power(p, x),
        "power(x, 2.5)": np.power(x, s(2.5)),
        "x^3": x ** 3,
        "x^-2": f(1 / (x * x)),
        "pythag(x, y)": np.hypot(x, y),
        "pythag(x, 2)": np.hypot(x, s(2)),
        "exp(z)": np.exp(z),
        "ln(z)": np.log(z),
        "power(z, 0.5)": np.power(z, C64(0.5)),
        "logN(z, p)": (np.log(p.astype(C64)) / np.log(z)).astype(C64),
        "sin(x)": np.sin(x),
        "cos(x)": np.cos(x),
        "tan(x)": np.tan(x),
        "sec(x)": f(1 / np.cos(x)),
        "csc(x)": f(1 / np.sin(x)),
        "cot(x)": f(1 / np.tan(x)),
        "arcsin(x)": np.arcsin(x),  # NaN beyond 1
        "arccos(x / 3)": np.arccos(x / s(3)),
        "arcsec(x)": np.arccos(f(1 / x)),
        "arccsc(x)": np.arcsin(f(1 / x)),
        "arccot(p)": np.arctan(f(1 / p)),
        "sinh(x)": np.sinh(x),
        "cosh(x)": np.cosh(x),
        "tanh(x)": np.tanh(x),
        "sech(x)": f(1 / np.cosh(x)),
        "csch(x)": f(1 / np.sinh(x)),
        "coth(x)": f(1 / np.tanh(x)),
        "arcsinh(x)": np.arcsinh(x),
        "arccosh(p + 1)": np.arccosh(p + s(1)),
        "arctanh(x / 3)": np.arctanh(x / s(3)),
        "arcsech(p / 5)": np.arccosh(f(1 / (p / s(5)))),
        "arccsch(x)": np.arcsinh(f(1 / x)),
        "arccoth(x + 4)": np.arctanh(f(1 / (x + s(4)))),
        "arctan2(x, y)": np.arctan2(x, y),
        "arctan2(x, -1)": np.arctan2(x, s(-1)),
        "arctan2(1, y)": np.arctan2(s(1), y),
        "degtorad(x)": x * s(np.pi / 180),
        "radtodeg(x)": x * s(180 / np.pi),
        "sin(z)": np.sin(z),
        "cos(z)": np.cos(z),
        "tan(z)": np.tan(z),
        "sinh(z)": np.sinh(z),
        "arcsin(z)": np.arcsin(z),
        "arctanh(z)": np.arctanh(z),
        "ceil(x)": np.ceil(x),
        "floor(x)": np.floor(x),
        "rem(x, y)": np.fmod(x, y),
        "rem(m, 7)": np.fmod(m, s(7)),
        "gamma(p)": special.gamma(p.astype(np.float64)).astype(F32),
        "gamma(x)": special.gamma(x.astype(np.float64)).astype(F32),
        "lngamma(p)": special.gammaln(p.astype(np.float64)).astype(F32),
        "gcd(m, k)": f(np.gcd(rint(m), rint(k))),
        # The language's lcm is b / gcd(a, b) * a: it carries the sign of a * b.
        "lcm(m, k)": f(np.lcm(rint(m), rint(k)) * np.sign(rint(m) * rint(k))),
        "m div k": f(np.fix(rint(m) / rint(k))),
        "m mod k": f(np.fmod(rint(m), rint(k))),
        "m div 4": f(np.fix(rint(m) / 4)),
        "-17 mod k": f(np.fmod(-17, rint(k))),
        "isnan(ln(x))": f(np.isnan(np.log(x))),
        "sgn(x)": np.sign(x),
        "norm(z)": f(np.abs(z.astype(np.complex128)) ** 2),
        "arg(z)": np.angle(z).astype(F32),
        "conj(z)": np.conj(z),
        "flip(z)": (z.imag + 1j * z.real).astype(C64),
        "expj(x)": np.exp(1j * x.astype(np.float64)).astype(C64),
        "cplx(x, p)": (x + 1j * p).astype(C64),
        "cplx(x, 2)": (x + 2j).astype(C64),
        "carttopolar(z)": (np.abs(z) + 1j * np.angle(z)).astype(C64),
        "real(z)": z.real,
        "imag(z)": z.imag,
    }
    matrix_cases = {
        "tall \\ b5": lstsq(tall, b5),
        "ctall \\ cb5": lstsq(ctall, cb5),
        "b5 / wide": lstsq(wide.T, b5),
        "square \\ rhs3": lstsq(square, rhs3),
        "rows2 / square": lstsq(square.T, rows2.T).T,
        "ln(mat)": np.log(mat),
        "pythag(mat, 2)": np.hypot(mat, s(2)),
        "mat *. mat": mat * mat,
        "mat /. (1:6)": mat / np.arange(1, 7, dtype=F32).reshape(2, 3),
        "(1:6) -. mat": np.arange(1, 7, dtype=F32).reshape(2, 3) - mat,
        "power(mat, 1:6)": np.power(mat, np.arange(1, 7, dtype=F32).reshape(2, 3)),
        "arctan2(mat, 1)": np.arctan2(mat, s(1)),
        "mat div 2": f(np.fix(rint(mat) / 2)),
    }

out = ["# Made by make_expr_math.py; do not edit."]
out += case_lines("inputs", {"x": x, "p": p, "y": y, "z": z, "m": m, "k": k, "b5": b5, "cb5": cb5,
                             "tall": tall.ravel(), "wide": wide.ravel(), "square": square.ravel(),
                             "rows2": rows2.ravel(), "rhs3": rhs3.ravel(), "ctall": ctall.ravel(),
                             "mat": mat.ravel()})
out += case_lines("shapes", {name: np.array(a.shape, dtype=np.int64) for name, a in
                             [("tall", tall), ("wide", wide), ("square", square), ("rows2", rows2),
                              ("rhs3", rhs3), ("ctall", ctall), ("mat", mat)]})
for text, value in cases.items():
    out += case_lines(text, {"out": value})
for text, value in matrix_cases.items():
    value = np.asarray(value)
    fields = {"out": value.ravel()}
    if value.ndim == 2:
        fields["shape"] = np.array(value.shape, dtype=np.int64)
    out += case_lines(text, fields)
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expr_math.txt")
with open(path, "w") as fh:
    fh.write("\n".join(out) + "\n")
