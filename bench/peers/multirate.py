#!/usr/bin/python3
"""Peers of bench_multirate: 10 minutes of 48 kHz mono (float32, x[n] = sin(2 pi 1000 n / 48000)
+ 0.5 sin(2 pi 15000 n / 48000)) converted to 44.1 kHz and decimated by 8.

resample: scipy.signal.resample_poly(x, 147, 160) (its default Kaiser window, beta 5, about 55 dB
of stop-band attenuation). sox_low, sox_medium: "sox in.wav -t f32 /dev/null rate -l|-m 44100"
on the same samples as a 32-bit float WAV file (sox's low quality is its lowest with a proper
stop band: 80 % bandwidth and 100 dB rejection; medium 95 % and 100 dB), file reading included.
decimate: scipy.signal.decimate(x, 8, ftype='fir') (a 161-tap Hamming-window FIR, about 53 dB).

Prints "<name> <seconds per call>", the best of a few calls. Run with Debian's interpreter:
/usr/bin/python3 bench/peers/multirate.py
"""
import os
import shutil
import subprocess
import tempfile
import time
import timeit

import numpy as np
import scipy.signal

RATE = 48000
SAMPLES = 600 * RATE


def signal():
    n = np.arange(SAMPLES, dtype=np.float64)
    return (np.sin(2 * np.pi * 1000 * n / RATE) + 0.5 * np.sin(2 * np.pi * 15000 * n / RATE)).astype(np.float32)


def best_seconds(fn, repeat=3):
    return min(timeit.repeat(fn, number=1, repeat=repeat))


def write_float_wav(path, x):
    """A mono 32-bit float WAV (format tag 3) holding x."""
    data = x.astype("<f4").tobytes()
    fmt = (b"fmt " + (16).to_bytes(4, "little") + (3).to_bytes(2, "little") + (1).to_bytes(2, "little")
           + RATE.to_bytes(4, "little") + (RATE * 4).to_bytes(4, "little") + (4).to_bytes(2, "little")
           + (32).to_bytes(2, "little"))
    body = b"WAVE" + fmt + b"data" + len(data).to_bytes(4, "little") + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + len(body).to_bytes(4, "little") + body)


def sox_seconds(path, quality, repeat=3):
    best = float("inf")
    for _ in range(repeat):
        t = time.perf_counter()
        subprocess.run(["sox", path, "-t", "f32", "/dev/null", "rate", quality, "44100"], check=True)
        best = min(best, time.perf_counter() - t)
    return best


def main():
    x = signal()
    print(f"resample {best_seconds(lambda: scipy.signal.resample_poly(x, 147, 160), 2):.9g}", flush=True)
    print(f"decimate {best_seconds(lambda: scipy.signal.decimate(x, 8, ftype='fir'), 2):.9g}", flush=True)
    if shutil.which("sox"):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "in.wav")
            write_float_wav(path, x)
            print(f"sox_low {sox_seconds(path, '-l'):.9g}", flush=True)
            print(f"sox_medium {sox_seconds(path, '-m'):.9g}", flush=True)


if __name__ == "__main__":
    main()
