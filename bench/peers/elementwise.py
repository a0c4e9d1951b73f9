#!/usr/bin/python3
"""The element-wise work of bench_prims in NumPy float32 on 1,000,000 singles with the same
values: add, multiply and scale (out of place and in place), sin, exp and ln. The in-place cases
work on a copy of a. Run by the benchmark runner: /usr/bin/python3 bench/peers/elementwise.py CASE
"""
import numpy as np

import harness

N = 1_000_000


def spread(step, lo, hi):
    """lo + (hi - lo) frac(i step), as bench_prims makes its operands."""
    return (lo + (hi - lo) * np.mod(np.arange(N, dtype=np.float64) * step, 1.0)).astype(np.float32)


def data():
    a = spread(0.6180339887498949, -1, 1)
    b = spread(0.7548776662466927, -1, 1)
    near1 = np.where(np.arange(N) % 2 == 1, np.float32(1.0000001), np.float32(0.9999999)).astype(np.float32)
    return a, b, near1, np.empty(N, dtype=np.float32)


def binary(op):
    def setup():
        a, b, _, out = data()
        return lambda: op(a, b, out=out)
    return setup


def in_place(op, operand):
    def setup():
        a, b, near1, _ = data()
        acc = a.copy()
        other = {"b": b, "near1": near1, "k": np.float32(1.0000001)}[operand]
        return lambda: op(acc, other, out=acc)
    return setup


def unary(op, step, lo, hi):
    def setup():
        x, out = spread(step, lo, hi), np.empty(N, dtype=np.float32)
        return lambda: op(x, out=out)
    return setup


def scale_out():
    a, _, _, out = data()
    return lambda: np.multiply(a, np.float32(1.0000001), out=out)


CASES = {
    "Add": binary(np.add),
    "Mul": binary(np.multiply),
    "AddInPlace": in_place(np.add, "b"),
    "MulInPlace": in_place(np.multiply, "near1"),
    "Scale": in_place(np.multiply, "k"),
    "ScaleOut": scale_out,
    "Sin": unary(np.sin, 0.5698402909980532, -10 * np.pi, 10 * np.pi),
    "Exp": unary(np.exp, 0.8191725133961645, -20, 20),
    "Ln": unary(np.log, 0.4142135623730950, 1e-3, 1e3),
}

if __name__ == "__main__":
    harness.main(CASES)
