#!/usr/bin/python3
"""Reference outputs of the signal generator, written to generator.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_generator.py

"@ sine": numpy.sin(2 pi n/8) for n = 0..23 (a unit sine at an eighth of the sampling rate).
"@ chirp <k>": scipy.signal.chirp(t, f0=10, t1, f1=200, method='linear', phi=-90) at 1000 Hz over
k blocks of 256 samples (t1 = k·0.256 s), the sweep of a generator chirp line of length k blocks.

"@ formula <name>": a formula of Constant and operator lines ("kind" 0 function / 1 operator,
"token", "p0", "p1" per line) and its value by a model of the generator's reduction: the first
operator from the front combines the one or two entries before it (an unknown operator changes
nothing but counts), at most 30 reductions. "want" is the value (float32 arithmetic), "error" the
error: 0 none, 1 "Invalid expression!", 2 "Invalid expression: Missing operator!", 3
"Expression stack size limit exceeded!".
"""
import os

import numpy as np
import scipy.signal

from reference_cases import case_lines

F = np.float32
out = case_lines("sine", {"y": np.sin(2 * np.pi * np.arange(24) / 8).astype(F)})
for k in (1, 2):
    n = 256 * k
    t = np.arange(n) / 1000.0
    y = scipy.signal.chirp(t, f0=10, t1=n / 1000.0, f1=200, method="linear", phi=-90)
    out += case_lines("chirp %d" % k, {"y": y.astype(F)})

BINARY = {0: lambda a, b: F(a + b), 1: lambda a, b: F(a - b), 2: lambda a, b: F(a * b), 3: lambda a, b: F(a / b)}
UNARY = {10: lambda a, p0, p1: F(abs(a)), 7: lambda a, p0, p1: F(np.exp(a)),
         13: lambda a, p0, p1: F(max(min(a, p0), p1)), 12: lambda a, p0, p1: F(np.trunc(a))}


def reduce_formula(lines):
    """The value of a formula of (kind, token, p0, p1) lines, or an error code."""
    entries = [("v", F(p0)) if kind == 0 else ("op", token, p0, p1) for kind, token, p0, p1 in lines]
    if len(entries) == 1:
        return (entries[0][1], 0) if entries[0][0] == "v" else (0, 1)
    reductions = 0
    while len(entries) > 1 and reductions < 30:
        i = next((j for j, e in enumerate(entries) if e[0] == "op"), len(entries) - 1)
        if entries[i][0] != "op":
            return 0, 2
        reductions += 1
        op = entries[i][1]
        if op in BINARY:
            if i < 2:
                return 0, 1
            entries[i - 2:i + 1] = [("v", BINARY[op](entries[i - 2][1], entries[i - 1][1]))]
        elif op in UNARY:
            if i < 1:
                return 0, 1
            entries[i - 1:i + 1] = [("v", UNARY[op](entries[i - 1][1], entries[i][2], entries[i][3]))]
    if len(entries) > 1:
        return 0, 3
    return entries[0][1], 0


def c(v):
    return (0, 8, v, 0)


def op(t, p0=0, p1=0):
    return (1, t, p0, p1)


formulas = {
    "sum then product": [c(2), c(3), op(0), c(5), op(2)],
    "product inside sum": [c(2), c(3), c(5), op(2), op(0)],
    "nested differences": [c(2), c(3), c(4), op(0), c(5), op(2), op(1)],
    "abs of difference": [c(3), c(7), op(1), op(10)],
    "unary before binary": [c(-2), op(10), c(3), op(3)],
    "limit": [c(5), op(13, 2, -1), c(-4), op(13, 2, -1), op(0)],
    "missing operator": [c(1), c(2), op(0), c(3)],
    "binary at the start": [c(1), c(2), op(0), op(1)],
    "lone operator": [op(0)],
    "unknown operator": [c(2), c(3), op(40), op(0)],
}
rng = np.random.default_rng(20261217)
for n in range(8):
    # A random well-formed postfix formula of up to 21 lines: constants, binary and unary operators.
    lines, depth = [], 0
    while len(lines) + depth < 20 and (depth < 2 or rng.random() < 0.9):
        r = rng.random()
        if depth >= 2 and r < 0.35:
            lines.append(op(int(rng.choice([0, 1, 2]))))
            depth -= 1
        elif depth >= 1 and r < 0.5:
            lines.append(op(int(rng.choice([10, 12, 13])), 3, -3))
        else:
            lines.append(c(float(rng.integers(-9, 10)) / 2))
            depth += 1
    while depth > 1:
        lines.append(op(int(rng.choice([0, 1, 2]))))
        depth -= 1
    formulas["random %d" % n] = lines

for name, lines in formulas.items():
    want, err = reduce_formula(lines)
    arr = np.array(lines, dtype=np.float64)
    out += case_lines("formula " + name, {
        "kind": arr[:, 0].astype(int), "token": arr[:, 1].astype(int), "p0": arr[:, 2], "p1": arr[:, 3],
        "want": np.float64(want), "error": np.array([err])})

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "generator.txt"), "w") as f:
    f.write("\n".join(out) + "\n")
