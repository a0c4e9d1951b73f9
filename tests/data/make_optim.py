#!/usr/bin/python3
"""Expected runs of the minimisers MinBrent and Simplex, written to optim.txt beside this script.

Both algorithms are re-implemented here step by step as the library defines them: every stored
value is a single (numpy float32), every expression is formed in x87 extended precision (numpy
longdouble on x86-64) and rounded once when stored. The test functions are evaluated in double
from the single arguments and rounded to single, exactly as the C++ tests' callbacks do.
scipy.optimize.fminbound (the same method in double precision) gives an outside reference for
the minima of MinBrent.

Line formats:
  brent <case> <ax> <bx> <maxiter> <tol> | <iterations> <xmin> | <evaluation points...>
  fminbound <case> <ax> <bx> | <xmin>
  simplex <case> <maxiter> <tol> <start...> | <iterations> <stop> <fmin> <pars...> | <points...>
(points of Simplex are flattened, n values each). Run with Debian's /usr/bin/python3.
"""
import math
import os

import numpy as np
from scipy import optimize

f32 = np.float32
X = np.longdouble


def st(v):
    return f32(v)


def fun_value(name, p):
    """The test functions, in double from single arguments, rounded to single."""
    p = [float(t) for t in p]
    if name == 'parabola':
        r = (p[0] - 0.3) ** 2
    elif name == 'expline':
        r = math.exp(p[0]) - 2.0 * p[0]
    elif name == 'shifted':
        r = (p[0] - 2.0) ** 2
    elif name == 'quartic':
        r = (p[0] - 1.5) ** 4 + 0.25 * (p[0] - 1.5) ** 2
    elif name == 'rosenbrock':
        r = 100.0 * (p[1] - p[0] * p[0]) ** 2 + (1.0 - p[0]) ** 2
    elif name == 'bowl':
        r = (p[0] - 1.0) ** 2 + 4.0 * (p[1] + 0.5) ** 2 + (p[2] - 10.0) ** 2
    else:
        raise ValueError(name)
    return f32(r)


def sign_of(a, b):
    return a if b >= 0 else -a


def min_brent(name, ax, bx, maxiter, tol):
    pts = []

    def fun(u):
        pts.append(u)
        return fun_value(name, [u])

    ax, bx, tol = f32(ax), f32(bx), f32(tol)
    if not bx >= ax:
        ax, bx = bx, ax
    a, b = ax, bx
    c = f32(0.381966011250105151795)
    sqrt_eps = f32(0.0003452670062)
    x = st(X(a) + X(c) * (X(b) - X(a)))
    w = v = x
    e = d = f32(0)
    fx = fun(x)
    fw = fv = fx
    k = 0
    while True:
        xm = st((X(a) + X(b)) / 2)
        tol1 = st(X(sqrt_eps) * abs(X(x)) + X(tol) / 3)
        tol2 = st(2 * X(tol1))
        if abs(X(x) - X(xm)) <= X(tol2) - (X(b) - X(a)) / 2:
            break
        if k > maxiter:
            break
        k += 1
        parabolic = False
        if abs(e) > tol1:
            r = st((X(x) - X(w)) * (X(fx) - X(fv)))
            q = st((X(x) - X(v)) * (X(fx) - X(fw)))
            p = st((X(x) - X(v)) * X(q) - (X(x) - X(w)) * X(r))
            q = st(2 * (X(q) - X(r)))
            if q > 0:
                p = -p
            q = abs(q)
            e0 = e
            e = d
            if (abs(X(p)) < abs(X(q) * X(e0) / 2) and X(p) > X(q) * (X(a) - X(x))
                    and X(p) < X(q) * (X(b) - X(x))):
                d = st(X(p) / X(q))
                u = st(X(x) + X(d))
                if X(u) - X(a) < X(tol2) or X(b) - X(u) < X(tol2):
                    d = sign_of(tol1, X(xm) - X(x))
                parabolic = True
        if not parabolic:
            e = st(X(a) - X(x)) if x >= xm else st(X(b) - X(x))
            d = st(X(c) * X(e))
        if abs(d) >= tol1:
            u = st(X(x) + X(d))
        else:
            u = st(X(x) + X(sign_of(tol1, d)))
        fu = fun(u)
        if fu <= fx:
            if u >= x:
                a = x
            else:
                b = x
            v, fv = w, fw
            w, fw = x, fx
            x, fx = u, fu
        else:
            if u < x:
                a = u
            else:
                b = u
            if fu <= fw or w == x:
                v, fv = w, fw
                w, fw = u, fu
            elif fu <= fv or v == x or v == w:
                v, fv = u, fu
    return k, x, pts


