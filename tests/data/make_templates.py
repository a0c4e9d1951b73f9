#!/usr/bin/python3
"""The byte stream of two named templates, written to templates.txt as hexadecimal text.

Run with Debian's interpreter: /usr/bin/python3 tests/data/make_templates.py

The stream, little-endian: int32 length and the characters of the owning component's class name
("TTemplateOwner"), int32 index of the selected template (1), int32 length of the names' text and
the names, each followed by CR LF ("Low", "High"); then per template an int32 size and that many
bytes. A template here holds a settings list of integers: int32 count, then the int32 values
("Low": 1, 2; "High": 300, -4, 5).
"""
import os
import struct


def settings(values):
    return struct.pack("<i", len(values)) + b"".join(struct.pack("<i", v) for v in values)


owner = b"TTemplateOwner"
names = [b"Low", b"High"]
contents = [settings([1, 2]), settings([300, -4, 5])]
text = b"".join(n + b"\r\n" for n in names)
stream = struct.pack("<i", len(owner)) + owner + struct.pack("<i", 1)
stream += struct.pack("<i", len(text)) + text
for c in contents:
    stream += struct.pack("<i", len(c)) + c

with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "templates.txt"), "w") as f:
    f.write("# Written by make_templates.py; do not edit.\n")
    f.write(stream.hex() + "\n")
