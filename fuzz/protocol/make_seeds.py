#!/usr/bin/env python3
"""Writes the protocol fuzzer's seed corpus (corpus/). Each seed starts with
one byte that tells the target in which chunk size the rest arrives (0: all
at once), followed by a byte stream of frames, garbage and broken frames."""
import os
import struct
import zlib

SYNC = bytes([0xAA, 0x41, 0x13, 0x42])


def crc(data):
    # CRC-32 with initial value 0 and no final inversion, through zlib.
    return (~zlib.crc32(data, 0xFFFFFFFF)) & 0xFFFFFFFF if data else 0


def frame(kind, session_id, payload=b"", aux_byte=0, aux_word=0, header_length=29,
          payload_length=None):
    n = len(payload) if payload_length is None else payload_length
    head = SYNC + struct.pack("<IIiIBI", header_length, n, session_id, kind & 0xFFFFFFFF,
                              aux_byte, aux_word)
    head += struct.pack("<I", crc(head))
    body = head + payload
    return body + struct.pack("<I", crc(body))


def h(text):
    return bytes.fromhex(text)


def string_field(number, text):
    return bytes([number << 3 | 2, len(text)]) + text


def station(i, latitude=None):
    latitude = 30.0 + i if latitude is None else latitude
    blh = h("09") + struct.pack("<d", latitude) + h("11") + struct.pack("<d", 114.0 + i)
    body = h("08") + bytes([i + 1]) + string_field(2, b"MP%02d" % i) + h("38 01")
    body += bytes([0x4A, len(blh)]) + blh
    return bytes([0x12, len(body)]) + body


page = h("08 14") + b"".join(station(i) for i in range(18)) + h("18 28")
heartbeat = frame(2011, -1, h("08 01"))
corrupt = bytearray(frame(1004, 3, h("08 14")))
corrupt[30] ^= 0x40
inner = frame(2010, -1, string_field(1, b"upd log line"))
outer = bytearray(frame(1000, 9, bytes([0x0A, len(inner)]) + inner))
outer[-1] ^= 0x01

kinds = list(range(0, 19)) + list(range(21, 48)) + [1000, 1001] + list(range(1003, 1018)) \
    + list(range(1020, 1047)) + [2000, 2002, 2003, 2004, 2005, 2009, 2010, 2011]

seeds = {
    "frame_kind16_empty": b"\0" + frame(16, 1),
    "frame_kind4_page_request": b"\0" + frame(4, 2, h("10 12")),
    "base_station_page_in_7_byte_chunks": b"\x07" + frame(1004, 5, page, 1, 2),
    "garbage_then_frames": b"\x0d" + b"noise\xaa\x41" + frame(1001, 3, h("08 14 12 02 6F 70"))
    + b"\x00" * 9 + heartbeat + b"tail\xaa\x41\x13",
    "corrupt_then_valid": b"\0" + bytes(corrupt) + heartbeat,
    "unknown_kinds": b"\0" + frame(1002, 1) + frame(2001, -1) + frame(2008, -1) + frame(48, 1),
    "session_rule_broken": b"\0" + frame(2002, 0) + frame(1004, -1) + frame(2010, 5),
    "invalid_utf8": b"\0" + frame(1004, 1, h("12 04 12 02 C3 28")) + heartbeat,
    "huge_payload_length": b"\0" + frame(4, 1, payload_length=0xFFFFFFF0)[:29] + b"\0" * 40,
    "header_length_30": b"\0" + frame(4, 1, h("10 12"), header_length=30) + heartbeat,
    "every_kind_empty": b"\x1f" + b"".join(frame(k, -1 if k in (2000, 2002, 2003, 2004, 2005)
                                                 else 1) for k in kinds),
    "frame_inside_rejected_frame": b"\0" + bytes(outer),
    # A latitude of -0.0: the repacking in the target must clear it.
    "negative_zero_double": b"\0" + frame(1004, 6, h("08 14") + station(0, -0.0) + station(1)),
    "ppp_station_packed_and_unpacked": b"\x03" + frame(1033, 4, h("12 0C 08 01 7A 03 03 05 2D 78 07 80 01 03"),
                                                        5, 6),
}

out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
