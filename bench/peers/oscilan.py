#!/usr/bin/python3
"""Peers of bench_oscilan, on the benchmarks' hour: 48 kHz stereo 16-bit PCM, a slow ramp
(frame i: i mod 32768) on the left and its negative on the right (bench/HourWav.h), written by
the set-up into a scratch folder.

sox_info      `sox --i` on the hour: what the analyzer needs to know before it shows a file;
              compared as channels, rate and frames.
welch_hour    scipy.signal.welch of the hour's left channel (the samples' integer values, as the
              analyzer reads 16-bit files): 4096-point
              periodic Hann segments at 50 % overlap, zero-padded to 8192 points (the analyzer's
              zero padding of 2), mean removed per segment, scaling 'spectrum', the data read from
              the file inside the timed call. The segments are averaged in chunks of 4096, the
              chunks weighted by their segment counts (the same mean as one call over the hour,
              without the gigabytes of periodograms one call keeps); compared as the analyzer's
              power spectrum, squared peak amplitudes 2 P, up to the last bin below the Nyquist
              frequency.

Run by the benchmark runner: /usr/bin/python3 bench/peers/oscilan.py CASE
"""
import atexit
import os
import re
import shutil
import subprocess
import tempfile

import numpy as np
import scipy.signal

import harness

RATE = 48000
FRAMES = 3600 * RATE
NPERSEG = 4096
HOP = NPERSEG // 2
NFFT = 2 * NPERSEG
CHUNK = 4096  # segments per welch call


def hour_wav():
    folder = tempfile.mkdtemp(prefix="kalvo_peer_")
    atexit.register(shutil.rmtree, folder, True)
    path = os.path.join(folder, "hour.wav")
    data = FRAMES * 4
    header = (b"RIFF" + (36 + data).to_bytes(4, "little") + b"WAVEfmt " + (16).to_bytes(4, "little")
              + (1).to_bytes(2, "little") + (2).to_bytes(2, "little") + RATE.to_bytes(4, "little")
              + (RATE * 4).to_bytes(4, "little") + (4).to_bytes(2, "little") + (16).to_bytes(2, "little")
              + b"data" + data.to_bytes(4, "little"))
    with open(path, "wb") as f:
        f.write(header)
        block = 1 << 22
        for start in range(0, FRAMES, block):
            left = (np.arange(start, min(start + block, FRAMES), dtype=np.int64) & 0x7FFF).astype("<i2")
            f.write(np.stack([left, -left], axis=1).tobytes())
        f.flush()
        os.fsync(f.fileno())
    return path


def sox_info():
    path = hour_wav()

    def call():
        return subprocess.run(["sox", "--i", path], capture_output=True, text=True, check=True).stdout

    def form(text):
        channels = int(re.search(r"Channels\s*:\s*(\d+)", text).group(1))
        rate = int(re.search(r"Sample Rate\s*:\s*(\d+)", text).group(1))
        frames = int(re.search(r"=\s*(\d+)\s*samples", text).group(1))
        return np.array([channels, rate, frames], dtype=np.float64)

    return call, form


def welch_hour():
    path = hour_wav()

    def call():
        pcm = np.memmap(path, dtype="<i2", mode="r", offset=44, shape=(FRAMES, 2))
        segments = (FRAMES - NPERSEG) // HOP + 1
        total = np.zeros(NFFT // 2 + 1)
        for first in range(0, segments, CHUNK):
            count = min(CHUNK, segments - first)
            x = pcm[first * HOP:first * HOP + (count - 1) * HOP + NPERSEG, 0].astype(np.float32)
            _, p = scipy.signal.welch(x, fs=RATE, window="hann", nperseg=NPERSEG, noverlap=NPERSEG - HOP,
                                      nfft=NFFT, detrend="constant", scaling="spectrum")
            total += p * count
        return total / segments

    return call, lambda p: 2 * p[:NFFT // 2]


CASES = {"sox_info": sox_info, "welch_hour": welch_hour}

if __name__ == "__main__":
    harness.main(CASES)
