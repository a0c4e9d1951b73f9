#!/usr/bin/python3
"""Reference values of the spectrogram, spectrum descriptor and band tests, written to
time_frequency.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_time_frequency.py

Case "chirp": a linear chirp from 0 to 20 kHz over N = 6144 samples at 48 kHz,
  x[n] = cos(2 pi (20000 / (2 T)) t^2), t = n / fs, T = N / fs (scipy.signal.chirp),
rebuilt by the test in double precision and rounded to single:
  frames i 1        number of 1024-point frames at hop 512
  mag    f 512*k    |scipy.signal.stft| (periodic Hann, 50 % overlap, mean removed per frame, no
                    boundary extension or padding) of bins 0..511, frame by frame
Case "descriptor": one descriptor record as bytes (the 32-bit size 72, then the record),
  packed by struct from the field values listed in the test.
Case "bands": a 64-bin spectrum a[i] = 1 + 0.5 sin(0.3 i) + 0.01 i at 10 Hz per bin and two
  enabled bands (trapezoids in Hz: 40 80 200 260, and 300 300 400 400), padding ratio 1:
  rms    f 2        the band RMS by the trapezoid rule: rising ramp 0, 1/u, ... over the u bins
                    of the rising edge, the constant bins unweighted, falling ramp 1, 1 - 1/v, ...
                    over the v bins of the falling edge; each part's sqrt(sum a^2)/sqrt(2), the
                    root of the sum of their squares
  stream i 141      the band stream (header record and two 47-byte records) of the bands
                    (enabled, t0, c0, c1, t1, rms, mode, use-type, k) = (1, 40, 80, 200, 260, 1.25,
                    0, 0, 0) and (0, 300, 300, 400, 400, 0.5, 3, 1, -2)
"""
import os
import struct

import numpy as np
from scipy import signal

from reference_cases import case_lines

FS = 48000.0
N = 6144
t = np.arange(N, dtype=np.float64) / FS
x = signal.chirp(t, f0=0.0, t1=N / FS, f1=20000.0, method="linear").astype(np.float32)
_, _, z = signal.stft(x, fs=FS, window="hann", nperseg=1024, noverlap=512, detrend="constant",
                      boundary=None, padded=False)
frames = z.shape[1]
mag = np.abs(z[:512, :]).T.astype(np.float32).ravel()
lines = case_lines("chirp", {"frames": np.array([frames]), "mag": mag})

# Method smBurg(2), Integration diffOnce(3), Logarithmic, 7 averages, avExponentInf(2),
# SamplingTime 0.5, SamplingFrequency 2048, AROrder 12, wtKaiser(9), ScaleFactor 1.5,
# spRMS(1), SidelobeAtt 97.5, PaddingRatio 2.
f32 = lambda v: float(np.float32(v))
record = struct.pack("<iBxxxBxxxBxxxiBxxxddiBxxxdBxxxdd", 72, 2, 3, 1, 7, 2, f32(0.5), f32(2048), 12, 9,
                     f32(1.5), 1, f32(97.5), f32(2))
assert len(record) == 76
lines += case_lines("descriptor", {"bytes": np.frombuffer(record, dtype=np.uint8).astype(np.int64)})

HZ = 10.0
i = np.arange(64)
a = (1 + 0.5 * np.sin(0.3 * i) + 0.01 * i).astype(np.float32).astype(np.float64)
bands = [(40, 80, 200, 260), (300, 300, 400, 400)]


def band_rms(b):
    t0, c0, c1, t1 = [int(np.clip(np.round(f / HZ), 0, 63)) for f in b]
    u, c, v = abs(c0 - t0), abs(c1 - c0), abs(t1 - c1)
    rise = a[t0:t0 + u] * (np.arange(u) / u if u else 1)
    flat = a[c0:c0 + c]
    fall = a[c1:c1 + v] * (1 - np.arange(v) / v if v else 1)
    parts = [np.sqrt(np.sum(p ** 2)) / np.sqrt(2) for p in (rise, flat, fall)]
    return np.sqrt(sum(p ** 2 for p in parts))


rms = np.array([band_rms(b) for b in bands], dtype=np.float32)
stream = struct.pack("<B5dBBi", 0, 0, 0, 0, 0, 2.0, 0, 0, 0)
for rec in [(1, 40, 80, 200, 260, 1.25, 0, 0, 0), (0, 300, 300, 400, 400, 0.5, 3, 1, -2)]:
    stream += struct.pack("<B5dBBi", *rec)
assert len(stream) == 3 * 47
lines += case_lines("bands", {"rms": rms, "stream": np.frombuffer(stream, dtype=np.uint8).astype(np.int64)})

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "time_frequency.txt"), "w") as f:
    f.write("# Written by make_time_frequency.py\n")
    f.write("\n".join(lines) + "\n")
