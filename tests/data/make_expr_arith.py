#!/usr/bin/python3
"""Reference values of arithmetic expressions over single-precision vectors, written to
expr_arith.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_expr_arith.py

"@ inputs" holds the variables x and y (float32) and z (complex64); every other case is named
by the expression text and holds "out", the expression evaluated by NumPy in float32 and
complex64 in the expression's own order of operations. Scalars written in the text are
single-precision values, as the language narrows a double that meets a vector.
"""
import os

import numpy as np

from reference_cases import case_lines

rng = np.random.default_rng(20261217)
F32, C64 = np.float32, np.complex64
N = 9

x = rng.uniform(-10.0, 10.0, N).astype(F32)
y = (rng.uniform(0.5, 10.0, N) * rng.choice([-1.0, 1.0], N)).astype(F32)
z = (rng.uniform(-5, 5, N) + 1j * rng.uniform(-5, 5, N)).astype(C64)
s = F32


def c(re, im):
    return C64(complex(re, im))


cases = {
    "x + y": x + y,
    "x - y": x - y,
    "x * y": x * y,
    "x / y": x / y,
    "x + 2.5": x + s(2.5),
    "2.5 - x": s(2.5) - x,
    "x - 2.5": x - s(2.5),
    "x * -1.75": x * s(-1.75),
    "3 / y": s(3) / y,
    "x / 3": x / s(3),
    "-x": -x,
    "+x": x,
    "(x + 1) * (y - 2) / 3": (x + s(1)) * (y - s(2)) / s(3),
    "x * i + y": (x.astype(C64) * c(0, 1)) + y.astype(C64),
    "z * 2": z * s(2),
    "z + x": z + x.astype(C64),
    "x - z": x.astype(C64) - z,
    "z * z": z * z,
    "z / y": z / y.astype(C64),
    "(1 + 2*i) * z": c(1, 2) * z,
    "z / (2 - i)": z / c(2, -1),
}

out = ["# Made by make_expr_arith.py; do not edit."]
out += case_lines("inputs", {"x": x, "y": y, "z": z})
for text, value in cases.items():
    out += case_lines(text, {"out": value})
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expr_arith.txt")
with open(path, "w") as f:
    f.write("\n".join(out) + "\n")
