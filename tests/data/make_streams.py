#!/usr/bin/python3
"""Expected bytes of vector, matrix and vector-list streams, conversion tables of every stored
precision and expected MatrixMarket texts, written to streams.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_streams.py

The bytes are built here from the stream layout alone (struct and NumPy); the stored values are
computed with NumPy (rounding toward zero or to nearest even, saturation) and with Python's own
G.711 routines (audioop) for mu-law and A-law.

Each case starts with "case <name>" and ends with "end"; in between, one "<key> <value>" per
line. Byte fields are hexadecimal: values/decoded are float32 arrays, stream/stored raw bytes.
Text fields (MatrixMarket lines) are written as "line <text>", one per line.
"""
import io
import os
import struct
import warnings

warnings.simplefilter("ignore")  # audioop's deprecation; NaN and overflow casts below are meant
import audioop  # noqa: E402

import numpy as np  # noqa: E402
import scipy.io  # noqa: E402

VERSION, MARK = 352, 64019
(prDouble, prSingle, prInteger, prCardinal, prSmallInt, prWord, prShortInt, prByte, prMuLaw, prALaw,
 prInt24) = range(11)
BYTES = {prDouble: 8, prSingle: 4, prInteger: 4, prCardinal: 4, prSmallInt: 2, prWord: 2, prShortInt: 1,
         prByte: 1, prMuLaw: 1, prALaw: 1, prInt24: 3}
INT_RANGE = {prInteger: (np.int32, -2**31, 2**31 - 1), prSmallInt: (np.int16, -2**15, 2**15 - 1),
             prWord: (np.uint16, 0, 2**16 - 1), prShortInt: (np.int8, -128, 127), prByte: (np.uint8, 0, 255)}

out = ["# Made by make_streams.py; do not edit."]


def hexf(a):
    return np.asarray(a, dtype="<f4").tobytes().hex()


def emit(name, **fields):
    out.append("case " + name)
    for k, v in fields.items():
        if isinstance(v, list):
            out.extend("%s %s" % (k, line) for line in v)
        else:
            out.append("%s %s" % (k, v))
    out.append("end")


def whole(x64, rounding):
    """Floats (as float64) to whole numbers: 0 = toward zero, 1 = to nearest even; NaN to 0."""
    x = np.where(np.isnan(x64), 0.0, x64)
    return np.rint(x) if rounding else np.trunc(x)


def lin16(x64):
    """The 16-bit linear value of the G.711 coders: rounded to nearest even, saturated."""
    return np.clip(whole(x64, 1), -32768, 32767).astype("<i2")


def encode(values, prec, rounding):
    """float32 values -> stored bytes."""
    x = np.asarray(values, dtype=np.float32).astype(np.float64)
    if prec == prSingle:
        return np.asarray(values, dtype="<f4").tobytes()
    if prec in INT_RANGE:
        t, lo, hi = INT_RANGE[prec]
        return np.clip(whole(x, rounding), lo, hi).astype(np.dtype(t).newbyteorder("<")).tobytes()
    if prec == prCardinal:
        w = np.where(x > 0, whole(x, rounding), 0.0)  # negative values and NaN store 0
        return np.clip(w, 0, 4294967295).astype("<u4").tobytes()
    if prec == prInt24:
        w = np.clip(np.clip(whole(x, rounding), -2**31, 2**31 - 1), -2**23, 2**23 - 1).astype("<i4")
        return b"".join(struct.pack("<i", int(v))[:3] for v in w)  # low byte first
    if prec == prMuLaw:
        return audioop.lin2ulaw(lin16(x).tobytes(), 2)
    if prec == prALaw:
        return audioop.lin2alaw(lin16(x).tobytes(), 2)
    raise ValueError(prec)


