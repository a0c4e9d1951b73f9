#!/usr/bin/python3
"""Peers of bench_time_domain.

generator/numpy  10 minutes of 48 kHz of a 1000 Hz unit sine plus standard normal noise in one
                 channel, made by NumPy in blocks of 48,000 samples (float32 results); compared
                 by its mean and spread, as the noise differs.
generator/sox    the same length from "sox -n -t f32 out synth 600 sine 1000 synth whitenoise
                 mix": one channel of sine and uniform noise (sox mixes them at half level, as it
                 keeps samples within full scale); compared by its length only.
crosscorr        scipy.signal.correlate(method='fft') of two 65,536-sample float32 blocks; the
                 benchmark keeps the lags from 0 down to -65,535, which are compared.

Run by the benchmark runner: /usr/bin/python3 bench/peers/time_domain.py CASE
"""
import atexit
import os
import shutil
import subprocess
import tempfile

import numpy as np
import scipy.signal

import harness

FS = 48000
SECONDS = 600
BLOCK = 48000
CORR = 65536


def numpy_generator():
    w = 2 * np.pi * 1000 / FS

    def run():
        rng = np.random.default_rng(1)
        blocks = []
        for b in range(FS * SECONDS // BLOCK):
            n = np.arange(b * BLOCK, (b + 1) * BLOCK, dtype=np.float64)
            blocks.append((np.sin(w * n) + rng.standard_normal(BLOCK)).astype(np.float32))
        return blocks

    return run, np.concatenate


def sox_generator():
    sox = shutil.which("sox")
    if not sox:
        raise RuntimeError("sox is not installed")
    folder = tempfile.mkdtemp(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    atexit.register(shutil.rmtree, folder, True)
    out = os.path.join(folder, "out.f32")
    cmd = [sox, "-n", "-r", str(FS), "-c", "1", "-t", "f32", out, "synth", str(SECONDS), "sine", "1000",
           "synth", "whitenoise", "mix"]
    return (lambda: subprocess.run(cmd, check=True)), (lambda _: np.fromfile(out, dtype="<f4"))


def spread(step):
    """-1 + 2 frac(i step), as the benchmark makes its blocks."""
    return (-1 + 2 * np.mod(np.arange(CORR, dtype=np.float64) * step, 1.0)).astype(np.float32)


def crosscorr():
    a, b = spread(0.6180339887498949), spread(0.7548776662466927)
    return (lambda: scipy.signal.correlate(a, b, method="fft")), (lambda r: r[:CORR][::-1])


CASES = {"generator/numpy": numpy_generator, "generator/sox": sox_generator, "crosscorr": crosscorr}

if __name__ == "__main__":
    harness.main(CASES)
