#!/usr/bin/python3
"""Peers of bench_time_domain.

"generator/numpy": 10 minutes of 48 kHz of a 1000 Hz unit sine plus standard normal noise, made
by NumPy in blocks of 48,000 samples (float32 results). "generator/sox": the same length from
`sox -n -t f32 /dev/null synth 600 sine 1000 whitenoise` (skipped when sox is missing).
"crosscorr/scipy": scipy.signal.correlate(method='fft') of two 65,536-sample float32 blocks.

Prints "<name> <seconds per call>", the best of a few calls. Run with Debian's interpreter:
/usr/bin/python3 bench/peers/time_domain.py
"""
import shutil
import subprocess
import timeit

import numpy as np
import scipy.signal

FS = 48000
SECONDS = 600
BLOCK = 48000


def best_seconds(fn, repeat=3):
    return min(timeit.repeat(fn, number=1, repeat=repeat))


def numpy_generator():
    rng = np.random.default_rng(1)
    w = 2 * np.pi * 1000 / FS
    for b in range(FS * SECONDS // BLOCK):
        n = np.arange(b * BLOCK, (b + 1) * BLOCK, dtype=np.float64)
        y = (np.sin(w * n) + rng.standard_normal(BLOCK)).astype(np.float32)
    return y


def main():
    print("generator/numpy %.6g" % best_seconds(numpy_generator, 2))
    sox = shutil.which("sox")
    if sox:
        cmd = [sox, "-n", "-t", "f32", "/dev/null", "synth", str(SECONDS), "sine", "1000", "whitenoise"]
        print("generator/sox %.6g" % best_seconds(lambda: subprocess.run(cmd, check=True), 2))
    rng = np.random.default_rng(2)
    a = rng.standard_normal(65536).astype(np.float32)
    b = rng.standard_normal(65536).astype(np.float32)
    print("crosscorr/scipy %.6g" % best_seconds(lambda: scipy.signal.correlate(a, b, method="fft"), 5))


if __name__ == "__main__":
    main()
