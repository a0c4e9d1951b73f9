#!/usr/bin/python3
"""Reference points of a vector drawn into a chart series with per-pixel reduction, written to
chart_downsample.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_chart_downsample.py

A vector of N single-precision samples is drawn against X = Offset + i*Step into a chart W pixels
wide. With N div (3W) = c > 2 it is cut into blocks of c samples (the last one holds what is
left), and block k gives its maximum then its minimum, both at
X_k = x0 + k*(x1 - x0)/B, x0 = Offset, x1 = Offset + (N-1)*Step rounded to single precision,
B the number of blocks; the step and the X values are single precision, X_k computed in double
from them and rounded once.

Each case ("@ <name>") holds:
  signal  f  N    the samples
  params  d  3    W, Offset, Step
  x       f  2B   expected X of every drawn point
  y       f  2B   expected Y of every drawn point
"""
import os

import numpy as np

f32 = np.float32


def case(name, n, width, offset, step, seed):
    rng = np.random.default_rng(seed)
    # A slow sine with noise and a few spikes, so that every block has a distinct max and min.
    i = np.arange(n)
    sig = (np.sin(2 * np.pi * i / 97.0) + 0.3 * rng.standard_normal(n)).astype(f32)
    sig[rng.integers(0, n, 5)] *= f32(4)
    c = n // (3 * width)
    assert c > 2
    blocks = n // c + (1 if n % c else 0)
    x0 = f32(offset)
    x1 = f32(float(f32(offset)) + (n - 1) * float(f32(step)))
    bstep = f32((x1 - x0) / f32(blocks))
    xs, ys = [], []
    for k in range(blocks):
        b = sig[k * c:(k + 1) * c]
        xk = f32(float(x0) + k * float(bstep))
        xs += [xk, xk]
        ys += [b.max(), b.min()]
    return name, sig, (width, float(f32(offset)), float(f32(step))), np.array(xs, f32), np.array(ys, f32)


def fmt(v):
    return " ".join("%.9g" % float(x) for x in v)


def main():
    cases = [
        case("even_blocks", 40 * 3 * 5, 40, 0.0, 1.0, 1),      # c = 5, no partial block
        case("partial_block", 40 * 3 * 4 + 7, 40, 2.5, 0.125, 2),  # c = 4, last block of 3
        case("offset_step", 1207, 20, -1.0e3, 1.0 / 3.0, 3),   # c = 20, steps that round
    ]
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "chart_downsample.txt")
    with open(out, "w") as f:
        f.write("# Written by make_chart_downsample.py; do not edit.\n")
        for name, sig, params, xs, ys in cases:
            f.write(f"@ {name}\n")
            f.write(f"signal f {len(sig)} {fmt(sig)}\n")
            f.write(f"params d 3 {fmt(params)}\n")
            f.write(f"x f {len(xs)} {fmt(xs)}\n")
            f.write(f"y f {len(ys)} {fmt(ys)}\n")


if __name__ == "__main__":
    main()