def decode(data, prec):
    """stored bytes -> float32 values."""
    if prec == prDouble:
        return np.frombuffer(data, "<f8").astype(np.float32)
    if prec == prSingle:
        return np.frombuffer(data, "<f4").copy()
    if prec in INT_RANGE:
        return np.frombuffer(data, np.dtype(INT_RANGE[prec][0]).newbyteorder("<")).astype(np.float32)
    if prec == prCardinal:
        return np.frombuffer(data, "<u4").astype(np.float32)
    if prec == prInt24:
        n = len(data) // 3
        return np.array([struct.unpack("<i", data[3 * k:3 * k + 3] + (b"\xff" if data[3 * k + 2] & 0x80 else b"\0"))[0]
                         for k in range(n)], dtype=np.float32)
    if prec == prMuLaw:
        return np.frombuffer(audioop.ulaw2lin(data, 2), "<i2").astype(np.float32)
    if prec == prALaw:
        return np.frombuffer(audioop.alaw2lin(data, 2), "<i2").astype(np.float32)
    raise ValueError(prec)


def string_record(s):
    b = s.encode("latin-1")
    return struct.pack("<i", len(b)) + b


def vec_stream(values, prec, rounding, complex_, tag, caption, cond=1, version=VERSION):
    """A vector stream; values are the floats (complex: re, im interleaved)."""
    length = len(values) // 2 if complex_ else len(values)
    header = struct.pack("<11f", complex_, length, 0, cond, prec, version, 4, tag, MARK, 0, 0)
    return header + string_record(caption) + encode(values, prec, rounding)


# ---- Vectors in every precision, both roundings ----

AWKWARD = np.array([1.5, -2.5, 7, 0.5, -0.5, 2.5, 1.6, -1.6, 127.5, 128, -128.5, -129, 255.5, 256, 32767.5, 32768,
                    -32768.5, -32769, 65535.4, 65536, 8388607.5, 8388608, -8388608.5, -8388609, 2147483520,
                    2147483648, -2147483648, -3e9, 3e9, 4294967040, 5e9, -3.0, 1e10, -1e10, np.nan, np.inf, -np.inf,
                    0.0, -0.0, 12345.678, -0.4, 0.49999997], dtype=np.float32)

for prec in range(prSingle, prInt24 + 1):
    for rounding in (0, 1):
        stream = vec_stream(AWKWARD, prec, rounding, 0, 5, "ab")
        stored = encode(AWKWARD, prec, rounding)
        emit("vec_p%d_r%d" % (prec, rounding), precision=prec, rounding=rounding, complex=0, tag=5,
             caption="ab".encode().hex(), values=hexf(AWKWARD), stream=stream.hex(),
             decoded=hexf(decode(stored, prec)))

CPLX = np.array([1.5, -2.5, 300.7, -40000, 0.25, 1e6, -7.5, 100.5], dtype=np.float32)  # 4 complex elements
for prec in range(prSingle, prInt24 + 1):
    stream = vec_stream(CPLX, prec, 1, 1, -12, "complex")
    emit("cvec_p%d" % prec, precision=prec, rounding=1, complex=1, tag=-12, caption="complex".encode().hex(),
         values=hexf(CPLX), stream=stream.hex(), decoded=hexf(decode(encode(CPLX, prec, 1), prec)))

# The example of the format description: 62 bytes.
EX = np.array([1.5, -2.5, 7], dtype=np.float32)
emit("vec_example", precision=prSingle, rounding=0, complex=0, tag=5, caption="ab".encode().hex(),
     values=hexf(EX), stream=vec_stream(EX, prSingle, 0, 0, 5, "ab").hex(), decoded=hexf(EX))
# An empty vector: header and caption only.
emit("vec_empty", precision=prSmallInt, rounding=0, complex=0, tag=0, caption="", values="",
     stream=vec_stream(np.zeros(0, np.float32), prSmallInt, 0, 0, 0, "").hex(), decoded="")

# ---- Matrices ----


def kal_stream(values, rows, cols, complex_, prec, rounding, tag, caption, opts):
    fields = [complex_, rows, cols, 1 if rows == cols else 0, opts["autokaltype"], opts["eiggentype"],
              opts["balance"], opts["conditioncheck"], opts["conditionnumber"], prec, opts["refinesolution"],
              opts["triangleform"], opts["triangleunit"], opts["superdiag"], opts["subdiag"], 4, VERSION, tag, MARK]
    fields += [0] * 7
    return struct.pack("<26f", *fields) + string_record(caption) + encode(values, prec, rounding)


