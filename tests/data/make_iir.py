#!/usr/bin/python3
"""Reference IIR designs and order estimates from scipy.signal, written to iir.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_iir.py

Each case starts with a line "@ <name>"; each array follows on one line as
"<field> <type> <count> <values...>" (type d = float64, f = float32, i = integer); complex
arrays are f arrays of interleaved real and imaginary parts.

  design/<method>-<type>-<order>[-analog]
      method 0 butter, 1 cheby1 (rp 1), 2 cheby2 (rs 40), 3 ellip (rp 1, rs 40), 6 bessel
      (norm='phase'); type 0 lowpass, 1 highpass, 2 bandpass, 3 bandstop; fields method, type,
      order, rp, rs, analog, wn (cutoffs: normalised to Nyquist, or rad/s when analog), and
      scipy's response h (from its zpk form) at the frequencies f of grid/digital (normalised
      to Nyquist) or grid/analog (rad/s). Digital cases also carry gref, the real part of the response
      at the point where a gain of 1 is set by the digital transformations: z = 1 for lowpass
      and bandstop, z = -1 for highpass, and for bandpass the centre exp(j*w0) with
      w0 = 2*atan(sqrt(u1*u2)/4), u = 4*tan(pi*f/2) of the two cutoffs. Analog bandstops carry
      gref at s = 0.
  order/<family>-<type>-<name>
      family 0 buttord, 1 cheb1ord, 2 cheb2ord, 3 ellipord; edges as the bands lie (type 0
      [wp, ws], 1 [ws, wp], 2 [ws1, wp1, wp2, ws2], 3 [wp1, ws1, ws2, wp2]), gpass, gstop,
      analog; scipy's order n and natural frequencies wn.
  ellip/<name>   elliptic specifications whose ripple ratio k1^2 = (10^(rp/10)-1)/(10^(rs/10)-1)
      is tiny: type, edges (as the bands lie), rp, rs; ellipord's order n and wn; the zeros z of
      ellip(n, rp, rs, wn) (digital, zpk).
  accept/ellip   the elliptic design of ellipord for 0-1 kHz pass 1 dB, 1.5-24 kHz stop 60 dB at
      48 kHz: order, wn, h as above, and its pass-band response hpass at fpass (Hz, 0-1000 by
      25).
"""
import os

import numpy as np
from scipy import signal

from reference_cases import case_lines

RP, RS = 1.0, 40.0
CUTOFFS = {0: [0.3], 1: [0.4], 2: [0.2, 0.5], 3: [0.2, 0.5]}
ANALOG_CUTOFFS = {0: [2.0], 1: [2.0], 2: [1.0, 3.0], 3: [1.0, 3.0]}
FREQS = np.linspace(0.005, 0.995, 40)
ANALOG_FREQS = np.logspace(-1, 1, 32)
BTYPES = {0: "lowpass", 1: "highpass", 2: "bandpass", 3: "bandstop"}


def design(method, btype, order, wn, analog):
    kw = dict(btype=BTYPES[btype], analog=analog, output="zpk")
    if method == 0:
        return signal.butter(order, wn, **kw)
    if method == 1:
        return signal.cheby1(order, RP, wn, **kw)
    if method == 2:
        return signal.cheby2(order, RS, wn, **kw)
    if method == 3:
        return signal.ellip(order, RP, RS, wn, **kw)
    return signal.bessel(order, wn, norm="phase", **kw)


def response(z, p, k, points):
    """k * prod(x - z) / prod(x - p) at the complex points."""
    points = np.asarray(points, complex)
    num = np.prod(points[:, None] - np.asarray(z)[None, :], axis=1) if len(z) else np.ones(len(points))
    den = np.prod(points[:, None] - np.asarray(p)[None, :], axis=1)
    return k * num / den


def reference_point(btype, wn):
    if btype in (0, 3):
        return 1.0
    if btype == 1:
        return -1.0
    u = 4 * np.tan(np.pi * np.asarray(wn) / 2)
    return np.exp(1j * 2 * np.arctan(np.sqrt(u[0] * u[1]) / 4))


def design_case(method, btype, order, analog):
    wn = (ANALOG_CUTOFFS if analog else CUTOFFS)[btype]
    z, p, k = design(method, btype, order, wn, analog)
    pts = 1j * ANALOG_FREQS if analog else np.exp(1j * np.pi * FREQS)
    name = "design/%d-%d-%d%s" % (method, btype, order, "-analog" if analog else "")
    fields = {"method": np.array([method]), "type": np.array([btype]), "order": np.array([order]),
              "rp": np.float64(RP), "rs": np.float64(RS), "analog": np.array([int(analog)]),
              "wn": np.array(wn, np.float64), "h": response(z, p, k, pts)}
    if not analog:
        fields["gref"] = np.float64(response(z, p, k, [reference_point(btype, wn)])[0].real)
    elif btype == 3:
        fields["gref"] = np.float64(response(z, p, k, [0.0])[0].real)
    return case_lines(name, complex_fields(fields))


