#!/usr/bin/python3
"""Peers of bench_batch_resample: the same folder of 32 ten-minute 48 kHz mono 16-bit WAV files
(made by sox once, file i a tone of 1000 + 37 i Hz at half scale, in KALVO_BENCH_BATCH_DIR or the
system's temporary folder) converted to 44.1 kHz 16-bit WAV files by
"xargs -P N sox in.wav out.wav rate -m 44100" (sox's medium quality: 100 dB rejection, 95 %
bandwidth), N = 1, 2, 4, 8: the same parallelism as the project's pool of file processors. The
result is the first output file's samples as 16-bit values, as the project's reader gives them.

sox_half_hour  an hour of 44.1 kHz stereo 16-bit WAV converted to 22.05 kHz by
              "sox in.wav out.wav rate -h 22050" (high quality); the result is the left channel
              of 2^18 frames from the middle of the output (the project's benchmark takes the same).

Run by the benchmark runner: /usr/bin/python3 bench/peers/batch_resample.py CASE
"""
import atexit
import os
import shutil
import subprocess
import tempfile

import numpy as np

import harness

FILES = 32
SECONDS = 600
HOUR_SLICE = 1 << 18


def input_folder():
    base = os.environ.get("KALVO_BENCH_BATCH_DIR") or tempfile.gettempdir()
    return os.path.join(base, f"kalvo_batch_resample_{FILES}x{SECONDS}")


def inputs():
    """The input files, made the first time (the project's benchmark makes the same ones)."""
    folder = input_folder()
    if not os.path.exists(os.path.join(folder, "complete")):
        part = folder + ".part"
        shutil.rmtree(part, True)
        os.makedirs(part)
        for i in range(FILES):
            subprocess.run(["sox", "-n", "-r", "48000", "-b", "16", "-c", "1", os.path.join(part, f"in{i}.wav"),
                            "synth", str(SECONDS), "sine", str(1000 + 37 * i), "vol", "0.5"], check=True)
        open(os.path.join(part, "complete"), "w").close()
        shutil.rmtree(folder, True)
        os.rename(part, folder)
    return folder, [f"in{i}.wav" for i in range(FILES)]


def wav16(path):
    """The samples of a 16-bit PCM WAV file written by sox (its "data" chunk), mapped, not read."""
    with open(path, "rb") as f:
        pos = 12
        while True:
            f.seek(pos)
            head = f.read(8)
            if len(head) < 8:
                raise RuntimeError("no data chunk in " + path)
            size = int.from_bytes(head[4:8], "little")
            if head[:4] == b"data":
                return np.memmap(path, dtype="<i2", mode="r", offset=pos + 8, shape=(size // 2,))
            pos += 8 + size + (size & 1)


def sox_parallel(n):
    def setup():
        if not shutil.which("sox"):
            raise RuntimeError("sox is not installed")
        folder, names = inputs()
        out = tempfile.mkdtemp()
        atexit.register(shutil.rmtree, out, True)
        script = f'sox "$0" "{out}/$(basename "$0")" rate -m 44100'
        listing = "\0".join(names).encode() + b"\0"

        def call():
            subprocess.run(["xargs", "-0", "-P", str(n), "-n", "1", "sh", "-c", script], input=listing,
                           cwd=folder, check=True)
        return call, lambda _: wav16(os.path.join(out, names[0])).astype(np.float64)
    return setup


def hour_input():
    """An hour of 44.1 kHz stereo 16-bit (1000 Hz left, 1500 Hz right, half scale), made the
    first time beside the ten-minute files (the project's benchmark makes the same one)."""
    folder = os.path.join(os.path.dirname(input_folder()), "kalvo_batch_hour_44k_stereo")
    if not os.path.exists(os.path.join(folder, "complete")):
        part = folder + ".part"
        shutil.rmtree(part, True)
        os.makedirs(part)
        subprocess.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "2", os.path.join(part, "in.wav"),
                        "synth", "3600", "sine", "1000", "sine", "1500", "vol", "0.5"], check=True)
        open(os.path.join(part, "complete"), "w").close()
        shutil.rmtree(folder, True)
        os.rename(part, folder)
    return os.path.join(folder, "in.wav")


def sox_half_hour():
    if not shutil.which("sox"):
        raise RuntimeError("sox is not installed")
    source = hour_input()
    out = tempfile.mkdtemp()
    atexit.register(shutil.rmtree, out, True)
    target = os.path.join(out, "out.wav")

    def call():
        subprocess.run(["sox", source, target, "rate", "-h", "22050"], check=True)
    def middle(_):
        left = wav16(target)[::2]
        n = min(HOUR_SLICE, left.size)
        start = (left.size - n) // 2
        return left[start:start + n].astype(np.float64)
    return call, middle


CASES = {f"sox_{n}": sox_parallel(n) for n in (1, 2, 4, 8)}
CASES["sox_half_hour"] = sox_half_hour

if __name__ == "__main__":
    harness.main(CASES)
