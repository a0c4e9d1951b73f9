#!/usr/bin/python3
"""Writes matrix.txt: reference results of matrix products, linear solves, inverses, eigenvalues
and least-squares solutions, computed with numpy.linalg and scipy.linalg in double precision from
single-precision operands.

Run once with Debian's interpreter: /usr/bin/python3 tests/data/make_matrix.py

Records are blocks of lines:
    <kind> <name>
    <key> <values ...>
    ...
    end
Matrices are row-major, complex values interleaved (real, imaginary); "<key>_shape" gives rows and
columns. Operands are exact singles, references are doubles. Common keys:
    complex 0/1, type (matrix type ordinal: 0 symmetric positive definite, 1 symmetric,
    2 Hermitian positive definite, 3 Hermitian, 4 triangular, 5 general, 6 band symmetric positive
    definite, 7 band Hermitian positive definite, 8 band general), op (0 none, 1 transpose,
    2 conjugate transpose), uplo (1 upper, 0 lower triangle holds the matrix), unit (1: implicit
    unit diagonal), kl, ku (sub- and super-diagonals of a band).
Kinds:
    product: A, B (op1, op2 on them), C = op1(A)·op2(B); "complex" gives A's and B's flags as two
        numbers.
    solve: A as stored (the triangle the type does not read holds junk; a band is the LAPACK band
        array with junk in its unused corners), B (right-hand sides in columns), X = solution of
        op(A)·X = B, rcond1 and rcondI = reciprocal condition numbers of the full matrix in the
        1- and infinity-norm.
    invert: A as stored, Inv = inverse of the matrix A stands for.
    eig: A, D = eigenvalues (symmetric and Hermitian types ascending, positive definite types
        descending, general ones sorted by real then imaginary part).
    lstsq: A, B, X = least-squares (or minimum-norm) solution of op(A)·X = B, R = the triangular
        factor in the form A·Aᴴ or Aᴴ·A = RᴴR reproduces.
    info: A as stored for Solve (solve 1) or Invert (solve 0), info = status of the failing LAPACK
        routine (scipy.linalg.lapack on the matrix the routine sees).
"""
import os

import numpy as np
import scipy.linalg
import scipy.linalg.lapack as lapack

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "matrix.txt")
RNG = np.random.default_rng(20240612)
JUNK = 37.25  # written where a routine must not read


def fmt(values, digits):
    return " ".join(f"{v:.{digits}g}" for v in values)


def flat(a):
    a = np.asarray(a)
    if np.iscomplexobj(a):
        return np.column_stack([a.real.ravel(), a.imag.ravel()]).ravel()
    return a.ravel()


def single(a):
    """Rounds to single precision (complex64 or float32) and widens back to double."""
    a = np.asarray(a)
    if np.iscomplexobj(a):
        return a.astype(np.complex64).astype(np.complex128)
    return a.astype(np.float32).astype(np.float64)


def field(key, a, digits=9):
    a = np.asarray(a)
    lines = []
    if np.ndim(a) == 2:
        lines.append(f"{key}_shape {a.shape[0]} {a.shape[1]}")
    lines.append(f"{key} {fmt(flat(a), digits)}")
    return lines


def rand(shape, cplx):
    a = RNG.uniform(-1.0, 1.0, shape)
    if cplx:
        a = a + 1j * RNG.uniform(-1.0, 1.0, shape)
    return single(a)


def op(a, o):
    return a if o == 0 else (a.T if o == 1 else a.conj().T)


def general(n, cplx):
    return single(rand((n, n), cplx) + n * 0.5 * np.eye(n))


def hermitian(n, cplx, posdef):
    a = rand((n, n), cplx)
    h = (a + a.conj().T) / 2
    if posdef:
        h = h + n * np.eye(n)
    else:
        h = h + np.diag(RNG.choice([-1.0, 1.0], n) * 1.5)  # indefinite, well conditioned
    return single(h)


def complex_symmetric(n):
    a = rand((n, n), True)
    return single((a + a.T) / 2 + n * 0.5 * np.eye(n))


def with_junk(a, keep_upper):
    """The triangle the type reads; junk in the other one."""
    stored = a.copy()
    if keep_upper:
        stored[np.tril_indices(a.shape[0], -1)] = JUNK
    else:
        stored[np.triu_indices(a.shape[0], 1)] = JUNK
    return stored


def band_general(full, kl, ku):
    n = full.shape[0]
    ab = np.full((kl + ku + 1, n), JUNK, dtype=full.dtype)
    for j in range(n):
        for i in range(max(0, j - ku), min(n, j + kl + 1)):
            ab[ku + i - j, j] = full[i, j]
    return ab


