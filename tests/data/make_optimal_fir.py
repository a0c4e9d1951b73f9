#!/usr/bin/python3
"""Reference equiripple designs from scipy.signal.remez, written to optimal_fir.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_optimal_fir.py

Each case starts with a line "@ <name>"; each array follows on one line as
"<field> <type> <count> <values...>" (type d = float64, i = integer).

  fir/<name>    a design by response kind: kind, taps, fs, edges w (Hz), gain g.
  remez/<name>  a multiband design: taps, fs, bands (Hz), gains, weights.
Both carry scipy's taps h (remez with fs and grid_density=16) and maxerr, the largest weighted
error of h measured on an evaluation grid of 2001 points per band, spread evenly over the band
after the antisymmetric edge adjustment delf = 0.5/((taps div 2)*16): the start moves up to delf,
and for odd lengths the end down to 0.5 - delf. The error is in scipy's terms: desired g and
weight w for bands and Hilbert transformers, desired g*f and weight w/f for differentiators
(f normalised to fs).
"""
import os

import numpy as np
from scipy import signal

from reference_cases import case_lines

DENSITY = 16
EVAL_POINTS = 2001

# name, kind, taps, fs, edges, gain
FIR_CASES = [
    ("lowpass31", 0, 31, 48000.0, [4800.0, 7200.0], 1.0),
    ("lowpass32", 0, 32, 48000.0, [4800.0, 7200.0], 1.0),
    ("highpass41", 1, 41, 48000.0, [9600.0, 12000.0], 1.0),
    ("bandpass255", 2, 255, 48000.0, [4000.0, 4400.0, 12000.0, 12400.0], 1.0),
    ("bandstop61", 3, 61, 48000.0, [4000.0, 7000.0, 12000.0, 15000.0], 2.0),
    ("hilbert31", 4, 31, 48000.0, [2400.0, 21600.0], 1.0),
    ("hilbert30", 5, 30, 48000.0, [2400.0, 21600.0], 1.0),
    ("differentiator31", 6, 31, 48000.0, [0.0, 19200.0], 1.0),
    ("differentiator30", 7, 30, 48000.0, [0.0, 19200.0], 0.5),
]

# name, taps, fs, bands, gains, weights
REMEZ_CASES = [
    ("multiband63", 63, 1000.0, [0.0, 100.0, 150.0, 250.0, 300.0, 500.0], [1.0, 0.5, 0.0], [1.0, 3.0, 10.0]),
    ("lowpass151", 151, 2.0, [0.0, 0.3, 0.34, 1.0], [1.0, 0.0], [1.0, 1.0]),
]


def scipy_bands(kind, edges, fs, gain):
    """Bands, desired values and scipy's type of a design by kind."""
    nyq = fs / 2
    if kind == 0:
        return [0, edges[0], edges[1], nyq], [gain, 0], "bandpass"
    if kind == 1:
        return [0, edges[0], edges[1], nyq], [0, gain], "bandpass"
    if kind == 2:
        return [0] + edges + [nyq], [0, gain, 0], "bandpass"
    if kind == 3:
        return [0] + edges + [nyq], [gain, 0, gain], "bandpass"
    if kind in (4, 5):
        return list(edges), [gain], "hilbert"
    if kind == 6:
        return list(edges), [gain], "differentiator"
    if kind == 7:
        return [edges[0], nyq], [gain], "differentiator"
    raise ValueError(kind)


def amplitude(h, antisymmetric, f):
    """Zero-phase amplitude of the linear-phase taps h at normalised frequencies f."""
    centre = (len(h) - 1) / 2.0
    t = 2 * np.pi * np.outer(f, centre - np.arange(len(h)))
    return (np.sin(t) if antisymmetric else np.cos(t)) @ h


def max_error(h, taps, bands, desired, weights, ftype, fs):
    """The largest weighted error of h over the evaluation grid described above."""
    edges = np.asarray(bands, float) / fs
    anti = ftype != "bandpass"
    delf = 0.5 / ((taps // 2) * DENSITY)
    if anti:
        edges[0] = max(edges[0], delf)
        if taps % 2 == 1:
            edges[-1] = min(edges[-1], 0.5 - delf)
    worst = 0.0
    for b in range(len(desired)):
        f = np.linspace(edges[2 * b], edges[2 * b + 1], EVAL_POINTS)
        a = amplitude(h, anti, f)
        if ftype == "differentiator":
            err = np.abs(a - desired[b] * f) * weights[b] / f
        else:
            err = np.abs(a - desired[b]) * weights[b]
        worst = max(worst, err.max())
    return worst


def main():
    out = []
    for name, kind, taps, fs, edges, gain in FIR_CASES:
        bands, desired, ftype = scipy_bands(kind, edges, fs, gain)
        weights = [1.0] * len(desired)
        h = signal.remez(taps, bands, desired, weight=weights, type=ftype, fs=fs, grid_density=DENSITY)
        out += case_lines("fir/" + name, {
            "kind": np.array([kind]), "taps": np.array([taps]), "fs": np.float64(fs),
            "w": np.array(edges, np.float64), "g": np.float64(gain), "h": np.asarray(h, np.float64),
            "maxerr": np.float64(max_error(h, taps, bands, desired, weights, ftype, fs))})
    for name, taps, fs, bands, gains, weights in REMEZ_CASES:
        h = signal.remez(taps, bands, gains, weight=weights, fs=fs, grid_density=DENSITY)
        out += case_lines("remez/" + name, {
            "taps": np.array([taps]), "fs": np.float64(fs), "bands": np.array(bands, np.float64),
            "gains": np.array(gains, np.float64), "weights": np.array(weights, np.float64),
            "h": np.asarray(h, np.float64),
            "maxerr": np.float64(max_error(h, taps, bands, gains, weights, "bandpass", fs))})
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "optimal_fir.txt")
    with open(path, "w") as f:
        f.write("# Written by make_optimal_fir.py; do not edit.\n")
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
