#!/usr/bin/python3
"""Three-bin peak estimates of a tone between bins, written to frequency_peaks.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_frequency_peaks.py

The test signal, rebuilt by the test in double precision and rounded to single: 4096 samples of
  x[n] = sin(2 pi 100.3 n / 4096 + 0.4) + 0.01 sin(2 pi 611.7 n / 4096),
mean removed, windowed (case "hann": periodic Hann; case "rect": none) and transformed; with
A = |X| and k = 100 the bin of the peak, each field is the estimated position in bins:
  quadratic    k + (A[k+1] - A[k-1]) / (2 (2 A[k] - A[k-1] - A[k+1]))
  barycentric  k + (A[k+1] - A[k-1]) / (A[k-1] + A[k] + A[k+1])
  jain         A[k+1] < A[k-1]: (k - 1) + a/(a + 1), a = A[k]/A[k-1]; else k + a/(a + 1), a = A[k+1]/A[k]
  quinn1       Quinn's first estimator from a1 = Re(X[k-1]/X[k]), a2 = Re(X[k+1]/X[k])
  quinn2       Quinn's second estimator
"""
import os

import numpy as np

from reference_cases import case_lines

N = 4096
n = np.arange(N, dtype=np.float64)
x = (np.sin(2 * np.pi * 100.3 * n / N + 0.4) + 0.01 * np.sin(2 * np.pi * 611.7 * n / N)).astype(np.float32)
x = x.astype(np.float64) - x.astype(np.float64).mean()


def tau(v):
    r = np.sqrt(2.0 / 3.0)
    return 0.25 * np.log(3 * v * v + 6 * v + 1) - np.sqrt(6) / 24 * np.log((v + 1 - r) / (v + 1 + r))


lines = []
for name, w in (("hann", 0.5 - 0.5 * np.cos(2 * np.pi * n / N)), ("rect", np.ones(N))):
    X = np.fft.fft(x * w)
    A = np.abs(X)
    k = 100
    am, a0, ap = A[k - 1], A[k], A[k + 1]
    if ap < am:
        r = a0 / am
        jain = k - 1 + r / (r + 1)
    else:
        r = ap / a0
        jain = k + r / (r + 1)
    a1, a2 = (X[k - 1] / X[k]).real, (X[k + 1] / X[k]).real
    d1, d2 = a1 / (1 - a1), -a2 / (1 - a2)
    quinn1 = k + (d2 if d1 > 0 and d2 > 0 else d1)
    quinn2 = k + (d2 + d1) / 2 + tau(d2 * d2) - tau(d1 * d1)
    lines += case_lines(name, {
        "quadratic": np.float64(k + (ap - am) / (2 * (2 * a0 - am - ap))),
        "barycentric": np.float64(k + (ap - am) / (am + a0 + ap)),
        "jain": np.float64(jain), "quinn1": np.float64(quinn1), "quinn2": np.float64(quinn2)})

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "frequency_peaks.txt"), "w") as f:
    f.write("# Written by make_frequency_peaks.py\n")
    f.write("\n".join(lines) + "\n")
