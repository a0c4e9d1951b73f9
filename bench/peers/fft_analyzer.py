#!/usr/bin/python3
"""Peer timings for bench_spectrum: the averaged spectrum in SciPy.

welch/<n>   scipy.signal.welch of 10 minutes of 48 kHz float32 samples, n-point periodic Hann
            segments at 50 % overlap, mean removed per segment, scaling 'spectrum'.

Prints one line per case, "<case>/<n> <seconds per call>", the best of three timed runs.
"""
import timeit

import numpy as np
import scipy.signal

FS = 48000.0
SAMPLES = 10 * 60 * 48000


def test_signal(count):
    """The benchmark program's signal: a tone and a slow sweep."""
    i = np.arange(count, dtype=np.float64)
    return (np.sin(2 * np.pi * 1500 * i / FS) + 0.1 * np.sin(0.37 * i)).astype(np.float32)


def main():
    x = test_signal(SAMPLES)
    for n in (1024, 65536):
        fn = lambda: scipy.signal.welch(x, fs=FS, window="hann", nperseg=n, noverlap=n // 2,
                                        detrend="constant", scaling="spectrum")
        t = min(timeit.repeat(fn, repeat=3, number=1))
        print("welch/%d %.9g" % (n, t), flush=True)


if __name__ == "__main__":
    main()
