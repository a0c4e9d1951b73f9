#!/usr/bin/python3
"""Peer timings for bench_routines: the same work in SciPy and NumPy.

czt/65536      scipy.signal.czt of 65,536 real samples to 4,096 points (a zoom of 900..1100 Hz at
               8 kHz), the transform built on each call as the function does.
burg/65536     Burg's AR recursion of order 32 on 65,536 samples, vectorised per stage in NumPy
               (the same recursion as the routine).

Run by the benchmark runner: /usr/bin/python3 bench/peers/routines.py CASE
"""

import numpy as np
import scipy.signal

import harness

CZT_SAMPLES, CZT_POINTS, FS, F0, F1 = 65536, 4096, 8000.0, 900.0, 1100.0
BURG_SAMPLES, BURG_ORDER = 65536, 32


def test_signal(count):
    """The benchmark program's signal: two tones and a slow sweep."""
    i = np.arange(count, dtype=np.float64)
    return (np.sin(2 * np.pi * 1000.3 * i / FS) + 0.5 * np.cos(0.37 * i) + 0.1 * np.sin(0.001 * i * i / count)).astype(np.float32)


def burg(x, p):
    n = len(x)
    f = x.astype(np.float64)
    b = f.copy()
    a = np.zeros(p + 1)
    a[0] = 1
    e = np.dot(f, f) / n
    k = np.zeros(p)
    for i in range(p):
        fp, bp = f[1:], b[:-1]
        ki = -2 * np.dot(bp, fp) / (np.dot(fp, fp) + np.dot(bp, bp))
        f, b = fp + ki * bp, bp + ki * fp
        a[1:i + 2] = a[1:i + 2] + ki * a[i::-1]
        e *= 1 - ki * ki
        k[i] = ki
    return a, e, k


def czt():
    x = test_signal(CZT_SAMPLES)
    w = np.exp(-2j * np.pi * (F1 - F0) / (CZT_POINTS * FS))
    a = np.exp(2j * np.pi * F0 / FS)
    return lambda: scipy.signal.czt(x, CZT_POINTS, w, a)


def burg_case():
    x = test_signal(BURG_SAMPLES)
    return (lambda: burg(x, BURG_ORDER)), (lambda result: result[0])


CASES = {f"czt/{CZT_SAMPLES}": czt, f"burg/{BURG_SAMPLES}": burg_case}

if __name__ == "__main__":
    harness.main(CASES)
