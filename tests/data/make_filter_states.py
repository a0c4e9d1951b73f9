#!/usr/bin/python3
"""Reference outputs of the streaming filter states, written to filter_states.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_filter_states.py

"@ input" holds the float32 signals: "x" (real, 400 samples), "z" (complex, 400) and "xq" (real,
with many ties).

FIR cases "fir <name>" hold "data" (i: 0 = x, 1 = z), "taps" (f or c), "up", "down", "upphase",
"downphase" (i) and "y" (float32 or complex64, rounded once from double-precision references):
scipy.signal.lfilter(taps, 1, data) for single rate; for the multirate cases with phases 0 the
first len·up/down outputs of scipy.signal.upfirdn, and with phases a NumPy model (input k at
k·up + upphase of the up-sampled stream, output j taken at j·down + downphase).

IIR cases "iir <name>" hold "taps" (numerator then denominator), "y" and "yz": lfilter in double
precision from the float32 inputs x and z.

Zero-pole cases "zp <name>" hold "z", "p" (complex64), "k" and "y", "yz": the same filters from
the float32 zeros and poles as second-order sections (scipy.signal.zpk2sos, sosfilt) in double
precision.

Median cases "median <S>" hold "yq" and "yx": the median of the S samples of xq (or x) before each
one (zeros before the start), from scipy.signal.medfilt over the zero history followed by the input.
"""
import os

import numpy as np
import scipy.signal

from reference_cases import case_lines

rng = np.random.default_rng(20261217)
N = 400
F32, C64 = np.float32, np.complex64
x = rng.standard_normal(N).astype(F32)
z = (rng.standard_normal(N) + 1j * rng.standard_normal(N)).astype(C64)
# Coarse values with many ties for the median.
xq = np.round(rng.standard_normal(N) * 4).astype(F32)
out = case_lines("input", {"x": x, "z": z, "xq": xq})


def data_of(name):
    return {"x": x, "z": z}[name]


def fir_single(name, taps, data):
    d = data_of(data).astype(np.complex128 if np.iscomplexobj(data_of(data)) else np.float64)
    y = scipy.signal.lfilter(taps.astype(np.complex128 if np.iscomplexobj(taps) else np.float64), [1.0], d)
    y = y.astype(C64) if np.iscomplexobj(y) else y.astype(F32)
    return case_lines("fir " + name, {"data": np.array([0 if data == "x" else 1]), "taps": taps,
                                      "up": np.array([1]), "down": np.array([1]),
                                      "upphase": np.array([0]), "downphase": np.array([0]), "y": y})


