#!/usr/bin/python3
"""The texts of bench_expr_compile through Python's ast.parse: a flat chain x+x+...+x and brackets
nested as deep, (x+(x+(...))), of 1,000, 10,000 and 100,000 terms. Prints "<Flat|Nested><terms>
<seconds per call>" (the median of several calls), or -1 where ast.parse refuses the text. The
recursion limit is raised so that the longer flat chains are parsed at all; brackets nested deeper
than 200 are refused by Python's tokenizer whatever the limit.
Run with Debian's interpreter: /usr/bin/python3 bench/peers/expr_compile.py
"""
import ast
import statistics
import sys
import time

sys.setrecursionlimit(1_000_000)


def text(nested, terms):
    if nested:
        return "(x+" * (terms - 1) + "x" + ")" * (terms - 1)
    return "+".join(["x"] * terms)


for nested in (False, True):
    for terms in (1_000, 10_000, 100_000):
        name = ("Nested" if nested else "Flat") + str(terms)
        s = text(nested, terms)
        try:
            ast.parse(s, mode="eval")  # untimed first call
        except (SyntaxError, RecursionError, MemoryError):
            print(name, -1, flush=True)
            continue
        times = []
        start = time.perf_counter()
        while len(times) < 5 or (len(times) < 50 and time.perf_counter() - start < 1.0):
            t = time.perf_counter()
            ast.parse(s, mode="eval")
            times.append(time.perf_counter() - t)
        print(name, "%.9f" % statistics.median(times), flush=True)
