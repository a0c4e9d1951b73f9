#!/usr/bin/python3
"""Byte image of a filter band template, written to filter_bands.txt.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_filter_bands.py

A template is an array of 41-byte records: record 0 holds the band count as a little-endian
double (the other 33 bytes zero); each band follows as start, stop, gain, ripple and a fifth
value (five little-endian doubles) and a check-mark byte. The file holds one line of hex.
"""
import os
import struct

BANDS = [
    # start, stop, gain, ripple (dB), fifth value, check mark
    (0.0, 1000.0, 1.0, 0.5, 0.0, 1),
    (1500.0, 9000.0, 0.0, 60.0, 0.25, 0),
    (9500.0, 24000.0, 2.0, 1.0, -3.5, 1),
]


def main():
    data = struct.pack("<d", len(BANDS)) + bytes(33)
    for b in BANDS:
        data += struct.pack("<5dB", *b)
    assert len(data) == 41 * (len(BANDS) + 1)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "filter_bands.txt")
    with open(path, "w") as f:
        f.write(data.hex() + "\n")


if __name__ == "__main__":
    main()
