#!/usr/bin/python3
"""Reference values for the vector conversions, thresholds and data movement, written to
convert.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_convert.py

Each case starts with a line "@ <name>"; each array follows on one line as
"<field> <type> <count> <values...>", type f = float32, c = complex64 (real and imaginary
parts), i = integer. Scalars of a case are one-element arrays. Transcendental references are
computed in float64 and rounded once to float32.
"""
import os

import numpy as np

from reference_cases import case_lines

rng = np.random.default_rng(20240720)
F32, C64 = np.float32, np.complex64
out = []


def case(name, **fields):
    out.extend(case_lines(name, fields))


def to_int32(x, mode):
    """Singles to 32-bit integers: NaN gives 0, out-of-range values saturate."""
    x = np.asarray(x, dtype=np.float64)
    r = np.trunc(x) if mode == "trunc" else np.rint(x)  # rint: halves to even
    r = np.where(np.isnan(r), 0.0, r)
    return np.clip(r, -2.0**31, 2.0**31 - 1).astype(np.int64)


# Real operands: random values plus halves (ties of rounding), signed zeros, values beyond the
# 32-bit integer range and non-finite values.
special = np.array([0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 1e-3, -0.0, 8388607.5, 3e9, -3e9,
                    2147483520.0, np.nan, np.inf, -np.inf], dtype=F32)
x = np.concatenate([rng.uniform(-100, 100, 25).astype(F32), special])
# Complex operands: random values plus zero, pure real and pure imaginary values.
z = (rng.uniform(-10, 10, 29) + 1j * rng.uniform(-10, 10, 29)).astype(C64)
z = np.concatenate([z, np.array([0, 3, -3, 4j, -4j, 1e-20 + 1e-20j], dtype=C64)])
zf = z.astype(np.complex128)

xx = np.empty(x.size, dtype=C64)
xx.real, xx.imag = x, x
case("parts", x=x, z=z, re=z.real.astype(F32), im=z.imag.astype(F32), xx=xx, x0=x.astype(C64))
case("polar", z=z, amplt=np.abs(zf).astype(F32), phase=np.angle(zf).astype(F32))
mag = rng.uniform(0, 10, 31).astype(F32)
ph = rng.uniform(-7, 7, 31).astype(F32)
case("cart", amplt=mag, phase=ph,
     z=(mag.astype(np.float64) * np.exp(1j * ph.astype(np.float64))).astype(C64))

finite = x[np.isfinite(x)]
case("rounding", x=x, round=np.rint(x), trunc=np.trunc(x),
     zround=(np.rint(z.real) + 1j * np.rint(z.imag)).astype(C64),
     ztrunc=(np.trunc(z.real) + 1j * np.trunc(z.imag)).astype(C64),
     int_trunc=to_int32(x, "trunc"), int_round=to_int32(x, "round"))

# Thresholds. Complex: a magnitude beyond the level becomes the level with the phase kept; zero
# takes the phase 0.
lo, hi = F32(-20), F32(30)
case("thresh_real", x=finite, bottom=np.maximum(finite, lo), top=np.minimum(finite, hi), lo=lo, hi=hi,
     gtlt=np.where(finite > hi, F32(99), np.where(finite < lo, F32(-99), finite)).astype(F32))
level = F32(6)
mz = np.abs(zf)
unit = np.where(mz > 0, zf / np.where(mz > 0, mz, 1), 1)
case("thresh_cplx", z=z, level=level,
     bottom=np.where(mz < level, unit * float(level), zf).astype(C64),
     top=np.where(mz > level, unit * float(level), zf).astype(C64))

# Down-sampling: Self[Index + k] = Src[SrcIndex + Phase + k*Factor], k < Len div Factor.
for kind, src in (("real", x[:36]), ("cplx", z[:33])):
    for factor, phase, src_index, length in ((3, 2, 4, 27), (4, 0, 1, 32), (1, 0, 5, 20), (5, 4, 0, 30)):
        picked = src[src_index + phase: src_index + length: factor]
        case("down_%s_%d_%d" % (kind, factor, phase), src=src, y=picked,
             args=np.array([factor, src_index, length, phase]))

# Scatter by increment, index list and mask into a vector that holds -1 everywhere else.
for kind, src, fill in (("real", x[:7], F32(-1)), ("cplx", z[:7], C64(-1 - 1j))):
    dst = np.full(23, fill, dtype=src.dtype)
    dst[2: 2 + 3 * 7: 3] = src
    case("scatter_incr_" + kind, src=src, y=dst, args=np.array([3, 2]))
    idx = rng.permutation(23)[:7]
    dst = np.full(23, fill, dtype=src.dtype)
    dst[idx] = src
    case("scatter_index_" + kind, src=src, index=idx, y=dst)
    mask = np.zeros(23, dtype=np.int64)
    mask[np.sort(rng.permutation(23)[:7])] = 1
    dst = np.full(23, fill, dtype=src.dtype)
    dst[mask > 0] = src
    case("scatter_mask_" + kind, src=src, mask=mask, y=dst)

# Reverse of a range: Self[Index + i] = Vec[VecIndex + Len - 1 - i].
case("reverse_real", src=x[:20], y=x[3:3 + 12][::-1].copy())
case("reverse_cplx", src=z[:20], y=z[3:3 + 12][::-1].copy())

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "convert.txt")
with open(path, "w") as f:
    f.write("# Written by make_convert.py; do not edit.\n")
    f.write("\n".join(out) + "\n")
