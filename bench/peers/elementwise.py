#!/usr/bin/python3
"""The element-wise work of bench_prims in NumPy float32: add, multiply and scale (out of place
and in place), sin, exp and ln on 1,000,000 singles, with the same input ranges. Prints one line
per operation: "<name> <seconds per call>" (the median of several repeats, each the mean of many
calls, as the benchmark's median row), so bench_prims can show it beside its own figures. Run
with Debian's interpreter: /usr/bin/python3 bench/peers/elementwise.py
"""
import statistics
import timeit

import numpy as np

N = 1_000_000
rng = np.random.default_rng(1)
a = rng.uniform(-1, 1, N).astype(np.float32)
b = rng.uniform(-1, 1, N).astype(np.float32)
phase = rng.uniform(-10 * np.pi, 10 * np.pi, N).astype(np.float32)
expo = rng.uniform(-20, 20, N).astype(np.float32)
pos = rng.uniform(1e-3, 1e3, N).astype(np.float32)
out = np.empty(N, dtype=np.float32)
scaled = a.copy()
k = np.float32(1.0000001)
# factors close to 1, so that repeated in-place products stay normal numbers
near1 = np.where(np.arange(N) % 2 == 1, np.float32(1.0000001), np.float32(0.9999999)).astype(np.float32)
acc = a.copy()

work = {
    "Add": lambda: np.add(a, b, out=out),
    "Mul": lambda: np.multiply(a, b, out=out),
    "AddInPlace": lambda: np.add(acc, b, out=acc),
    "MulInPlace": lambda: np.multiply(scaled, near1, out=scaled),
    "Scale": lambda: np.multiply(scaled, k, out=scaled),
    "ScaleOut": lambda: np.multiply(a, k, out=out),
    "Sin": lambda: np.sin(phase, out=out),
    "Exp": lambda: np.exp(expo, out=out),
    "Ln": lambda: np.log(pos, out=out),
}

for name, fn in work.items():
    calls = 50
    median = statistics.median(timeit.repeat(fn, number=calls, repeat=7)) / calls
    print(name, "%.9f" % median, flush=True)