def complex_fields(fields):
    """Complex arrays as interleaved f arrays of real and imaginary parts (singles hold the
    responses closer than any tolerance of the tests needs)."""
    out = {}
    for key, v in fields.items():
        v = np.asarray(v)
        if np.iscomplexobj(v):
            out[key] = np.column_stack([v.real, v.imag]).ravel().astype(np.float32)
        else:
            out[key] = v
    return out


ORDER_SPECS = [
    # type, name, edges, gpass, gstop, analog
    (0, "a", [0.2, 0.3], 3.0, 40.0, False),
    (0, "b", [0.1, 0.12], 0.5, 60.0, False),
    (1, "a", [0.3, 0.45], 1.0, 50.0, False),
    (2, "a", [0.1, 0.2, 0.5, 0.6], 1.0, 40.0, False),
    (3, "a", [0.1, 0.2, 0.5, 0.6], 1.0, 40.0, False),
    (0, "analog", [1.0, 2.0], 1.0, 40.0, True),
    (2, "analog", [1.0, 2.0, 4.0, 6.0], 1.0, 30.0, True),
    (3, "analog", [1.0, 2.0, 4.0, 6.0], 1.0, 30.0, True),
]
ORDER_FUNCS = [signal.buttord, signal.cheb1ord, signal.cheb2ord, signal.ellipord]
ELLIP_SPECS = [
    # name, type, edges, rp, rs
    ("lp-0.1-60", 0, [0.2, 0.25], 0.1, 60.0),
    ("lp-0.5-70", 0, [0.2, 0.25], 0.5, 70.0),
    ("lp-1-70", 0, [0.2, 0.25], 1.0, 70.0),
    ("bp-1-50", 2, [0.1, 0.2, 0.5, 0.6], 1.0, 50.0),
]


def scipy_edges(btype, edges):
    if btype == 0:
        return edges[0], edges[1]
    if btype == 1:
        return edges[1], edges[0]
    if btype == 2:
        return [edges[1], edges[2]], [edges[0], edges[3]]
    return [edges[0], edges[3]], [edges[1], edges[2]]


def main():
    out = case_lines("grid/digital", {"f": FREQS}) + case_lines("grid/analog", {"f": ANALOG_FREQS})
    for method in (0, 1, 2, 3, 6):
        for btype in range(4):
            orders = range(1, 7) if btype == 0 else (2, 3, 6)
            for order in orders:
                out += design_case(method, btype, order, False)
            for order in (8, 10):
                if btype in (0, 2):
                    out += design_case(method, btype, order, False)
            out += design_case(method, btype, 4, True)
    for family, fn in enumerate(ORDER_FUNCS):
        for btype, name, edges, gpass, gstop, analog in ORDER_SPECS:
            wp, ws = scipy_edges(btype, edges)
            n, wn = fn(wp, ws, gpass, gstop, analog=analog)
            out += case_lines("order/%d-%d-%s" % (family, btype, name), {
                "edges": np.array(edges, np.float64), "gpass": np.float64(gpass), "gstop": np.float64(gstop),
                "analog": np.array([int(analog)]), "n": np.array([n]), "wn": np.atleast_1d(np.asarray(wn, np.float64))})
    for name, btype, edges, rp, rs in ELLIP_SPECS:
        wp, ws = scipy_edges(btype, edges)
        n, wn = signal.ellipord(wp, ws, rp, rs)
        z, p, k = signal.ellip(n, rp, rs, wn, btype=BTYPES[btype], output="zpk")
        out += case_lines("ellip/" + name, complex_fields({
            "type": np.array([btype]), "edges": np.array(edges, np.float64), "rp": np.float64(rp),
            "rs": np.float64(rs), "n": np.array([n]), "wn": np.atleast_1d(np.asarray(wn, np.float64)),
            "z": np.asarray(z)}))
    wp, ws = 1000 / 24000, 1500 / 24000
    n, wn = signal.ellipord(wp, ws, 1.0, 60.0)
    z, p, k = signal.ellip(n, 1.0, 60.0, wn, output="zpk")
    out += case_lines("accept/ellip", complex_fields({
        "order": np.array([n]), "wn": np.atleast_1d(np.float64(wn)),
        "h": response(z, p, k, np.exp(1j * np.pi * FREQS)),
        "fpass": np.arange(0, 1001, 25, dtype=np.float64),
        "hpass": response(z, p, k, np.exp(2j * np.pi * np.arange(0, 1001, 25) / 48000))}))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "iir.txt")
    with open(path, "w") as f:
        f.write("# Written by make_iir.py; do not edit.\n")
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
