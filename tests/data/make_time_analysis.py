#!/usr/bin/python3
"""Reference outputs of the time-domain analyzer, written to time_analysis.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_time_analysis.py

"@ input" holds two float32 blocks "x" and "y" of 64 samples. The other cases hold "y" computed
in double precision from them:
- "autocorr <type>": numpy.correlate(x, x, 'full') at lags 0..11, divided by N (biased) or by
  N - k (unbiased) or not at all (normal);
- "crosscorr": numpy.correlate(y, x, 'full') at lags 5..12 (sum y[n + lag]·x[n]);
- "dct" and "idct": scipy.fft.dct and scipy.fft.idct of x, type 2, norm 'ortho';
- "hann": x times scipy.signal.windows.hann(64, sym=False), times the scale 2.5;
- "rotated": x rotated right by 3 places (numpy.roll), unwindowed.
"""
import os

import numpy as np
import scipy.fft
import scipy.signal

from reference_cases import case_lines

rng = np.random.default_rng(20261217)
N = 64
x = rng.standard_normal(N).astype(np.float32)
y = rng.standard_normal(N).astype(np.float32)
xd, yd = x.astype(np.float64), y.astype(np.float64)
out = case_lines("input", {"x": x, "y": y})

LAGS = 12
full = np.correlate(xd, xd, "full")[N - 1:N - 1 + LAGS]
k = np.arange(LAGS)
out += case_lines("autocorr normal", {"y": full.astype(np.float32)})
out += case_lines("autocorr biased", {"y": (full / N).astype(np.float32)})
out += case_lines("autocorr unbiased", {"y": (full / (N - k)).astype(np.float32)})

cross = np.correlate(yd, xd, "full")
out += case_lines("crosscorr", {"y": cross[N - 1 + 5:N - 1 + 13].astype(np.float32)})

out += case_lines("dct", {"y": scipy.fft.dct(xd, type=2, norm="ortho").astype(np.float32)})
out += case_lines("idct", {"y": scipy.fft.idct(xd, type=2, norm="ortho").astype(np.float32)})
out += case_lines("hann", {"y": (2.5 * xd * scipy.signal.windows.hann(N, sym=False)).astype(np.float32)})
out += case_lines("rotated", {"y": np.roll(xd, 3).astype(np.float32)})

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "time_analysis.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
