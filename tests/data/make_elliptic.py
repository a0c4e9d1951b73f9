#!/usr/bin/python3
"""Reference values of the complete elliptic integrals and the Jacobi elliptic functions, written
to elliptic.txt beside this script.

scipy.special.ellipk, ellipe and ellipj in double precision, at single-precision inputs (each
input is rounded to single here first, as the routines receive it).

Line format:
  K m | k e
  J u m | sn cn dn
Run with Debian's /usr/bin/python3.
"""
import os

import numpy as np
from scipy import special

f32 = np.float32


def s(v):
    return float(f32(v))


def out(v):
    return '%.17g' % float(v)


lines = []
for m in [0, 1e-6, 0.01, 0.1, 0.25, 0.3, 0.5, 0.7, 0.8, 0.9, 0.95, 0.99, 0.999, 0.9999]:
    m = s(m)
    lines.append('K %r | %s %s' % (m, out(special.ellipk(m)), out(special.ellipe(m))))
for m in [0, 0.001, 0.1, 0.5, 0.8, 0.9, 0.99, 0.999999]:
    for u in [-7.5, -2.2, -0.4, 0, 0.3, 1, 1.7, 2.5, 4.1, 10]:
        m, u = s(m), s(u)
        sn, cn, dn, _ = special.ellipj(u, m)
        lines.append('J %r %r | %s %s %s' % (u, m, out(sn), out(cn), out(dn)))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'elliptic.txt'), 'w') as f:
    f.write('\n'.join(lines) + '\n')
