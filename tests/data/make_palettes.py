#!/usr/bin/python3
"""Reference palette tables (entry levels and colours), written to palettes.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_palettes.py

A palette of S entries spans [lo, hi] (single precision; R = hi - lo). Colours are 0x00BBGGRR;
channels are rounded half to even. With a middle colour, g = balance_mid/2 + 0.5 (single) and
h = round(S*g) entries form the lower part. Plain segments blend linearly from the start to the
end colour; a rainbow segment from C2 to C1 runs from C2 to C1 + C2 over its first
k = round(count/2) entries and from C1 + C2 to C1 over the rest (channel sums saturate at 255).
The rainbow over the whole table (no middle colour) does the same with a = g, b = round(S*a).

Each case ("@ <name>") holds:
  params  d  8   S, lo, hi, bottom, top, mid (-1: none), balance_mid, rainbow flags
                 (1 bottom-to-mid, 2 mid-to-top, 4 bottom-to-top; base colours blue, green, red)
  value   d  S   level of every entry
  color   d  S   colour of every entry
"""
import os

import numpy as np

f32 = np.float32
BLUE, GREEN, RED = 0xFF0000, 0x00FF00, 0x0000FF


def ch(c):
    return [c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF]


def col(r, g, b):
    r, g, b = (min(max(int(v), 0), 255) for v in (r, g, b))
    return r | (g << 8) | (b << 16)


def blend(n, start, end, c0, c1):
    """Entries of a plain segment: n levels from start over span, colours c0 -> c1."""
    span = end
    out = []
    for i in range(n):
        f = 0.0 if n < 2 else i / (n - 1)
        v = start + (0.0 if n < 2 else i * (span / (n - 1)))
        out.append((v, col(*[a + round(f * (b - a)) for a, b in zip(ch(c0), ch(c1))])))
    return out


def rainbow(count, c1, c2, span, start):
    k = round(count * 0.5)
    out = []
    for w in range(k):
        f = 0.0 if k < 2 else w / (k - 1)
        v = start + (0.0 if k < 2 else w * ((span / 2) / (k - 1)))
        out.append((v, col(*[b + round(f * a) for a, b in zip(ch(c1), ch(c2))])))
    n = count - k
    for a_ in range(k, count):
        flat = k + 1 >= count
        f = 0.0 if flat else (count - a_ - 1) / (n - 1)
        v = start + span / 2 + (0.0 if flat else (a_ - k) * ((span / 2) / (n - 1)))
        out.append((v, col(*[a + round(f * b) for a, b in zip(ch(c1), ch(c2))])))
    return out


def table(steps, lo, hi, bottom, top, mid, balance_mid, flags):
    lo, hi = f32(lo), f32(hi)
    rng = float(f32(hi - lo))
    lo = float(lo)
    if flags & 1:
        bottom, mid = BLUE, GREEN
    if flags & 2:
        mid, top = GREEN, RED
    if flags & 4:
        bottom, top = BLUE, RED
    g = float(f32(f32(balance_mid) / f32(2) + f32(0.5)))
    if mid != -1:
        h = round(steps * g)
        if flags & 1:
            lower = rainbow(h, mid, bottom, g * rng, lo)
        else:
            lower = [(lo + (0.0 if h < 2 else i * (g * rng / (h - 1))), c)
                     for i, (_, c) in enumerate(blend(h, 0, 0, bottom, mid))]
        n = steps - h
        if flags & 2:
            upper = rainbow(n, top, mid, (1 - g) * rng, lo + g * rng)
        else:
            upper = [(lo + g * rng + (0.0 if n < 2 else i * ((1 - g) * rng / (n - 1))), c)
                     for i, (_, c) in enumerate(blend(n, 0, 0, mid, top))]
        return lower + upper
    if flags & 4:
        a, b = g, round(steps * g)
        out = []
        for e in range(b):
            f = 0.0 if b < 2 else e / (b - 1)
            out.append((lo + (0.0 if b < 2 else e * (a * rng / (b - 1))),
                        col(*[x + round(f * y) for x, y in zip(ch(bottom), ch(top))])))
        for j in range(b, steps):
            flat = b + 1 >= steps
            f = 0.0 if flat else (steps - j - 1) / (steps - b - 1)
            out.append((lo + a * rng + (0.0 if flat else (j - b) * ((1 - a) * rng / (steps - b - 1))),
                        col(*[y + round(f * x) for x, y in zip(ch(bottom), ch(top))])))
        return out
    return [(lo + (0.0 if steps < 2 else i * rng / (steps - 1)), c)
            for i, (_, c) in enumerate(blend(steps, 0, 0, bottom, top))]


CASES = [
    # name, steps, lo, hi, bottom, top, mid, balance_mid, flags
    ("two_colour_default", 51, 0.0, 10.0, 0xFFFFFF, 0x800000, -1, 0.0, 0),
    ("two_colour_odd_range", 7, -2.5, 0.1, 0x102030, 0xF0E0D0, -1, 0.0, 0),
    ("three_colour", 51, -3.0, 7.0, 0xFFFFFF, 0x800000, 0x008000, 0.2, 0),
    ("three_colour_low_mid", 20, 1.0, 2.0, 0x000000, 0xFFFFFF, 0x0080FF, -0.6, 0),
    ("rainbow_bottom_to_top", 51, 0.0, 10.0, 0xFFFFFF, 0x800000, -1, 0.0, 4),
    ("rainbow_bottom_to_top_shifted", 33, -1.0, 1.0, 0xFFFFFF, 0x800000, -1, 0.3, 4),
    ("rainbow_halves", 32, -1.0, 1.0, 0xFFFFFF, 0x800000, 0x00FFFF, 0.0, 3),
    ("rainbow_lower_half", 25, 0.0, 100.0, 0xFFFFFF, 0x800000, 0x00FFFF, -0.25, 1),
]


def fmt(v):
    return " ".join("%.17g" % float(x) for x in v)


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "palettes.txt")
    with open(out, "w") as f:
        f.write("# Written by make_palettes.py; do not edit.\n")
        for name, steps, lo, hi, bottom, top, mid, bal, flags in CASES:
            t = table(steps, lo, hi, bottom, top, mid, bal, flags)
            assert len(t) == steps
            f.write(f"@ {name}\n")
            f.write(f"params d 8 {fmt([steps, lo, hi, bottom, top, mid, bal, flags])}\n")
            f.write(f"value d {steps} {fmt([v for v, _ in t])}\n")
            f.write(f"color d {steps} {fmt([c for _, c in t])}\n")


if __name__ == "__main__":
    main()
