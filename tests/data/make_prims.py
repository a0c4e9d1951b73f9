#!/usr/bin/python3
"""Reference values for the primitive routines (platform/prims), written to prims.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_prims.py

Each case starts with a line "@ <name>"; each array follows on one line as
"<field> <type> <count> <values...>", type f = float32, c = complex64 (real and imaginary
parts), d = float64, i = integer. Transcendental references are computed in float64 and
rounded once to float32, so they are correctly rounded (up to a rare double rounding).
"""
import audioop
import os

import mpmath as mp
import numpy as np

from reference_cases import case_lines

rng = np.random.default_rng(20240611)
F32, C64 = np.float32, np.complex64
out = []


def case(name, **fields):
    out.extend(case_lines(name, fields))


def reals(n=37, lo=-10.0, hi=10.0):
    return rng.uniform(lo, hi, n).astype(F32)


def cplx(n=37, scale=10.0):
    return (rng.uniform(-scale, scale, n) + 1j * rng.uniform(-scale, scale, n)).astype(C64)


def f32(x):
    return np.asarray(x, dtype=np.float64).astype(F32)


def c64(z):
    return np.asarray(z, dtype=np.complex128).astype(C64)


def wide(a):
    return a.astype(np.complex128) if np.iscomplexobj(a) else a.astype(np.float64)


# ---- arithmetic: exact IEEE single operations, so float32 NumPy gives the reference
a, b = reals(), reals()
ca, cb = cplx(), cplx()
case("Add_32f", a=a, b=b, out=a + b)
case("Sub_32f", a=a, b=b, out=a - b)
case("Mul_32f", a=a, b=b, out=a * b)
case("Div_32f_A24", a=a, b=b, out=a / b)
case("Inv_32f_A24", a=a, out=F32(1) / a)
case("Sqr_32f", a=a, out=a * a)
case("Abs_32f", a=a, out=np.abs(a))
sub, div = F32(1.25), F32(3.5)
case("Normalize_32f", a=a, sub=f32([sub]), div=f32([div]), out=(a - sub) / div)
# a product and a sum, each rounded (NumPy float32 rounds after every operation)
case("MulCAdd_32f", a=a, b=b, val=f32([div]), out=a * div + b)
case("MulCSub_32f", a=a, b=b, val=f32([div]), out=a * div - b)
case("MulCAddC_32f", a=a, val=f32([div]), add=f32([sub]), out=a * div + sub)
case("MulC_32f_I", a=a, val=f32([div]), out=a * div)
case("DivC_32f_I", a=a, val=f32([div]), out=a / div)


# Complex products as the routine forms them: (ac - bd, ad + bc), each step in single.
def cmul(x, y):
    re = x.real * y.real - x.imag * y.imag
    im = x.real * y.imag + x.imag * y.real
    return np.array([complex(r, i) for r, i in zip(re, im)], dtype=C64)


cv = c64([1.5 - 2.25j])
case("Add_32fc", a=ca, b=cb, out=(ca + cb).astype(C64))
case("Sub_32fc", a=ca, b=cb, out=(ca - cb).astype(C64))
case("Mul_32fc", a=ca, b=cb, out=cmul(ca, cb))
case("Sqr_32fc", a=ca, out=cmul(ca, ca))
case("AddC_32fc_I", a=ca, val=cv, out=(ca + cv[0]).astype(C64))
case("SubC_32fc_I", a=ca, val=cv, out=(ca - cv[0]).astype(C64))
case("SubCRev_32fc_I", a=ca, val=cv, out=(cv[0] - ca).astype(C64))
case("MulC_32fc_I", a=ca, val=cv, out=cmul(ca, np.repeat(cv, ca.size)))

