#!/usr/bin/env python3
"""Writes the movies whose frames cost the GL driver thousands of screens
while their files weigh some kilobytes, with the project's SWF writer:

    make_drawing_movies.py OUTDIR

wide_lines.swf     one shape of 16,000 straight edges, each across the
                   whole 640 x 1136 stage, outlined by a line of 255
                   pixels: every frame draws the line's strip over
                   thousands of screens
nested_masks.swf   a mask over the whole stage holding 10,000 clips, each
                   with a mask of its own inside it: at each inner mask's
                   end the renderer redraws the stencil over the whole
                   viewport (a display list's clip depths alone do not
                   nest as the renderer sees them: each list holds one
                   mask at a time, so the masks nest through clips)

sliver_mesh.swf    one shape of 5,000 parallelograms a twip wide along the
                   stage's diagonal, two twips apart, placed 128 times: its
                   triangles cover next to no pixel and each crosses every
                   bin of the rasteriser's along the diagonal

Each is placed on its stage and shown in both frames; the package puts
the stage's top left at the screen's and plays it.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "fixtures"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "swf-writer"))
# --help answers before anything is read or written.
from usage import answer_help  # noqa: E402

answer_help()
from shapewriter import Shape, define_shape, line, solid  # noqa: E402
from swfwriter import define_sprite, end, movie, place_object2, show_frame  # noqa: E402

TW = 20
W, H = 640 * TW, 1136 * TW


def stage_movie(tags):
    return movie(tags + [show_frame(), show_frame(), end()], version=8, form="CWS", frame_rect=(0, W, 0, H),
                 rate=30.0, frames=2)


def rectangle(char_id, w, h, c):
    s = Shape(22)
    s.polygon([(0, 0), (w, 0), (w, h), (0, h)], fill0=1)
    return define_shape(char_id, 22, (0, w, 0, h), [solid(c)], [], s.end())


def wide_lines(edges=16000, width=255 * TW):
    # Edges go back and forth across the stage, a twip lower each time.
    s = Shape(22, fill_bits=0, line_bits=1)
    s.change(move=(0, 0), line=1)
    for i in range(edges):
        s.line_to(W if i % 2 == 0 else -W, 1)
    shape = define_shape(1, 22, (0, W, 0, H), [], [line(width, (230, 40, 40))], s.end())
    return stage_movie([shape, place_object2(1, char_id=1)])


def nested_masks(clips=10000):
    # A clip of a 1-pixel mask over a 1-pixel square, placed clips times
    # inside the mask of the whole stage.
    inner = define_sprite(3, 1, [place_object2(1, char_id=2, clip_depth=2), place_object2(2, char_id=2), show_frame(),
                                 end()])
    tags = [rectangle(1, W, H, (255, 255, 255)), rectangle(2, TW, TW, (40, 40, 200)), inner,
            place_object2(1, char_id=1, clip_depth=clips + 1)]
    tags += [place_object2(depth, char_id=3) for depth in range(2, clips + 2)]
    return stage_movie(tags)


def sliver_mesh(slivers=5000, placed=128):
    s = Shape(22)
    for i in range(slivers):
        x = 2 * i
        s.polygon([(x, 0), (x + 1, 0), (x + 1 + W, H), (x + W, H)], fill0=1)
    shape = define_shape(1, 22, (0, W + 2 * slivers, 0, H), [solid((40, 200, 90))], [], s.end())
    return stage_movie([shape] + [place_object2(depth, char_id=1) for depth in range(1, placed + 1)])


def main():
    if len(sys.argv) != 2:
        print("usage: make_drawing_movies.py OUTDIR", file=sys.stderr)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in (("wide_lines.swf", wide_lines()), ("nested_masks.swf", nested_masks()),
                       ("sliver_mesh.swf", sliver_mesh())):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