OPTS = dict(autokaltype=1, eiggentype=1, balance=1, conditioncheck=1, conditionnumber=1, refinesolution=1,
            triangleform=0, triangleunit=1, superdiag=2, subdiag=1)
KC = np.array([1, -2, 3.5, 4, 5, -6.25, 7, 8, -9, 10, 11.5, 12], dtype=np.float32)  # 2 x 3 complex
emit("kal_complex", rows=2, cols=3, complex=1, precision=prSingle, rounding=0, tag=-3,
     caption="Kal".encode().hex(), values=hexf(KC), decoded=hexf(KC),
     stream=kal_stream(KC, 2, 3, 1, prSingle, 0, -3, "Kal", OPTS).hex(), **OPTS)
KR = np.array([1.5, -2.5, 3, 40000, -40000, 6.5, 7, 8, 9], dtype=np.float32)  # 3 x 3 real
DEFAULTS = dict(autokaltype=0, eiggentype=0, balance=3, conditioncheck=1, conditionnumber=0, refinesolution=0,
                triangleform=1, triangleunit=0, superdiag=0, subdiag=0)
emit("kal_real_p4", rows=3, cols=3, complex=0, precision=prSmallInt, rounding=1, tag=0, caption="",
     values=hexf(KR), decoded=hexf(decode(encode(KR, prSmallInt, 1), prSmallInt)),
     stream=kal_stream(KR, 3, 3, 0, prSmallInt, 1, 0, "", DEFAULTS).hex(), **DEFAULTS)

# ---- Streams only read: doubles, older versions ----

DBL = np.array([1.5, 1e300, -2.25, 1e-50, 3.141592653589793, -1e300])
emit("read_double", stream=(struct.pack("<11f", 0, len(DBL), 0, 1, prDouble, VERSION, 4, 9, MARK, 0, 0) +
                            string_record("d") + DBL.astype("<f8").tobytes()).hex(),
     decoded=hexf(DBL.astype(np.float32)), complex=0, tag=9, caption="d".encode().hex())
OLD = np.array([1, 2, 3, 4, 99, 98], dtype=np.float32)  # version 103: two floats after the four values
emit("read_v103", stream=(struct.pack("<11f", 0, 4, 0, 1, prSingle, 103, 4, 0, 0, 0, 0) + OLD.tobytes()).hex(),
     decoded=hexf(OLD[:4]), complex=0, tag=0, caption="")
OLDC = np.array([1, 2, 3, 4, 99, 98], dtype=np.float32)  # complex: one more element
emit("read_v103_complex",
     stream=(struct.pack("<11f", 1, 2, 0, 0, prSingle, 103, 4, 0, 0, 0, 0) + OLDC.tobytes()).hex(),
     decoded=hexf(OLDC[:4]), complex=1, tag=0, caption="")
emit("read_v104", stream=(struct.pack("<11f", 0, 2, 0, 1, prSmallInt, 104, 4, 77, 0, 0, 0) +
                          np.array([-3, 5], "<i2").tobytes()).hex(),
     decoded=hexf(np.array([-3, 5], np.float32)), complex=0, tag=0, caption="")
# A matrix of version 104: no mark, tag and caption; its values follow the header.
emit("read_kal_v104", stream=(struct.pack("<26f", 0, 1, 2, 0, 0, 0, 3, 1, 0, prSingle, 0, 1, 0, 0, 0, 4, 104,
                                          55, 0, 0, 0, 0, 0, 0, 0, 0) +
                              np.array([2.5, -1], "<f4").tobytes()).hex(),
     decoded=hexf(np.array([2.5, -1], np.float32)), rows=1, cols=2, complex=0)

# ---- Vector list: a real vector, a complex one in 16 bits, an empty one ----

L1 = np.array([0.5, -1.5], np.float32)
L2 = np.array([3.4, -4.6], np.float32)
emit("veclist", stream=(struct.pack("<i", 3) + vec_stream(L1, prSingle, 0, 0, 1, "one") +
                        vec_stream(L2, prSmallInt, 1, 1, 2, "two") +
                        vec_stream(np.zeros(0, np.float32), prSingle, 0, 0, 3, "")).hex(),
     values1=hexf(L1), values2=hexf(L2), decoded2=hexf(decode(encode(L2, prSmallInt, 1), prSmallInt)))