# ---- complex parts and polar form (references in double, rounded once)
case("Conj_32fc", a=ca, out=np.conj(ca))
case("Magnitude_32fc", a=ca, out=f32(np.abs(wide(ca))))
case("PowerSpectr_32fc", a=ca, out=f32(np.abs(wide(ca)) ** 2))
case("Phase_32fc", a=ca, out=f32(np.angle(wide(ca))))
mag, ph = reals(lo=0, hi=5), reals(lo=-7, hi=7)
case("PolarToCart_32fc", a=mag, b=ph, out=c64(wide(mag) * np.exp(1j * wide(ph))))

# ---- vector math: inputs over each function's useful domain, with hard spots added
tiny = [1e-30, -1e-30, 1e-7, -1e-7, 1e-3, -1e-3]


def dom(lo, hi, extra=()):
    return np.concatenate([reals(61, lo, hi), f32(extra)]).astype(F32)


unary = {
    "Sqrt_32f_A24": (np.sqrt, dom(0, 1e6, [0, 1e-38, 2, 3e38])),
    "Cbrt_32f_A24": (np.cbrt, dom(-1e6, 1e6, [0, -8, 27, 1e-38])),
    "Exp_32f_A24": (np.exp, dom(-87, 88, [0, 1e-7, -103, 88.7])),
    "Ln_32f_A24": (np.log, dom(1e-6, 1e6, [1, 2, 0.5, 1.0000001, 3e38, 1e-40])),
    "Log10_32f_A24": (np.log10, dom(1e-6, 1e6, [1, 10, 1000, 1e-40])),
    "Sin_32f_A24": (np.sin, dom(-100, 100, tiny + [3.1415927, 1e4, 1e6, 12345.678])),
    "Cos_32f_A24": (np.cos, dom(-100, 100, tiny + [1.5707964, 1e4, 1e6])),
    "Tan_32f_A24": (np.tan, dom(-10, 10, tiny + [1.5707963, 1e4])),
    "Asin_32f_A24": (np.arcsin, dom(-1, 1, tiny + [1, -1, 0.99999994])),
    "Acos_32f_A24": (np.arccos, dom(-1, 1, tiny + [1, -1, 0.99999994])),
    "Atan_32f_A24": (np.arctan, dom(-100, 100, tiny + [1e10, -1e10])),
    "Sinh_32f_A24": (np.sinh, dom(-88, 88, tiny)),
    "Cosh_32f_A24": (np.cosh, dom(-88, 88, tiny)),
    "Tanh_32f_A24": (np.tanh, dom(-10, 10, tiny + [20, -20])),
    "Asinh_32f_A24": (np.arcsinh, dom(-1e4, 1e4, tiny + [1e30])),
    "Acosh_32f_A24": (np.arccosh, dom(1, 1e4, [1, 1.0000001, 1e30])),
    "Atanh_32f_A24": (np.arctanh, dom(-1, 1, tiny + [0.99999994, -0.99999994])),
}
for name, (fn, x) in unary.items():
    with np.errstate(all="ignore"):
        case(name, a=x, out=f32(fn(wide(x))))

y, x = reals(61, -5, 5), reals(61, -5, 5)
y, x = np.concatenate([y, f32([0, 0, 1, -1, 0, -0.0])]), np.concatenate([x, f32([1, -1, 0, 0, 0, -1])])
case("Atan2_32f_A24", a=y, b=x, out=f32(np.arctan2(wide(y), wide(x))))
base, ex = reals(61, 0.01, 20), reals(61, -8, 8)
base = np.concatenate([base, f32([-2, -2, -8, 0, 0, 1])])
ex = np.concatenate([ex, f32([3, 0.5, 1 / 3, 2, -1, 1e10])])
with np.errstate(all="ignore"):
    case("Pow_32f_A24", a=base, b=ex, out=f32(np.power(wide(base), wide(ex))))
    case("Powx_32f_A24", a=base, val=f32([2.5]), out=f32(np.power(wide(base), np.float64(F32(2.5)))))

