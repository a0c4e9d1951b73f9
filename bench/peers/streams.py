#!/usr/bin/python3
"""numpy.save and numpy.load of 10,000,000 float32 values through a file, the peers of the vector
file rows of bench_kalvo_streams, on the same values; what the file holds is read back for the
check.

Run by the benchmark runner: /usr/bin/python3 bench/peers/streams.py CASE
"""
import atexit
import os
import shutil
import tempfile

import numpy as np

import harness

N = 10_000_000


def setup(load):
    data = (-1 + 2 * np.mod(np.arange(N, dtype=np.float64) * 0.6180339887498949, 1.0)).astype(np.float32)
    folder = tempfile.mkdtemp()
    atexit.register(shutil.rmtree, folder, True)
    path = os.path.join(folder, "values.npy")
    np.save(path, data)
    if load:
        return lambda: np.load(path)
    return (lambda: np.save(path, data)), (lambda _: np.load(path))


CASES = {"Save": lambda: setup(False), "Load": lambda: setup(True)}

if __name__ == "__main__":
    harness.main(CASES)
