#!/usr/bin/python3
"""Reference values for the signal generation and analysis routines, written to routines.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_routines.py

Each case starts with a line "@ <name>"; each array follows on one line as
"<field> <type> <count> <values...>", type f = float32, c = complex64 (real and imaginary
parts), d = float64. Inputs are singles; every reference is computed in double from them.

Cases:
  goertzel/real, goertzel/complex
                 x and relative frequencies f; v = sum x[n] exp(-2 pi i f n) at each f.
  czt/zoom       the 1000-sample real x at fs 8000, 900..1100 Hz in m = 400 points:
                 scipy.signal.czt with w = exp(-2 pi i (f1 - f0)/(m fs)), a = exp(2 pi i f0/fs).
  czt/spiral     a complex x on a spiral from radius r0 to r1: a = r0 exp(2 pi i f0/fs),
                 w = (r1/r0)^(-1/m) exp(-2 pi i (f1 - f0)/(m fs)).
  savgol/<F>_<p> savgol_coeffs(F, p, pos=r, use='dot') for every r, row by row in b (F x F).
  kaiser_beta    ripples and scipy's kaiser_beta(-20 log10 ripple) for each.
  fir/<name>     firwin(n, cutoff, window='boxcar', pass_zero, scale=False, fs) of the edges w:
                 the ideal impulse h of that type and length.
  firfrac/<name> the ideal low-pass or band-pass response p sinc(p t) (q sinc(q t) - ...) at the
                 fractional positions t = offset + step i - (n - 1)/2 in h.
  design/<name>  FirDesignByWindow cases: the taps asked for n, edges w, fs, window (name and
                 parameter p), gain g; h = g firwin(taps, cutoff, window='boxcar', scale=False)
                 times the symmetric window: the ideal impulse times the window. Kaiser designs (kaiser/<name>)
                 take ripple r: their length is the estimate round((A - 8)/(2.285 dw)) of the
                 widest transition band and the window scipy's kaiser with kaiser_beta(A). The
                 system's Kaiser window is 0 at both ends (where 1 - d^2 = 0), so the
                 references take scipy's symmetric Kaiser window with its end points set to 0.
  freq/<name>    FrequencyResponse cases: num (and den), zero padding z, window (0 rectangular,
                 1 Hann, 2 Hamming, periodic), normalize; h the expected response: scipy's
                 freqz(num·w, den·w, worN=n, whole=True) over the first n/2 + 1 points for real
                 data with a denominator (w the periodic window of the padded length n), or the
                 spectrum of num times its own periodic window zero-padded to n.
  rceps/<name>, cceps/<name>
                 the real cepstrum (x, removemean, power; Hann window) and the complex cepstrum
                 (x, z; lag) by the routines' steps in NumPy; the complex cepstrum of the
                 minimum-phase [1, a] is also checked against its series in the test.
  unwrap/rad, unwrap/deg
                 numpy.unwrap of the phases x (period 2 pi, and 360 with the degrees).
  burg/<name>, cov/<name>, mcov/<name>
                 x, order; a = [1, a1 .. ap] and the noise variance var; Burg also the reflection
                 coefficients k. Burg follows the recursion of the routine in double; the
                 covariance methods are least-squares fits of the forward (and backward)
                 prediction errors, var their mean squared residual.
  bispec/<name>  a spectrum x, index, full; the bispectrum row (row) and triangle row (tri) by
                 their definitions.
"""
import os

import numpy as np
from scipy import signal

from reference_cases import case_lines

F32, C64 = np.float32, np.complex64
rng = np.random.default_rng(19)
out = []


def case(name, **fields):
    out.extend(case_lines(name, fields))


def f32(v):
    return np.asarray(v, dtype=F32)


def c64(v):
    return np.asarray(v, dtype=C64)


# ---- Goertzel ----

for kind in ("real", "complex"):
    n = 257
    x = rng.standard_normal(n)
    if kind == "complex":
        x = c64(x + 1j * rng.standard_normal(n))
        f = f32([0.01, 0.25, 0.3333, 0.49, 0.75, 0.999])
    else:
        x = f32(x)
        f = f32([0.01, 0.1, 0.25, 0.3333, 0.49])
    xd = x.astype(np.complex128)
    v = np.array([np.sum(xd * np.exp(-2j * np.pi * float(fi) * np.arange(n))) for fi in f])
    case("goertzel/" + kind, x=x, f=f, v=c64(v))

