#!/usr/bin/python3
"""Decimal texts next to halfway points between two singles, with the single each one rounds to,
written to sample_text.txt.

A text within 2^-64 of a halfway point rounds to the wrong single when it is first rounded to an
extended value; the nearest single is found here with mpmath from the exactly read text (ties
to even).
Cases: the exact halfway points of random singles over the whole range (subnormal ones and the
one above the largest single included) and the texts a relative 1e-30 above and below them.

Line format: <text> <bits of the nearest single in hex>. Run with Debian's /usr/bin/python3.
"""
import decimal
import os
import struct

import mpmath
import numpy as np

mpmath.mp.dps = 400  # beyond the longest text, so that every text is read exactly
decimal.getcontext().prec = 200
f32 = np.float32
OVERFLOW = mpmath.mpf(2) ** 128 * (1 - mpmath.mpf(2) ** -25)


def bits(x):
    return struct.unpack('<I', struct.pack('<f', x))[0]


def nearest(text):
    """The single nearest to the decimal text, ties to even."""
    x = mpmath.mpf(text)
    if abs(x) >= OVERFLOW:
        return f32(np.inf) if x > 0 else f32(-np.inf)
    with np.errstate(over='ignore'):
        c = f32(float(x))
    cands = [np.nextafter(c, f32(-np.inf)), c, np.nextafter(c, f32(np.inf))]
    cands = [v for v in cands if np.isfinite(v)]
    return min(cands, key=lambda v: (abs(mpmath.mpf(float(v)) - x), bits(v) & 1))


def text(d):
    return format(d, 'f') if -30 < d.adjusted() < 30 else format(d, 'E').replace('E+', 'E')


def main():
    rng = np.random.default_rng(34)
    singles = [f32(890880.0), f32(1.0), f32(0.1), f32(3.4028235e38), f32(1.17549435e-38), f32(2.0 ** -149),
               f32(16777216.0), f32(-7.5e-12)]
    singles += [np.frombuffer(np.uint32(b).tobytes(), dtype=f32)[0]
                for b in rng.integers(0, 0x7f7fffff, 60, dtype=np.uint64)]
    issue = '890880.031250000000000000000000001'
    lines = ['%s %08x' % (issue, bits(nearest(issue)))]
    for a in singles:
        b = np.nextafter(a, f32(np.inf)) if a < 3e38 else None
        hi = decimal.Decimal(float(b)) if b is not None else decimal.Decimal(2) ** 128
        mid = (decimal.Decimal(float(a)) + hi) / 2
        for d in (mid, mid * (1 + decimal.Decimal('1e-30')), mid * (1 - decimal.Decimal('1e-30'))):
            t = text(d)
            lines.append('%s %08x' % (t, bits(nearest(t))))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'sample_text.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
