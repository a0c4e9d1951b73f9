#!/usr/bin/python3
"""Writes vecops.txt: inputs and NumPy references for the vector-operation tests.

Run with Debian's /usr/bin/python3. Inputs are float32 values; references are computed in
double precision from exactly those values (NumPy's convolve, correlate, concatenate, roll,
slicing, diff, diag, sort and matrix products).

File format: records of a header line "<name> <count>" followed by <count> numbers, one per line.
Complex arrays are interleaved (real, imaginary); matrices are stored row by row.

Conventions the tests rely on:
  CrossCorr(Vec1, Vec2, Hi, Lo)[lag - Lo] = sum_n Vec2[n + lag] conj(Vec1[n])
                                         = np.correlate(Vec2, Vec1, 'full')[lag + len(Vec1) - 1]
  MulVecKal(x, A, opNone) = x @ A;  opTrans: A @ x;  opHerm: conj(A) @ x
  In a matrix of triangle type only the named triangle is read: the other one holds junk here.
"""
import os

import numpy as np

RNG = np.random.default_rng(20240611)
RECORDS = []


def f32(a):
    return np.asarray(a, dtype=np.float32)


def real(n):
    return f32(RNG.uniform(-1, 1, n))


def cplx(n):
    return (real(n) + 1j * real(n)).astype(np.complex64)


def put(name, values):
    a = np.asarray(values)
    if np.iscomplexobj(a):
        flat = np.empty(2 * a.size)
        flat[0::2] = a.real.ravel()
        flat[1::2] = a.imag.ravel()
    else:
        flat = a.astype(np.float64).ravel()
    RECORDS.append((name, flat))


def d(a):
    """Double-precision copy of float32 data."""
    return np.asarray(a).astype(np.complex128 if np.iscomplexobj(a) else np.float64)


def convolutions():
    # Real by real (primitive), and complex on both sides of the transform switch: the direct
    # sum below it, the transforms at or above X.Length*H.Length >= 3*N*log2(N).
    cases = {
        "rr": (real(50), real(7)),
        "cc_small": (cplx(5), cplx(3)),
        "rc_small": (real(5), cplx(3)),
        "cr_small": (cplx(5), real(3)),
        "cc_36": (cplx(36), cplx(36)),
        "cc_37": (cplx(37), cplx(37)),
        "cc_large": (cplx(120), cplx(60)),
        "rc_large": (real(120), cplx(60)),
        "cr_large": (cplx(60), real(120)),
    }
    for name, (x, h) in cases.items():
        put("conv_%s_x" % name, x)
        put("conv_%s_h" % name, h)
        put("conv_%s" % name, np.convolve(d(x), d(h)))


def correlations():
    for name, x, lags in (("r", real(50), 10), ("c", cplx(20), 5)):
        n = len(x)
        full = np.correlate(d(x), d(x), "full")[n - 1:n - 1 + lags]
        put("acorr_%s_x" % name, x)
        put("acorr_%s_normal" % name, full)
        put("acorr_%s_biased" % name, full / n)
        put("acorr_%s_unbiased" % name, full / (n - np.arange(lags)))
    pairs = {"rr": (real(12), real(9)), "cc": (cplx(6), cplx(8)), "rc": (real(7), cplx(5)),
             "cr": (cplx(5), real(10))}
    for name, (v1, v2) in pairs.items():
        full = np.correlate(d(v2), d(v1), "full")  # index lag + len(v1) - 1
        put("xcorr_%s_v1" % name, v1)
        put("xcorr_%s_v2" % name, v2)
        put("xcorr_%s_full" % name, full)


def reordering():
    x = real(11)
    z = cplx(7)
    put("reorder_x", x)
    put("reorder_z", z)
    offsets = [-23, -11, -4, -1, 0, 1, 3, 10, 11, 25]
    put("roll_offsets", offsets)
    for k in offsets:
        put("roll_x_%d" % k, np.roll(x, k))
        put("roll_z_%d" % k, np.roll(z, k))
    put("concat_xz", np.concatenate([d(x), d(z)]))
    put("concat_zx", np.concatenate([d(z), d(x)]))
    for f, p in ((2, 0), (2, 1), (3, 2), (4, 3), (11, 10), (12, 0)):
        put("down_x_%d_%d" % (f, p), x[p::f])
        put("down_z_%d_%d" % (f, p), z[p::f])
    for inc, off in ((1, 0), (2, 1), (3, 0), (5, 4), (4, 10), (7, 11)):
        put("gather_x_%d_%d" % (inc, off), x[off::inc])
        put("gather_z_%d_%d" % (inc, off), z[off::inc])
    for lag in (0, 1, 3, 11, 15):
        put("diff_x_%d" % lag, d(x)[lag:] - d(x)[:len(x) - lag] if lag < len(x) else [])
        put("diff_z_%d" % lag, d(z)[lag:] - d(z)[:len(z) - lag] if lag < len(z) else [])
    s = real(40)
    s[[3, 17]] = np.nan
    put("sort_x", s)
    put("sort_x_sorted", np.sort(s))
    put("find_x", x)
    put("find_gt", np.nonzero(x > 0.25)[0])
    put("find_le", np.nonzero(x <= -0.1)[0])