def band_posdef(full, kd, upper):
    n = full.shape[0]
    ab = np.full((kd + 1, n), JUNK, dtype=full.dtype)
    for j in range(n):
        rows = range(max(0, j - kd), j + 1) if upper else range(j, min(n, j + kd + 1))
        for i in rows:
            ab[(kd + i - j) if upper else (i - j), j] = full[i, j]
    return ab


def banded(n, kl, ku, cplx, hermitian_posdef=False):
    a = rand((n, n), cplx)
    if hermitian_posdef:
        a = (a + a.conj().T) / 2 + (kl + ku + 2) * np.eye(n)
    else:
        a = a + (kl + ku + 2) * np.eye(n)
    mask = np.zeros((n, n), bool)
    for i in range(n):
        for j in range(n):
            mask[i, j] = -kl <= j - i <= ku
    return single(np.where(mask, a, 0))


def rconds(full):
    inv = np.linalg.inv(full)
    return (1 / (np.linalg.norm(full, 1) * np.linalg.norm(inv, 1)),
            1 / (np.linalg.norm(full, np.inf) * np.linalg.norm(inv, np.inf)))


def header(kind, name, **keys):
    return [f"{kind} {name}"] + [f"{k} {v}" for k, v in keys.items()]


def product_records():
    lines = []
    for c1, c2 in ((0, 0), (1, 1), (0, 1), (1, 0)):
        for o1 in range(3):
            for o2 in range(3):
                a = rand((3, 4) if o1 == 0 else (4, 3), c1)
                b = rand((4, 2) if o2 == 0 else (2, 4), c2)
                c = op(a, o1) @ op(b, o2)
                lines += header("product", f"c{c1}{c2}_op{o1}{o2}", complex=f"{c1} {c2}", op1=o1, op2=o2)
                lines += field("A", a) + field("B", b) + field("C", c, 13) + ["end"]
    return lines


def solve_record(name, cplx, typ, full, stored, o=0, uplo=1, unit=0, kl=0, ku=0, nrhs=3):
    n = full.shape[0]
    b = rand((n, nrhs), cplx)
    x = np.linalg.solve(op(full, o), b)
    r1, ri = rconds(full)
    lines = header("solve", name, complex=int(cplx), type=typ, op=o, uplo=uplo, unit=unit, kl=kl, ku=ku)
    lines += field("A", stored) + field("B", b) + field("X", x, 13)
    lines += [f"rcond1 {r1:.13g}", f"rcondI {ri:.13g}", "end"]
    return lines


def solve_records():
    lines = []
    n = 6
    for cplx in (False, True):
        tag = "complex" if cplx else "real"
        g = general(n, cplx)
        for o in range(3):
            lines += solve_record(f"general_{tag}_op{o}", cplx, 5, g, g, o)
        # Positive definite: real symmetric as type 0, complex Hermitian as type 2.
        p = hermitian(n, cplx, True)
        for upper in (1, 0):
            lines += solve_record(f"posdef_{tag}_u{upper}", cplx, 2 if cplx else 0, p, with_junk(p, upper), uplo=upper)
        s = complex_symmetric(n) if cplx else hermitian(n, False, False)
        for upper in (1, 0):
            lines += solve_record(f"symmetric_{tag}_u{upper}", cplx, 1, s, with_junk(s, upper), uplo=upper)
        if cplx:
            h = hermitian(n, True, False)
            for upper in (1, 0):
                lines += solve_record(f"hermitian_u{upper}", True, 3, h, with_junk(h, upper), uplo=upper)
        for upper in (1, 0):
            for unit in (0, 1):
                t = general(n, cplx)
                t = np.triu(t) if upper else np.tril(t)
                if unit:
                    np.fill_diagonal(t, 1)
                stored = with_junk(t, upper)
                if unit:
                    np.fill_diagonal(stored, JUNK)  # the unit diagonal is implicit
                for o in range(3):
                    lines += solve_record(f"triangle_{tag}_u{upper}_unit{unit}_op{o}", cplx, 4, t, stored, o, upper,
                                          unit)
        kl, ku = 2, 1
        bg = banded(7, kl, ku, cplx)
        for o in range(3):
            lines += solve_record(f"bandgeneral_{tag}_op{o}", cplx, 8, bg, band_general(bg, kl, ku), o, kl=kl, ku=ku)
        kd = 2
        bp = banded(7, kd, kd, cplx, hermitian_posdef=True)
        for upper in (1, 0):
            lines += solve_record(f"bandposdef_{tag}_u{upper}", cplx, 7 if cplx else 6, bp,
                                  band_posdef(bp, kd, upper), uplo=upper, kl=0 if upper else kd, ku=kd if upper else 0)
    return lines


