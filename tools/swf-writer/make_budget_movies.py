#!/usr/bin/env python3
"""Writes the movies whose reading costs far more than they weigh: each
is a compressed movie of some kilobytes that one call reading it turns
into gigabytes of memory or seconds of work.

    make_budget_movies.py OUTDIR

many_bitmaps.swf     40 lossless bitmaps of 4096 x 4096, one colour each:
                     2.6 MB of tags (10 KB in the file), 64 MiB each
                     decoded
one_id_bitmaps.swf   127 such bitmaps, all under the character id 1: each
                     replaces the one before, so that what is held stays
                     small while the decoding goes on
many_actions.swf     41 million empty DoAction tags: 123 MB of tags in
                     120 KB of file
"""

import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()
import zlib  # noqa: E402

from swfwriter import end, lossless, movie, show_frame, tag  # noqa: E402

SIDE = 4096


def bitmaps(ids):
    # One colour's pixels compressed once: every bitmap carries the same
    # data, so the writer compresses 64 MiB once, not once a bitmap.
    pixels = zlib.compress(bytes([255, 40, 90, 200]) * (SIDE * SIDE), 9)
    tags = [lossless(char_id, 5, SIDE, SIDE, [], True, zdata=pixels) for char_id in ids]
    return movie(tags + [show_frame(), end()], form="CWS", frame_rect=(0, 4000, 0, 2000), rate=10.0)


def actions(count):
    # An empty DoAction is three bytes: its short header and the end of
    # its actions.
    one = tag(12, b"\x00")
    return movie([one * count, show_frame(), end()], form="CWS", frame_rect=(0, 4000, 0, 2000), rate=10.0)


def main(argv):
    if len(argv) != 1:
        sys.stderr.write("usage: make_budget_movies.py OUTDIR\n")
        return 2
    out = argv[0]
    os.makedirs(out, exist_ok=True)
    movies = {
        "many_bitmaps.swf": lambda: bitmaps(range(1, 41)),
        "one_id_bitmaps.swf": lambda: bitmaps([1] * 127),
        "many_actions.swf": lambda: actions(41 * 1000 * 1000),
    }
    for name, make in movies.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
