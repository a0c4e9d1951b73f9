#!/usr/bin/python3
"""Reference values for the linear-system conversions and frequency transformations, written to
linsys.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_linsys.py

Each case starts with a line "@ <name>"; each array follows on one line as
"<field> <type> <count> <values...>", type f = float32, c = complex64 (real and imaginary
parts), d = float64. Inputs are singles; every reference is computed in double from those
singles. Complex references (roots, responses) are d arrays of interleaved real and imaginary
parts. Frequencies: w in rad/s (analog), wd in rad/sample (digital, 0..pi).

Cases:
  sys/<name>       a system z, p, k; its response h at j*w; num, den of scipy's zpk2tf (num
                   padded in front to den's length); a, b, c, d of scipy's zpk2ss rounded to
                   singles (a row by row) with the poles ss_p, invariant zeros ss_z and gain ss_k
                   of that rounded state space.
  lp2lp/<name>, lp2hp/<name>, lp2bp/<name>, lp2bs/<name>
                   scipy's lp2*_zpk of the system with wo (and bw): z, p, k and the response h at
                   j*w. Only the prototypes (zeros at infinity: none, or one with an odd order)
                   have lp2hp, lp2bp and lp2bs cases; the other systems have them under
                   gen-lp2hp/, gen-lp2bp/, gen-lp2bs/.
  bilinear/<name>  scipy's bilinear_zpk of the system with fs (zeros at infinity become zeros at
                   -1, appended): z, p, k and the response h at exp(j*wd).
  tf2zpk/<name>    a digital transfer function b, a (ascending powers of 1/z); scipy's tf2zpk of
                   them with the numerator padded to the denominator's length: z, p, k; the
                   response h at exp(j*wd).
  dlp/<name>, dhp/<name>, dbp/<name>, dbs/<name>
                   a digital lowpass z, p, k with cutoff wc, transformed to the new cutoff wn (band
                   centre wn = sqrt(f1*f2), width bw = f2 - f1): the expected response h at
                   exp(j*wd). Butterworth cases: scipy's butter design of the target filter (the
                   all-pass substitution of a bilinear Butterworth filter is again one). Other
                   cases: the old response at the mapped variable, H(N(z)/D(z)) / H(1).
  dbp-centre/<name> the same for band-pass targets whose centre (in the bilinear warping) lies
                   where the numerator and the denominator product of a Butterworth band-pass of
                   that order are both purely imaginary, their ratio real: pi/4 for order 2, pi/3
                   for order 3, 3*pi/8 for order 4.
"""
import os
import warnings

import numpy as np
from scipy import linalg, optimize, signal

from reference_cases import case_lines

F32, C64 = np.float32, np.complex64
out = []


def case(name, **fields):
    out.extend(case_lines(name, fields))


def single(v):
    """Rounded to single (complex64 for complex values) and back to double."""
    v = np.asarray(v)
    if np.iscomplexobj(v):
        return v.astype(C64).astype(np.complex128)
    return v.astype(F32).astype(np.float64)


def cd(v):
    """Complex values as interleaved doubles."""
    v = np.atleast_1d(np.asarray(v, dtype=np.complex128))
    return np.column_stack((v.real, v.imag)).ravel()


def zpk_at(z, p, k, s):
    """k * prod(s - z) / prod(s - p) at every s."""
    s = np.asarray(s, dtype=np.complex128)[:, None]
    return k * np.prod(s - np.asarray(z), axis=1) / np.prod(s - np.asarray(p), axis=1)


def ss_at(a, b, c, d, s):
    """c (sI - a)^-1 b + d at every s."""
    n = a.shape[0]
    return np.array([c @ np.linalg.solve(si * np.eye(n) - a, b) + d for si in s])


def ss_zeros(a, b, c, d):
    """Invariant zeros (finite generalised eigenvalues of the system pencil) and gain (D or the
    first non-zero Markov parameter c a^(r-1) b, r the count of zeros at infinity)."""
    n = a.shape[0]
    m = np.block([[a, b[:, None]], [c[None, :], np.array([[d]])]])
    e = np.zeros((n + 1, n + 1))
    e[:n, :n] = np.eye(n)
    alpha, beta = linalg.eig(m, e, right=False, homogeneous_eigvals=True)
    finite = np.abs(beta) > 1e-9 * np.abs(alpha)
    z = alpha[finite] / beta[finite]
    r = n - z.size
    k = d if r == 0 else c @ np.linalg.matrix_power(a, r - 1) @ b
    return z, k


