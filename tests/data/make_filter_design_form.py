#!/usr/bin/python3
"""Amplitude responses of reference filter designs, written to filter_design_form.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_filter_design_form.py

The filter design form draws the amplitude response of the designed filter in dB at the
frequencies k*fs/n, k = 0 .. n/2, n = 2048 (what it computes for these lengths). Each case
"@ <name>" holds the design's parameters and scipy's response on that grid:
  fs     the design sampling frequency (Hz)
  taps   FIR length or IIR order
  step   the grid is kept at every step-th frequency (k = 0, step, 2*step, ...)
  db     20*log10|H| at those frequencies, in single precision

  remez_lowpass   equiripple, pass 0..100 Hz (0.1 dB), stop 150..500 Hz (40 dB); weights
                  max(dev)/dev with dev the linear deviations of the bands
  kaiser_highpass window design, Kaiser beta 5, cut at the middle of 150..200 Hz, no scaling
  butter_lowpass  Butterworth order 4, cutoff 100 Hz (the end of the pass band)
"""
import os

import numpy as np
from scipy import signal

from reference_cases import case_lines

FS = 1000.0
N = 2048
STEP = 4


def response_db(b, a=1.0):
    _, h = signal.freqz(b, a, worN=N, whole=True)
    return (20 * np.log10(np.abs(h[: N // 2 + 1])))[::STEP].astype(np.float32)


def main():
    lines = ["# made by make_filter_design_form.py"]
    pass_dev = (1 - 10 ** (-0.1 / 20)) / 2
    stop_dev = 10 ** (-40 / 20)
    devs = np.array([pass_dev, stop_dev])
    weights = devs.max() / devs
    h = signal.remez(41, [0, 100, 150, 500], [1, 0], weight=weights, fs=FS, grid_density=16)
    lines += case_lines("remez_lowpass", {"fs": np.float64(FS), "taps": np.int64(41), "step": np.int64(STEP), "db": response_db(h)})

    h = signal.firwin(51, 175.0, window=("kaiser", 5.0), pass_zero=False, scale=False, fs=FS)
    lines += case_lines("kaiser_highpass", {"fs": np.float64(FS), "taps": np.int64(51), "step": np.int64(STEP), "db": response_db(h)})

    b, a = signal.butter(4, 100.0 / (FS / 2))
    lines += case_lines("butter_lowpass", {"fs": np.float64(FS), "taps": np.int64(4), "step": np.int64(STEP), "db": response_db(b, a)})

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "filter_design_form.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
