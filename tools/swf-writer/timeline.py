#!/usr/bin/env python3
"""Timeline movies from a small text: the runtime's test cases describe
frames, placements and scripts in it and this turns them into a SWF file
with the project's own writer and assembler.

One statement per line; ';' starts a comment (outside script blocks,
whose lines are assembler source and keep their own ';' comments):

    movie rate=12 version=8 width=550 height=400
    sprite ID                     a DefineSprite; its timeline follows up
    ...                           to 'endsprite' (sprites do not nest)
    endsprite
    export ID NAME                ExportAssets of one symbol
    frame                         ends the current frame (ShowFrame)
    label NAME                    FrameLabel of the current frame
    place ID DEPTH [name=N] [x=PX] [y=PX] [xscale=S] [alpha=A] [clipdepth=D] [po1]
                                  PlaceObject2 adding a character ('po1':
                                  the old PlaceObject tag, which replaces)
    clipevent EVENT[,EVENT] ... end
                                  a clip event handler of the place line
                                  above (load, enterFrame, unload, ...)
    move DEPTH [x=PX] [y=PX] [alpha=A]
    replace ID DEPTH [x=PX] [y=PX]
    remove DEPTH [ID]             RemoveObject2, or RemoveObject with an id
    actions ... end               DoAction with assembler source
    init ID ... end               DoInitAction for sprite ID
    raw HEX                       a tag given as bytes (tag header included)
    shape ID SIZE [R,G,B]         a DefineShape3 square from (0, 0) to SIZE
                                  pixels, filled with the colour
    bitmap ID WIDTH HEIGHT        a DefineBitsLossless2 of one colour, WIDTH x
                                  HEIGHT pixels (a few KiB whatever the size)
    comb ID TEETH                 a DefineShape3 filled comb of TEETH teeth, one
                                  twip apart: a shape of many edges
    sound ID SAMPLES              a DefineSound of 8-bit mono PCM samples
    startsound ID [stop] [loops=N]
                                  StartSound of sound ID in the current frame
    streamhead SAMPLES            SoundStreamHead of 8-bit mono PCM, SAMPLES
                                  a frame
    streamblock BYTES             a SoundStreamBlock of BYTES sample bytes
    buttonsound ID OUT OVER PRESS RELEASE [stop=TRANSITION] [loops=N]
                                  DefineButtonSound: the sound of each of the
                                  four transitions (0: none); 'stop=press'
                                  stops that transition's sound instead
    button ID [menu] [v1]         a DefineButton2 (with 'v1' a DefineButton),
    ...                           its records and actions up to 'endbutton':
      record ID STATES [x=PX] [y=PX] [layer=N]
                                  STATES: up,over,down,hit (comma-joined)
      on EVENTS ... end           condition actions (rollOver, rollOut, press,
                                  release, dragOut, dragOver, releaseOutside,
                                  key:CODE); a v1 button takes one 'on
                                  release' block
    endbutton

The frame count of each timeline is the number of its 'frame' lines.
"""

import argparse
import os
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import as2asm  # noqa: E402
import shapewriter as sw  # noqa: E402
import swfwriter as w  # noqa: E402

BUTTON_STATES = {"up": 0x01, "over": 0x02, "down": 0x04, "hit": 0x08}
BUTTON_CONDITIONS = {
    "rollOver": 1, "rollOut": 2, "press": 4, "release": 8, "dragOut": 16, "dragOver": 32, "releaseOutside": 64,
}

EVENT_BITS = {
    "load": 0, "enterFrame": 1, "unload": 2, "mouseMove": 3, "mouseDown": 4, "mouseUp": 5, "keyDown": 6,
    "keyUp": 7, "data": 8, "initialize": 9, "press": 10, "release": 11, "releaseOutside": 12, "rollOver": 13,
    "rollOut": 14, "dragOver": 15, "dragOut": 16, "construct": 18,
}


class TimelineError(Exception):
    pass


def options(words):
    opts, flags = {}, set()
    for word in words:
        if "=" in word:
            k, v = word.split("=", 1)
            opts[k] = v
        else:
            flags.add(word)
    return opts, flags


def transform(opts):
    if not any(k in opts for k in ("x", "y", "xscale", "yscale")):
        return None
    x = int(round(float(opts.get("x", 0)) * 20))
    y = int(round(float(opts.get("y", 0)) * 20))
    scale = None
    if "xscale" in opts or "yscale" in opts:
        scale = (int(float(opts.get("xscale", 100)) / 100 * 65536), int(float(opts.get("yscale", 100)) / 100 * 65536))
    return w.matrix(scale=scale, translate=(x, y))