# Systems: analog prototypes (cutoff 1 rad/s) of odd and even order with and without zeros, and
# a few general systems: an odd zero count, real zeros in the right half plane, more than one
# zero at infinity.
prototypes = {
    "butter1": signal.buttap(1),
    "butter4": signal.buttap(4),
    "cheb1_2": signal.cheb1ap(2, 0.5),
    "cheb1_5": signal.cheb1ap(5, 1.0),
    "ellip3": signal.ellipap(3, 1.0, 40.0),
    "ellip4": signal.ellipap(4, 0.5, 50.0),
    "ellip5": signal.ellipap(5, 0.1, 60.0),
}
general = {
    "zero1pole2": ([-3.0], [-1 + 2j, -1 - 2j], 2.0),
    "zero3pole4": ([0.5, -2 + 1j, -2 - 1j], [-1.0, -0.5 + 3j, -0.5 - 3j, -4.0], -1.5),
    "zero1pole3": ([-3.0], [-1.0, -2 + 1j, -2 - 1j], 1.0),
    "rhpzero": ([2.0, -1.5], [-1.0, -2 + 1j, -2 - 1j], 1.5),
}
systems = {}
for name, (z, p, k) in list(prototypes.items()) + list(general.items()):
    systems[name] = (single(np.asarray(z, dtype=complex)), single(np.asarray(p, dtype=complex)),
                     float(single(k)))

w = np.logspace(-1, 1, 25)
wd = np.pi * np.linspace(0.01, 0.99, 33)
ez = np.exp(1j * wd)

for name, (z, p, k) in systems.items():
    num, den = signal.zpk2tf(z, p, k)
    num = np.concatenate((np.zeros(den.size - num.size), num))
    a, b, c, d = (single(x) for x in signal.zpk2ss(z, p, k))
    b, c, d = b[:, 0], c[0, :], d[0, 0]
    zs, ks = ss_zeros(a, b, c, d)
    case("sys/" + name, z=z.astype(C64), p=p.astype(C64), k=np.float32(k), w=w,
         h=cd(zpk_at(z, p, k, 1j * w)), num=num.real, den=den.real,
         a=a.astype(F32).ravel(), b=b.astype(F32), c=c.astype(F32), d=np.float32(d),
         ss_p=cd(np.linalg.eigvals(a)), ss_z=cd(zs), ss_k=np.float64(ks))

# Analog transformations.
for i, (name, (z, p, k)) in enumerate(systems.items()):
    wo = float(single([0.5, 2.0, 3.0][i % 3]))
    bw = float(single([0.25, 0.8, 1.5][i % 3]))
    wt = wo * w
    zt, pt, kt = signal.lp2lp_zpk(z, p, k, wo)
    case("lp2lp/" + name, wo=np.float32(wo), w=wt, z=cd(zt), p=cd(pt), k=np.float64(kt),
         h=cd(zpk_at(zt, pt, kt, 1j * wt)))
    prefix = "" if name in prototypes else "gen-"
    zt, pt, kt = signal.lp2hp_zpk(z, p, k, wo)
    case(prefix + "lp2hp/" + name, wo=np.float32(wo), w=wt, z=cd(zt), p=cd(pt),
         k=np.float64(kt), h=cd(zpk_at(zt, pt, kt, 1j * wt)))
    for kind, fn in (("bp", signal.lp2bp_zpk), ("bs", signal.lp2bs_zpk)):
        zt, pt, kt = fn(z, p, k, wo, bw)
        case(prefix + "lp2" + kind + "/" + name, wo=np.float32(wo), bw=np.float32(bw), w=wt,
             z=cd(zt), p=cd(pt), k=np.float64(kt), h=cd(zpk_at(zt, pt, kt, 1j * wt)))

# Bilinear transform.
for i, (name, (z, p, k)) in enumerate(systems.items()):
    fs = [2.0, 8.0][i % 2]
    zt, pt, kt = signal.bilinear_zpk(z, p, k, fs)
    case("bilinear/" + name, fs=np.float32(fs), wd=wd, z=cd(zt), p=cd(pt), k=np.float64(kt),
         h=cd(zpk_at(zt, pt, kt, ez)))

# Digital transfer functions: Num and Den in ascending powers of 1/z; tf2zpk reads equal-length
# coefficient lists as powers of z, which is the same system.
digital_tf = {
    "butter4": signal.butter(4, 0.3),
    "cheb1_5": signal.cheby1(5, 1.0, 0.45),
    "ellip3": signal.ellip(3, 1.0, 40.0, 0.6),
    "short_num": ([0.5, 0.25], [1.0, -0.9, 0.2]),
    "leading_zero": ([0.0, 0.0, 1.0, -0.3], [2.0, -0.5, 0.1, 0.05]),
}
for name, (bn, an) in digital_tf.items():
    bn, an = single(bn), single(an)
    bp = np.concatenate((bn, np.zeros(an.size - bn.size)))
    with warnings.catch_warnings():
        # Leading zeros of the numerator (pure delays) are stripped, as they should be.
        warnings.simplefilter("ignore", signal.BadCoefficients)
        zt, pt, kt = signal.tf2zpk(bp, an)
    case("tf2zpk/" + name, b=bn.astype(F32), a=an.astype(F32), wd=wd, z=cd(zt), p=cd(pt),
         k=np.float64(kt), h=cd(zpk_at(zt, pt, kt, ez)))


