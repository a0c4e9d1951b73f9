#!/usr/bin/python3
"""Writes reduce_reference.txt: inputs and NumPy/SciPy reference values for the reductions of
vectors (sums, means, extremes, norms, moments, median, products, dot products).

Run with Debian's /usr/bin/python3. Inputs are float32 values; every reference is computed in
double precision from exactly those values.

File format: records of a header line "<name> <count>" followed by <count> numbers, one per line.
Complex arrays are interleaved (real, imaginary). Per real input <v> (r1, r2, r7, r1000, ones):
  <v>                 the values
  <v>.sum .mean .max .argmax .min .argmin .norm .rms .median .prod
  <v>.std             sample standard deviation (ddof 1), when there are at least 2 values
  <v>.m .s            the mean and standard deviation rounded to float32 (the arguments given
                      to skewness and kurtosis)
  <v>.skew .kurt      bias-corrected sample skewness and excess kurtosis from m and s (these are
                      scipy.stats.skew/kurtosis(bias=False) when m and s are exact)
  <v>.dot             dot product with <v>b, the second input of that length
Ranged values of r1000 over [100, 600): r1000.range.* with the index of extremes in the whole
vector, and range.std_m: the standard deviation around the float32 mean of the range.
offset: values 1e4 plus noise of deviation 0.01; offset.std (ddof 1) and offset.m, the float32 mean.
Per complex input c5, c100: sum, mean, norm, rms, prod, argmax and argmin of the magnitude (the
squared magnitudes rounded to float32), dot with <c>b, vdot (the second operand conjugated) and
dot_real: dot with the real vector <c>r.
"""
import os

import numpy as np
import scipy.stats


def interleave(c):
    out = np.empty(2 * len(c))
    out[0::2] = c.real
    out[1::2] = c.imag
    return out


def skew_kurt(x, m, s):
    n = len(x)
    z = (x - m) / s
    skew = (z ** 3).sum() * n / ((n - 1) * (n - 2)) if n > 2 else np.nan
    kurt = ((z ** 4).sum() * n * (n + 1) / (n - 1) - 3 * (n - 1) ** 2) / ((n - 2) * (n - 3)) if n > 3 else np.nan
    return skew, kurt


def main():
    rng = np.random.default_rng(20240611)
    records = []

    def put(name, values):
        values = np.atleast_1d(np.asarray(values, dtype=np.float64))
        records.append((name, ["%.17g" % v for v in values]))

    def real_input(name, x, second):
        x64 = x.astype(np.float64)
        n = len(x)
        put(name, x64)
        put(name + "b", second.astype(np.float64))
        put(name + ".sum", x64.sum())
        put(name + ".mean", x64.mean())
        put(name + ".max", x64.max())
        put(name + ".argmax", np.argmax(x64))
        put(name + ".min", x64.min())
        put(name + ".argmin", np.argmin(x64))
        put(name + ".norm", np.linalg.norm(x64))
        put(name + ".rms", np.sqrt(np.mean(x64 ** 2)))
        put(name + ".median", np.median(x64))
        put(name + ".prod", np.prod(x64))
        put(name + ".dot", np.dot(x64, second.astype(np.float64)))
        if n >= 2:
            put(name + ".std", x64.std(ddof=1))
            m = np.float32(x64.mean())
            s = np.float32(x64.std(ddof=1))
            put(name + ".m", m)
            put(name + ".s", s)
            skew, kurt = skew_kurt(x64, np.float64(m), np.float64(s))
            if n > 3:
                # The formulas agree with SciPy's bias-corrected estimators (up to the rounding
                # of m and s to float32).
                assert abs(skew - scipy.stats.skew(x64, bias=False)) < 1e-5 * max(1, abs(skew))
                assert abs(kurt - scipy.stats.kurtosis(x64, bias=False)) < 1e-5 * max(1, abs(kurt))
            put(name + ".skew", skew)
            put(name + ".kurt", kurt)
        return x64

    def f32(v):
        return np.asarray(v, dtype=np.float32)

    real_input("r1", f32(rng.standard_normal(1)), f32(rng.standard_normal(1)))
    real_input("r2", f32(rng.standard_normal(2)), f32(rng.standard_normal(2)))
    real_input("r7", f32(rng.standard_normal(7) * 2), f32(rng.standard_normal(7)))
    r1000 = real_input("r1000", f32(3 * rng.standard_normal(1000) + 1), f32(rng.standard_normal(1000)))
    # Values near 1, so that the product of a thousand of them stays finite.
    real_input("ones", f32(1 + 0.05 * rng.standard_normal(1000)), f32(rng.standard_normal(1000)))
    # A large offset next to a small spread: float32 holds the mean only to about 5e-4, which a
    # deviation of 0.01 must not feel. A generator of its own keeps the other inputs as they were.
    offset = f32(1e4 + 0.01 * np.random.default_rng(20261217).standard_normal(1000)).astype(np.float64)
    put("offset", offset)
    put("offset.std", offset.std(ddof=1))
    put("offset.m", np.float32(offset.mean()))

    lo, hi = 100, 600
    part = r1000[lo:hi]
    put("r1000.range.sum", part.sum())
    put("r1000.range.mean", part.mean())
    put("r1000.range.max", part.max())
    put("r1000.range.argmax", lo + np.argmax(part))
    put("r1000.range.min", part.min())
    put("r1000.range.argmin", lo + np.argmin(part))
    put("r1000.range.norm", np.linalg.norm(part))
    put("r1000.range.rms", np.sqrt(np.mean(part ** 2)))
    put("r1000.range.median", np.median(part))
    m = np.float64(np.float32(part.mean()))
    n = len(part)
    put("r1000.range.m", m)
    put("r1000.range.std_m", np.sqrt(((part - m) ** 2).sum() / (n - 1)))

    for name, n in (("c5", 5), ("c100", 100)):
        scale = 0.1 if n > 5 else 1.0
        z = (1 + scale * (rng.standard_normal(n) + 1j * rng.standard_normal(n))).astype(np.complex64)
        w = (rng.standard_normal(n) + 1j * rng.standard_normal(n)).astype(np.complex64)
        r = rng.standard_normal(n).astype(np.float32)
        z64, w64, r64 = z.astype(np.complex128), w.astype(np.complex128), r.astype(np.float64)
        power = (z64.real ** 2 + z64.imag ** 2).astype(np.float32)
        put(name, interleave(z64))
        put(name + "b", interleave(w64))
        put(name + "r", r64)
        put(name + ".sum", interleave(np.array([z64.sum()])))
        put(name + ".mean", interleave(np.array([z64.mean()])))
        put(name + ".norm", np.linalg.norm(z64))
        put(name + ".rms", np.sqrt(np.mean(np.abs(z64) ** 2)))
        put(name + ".prod", interleave(np.array([np.prod(z64)])))
        put(name + ".argmax", np.argmax(power))
        put(name + ".argmin", np.argmin(power))
        put(name + ".dot", interleave(np.array([np.dot(z64, w64)])))
        put(name + ".vdot", interleave(np.array([np.vdot(w64, z64)])))
        put(name + ".dot_real", interleave(np.array([np.dot(z64, r64)])))

    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reduce_reference.txt")
    with open(path, "w") as f:
        for name, values in records:
            f.write("%s %d\n" % (name, len(values)))
            f.write("\n".join(values) + "\n")


if __name__ == "__main__":
    main()
