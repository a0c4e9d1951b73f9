#!/usr/bin/python3
"""Statistics of a known signal as the time-domain form shows them, written to time_form_stats.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_time_form_stats.py

"x" is 300 float32 samples of 0.25 + sin(2 pi 50 t) + 0.3 sin(2 pi 120 t) + 0.1 N(0,1) at 1 kHz.
The statistics are computed in double precision: mean, standard deviation with divisor n - 1,
minimum, maximum, root mean square, peak (largest distance of an extreme from the mean), crest
(peak / standard deviation), and the sample skewness and excess kurtosis with their small-sample
corrections (scipy.stats.skew and kurtosis with bias=False).
"""
import os

import numpy as np
import scipy.stats

from reference_cases import case_lines

rng = np.random.default_rng(4620261217)
fs = 1000.0
t = np.arange(300) / fs
x = (0.25 + np.sin(2 * np.pi * 50 * t) + 0.3 * np.sin(2 * np.pi * 120 * t)
     + 0.1 * rng.standard_normal(t.size)).astype(np.float32)
xd = x.astype(np.float64)
mean = xd.mean()
std = xd.std(ddof=1)
mn, mx = xd.min(), xd.max()
peak = max(abs(mx - mean), abs(mean - mn))
stats = {
    "x": x,
    "mean": mean,
    "stddev": std,
    "min": mn,
    "max": mx,
    "rms": np.sqrt(np.mean(xd * xd)),
    "peak": peak,
    "crest": peak / std,
    "skewness": scipy.stats.skew(xd, bias=False),
    "kurtosis": scipy.stats.kurtosis(xd, fisher=True, bias=False),
}
out = case_lines("signal", stats)
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "time_form_stats.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
