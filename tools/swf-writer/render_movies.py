#!/usr/bin/env python3
"""Movies for the GLES2 renderer's goldens and its benchmark, built with
the project's own writer and shape builders:

    render_movies.py fills  -o fills.swf    solid, linear and radial
                                            gradient, clipped and
                                            repeating bitmap fills, a line;
                                            two frames
    render_movies.py masks  -o masks.swf    a mask over a clip whose own
                                            mask nests inside it
    render_movies.py bench  -o bench.swf    300 curved gradient shapes in
                                            nested clips that scale and
                                            rotate, on a 640 x 1136 stage
                                            (--shapes N for another count,
                                            a multiple of 10)

Stages of the first two are 160 x 120 pixels. Standard library only.
"""

import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import shapewriter as s  # noqa: E402
import swfwriter as w  # noqa: E402

TW = 20  # twips a pixel


def fixed(v):
    return int(round(v * 65536))


def placement(x, y, scale=1.0, yscale=None, degrees=0.0):
    """A MATRIX at pixel position (x, y), scaled and rotated."""
    sy = scale if yscale is None else yscale
    a = math.radians(degrees)
    c, n = math.cos(a), math.sin(a)
    rotate = None
    if degrees:
        rotate = (fixed(n * scale), fixed(-n * sy))
    return w.matrix(scale=(fixed(c * scale), fixed(c * sy)) if (scale != 1 or sy != 1 or degrees) else None,
                    rotate=rotate, translate=(int(round(x * TW)), int(round(y * TW))))


def curved_shape(char_id, radius, fill, line=None, points=8, wobble=0.35, tag_type=32, centre=(0, 0)):
    """A shape of `points` curved edges around `centre` (pixels) filled with
    `fill` (a style of shapewriter) and outlined by `line` when given."""
    ox, oy = centre[0] * TW, centre[1] * TW
    outline = []
    for i in range(points):
        a = 2 * math.pi * i / points
        outline.append((int(round(radius * math.cos(a) * TW + ox)), int(round(radius * math.sin(a) * TW + oy))))
    sh = s.Shape(tag_type)
    sh.change(move=outline[0], fill0=1, line=1 if line else None)
    x, y = outline[0]
    for i in range(points):
        nx, ny = outline[(i + 1) % points]
        am = 2 * math.pi * (i + 0.5) / points
        k = 1 + (wobble if i % 2 == 0 else -wobble * 0.5)
        cx = int(round(radius * k * math.cos(am) * TW / math.cos(math.pi / points) + ox))
        cy = int(round(radius * k * math.sin(am) * TW / math.cos(math.pi / points) + oy))
        sh.curve_to(cx - x, cy - y, nx - cx, ny - cy)
        x, y = nx, ny
    r = int(radius * TW * (1 + wobble) * 1.1) + 40
    bounds = (int(ox) - r, int(ox) + r, int(oy) - r, int(oy) + r)
    return s.define_shape(char_id, tag_type, bounds, [fill], [line] if line else [], sh.end())


def rect_shape(char_id, x0, y0, x1, y1, fill, line=None, tag_type=32):
    pts = [(x0 * TW, y0 * TW), (x1 * TW, y0 * TW), (x1 * TW, y1 * TW), (x0 * TW, y1 * TW)]
    sh = s.Shape(tag_type)
    sh.polygon(pts, fill0=1, line=1 if line else None)
    bounds = (x0 * TW - 40, x1 * TW + 40, y0 * TW - 40, y1 * TW + 40)
    return s.define_shape(char_id, tag_type, bounds, [fill], [line] if line else [], sh.end())


def gradient_matrix(x0, y0, x1, y1):
    """Maps the gradient square (-16384..16384 twips) onto a pixel box."""
    sx = (x1 - x0) * TW / 32768.0
    sy = (y1 - y0) * TW / 32768.0
    return w.matrix(scale=(fixed(sx), fixed(sy)), translate=(int((x0 + x1) / 2 * TW), int((y0 + y1) / 2 * TW)))


