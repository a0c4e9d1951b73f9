"""Peer of bench_signal_read: sox decoding an IMA ADPCM WAV file to 32-bit float.

Prints "<name> <seconds per call>" lines. The file is made with the same sox command as the
benchmark's own copy: 60 s of a 1 kHz tone at 48 kHz, mono.
"""
import os
import subprocess
import tempfile
import time

with tempfile.TemporaryDirectory() as d:
    src = os.path.join(d, "tone.wav")
    ima = os.path.join(d, "ima.wav")
    subprocess.run(["sox", "-n", "-r", "48000", "-c", "1", "-b", "16", src, "synth", "60", "sine", "1000",
                    "gain", "-6"], check=True)
    subprocess.run(["sox", src, "-e", "ima-adpcm", ima], check=True)
    best = float("inf")
    for _ in range(3):
        t = time.perf_counter()
        subprocess.run(["sox", ima, "-t", "f32", "/dev/null"], check=True)
        best = min(best, time.perf_counter() - t)
    print("ima_sox", best)
