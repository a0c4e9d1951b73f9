#!/usr/bin/python3
"""The flat text x+x+...+x of bench_expr_compile through Python's ast.parse, 1,000, 10,000 or
100,000 terms (brackets nested as deep are refused by Python's parser beyond 200 levels). The
result is the number of operator nodes of the tree, one per "+". The recursion limit is raised so
that the longer chains are parsed at all. Run by the benchmark runner:
/usr/bin/python3 bench/peers/expr_compile.py CASE
"""
import ast
import sys

import harness

sys.setrecursionlimit(1_000_000)


def flat(terms):
    def setup():
        text = "+".join(["x"] * terms)
        count = lambda tree: sum(isinstance(n, ast.BinOp) for n in ast.walk(tree))
        return lambda: ast.parse(text, mode="eval"), count
    return setup


CASES = {f"flat/{terms}": flat(terms) for terms in (1_000, 10_000, 100_000)}

if __name__ == "__main__":
    harness.main(CASES)