# ---- Chirp-z ----

fs, f0, f1, m = 8000.0, 900.0, 1100.0, 400
t = np.arange(1000) / fs
x = f32(np.sin(2 * np.pi * 1000.3 * t) + 0.5 * np.cos(2 * np.pi * 950.0 * t + 0.3) + 0.1 * rng.standard_normal(1000))
w = np.exp(-2j * np.pi * (f1 - f0) / (m * fs))
a = np.exp(2j * np.pi * f0 / fs)
case("czt/zoom", x=x, fs=f32(fs), f0=f32(f0), f1=f32(f1), m=np.array([m]),
     z=c64(signal.czt(x.astype(np.float64), m, w, a)))

n, m, r0, r1, fs, f0, f1 = 300, 150, 1.02, 0.97, 1000.0, -200.0, 350.0
x = c64(rng.standard_normal(n) + 1j * rng.standard_normal(n))
w = (r1 / r0) ** (-1.0 / m) * np.exp(-2j * np.pi * (f1 - f0) / (m * fs))
a = r0 * np.exp(2j * np.pi * f0 / fs)
case("czt/spiral", x=x, fs=f32(fs), f0=f32(f0), f1=f32(f1), r0=f32(r0), r1=f32(r1), m=np.array([m]),
     z=c64(signal.czt(x.astype(np.complex128), m, w, a)))

# ---- Savitzky-Golay ----

for frame, order in ((5, 2), (7, 0), (11, 4), (21, 6), (9, 8)):
    b = np.array([signal.savgol_coeffs(frame, order, pos=r, use="dot") for r in range(frame)])
    case("savgol/%d_%d" % (frame, order), b=f32(b.ravel()))

# ---- Kaiser beta ----

ripples = np.array([0.1, 0.0891251, 0.05, 0.01, 0.0031623, 0.001, 1e-5], dtype=F32)
case("kaiser_beta", ripple=ripples,
     beta=f32([signal.kaiser_beta(-20 * np.log10(float(r))) for r in ripples]))

# ---- Ideal impulses ----

FIR = {  # name: taps, edges (Hz), pass_zero, fs
    "lowpass1": (21, [1000.0], True, 8000.0),
    "lowpass2": (31, [900.0, 1100.0], True, 8000.0),
    "lowpass_even": (20, [2500.0], True, 8000.0),
    "highpass1": (21, [3000.0], False, 8000.0),
    "highpass2": (25, [1500.0, 1700.0], False, 10000.0),
    "bandpass2": (33, [1000.0, 2000.0], False, 8000.0),
    "bandpass4": (33, [900.0, 1100.0, 1900.0, 2100.0], False, 8000.0),
    "bandstop2": (29, [1000.0, 2000.0], True, 8000.0),
    "bandstop4": (29, [900.0, 1100.0, 2900.0, 3100.0], True, 8000.0),
}
for name, (taps, edges, pass_zero, fs) in FIR.items():
    e = np.asarray(edges)
    cut = e if len(e) == 1 else (e[:1] + e[1:2]) / 2 if len(e) == 2 and name[:1] in "lh" else \
        e if len(e) == 2 else np.array([(e[0] + e[1]) / 2, (e[2] + e[3]) / 2])
    h = signal.firwin(taps, cut, window="boxcar", pass_zero=pass_zero, scale=False, fs=fs)
    case("fir/" + name, w=f32(edges), fs=f32(fs), h=f32(h))

for name, (n, edges, fs, step, offset) in {
        "lowpass": (16, [1000.0], 8000.0, 0.25, 0.0),
        "lowpass_offset": (12, [3000.0], 8000.0, 0.5, 0.3),
        "bandpass": (20, [1000.0, 2000.0], 8000.0, 0.2, -0.1)}.items():
    count = int(np.rint((n - 1) / step)) + 1
    t = offset + step * np.arange(count) - (n - 1) / 2
    p = edges[0] / (fs / 2)
    h = p * np.sinc(p * t)
    if len(edges) == 2:
        q = edges[1] / (fs / 2)
        h = q * np.sinc(q * t) - h
    case("firfrac/" + name, n=np.array([n]), w=f32(edges), fs=f32(fs), step=f32(step), offset=f32(offset), h=f32(h))

