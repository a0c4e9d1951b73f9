#!/usr/bin/python3
"""Peers of bench_matrix: the same products and solve in NumPy float32 on the same values.

Run by the benchmark runner: /usr/bin/python3 bench/peers/matrix.py CASE
"""
import numpy as np

import harness

PRODUCT_SIZES = (512, 2048)  # kept in step with the benchmark program
SOLVE_SIZE = 1000
STEPS = {1: 0.6180339887498949, 2: 0.7548776662466927, 3: 0.5698402909980532}


def spread(n, seed, diagonal=0.0):
    """-1 + 2 frac(i step) in row-major order plus a diagonal, as the benchmark fills its matrices."""
    a = (-1 + 2 * np.mod(np.arange(n * n, dtype=np.float64) * STEPS[seed], 1.0)).astype(np.float32).reshape(n, n)
    return a + np.float32(diagonal) * np.eye(n, dtype=np.float32)


def matmul(n):
    a, b = spread(n, 1), spread(n, 2)
    out = np.empty((n, n), np.float32)
    return lambda: np.matmul(a, b, out=out)


def solve():
    n = SOLVE_SIZE
    a = spread(n, 3, n / 4)
    b = (np.arange(n) % 7 - 3).astype(np.float32)
    if np.linalg.solve(a, b).dtype != np.float32:
        raise RuntimeError("numpy.linalg.solve did not stay in single precision")
    return lambda: np.linalg.solve(a, b)


CASES = {**{f"matmul/{n}": (lambda n=n: matmul(n)) for n in PRODUCT_SIZES}, f"solve/{SOLVE_SIZE}": solve}

if __name__ == "__main__":
    harness.main(CASES)
