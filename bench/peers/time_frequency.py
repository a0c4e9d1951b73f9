#!/usr/bin/python3
"""Peer timings for bench_time_frequency: the spectrogram in SciPy.

spectrogram/1024        scipy.signal.spectrogram of 10 minutes of 48 kHz float32 samples,
                        1024-point periodic Hann segments at hop 512, mean removed per segment,
                        magnitudes scaled as a spectrum; the best of three timed runs.
spectrogram_cpu/1024    the process CPU time of the fastest of those runs, in seconds (the
                        same call on a busy machine, where wall times stretch).
spectrogram_bytes/1024  the peak of memory allocated during one such call (tracemalloc, run apart
                        from the timed runs), in bytes.

Prints one line per case, "<case> <value>".
"""
import time
import tracemalloc

import scipy.signal

from fft_analyzer import FS, SAMPLES, test_signal


def main():
    x = test_signal(SAMPLES)
    fn = lambda: scipy.signal.spectrogram(x, fs=FS, window="hann", nperseg=1024, noverlap=512,
                                          detrend="constant", scaling="spectrum", mode="magnitude")
    runs = []
    for _ in range(3):
        w0, c0 = time.perf_counter(), time.process_time()
        fn()
        runs.append((time.perf_counter() - w0, time.process_time() - c0))
    wall, cpu = min(runs)
    print("spectrogram/1024 %.9g" % wall, flush=True)
    print("spectrogram_cpu/1024 %.9g" % cpu, flush=True)
    tracemalloc.start()
    fn()
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    print("spectrogram_bytes/1024 %d" % peak, flush=True)


if __name__ == "__main__":
    main()
