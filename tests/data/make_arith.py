#!/usr/bin/python3
"""Reference values for the element-wise arithmetic of vectors and matrices, written to arith.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_arith.py

Each case starts with a line "@ <name>"; each array follows on one line as
"<field> <type> <count> <values...>", type f = float32, c = complex64 (real and imaginary
parts). "@ inputs" holds the operands, "@ scalars" the scalars; every other case holds "out".

Case names: <operation>.<kinds>, one letter per operand in call order (r real, c complex):
for in-place forms Self first, then the operand; for two-operand forms Vec1, then Vec2 (the
same reference serves both, since Self := Self op Vec and Self := Vec1 op Vec2 agree when
Self = Vec1). Ranged cases end in /0 (VecIndex 5, Index 3, Len 6) or /1 (VecIndex 2, Index 8,
Len -1, that is to the end of Self: 5 elements).

Sums, differences and real products and quotients are single IEEE operations, so float32
NumPy gives them exactly. Complex products, quotients, reciprocals and the scaled sums are
computed in double precision from the float32 operands and rounded once.
"""
import os

import numpy as np

from reference_cases import case_lines

rng = np.random.default_rng(20240705)
F32, C64 = np.float32, np.complex64
N = 13
out = []


def case(name, **fields):
    out.extend(case_lines(name, fields))


def away_from_zero(n):
    """Magnitudes in [0.5, 10) with random signs: safe divisors."""
    return (rng.uniform(0.5, 10.0, n) * rng.choice([-1.0, 1.0], n)).astype(F32)


def reals(n=N):
    return rng.uniform(-10.0, 10.0, n).astype(F32)


def cplx(parts):
    return (parts[0].astype(np.float64) + 1j * parts[1].astype(np.float64)).astype(C64)


def wide(x):
    return x.astype(np.complex128) if x.dtype == C64 else x.astype(np.float64)


def narrow(x):
    return x.astype(C64) if np.iscomplexobj(x) else x.astype(F32)


def promote(x, complex_):
    return x.astype(C64) if complex_ and x.dtype != C64 else x.copy()


# ---- operands and scalars

ra, rb, rx = reals(), away_from_zero(N), reals()
ca, cb, cx = cplx((reals(), reals())), cplx((away_from_zero(N), away_from_zero(N))), cplx((reals(), reals()))
# Divide(Vec, Threshold): zeros and magnitudes below the threshold among ordinary values.
rt = np.array([0, 1e-4, -1e-4, 0.5, -2, 3e-4, 7, -0.001, 0.002, -0, 4, -9, 1e-30], dtype=F32)
ct = np.array([0, 1e-4j, -1e-4 + 2e-4j, 0.5 - 1j, -2, 3e-4 + 3e-4j, 7j, -0.001, 0.002 - 0.002j, 1 + 1j,
               4 - 3j, -9 + 0.5j, 1e-30j], dtype=C64)
case("inputs", ra=ra, rb=rb, rx=rx, ca=ca, cb=cb, cx=cx, rt=rt, ct=ct)

s, f, d, thr = F32(2.5), F32(-1.75), F32(3.0), F32(0.001)
cs, cf = C64(1.5 - 0.75j), C64(0.5 + 1.25j)
case("scalars", s=s, f=f, d=d, thr=thr, cs=cs, cf=cf)

A = {"r": ra, "c": ca}  # Self, or Vec1
B = {"r": rb, "c": cb}  # Vec, or Vec2
X = {"r": rx, "c": cx}  # Self of the three-range product
T = {"r": rt, "c": ct}
KINDS = [a + b for a in "rc" for b in "rc"]
RANGES = [(5, 3, 6), (2, 8, N - 8)]  # (VecIndex, Index, Len)


def exact(op, a, b):
    """A single IEEE operation in the wider operand's type."""
    if a.dtype != b.dtype:
        a, b = a.astype(C64), b.astype(C64)
    return op(a, b)


