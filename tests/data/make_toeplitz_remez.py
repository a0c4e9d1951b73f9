#!/usr/bin/python3
"""Writes toeplitz_remez.txt: reference solutions of Toeplitz systems and equiripple FIR designs.

Run with Debian's /usr/bin/python3 (NumPy and SciPy from Debian packages).

Records are blocks of lines:
    <kind> <name>
    <key> <values ...>
    ...
    end
Kinds: "toeplitz_real" and "toeplitz_complex" (keys M, A1 = first row, A2 = first column from
its second element, B, X = solution; complex values interleaved real, imaginary), "remez"
(keys taps, response 0 multiband / 1 differentiator / 2 Hilbert, bands, gains, weights, h = taps
of scipy.signal.remez, dev = largest weighted error of those taps on a dense grid over the bands).
Matrix and right-hand-side values are single-precision numbers, so the tests read exactly the
values the references were computed from (in double precision).
"""
import os

import numpy as np
import scipy.linalg
import scipy.signal

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "toeplitz_remez.txt")
RNG = np.random.default_rng(20240611)
GRID_DENSITY = 16


def fmt(values, digits):
    return " ".join(f"{v:.{digits}g}" for v in values)


def toeplitz_record(name, a1, a2, b):
    """a1: first row, a2: first column below the diagonal, b: right-hand side (float32)."""
    complex_case = np.iscomplexobj(a1)
    column = np.concatenate([a1[:1], a2]).astype(np.complex128 if complex_case else np.float64)
    row = a1.astype(column.dtype)
    x = scipy.linalg.solve_toeplitz((column, row), b.astype(column.dtype))

    def flat(v):
        v = np.asarray(v)
        return np.column_stack([v.real, v.imag]).ravel() if complex_case else v

    kind = "toeplitz_complex" if complex_case else "toeplitz_real"
    return [f"{kind} {name}", f"M {len(a1)}", f"A1 {fmt(flat(a1), 9)}", f"A2 {fmt(flat(a2), 9)}",
            f"B {fmt(flat(b), 9)}", f"X {fmt(flat(x), 17)}", "end"]


def random_toeplitz(m, complex_case):
    """Diagonally dominant, non-symmetric: every leading system is well conditioned."""
    def draw(n):
        v = RNG.uniform(-1.0, 1.0, n)
        if complex_case:
            v = v + 1j * RNG.uniform(-1.0, 1.0, n)
        return v

    decay = 0.6 / (1.0 + np.arange(m)) ** 1.5
    dtype = np.complex64 if complex_case else np.float32
    a1 = (draw(m) * decay).astype(dtype)
    a1[0] = 3.0 + (0.5j if complex_case else 0.0)
    a2 = (draw(m - 1) * decay[1:]).astype(dtype)
    b = draw(m).astype(dtype)
    return a1, a2, b


def toeplitz_records():
    lines = []
    f32 = np.float32
    # First row (4, 1, 2), first column (4, 3, -1): solution (-4, 29, 26) / 65.
    lines += toeplitz_record("example3", np.array([4, 1, 2], f32), np.array([3, -1], f32),
                             np.array([1, 2, 3], f32))
    a1 = np.array([5.0, 2.0, -1.0, 0.5, 0.25, -0.125, 0.0625, 0.03125], f32)
    lines += toeplitz_record("symmetric8", a1, a1[1:].copy(), RNG.uniform(-1, 1, 8).astype(f32))
    for m in (2, 17, 100, 256):
        lines += toeplitz_record(f"random{m}", *random_toeplitz(m, False))
    for m in (3, 16, 150):
        lines += toeplitz_record(f"complex{m}", *random_toeplitz(m, True))
    return lines


def weighted_error_peak(h, bands, gains, weights, response):
    """Largest weighted error of a linear-phase filter over its bands (dense grid)."""
    n = len(h)
    centre = (n - 1) / 2.0
    k = np.arange(n)
    peak = 0.0
    for i in range(len(gains)):
        f = np.linspace(bands[2 * i], bands[2 * i + 1], 20001)
        if response != 0:
            f = f[f > 1e-4]  # the antisymmetric responses vanish at 0; the weight 1/f needs f > 0
        phase = 2.0 * np.pi * np.outer(f, centre - k)
        amp = (np.sin(phase) if response != 0 else np.cos(phase)) @ h
        if response == 1:
            err = (amp - gains[i] * 2.0 * np.pi * f) * weights[i] / f
        else:
            err = (amp - gains[i]) * weights[i]
        peak = max(peak, np.max(np.abs(err)))
    return peak


def remez_record(name, taps, response, bands, gains, weights):
    kind = {0: "bandpass", 1: "differentiator", 2: "hilbert"}[response]
    h = scipy.signal.remez(taps, bands, gains, weight=weights, type=kind,
                           grid_density=GRID_DENSITY, maxiter=50, fs=1.0)
    if response == 1:
        h = h * 2.0 * np.pi  # the design's desired slope is the angular frequency 2*pi*f
    dev = weighted_error_peak(h, bands, gains, weights, response)
    return [f"remez {name}", f"taps {taps}", f"response {response}", f"bands {fmt(bands, 17)}",
            f"gains {fmt(gains, 17)}", f"weights {fmt(weights, 17)}", f"h {fmt(h, 17)}",
            f"dev {dev:.17g}", "end"]


def remez_records():
    lines = []
    lines += remez_record("lowpass31", 31, 0, [0, 0.2, 0.3, 0.5], [1, 0], [1, 1])
    lines += remez_record("lowpass32", 32, 0, [0, 0.2, 0.3, 0.5], [1, 0], [1, 1])
    lines += remez_record("lowpass127_weighted", 127, 0, [0, 0.2, 0.22, 0.5], [1, 0], [1, 10])
    lines += remez_record("lowpass511", 511, 0, [0, 0.2, 0.205, 0.5], [1, 0], [1, 1])
    lines += remez_record("bandpass41", 41, 0, [0, 0.1, 0.15, 0.3, 0.35, 0.5], [0, 1, 0], [1, 1, 1])
    lines += remez_record("bandpass40", 40, 0, [0, 0.1, 0.15, 0.3, 0.35, 0.5], [0, 1, 0], [2, 1, 2])
    lines += remez_record("hilbert31", 31, 2, [0.05, 0.45], [1], [1])
    lines += remez_record("hilbert32", 32, 2, [0.05, 0.5], [1], [1])
    lines += remez_record("hilbert7", 7, 2, [0.1, 0.4], [1], [1])
    lines += remez_record("differentiator31", 31, 1, [0, 0.4], [1], [1])
    lines += remez_record("differentiator32", 32, 1, [0, 0.5], [1], [1])
    return lines


def main():
    lines = ["# Made by make_toeplitz_remez.py; do not edit."]
    lines += toeplitz_records()
    lines += remez_records()
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
