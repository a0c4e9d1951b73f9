#!/usr/bin/python3
"""Peer of bench_signal_read: sox decoding an IMA ADPCM WAV file to 32-bit float in a RAM-backed
folder. The file is made with the same sox commands as the benchmark's own copy: 60 s of a 1 kHz
tone at 48 kHz, mono. Compared, as the benchmark's digest, by the sum of the samples and the first
block of 4,096, in 16-bit sample values.

Run by the benchmark runner: /usr/bin/python3 bench/peers/signal_read.py CASE
"""
import atexit
import os
import shutil
import subprocess
import tempfile

import numpy as np

import harness

BLOCK = 4096


def ima_sox():
    sox = shutil.which("sox")
    if not sox:
        raise RuntimeError("sox is not installed")
    folder = tempfile.mkdtemp(dir="/dev/shm" if os.path.isdir("/dev/shm") else None)
    atexit.register(shutil.rmtree, folder, True)
    src, ima, out = (os.path.join(folder, name) for name in ("tone.wav", "ima.wav", "out.f32"))
    subprocess.run([sox, "-n", "-r", "48000", "-c", "1", "-b", "16", src, "synth", "60", "sine", "1000",
                    "gain", "-6"], check=True)
    subprocess.run([sox, src, "-e", "ima-adpcm", ima], check=True)
    cmd = [sox, ima, "-t", "f32", out]

    def digest(_):
        x = np.fromfile(out, dtype="<f4").astype(np.float64) * 32768
        return np.concatenate([[x.sum()], x[:BLOCK]])

    return (lambda: subprocess.run(cmd, check=True)), digest


CASES = {"ima_sox": ima_sox}

if __name__ == "__main__":
    harness.main(CASES)
