#!/usr/bin/python3
"""The designs of the simple digital filter view and the responses its analysis shows, written
to simple_filter.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_simple_filter.py

The view starts with a bandpass of the centre bar's selection 20 .. 40 of 152 (normalised
frequencies, 1 = Nyquist): edges L -+ 0.0125 and U -+ 0.0125 with L = 20/152 and U = 40/152 in
single precision, a stop-band ripple of 1e-4 (80 dB). Its length is the Kaiser estimate
round((A - 8) / (2.285 * pi * dw)) of the narrower transition (A = -20 log10(ripple)); the taps
are the ideal band between the middles of the two transitions (scipy's firwin, unscaled, without
window) times a Kaiser window of beta = 0.1102 (A - 8.7) whose two end points are zero (the
window of the signal library: at the ends its argument sqrt(1 - d^2) is 0 and the point is set
to 0). The view analyses the taps centred in a
block of 1024 samples zero-padded 16 times, so its spectrum lies on the frequencies
k * 2 / 16384 (sampling frequency 2).

  @ default_bandpass
  edges  the four band edges
  taps   the taps: scipy.signal.firwin's ideal band times the window
  bins   the spectrum lines k kept (every 64th, the ends left out)
  db     20 log10 |H| at those lines, scipy.signal.freqz of the taps

  @ known_fir
  A short FIR of its own (scipy's firwin, 31 taps, Hamming window, band 0.2 .. 0.5) whose
  impulse is analysed like the design's.
  taps, bins, db  as above

  @ bands_4_5
  "Method 2" with bands 4 and 5 switched on, 80 dB: the band spacing b = 1 / (48 + 1.192093e-6),
  the length the Kaiser estimate gives for a transition of b, made odd; bands 4 and 5 sum to the
  ideal band between 3.5 b and 5.5 b, times the same Kaiser window (beta in single precision).
  taps   the taps
"""
import os

import numpy as np
from scipy import signal

from reference_cases import case_lines

RIPPLE = 1e-4
NFFT = 1024 * 16


def kaiser_window(numtaps, beta):
    """The signal library's Kaiser window: its two end points are zero."""
    window = np.kaiser(numtaps, beta)
    window[0] = window[-1] = 0
    return window


def response_db(taps, bins):
    """20 log10 |H| of the taps on the spectrum lines k * 2 / NFFT (sampling frequency 2)."""
    _, h = signal.freqz(taps.astype(np.float64), worN=2 * np.pi * bins / NFFT)
    return (20 * np.log10(np.abs(h))).astype(np.float32)


def known_fir(bins):
    taps = signal.firwin(31, [0.2, 0.5], pass_zero=False, fs=2.0).astype(np.float32)
    return {"taps": taps, "bins": bins.astype(np.int64), "db": response_db(taps, bins)}


def bands_4_5():
    b = 1 / (48 + 1.192093e-6)
    a = -20 * np.log10(RIPPLE)
    numtaps = int(np.round((a - 8) / (2.285 * np.pi * b)))
    numtaps += 1 - numtaps % 2
    beta = float(np.float32(0.1102 * (a - 8.7)))
    taps = signal.firwin(numtaps, [3.5 * b, 5.5 * b], window="boxcar", pass_zero=False, scale=False, fs=2.0)
    return {"taps": (taps * kaiser_window(numtaps, beta)).astype(np.float32)}


def main():
    l = np.float32(20) / np.float32(152)
    u = np.float32(40) / np.float32(152)
    t = np.float32(0.0125)
    edges = np.array([l - t, l + t, u - t, u + t], dtype=np.float32).astype(np.float64)
    a = -20 * np.log10(RIPPLE)
    dw = np.pi * (edges[1] - edges[0])
    numtaps = int(np.round((a - 8) / (2.285 * dw)))
    beta = 0.1102 * (a - 8.7)
    cut = [(edges[0] + edges[1]) / 2, (edges[2] + edges[3]) / 2]
    taps = signal.firwin(numtaps, cut, window="boxcar", pass_zero=False, scale=False, fs=2.0)
    taps *= kaiser_window(numtaps, beta)
    bins = np.arange(64, NFFT // 2, 64)
    _, h = signal.freqz(taps, worN=2 * np.pi * bins / NFFT)
    db = 20 * np.log10(np.abs(h))
    lines = ["# made by make_simple_filter.py"]
    lines += case_lines("default_bandpass", {"edges": edges, "taps": taps.astype(np.float32),
                                             "bins": bins.astype(np.int64), "db": db.astype(np.float32)})
    lines += case_lines("known_fir", known_fir(bins))
    lines += case_lines("bands_4_5", bands_4_5())
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "simple_filter.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
