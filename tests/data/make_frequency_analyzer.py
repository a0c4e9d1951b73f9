#!/usr/bin/python3
"""Reference spectra of the spectrum analyzer, written to frequency_analyzer.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_frequency_analyzer.py

The test signal is rebuilt by the test from the same formula (double precision, rounded to
single): one second at 48 kHz of
  x[n] = sin(2 pi 1500 n/fs) + 0.25 sin(2 pi 7012.5 n/fs + 0.3) + 0.1 (u[n] - 0.5),
u[n] = ((1103515245 n + 12345) mod 2^31) / 2^31.
Case "welch" (1024-point periodic Hann segments, 50 % overlap, mean removed per segment,
power per bin):
  pxx  f 513   scipy.signal.welch(..., scaling='spectrum')
Case "stft" (the same segments, no boundary extension or padding):
  block i 1      the segment index
  mag   f 513    |scipy.signal.stft(...)| of that segment
"""
import os

import numpy as np
from scipy import signal

from reference_cases import case_lines

FS = 48000.0
N = 48000
n = np.arange(N, dtype=np.float64)
u = ((1103515245 * n.astype(np.int64) + 12345) % 2**31) / 2.0**31
x = (np.sin(2 * np.pi * 1500 * n / FS) + 0.25 * np.sin(2 * np.pi * 7012.5 * n / FS + 0.3)
     + 0.1 * (u - 0.5)).astype(np.float32)

_, pxx = signal.welch(x, fs=FS, window="hann", nperseg=1024, noverlap=512, detrend="constant",
                      scaling="spectrum")
BLOCK = 3
_, _, z = signal.stft(x, fs=FS, window="hann", nperseg=1024, noverlap=512, detrend="constant",
                      boundary=None, padded=False)

lines = case_lines("welch", {"pxx": pxx.astype(np.float32)})
lines += case_lines("stft", {"block": np.array([BLOCK]), "mag": np.abs(z[:, BLOCK]).astype(np.float32)})

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "frequency_analyzer.txt"), "w") as f:
    f.write("# Written by make_frequency_analyzer.py\n")
    f.write("\n".join(lines) + "\n")
