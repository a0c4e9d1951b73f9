#!/usr/bin/python3
"""Reference values of spectrum averaging, written to frequency_averaging.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_frequency_averaging.py

Four known spectra (amplitude and phase, 8 bins) are averaged by each mode after a model in
double precision. Case "input" holds the spectra:
  amplt<i>, phase<i>  f 8   spectrum i = 0..3
Each case "<mode>" holds, after every update j = 0..3, the averaged spectrum:
  amplt<j>, phase<j>  f 8
  params              d 2  Averages (hold time), ExpDecay
Case "stddev/recursive" and "stddev/block" hold the mean, the standard deviation (ddof 1) and
the limits mean -+ z std of all four spectra, z = norm.ppf(0.995):
  mean_a, mean_p, std_a, std_p, upper_a, lower_a, upper_p, lower_p  f 8
  z  d 1
Case "confidence" holds intervals as set, as stored (clamped to 1..99.99999) and their limit
factors |norm.ppf((1 - stored/100)/2)|:
  set, stored  f 3
  z            d 3
"""
import os

import numpy as np
from scipy.stats import norm

from reference_cases import case_lines

F32 = np.float32
rng = np.random.default_rng(119)
N = 8
amplt = [rng.uniform(0.1, 2.0, N).astype(F32) for _ in range(4)]
phase = [rng.uniform(-180, 180, N).astype(F32) for _ in range(4)]
# A peak in bin 3 that vanishes after the first spectrum, and a rising bin 5.
amplt[0][3] = 10
for i in range(4):
    amplt[i][5] = 1 + i


def running_mean(k_of):
    """Average := copy of the first; then (average*(k-1) + new)/k with k = k_of(n)."""
    out = []
    m = None
    for n in range(4):
        a = np.stack([amplt[n], phase[n]]).astype(np.float64)
        if m is None:
            m = a.copy()
        else:
            k = k_of(n)
            m = (m * (k - 1) + a) / k
        out.append(m.copy())
    return out


def peak_hold(hold):
    """Per bin: while the counter is at most hold and the held value is not below the new one,
    count; otherwise take the new value and restart the counter."""
    held = np.zeros((2, N))
    cnt = np.zeros((2, N))
    out = []
    for n in range(4):
        a = np.stack([amplt[n], phase[n]]).astype(np.float64)
        keep = (cnt <= hold) & ~(held < a)
        cnt = np.where(keep, cnt + 1, 0)
        held = np.where(keep, held, a)
        out.append(held.copy())
    return out


def peak_decay(exp_decay):
    held = np.zeros((2, N))
    out = []
    for n in range(4):
        a = np.stack([amplt[n], phase[n]]).astype(np.float64)
        held = np.where(held >= a, held * (1 - 1 / exp_decay), a)
        out.append(held.copy())
    return out


modes = {
    "avLinearInf": (running_mean(lambda n: n + 1), 30, 5),
    "avLinear": (running_mean(lambda n: n + 1), 30, 5),
    "avExponentInf": (running_mean(lambda n: 3), 30, 3),
    "avPeakHold": (peak_hold(1), 1, 5),
    "avPeakHoldInf": (peak_hold(2), 2, 5),
    "avPeakAndDecay": (peak_decay(4), 30, 4),
}

lines = []
lines += case_lines("input", {**{"amplt%d" % i: amplt[i] for i in range(4)},
                              **{"phase%d" % i: phase[i] for i in range(4)}})
for name, (steps, averages, decay) in modes.items():
    fields = {"params": np.array([averages, decay], dtype=np.float64)}
    for j, m in enumerate(steps):
        fields["amplt%d" % j] = m[0].astype(F32)
        fields["phase%d" % j] = m[1].astype(F32)
    lines += case_lines(name, fields)

z = norm.ppf(0.995)
A = np.stack(amplt).astype(np.float64)
P = np.stack(phase).astype(np.float64)
mean_a, mean_p = A.mean(0), P.mean(0)
std_a, std_p = A.std(0, ddof=1), P.std(0, ddof=1)
for name in ("stddev/recursive", "stddev/block"):
    lines += case_lines(name, {
        "mean_a": mean_a.astype(F32), "mean_p": mean_p.astype(F32),
        "std_a": std_a.astype(F32), "std_p": std_p.astype(F32),
        "upper_a": (mean_a + z * std_a).astype(F32), "lower_a": (mean_a - z * std_a).astype(F32),
        "upper_p": (mean_p + z * std_p).astype(F32), "lower_p": (mean_p - z * std_p).astype(F32),
        "z": np.array([z], dtype=np.float64),
    })

ci_set = np.array([150, 0.5, 95], dtype=F32)
ci_stored = np.clip(ci_set, F32(1), F32(99.99999))
lines += case_lines("confidence", {"set": ci_set, "stored": ci_stored,
                                   "z": np.abs(norm.ppf((1 - ci_stored.astype(np.float64) / 100) / 2))})

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "frequency_averaging.txt"), "w") as f:
    f.write("# Written by make_frequency_averaging.py\n")
    f.write("\n".join(lines) + "\n")
