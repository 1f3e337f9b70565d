#!/usr/bin/env python3
"""Wraps the ADPCM audio packets of an FLV file into DefineSound tags of
one movie (ids 1, 2, ...), 4096 samples a channel each.

    adpcm_flv_to_swf.py IN.flv OUT.swf
"""

import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()
import struct

from swfwriter import end, movie, show_frame
from shapewriter import define_sound


def audio_packets(data):
    at = struct.unpack(">I", data[5:9])[0] + 4
    while at + 11 <= len(data):
        kind = data[at]
        size = int.from_bytes(data[at + 1:at + 4], "big")
        body = data[at + 11:at + 11 + size]
        if kind == 8 and body:
            yield body[0], body[1:]
        at += 11 + size + 4


def main():
    data = open(sys.argv[1], "rb").read()
    tags = []
    for i, (flags, payload) in enumerate(audio_packets(data)):
        assert flags >> 4 == 1, "not ADPCM"
        rate = (flags >> 2) & 3
        stereo = flags & 1
        tags.append(define_sound(i + 1, 1, rate, True, stereo, 4096, payload))
    with open(sys.argv[2], "wb") as fh:
        fh.write(movie(tags + [show_frame(), end()]))


if __name__ == "__main__":
    main()
