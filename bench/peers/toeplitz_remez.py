#!/usr/bin/python3
"""Peers of bench_toeplitz_remez: the same designs and solves in SciPy.

remez/<taps>    scipy.signal.remez lowpass designs, as the benchmark's table.
toeplitz32/<m>  scipy.linalg.solve_toeplitz given float32 values (it converts them and solves in
                double), toeplitz64/<m> given the same values as float64.

Run by the benchmark runner: /usr/bin/python3 bench/peers/toeplitz_remez.py CASE
"""
import numpy as np
import scipy.linalg
import scipy.signal

import harness

# Lowpass designs: taps, transition width (normalised to the sampling rate). Kept in step with
# the benchmark program.
REMEZ_CASES = ((31, 0.1), (127, 0.02), (511, 0.005))
PASS_EDGE = 0.2
GRID_DENSITY = 16
TOEPLITZ_ORDER = 1000


def remez(taps, width):
    bands = [0.0, PASS_EDGE, PASS_EDGE + width, 0.5]
    return lambda: scipy.signal.remez(taps, bands, [1.0, 0.0], grid_density=GRID_DENSITY, maxiter=50, fs=1.0)


def toeplitz(dtype):
    def setup():
        m = TOEPLITZ_ORDER
        k = np.arange(m, dtype=np.float64)
        u = lambda i, step: -1 + 2 * np.mod(i * step, 1.0)
        column = np.empty(m, np.float32)
        row = (u(k, 0.6180339887498949) / (1 + k) ** 2).astype(np.float32)  # T[0][k]
        column[1:] = (u(k[1:], 0.7548776662466927) / (1 + k[1:]) ** 2).astype(np.float32)  # T[k][0]
        column[0] = row[0] = 4.0
        rhs = u(k, 0.5698402909980532).astype(np.float32)
        column, row, rhs = (v.astype(dtype) for v in (column, row, rhs))
        return lambda: scipy.linalg.solve_toeplitz((column, row), rhs)
    return setup


CASES = {
    **{f"remez/{taps}": (lambda taps=taps, width=width: remez(taps, width)) for taps, width in REMEZ_CASES},
    f"toeplitz32/{TOEPLITZ_ORDER}": toeplitz(np.float32),
    f"toeplitz64/{TOEPLITZ_ORDER}": toeplitz(np.float64),
}

if __name__ == "__main__":
    harness.main(CASES)