# ---- Designs by window ----


def cutoffs(edges, band):
    e = np.asarray(edges, dtype=np.float64)
    if len(e) == 1:
        return e
    if len(e) == 2:
        return e if band else e[:1] * 0 + (e[0] + e[1]) / 2
    return np.array([(e[0] + e[1]) / 2, (e[2] + e[3]) / 2])


def system_kaiser(n, beta):
    """The symmetric Kaiser window with the system's zero end points."""
    w = signal.windows.kaiser(n, beta, sym=True)
    w[0] = w[-1] = 0
    return w


# name: asked taps, taps made, edges, fs, pass_zero, scipy window, window name, parameter, gain
DESIGNS = {
    "hamming_lowpass": (31, 31, [1000.0], 8000.0, True, "hamming", "hamming", 0.0, 1.0),
    "hann_highpass_grows": (10, 11, [3000.0], 8000.0, False, "hann", "hanning", 0.0, 2.0),
    "blackman_bandpass": (40, 40, [1000.0, 2000.0], 8000.0, False, "blackman", "blackman", -0.16, 1.0),
    "kaiser_bandstop": (51, 51, [900.0, 1100.0, 2900.0, 3100.0], 8000.0, True, "kaiser", "kaiser", 6.0, 0.5),
}
for name, (asked, taps, edges, fs, pass_zero, window, wname, param, gain) in DESIGNS.items():
    band = len(edges) == 4 or (len(edges) == 2 and name.endswith(("bandpass", "bandstop")))
    h = signal.firwin(taps, cutoffs(edges, band), window="boxcar", pass_zero=pass_zero, scale=False, fs=fs)
    w = system_kaiser(taps, param) if window == "kaiser" else signal.get_window(window, taps, fftbins=False)
    h = gain * h * w
    case("design/" + name, n=np.array([asked]), w=f32(edges), fs=f32(fs), p=f32(param), g=f32(gain), h=f32(h))


def kaiser_length(w0, w1, fs, ripple):
    a = -20 * np.log10(ripple)
    return int(np.rint((a - 8) / (2.285 * np.pi * abs(w1 - w0) / (fs / 2))))


# name: edges, fs, ripple (as single), pass_zero, odd length needed
for name, (edges, fs, ripple, pass_zero, odd) in {
        "lowpass": ([1000.0, 1200.0], 8000.0, 0.001, True, False),
        "highpass": ([2000.0, 2500.0], 8000.0, 0.01, False, True),
        "bandstop4": ([900.0, 1000.0, 2900.0, 3100.0], 8000.0, 0.003, True, True)}.items():
    r = float(F32(ripple))
    e = np.asarray(edges)
    taps = max(kaiser_length(e[0], e[1], fs, r), kaiser_length(e[2], e[3], fs, r) if len(e) == 4 else 0)
    if odd and taps % 2 == 0:
        taps += 1
    beta = signal.kaiser_beta(-20 * np.log10(r))
    h = signal.firwin(taps, cutoffs(edges, len(e) == 4), window="boxcar", pass_zero=pass_zero,
                      scale=False, fs=fs) * system_kaiser(taps, beta)
    case("kaiser/" + name, w=f32(edges), fs=f32(fs), r=f32(ripple), h=f32(h))

# ---- Frequency responses and cepstra ----


def next_pow2(n):
    return max(2, 1 << (int(n) - 1).bit_length())


def periodic(kind, n):
    return np.ones(n) if kind == 0 else signal.get_window(("hann", "hamming")[kind - 1], n, fftbins=True)


