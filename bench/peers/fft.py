#!/usr/bin/python3
"""NumPy peer of bench_fft: numpy.fft.rfft and numpy.fft.fft on the same float32 / complex64
signals at 1,024, 65,536 and 1,048,576 points. Prints "<name>/<n> <seconds per call>", the
median of several rounds, one line per row of bench_fft. Run with /usr/bin/python3 (Debian's
NumPy)."""
import statistics
import timeit

import numpy as np


def signal(count):
    i = np.arange(count, dtype=np.float64)
    return (np.sin(0.001 * i) + 0.5 * np.cos(0.37 * i)).astype(np.float32)


def median_seconds(fn, number):
    fn()  # warm: NumPy caches its twiddle factors per length
    return statistics.median(timeit.repeat(fn, number=number, repeat=7)) / number


def main():
    for n in (1024, 65536, 1048576):
        x = signal(n)
        z = signal(2 * n).view(np.complex64)
        number = 2000 if n <= 1024 else (50 if n <= 65536 else 5)
        print("numpy_rfft_float32/%d %.9g" % (n, median_seconds(lambda: np.fft.rfft(x), number)), flush=True)
        print("numpy_fft_complex64/%d %.9g" % (n, median_seconds(lambda: np.fft.fft(z), number)), flush=True)


if __name__ == "__main__":
    main()
