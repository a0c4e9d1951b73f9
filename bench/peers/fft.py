#!/usr/bin/python3
"""Peers of bench_fft on the same signals: scipy.fft.rfft and scipy.fft.fft, which take float32
and complex64 and compute in single precision, and numpy.fft.rfft and numpy.fft.fft for
information (NumPy computes in double and allocates its result on every call). Cases
"<library>_<kind>/<n>" for n = 1,024, 65,536 and 1,048,576.

Run by the benchmark runner: /usr/bin/python3 bench/peers/fft.py CASE
"""
import numpy as np
import scipy.fft

import harness


def signal(count):
    i = np.arange(count, dtype=np.float64)
    return (np.sin(0.001 * i) + 0.5 * np.cos(0.37 * i)).astype(np.float32)


def rfft(module, n):
    x = signal(n)
    return lambda: module.rfft(x)


def fft(module, n):
    z = signal(2 * n).view(np.complex64)
    return lambda: module.fft(z)


CASES = {}
for n in (1024, 65536, 1048576):
    for name, module in (("scipy", scipy.fft), ("numpy", np.fft)):
        CASES[f"{name}_rfft/{n}"] = lambda module=module, n=n: rfft(module, n)
        CASES[f"{name}_fft/{n}"] = lambda module=module, n=n: fft(module, n)

if __name__ == "__main__":
    harness.main(CASES)