zc = np.concatenate([cplx(61, 100), c64([-4, 4, 1j, -1j, 0, -4 - 0j])])
case("Sqrt_32fc_A24", a=zc, out=c64(np.sqrt(wide(zc))))
zb, ze = cplx(61, 4), cplx(61, 2)
zb[zb == 0] = 1
case("Pow_32fc_A24", a=zb, b=ze, out=c64(np.power(wide(zb), wide(ze))))
cexp = c64([0.5 + 1.25j])
case("Powx_32fc_A24", a=zb, val=cexp, out=c64(np.power(wide(zb), wide(cexp)[0])))

# ---- statistics
s, s2 = reals(257, -3, 7), reals(257, -3, 7)
cs = cplx(257, 3)
case("Stats_32f", a=s, b=s2,
     mean=f32([np.mean(wide(s))]), norm=f32([np.linalg.norm(wide(s))]), std=f32([np.std(wide(s), ddof=1)]),
     dot=f32([np.dot(wide(s), wide(s2))]), extremes=f32([s.min(), s.max()]),
     index=np.array([np.argmin(s), np.argmax(s)]))
case("Stats_32fc", a=cs, mean=c64([np.mean(wide(cs))]), norm=np.array([np.linalg.norm(wide(cs))]))

# ---- rounding and conversions
r = np.concatenate([reals(40, -1000, 1000), f32([0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 0.49999997, -0.49999997,
                                                  8388607.5, -8388607.5, 1e10, -1e10, 3e9, -3e9])])
case("Round_32f", a=r, out=np.rint(r))
case("Trunc_32f", a=r, out=np.trunc(r))
case("Ceil_32f", a=r, out=np.ceil(r))
case("Floor_32f", a=r, out=np.floor(r))
ints = {"32s": np.int32, "16s": np.int16, "16u": np.uint16, "8s": np.int8, "8u": np.uint8}
conv_in = np.concatenate([reals(40, -70000, 70000), reals(20, -300, 300),
                          f32([0.5, 1.5, -0.5, -1.5, 127.5, 255.5, 32767.5, -32768.5, 3e9, -3e9])])
for tag, t in ints.items():
    info = np.iinfo(t)
    for sf in (0, 3, -2):
        v = wide(conv_in) * 2.0 ** -sf
        for mode, fn in (("near", np.rint), ("zero", np.trunc)):
            case("Convert_32f%s_Sfs %s %d" % (tag, mode, sf), a=conv_in,
                 out=np.clip(fn(v), info.min, info.max).astype(np.int64))
i32 = np.concatenate([rng.integers(-2**31, 2**31, 40), [0, 1, -1, 8388607, -8388608, 8388608, -8388609,
                                                          2**31 - 1, -2**31]]).astype(np.int64)
for sf in (0, 8, -1):
    for mode, fn in (("near", np.rint), ("zero", np.trunc)):
        case("Convert_32s24s_Sfs %s %d" % (mode, sf), a=i32,
             out=np.clip(fn(i32.astype(np.float64) * 2.0 ** -sf), -2**23, 2**23 - 1).astype(np.int64))

# G.711 against the audio operations module: all 256 codes decoded, and the 16-bit values
# encoded at every 32nd step and around the segment edges.
codes = np.arange(256)
case("MuLawToLin_8u32f", code=codes,
     out=f32(np.frombuffer(audioop.ulaw2lin(bytes(range(256)), 2), dtype="<i2")))
case("ALawToLin_8u32f", code=codes,
     out=f32(np.frombuffer(audioop.alaw2lin(bytes(range(256)), 2), dtype="<i2")))
lin = np.unique(np.concatenate([np.arange(-32768, 32768, 32), np.arange(-300, 300),
                                [-32768, -32767, 32766, 32767]])).astype(np.int16)
case("LinToMuLaw_32f8u", a=f32(lin), code=np.frombuffer(audioop.lin2ulaw(lin.astype("<i2").tobytes(), 2), dtype=np.uint8))
case("LinToALaw_32f8u", a=f32(lin), code=np.frombuffer(audioop.lin2alaw(lin.astype("<i2").tobytes(), 2), dtype=np.uint8))

