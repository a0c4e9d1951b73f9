#!/usr/bin/python3
"""numpy.save and numpy.load of 10,000,000 float32 values through a file, the peer of the vector
file benchmarks in bench_kalvo_streams. Prints "<name> <seconds per call>" (the median of single
calls, as the benchmark reports its own rows: file times vary a lot from call to call). Run with Debian's interpreter: /usr/bin/python3 bench/peers/streams.py
"""
import os
import statistics
import tempfile
import timeit

import numpy as np

N = 10_000_000
data = np.random.default_rng(1).uniform(-1, 1, N).astype(np.float32)

with tempfile.TemporaryDirectory() as d:
    path = os.path.join(d, "values.npy")
    np.save(path, data)
    work = {
        "Save": lambda: np.save(path, data),
        "Load": lambda: np.load(path),
    }
    for name, fn in work.items():
        median = statistics.median(timeit.repeat(fn, number=1, repeat=15))
        print(name, "%.9f" % median, flush=True)