b = f32([0.2, 0.3, -0.1, 0.25, 0.05])
a = f32([1.0, -0.6, 0.2])
for name, window in (("numden", 0), ("numden_hamming", 2)):
    n = next_pow2(4 * 5)
    w = periodic(window, n)
    h = signal.freqz(b.astype(np.float64) * w[:5], a.astype(np.float64) * w[:3], worN=n, whole=True)[1][: n // 2 + 1]
    case("freq/" + name, num=b, den=a, z=np.array([4]), window=np.array([window]), normalize=np.array([0]), h=c64(h))
x = f32(rng.standard_normal(20))
n = next_pow2(2 * 20)
case("freq/hann_normalized", num=x, z=np.array([2]), window=np.array([1]), normalize=np.array([1]),
     h=c64(np.fft.rfft(x * periodic(1, 20), n) / 20))
x = c64(rng.standard_normal(12) + 1j * rng.standard_normal(12))
case("freq/complex", num=x, z=np.array([1]), window=np.array([2]), normalize=np.array([0]),
     h=c64(np.fft.fft(x * periodic(2, 12), 16)))


def log_or_zero(v):
    with np.errstate(divide="ignore", invalid="ignore"):
        v = np.log(v)
    v[~np.isfinite(v)] = 0
    return v


def real_cepstrum(x, remove_mean, power):
    b = x.astype(np.float64)
    if remove_mean:
        b = b - b.mean()
    n = next_pow2(len(b))
    b = log_or_zero(np.abs(np.fft.rfft(b * periodic(1, len(b)), n)))
    if remove_mean:
        b = b - b.mean()
    if power:
        b = b[:-1]
        return np.abs(np.fft.rfft(b * periodic(1, len(b)), next_pow2(len(b))))
    b[-1] = 0
    return np.fft.irfft(b.astype(np.complex128), n)[: n // 2]


x = f32(signal.lfilter([1.0], [1.0, -0.5], rng.standard_normal(100)) + 2.0)
for remove_mean, power in ((True, False), (False, False), (True, True)):
    case("rceps/%d_%d" % (remove_mean, power), x=x, removemean=np.array([int(remove_mean)]),
         power=np.array([int(power)]), c=f32(real_cepstrum(x, remove_mean, power)))


def complex_cepstrum(x, z):
    n = next_pow2(z * len(x))
    s = np.fft.rfft(x.astype(np.float64), n)
    ph = np.unwrap(np.angle(s[:-1]))
    lag = int(np.rint(abs(ph[-1] / np.pi)))
    lag = -lag if ph[-1] > 0 else lag
    ph = ph + np.arange(len(ph)) * 2 * np.pi * lag / (2 * len(ph))
    ph = np.append(ph, 0)
    return np.fft.irfft(log_or_zero(np.abs(s)) + 1j * ph, n), lag


pulse = np.zeros(40)
pulse[3:8] = [0.5, 1.0, -0.7, 0.3, 0.1]  # a mixed-phase pulse three samples late
for name, x, z in (("pulse", f32(pulse), 2), ("noise", f32(rng.standard_normal(64)), 1)):
    c, lag = complex_cepstrum(x, z)
    case("cceps/" + name, x=x, z=np.array([z]), lag=np.array([lag]), c=f32(c))

# ---- Phase unwrapping ----

steps = rng.uniform(-2.5, 2.5, 200)
phase = np.cumsum(steps)
wrapped = f32(np.angle(np.exp(1j * phase)))
case("unwrap/rad", x=wrapped, y=f32(np.unwrap(wrapped.astype(np.float64))))
deg = f32(np.degrees(wrapped.astype(np.float64)))
case("unwrap/deg", x=deg, y=f32(np.unwrap(deg.astype(np.float64), period=360.0)))

# ---- AR estimators ----


def burg(x, p):
    """The routine's Burg recursion in double."""
    n = len(x)
    f = x.astype(np.complex128)
    b = f.copy()
    a = np.zeros(p + 1, dtype=np.complex128)
    a[0] = 1
    e = np.sum(np.abs(f) ** 2) / n
    ks = []
    for i in range(p):
        fp, bp = f[1:], b[:-1]
        k = -2 * np.sum(fp * np.conj(bp)) / (np.sum(np.abs(fp) ** 2) + np.sum(np.abs(bp) ** 2))
        f, b = fp + k * bp, bp + np.conj(k) * fp
        old = a.copy()
        for j in range(1, i + 2):
            a[j] = old[j] + k * np.conj(old[i + 1 - j])
        e = (1 - abs(k) ** 2) * e
        ks.append(k)
    return a, e, np.array(ks)


def forward_rows(x, p):
    n = len(x)
    m = np.array([[x[p + i - j - 1] for j in range(p)] for i in range(n - p)])
    return m, x[p:]


def covariance(x, p):
    m, c = forward_rows(x, p)
    sol = np.linalg.lstsq(m, -c, rcond=None)[0]
    r = m @ sol + c
    return np.concatenate(([1], sol)), np.sum(np.abs(r) ** 2) / (len(x) - p)


def modified_covariance(x, p):
    n = len(x)
    mf, cf = forward_rows(x, p)
    mb = np.conj(np.array([[x[i + k] for k in range(1, p + 1)] for i in range(n - p)]))
    cb = np.conj(x[: n - p])
    m = np.vstack((mf, mb))
    c = np.concatenate((cf, cb))
    sol = np.linalg.lstsq(m, -c, rcond=None)[0]
    r = m @ sol + c
    return np.concatenate(([1], sol)), np.sum(np.abs(r) ** 2) / (2 * (n - p))


def ar_sequence(n, poles, cplx):
    a = np.real_if_close(np.poly(poles))
    e = rng.standard_normal(n + 100)
    if cplx:
        e = e + 1j * rng.standard_normal(n + 100)
    return signal.lfilter([1.0], a, e)[100:]


def narrow(v, cplx):
    return c64(v) if cplx else f32(np.real(v))


for name, n, order, poles, cplx in (
        ("real", 200, 2, [0.9 * np.exp(0.6j), 0.9 * np.exp(-0.6j)], False),
        ("real4", 160, 4, [0.8 * np.exp(1.1j), 0.8 * np.exp(-1.1j), 0.5, -0.7], False),
        ("complex", 150, 3, [0.85 * np.exp(0.9j), 0.6 * np.exp(-2.0j)], True)):
    x = narrow(ar_sequence(n, poles, cplx), cplx)
    xd = x.astype(np.complex128)
    a, e, k = burg(xd, order)
    case("burg/" + name, x=x, order=np.array([order]), a=narrow(a, cplx), var=f32(np.real(e)), k=narrow(k, cplx))
    a, e = covariance(xd, order)
    case("cov/" + name, x=x, order=np.array([order]), a=narrow(a, cplx), var=f32(e))
    a, e = modified_covariance(xd, order)
    case("mcov/" + name, x=x, order=np.array([order]), a=narrow(a, cplx), var=f32(e))

# ---- Bispectrum rows ----


def bispectrum_row(x, index, full):
    n = len(x)
    bij = lambda i, j: x[i] * x[j] * np.conj(x[i + j])
    if not full:
        length = index + 1 if index < n // 2 else n - index
        return np.array([bij(index, j) for j in range(length)])
    h = n // 2
    row = np.zeros(h, dtype=np.complex128)
    c = index if index == h else index + 1
    for j in range(c):
        row[j] = bij(index, j)
    m = index + h if index == h else index + h + 1
    if m < n:
        for j in range(h - c):
            row[c + j] = x[m] * x[j] * np.conj(x[m + j])
    return row


def triangle_row(x, index, full):
    n = len(x)
    if not full:
        return np.array([x[index] * x[index + j] * np.conj(x[2 * index + j]) for j in range(n - 2 * index)])
    row = np.zeros(n, dtype=np.complex128)
    for k in range(index, n - index):
        row[k] = x[index] * x[k] * np.conj(x[index + k])
    return row


for n in (8, 9):
    x = c64(rng.standard_normal(n) + 1j * rng.standard_normal(n))
    xd = x.astype(np.complex128)
    for index in sorted({0, 1, n // 2 - 1, n // 2, n - 1}):
        for full in (False, True):
            fields = dict(x=x, index=np.array([index]), full=np.array([int(full)]))
            if not full or index <= n // 2:
                fields["row"] = c64(bispectrum_row(xd, index, full))
            if index <= n // 2 - 1:
                fields["tri"] = c64(triangle_row(xd, index, full))
            case("bispec/%d_%d_%d" % (n, index, int(full)), **fields)

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "routines.txt"), "w") as fh:
    fh.write("\n".join(out) + "\n")