# Digital all-pass transformations.
def mapping(kind, wn, bw, wc):
    """Coefficients N, D (descending powers of z) with old z = N(z) / D(z)."""
    wcr, wr = np.pi * wc, np.pi * wn
    if kind == "lp":
        al = np.sin((wcr - wr) / 2) / np.sin((wcr + wr) / 2)
        return [1.0, -al], [-al, 1.0]
    if kind == "hp":
        al = -np.cos((wcr + wr) / 2) / np.cos((wcr - wr) / 2)
        return [-1.0, -al], [al, 1.0]
    f1 = (np.sqrt(4 * wn**2 + bw**2) - bw) / 2
    w1, w2 = np.pi * f1, np.pi * (f1 + bw)
    beta = np.cos((w2 + w1) / 2) / np.cos((w2 - w1) / 2)
    if kind == "bp":
        kk = np.tan(wcr / 2) / np.tan((w2 - w1) / 2)
        a1, a2 = 2 * beta * kk / (kk + 1), (kk - 1) / (kk + 1)
        return [-1.0, a1, -a2], [a2, -a1, 1.0]
    kk = np.tan((w2 - w1) / 2) * np.tan(wcr / 2)
    a1, a2 = 2 * beta / (kk + 1), (1 - kk) / (1 + kk)
    return [1.0, -a1, a2], [a2, -a1, 1.0]


def band_edges(wn, bw):
    f1 = (np.sqrt(4 * wn**2 + bw**2) - bw) / 2
    return [f1, f1 + bw]


digital_lp = {
    "butter3": (3, signal.butter(3, 0.4, output="zpk"), 0.4),
    "butter4": (4, signal.butter(4, 0.3, output="zpk"), 0.3),
    "cheb1_5": (None, signal.cheby1(5, 1.0, 0.5, output="zpk"), 0.5),
    "ellip4": (None, signal.ellip(4, 0.5, 50.0, 0.35, output="zpk"), 0.35),
}
targets = {"lp": (0.25, 0.0), "hp": (0.6, 0.0), "bp": (0.45, 0.2), "bs": (0.5, 0.3)}
btypes = {"lp": "lowpass", "hp": "highpass", "bp": "bandpass", "bs": "bandstop"}
for name, (order, (z, p, k), wc) in digital_lp.items():
    z, p, k = single(z), single(p), float(single(k))
    for kind, (wn, bw) in targets.items():
        wn, bw = float(single(wn)), float(single(bw))
        if order is not None:
            wt = wn if kind in ("lp", "hp") else band_edges(wn, bw)
            zr, pr, kr = signal.butter(order, wt, btypes[kind], output="zpk")
            h = zpk_at(zr, pr, kr, ez)
        else:
            n, d = mapping(kind, wn, bw, float(single(wc)))
            h = zpk_at(z, p, k, np.polyval(n, ez) / np.polyval(d, ez)) / zpk_at(z, p, k, [1.0])
        case("d%s/%s" % (kind, name), z=z.astype(C64), p=p.astype(C64), k=np.float32(k),
             wc=np.float32(wc), wn=np.float32(wn), bw=np.float32(bw), wd=wd, h=cd(h))

# Band centres w0 = 2*arctan(sqrt(tan(pi*f1/2)*tan(pi*f2/2))) at which the numerator product
# (z - 1)^N (z + 1)^N of a Butterworth band-pass is purely imaginary.
for order, w0, bw in ((2, np.pi / 4, 0.2), (3, np.pi / 3, 0.2), (4, 3 * np.pi / 8, 0.15)):
    z, p, k = signal.butter(order, 0.4, output="zpk")
    z, p, k = single(z), single(p), float(single(k))

    def centre_miss(f1):
        return np.tan(np.pi * f1 / 2) * np.tan(np.pi * (f1 + bw) / 2) - np.tan(w0 / 2)**2

    f1 = optimize.brentq(centre_miss, 1e-6, 1 - bw - 1e-6)
    wn, bw = float(single(np.sqrt(f1 * (f1 + bw)))), float(single(bw))
    zr, pr, kr = signal.butter(order, band_edges(wn, bw), "bandpass", output="zpk")
    case("dbp-centre/butter%d" % order, z=z.astype(C64), p=p.astype(C64), k=np.float32(k),
         wc=np.float32(0.4), wn=np.float32(wn), bw=np.float32(bw), wd=wd, h=cd(zpk_at(zr, pr, kr, ez)))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "linsys.txt"), "w") as f:
    f.write("# Written by make_linsys.py; do not edit.\n")
    f.write("\n".join(out) + "\n")
