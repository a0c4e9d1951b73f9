#!/usr/bin/python3
"""SciPy peers of bench_filter_states, on the same float32 data.

FIR: scipy.signal.lfilter and scipy.signal.oaconvolve over 10 s of 48 kHz mono with 31, 255 and
4095 taps. Median: scipy.signal.medfilt of width 5, 101 and 10001 over 1,000,000 samples; medfilt
visits every window afresh (about 1.4 ms per output at width 10001 here, some 20 minutes for the
whole signal), so that width is timed on the first 12,000 samples and scaled linearly to 1,000,000
(its cost per output does not depend on the signal's length). IIR: an order-8 Butterworth low-pass
over two real channels by lfilter (transfer function) and sosfilt (four second-order sections).

Prints "<name> <seconds per call>", the best of a few calls. Run with Debian's interpreter:
/usr/bin/python3 bench/peers/filter_states.py
"""
import timeit

import numpy as np
import scipy.signal

FIR_SAMPLES = 480_000
MEDIAN_SAMPLES = 1_000_000
MEDIAN_SLICE = 12_000  # samples timed for the widest median (more than one window)


def signal(count, phase=0.0):
    """The benchmark's signal: i = 0 .. count-1, sin(0.001 i + phase) + 0.5 cos(0.37 i)."""
    i = np.arange(count, dtype=np.float64)
    return (np.sin(0.001 * i + phase) + 0.5 * np.cos(0.37 * i)).astype(np.float32)


def taps(count):
    """Taps 1/(k+1), as the benchmark makes them."""
    return (1.0 / (np.arange(count, dtype=np.float64) + 1)).astype(np.float32)


def best_seconds(fn, repeat=3):
    return min(timeit.repeat(fn, number=1, repeat=repeat))


def main():
    x = signal(FIR_SAMPLES)
    for n in (31, 255, 4095):
        h = taps(n)
        print(f"lfilter/{n} {best_seconds(lambda: scipy.signal.lfilter(h, [np.float32(1)], x)):.9g}", flush=True)
        print(f"oaconvolve/{n} {best_seconds(lambda: scipy.signal.oaconvolve(x, h)):.9g}", flush=True)

    b, a = scipy.signal.butter(8, 0.1)
    b, a = b.astype(np.float32), a.astype(np.float32)
    sos = scipy.signal.butter(8, 0.1, output="sos").astype(np.float32)
    two = np.stack([signal(FIR_SAMPLES), signal(FIR_SAMPLES, 1.0)])
    print(f"iir_lfilter {best_seconds(lambda: scipy.signal.lfilter(b, a, two, axis=-1)):.9g}", flush=True)
    print(f"iir_sosfilt {best_seconds(lambda: scipy.signal.sosfilt(sos, two, axis=-1)):.9g}", flush=True)

    m = signal(MEDIAN_SAMPLES)
    for width in (5, 101):
        print(f"medfilt/{width} {best_seconds(lambda: scipy.signal.medfilt(m, width), repeat=1):.9g}", flush=True)
    part = m[:MEDIAN_SLICE]
    seconds = best_seconds(lambda: scipy.signal.medfilt(part, 10001), repeat=1)
    print(f"medfilt/10001 {seconds * MEDIAN_SAMPLES / MEDIAN_SLICE:.9g}", flush=True)


if __name__ == "__main__":
    main()
