#!/usr/bin/python3
"""Reference of the batch FIR filtering, written to batch_fir.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_batch_fir.py

"@ fir" holds "taps" (float32, a 63-tap low-pass by scipy.signal.firwin with cut-off 0.2 of the
Nyquist frequency), the two channels "x0", "x1" (float32 noise, 1000 samples each) and "y0",
"y1": scipy.signal.lfilter(taps, 1, x) in double precision from the float32 values, rounded to
float32 once.
"""
import os

import numpy as np
import scipy.signal

from reference_cases import case_lines

rng = np.random.default_rng(53)
taps = scipy.signal.firwin(63, 0.2).astype(np.float32)
x0 = rng.standard_normal(1000).astype(np.float32)
x1 = (0.5 * rng.standard_normal(1000) + np.sin(np.arange(1000) * 0.05)).astype(np.float32)
y0 = scipy.signal.lfilter(taps.astype(np.float64), 1, x0.astype(np.float64)).astype(np.float32)
y1 = scipy.signal.lfilter(taps.astype(np.float64), 1, x1.astype(np.float64)).astype(np.float32)

lines = case_lines("fir", {"taps": taps, "x0": x0, "x1": x1, "y0": y0, "y1": y1})
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "batch_fir.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
