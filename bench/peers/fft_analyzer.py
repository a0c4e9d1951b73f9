#!/usr/bin/python3
"""Peer of bench_fft_analyzer: the averaged spectrum in SciPy.

welch/<n>   scipy.signal.welch of 10 minutes of 48 kHz float32 samples, n-point periodic Hann
            segments at 50 % overlap, mean removed per segment, scaling 'spectrum'; compared
            as peak amplitudes, sqrt(2 P), up to the last bin below the Nyquist frequency, as the
            analyzer gives them.

Run by the benchmark runner: /usr/bin/python3 bench/peers/fft_analyzer.py CASE
"""
import numpy as np
import scipy.signal

import harness

FS = 48000.0
SAMPLES = 10 * 60 * 48000


def test_signal(count):
    """The benchmark program's signal: a tone and a slow sweep."""
    i = np.arange(count, dtype=np.float64)
    return (np.sin(2 * np.pi * 1500 * i / FS) + 0.1 * np.sin(0.37 * i)).astype(np.float32)


def welch(n):
    x = test_signal(SAMPLES)
    call = lambda: scipy.signal.welch(x, fs=FS, window="hann", nperseg=n, noverlap=n // 2,
                                      detrend="constant", scaling="spectrum")
    return call, lambda result: np.sqrt(2 * result[1][:n // 2])


CASES = {f"welch/{n}": (lambda n=n: welch(n)) for n in (1024, 65536)}

if __name__ == "__main__":
    harness.main(CASES)
