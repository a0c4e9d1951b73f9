#!/usr/bin/python3
"""Peer timings for bench_toeplitz_remez: the same designs and solves in SciPy.

Prints one line per case, "<case>/<size> <seconds per call>", the median of several timed runs.
"""
import statistics
import timeit

import numpy as np
import scipy.linalg
import scipy.signal

# Lowpass designs: taps, transition width (normalised to the sampling rate). Kept in step with
# the benchmark program.
REMEZ_CASES = ((31, 0.1), (127, 0.02), (511, 0.005))
PASS_EDGE = 0.2
GRID_DENSITY = 16
TOEPLITZ_ORDER = 1000


def median_seconds(fn):
    timer = timeit.Timer(fn)
    number, _ = timer.autorange()
    return statistics.median(timer.repeat(repeat=5, number=number)) / number


def main():
    for taps, width in REMEZ_CASES:
        bands = [0.0, PASS_EDGE, PASS_EDGE + width, 0.5]
        seconds = median_seconds(lambda: scipy.signal.remez(
            taps, bands, [1.0, 0.0], grid_density=GRID_DENSITY, maxiter=50, fs=1.0))
        print(f"remez/{taps} {seconds:.9g}")

    rng = np.random.default_rng(1)
    m = TOEPLITZ_ORDER
    # Off-diagonals decaying as 1/(1+k)^2 under a diagonal of 4: diagonally dominant, so every
    # leading system is well conditioned.
    decay = 1.0 / (1.0 + np.arange(m)) ** 2
    column = (rng.uniform(-1.0, 1.0, m) * decay).astype(np.float32)
    row = (rng.uniform(-1.0, 1.0, m) * decay).astype(np.float32)
    column[0] = row[0] = 4.0
    rhs = rng.uniform(-1.0, 1.0, m).astype(np.float32)
    seconds = median_seconds(lambda: scipy.linalg.solve_toeplitz((column, row), rhs))
    print(f"toeplitz/{m} {seconds:.9g}")


if __name__ == "__main__":
    main()
