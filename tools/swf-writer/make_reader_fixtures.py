#!/usr/bin/env python3
"""Writes the movie reader's fixtures: one small movie per behaviour of
the reader (header forms, scrambling, the tag loop's repairs and
refusals, every bitmap form, sprites, display-list and action tags,
video tags, ActionScript 3 blocks) and the malformed variants the reader
must refuse or skip.

    make_reader_fixtures.py OUTDIR

The files are committed beside the tests with the expected output of
tools/swf-dump for each; rerun this and the dump after changing either.
"""

import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()
import zlib

from swfwriter import (Abc, blur_filter, cjpeg, clip_actions, cstr, cxform, define_bits, define_bits_jpeg2,
                       define_bits_jpeg3, define_sprite, define_video_stream, do_abc, do_action, do_init_action,
                       enable_debugger2, end, etc_bitmap, export_assets, file_attributes, filter_list, frame_label,
                       import_assets, jpeg_tables, lossless, matrix, metadata, movie, place_object, place_object2,
                       protect, remove_object, remove_object2, sample_abc, scene_and_labels, scramble_key,
                       set_background_color, set_tab_index, show_frame, split_jpeg, symbol_class, tag, u16, u32,
                       video_frame)

TRACE_HI = bytes([0x96, 0x04, 0x00, 0x00]) + b"hi\0" + bytes([0x26, 0x00])  # push "hi"; trace; end


def basic_tags():
    return [
        file_attributes(0),
        set_background_color(0x10, 0x20, 0x30),
        define_sprite(1, 2, [place_object2(1, char_id=3, mat=matrix(translate=(20, 40))), show_frame(),
                             frame_label("spin"), show_frame(), end()]),
        frame_label("start"),
        place_object2(1, char_id=1, mat=matrix(scale=(0x20000, 0x8000), translate=(200, -100)), name="clip"),
        do_action(TRACE_HI),
        show_frame(),
        place_object2(1, move=True, mat=matrix(translate=(400, 0))),
        remove_object2(1),
        show_frame(),
        end(),
    ]


def pixels(width, height, alpha=True):
    return [[((x * 80) & 0xFF, (y * 90) & 0xFF, (x * y * 7) & 0xFF, 0x80 + x if alpha else 255)
             for x in range(width)] for y in range(height)]


