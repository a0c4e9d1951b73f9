#!/usr/bin/python3
"""Reference texts of single-precision values in the general number format.

Computed with exact decimal arithmetic (the decimal module on the exact value of each float):
the value is taken to 18 significant digits (round half to even, as a correctly rounding
formatter does), then to Precision digits (round half away from zero); trailing zeros go; fixed
notation when the rounded value has at most Precision integer digits and is at least 1E-5,
otherwise scientific with the exponent's minimal digits and no '+'.

Writes number_text.txt: one line per case, "<float bits in hex> <precision> <text>".
Run with Debian's /usr/bin/python3.
"""
import decimal
import os
import struct

import numpy as np

decimal.getcontext().prec = 200


def general(x, precision):
    if np.isnan(x):
        return "NAN"
    if np.isinf(x):
        return "-INF" if x < 0 else "INF"
    if x == 0:
        return "0"
    d = decimal.Decimal(float(x))  # exact: every float is a double
    sign = "-" if d < 0 else ""
    d = abs(d)
    e18 = d.adjusted() - 17
    d = d.quantize(decimal.Decimal(1).scaleb(e18), rounding=decimal.ROUND_HALF_EVEN)
    ep = d.adjusted() - (precision - 1)
    d = d.quantize(decimal.Decimal(1).scaleb(ep), rounding=decimal.ROUND_HALF_UP)
    digits, exp = d.as_tuple().digits, d.adjusted()
    digits = "".join(str(c) for c in digits)[:precision].rstrip("0") or "0"
    if exp >= precision or exp < -5:
        mant = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
        return sign + mant + "E" + ("-" if exp < 0 else "") + str(abs(exp))
    if exp >= 0:
        digits = digits.ljust(exp + 1, "0")
        frac = digits[exp + 1:]
        return sign + digits[:exp + 1] + ("." + frac if frac else "")
    return sign + "0." + "0" * (-exp - 1) + digits


def bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def main():
    rng = np.random.default_rng(20240611)
    values = [np.float32(v) for v in (
        0.1, 1.5e-10, 1e20, 1e-5, 9.9999e-6, 1.0000005e-5, 0.0001, 1234567, 12345678, 9999999, 9999999.5,
        99999995, 12345675, 12345665, 0.5, -0.25, 3.4028235e38, 1.17549435e-38, 1e-45, 2.5, 100, 1e7, 1e6,
        0.000123456789, 1 / 3, -2 / 3, 65504, 16777216, 16777215, 0.3, 0.7, 299792458)]
    values += [np.float32(np.nan), np.float32(np.inf), np.float32(-np.inf), np.float32(0)]
    # Random bit patterns over the whole exponent range, and values near powers of ten.
    values += [np.frombuffer(np.uint32(b).tobytes(), dtype=np.float32)[0]
               for b in rng.integers(0, 2**32, 1500, dtype=np.uint64)]
    for k in range(-12, 12):
        p = np.float32(10.0 ** k)
        values += [p, np.nextafter(p, np.float32(0)), np.nextafter(p, np.float32(np.inf))]
    lines = []
    for v in values:
        for precision in (7, 4):
            lines.append("%08x %d %s" % (bits(v), precision, general(v, precision)))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "number_text.txt")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