def rounded(op, a, b):
    return narrow(op(wide(a), wide(b)))


def binary(name, a, b, op, exact_op):
    return exact(op, a, b) if exact_op else rounded(op, a, b)


OPS = {
    "Add": (np.add, True),
    "Sub": (np.subtract, True),
    "Mul": (np.multiply, None),  # exact for reals, rounded for complex
    "Div": (np.divide, None),
}


def inverse(a):
    """1/x: a single division for reals; complex in double, rounded once."""
    return F32(1) / a if a.dtype == F32 else narrow(1.0 / wide(a))


def normalized(a):
    """(a - s)/d in single operations; complex: s from the real part, both parts divided."""
    if a.dtype == F32:
        return (a - s) / d
    return cplx(((a.real - s) / d, a.imag / d))


def apply(opname, a, b):
    op, ex = OPS[opname]
    if ex is None:
        ex = a.dtype == F32 and b.dtype == F32
    return binary(opname, a, b, op, ex)


# ---- whole forms: Self op= Vec and Self := Vec1 op Vec2

for k in KINDS:
    a, b = A[k[0]], B[k[1]]
    for name in OPS:
        case("%s.%s" % (name, k), out=apply(name, a, b))
    # Add(Vec, Factor): Self + Factor*Vec
    case("Axpy.%s" % k, out=narrow(wide(a) + np.float64(f) * wide(b)))
    # ConjMul(Vec1, Vec2): Vec1*conj(Vec2)
    case("ConjMul.%s" % k, out=apply("Mul", a, np.conj(b)) if b.dtype == C64 else apply("Mul", a, b))
    # Divide(Vec, Threshold): Self times the clipped reciprocals of Vec (held as singles)
    t = T[k[1]]
    if t.dtype == F32:  # single operations: the sign kept, a zero taken as +thr
        recip = F32(1) / np.where(np.abs(t) < thr, np.where(t == 0, thr, np.copysign(thr, t)), t)
    else:
        w = wide(t)
        mag = np.abs(w)
        raised = np.where(mag < thr, np.where(w == 0, np.float64(thr), w / np.where(mag == 0, 1, mag) * thr), w)
        recip = narrow(1.0 / raised)
    case("DivThr.%s" % k, out=apply("Mul", a, recip))

# ---- ranged forms: Self[Index..] op= Vec[VecIndex..]


def ranged(a, b, rng_, fn, complex_result=None):
    vi, i, n = rng_
    cres = (a.dtype == C64 or b.dtype == C64) if complex_result is None else complex_result
    res = promote(a, cres)
    res[i:i + n] = fn(res[i:i + n], b[vi:vi + n])
    return res


for k in KINDS:
    a, b = A[k[0]], B[k[1]]
    for r, (vi, i, n) in enumerate(RANGES):
        tag = "%s/%d" % (k, r)
        rg = (vi, i, n)
        case("AddR." + tag, out=ranged(a, b, rg, lambda x, y: apply("Add", x, y)))
        case("SubR." + tag, out=ranged(a, b, rg, lambda x, y: apply("Sub", x, y)))
        case("MulR." + tag, out=ranged(a, b, rg, lambda x, y: apply("Mul", x, y)))
        case("AxpyR." + tag, out=ranged(a, b, rg, lambda x, y: narrow(wide(x) + np.float64(f) * wide(y))))
        case("CAxpyR." + tag, out=ranged(a, b, rg, lambda x, y: narrow(wide(x) + np.complex128(cf) * wide(y)), True))
        case("ConjMulR." + tag,
             out=ranged(a, b, rg, lambda x, y: apply("Mul", x, np.conj(y)) if y.dtype == C64 else apply("Mul", x, y)))
        case("ConjR." + tag, out=ranged(a, b, rg, lambda x, y: promote(np.conj(y), x.dtype == C64)))
        case("CopyR." + tag, out=ranged(a, b, rg, lambda x, y: promote(y, x.dtype == C64)))
        if k[0] == k[1]:
            # FlipConj(X, ...): (x, y) -> (y, -x); a real source gives (0, -x) in a complex Self
            case("FlipConjR." + tag, out=ranged(a, b, rg, lambda x, y: narrow(wide(y) * -1j), True))
            case("NormalizeR." + tag, out=ranged(a, b, rg, lambda x, y: normalized(y)))

