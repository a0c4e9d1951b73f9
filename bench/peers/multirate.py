#!/usr/bin/python3
"""Peers of bench_multirate: 10 minutes of 48 kHz mono (float32, x[n] = sin(2 pi 1000 n / 48000)
+ 0.5 sin(2 pi 15000 n / 48000)) converted to 44.1 kHz and decimated by 8.

resample: scipy.signal.resample_poly(x, 147, 160) (its default Kaiser window, beta 5, about 55 dB
of stop-band attenuation). sox_low, sox_medium: "sox in.wav -t f32 out.f32 rate -l|-m 44100" on
the same samples as a 32-bit float WAV file, both files in a RAM-backed folder (/dev/shm) so that
the disk takes no part; sox holds samples as integers of full scale 1, so the file holds x / 2 (the
tones reach 1.5) and its output is doubled for the check (sox's low quality is its lowest with a proper stop band: 80 % bandwidth
and 100 dB rejection; medium 95 % and 100 dB). decimate: scipy.signal.decimate(x, 8,
ftype='fir') (a 161-tap Hamming-window FIR, about 53 dB).

Run by the benchmark runner: /usr/bin/python3 bench/peers/multirate.py CASE
"""
import atexit
import os
import shutil
import subprocess
import tempfile

import numpy as np
import scipy.signal

import harness

RATE = 48000
SAMPLES = 600 * RATE


def signal():
    n = np.arange(SAMPLES, dtype=np.float64)
    return (np.sin(2 * np.pi * 1000 * n / RATE) + 0.5 * np.sin(2 * np.pi * 15000 * n / RATE)).astype(np.float32)


def write_float_wav(path, x):
    """A mono 32-bit float WAV (format tag 3) holding x."""
    data = x.astype("<f4").tobytes()
    fmt = (b"fmt " + (16).to_bytes(4, "little") + (3).to_bytes(2, "little") + (1).to_bytes(2, "little")
           + RATE.to_bytes(4, "little") + (RATE * 4).to_bytes(4, "little") + (4).to_bytes(2, "little")
           + (32).to_bytes(2, "little"))
    body = b"WAVE" + fmt + b"data" + len(data).to_bytes(4, "little") + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + len(body).to_bytes(4, "little") + body)


def resample():
    x = signal()
    return lambda: scipy.signal.resample_poly(x, 147, 160)


def decimate():
    x = signal()
    return lambda: scipy.signal.decimate(x, 8, ftype="fir")


def sox(quality):
    def setup():
        sox_path = shutil.which("sox")
        if not sox_path:
            raise RuntimeError("sox is not installed")
        folder = tempfile.mkdtemp(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
        atexit.register(shutil.rmtree, folder, True)
        src, out = os.path.join(folder, "in.wav"), os.path.join(folder, "out.f32")
        write_float_wav(src, signal() / 2)
        cmd = [sox_path, src, "-t", "f32", out, "rate", quality, "44100"]
        call = lambda: subprocess.run(cmd, check=True)
        return call, lambda _: 2 * np.fromfile(out, dtype="<f4")
    return setup


CASES = {"resample": resample, "decimate": decimate, "sox_low": sox("-l"), "sox_medium": sox("-m")}

if __name__ == "__main__":
    harness.main(CASES)