def simplex(name, start, maxiter, tol):
    pts = []

    def fun(p):
        pts.extend(p)
        return fun_value(name, p)

    tol = f32(tol)
    n = len(start)
    S = [[f32(t) for t in start] for _ in range(n + 1)]
    for i in range(n):
        S[i][i] = f32(0.0025) if S[i][i] == 0 else st(X(S[i][i]) * X('1.05'))
    y = [fun(S[i]) for i in range(n + 1)]
    stop = 0
    its = 0
    while stop == 0:
        ilo = ihi = 0
        for i in range(1, n + 1):
            if y[i] < y[ilo]:
                ilo = i
            elif y[i] > y[ihi]:
                ihi = i
        cen = [st(sum((X(S[i][j]) for i in range(n + 1) if i != ihi), X(0)) / n) for j in range(n)]
        xr = [st(2 * X(cen[j]) - X(S[ihi][j])) for j in range(n)]
        fr = fun(xr)
        if fr < y[ilo]:
            xe = [st(3 * X(xr[j]) - 2 * X(cen[j])) for j in range(n)]
            fe = fun(xe)
            if fe < y[ilo]:
                S[ihi], y[ihi] = xe, fe
            else:
                S[ihi], y[ihi] = xr, fr
        elif any(fr < y[i] for i in range(n + 1) if i != ihi):
            S[ihi], y[ihi] = xr, fr
        else:
            if fr <= y[ihi]:
                S[ihi], y[ihi] = xr, fr
            xc = [st((X(S[ihi][j]) + X(cen[j])) / 2) for j in range(n)]
            fc = fun(xc)
            if fc > y[ihi]:
                lo = S[ilo]
                for i in range(n + 1):
                    if i != ilo:
                        S[i] = [st((X(S[i][j]) + X(lo[j])) / 2) for j in range(n)]
            else:
                S[ihi], y[ihi] = xc, fc
        size = max((abs(X(S[ihi][j]) - X(S[ilo][j])) for j in range(n)), default=X(0))
        its += 1
        if tol > st(size):
            stop = 7
        elif its > maxiter:
            stop = 6
    if its > maxiter:
        stop = 6
    return its, stop, y[ilo], list(S[ilo]), pts


def out(v):
    return repr(float(v))


EPS = 1.1920930e-7
lines = []
for name, ax, bx, maxiter, tol in [('parabola', 1, 0, 50, EPS), ('expline', -1, 3, 50, EPS),
                                   ('quartic', 0, 4, 50, 1e-5), ('parabola', 0, 1, 0, EPS),
                                   ('expline', -1, 3, 3, EPS)]:
    k, x, pts = min_brent(name, ax, bx, maxiter, tol)
    lines.append('brent %s %r %r %d %r | %d %s | %s' % (name, ax, bx, maxiter, tol, k, out(x),
                                                        ' '.join(out(p) for p in pts)))
DOUBLE = {'parabola': lambda s: (s - 0.3) ** 2,
          'expline': lambda s: math.exp(s) - 2 * s,
          'quartic': lambda s: (s - 1.5) ** 4 + 0.25 * (s - 1.5) ** 2}
for name, ax, bx in [('parabola', 0, 1), ('expline', -1, 3), ('quartic', 0, 4)]:
    xm = optimize.fminbound(DOUBLE[name], ax, bx, xtol=1e-10)
    lines.append('fminbound %s %r %r | %s' % (name, ax, bx, out(xm)))
for name, start, maxiter, tol in [('shifted', [0], 50, EPS), ('shifted', [0], 0, EPS),
                                  ('rosenbrock', [-1.2, 1], 1000, 1e-6), ('rosenbrock', [-1.2, 1], 5, 1e-6),
                                  ('bowl', [10, 0, 3], 400, 1e-6)]:
    its, stop, fmin, pars, pts = simplex(name, start, maxiter, tol)
    lines.append('simplex %s %d %r %s | %d %d %s %s | %s' % (
        name, maxiter, tol, ' '.join(repr(float(t)) for t in start), its, stop, out(fmin),
        ' '.join(out(p) for p in pars), ' '.join(out(p) for p in pts)))

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'optim.txt'), 'w') as f:
    f.write('\n'.join(lines) + '\n')
