#!/usr/bin/python3
"""Writes the chart-state golden files, built field by field from the record layout
(little-endian int32 counts, one byte per flag row by row, then the list of chart entries whose
names are CR LF terminated lines):

chart_state_unassigned.bin  three charts, none assigned, four slots: the whole record (an empty
                            chart list is the int32 0).
chart_state_head.bin        two assigned charts "LeftSignalChart" and "SpectrumChart", three
                            slots: the record up to the entries (each entry, an int32 size and its
                            bytes, holds a chart's own component stream, compared against the
                            chart writer itself).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def flags(rows):
    return b"".join(bytes(1 if f else 0 for f in row) for row in rows)


unassigned = b"".join([
    struct.pack("<ii", 3, 4),
    flags([[1, 0, 1, 1], [0, 0, 0, 1], [1, 1, 1, 1]]),
    struct.pack("<i", 0),
])
assert len(unassigned) == 8 + 12 + 4

names = "LeftSignalChart\r\nSpectrumChart\r\n".encode("ascii")
head = b"".join([
    struct.pack("<ii", 2, 3),
    flags([[1, 0, 1], [0, 1, 1]]),
    struct.pack("<i", len(names)),
    names,
])

with open(os.path.join(HERE, "chart_state_unassigned.bin"), "wb") as f:
    f.write(unassigned)
with open(os.path.join(HERE, "chart_state_head.bin"), "wb") as f:
    f.write(head)
