#!/usr/bin/python3
"""Elliptic designs of three band templates by scipy.signal.ellipord and ellip, written to
elliptic_templates.txt beside this script.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_elliptic_templates.py

Format as in reference_cases.py. One case per template, "template/<name>":
  type      0 lowpass, 2 bandpass
  edges     the band edges as they lie (lowpass [wp, ws], bandpass [ws1, wp1, wp2, ws2]),
            normalised to Nyquist
  rp, rs    pass-band ripple and stop-band attenuation, dB
  n, wn     ellipord's order and natural frequencies
  z, p, k   ellip(n, rp, rs, wn) in zero-pole form, digital; z and p as interleaved real and
            imaginary parts (d arrays)
  b, a      the same design as a transfer function
  ripple, attenuation   of that design on a grid of 200001 frequencies: the spread of the
            pass-band response and the distance from the pass-band maximum to the stop-band
            maximum, dB; these meet the template to 1e-8 dB
The templates' numbers are rounded to single precision first, as the designs receive them, and
the designs are made at ellipord's wn rounded to single as well.
"""
import os

import numpy as np
from scipy import signal

from reference_cases import case_lines

TEMPLATES = [
    # name, type, edges, rp, rs
    ("lp-0.1-60", 0, [0.2, 0.25], 0.1, 60.0),
    ("bp-0.5-70", 2, [0.1, 0.2, 0.5, 0.6], 0.5, 70.0),
    ("bp-1-50", 2, [0.1, 0.2, 0.5, 0.6], 1.0, 50.0),
]
GRID = np.linspace(0, 1, 200001)


def single(v):
    return np.asarray(v, np.float32).astype(np.float64)


def interleaved(v):
    v = np.asarray(v, complex)
    return np.column_stack([v.real, v.imag]).ravel()


def bands(btype, edges):
    """Pass and stop masks of the grid."""
    if btype == 0:
        return GRID <= edges[0], GRID >= edges[1]
    return (GRID >= edges[1]) & (GRID <= edges[2]), (GRID <= edges[0]) | (GRID >= edges[3])


def main():
    out = []
    for name, btype, edges, rp, rs in TEMPLATES:
        edges, rp, rs = single(edges), float(single(rp)), float(single(rs))
        wp, ws = (edges[0], edges[1]) if btype == 0 else ([edges[1], edges[2]], [edges[0], edges[3]])
        n, wn = signal.ellipord(wp, ws, rp, rs)
        wn = single(np.atleast_1d(wn))
        kind = "lowpass" if btype == 0 else "bandpass"
        z, p, k = signal.ellip(n, rp, rs, wn if btype else wn[0], btype=kind, output="zpk")
        b, a = signal.ellip(n, rp, rs, wn if btype else wn[0], btype=kind, output="ba")
        _, h = signal.freqz_zpk(z, p, k, worN=np.pi * GRID)
        with np.errstate(divide="ignore"):
            db = 20 * np.log10(np.abs(h))
        passband, stopband = bands(btype, edges)
        out += case_lines("template/" + name, {
            "type": np.array([btype]), "edges": edges, "rp": np.float64(rp), "rs": np.float64(rs),
            "n": np.array([n]), "wn": wn, "z": interleaved(z), "p": interleaved(p), "k": np.float64(k),
            "b": np.asarray(b, np.float64), "a": np.asarray(a, np.float64),
            "ripple": np.float64(db[passband].max() - db[passband].min()),
            "attenuation": np.float64(db[passband].max() - db[stopband].max())})
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "elliptic_templates.txt")
    with open(path, "w") as f:
        f.write("# Written by make_elliptic_templates.py; do not edit.\n")
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
