#!/usr/bin/env python3
"""Writes the content fixtures: one small movie per behaviour of the
shape, style, morph, font and sound readers, and the malformed variants
they must refuse.

    make_shape_fixtures.py OUTDIR

The files are committed beside the tests (tests/swf/shapes) with the
expected output of tools/swf-dump for each; rerun this and the dump
after changing either.
"""

import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()

from swfwriter import end, lossless, matrix, movie, rect, show_frame, tag, u16
from shapewriter import (Shape, adpcm_packet_bits, bitmap_fill, define_font, define_font2,
                         define_font_align_zones, define_font_info, define_font_name, define_morph, define_shape,
                         define_sound, glyph, gradient, line, raw_fill, solid, sound_stream_block, sound_stream_head,
                         square_shape, start_sound, style_arrays)


def shapes():
    f = {}
    f["shape-square"] = [square_shape(1, 22, line_width=20)]
    f["shape3-alpha"] = [square_shape(1, 32, c=(0, 128, 255, 128))]
    s = Shape(2)
    s.polygon([(0, 0), (200, 0), (200, 200)], fill0=1)
    f["shape1-triangle"] = [define_shape(3, 2, (0, 200, 0, 200), [solid((10, 20, 30))], [], s.end())]

    # Gradients: the count byte 0x52 keeps its low four bits (2 records).
    s = Shape(32, fill_bits=2)
    s.polygon([(0, 0), (1000, 0), (1000, 1000), (0, 1000)], fill0=1)
    s.polygon([(0, 1200), (1000, 1200), (1000, 2200), (0, 2200)], fill0=2)
    f["shape-gradients"] = [define_shape(
        1, 32, (0, 1000, 0, 2200),
        [gradient("linear", [(0, (0, 0, 0, 255)), (255, (255, 255, 255, 255))], count_byte=0x52),
         gradient("radial", [(0, (255, 0, 0, 128)), (100, (0, 255, 0, 255)), (100, (0, 0, 255, 255))],
                  mat=matrix(scale=(0x10000 // 2, 0x10000 // 2), translate=(500, 1700)))],
        [], s.end())]

    # DefineShape4: edge bounds, flags, a focal gradient (drawn as nothing),
    # a line with a miter join and one with a fill.
    s = Shape(83, fill_bits=2, line_bits=2)
    s.polygon([(0, 0), (400, 0), (400, 400), (0, 400)], fill0=1, line=1)
    s.polygon([(600, 0), (1000, 0), (1000, 400), (600, 400)], fill0=2, line=2)
    f["shape4-styles"] = [define_shape(
        1, 83, (0, 1000, 0, 400),
        [solid((1, 2, 3, 4)), gradient("focal", [(0, (9, 9, 9, 9)), (255, (8, 8, 8, 8))], focal=0x80)],
        [line(40, (10, 20, 30, 40), join=2, miter=0x180, start_cap=1, end_cap=2),
         line(60, (0, 0, 0, 0), fill=solid((50, 60, 70, 80)))],
        s.end(), edge_bounds=(10, 990, 10, 390), flags=0x03)]
    # The fill-winding flag (0x04) is a flag the authoring tool sets, not a
    # reserved bit: the shape loads.
    s = Shape(83)
    s.polygon([(0, 0), (400, 0), (400, 400), (0, 400)], fill0=1)
    f["shape4-fill-winding"] = [define_shape(1, 83, (0, 400, 0, 400), [solid((1, 2, 3))], [], s.end(),
                                             edge_bounds=(0, 400, 0, 400), flags=0x05)]

    # Style groups: a new-styles record after three fills; fill0 = 1 in
    # the next group means fill 4, fill0 = 0 stays 0.
    s = Shape(22, fill_bits=2, line_bits=1)
    s.polygon([(0, 0), (100, 0), (100, 100), (0, 100)], fill0=3)
    s.change(new_styles=([solid((9, 9, 9)), solid((8, 8, 8))], [line(20, (1, 1, 1))]), new_bits=(2, 1))
    s.polygon([(200, 0), (300, 0), (300, 100), (200, 100)], fill0=1, line=1)
    s.change(move=(400, 0), fill0=0, fill1=2)
    s.line_to(100, 0).line_to(0, 100)
    f["shape-style-groups"] = [define_shape(
        1, 22, (0, 500, 0, 100), [solid((1, 1, 1)), solid((2, 2, 2)), solid((3, 3, 3))], [], s.end())]

    # Curves, a move-to between edges (the path splits and keeps its
    # styles), a vertical and a horizontal straight edge.
    s = Shape(22)
    s.change(move=(0, 0), fill0=1, line=1)
    s.curve_to(100, 0, 0, 100)
    s.line_to(0, -100)
    s.change(move=(300, 0))
    s.line_to(-50, 0).curve_to(-50, 50, 50, 50).line_to(50, -100)
    f["shape-curves"] = [define_shape(1, 22, (0, 300, 0, 100), [solid((200, 100, 0))], [line(20, (0, 0, 0))],
                                      s.end())]

    # Bitmap fills: a clipped fill of a lossless bitmap, a repeating one
    # of an id the movie does not hold (draws nothing).
    px = [[(x * 60, y * 60, 0, 255) for x in range(4)] for y in range(4)]
    s = Shape(22, fill_bits=2)
    s.polygon([(0, 0), (80, 0), (80, 80), (0, 80)], fill0=1)
    s.polygon([(100, 0), (180, 0), (180, 80), (100, 80)], fill0=2)
    f["shape-bitmap-fill"] = [lossless(5, 5, 4, 4, px, alpha=True), define_shape(
        1, 22, (0, 180, 0, 80), [bitmap_fill(0x41, 5, matrix(scale=(20 << 16, 20 << 16))),
                                 bitmap_fill(0x40, 77)], [], s.end())]

    # Count bytes of 255: 255 fill styles in DefineShape, a u16 line count
    # in DefineShape (4 lines).
    s = Shape(2, fill_bits=8, line_bits=3)
    s.polygon([(0, 0), (20, 0), (20, 20)], fill0=255, line=4)
    f["shape1-count-bytes"] = [define_shape(
        1, 2, (0, 20, 0, 20), [solid((i, i, i)) for i in range(255)],
        [line(20 * (i + 1), (i, 0, 0)) for i in range(4)], s.end(), line_count=("long", 4))]

    # Refused: each makes the movie damaged.
    sq = Shape(22)
    sq.polygon([(0, 0), (20, 0), (20, 20)], fill0=1)
    sq_records = sq.end()
    f["bad-shape-unknown-fill"] = [define_shape(1, 22, (0, 20, 0, 20), [raw_fill(bytes([0x20, 0, 0, 0]))], [],
                                                sq_records)]
    f["bad-shape-empty-gradient"] = [define_shape(1, 32, (0, 20, 0, 20), [gradient("linear", [])], [],
                                                  sq_records)]
    f["bad-shape-focal-outside-shape4"] = [define_shape(
        1, 32, (0, 20, 0, 20), [gradient("focal", [(0, (1, 1, 1, 1))])], [], sq_records)]
    f["bad-shape4-reserved-flags"] = [define_shape(1, 83, (0, 20, 0, 20), [solid((1, 1, 1))], [], sq_records,
                                                   flags=0x84)]
    s = Shape(2)
    s.polygon([(0, 0), (20, 0), (20, 20)], fill0=1)
    s.change(new_styles=([solid((1, 1, 1))], []))
    f["bad-shape1-new-styles"] = [define_shape(1, 2, (0, 20, 0, 20), [solid((1, 1, 1))], [], s.end())]
    s = Shape(22, fill_bits=2)
    s.polygon([(0, 0), (20, 0), (20, 20)], fill0=3)
    f["bad-shape-fill-index"] = [define_shape(1, 22, (0, 20, 0, 20), [solid((1, 1, 1))], [], s.end())]
    s = Shape(22, fill_bits=1, line_bits=1)
    s.polygon([(0, 0), (20, 0), (20, 20)], fill0=1, line=1)
    f["bad-shape-line-index"] = [define_shape(1, 22, (0, 20, 0, 20), [solid((1, 1, 1))], [], s.end())]
    whole = define_shape(1, 22, (0, 20, 0, 20), [solid((1, 1, 1))], [], sq_records)
    body = whole[2:-3]
    f["bad-shape-truncated"] = [tag(22, body), tag(9, bytes([0, 0, 0]) * 40)]
    many = style_arrays([solid((1, 1, 1))], [], 22, fill_count=200)
    f["bad-shape-style-count"] = [tag(22, u16(1) + rect(0, 20, 0, 20) + many)]
    return f


def outline(tag_type, points, fill0=None, fill1=None, line=None, bits=(1, 1)):
    s = Shape(tag_type, fill_bits=bits[0], line_bits=bits[1])
    s.polygon(points, fill0=fill0, fill1=fill1, line=line)
    return s.end()


def morphs():
    f = {}
    square = [(0, 0), (100, 0), (100, 100), (0, 100)]
    wide = [(0, 0), (200, 0), (200, 100), (0, 100)]
    # A red square with a 20-twip line becomes a blue rectangle with a
    # 41-twip line: at 0.5 the width is 31 (30.5 rounded up).
    f["morph-square-to-wide"] = [define_morph(
        1, 46, (0, 100, 0, 100), (0, 200, 0, 100), [("solid", (255, 0, 0, 255), (0, 0, 255, 255))],
        [(20, 41, (0, 0, 0, 255), (255, 255, 255, 255))],
        outline(46, square, fill1=1, line=1), outline(46, wide, bits=(0, 0)))]
    # One start path of 4 edges against two end paths of 2 edges each.
    end = Shape(46, 0, 0)
    end.change(move=(0, 0)).line_to(300, 0).line_to(0, 300)
    end.change(move=(300, 300)).line_to(-300, 0).line_to(0, -300)
    f["morph-path-pairing"] = [define_morph(
        1, 46, (0, 100, 0, 100), (0, 300, 0, 300), [("solid", (1, 2, 3, 4), (5, 6, 7, 8))], [],
        outline(46, square, fill0=1, bits=(1, 0)), end.end())]
    # Gradient pairs, and a DefineMorphShape2 line with a fill (drawn white).
    f["morph2-gradient-line-fill"] = [define_morph(
        1, 84, (0, 100, 0, 100), (0, 100, 0, 100),
        [("gradient", "linear", [(0, (0, 0, 0, 255), 100, (255, 0, 0, 255)),
                                 (255, (255, 255, 255, 255), 200, (0, 255, 0, 255))], matrix(), matrix(), None)],
        [(20, 40, (0, 0, 0, 0), (0, 0, 0, 0),
          {"join": 2, "fill": ("solid", (9, 9, 9, 9), (1, 1, 1, 1))})],
        outline(84, square, fill0=1, line=1), outline(84, square, bits=(0, 0)), flags=0x01)]

    ok_end = outline(46, square, bits=(0, 0))
    grad18 = ("gradient", "linear", [(0, (0, 0, 0), 0, (0, 0, 0))], matrix(), matrix(), 0x12)
    f["bad-morph-gradient-count"] = [define_morph(1, 46, (0, 100, 0, 100), (0, 100, 0, 100), [grad18], [],
                                                  outline(46, square, fill0=1, bits=(1, 0)), ok_end)]
    f["bad-morph-edge-count"] = [define_morph(
        1, 46, (0, 100, 0, 100), (0, 100, 0, 100), [("solid", (1, 1, 1), (2, 2, 2))], [],
        outline(46, square, fill0=1, bits=(1, 0)), outline(46, [(0, 0), (10, 0), (10, 10)], bits=(0, 0)))]
    f["bad-morph-fill-type"] = [define_morph(
        1, 46, (0, 100, 0, 100), (0, 100, 0, 100),
        [("bitmap", 0x43, 1, matrix(), matrix())], [], outline(46, square, fill0=1, bits=(1, 0)), ok_end)]
    f["bad-morph2-reserved"] = [define_morph(
        1, 84, (0, 100, 0, 100), (0, 100, 0, 100), [("solid", (1, 1, 1), (2, 2, 2))], [],
        outline(84, square, fill0=1, bits=(1, 0)), ok_end, reserved=0x20)]
    f["bad-morph-style-index"] = [define_morph(
        1, 46, (0, 100, 0, 100), (0, 100, 0, 100), [("solid", (1, 1, 1), (2, 2, 2))], [],
        outline(46, square, fill0=3, bits=(2, 0)), ok_end)]
    return f


def fonts():
    f = {}
    box = glyph([(0, -800), (600, -800), (600, 0), (0, 0)])
    tri = glyph([(0, 0), (300, -700), (600, 0)])
    f["font1-with-info"] = [define_font(1, [box, tri]),
                            define_font_info(1, "Box Sans", [ord("A"), ord("B")], bold=True)]
    f["font1-info2-wide"] = [define_font(1, [box, tri]),
                             define_font_info(1, "Wide", [0x4E2D, 0x6587], wide=True, italic=True, tag_type=62)]
    g2 = [glyph(p, 22) for p in ([(0, -800), (600, -800), (600, 0), (0, 0)], [(0, 0), (300, -700), (600, 0)],
                                  [(0, 0), (100, -700), (200, 0)])]
    layout = (900, 200, 30, [700, 650, 300], [(ord("A"), ord("V"), -80), (ord("V"), ord("A"), -60),
                                                (ord("A"), ord("V"), -90)])
    f["font2-layout"] = [define_font2(1, "Layout", g2, [ord("A"), ord("V"), ord("i")], layout=layout, bold=True,
                                      italic=True)]
    f["font2-narrow-codes"] = [define_font2(1, "Narrow", g2, [ord("a"), ord("b"), ord("a")], wide_codes=False,
                                            layout=(800, 100, 0, [500, 500, 500], [(ord("a"), ord("b"), 7)]))]
    f["font3-alignzones"] = [define_font2(1, "Three", g2[:2], [ord("A"), ord("V")], tag_type=75,
                                          layout=(18000, 4000, 0, [14000, 13000], [])),
                             define_font_align_zones(1, [[(0.0, 800.0), (0.5, 10.0)], [(1.0, 2.0)]])]
    # Without an alignment-zone tag a DefineFont3 font is not treated as
    # one: without layout its advances stay 512.
    f["font3-no-zones"] = [define_font2(1, "Three", g2[:2], [ord("A"), ord("V")], tag_type=75)]
    f["font2-empty-wide-offsets"] = [define_font2(1, "Empty", [], [], wide_offsets=True)]
    # Device fonts as the authoring tool writes them: no glyphs, and the
    # tag ends right after the glyph count (no code-table offset).
    f["font2-device-no-glyphs"] = [define_font2(1, "_sans", [], [], ends_after_count=True)]
    f["font3-device-no-glyphs"] = [define_font2(1, "_serif", [], [], tag_type=75, layout=(0, 0, 0, [], []),
                                                ends_after_count=True)]
    f["font2-misaligned-offsets"] = [define_font2(1, "Skew", g2[:1], [ord("A")], code_table_offset=50)]
    f["font-side-tags"] = [define_font(1, [box]), define_font_name(1, "Renamed"),
                           define_font_info(7, "Nobody", [65]), define_font_align_zones(8, [[]]),
                           define_font_name(9, "Nobody")]
    # Refused fonts.
    f["bad-font1-offset-past-tag"] = [define_font(1, [box], offsets=[400])]
    f["bad-font2-glyph-count"] = [define_font2(1, "Many", g2[:1], [65], glyph_count=5000)]
    f["bad-font2-kerning-count"] = [define_font2(1, "Kern", g2[:1], [65], layout=(1, 1, 1, [1], []),
                                                 kerning_count=900)]
    bad = Shape(22, fill_bits=1, line_bits=0)
    bad.polygon([(0, 0), (10, 0), (10, 10)], fill0=1)
    bad.change(new_styles=([], []))
    f["bad-font2-glyph-new-styles"] = [define_font2(1, "Odd", [bad.end()], [65])]
    return f


def sounds():
    f = {}
    adpcm = adpcm_packet_bits(4, 1, [([(0, 0)], [[1, 2, 3, 9, 15, 8, 0]])])
    f["sound-tags-no-handler"] = [define_sound(1, 1, 1, True, False, 8, adpcm), start_sound(1),
                                  sound_stream_head(1, 2, True, False, 512), sound_stream_block(adpcm),
                                  sound_stream_block(adpcm)]
    # Every sound tag; the unit tests load it again with a sound handler.
    # 4097 ADPCM samples are two packets: 4096, then a header alone.
    codes = [(i * 7) & 15 for i in range(4095)]
    two_packets = adpcm_packet_bits(4, 1, [([(100, 10)], [codes]), ([(-5, 3)], [[]])])
    pcm = bytes(range(16))
    f["sound-tags"] = [
        define_sound(1, 1, 1, True, False, 4097, two_packets),
        define_sound(2, 3, 2, True, False, 8, pcm),
        define_sound(3, 3, 3, False, True, 8, pcm),
        define_sound(4, 0, 0, True, False, 8, pcm),
        start_sound(1),
        start_sound(2, stop=True, loops=3, envelope=[(10, 20, 30)], in_point=5, out_point=6),
        start_sound(9),
        sound_stream_head(3, 1, True, False, 4, tag_type=45),
        sound_stream_block(pcm[:8]), show_frame(),
        sound_stream_block(pcm[:8]), show_frame(),
        sound_stream_block(pcm[:4]), show_frame(),
        show_frame(),
        sound_stream_block(pcm[:8])]
    return f


def fixtures():
    out = {}
    every = shapes()
    every.update(morphs())
    every.update(fonts())
    every.update(sounds())
    for name, tags in every.items():
        frames = 1 + sum(1 for t in tags if t == show_frame())
        out[name] = movie(tags + [show_frame(), end()], frames=frames)
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in sorted(fixtures().items()):
        with open(os.path.join(out, name + ".swf"), "wb") as fh:
            fh.write(data)


if __name__ == "__main__":
    main()
