#!/usr/bin/python3
"""Reference of the batch rate conversion, written to batch_rate.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_batch_rate.py

"@ chirp" holds "x": 4801 samples (0.1 s at 48 kHz, an odd count) of a linear chirp from 100 Hz to
8 kHz at amplitude 0.5 that starts and stops abruptly, as float32; "half": scipy.signal.resample_poly
(x, 1, 2) and "r147_160": resample_poly(x, 147, 160) (48 kHz to 44.1 kHz), computed in double
precision from the float32 values and rounded to float32 once. Both use a Kaiser-window low-pass
of about 100 dB (beta 10) with its pass band past 8 kHz, 40 output periods to each side, so that
the references are the chirp itself at the output's sample times up to about 1e-5: output sample i
stands for input time i / output rate, and ceil(4801 * up / down) samples come out.
"""
import os

import numpy as np
import scipy.signal

from reference_cases import case_lines

fs, n = 48000.0, 4801
t = np.arange(n) / fs
T = (n - 1) / fs
x = (0.5 * np.sin(2 * np.pi * (100 * t + (8000 - 100) / (2 * T) * t * t))).astype(np.float32)


def resample(up, down, cutoff):
    half = 40 * max(up, down)
    h = scipy.signal.firwin(2 * half + 1, cutoff / max(up, down), window=("kaiser", 10.0))
    return scipy.signal.resample_poly(x.astype(np.float64), up, down, window=h).astype(np.float32)


half = resample(1, 2, 0.975)
r147 = resample(147, 160, 0.975)
lines = case_lines("chirp", {"x": x, "half": half, "r147_160": r147})
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "batch_rate.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
