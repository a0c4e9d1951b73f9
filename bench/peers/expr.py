#!/usr/bin/python3
"""The formula sin(x)*2+y of bench_expr in NumPy float32 over 1,000,000 singles with the same
values. Run by the benchmark runner: /usr/bin/python3 bench/peers/expr.py CASE
"""
import numpy as np

import harness

N = 1_000_000


def spread(step, lo, hi):
    """lo + (hi - lo) frac(i step), as bench_expr makes its variables."""
    return (lo + (hi - lo) * np.mod(np.arange(N, dtype=np.float64) * step, 1.0)).astype(np.float32)


def sin_x_2_y():
    x = spread(0.5698402909980532, -10 * np.pi, 10 * np.pi)
    y = spread(0.7548776662466927, -1, 1)
    return lambda: np.sin(x) * 2 + y


CASES = {"sin_x_2_y": sin_x_2_y}

if __name__ == "__main__":
    harness.main(CASES)
