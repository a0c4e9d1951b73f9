#!/usr/bin/python3
"""Reference values of the spectrum figures computed from marked peaks, written to
frequency_figures.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_frequency_figures.py

The figures are modelled here from their definitions, in double precision from single-precision
inputs. Notation: marks sorted by frequency with frequencies f_j and amplitudes a_j; L bins;
start frequency S; bin spacing H; W = main-lobe width * R, R the padding ratio;
lo_j = round((f_j - S - H*W/2)/H), hi_j = round((f_j - S + H*W/2)/H) (ties to even). A sum over a
range of bins that lies outside the spectrum (negative start or length, end beyond the last bin)
is an error, and a figure whose computation meets an error is 0.

Each case ("@ <name>") holds:
  amplt   f  L      the amplitude spectrum
  marks   f  2k     frequency, amplitude of each mark (in the order the test adds them)
  params  d  5      start frequency, sampling frequency, main-lobe width, harmonics, R
  figures d  7      NF, SFDR, SINAD, SNR, RMS, THD, THDN
"""
import os

import numpy as np

from reference_cases import case_lines

F32 = np.float32


class RangeFault(Exception):
    pass


def sum_abs(a, first, last):
    """Sum of |a[i]| for i = first..last; an empty range is 0."""
    n = last - first + 1
    if first < 0 or n < 0 or first + n > len(a):
        raise RangeFault()
    return float(np.sum(np.abs(a[first:first + n].astype(np.float64))))


def sum_sqr(a, first, n):
    """Sum of squares of n bins from first."""
    if first < 0 or n < 0 or first + n > len(a):
        raise RangeFault()
    return float(np.sum(a[first:first + n].astype(np.float64) ** 2))


def figures(amplt, marks, start, fs, mainlobe, harmonics, r):
    L = len(amplt)
    hz = float(F32(fs / 2 / L))  # a real spectrum: bandwidth fs/2 over L bins
    by_freq = sorted(marks, key=lambda m: m[0])
    f = np.array([m[0] for m in by_freq], dtype=np.float64)
    a = np.array([m[1] for m in by_freq], dtype=np.float64)
    k = len(f)
    w = mainlobe * r
    lo = [int(np.rint((fj - start - hz * w / 2) / hz)) for fj in f]
    hi = [int(np.rint((fj - start + hz * w / 2) / hz)) for fj in f]
    a_sorted = np.sort(a)
    a_max = a_sorted[-1]

    def guarded(fn):
        try:
            return fn()
        except RangeFault:
            return 0.0

    def nf():
        n1 = sum_abs(amplt, 0, lo[0]) if lo[0] >= 0 else 0.0
        d = lo[0]
        for j in range(k - 1):
            if lo[j + 1] >= hi[j]:
                n1 += sum_abs(amplt, hi[j], lo[j + 1])
            d += lo[j + 1] - hi[j]
        n1 += sum_abs(amplt, hi[-1], L - 1)
        return 20 * np.log10(n1 / (a_max * r * (L + d - hi[-1] - 1)))

    def sfdr():
        return 0.0 if k < 2 else 20 * np.log10(a_sorted[-1] / a_sorted[-2])

    def sinad():
        n2 = sum_abs(amplt, 0, lo[0] - 1)
        for j in range(k - 1):
            n2 += sum_abs(amplt, hi[j], lo[j + 1] - 1)
        n2 += sum_abs(amplt, hi[-1], L - 1)
        return 20 * np.log10(a_max / (n2 / r + np.sum(np.abs(a_sorted[:-1]))))

    def snr():
        n3 = sum_abs(amplt, 0, lo[0] - 1)
        for j in range(k - 1):
            n3 += sum_abs(amplt, hi[j], lo[j + 1])
        n3 += sum_abs(amplt, hi[-1], L - 1)
        return 20 * np.log10(np.sum(np.abs(a)) / (n3 / r))

    def outside_power():
        e = sum_sqr(amplt, 0, lo[0])
        for j in range(k - 1):
            e += sum_sqr(amplt, hi[j], min(lo[j + 1] - hi[j] + 1, L))
        return e + sum_sqr(amplt, hi[-1], L - hi[-1])

    def rms():
        return 0.70710677 * np.sqrt(outside_power() / r + np.sum(a ** 2))

    def thd():
        n = min(harmonics, k) - 1
        return 100 * np.sqrt(np.sum(a[1:n + 1] ** 2)) / abs(a[0])

    def thdn():
        return 100 * np.sqrt(outside_power() / r + np.sum(a_sorted[:-1] ** 2)) / abs(a_max)

    return [guarded(g) for g in (nf, sfdr, sinad, snr, rms, thd, thdn)]


def peak(amplt, centre, height, spread):
    """Adds a main lobe of the given height around bin centre."""
    for d in range(-spread, spread + 1):
        i = centre + d
        if 0 <= i < len(amplt):
            amplt[i] = max(amplt[i], F32(height / (1 + 2 * d * d)))


rng = np.random.default_rng(20261217)
out = []


def case(name, L, fs, start, mainlobe, harmonics, r, peaks, extra_marks=()):
    amplt = (rng.uniform(1e-3, 3e-3, L)).astype(F32)
    hz = float(F32(fs / 2 / L))
    marks = []
    for centre, height, spread in peaks:
        peak(amplt, centre, height, spread)
        marks.append((float(F32(start + centre * hz)), float(amplt[centre])))
    marks += [(float(F32(fq)), float(F32(am))) for fq, am in extra_marks]
    # The test adds the marks in this order; the model sorts them itself.
    order = rng.permutation(len(marks))
    marks = [marks[i] for i in order]
    figs = figures(amplt, marks, start, fs, mainlobe, harmonics, r)
    out.extend(case_lines(name, {
        "amplt": amplt,
        "marks": np.array([v for m in marks for v in m], dtype=F32),
        "params": np.array([start, fs, mainlobe, harmonics, r], dtype=np.float64),
        "figures": np.array(figs, dtype=np.float64),
    }))


# A fundamental and two harmonics on a noise floor.
case("harmonics", 256, 1024.0, 0.0, 8, 10, 1.0, [(20, 1.0, 3), (40, 0.1, 3), (60, 0.05, 3)])
# Padded twice, a shifted start and only the first harmonic counted.
case("padded", 128, 400.0, 10.0, 4, 2, 2.0, [(30, 0.8, 4), (61, 0.3, 4), (90, 0.2, 2), (100, 0.05, 1)])
# Lobes that overlap: the gap sums of SINAD run backwards (an error, so 0); NF skips them.
case("overlapping", 128, 256.0, 0.0, 8, 10, 1.0, [(30, 1.0, 2), (33, 0.5, 2), (80, 0.2, 2)])
# A mark whose lobe reaches past the last bin: every figure that sums the last gap is 0.
case("edge", 64, 128.0, 0.0, 8, 10, 1.0, [(10, 1.0, 2), (62, 0.3, 1)])
# One mark: SFDR is 0, THD counts no harmonic.
case("single", 64, 64.0, 0.0, 6, 10, 1.0, [(16, 2.0, 2)])

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "frequency_figures.txt"), "w") as fh:
    fh.write("# Written by make_frequency_figures.py; do not edit.\n")
    fh.write("\n".join(out) + "\n")
