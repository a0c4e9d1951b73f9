#!/usr/bin/python3
"""Reference response of the filter the cross-spectrum charts are tried on: a second-order
Butterworth low-pass at 1500 Hz for 8000 Hz sampling. The first line holds its coefficients
b0 b1 b2 a0 a1 a2 (the tests filter noise with them through sox's biquad); then, at every 125 Hz
from 125 to 3875 Hz, the frequency, |H| and the phase of H in degrees, from scipy.signal.freqz.

Run: /usr/bin/python3 tests/data/make_cross_iir.py > tests/data/cross_iir.txt
"""
import numpy as np
from scipy import signal

fs = 8000.0
b, a = signal.butter(2, 1500.0, fs=fs)
freqs = np.arange(125.0, 4000.0, 125.0)
_, h = signal.freqz(b, a, worN=freqs, fs=fs)
print(" ".join("%.17g" % v for v in list(b) + list(a)))
for f, z in zip(freqs, h):
    print("%g %.12g %.12g" % (f, abs(z), np.degrees(np.angle(z))))
