#!/usr/bin/python3
"""The expression a*sin(2*pi*f*t) + b of bench_expr in NumPy float32 over 1,000,000 samples,
with the same scalars, and the sine alone of the same phases. Prints "ExprSin <seconds per
call>" and "SineOnly <seconds per call>" (best of several repeats).
Run with Debian's interpreter: /usr/bin/python3 bench/peers/expr.py
"""
import timeit

import numpy as np

N = 1_000_000
t = (np.arange(N) / 48000.0).astype(np.float32)
a, b, f = np.float32(0.5), np.float32(0.25), np.float32(1000.0)
two_pi = np.float32(2 * np.pi)


def expr():
    return a * np.sin(two_pi * f * t) + b


w = two_pi * f * t

for name, fn in (("ExprSin", expr), ("SineOnly", lambda: np.sin(w))):
    calls = 20
    best = min(timeit.repeat(fn, number=calls, repeat=7)) / calls
    print(name, "%.9f" % best, flush=True)
