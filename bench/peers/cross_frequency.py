#!/usr/bin/python3
"""Peer timings for bench_cross_frequency: the coherence of two channels in SciPy.

coherence/<n>   scipy.signal.coherence of two 10-minute channels of 48 kHz float32 samples,
                n-point periodic Hann segments at 50 % overlap, mean removed per segment.

Prints one line per case, "<case>/<n> <seconds per call>", the best of three timed runs.
"""
import timeit

import numpy as np
import scipy.signal

FS = 48000.0
SAMPLES = 10 * 60 * 48000


def test_channels(count):
    """The benchmark program's channels: a tone with a slow sweep, and a scaled, delayed copy
    with a tone of its own."""
    i = np.arange(count, dtype=np.float64)
    x = np.sin(2 * np.pi * 1500 * i / FS) + 0.1 * np.sin(0.37 * i)
    y = 0.5 * np.roll(x, 3) + 0.2 * np.sin(2 * np.pi * 5000 * i / FS)
    return x.astype(np.float32), y.astype(np.float32)


def main():
    x, y = test_channels(SAMPLES)
    n = 1024
    fn = lambda: scipy.signal.coherence(x, y, fs=FS, window="hann", nperseg=n, noverlap=n // 2,
                                        detrend="constant")
    t = min(timeit.repeat(fn, repeat=3, number=1))
    print("coherence/%d %.9g" % (n, t), flush=True)


if __name__ == "__main__":
    main()