def matrix_parts():
    a = real(5 * 4).reshape(5, 4)
    c = cplx(3 * 5).reshape(3, 5)
    put("parts_a", a)
    put("parts_c", c)
    for k in range(-4, 4):
        put("diag_a_%d" % k, np.diag(a, k))
    for k in range(-2, 5):
        put("diag_c_%d" % k, np.diag(c, k))
    put("col_a_1_2_3", a[1:4, 2])
    put("col_c_0_4_3", c[0:3, 4])
    put("fliplr_a", np.fliplr(a))
    put("fliplr_c", np.fliplr(c))


def products():
    a = real(4 * 3).reshape(4, 3)
    ac = cplx(4 * 3).reshape(4, 3)
    x4, x3 = real(4), real(3)
    z4, z3 = cplx(4), cplx(3)
    put("mvk_a", a)
    put("mvk_ac", ac)
    put("mvk_x4", x4)
    put("mvk_x3", x3)
    put("mvk_z4", z4)
    put("mvk_z3", z3)
    A, AC = d(a), d(ac)
    put("mvk_rr_none", d(x4) @ A)
    put("mvk_rr_trans", A @ d(x3))
    put("mvk_cc_none", d(z4) @ AC)
    put("mvk_cc_trans", AC @ d(z3))
    put("mvk_cc_herm", np.conj(AC) @ d(z3))
    put("mvk_rc_none", d(x4) @ AC)  # real vector, complex matrix
    put("mvk_cr_trans", A @ d(z3))  # complex vector, real matrix
    put("mvk_rr_herm", A @ d(x3))   # opHerm on real data acts as transposition

    # Square matrices whose unused triangle holds junk: only the named triangle may be read.
    n = 4
    m = d(real(n * n).reshape(n, n))
    mc = d(cplx(n * n).reshape(n, n))
    x = d(real(n))
    z = d(cplx(n))
    put("sq_m", m)
    put("sq_mc", mc)
    put("sq_x", x)
    put("sq_z", z)
    lower, upper = np.tril(m), np.triu(m)
    sym_lower = lower + np.tril(m, -1).T  # symmetric from the lower triangle
    sym_upper = upper + np.triu(m, 1).T
    put("sym_lower_none", x @ sym_lower)
    put("sym_upper_none", x @ sym_upper)
    herm_lower = np.tril(mc, -1) + np.tril(mc, -1).conj().T + np.diag(mc.diagonal().real)
    put("herm_lower_none", z @ herm_lower)
    put("herm_lower_trans", herm_lower @ z)
    put("herm_lower_herm", np.conj(herm_lower) @ z)
    put("tri_lower_none", x @ lower)
    put("tri_lower_trans", lower @ x)
    put("tri_upper_none", x @ upper)
    unit_lower = np.tril(m, -1) + np.eye(n)
    put("tri_lower_unit_none", x @ unit_lower)
    clower = np.tril(mc)
    put("tri_clower_herm", np.conj(clower) @ z)
    put("tri_clower_none", z @ clower)


def pixel_blocks(y, width, limit):
    """Blocks of len div width values give (max, min) pairs; short blocks copy."""
    n = len(y)
    block = n // width if width > 0 else 1
    if block <= limit:
        return np.array(y), block
    out = []
    for s in range(0, n, block):
        b = y[s:s + block]
        out += [b.max(), b.min()]
    return np.array(out), block


def pixel_buckets(y, x, width):
    """The X-aware buckets: equal X steps, walked in order, empty buckets repeat."""
    n = len(y)
    block = int(n / width)
    if block <= 2:
        return np.array(y), np.array(x)
    pairs = n // block + (1 if n % block else 0)
    x0 = np.float32(x[0])
    step = np.float32(np.float32(2) * (np.float32(x[-1]) - x0) / np.float32(2 * pairs))
    grid = f32([np.float64(x0) + j * np.float64(step) for j in range(pairs)])
    out, k = [], 0
    prev = (y[0], y[0])
    for j in range(pairs):
        last = j == pairs - 1
        b = []
        while k < n and (last or x[k] < grid[j + 1]):
            b.append(y[k])
            k += 1
        if b:
            prev = (max(b), min(b))
        out += list(prev)
    return np.array(out), np.repeat(grid, 2)


def downsampling():
    y = real(1003)
    put("pds_y", y)
    for width in (100, 250, 334, 500):
        out, _ = pixel_blocks(y, width, 2)
        put("pds_mode1_%d" % width, out)
    out, _ = pixel_blocks(y, 250, 3)
    put("pds_mode2_250", out)
    # Unevenly spaced X with a gap, so that some buckets stay empty.
    steps = f32(RNG.uniform(0.5, 1.5, len(y)))
    steps[400:420] = 30
    xs = f32(np.cumsum(steps))
    put("pds_x", xs)
    for width in (100, 300):
        out, dx = pixel_buckets(y, xs, width)
        put("pds_mode0_%d" % width, out)
        put("pds_mode0_%d_x" % width, dx)
    for width in (10, 97):
        block = int(len(y) / width)
        put("dsmax_%d" % width, [y[s:s + block].max() for s in range(0, len(y), block)])
        put("dsmin_%d" % width, [y[s:s + block].min() for s in range(0, len(y), block)])


def main():
    convolutions()
    correlations()
    reordering()
    matrix_parts()
    products()
    downsampling()
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "vecops.txt")
    with open(path, "w") as f:
        for name, flat in RECORDS:
            f.write("%s %d\n" % (name, len(flat)))
            for v in flat:
                f.write("%.9g\n" % v)


if __name__ == "__main__":
    main()
