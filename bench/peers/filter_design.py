#!/usr/bin/python3
"""Peers of bench_filter_design: the same filter designs in SciPy.

remez_bandpass  scipy.signal.remez, 255 taps, the benchmark's band edges.
ellip_bandpass  scipy.signal.ellip of order 8 in zero-pole-gain form, as the benchmark designs
                it; compared by the magnitude response at 64 frequencies.

Run by the benchmark runner: /usr/bin/python3 bench/peers/filter_design.py CASE
"""
import numpy as np
from scipy import signal

import harness

# Kept in step with the benchmark program.
FS = 48000.0
REMEZ_TAPS = 255
REMEZ_EDGES = [4000.0, 4400.0, 12000.0, 12400.0]
GRID_DENSITY = 16
ELLIP_ORDER = 8
ELLIP_BAND = [0.2, 0.4]
RP, RS = 1.0, 60.0


def remez():
    bands = [0.0] + REMEZ_EDGES + [FS / 2]
    return lambda: signal.remez(REMEZ_TAPS, bands, [0.0, 1.0, 0.0], fs=FS, grid_density=GRID_DENSITY, maxiter=50)


def response(zpk):
    z, p, k = zpk
    e = np.exp(1j * np.pi * (np.arange(64) + 0.5) / 64)
    return np.abs(k * np.prod(e[:, None] - z[None, :], axis=1) / np.prod(e[:, None] - p[None, :], axis=1))


def ellip():
    call = lambda: signal.ellip(ELLIP_ORDER, RP, RS, ELLIP_BAND, btype="bandpass", output="zpk")
    return call, response


CASES = {"remez_bandpass": remez, "ellip_bandpass": ellip}

if __name__ == "__main__":
    harness.main(CASES)