# ---- Conversion tables: stored codes back to singles ----

codes8 = bytes(range(256))
for prec in (prShortInt, prByte, prMuLaw, prALaw):
    emit("table_p%d" % prec, precision=prec, stored=codes8.hex(), decoded=hexf(decode(codes8, prec)))
i16 = np.array([0, 1, -1, 2, 127, -128, 255, 256, 12345, -12345, 32767, -32768], "<i2").tobytes()
emit("table_p%d" % prSmallInt, precision=prSmallInt, stored=i16.hex(), decoded=hexf(decode(i16, prSmallInt)))
emit("table_p%d" % prWord, precision=prWord, stored=i16.hex(), decoded=hexf(decode(i16, prWord)))
i32 = np.array([0, 1, -1, 16777216, 16777217, -16777217, 2147483647, -2147483648, 123456789], "<i4").tobytes()
emit("table_p%d" % prInteger, precision=prInteger, stored=i32.hex(), decoded=hexf(decode(i32, prInteger)))
emit("table_p%d" % prCardinal, precision=prCardinal, stored=i32.hex(), decoded=hexf(decode(i32, prCardinal)))
i24 = bytes.fromhex("000000 010000 ffffff ffff7f 000080 7f0000 800000 ff7f00 008000 563412 abcdef")
emit("table_p%d" % prInt24, precision=prInt24, stored=i24.hex(), decoded=hexf(decode(i24, prInt24)))
d64 = np.array([0.1, -1e-46, 1e39, -3.5, 16777217.0, np.inf], "<f8").tobytes()
emit("table_p%d" % prDouble, precision=prDouble, stored=d64.hex(), decoded=hexf(decode(d64, prDouble)))

# G.711 coders over the 16-bit range, with fractional values (rounded to nearest first).
lin = (np.arange(-33000.0, 33000.0, 37.25)).astype(np.float32)
for prec in (prMuLaw, prALaw):
    emit("encode_p%d" % prec, precision=prec, values=hexf(lin), stored=encode(lin, prec, 0).hex())

# ---- MatrixMarket texts (the date line is checked apart) ----


def general(x):
    """The general format with 7 significant digits ('.' as separator)."""
    x = float(np.float32(x))
    if x == 0:
        return "0"
    mantissa, exp = ("%.6e" % x).split("e")
    exp = int(exp)
    if -5 <= exp < 7:
        s = "%.*f" % (max(0, 6 - exp), x)
        return s.rstrip("0").rstrip(".") if "." in s else s
    mantissa = mantissa.rstrip("0").rstrip(".")
    return mantissa + "E" + str(exp)


def market(m):
    complex_ = np.iscomplexobj(m)
    rows, cols = m.shape
    lines = ["%%MatrixMarket matrix array " + ("complex " if complex_ else "real ") + "general ",
             "%Created with Kalvo version 352", "%Date: 01/02/24", "%d %d " % (rows, cols)]
    for v in m.T.reshape(-1):  # column by column
        lines.append(general(v.real) + " " + general(v.imag) if complex_ else general(v))
    text = "\r\n".join(lines) + "\r\n"
    back = scipy.io.mmread(io.StringIO(text))
    assert back.shape == m.shape and np.array_equal(back.astype(m.dtype), m), (back, m)
    return lines


MR = np.array([[1, 2], [3, 4]], dtype=np.float32)
emit("market_real", rows=2, cols=2, complex=0, values=hexf(MR.reshape(-1)), line=market(MR))
MC = np.array([[1.5 + 2j, -0.25], [1e-10 - 3e7j, 7 + 123456.7j], [-1j, 0.001]], dtype=np.complex64)
emit("market_complex", rows=3, cols=2, complex=1, values=hexf(MC.view(np.float32).reshape(-1)), line=market(MC))

path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "streams.txt")
with open(path, "w") as f:
    f.write("\n".join(out) + "\n")
