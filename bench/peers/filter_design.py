#!/usr/bin/python3
"""Peer timings for bench_filter_design: the same filter designs in SciPy.

Prints one line per case, "<case> <seconds per call>", the best of several timed runs.
"""
import timeit

from scipy import signal

# Kept in step with the benchmark program.
FS = 48000.0
REMEZ_TAPS = 255
REMEZ_EDGES = [4000.0, 4400.0, 12000.0, 12400.0]
GRID_DENSITY = 16
ELLIP_ORDER = 8
ELLIP_BAND = [0.2, 0.4]
RP, RS = 1.0, 60.0


def best_seconds(fn):
    timer = timeit.Timer(fn)
    number, _ = timer.autorange()
    return min(timer.repeat(repeat=5, number=number)) / number


def main():
    bands = [0.0] + REMEZ_EDGES + [FS / 2]
    seconds = best_seconds(lambda: signal.remez(REMEZ_TAPS, bands, [0.0, 1.0, 0.0], fs=FS,
                                                grid_density=GRID_DENSITY, maxiter=50))
    print(f"remez_bandpass {seconds:.9g}")
    seconds = best_seconds(lambda: signal.ellip(ELLIP_ORDER, RP, RS, ELLIP_BAND, btype="bandpass", output="sos"))
    print(f"ellip_bandpass {seconds:.9g}")


if __name__ == "__main__":
    main()