def colour(opts):
    if "alpha" not in opts:
        return None
    mult = (256, 256, 256, int(round(float(opts["alpha"]) * 256 / 100)))
    return w.cxform(mult=mult, alpha=True)


class Timeline:
    def __init__(self):
        self.tags = []
        self.frames = 0


def build(text, name="movie"):
    head = {"rate": "12", "version": "8", "width": "550", "height": "400"}
    main = Timeline()
    current = main
    top_tags = []
    lines = text.splitlines()
    pending_place = None
    i = 0

    def block():
        nonlocal i
        body = []
        i += 1
        nesting = 0
        # Functions and with-blocks inside the script close with 'end' too.
        while i < len(lines):
            first = (lines[i].split(";", 1)[0].split() or [""])[0]
            if first == "end":
                if nesting == 0:
                    break
                nesting -= 1
            elif first in ("function", "function2", "with"):
                nesting += 1
            body.append(lines[i])
            i += 1
        if i >= len(lines):
            raise TimelineError("%s: a block is not closed with 'end'" % name)
        try:
            return as2asm.assemble("\n".join(body))
        except as2asm.AsmError as e:
            raise TimelineError("%s: %s" % (name, e))

    def flush_place():
        nonlocal pending_place
        if pending_place is None:
            return
        args, events = pending_place
        cid, depth, opts, flags = args
        if "po1" in flags:
            tag = w.place_object(cid, depth, transform(opts) or w.matrix(), colour(opts))
        else:
            records = None
            if events:
                records = w.clip_actions([(f, code, None) for f, code in events], version=int(head["version"]))
            tag = w.place_object2(depth, char_id=cid, mat=transform(opts), cx=colour(opts), name=opts.get("name"),
                                  clip_depth=int(opts["clipdepth"]) if "clipdepth" in opts else None,
                                  clip_actions=records)
        current.tags.append(tag)
        pending_place = None

    sprites = []
    sprite_id = None
    button = None
    while i < len(lines):
        raw = lines[i]
        line = raw.split(";", 1)[0].strip()
        words = line.split()
        if not words:
            i += 1
            continue
        op, rest = words[0], words[1:]
        if op != "clipevent":
            flush_place()
        if button is not None and op not in ("record", "on", "endbutton"):
            raise TimelineError("%s: '%s' inside a button" % (name, op))
        if op == "movie":
            head.update(options(rest)[0])
        elif op == "sprite":
            if current is not main:
                raise TimelineError("%s: sprites do not nest" % name)
            sprite_id = int(rest[0])
            current = Timeline()
        elif op == "endsprite":
            sprites.append(w.define_sprite(sprite_id, current.frames, current.tags + [w.end()]))
            top_tags.append(sprites[-1])
            current = main
        elif op == "export":
            top_tags.append(w.export_assets([(int(rest[0]), rest[1])]))
        elif op == "frame":
            current.tags.append(w.show_frame())
            current.frames += 1
        elif op == "label":
            current.tags.append(w.frame_label(rest[0]))
        elif op == "place":
            opts, flags = options(rest[2:])
            pending_place = ((int(rest[0]), int(rest[1]), opts, flags), [])
        elif op == "clipevent":
            if pending_place is None:
                raise TimelineError("%s: clipevent without a place line above" % name)
            bits = 0
            for ev in rest[0].split(","):
                bits |= 1 << EVENT_BITS[ev]
            code = block()
            pending_place[1].append((bits, code))
        elif op == "move":
            opts, _ = options(rest[1:])
            current.tags.append(w.place_object2(int(rest[0]), move=True, mat=transform(opts), cx=colour(opts)))
        elif op == "replace":
            opts, _ = options(rest[2:])
            current.tags.append(w.place_object2(int(rest[1]), char_id=int(rest[0]), move=True, mat=transform(opts),
                                                cx=colour(opts)))
        elif op == "remove":
            if len(rest) > 1:
                current.tags.append(w.remove_object(int(rest[1]), int(rest[0])))
            else:
                current.tags.append(w.remove_object2(int(rest[0])))
        elif op == "actions":
            current.tags.append(w.do_action(block()))
        elif op == "init":
            current.tags.append(w.do_init_action(int(rest[0]), block()))
        elif op == "button":
            button = {"id": int(rest[0]), "menu": "menu" in rest, "v1": "v1" in rest, "records": [],
                      "actions": []}
        elif op == "record":
            opts, flags = options(rest[2:])
            states = 0
            for st in rest[1].split(","):
                states |= BUTTON_STATES[st]
            rec = w.u8(states) + w.u16(int(rest[0])) + w.u16(int(opts.get("layer", 1)))
            rec += transform(opts) or w.matrix()
            if not button["v1"]:
                rec += w.cxform(alpha=True)
            button["records"].append(rec)
        elif op == "on":
            cond = 0
            for ev in rest[0].split(","):
                if ev.startswith("key:"):
                    cond |= (int(ev[4:]) & 0x7F) << 9
                else:
                    cond |= BUTTON_CONDITIONS[ev]
            button["actions"].append((cond, block()))
        elif op == "endbutton":
            records = b"".join(button["records"]) + b"\x00"
            if button["v1"]:
                actions = button["actions"][0][1] if button["actions"] else b"\x00"
                top_tags.append(w.tag(7, w.u16(button["id"]) + records + actions))
            else:
                body = b""
                for n, (cond, code) in enumerate(button["actions"]):
                    last = n == len(button["actions"]) - 1
                    body += w.u16(0 if last else 4 + len(code)) + w.u16(cond) + code
                offset = 2 + len(records) if button["actions"] else 0
                top_tags.append(w.tag(34, w.u16(button["id"]) + w.u8(1 if button["menu"] else 0) + w.u16(offset) +
                                      records + body))
            button = None
        elif op == "shape":
            opts, flags = options(rest[2:])
            rgb = tuple(int(c) for c in (list(flags)[0] if flags else "255,0,0").split(","))
            top_tags.append(sw.square_shape(int(rest[0]), tag_type=32, size=int(rest[1]) * 20, c=rgb + (255,)))
        elif op == "bitmap":
            width, height = int(rest[1]), int(rest[2])
            pixels = zlib.compress(bytes([255, 40, 90, 200]) * (width * height), 9)
            top_tags.append(w.lossless(int(rest[0]), 5, width, height, [], True, zdata=pixels))
        elif op == "comb":
            teeth = int(rest[1])
            points = [(0, -400)] + [(i, 0 if i % 2 == 0 else 400) for i in range(2 * teeth + 1)] + [(2 * teeth, -400)]
            shape = sw.Shape(32)
            shape.polygon(points, fill0=1)
            top_tags.append(sw.define_shape(int(rest[0]), 32, (0, 2 * teeth, -400, 400), [sw.solid((0, 120, 0, 255))],
                                            [], shape.end()))
        elif op == "sound":
            samples = int(rest[1])
            top_tags.append(sw.define_sound(int(rest[0]), 3, 1, False, False, samples, bytes(range(samples))))
        elif op == "startsound":
            opts, flags = options(rest[1:])
            current.tags.append(sw.start_sound(int(rest[0]), stop="stop" in flags,
                                               loops=int(opts["loops"]) if "loops" in opts else None))
        elif op == "streamhead":
            current.tags.append(sw.sound_stream_head(3, 1, False, False, int(rest[0])))
        elif op == "streamblock":
            current.tags.append(sw.sound_stream_block(bytes(int(rest[0]))))
        elif op == "buttonsound":
            opts, _ = options(rest[5:])
            names = ["rollOut", "rollOver", "press", "release"]
            body = w.u16(int(rest[0]))
            for n, sid in enumerate(rest[1:5]):
                body += w.u16(int(sid))
                if int(sid):
                    stop = opts.get("stop") == names[n]
                    loops = int(opts["loops"]) if "loops" in opts else 0
                    body += w.u8((0x20 if stop else 0) | (0x04 if loops else 0))
                    if loops:
                        body += w.u16(loops)
            top_tags.append(w.tag(17, body))
        elif op == "raw":
            current.tags.append(bytes.fromhex("".join(rest)))
        else:
            raise TimelineError("%s: unknown statement '%s'" % (name, op))
        i += 1
    flush_place()
    if current is not main:
        raise TimelineError("%s: a sprite is not closed with 'endsprite'" % name)
    # Definitions and exports come first, then the main timeline.
    tags = top_tags + main.tags + [w.end()]
    width, height = int(head["width"]) * 20, int(head["height"]) * 20
    return w.movie(tags, version=int(head["version"]), frame_rect=(0, width, 0, height), rate=float(head["rate"]),
                   frames=max(main.frames, 1))


def main(argv, expand=None):
    """expand: a function that rewrites the source first (the text writer
    turns its own statements into raw tags)."""
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args(argv)
    with open(args.source, encoding="utf-8") as f:
        text = f.read()
    try:
        data = build(expand(text) if expand else text, args.source)
    except (TimelineError, KeyError, ValueError, IndexError) as e:
        sys.stderr.write("%s: %s\n" % (args.source, e))
        return 1
    with open(args.output, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
