#!/usr/bin/python3
"""Reference values of the two-channel and third-order analyzers, written to cross_frequency.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_cross_frequency.py

Case "welch" (two channels; the test rebuilds them from the same formulas in double precision,
rounded to single): 16384 samples at 48 kHz,
  u1[n] = ((1103515245 n + 12345) mod 2^31) / 2^31,  u2[n] = ((69069 n + 1) mod 2^32) / 2^32,
  x[n] = sin(2 pi 1500 n/fs) + (u1[n] - 0.5),
  y[n] = 0.5 x[n] + 0.3 x[n-1] (x[-1] = 0) + 0.4 (u2[n] - 0.5),
both rounded to single. 1024-point periodic Hann segments, 50 % overlap, mean removed per segment:
  coh   f 513   scipy.signal.coherence(x, y)
  hmag  f 513   |Pxy / Pxx| from scipy.signal.csd(x, y) and scipy.signal.welch(x)
  hdeg  f 513   the angle of Pxy / Pxx in degrees
  pxx   f 513   welch(x, scaling='spectrum') (power per bin, one-sided)

Case "bi" (the third-order analyzer): 8 blocks of 64 samples at 6400 Hz (bins of 100 Hz)
holding three cosines at bins 4, 7 and 11 with random phases; the phase of the bin-11 cosine is
the sum of the other two (quadratic coupling) plus a little noise:
  x      f 512  the blocks one after another
The spectrum of a block is X = rfft(x - mean(x))[:32] (no window, no scale). For the line of
frequency index i, at every k in i .. 31 - i (0 elsewhere), with means over the blocks:
  mod<i>  f 32  |mean(X[i] X[k] conj(X[i+k]))|^2 / mean(|X[i] X[k] X[i+k]|^2)
  def<i>  f 32  |mean(X[i] X[k] conj(X[i+k]))|^2 / (P[i] P[k] P[i+k]),  P = mean(|X|^2)
  bis<i>  f 32  |mean(X[i] X[k] conj(X[i+k]))|^(1/3)
for i = 4 and i = 9.
"""
import os

import numpy as np
from scipy import signal

from reference_cases import case_lines

FS = 48000.0
N = 16384
n = np.arange(N, dtype=np.int64)
u1 = ((1103515245 * n + 12345) % 2**31) / 2.0**31
u2 = ((69069 * n + 1) % 2**32) / 2.0**32
x64 = np.sin(2 * np.pi * 1500 * n / FS) + (u1 - 0.5)
x = x64.astype(np.float32)
xd = x.astype(np.float64)
xprev = np.concatenate(([0.0], xd[:-1]))
y = (0.5 * xd + 0.3 * xprev + 0.4 * (u2 - 0.5)).astype(np.float32)

seg = dict(fs=FS, window="hann", nperseg=1024, noverlap=512, detrend="constant")
_, coh = signal.coherence(x.astype(np.float64), y.astype(np.float64), **seg)
_, pxy = signal.csd(x.astype(np.float64), y.astype(np.float64), **seg)
_, pxx = signal.welch(x.astype(np.float64), **seg)
_, pxs = signal.welch(x.astype(np.float64), scaling="spectrum", **seg)
h = pxy / pxx
lines = case_lines("welch", {"coh": coh.astype(np.float32), "hmag": np.abs(h).astype(np.float32),
                             "hdeg": np.degrees(np.angle(h)).astype(np.float32),
                             "pxx": pxs.astype(np.float32)})

BLOCKS, LEN, BINS = 8, 64, 32
rng = np.random.default_rng(117)
t = np.arange(LEN)
blocks = []
for _ in range(BLOCKS):
    pa, pb = rng.uniform(-np.pi, np.pi, 2)
    blk = (np.cos(2 * np.pi * 4 * t / LEN + pa) + 0.8 * np.cos(2 * np.pi * 7 * t / LEN + pb)
           + 0.6 * np.cos(2 * np.pi * 11 * t / LEN + pa + pb) + 0.3 * rng.standard_normal(LEN))
    blocks.append(blk.astype(np.float32))
xb = np.concatenate(blocks)
spectra = [np.fft.rfft(b.astype(np.float64) - b.astype(np.float64).mean())[:BINS] for b in blocks]
power = np.mean([np.abs(s) ** 2 for s in spectra], axis=0)
fields = {"x": xb}
for i in (4, 9):
    mod = np.zeros(BINS)
    dft = np.zeros(BINS)
    bis = np.zeros(BINS)
    for k in range(i, BINS - i):
        prods = np.array([s[i] * s[k] * np.conj(s[i + k]) for s in spectra])
        m = prods.mean()
        mod[k] = abs(m) ** 2 / np.mean(np.abs(prods) ** 2)
        dft[k] = abs(m) ** 2 / (power[i] * power[k] * power[i + k])
        bis[k] = abs(m) ** (1 / 3)
    fields["mod%d" % i] = mod.astype(np.float32)
    fields["def%d" % i] = dft.astype(np.float32)
    fields["bis%d" % i] = bis.astype(np.float32)
lines += case_lines("bi", fields)

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "cross_frequency.txt"), "w") as f:
    f.write("# Written by make_cross_frequency.py\n")
    f.write("\n".join(lines) + "\n")
