#!/usr/bin/python3
"""Reference statistics of single-precision data, written to expr_stats.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_expr_stats.py

Each case holds the data "x" (float32) and, computed in float64 from those singles: "stddev"
(numpy.std, ddof=1), "rms", "mean", "sum", "skewness" and "kurtosis" (scipy.stats.skew and
scipy.stats.kurtosis with bias=False; kurtosis is the excess over 3).
"""
import os

import numpy as np
from scipy import stats

from reference_cases import case_lines

rng = np.random.default_rng(20261218)

data = {
    "normal12": rng.normal(1.5, 2.0, 12).astype(np.float32),
    "skewed7": rng.exponential(3.0, 7).astype(np.float32),
}

out = ["# Made by make_expr_stats.py; do not edit."]
for name, x in data.items():
    d = x.astype(np.float64)
    out += case_lines(name, {
        "x": x,
        "stddev": np.float64(np.std(d, ddof=1)),
        "rms": np.float64(np.sqrt(np.mean(d * d))),
        "mean": np.float64(np.mean(d)),
        "sum": np.float64(np.sum(d)),
        "skewness": np.float64(stats.skew(d, bias=False)),
        "kurtosis": np.float64(stats.kurtosis(d, bias=False)),
    })
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "expr_stats.txt")
with open(path, "w") as f:
    f.write("\n".join(out) + "\n")
