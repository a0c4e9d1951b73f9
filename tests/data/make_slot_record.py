#!/usr/bin/python3
"""Writes slot_record.bin: one 968-byte slot record built field by field from the record layout
(little-endian; short strings of a length byte and 255 bytes; singles widened to doubles; reserved
bytes zero). The analyzer's slot must write exactly these bytes and read them back."""
import os
import struct

import numpy as np


def short_string(text):
    data = text.encode("utf-8")
    assert len(data) <= 255
    return bytes([len(data)]) + data + bytes(255 - len(data))


record = b"".join([
    short_string("Slot3: run1.wav, Ch = 1"),             # 0   Name
    struct.pack("<ii", 1, 2),                             # 256 Channel, 260 RecordNumber
    short_string("/data/vibration/run1.wav"),             # 264 FileName
    struct.pack("<iiiii", 4096, 1024, 100, 50000, 2048),  # 520 SamplesToAnalyze .. 536 RecordPosition
    struct.pack("<iii", 2, 250, 512),                     # 540 OverlappingMethod (omCustomPercent), FrameCount, OverlapSamples
    struct.pack("<dd", float(np.float32(12.3)), 0.5),     # 552 OverlappingPercent, 560 ScaleFactor
    struct.pack("<i", 0x0000FF),                          # 568 Color (red)
    bytes(396),                                           # 572 reserved
])
assert len(record) == 968
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "slot_record.bin"), "wb") as f:
    f.write(record)