# ---- thresholds
t = reals(41, -5, 5)
case("Threshold_LT_32f_I", a=t, level=f32([0.5]), out=np.where(t < F32(0.5), F32(0.5), t))
case("Threshold_GT_32f_I", a=t, level=f32([0.5]), out=np.where(t > F32(0.5), F32(0.5), t))
case("Threshold_LTValGTVal_32f", a=t, lev=f32([-2, -7, 3, 9]), out=np.where(t < -2, F32(-7), np.where(t > 3, F32(9), t)))
tz = np.concatenate([cplx(41, 3), c64([0])])
m = np.abs(wide(tz))
lvl = 2.0
case("Threshold_LT_32fc_I", a=tz, level=f32([lvl]),
     out=c64(np.where(m < lvl, np.where(m == 0, lvl, wide(tz) * lvl / np.where(m == 0, 1, m)), wide(tz))))
case("Threshold_GT_32fc_I", a=tz, level=f32([lvl]),
     out=c64(np.where(m > lvl, wide(tz) * lvl / np.where(m == 0, 1, m), wide(tz))))
ti = np.concatenate([reals(41, -5, 5), f32([0, 1e-4, -1e-4])])
lv = 0.01
raised = np.where(np.abs(ti) < lv, np.where(ti == 0, lv, np.copysign(lv, ti)), wide(ti))
case("Threshold_LTInv_32f", a=ti, level=f32([lv]), out=f32(1.0 / np.float64(f32(raised))))
tic = np.concatenate([cplx(41, 3), c64([1e-4 + 1e-4j, 0])])
mi = np.abs(wide(tic))
rz = c64(np.where(mi < lv, np.where(mi == 0, lv, wide(tic) * lv / np.where(mi == 0, 1, mi)), wide(tic)))
case("Threshold_LTInv_32fc", a=tic, level=f32([lv]), out=c64(1.0 / wide(rz)))

# ---- convolution and correlation (double sums, rounded once)
cx, ch = reals(23, -2, 2), reals(7, -2, 2)
case("Conv_32f", a=cx, b=ch, out=f32(np.convolve(wide(cx), wide(ch))))
ac = reals(29, -2, 2)
acc = cplx(29, 2)
full = np.correlate(wide(ac), wide(ac), "full")[ac.size - 1:]
case("AutoCorr_32f", a=ac, out=f32(full))
case("AutoCorr_NormA_32f", a=ac, out=f32(full / ac.size))
case("AutoCorr_NormB_32f", a=ac, out=f32(full / (ac.size - np.arange(ac.size))))
fullc = np.correlate(wide(acc), wide(acc), "full")[acc.size - 1:]
case("AutoCorr_32fc", a=acc, out=c64(fullc))
case("AutoCorr_NormA_32fc", a=acc, out=c64(fullc / acc.size))
case("AutoCorr_NormB_32fc", a=acc, out=c64(fullc / (acc.size - np.arange(acc.size))))
# correlate(a, v, "full")[k + len(v) - 1] = sum_n a[n + k] conj(v[n]), lags -(len(v)-1) .. len(a)-1
xa, xv = reals(19, -2, 2), reals(11, -2, 2)
xca, xcv = cplx(19, 2), cplx(11, 2)
case("CrossCorr_32f", a=xa, b=xv, out=f32(np.correlate(wide(xa), wide(xv), "full")))
case("CrossCorr_32fc", a=xca, b=xcv, out=c64(np.correlate(wide(xca), wide(xcv), "full")))

# ---- windows (symmetric)
for n in (5, 64, 301):
    k = np.arange(n)
    case("WinHann %d" % n, out=f32(np.hanning(n)))
    case("WinHamming %d" % n, out=f32(np.hamming(n)))
    case("WinBartlett %d" % n, out=f32(np.bartlett(n)))
    case("WinBlackman %d" % n, out=f32(np.blackman(n)))
    al = np.float64(F32(-0.25))
    case("WinBlackman-0.25 %d" % n,
         out=f32((al + 1) / 2 - 0.5 * np.cos(2 * np.pi * k / (n - 1)) - al / 2 * np.cos(4 * np.pi * k / (n - 1))))