def fixtures():
    key = scramble_key()
    f = {}
    f["fws-basic"] = movie(basic_tags(), frames=2)
    f["cws-basic"] = movie(basic_tags(), form="CWS", frames=2)
    f["ews-basic"] = movie(basic_tags(), form="EWS", frame_rect=(0, 81920, 0, 61440), frames=2)
    f["zws-refused"] = movie(basic_tags(), form="ZWS", frames=2)
    f["not-swf"] = b"GIF89a" + b"\0" * 40
    f["frame-count-zero"] = movie([show_frame(), end()], frames=0)

    # Scrambling: after FileAttributes with 0x80 every top-level tag's code
    # is raised by the key; tags inside a sprite keep their codes; a later
    # FileAttributes (itself scrambled) restarts the key.
    scrambled = [
        file_attributes(0x80),
        set_background_color(1, 2, 3),
        define_sprite(2, 1, [place_object2(1, char_id=5), show_frame(), end()]),
        frame_label("a"),
        show_frame(),
    ] + [protect() for _ in range(19)] + [
        file_attributes(0x80),
        frame_label("b"),
        show_frame(),
        end(),
    ]
    f["scrambled"] = movie(scrambled, frames=2, scramble=key)
    f["scrambled-wrong-key"] = movie(scrambled, frames=2, scramble="ABCDEFGHIJKLMNOPQRST")
    f["as3-not-scrambled"] = movie([file_attributes(0x08), show_frame(), end()])

    f["unknown-tags"] = movie([tag(200, b"\1\2\3"), tag(72, b"\0" * 8), tag(1023, b""), show_frame(), end()])
    f["early-end"] = movie([show_frame(), end(), show_frame(), set_background_color(9, 9, 9), end()], frames=2)
    f["declared-shorter"] = movie([show_frame(), end()]) + b"trailing bytes the header leaves out"
    f["length-repair"] = movie([
        tag(9, bytes([1, 2, 3, 4, 5, 6])),  # the loader reads 3 of 6
        tag(43, b"label-without-end"),  # the string stops at the tag's end
        tag(66, b"\1"),  # too short to read: skipped
        show_frame(), end()])
    f["long-form-header"] = movie([tag(9, bytes([7, 8, 9]), long_form=True), show_frame(), end()])
    f["non-empty-end"] = movie([show_frame(), tag(0, b"\1\2")])

    whole = movie(basic_tags(), frames=2)
    f["truncated"] = whole[:len(whole) - 7]
    cws = movie(basic_tags(), form="CWS", frames=2)
    f["cws-truncated"] = cws[:len(cws) - 12]
    cws_bad = bytearray(cws)
    cws_bad[30] ^= 0xFF
    f["cws-damaged"] = bytes(cws_bad)
    f["tag-overrun"] = movie([show_frame(), tag(9, b"\1\2\3", length=5000), end()])
    f["header-lies-long"] = movie([show_frame(), end()], declared=4000)

    # Bitmaps: every form.
    jpeg = cjpeg(16, 8, seed=3)
    tables, image = split_jpeg(jpeg)
    alpha = bytes((i * 37) & 0xFF for i in range(16 * 8))
    w, h = 3, 2
    table = [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0)]
    idx = [[0, 1, 2], [2, 1, 0]]
    etc_data = bytes(range(32))
    f["bitmaps"] = movie([
        jpeg_tables(tables),
        define_bits(1, image),
        define_bits_jpeg2(2, jpeg),
        define_bits_jpeg2(3, jpeg, prefix=True),
        define_bits_jpeg3(4, jpeg, alpha),
        lossless(10, 3, w, h, idx, False, table=table),
        lossless(11, 4, w, h, pixels(w, h, False), False),
        lossless(12, 5, w, h, pixels(w, h, False), False),
        lossless(13, 3, w, h, idx, True, table=table),
        lossless(14, 4, w, h, pixels(w, h), True),
        lossless(15, 5, w, h, pixels(w, h), True),
        etc_bitmap(20, 8, 8, etc_data),
        etc_bitmap(21, 8, 8, etc_data, alpha_width=4, alpha_height=2, alpha=bytes(range(10, 18))),
        show_frame(), end()])
    f["bits-without-tables"] = movie([define_bits(1, jpeg), show_frame(), end()])
    f["second-jpeg-tables"] = movie([jpeg_tables(tables), jpeg_tables(tables), define_bits(1, image),
                                     show_frame(), end()])
    f["lossless-oversized"] = movie([lossless(1, 5, 65535, 65535, [], True, zdata=zlib.compress(b"\0" * 64)),
                                     show_frame(), end()])
    f["lossless-short-data"] = movie([lossless(1, 5, 4, 4, [], True, zdata=zlib.compress(b"\0" * 20)),
                                      show_frame(), end()])
    f["lossless-damaged-zlib"] = movie([lossless(1, 5, 2, 2, [], True, zdata=b"\x78\x9c\xff\xff\xff\xff"),
                                        show_frame(), end()])
    f["lossless-index-beyond-table"] = movie([lossless(1, 3, 2, 1, [[0, 7]], False, table=[(1, 2, 3, 255)]),
                                              show_frame(), end()])
    f["jpeg3-length-overrun"] = movie([define_bits_jpeg3(1, jpeg, alpha, n=100000), show_frame(), end()])
    f["jpeg-damaged"] = movie([define_bits_jpeg2(1, jpeg[:40]), show_frame(), end()])
    f["etc-length-overrun"] = movie([etc_bitmap(1, 8, 8, etc_data, n=0x7FFFFFF0), show_frame(), end()])
    f["etc-alpha-too-long"] = movie([etc_bitmap(1, 8, 8, etc_data, alpha_width=2, alpha_height=2,
                                                alpha=bytes(9)), show_frame(), end()])
    f["repeated-ids"] = movie([
        lossless(1, 5, 1, 1, pixels(1, 1), True), lossless(1, 5, 2, 2, pixels(2, 2), True),
        define_video_stream(2, 1, 16, 16), define_video_stream(2, 1, 32, 32),
        frame_label("same"), show_frame(), frame_label("SAME"), show_frame(), end()], frames=2)

    # Sprites and movie-level tags inside them.
    f["sprite-movie-tags"] = movie([
        define_sprite(1, 1, [
            jpeg_tables(tables),
            lossless(7, 5, 1, 1, pixels(1, 1), True),
            do_abc(sample_abc().assemble(), "inner"),
            symbol_class([(1, "Inner")]),
            define_sprite(8, 1, [show_frame(), end()]),
            do_init_action(1, TRACE_HI),
            export_assets([(1, "x")]),
            file_attributes(0x80),
            frame_label("f"), place_object2(2, char_id=1),
            show_frame(), end()]),
        show_frame(), end()])
    f["sprite-labels"] = movie([define_sprite(1, 2, [frame_label("go"), show_frame(), frame_label("GO"), show_frame(),
                                                      end()]), show_frame(), end()])
    f["sprite-overrun"] = movie([define_sprite(1, 1, [show_frame(), tag(9, b"\1\2\3", length=40)]),
                                 show_frame(), end()])
    f["more-frames"] = movie([place_object2(1, char_id=1), show_frame(), place_object2(2, char_id=1), show_frame(),
                              remove_object2(1), show_frame(), end()], frames=1)

    # Display list and actions.
    f["place-tags"] = movie([
        place_object(5, 3, matrix(translate=(20, 20)), cxform(mult=[256, 128, 0], add=[0, 10, -10])),
        place_object(6, 4),
        place_object2(7, char_id=8, cx=cxform(mult=[256, 256, 256, 128], alpha=True), ratio=32768,
                      name="n", clip_depth=9),
        place_object2(7, char_id=9, move=True),
        place_object2(10, char_id=11, clip_actions=clip_actions([
            (0x3, b"\x07\x00", None),            # onLoad + onEnterFrame, one shared buffer
            (0x20000, b"\x06\x00", 65),          # key press with its key code
            (0x80001, b"\x00", None),            # an unknown bit beside onLoad
        ])),
        place_object2(12, char_id=13, code=70, class_name="demo.Thing", filters=filter_list([blur_filter()]),
                      blend_mode=3, cache_as_bitmap=1, name="after"),
        place_object2(14, char_id=15, code=70, has_image=True, class_name="demo.Pic", name="img"),
        place_object2(16, char_id=17, code=70, filters=filter_list([bytes([9])]), blend_mode=2, name="lost"),
        # A record that declares 2 bytes of actions and holds 3.
        place_object2(18, char_id=19, clip_actions=u16(0) + u32(1) + u32(1) + u32(2) + b"\x07\x07\x00" + u32(0)),
        remove_object(5, 3),
        remove_object2(4),
        do_action(TRACE_HI),
        do_init_action(1, TRACE_HI),
        show_frame(), end()], version=8)
    f["clip-actions-v5"] = movie([place_object2(1, char_id=2, clip_actions=clip_actions(
        [(0x1, b"\x07\x00", None)], version=5)), show_frame(), end()], version=5)

    # Labels, scenes, exports, imports, metadata and friends.
    f["labels-and-assets"] = movie([
        enable_debugger2("secret"), set_tab_index(1, 2), metadata("<rdf/>"), protect(),
        scene_and_labels([(0, "Scene 1"), (3, "Scene 2")], [(0, "intro"), (2, "loop")]),
        lossless(1, 5, 1, 1, pixels(1, 1), True),
        define_sprite(2, 1, [show_frame(), end()]),
        export_assets([(2, "Clip"), (1, "Pic"), (99, "Missing")]),
        frame_label("intro", anchor=True),
        show_frame(), end()])
    f["self-import"] = movie([import_assets("self-import.swf", [(5, "Clip")]), show_frame(), end()])
    f["import-missing"] = movie([import_assets("no-such-movie.swf", [(5, "Clip")]), show_frame(), end()])
    f["import-from"] = movie([import_assets("labels-and-assets.swf", [(5, "Clip"), (6, "Nothing")]),
                              place_object2(1, char_id=5), show_frame(), end()])

    # Video.
    f["video"] = movie([define_video_stream(1, 2, 320, 240), video_frame(1, 0), video_frame(1, 1),
                        video_frame(1, 7), video_frame(9, 0), define_video_stream(2, 0, 16, 16), video_frame(2, 0),
                        place_object2(1, char_id=1), show_frame(), end()])

    # ActionScript 3.
    block = sample_abc().assemble()
    f["abc"] = movie([file_attributes(0x08), do_abc(block, "main"), symbol_class([(0, "demo.Main")]),
                      show_frame(), end()], version=10)
    f["abc-second-block"] = movie([file_attributes(0x08), do_abc(block, "one"), do_abc(block, "two"),
                                   show_frame(), end()])
    f["symbolclass-without-abc"] = movie([file_attributes(0x08), symbol_class([(0, "Main")]), show_frame(),
                                          end()])
    bad_version = Abc(minor=15)
    bad_version.method()
    bad_version.script(0)
    f["abc-bad-version"] = movie([do_abc(bad_version.assemble(), "v"), show_frame(), end()])
    f["abc-count-overrun"] = movie([do_abc(block[:4] + b"\xff\xff\xff\xff\x07" + block[5:], "c"), show_frame(),
                                    end()])
    rt = Abc()
    rt.raw_multiname(Abc.RTQNAME)
    rt.method()
    rt.script(0)
    f["abc-rtqname"] = movie([do_abc(rt.assemble(), "rt"), show_frame(), end()])
    meta = Abc()
    meta.method()
    meta.script(0)
    meta.metadata_count = 1
    f["abc-metadata"] = movie([do_abc(meta.assemble(), "m"), show_frame(), end()])
    bad_trait = Abc()
    m0 = bad_trait.method()
    bad_trait.script(m0, traits=[Abc.trait_method(bad_trait.qname("f"), 9)])
    f["abc-trait-method-range"] = movie([do_abc(bad_trait.assemble(), "t"), show_frame(), end()])
    f["abc-truncated"] = movie([do_abc(block[:len(block) - 3], "cut"), show_frame(), end()])
    f["abc-trailing"] = movie([do_abc(block + b"\0\0", "extra"), show_frame(), end()])
    return f


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in sorted(fixtures().items()):
        with open(os.path.join(out, name + ".swf"), "wb") as fh:
            fh.write(data)


if __name__ == "__main__":
    main()
