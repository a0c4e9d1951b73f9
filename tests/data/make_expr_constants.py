#!/usr/bin/python3
"""Reference values of the expression language's named constants, written to expr_constants.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_expr_constants.py

Each real constant is computed with mpmath at 50 digits and rounded to single precision
(numpy.float32), the precision in which the language stores them; one case "constants" holds a
field per name.
"""
import os

import mpmath as mp
import numpy as np

from reference_cases import case_lines

mp.mp.dps = 50
pi = mp.pi
values = {
    "pi": pi,
    "ln2": mp.log(2),
    "ln10": mp.log(10),
    "lnpi": mp.log(pi),
    "invln2": 1 / mp.log(2),
    "invln10": 1 / mp.log(10),
    "twopi": 2 * pi,
    "invtwopi": 1 / (2 * pi),
    "pidiv2": pi / 2,
    "sqrtpi": mp.sqrt(pi),
    "sqrt2pi": mp.sqrt(2 * pi),
    "invsqrt2pi": 1 / mp.sqrt(2 * pi),
    "lnsqrt2pi": mp.log(mp.sqrt(2 * pi)),
    "ln2pidiv2": mp.log(2 * pi) / 2,
    "sqrt2": mp.sqrt(2),
    "sqrt2div2": mp.sqrt(2) / 2,
    "gold": (1 + mp.sqrt(5)) / 2,
    "cgold": 2 - (1 + mp.sqrt(5)) / 2,
    "pi180": pi / 180,
    "invpi180": 180 / pi,
}

out = ["# Made by make_expr_constants.py; do not edit."]
out += case_lines("constants", {k: np.float32(float(v)) for k, v in values.items()})
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "expr_constants.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