# ---- three-range product: Self[Index..] := X1[X1Index..]*X2[X2Index..]

RANGES3 = [(1, 4, 6, 5), (0, 7, 9, N - 9)]  # (X1Index, X2Index, Index, Len)
for k1 in "rc":
    for k2 in "rc":
        for ks in "rc":
            for r, (i1, i2, i, n) in enumerate(RANGES3):
                x1, x2 = A[k1], B[k2]
                res = promote(X[ks], k1 == "c" or k2 == "c")
                res[i:i + n] = promote(apply("Mul", x1[i1:i1 + n], x2[i2:i2 + n]), res.dtype == C64)
                case("Mul3.%s%s%s/%d" % (k1, k2, ks, r), out=res)

# ---- scalars: whole forms (in place and from Vec share the reference) and ranges

for k in "rc":
    a = A[k]
    case("AddS." + k, out=a + s)                     # real parts only for complex data
    case("AddC." + k, out=a.astype(C64) + cs)
    case("SubS." + k, out=a - s)
    case("SubC." + k, out=a.astype(C64) - cs)
    case("SubFromS." + k, out=s - a)
    case("SubFromC." + k, out=cs - a.astype(C64))
    case("MulS." + k, out=apply("Mul", a, np.array([s], F32)))
    case("MulC." + k, out=apply("Mul", a, np.array([cs], C64)))
    case("DivByS." + k, out=apply("Div", np.array([s], F32), a))
    case("DivByC." + k, out=apply("Div", np.array([cs], C64), a))
    case("Negate." + k, out=-a)
    case("Inv." + k, out=inverse(a))
    case("Conj." + k, out=np.conj(a))
    case("Flip." + k, out=narrow(np.conj(wide(a)) * 1j))  # (Im, Re)
    case("Normalize." + k, out=normalized(a))
    case("SetVal." + k, out=np.full(N, cs, C64))
    case("FillValue." + k, out=np.full(N, s, F32).astype(a.dtype))
    for r, (_, i, n) in enumerate(RANGES):
        tag = "%s/%d" % (k, r)

        def on_range(fn, complex_=False):
            res = promote(a, complex_ or a.dtype == C64)
            res[i:i + n] = fn(res[i:i + n])
            return res

        case("AddSR." + tag, out=on_range(lambda x: x + s))
        case("AddCR." + tag, out=on_range(lambda x: x + cs, True))
        case("MulSR." + tag, out=on_range(lambda x: apply("Mul", x, np.array([s], F32))))
        case("MulCR." + tag, out=on_range(lambda x: apply("Mul", x, np.array([cs], C64)), True))
        case("FillSR." + tag, out=on_range(lambda x: np.full(n, s, x.dtype)))
        case("FillCR." + tag, out=on_range(lambda x: np.full(n, cs, C64), True))
        case("ZeroR." + tag, out=on_range(lambda x: np.zeros(n, x.dtype)))
        case("InvR." + tag, out=on_range(inverse))
        case("ConjIR." + tag, out=on_range(np.conj))
        case("MulIR." + tag, out=on_range(lambda x: narrow(wide(x) * 1j) if x.dtype == C64 else
                                          (0 + 1j * x.astype(np.float64)).astype(C64), True))
        case("FlipConjIR." + tag, out=on_range(lambda x: narrow(wide(x) * -1j), True))

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "arith.txt")
with open(path, "w") as fh:
    fh.write("# Made by make_arith.py; do not edit.\n")
    fh.write("\n".join(out) + "\n")
print("wrote %d lines to %s" % (len(out), path))
