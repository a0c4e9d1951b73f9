#!/usr/bin/python3
"""Peer of bench_cross_frequency: the coherence of two channels in SciPy.

coherence/<n>   scipy.signal.coherence of two 10-minute channels of 48 kHz float32 samples,
                n-point periodic Hann segments at 50 % overlap, mean removed per segment;
                compared up to the last bin below the Nyquist frequency.

Run by the benchmark runner: /usr/bin/python3 bench/peers/cross_frequency.py CASE
"""
import numpy as np
import scipy.signal

import harness

FS = 48000.0
SAMPLES = 10 * 60 * 48000


def test_channels(count):
    """The benchmark program's channels: a tone with a slow sweep, and a scaled, delayed copy
    with a tone of its own."""
    i = np.arange(count, dtype=np.float64)
    x = np.sin(2 * np.pi * 1500 * i / FS) + 0.1 * np.sin(0.37 * i)
    y = 0.5 * np.roll(x, 3) + 0.2 * np.sin(2 * np.pi * 5000 * i / FS)
    return x.astype(np.float32), y.astype(np.float32)


def coherence(n):
    x, y = test_channels(SAMPLES)
    call = lambda: scipy.signal.coherence(x, y, fs=FS, window="hann", nperseg=n, noverlap=n // 2,
                                          detrend="constant")
    return call, lambda result: result[1][:n // 2]


CASES = {"coherence/1024": lambda: coherence(1024)}

if __name__ == "__main__":
    harness.main(CASES)
