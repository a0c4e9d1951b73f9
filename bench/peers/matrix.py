#!/usr/bin/python3
"""Peer timings for bench_matrix: the same products and solve in NumPy float32.

Prints one line per case, "<case>/<size> <seconds per call>", the median of several timed runs.
Run with Debian's interpreter: /usr/bin/python3 bench/peers/matrix.py
"""
import statistics
import timeit

import numpy as np

PRODUCT_SIZES = (512, 2048)  # kept in step with the benchmark program
SOLVE_SIZE = 1000


def median_seconds(fn):
    timer = timeit.Timer(fn)
    number, _ = timer.autorange()
    return statistics.median(timer.repeat(repeat=5, number=number)) / number


def main():
    rng = np.random.default_rng(1)
    for n in PRODUCT_SIZES:
        a = rng.uniform(-1, 1, (n, n)).astype(np.float32)
        b = rng.uniform(-1, 1, (n, n)).astype(np.float32)
        out = np.empty((n, n), np.float32)
        print(f"matmul/{n} {median_seconds(lambda: np.matmul(a, b, out=out)):.9g}")

    n = SOLVE_SIZE
    a = rng.uniform(-1, 1, (n, n)).astype(np.float32) + np.float32(n / 4) * np.eye(n, dtype=np.float32)
    b = (np.arange(n) % 7 - 3).astype(np.float32)
    assert np.linalg.solve(a, b).dtype == np.float32  # the single-precision routine
    print(f"solve/{n} {median_seconds(lambda: np.linalg.solve(a, b)):.9g}")


if __name__ == "__main__":
    main()
