#!/usr/bin/python3
"""SciPy peers of bench_filter_states, on the same float32 data.

FIR: scipy.signal.lfilter and scipy.signal.oaconvolve over 10 s of 48 kHz mono with 31, 255 and
4095 taps. IIR: an order-8 Butterworth low-pass at 0.1 of the Nyquist frequency as four
second-order sections, scipy.signal.sosfilt over 10 minutes of 48 kHz mono in float32 (sections
and samples) and in float64 (the float32 samples converted, as a caller would). Median:
scipy.signal.medfilt and scipy.ndimage.median_filter of width 5 and 101 over 1,000,000 samples,
and of width 10001 over 12,000 samples (medfilt takes about a millisecond per output there).
The medians are compared with the benchmark's streaming median, which lags by half a window.

Run by the benchmark runner: /usr/bin/python3 bench/peers/filter_states.py CASE
"""
import numpy as np
import scipy.ndimage
import scipy.signal

import harness

FIR_SAMPLES = 480_000
IIR_SAMPLES = 600 * 48_000
MEDIAN_SAMPLES = 1_000_000
MEDIAN_SHORT = 12_000


def signal(count, phase=0.0):
    """The benchmark's signal: i = 0 .. count-1, sin(0.001 i + phase) + 0.5 cos(0.37 i)."""
    i = np.arange(count, dtype=np.float64)
    return (np.sin(0.001 * i + phase) + 0.5 * np.cos(0.37 * i)).astype(np.float32)


def taps(count):
    """Taps 1/(k+1), as the benchmark makes them."""
    return (1.0 / (np.arange(count, dtype=np.float64) + 1)).astype(np.float32)


def lfilter(n):
    x, h = signal(FIR_SAMPLES), taps(n)
    return lambda: scipy.signal.lfilter(h, [np.float32(1)], x)


def oaconvolve(n):
    x, h = signal(FIR_SAMPLES), taps(n)
    return lambda: scipy.signal.oaconvolve(x, h)[:FIR_SAMPLES]


def sosfilt(dtype):
    def setup():
        sos = scipy.signal.butter(8, 0.1, output="sos").astype(dtype)
        x = signal(IIR_SAMPLES)
        return lambda: scipy.signal.sosfilt(sos, x.astype(dtype, copy=False))
    return setup


def median(fn, width, count):
    """The centred median of x; the benchmark's streaming median of the `width` samples before each
    output (its history starts as zeros, as the centred one pads) is compared with it shifted."""
    x = signal(count)
    half = width // 2
    return lambda: fn(x, width)[:count - half - 1]


def medfilt(x, width):
    return scipy.signal.medfilt(x, width)


def median_filter(x, width):
    return scipy.ndimage.median_filter(x, size=width, mode="constant", cval=0.0)


CASES = {
    **{f"lfilter/{n}": (lambda n=n: lfilter(n)) for n in (31, 255, 4095)},
    **{f"oaconvolve/{n}": (lambda n=n: oaconvolve(n)) for n in (31, 255, 4095)},
    "sosfilt32": sosfilt(np.float32),
    "sosfilt64": sosfilt(np.float64),
    **{f"medfilt/{w}": (lambda w=w: median(medfilt, w, MEDIAN_SAMPLES)) for w in (5, 101)},
    **{f"median_filter/{w}": (lambda w=w: median(median_filter, w, MEDIAN_SAMPLES)) for w in (5, 101)},
    "medfilt_short/10001": lambda: median(medfilt, 10001, MEDIAN_SHORT),
    "median_filter_short/10001": lambda: median(median_filter, 10001, MEDIAN_SHORT),
}

if __name__ == "__main__":
    harness.main(CASES)
