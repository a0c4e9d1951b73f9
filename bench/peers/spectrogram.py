#!/usr/bin/python3
"""Peer timings for bench_spectrogram: the spectrogram in SciPy.

spectrogram/1024        scipy.signal.spectrogram of 10 minutes of 48 kHz float32 samples,
                        1024-point periodic Hann segments at hop 512, mean removed per segment,
                        magnitudes scaled as a spectrum; the best of three timed runs.
spectrogram_bytes/1024  the peak of memory allocated during one such call (tracemalloc, run apart
                        from the timed runs), in bytes.

Prints one line per case, "<case> <value>".
"""
import timeit
import tracemalloc

import scipy.signal

from fft_analyzer import FS, SAMPLES, test_signal


def main():
    x = test_signal(SAMPLES)
    fn = lambda: scipy.signal.spectrogram(x, fs=FS, window="hann", nperseg=1024, noverlap=512,
                                          detrend="constant", scaling="spectrum", mode="magnitude")
    t = min(timeit.repeat(fn, repeat=3, number=1))
    print("spectrogram/1024 %.9g" % t, flush=True)
    tracemalloc.start()
    fn()
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    print("spectrogram_bytes/1024 %d" % peak, flush=True)


if __name__ == "__main__":
    main()