def invert_record(name, cplx, typ, full, stored, uplo=1, unit=0):
    lines = header("invert", name, complex=int(cplx), type=typ, uplo=uplo, unit=unit)
    return lines + field("A", stored) + field("Inv", np.linalg.inv(full), 13) + ["end"]


def invert_records():
    lines = []
    n = 5
    for cplx in (False, True):
        tag = "complex" if cplx else "real"
        g = general(n, cplx)
        lines += invert_record(f"general_{tag}", cplx, 5, g, g)
        p = hermitian(n, cplx, True)
        for upper in (1, 0):
            lines += invert_record(f"posdef_{tag}_u{upper}", cplx, 2 if cplx else 0, p, with_junk(p, upper), upper)
        s = complex_symmetric(n) if cplx else hermitian(n, False, False)
        for upper in (1, 0):
            lines += invert_record(f"symmetric_{tag}_u{upper}", cplx, 1, s, with_junk(s, upper), upper)
        if cplx:
            h = hermitian(n, True, False)
            lines += invert_record("hermitian", True, 3, h, h)
        for upper in (1, 0):
            for unit in (0, 1):
                t = general(n, cplx)
                t = np.triu(t) if upper else np.tril(t)
                if unit:
                    np.fill_diagonal(t, 1)
                stored = with_junk(t, upper)
                if unit:
                    np.fill_diagonal(stored, JUNK)
                lines += invert_record(f"triangle_{tag}_u{upper}_unit{unit}", cplx, 4, t, stored, upper, unit)
    return lines


def eig_records():
    lines = []
    n = 6

    def record(name, cplx, typ, a, d, uplo=1):
        return header("eig", name, complex=int(cplx), type=typ, uplo=uplo) + field("A", a) + [
            f"D {fmt(flat(np.asarray(d)), 13)}", "end"]

    s = hermitian(n, False, False)
    for upper in (1, 0):
        lines += record(f"symmetric_u{upper}", False, 1, with_junk(s, upper), np.linalg.eigvalsh(s), upper)
    h = hermitian(n, True, False)
    for upper in (1, 0):
        lines += record(f"hermitian_u{upper}", True, 3, with_junk(h, upper), np.linalg.eigvalsh(h), upper)
    p = hermitian(n, False, True)
    lines += record("posdef_real", False, 0, p, np.linalg.eigvalsh(p)[::-1])
    hp = hermitian(n, True, True)
    lines += record("posdef_complex", True, 2, hp, np.linalg.eigvalsh(hp)[::-1])
    for cplx in (False, True):
        g = rand((n, n), cplx)
        lines += record(f"general_{'complex' if cplx else 'real'}", cplx, 5, g, np.sort_complex(np.linalg.eigvals(g)))
    t = np.triu(general(n, False))
    lines += record("triangle_real", False, 4, t, np.sort_complex(np.diag(t).astype(complex)))
    return lines


def lstsq_records():
    lines = []
    for cplx in (False, True):
        tag = "complex" if cplx else "real"
        for m, n in ((7, 4), (4, 7)):
            a = rand((m, n), cplx)
            for o in range(3):
                rows = m if o == 0 else n
                b = rand((rows, 2), cplx)
                x = np.linalg.lstsq(op(a, o), b, rcond=None)[0]
                lines += header("lstsq", f"{tag}_{m}x{n}_op{o}", complex=int(cplx), op=o)
                lines += field("A", a) + field("B", b) + field("X", x, 13) + ["end"]
    return lines


def info_records():
    lines = []

    def record(name, solve, typ, stored, info, uplo=1):
        return header("info", name, solve=solve, type=typ, uplo=uplo) + field("A", stored) + [f"info {info}", "end"]

    f32 = np.float32
    # Solve factorizes the matrix itself; Invert the transposed storage.
    sing = np.array([[1, 2, 3], [2, 4, 6], [1, 0, 1]], f32)
    lines += record("solve_general_singular", 1, 5, sing, lapack.sgetrf(sing)[2])
    lines += record("invert_general_singular", 0, 5, sing, lapack.sgetrf(sing.T)[2])
    notpd = np.array([[4, 2, 1], [2, 1, 0], [1, 0, 3]], f32)
    lines += record("solve_posdef_not", 1, 0, notpd, lapack.spotrf(notpd, lower=0)[1])
    lines += record("invert_posdef_not", 0, 0, notpd, lapack.spotrf(notpd.T, lower=1)[1])
    symsing = np.array([[0, 0, 1], [0, 0, 0], [1, 0, 2]], f32)
    lines += record("solve_symmetric_singular", 1, 1, symsing, lapack.ssytrf(symsing, lower=0)[2])
    return lines


def main():
    lines = ["# Made by make_matrix.py; do not edit."]
    lines += product_records() + solve_records() + invert_records() + eig_records() + lstsq_records()
    lines += info_records()
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