# ---- sine and cosine of large arguments, correctly rounded by mpmath: random values up to
# 2^20 and past it, the singles nearest to multiples of pi/2 (the hardest to reduce), the edges
# of the ranges the routines treat apart (125 and 2^20), and special values, mixed in one vector.
mp.mp.prec = 256


def rounded(fn, xs):
    out = []
    for x in xs:
        if not np.isfinite(x):
            out.append(np.nan)
            continue
        v = fn(mp.mpf(float(x)))
        with mp.workprec(24):
            out.append(float(+v))
    return f32(out)


def nearest_to_quarter_turns(count, limit=2**20):
    """Singles up to limit nearest to k*pi/2, by distance relative to their own spacing."""
    k = np.arange(1, int(limit / (np.pi / 2)), dtype=np.longdouble)
    pio2 = np.longdouble(mp.nstr(mp.pi / 2, 30))
    x = (k * pio2).astype(F32)
    r = np.abs(x.astype(np.longdouble) - k * pio2) / np.spacing(x).astype(np.longdouble)
    return x[np.argsort(r)[:count]]


edges = f32([125, np.nextafter(F32(125), F32(200)), 2**20, np.nextafter(F32(2**20), F32(0)),
             np.nextafter(F32(2**20), F32(2**21)), 1e7, 3e38, 0, -0.0, 1e-30, np.inf, -np.inf, np.nan])
hard = nearest_to_quarter_turns(40)
big = np.concatenate([reals(120, 125, 2**20), reals(40, -(2**20), -125), reals(20, -125, 125),
                      reals(20, 2**20, 1e8), hard, -hard[:10], edges])
big = big[rng.permutation(big.size)]
case("SinLarge_32f_A24", a=big, out=rounded(mp.sin, big))
case("CosLarge_32f_A24", a=big, out=rounded(mp.cos, big))

# ---- sine and cosine next to multiples of pi/4, correctly rounded by mpmath: the singles nearest
# to multiples of pi/2 below 2^14 and to odd multiples of pi/4 below 2^20 (where the quadrant
# turns), the largest errors an exhaustive run found (0.74 ulp), tiny and denormal values, random
# values, and values that take other paths within one vector.


def nearest_to_eighth_turns(count, limit=2**20):
    """Singles up to limit nearest to (k + 1/2) pi/2."""
    k = np.arange(0, int(limit / (np.pi / 2)), dtype=np.longdouble) + np.longdouble(0.5)
    pio2 = np.longdouble(mp.nstr(mp.pi / 2, 30))
    x = (k * pio2).astype(F32)
    r = np.abs(x.astype(np.longdouble) - k * pio2) / np.spacing(x).astype(np.longdouble)
    return x[np.argsort(r)[:count]]


turn_edges = f32([np.pi / 4, np.nextafter(F32(np.pi / 4), F32(1)), 1e-30, -1e-30, 1e-45, 3e-39, 0.0, -0.0,
                  np.nan, 1e6, 3e7, 517298.594, 467138.344, 3.89454269, 275.664459])
quarter = nearest_to_quarter_turns(40, 2**14)
eighth = nearest_to_eighth_turns(30)
turns = np.concatenate([reals(60, -(2**20), 2**20), reals(20, -4, 4), quarter, -quarter[:10], eighth,
                        -eighth[:5], turn_edges])
turns = turns[rng.permutation(turns.size)]
case("SinQuadrants_32f_A24", a=turns, out=rounded(mp.sin, turns))
case("CosQuadrants_32f_A24", a=turns, out=rounded(mp.cos, turns))

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "prims.txt")
with open(path, "w") as f:
    f.write("# Made by make_prims.py; do not edit.\n")
    f.write("\n".join(out) + "\n")
print("wrote", path, len(out), "lines")