def multirate_model(taps, data, up, down, upphase, downphase):
    u = np.zeros(len(data) * up, dtype=np.float64)
    u[upphase::up] = data
    v = np.convolve(taps.astype(np.float64), u)[: len(u)]
    return v[downphase::down][: len(data) * up // down]


def fir_multi(name, taps, up, down, upphase=0, downphase=0):
    n = (N // down) * down
    d = x[:n].astype(np.float64)
    if upphase == 0 and downphase == 0:
        y = scipy.signal.upfirdn(taps.astype(np.float64), d, up, down)[: n * up // down]
    else:
        y = multirate_model(taps, d, up, down, upphase, downphase)
    return case_lines("fir " + name, {"data": np.array([0]), "taps": taps, "up": np.array([up]),
                                      "down": np.array([down]), "upphase": np.array([upphase]),
                                      "downphase": np.array([downphase]), "y": y.astype(F32)})


h31 = scipy.signal.firwin(31, 0.3).astype(F32)
h200 = scipy.signal.firwin(200, 0.1).astype(F32)  # long enough for the transform path
hc = (scipy.signal.firwin(21, 0.2) * np.exp(1j * 0.7 * np.arange(21))).astype(C64)
hc150 = (scipy.signal.firwin(150, 0.2) * np.exp(1j * 0.4 * np.arange(150))).astype(C64)
out += fir_single("real31", h31, "x")
out += fir_single("real200", h200, "x")
out += fir_single("one_tap", np.array([0.5], dtype=F32), "x")
out += fir_single("cplx_data_real31", h31, "z")
out += fir_single("cplx_data_cplx21", hc, "z")
out += fir_single("real_data_cplx21", hc, "x")
out += fir_single("cplx_data_cplx150", hc150, "z")
h24 = scipy.signal.firwin(24, 0.25).astype(F32)
out += fir_multi("up2_down3", h24, 2, 3)
out += fir_multi("up3_down1", h24, 3, 1)
out += fir_multi("up1_down4", h24, 1, 4)
out += fir_multi("up5_down2", scipy.signal.firwin(37, 0.15).astype(F32), 5, 2)
out += fir_multi("up3_down2_phases", h24, 3, 2, upphase=2, downphase=1)
# Long decimating filters: every phase 32 taps or more (the phases run through the FFT).
out += fir_multi("up1_down2_long", scipy.signal.firwin(129, 0.45).astype(F32), 1, 2)
out += fir_multi("up1_down3_long_phase", scipy.signal.firwin(200, 0.3).astype(F32), 1, 3, downphase=2)
# Long interpolating filters: phases of 65 and 64 taps, and of 67, 67 and 66 (one transform of
# each segment serves every phase; the shorter ones are padded).
out += fir_multi("up2_down1_long", scipy.signal.firwin(129, 0.45).astype(F32), 2, 1)
out += fir_multi("up3_down1_long", scipy.signal.firwin(200, 0.3).astype(F32), 3, 1)

for name, (b, a) in {
    "butter8": scipy.signal.butter(8, 0.2),
    "ellip6": scipy.signal.ellip(6, 0.5, 80, 0.05),
    "butter14": scipy.signal.butter(14, 0.4),  # beyond the orders with a fixed-order loop
    "first_order_scaled": (np.array([0.5, 0.5]), np.array([2.0, -1.0])),
}.items():
    taps = np.concatenate([b, a]).astype(F32)
    bb, aa = taps[: len(b)].astype(np.float64), taps[len(b):].astype(np.float64)
    out += case_lines("iir " + name, {"taps": taps,
                                      "y": scipy.signal.lfilter(bb, aa, x.astype(np.float64)).astype(F32),
                                      "yz": scipy.signal.lfilter(bb, aa, z.astype(np.complex128)).astype(C64)})


for name, (zz, pp, kk) in {
    # Narrow and steep: a single-precision transfer function of it misses its pass band.
    "ellip6_narrow": scipy.signal.ellip(6, 1.0, 60.0, 1 / 24, output="zpk"),
    "butter5_highpass": scipy.signal.butter(5, 0.3, "highpass", output="zpk"),
    "cheby2_3_bandstop": scipy.signal.cheby2(3, 40, [0.2, 0.5], "bandstop", output="zpk"),
    "bessel3_bandpass": scipy.signal.bessel(3, [0.2, 0.5], "bandpass", output="zpk"),
}.items():
    zz, pp = zz.astype(C64), pp.astype(C64)
    sos = scipy.signal.zpk2sos(zz.astype(np.complex128), pp.astype(np.complex128), float(kk))
    out += case_lines("zp " + name, {"z": zz, "p": pp, "k": np.array([kk], dtype=np.float64),
                                     "y": scipy.signal.sosfilt(sos, x.astype(np.float64)).astype(F32),
                                     "yz": scipy.signal.sosfilt(sos, z.astype(np.complex128)).astype(C64)})


def preceding_medians(data, s):
    w = np.concatenate([np.zeros(s, dtype=F32), data])
    return scipy.signal.medfilt(w, s)[s // 2: s // 2 + N].astype(F32)


for s in (1, 5, 101, 301):
    out += case_lines("median %d" % s, {"yq": preceding_medians(xq, s), "yx": preceding_medians(x, s)})

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "filter_states.txt")
with open(path, "w") as f:
    f.write("\n".join(out) + "\n")
