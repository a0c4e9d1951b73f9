"""Runs one case of a peer script for the benchmark runner (bench/runner.py).

A peer script maps case names to set-up functions; each set-up builds its data and returns the
call to time, whose return value is the case's result, or a pair of that call and an untimed
function that puts the result in the project's form for the check. Command line:

    <script> CASE [--reps R] [--min-time S] [--result PATH]

The case gets one untimed warm-up call first: the resident growth of the process over that call
(a fresh process, so the growth is the call's peak memory) is reported, and with --result its
result is written as little-endian float64 (complex values as real, imaginary pairs) for the
runner to compare with the project's. Then R repetitions each time as many calls as fill S
seconds; the time per call of every repetition is printed as one JSON line:
{"seconds": [...], "rss_growth": bytes}. Errors go to stderr with a non-zero exit status.
"""
import argparse
import json
import math
import sys
import time

import numpy as np


def _status_kib(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} in /proc/self/status")


def _reset_peak():
    """Sets the process's peak resident size back to its current one."""
    try:
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")
    except OSError:
        pass


def write_result(path, value):
    a = np.asarray(value)
    if np.iscomplexobj(a):
        a = np.stack([a.real, a.imag], axis=-1)
    a.astype("<f8").tofile(path)


def run(cases, argv=None):
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(cases))
    p.add_argument("--reps", type=int, default=5)
    p.add_argument("--min-time", type=float, default=0.2)
    p.add_argument("--result")
    args = p.parse_args(argv)

    call = cases[args.case]()
    form = lambda value: value
    if isinstance(call, tuple):
        call, form = call
    _reset_peak()
    before = _status_kib("VmRSS")
    t = time.perf_counter()
    first = call()
    warm = time.perf_counter() - t
    growth = max(0, _status_kib("VmHWM") - before) * 1024
    if args.result:
        write_result(args.result, form(first))
    del first

    number = max(1, math.ceil(args.min_time / max(warm, 1e-7)))
    seconds = []
    for _ in range(args.reps):
        t = time.perf_counter()
        for _ in range(number):
            call()
        seconds.append((time.perf_counter() - t) / number)
    print(json.dumps({"seconds": seconds, "rss_growth": growth}), flush=True)


def main(cases):
    try:
        run(cases)
    except Exception as e:  # the runner shows this line in its table
        print(f"{type(e).__name__}: {e}", file=sys.stderr)
        sys.exit(1)
