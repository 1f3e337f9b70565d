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
growing_text.swf     ActionScript that doubles a text without end: a
                     few dozen bytes of actions that ask for gigabytes
growing_array.swf    ActionScript that keeps a new text of 64 KiB in an
                     array, without end
endless_loop.swf     ActionScript that loops without end, asking for
                     nothing but time
"""

import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()
import zlib  # noqa: E402

import as2asm  # noqa: E402
from swfwriter import do_action, end, lossless, movie, show_frame, tag  # noqa: E402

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


# A text doubled without end: each round makes a text twice the last.
GROWING_TEXT = """
  push "s", "x"
  set_var
grow:
  push "s", "s"
  get_var
  push "s"
  get_var
  add_t
  set_var
  jump grow
"""

# A text doubled to 64 KiB, then a new text made of it and a count kept
# in an array, round after round.
GROWING_ARRAY = """
  push "s", "x"
  set_var
  push "n", 0
  set_var
double:
  push "s", "s"
  get_var
  push "s"
  get_var
  add_t
  set_var
  push "n", "n"
  get_var
  inc
  set_var
  push "n"
  get_var
  push 16
  lt_t
  if double
  push "kept", 0, "Array"
  new
  set_var
  push "i", 0
  set_var
keep:
  push "s"
  get_var
  push "i"
  get_var
  add_t
  push 1, "kept"
  get_var
  push "push"
  call_method
  pop
  push "i", "i"
  get_var
  inc
  set_var
  jump keep
"""

# Nothing but a jump back: only a budget of time can end it.
ENDLESS_LOOP = """
again:
  jump again
"""


def script(source):
    # The actions run in the movie's first frame.
    return movie([do_action(as2asm.assemble(source)), show_frame(), end()], version=8, form="CWS",
                 frame_rect=(0, 4000, 0, 2000), rate=10.0)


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
        "growing_text.swf": lambda: script(GROWING_TEXT),
        "growing_array.swf": lambda: script(GROWING_ARRAY),
        "endless_loop.swf": lambda: script(ENDLESS_LOOP),
    }
    for name, make in movies.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
