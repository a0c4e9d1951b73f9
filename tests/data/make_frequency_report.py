#!/usr/bin/python3
"""Expected text of the spectrum report test, written to frequency_report.txt (one report line
per file line).

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_frequency_report.py

The spectrum (set up the same way by the test): 8 bins at 1024 Hz (64 Hz per bin), amplitude
0.1 (i + 1) and phase 10 i - 35.3 degrees in bin i; an input of 256 samples at 1024 Hz; the
descriptor: linear averaging of 4 spectra, peak amplitude, FFT, Hanning window, scale factor 2.5,
integrated once; three marks and two bands; numeric interpolation at 1E-6. Formats: frequency
"0.00", amplitude "0.000", phase "0.0". Sections: general info, marked peaks with phase, band RMS,
frequency lines. Columns are 18 characters wide, padded after the text.
"""
import os

import numpy as np

W = 18


def f32(x):
    return float(np.float32(x))


def col(text, width=W):
    return text.ljust(width)


def freq(x):
    return "%.2f" % f32(x)


def amp(x):
    return "%.3f" % f32(x)


def pha(x):
    return "%.1f" % f32(x)


def listing(rows):
    lines = [col("Frequency [Hz]") + col("Peak amplitude") + "Phase [degrees]"]
    lines += [col(freq(f)) + col(amp(a)) + pha(p) for f, a, p in rows]
    return lines


marks = [(100.25, 0.5, 12.34), (200.5, 0.125, -45.67), (412.0625, 0.0626, 90.04)]
bins = [(f32(i * f32(64.0)), 0.1 * (i + 1), 10 * i - 35.3) for i in range(8)]

lines = ["General info:", "",
         "Sampling frequency: " + freq(1024) + " [Hz]",
         "Bandwidth: " + freq(512) + " [Hz]",
         "Samples analyzed: 256",
         "Frequency bins: 8",
         "Signal length: 0.25 [s]",
         "Frequency resolution: " + freq(4) + " [Hz]",
         "Frequency bin spacing: " + freq(64) + " [Hz]",
         "",
         "Averaging type: Linear",
         "Averages made: 4",
         "Spectrum type: Peak amplitude",
         "Spectrum method: FFT",
         "Window: Hanning",
         "Scale factor: 2.5",
         "Integration/differentiation: Integrate 1x",
         ""]
lines += ["Marked peaks:", ""] + listing(marks) + ["", "Peak interpolation: Numeric",
                                                  "Interpolation precision: 1E-6", ""]
lines += ["RMS of frequency bands:", "",
          col("Frequency range [Hz]", 4 * W) + "RMS",
          col(freq(40)) + col(freq(80)) + col(freq(200)) + col(freq(260)) + amp(1.5),
          col(freq(300)) + col(freq(400)) + amp(0.25),
          ""]
lines += ["Frequency lines:", ""] + listing(bins) + [""]

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "frequency_report.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
