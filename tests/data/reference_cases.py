"""Lines of the reference-case fixtures that the tests read (tests/support/ReferenceCases.h).

A case starts with a line "@ <name>"; each array follows on one line as
"<field> <type> <count> <values...>", type f = float32, c = complex64 (real and imaginary
parts), d = float64, i = integer.
"""
import numpy as np


def fmt_f(x):
    """A single with the digits that restore it exactly; nan, inf and -inf by name."""
    x = float(x)
    if np.isnan(x):
        return "nan"
    if np.isinf(x):
        return "inf" if x > 0 else "-inf"
    return "%.9g" % x


def field_line(name, arr):
    """The line of one array (a scalar is an array of one value); the type follows the dtype."""
    arr = np.atleast_1d(np.asarray(arr))
    if arr.dtype == np.complex64:
        vals = " ".join(fmt_f(v.real) + " " + fmt_f(v.imag) for v in arr)
        kind = "c"
    elif arr.dtype == np.float32:
        vals = " ".join(fmt_f(v) for v in arr)
        kind = "f"
    elif arr.dtype == np.float64:
        vals = " ".join("%.17g" % v for v in arr)
        kind = "d"
    else:
        vals = " ".join(str(int(v)) for v in arr)
        kind = "i"
    return "%s %s %d %s" % (name, kind, arr.size, vals)


def case_lines(name, fields):
    """The lines of one case: its header, then one line per field in order."""
    return ["@ " + name] + [field_line(k, v) for k, v in fields.items()]