def checker_bitmap(char_id):
    """An 8 x 8 RGBA picture: 2 x 2 blocks of red and half transparent
    white, with a blue first row."""
    rows = []
    for y in range(8):
        row = []
        for x in range(8):
            if y == 0:
                row.append((0, 0, 255, 255))
            elif ((x // 2) + (y // 2)) % 2:
                row.append((230, 40, 40, 255))
            else:
                row.append((128, 128, 128, 128))  # premultiplied white at half alpha
        rows.append(row)
    return w.lossless(char_id, 5, 8, 8, rows, alpha=True)


def fills_movie():
    """Frame 1: the fills and a line; frame 2 takes the repeating bitmap
    away and puts a second gradient disc in its place. Every shape is
    placed without a transform (its position is in its own coordinates),
    so the picture does not depend on how placements transform shapes."""
    tags = [w.set_background_color(255, 255, 255)]
    # A curved solid shape with a 2 pixel outline.
    tags.append(curved_shape(1, 18, s.solid((250, 150, 20)), line=s.line(40, (20, 20, 20)), centre=(26, 28)))
    # A linear gradient box and a radial gradient disc.
    tags.append(rect_shape(2, 56, 6, 116, 36, s.gradient("linear", [(0, (230, 30, 30, 255)), (255, (30, 30, 230, 255))],
                                                        gradient_matrix(56, 6, 116, 36))))
    tags.append(curved_shape(3, 22, s.gradient("radial", [(0, (255, 255, 255, 255)), (160, (40, 200, 80, 255)),
                                                         (255, (0, 60, 0, 255))], gradient_matrix(112, 8, 156, 52)),
                             points=12, wobble=0.1, centre=(134, 30)))
    # Bitmap fills: clipped (one bitmap pixel = 4 pixels) and repeating
    # (one bitmap pixel = 2 pixels).
    tags.append(checker_bitmap(4))
    clipped = w.matrix(scale=(fixed(4 * TW), fixed(4 * TW)), translate=(8 * TW, 62 * TW))
    tags.append(rect_shape(5, 8, 62, 40, 94, s.bitmap_fill(0x41, 4, clipped)))
    repeated = w.matrix(scale=(fixed(2 * TW), fixed(2 * TW)), translate=(50 * TW, 66 * TW))
    tags.append(rect_shape(6, 50, 66, 150, 114, s.bitmap_fill(0x40, 4, repeated)))
    tags.append(curved_shape(7, 20, s.gradient("radial", [(0, (120, 200, 255, 255)), (255, (20, 40, 160, 160))],
                                               gradient_matrix(80, 70, 120, 110)), points=7, wobble=0.4,
                             centre=(100, 90)))
    tags += [
        w.place_object2(1, 1), w.place_object2(2, 2), w.place_object2(3, 3), w.place_object2(4, 5),
        w.place_object2(5, 6),
        w.show_frame(),
        w.remove_object2(5), w.place_object2(6, 7),
        w.show_frame(), w.end()]
    return w.movie(tags, version=8, frame_rect=(0, 160 * TW, 0, 120 * TW), rate=12, frames=2)


def diamond_shape(char_id, cx, cy, r, fill):
    pts = [(cx * TW, (cy - r) * TW), ((cx + r) * TW, cy * TW), (cx * TW, (cy + r) * TW), ((cx - r) * TW, cy * TW)]
    sh = s.Shape(32)
    sh.polygon(pts, fill0=1)
    bounds = ((cx - r) * TW - 40, (cx + r) * TW + 40, (cy - r) * TW - 40, (cy + r) * TW + 40)
    return s.define_shape(char_id, 32, bounds, [fill], [], sh.end())


def masks_movie():
    """Stripes everywhere; over them a clip masked by a curved disc on the
    root's timeline, inside which the clip's own diamond mask nests: the
    yellow box shows only where both masks cover it."""
    tags = [w.set_background_color(30, 30, 30)]
    tags.append(curved_shape(1, 50, s.solid((255, 255, 255)), points=10, wobble=0.15, centre=(70, 60)))
    tags.append(diamond_shape(2, 100, 60, 56, s.solid((255, 255, 255))))
    # One style array with three fills; each stripe uses one.
    stripe_fills = [s.solid((230, 60, 60)), s.solid((60, 200, 60)), s.solid((60, 90, 230))]
    sh = s.Shape(32, fill_bits=2, line_bits=0)
    for i in range(12):
        y0, y1 = i * 10 * TW, (i * 10 + 10) * TW
        sh.polygon([(0, y0), (160 * TW, y0), (160 * TW, y1), (0, y1)], fill0=(i % 3) + 1)
    tags.append(s.define_shape(3, 32, (0, 160 * TW, 0, 120 * TW), stripe_fills, [], sh.end()))
    tags.append(rect_shape(4, 0, 0, 160, 120, s.solid((250, 220, 60))))
    # The clip: its own mask (depth 1, clipping depth 2) over the box.
    tags.append(w.define_sprite(10, 1, [
        w.place_object2(1, 2, clip_depth=2),
        w.place_object2(2, 4),
        w.show_frame(), w.end()]))
    tags += [
        w.place_object2(1, 3),                # unmasked stripes
        w.place_object2(2, 1, clip_depth=3),  # the outer mask
        w.place_object2(3, 10),               # the clip, inside it
        w.show_frame(), w.end()]
    return w.movie(tags, version=8, frame_rect=(0, 160 * TW, 0, 120 * TW), rate=12, frames=1)


def bench_movie(shapes=300, spin_frames=24):
    """10 groups of 30 curved gradient shapes on a 640 x 1136 stage. Each
    shape sits in a clip of its own that turns every frame; each group is
    a clip that turns and pulses. Shapes carry their positions in their
    own coordinates, so they spread over the stage however placements
    transform them."""
    tags = [w.set_background_color(10, 10, 30)]
    palette = [((255, 230, 120, 255), (200, 40, 20, 255)), ((150, 230, 255, 255), (20, 60, 200, 255)),
               ((200, 255, 160, 255), (20, 140, 40, 255)), ((255, 170, 230, 255), (150, 20, 120, 255))]
    groups = 10
    per_group = shapes // groups
    next_id = 1
    group_ids = []
    for g in range(groups):
        gx = 160 + 320 * (g % 2)
        gy = 110 + 228 * (g // 2)
        spinners = []
        for i in range(per_group):
            k = (g + i) % 8
            inner, outer = palette[k % len(palette)]
            kind = "radial" if k % 2 == 0 else "linear"
            r = 10 + 2 * k
            a = 2 * math.pi * i / per_group
            rr = 40 + 35 * (i % 3)
            cx, cy = gx + rr * math.cos(a), gy + rr * math.sin(a)
            shape_id = next_id
            tags.append(curved_shape(shape_id, r, s.gradient(kind, [(0, inner), (255, outer)],
                                                             gradient_matrix(cx - r, cy - r, cx + r, cy + r)),
                                     points=6 + k % 4, wobble=0.3, centre=(cx, cy)))
            spin = []
            for f in range(spin_frames):
                spin.append(w.place_object2(1, shape_id if f == 0 else None, move=f > 0,
                                            mat=placement(0, 0, degrees=(360.0 * f / spin_frames) * (1 if i % 2 else -1))))
                spin.append(w.show_frame())
            tags.append(w.define_sprite(shape_id + 1, spin_frames, spin + [w.end()]))
            spinners.append(shape_id + 1)
            next_id += 2
        ring = [w.place_object2(1 + i, sid) for i, sid in enumerate(spinners)]
        timeline = []
        for f in range(spin_frames):
            pulse = 1 + 0.15 * math.sin(2 * math.pi * f / spin_frames)
            timeline.append(w.place_object2(1, next_id if f == 0 else None, move=f > 0,
                                            mat=placement(0, 0, scale=pulse, degrees=360.0 * f / spin_frames)))
            timeline.append(w.show_frame())
        tags.append(w.define_sprite(next_id, 1, ring + [w.show_frame(), w.end()]))
        tags.append(w.define_sprite(next_id + 1, spin_frames, timeline + [w.end()]))
        group_ids.append(next_id + 1)
        next_id += 2
    for g, gid in enumerate(group_ids):
        tags.append(w.place_object2(1 + g, gid))
    tags += [w.show_frame(), w.end()]
    return w.movie(tags, version=8, frame_rect=(0, 640 * TW, 0, 1136 * TW), rate=60, frames=1)


MOVIES = {"fills": fills_movie, "masks": masks_movie, "bench": bench_movie}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("name", choices=sorted(MOVIES))
    ap.add_argument("-o", "--output", required=True)
    ap.add_argument("--shapes", type=int, help="shapes of the bench movie")
    args = ap.parse_args()
    if args.shapes is not None and (args.name != "bench" or args.shapes < 10 or args.shapes % 10):
        ap.error("--shapes takes a multiple of 10 and the bench movie")
    data = MOVIES[args.name](args.shapes) if args.shapes else MOVIES[args.name]()
    with open(args.output, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
