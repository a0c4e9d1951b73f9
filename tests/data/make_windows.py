#!/usr/bin/python3
"""Reference windows and Bessel values for the window tests, written to windows.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_windows.py

Case "<window> <N> <s|p>" (symmetric or periodic) holds "param" (the window parameter, d) and
"w" (the N window values, d). Where SciPy defines the same window it is the reference: hann,
hamming and blackman through get_window, bartlett, the three-term cosine sums through
general_cosine, kaiser with both ends set to 0. The cosine taper, the Chebyshev series and the
exponent window are NumPy models of our definitions. The Hann, Hamming and Bartlett routines
leave 2 points or fewer alone and Blackman 3 or fewer (periodic windows count N + 1 points);
the Bartlett, cosine-taper, Kaiser, Chebyshev and exponent windows have no periodic mode.
A single symmetric point of a cosine sum is 1.

Case "i0" holds "x" and "i0" (scipy.special.i0).
"""
import os

import numpy as np
import scipy.signal
import scipy.special

from reference_cases import case_lines

LENGTHS = [1, 2, 3, 4, 5, 64, 65]


def gated(n, periodic, min_points, make):
    """make(M) symmetric on M points; periodic windows are the first n of n + 1 points."""
    m = n + 1 if periodic else n
    if m <= min_points:
        return np.ones(n)
    return make(m)[:n]


def cosine_sum(a, n, periodic):
    # Periodic: the first n of n + 1 symmetric points (SciPy's sym=False gives 1 for n = 1).
    if periodic:
        return scipy.signal.windows.general_cosine(n + 1, a, sym=True)[:n]
    return scipy.signal.windows.general_cosine(n, a, sym=True)


def cosine_taper(n, percent):
    w = np.ones(n)
    m = int(np.round(percent * n / 200.0))  # halves to even
    if m == 1:
        w[0] = w[-1] = 0
    elif m > 1:
        step = np.pi / (m - 1)
        for j in range(min(m, n)):
            w[j] = (1 - np.cos(j * step)) / 2
        for j in range(m, 2 * m):
            pos = n - 2 * m + j
            if pos >= 0:
                w[pos] = (1 - np.cos(j * step)) / 2
    return w


def chebyshev(n, att):
    if n < 2:
        return np.ones(n)
    h = n // 2
    q = [1.0 / ((k + 1) * (k + 2)) for k in range(h)]
    c = 10.0 ** (2.5 * att / 20.0)
    e = np.log10(c + np.sqrt(c * c - 1))
    r = np.tanh(e / (n - 1)) ** 2
    w = np.zeros(n)
    w[0] = w[n - 1] = 1.0 / (n - 1)
    top = 1.0 / (n - 1)
    for j in range(2, h + n % 2 + 1):
        t, s = r, 0.0
        for k in range(1, j - 1):
            t = t * r * (j - 1 - k) * (n - j - k) * q[k - 1]
            s += t
        w[j - 1] = w[n - j] = r + s
        top = max(top, r + s)
    return w / top


def kaiser(n, beta):
    w = scipy.signal.windows.kaiser(n, beta, sym=True).astype(float)
    w[0] = w[-1] = 0.0
    return w


def exponent(n, final):
    if n < 2:
        return np.ones(n)
    return final ** (np.arange(n) / (n - 1.0))


def windows(n, periodic):
    """(name, param, values) of every window at length n in one mode."""
    yield "hanning", 0, gated(n, periodic, 2, lambda m: scipy.signal.get_window("hann", m, fftbins=False))
    yield "hamming", 0, gated(n, periodic, 2, lambda m: scipy.signal.get_window("hamming", m, fftbins=False))
    yield "blackman", -0.16, gated(n, periodic, 3, lambda m: scipy.signal.get_window("blackman", m, fftbins=False))
    alpha = -0.25
    yield "blackman_alpha", alpha, gated(
        n, periodic, 3, lambda m: scipy.signal.windows.general_cosine(m, [(alpha + 1) / 2, 0.5, -alpha / 2]))
    yield "flattop", 0, cosine_sum([0.2810639, 0.5208972, 0.1980399], n, periodic)
    yield "blackmanharris", 0, cosine_sum([0.42323, 0.49755, 0.07922], n, periodic)
    yield "blackmanexact", 0, cosine_sum([0.42659071, 0.49656062, 0.07684867], n, periodic)
    # No periodic mode: the periodic cases expect the symmetric window.
    yield "bartlett", 0, (scipy.signal.windows.bartlett(n) if n > 2 else np.ones(n))
    yield "cosinetapered", 20, cosine_taper(n, 20.0)
    yield "kaiser", 6.5, kaiser(n, 6.5)
    yield "chebyshev", 80, chebyshev(n, 80.0)
    yield "exponent", 0.25, exponent(n, 0.25)


def main():
    out = []
    for n in LENGTHS:
        for periodic in (False, True):
            for name, param, w in windows(n, periodic):
                out += case_lines("%s %d %s" % (name, n, "p" if periodic else "s"),
                                  {"param": np.float64(param), "w": np.asarray(w, dtype=np.float64)})
    # A wider taper than ApplyWindow uses, so that the taper routine's own percent is tested.
    for n in (10, 64, 65):
        out += case_lines("cosinetapered50 %d s" % n, {"param": np.float64(50), "w": cosine_taper(n, 50.0)})
    x = np.array([0.0, 0.5, 1.0, 2.5, 5.0, 10.0, 30.0, 60.0])
    out += case_lines("i0", {"x": x, "i0": scipy.special.i0(x)})
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "windows.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
