#!/usr/bin/env python3
"""Text movies: the timeline text of timeline.py with three more
statements that write fonts and texts, for the text tests.

    font ID NAME CHARS [advance=N] [ascent=N] [descent=N] [leading=N]
        a DefineFont2 whose glyphs are the characters of CHARS, each a
        box 400 units wide and 600 high standing on the baseline, with
        the given layout (font units, 1024 per em; advance 512 by default)
    text ID [v1] [bounds=X0,X1,Y0,Y1]
      style [font=ID height=TWIPS] [color=R,G,B[,A]] [x=TWIPS] [y=TWIPS]
      glyphs INDEX:ADVANCE ...
      raw HEX
    endtext
        a DefineText2 (with 'v1' a DefineText, RGB colours) whose records
        are the style changes and glyph runs in order ('raw' bytes go in
        as they are); the end record follows
    edittext ID WIDTH HEIGHT [font=ID] [height=TWIPS] [color=R,G,B,A]
             [maxlen=N] [align=N] [left=TWIPS] [right=TWIPS] [indent=TWIPS]
             [leading=TWIPS] [var=NAME] [text=TEXT] [FLAG ...]
        a DefineEditText of WIDTH x HEIGHT pixels; FLAGs: wordwrap
        multiline password readonly border html autosize noselect
        outlines; giving one of align/left/right/indent/leading writes
        the layout fields (the others 0). Words are split like a shell's,
        so TEXT may be quoted; "\\n" in TEXT is a line feed.

Every other line goes to timeline.py unchanged.
"""

import os
import shlex
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import shapewriter as sw  # noqa: E402
import timeline  # noqa: E402
from swfwriter import Bits, cstr, matrix, rect, tag, u8, u16  # noqa: E402

EDIT_FLAGS = ["text", "wordwrap", "multiline", "password", "readonly", "color", "maxlen", "font", "fontclass",
              "autosize", "layout", "noselect", "border", "wasstatic", "html", "outlines"]


def box_glyph():
    return sw.glyph([(0, 0), (400, 0), (400, -600), (0, -600)])


def define_font(char_id, name, chars, advance=512, ascent=800, descent=200, leading=0):
    codes = [ord(c) for c in chars]
    glyphs = [box_glyph() for _ in codes]
    layout = (ascent, descent, leading, [advance] * len(codes), [])
    return sw.define_font2(char_id, name, glyphs, codes, layout=layout)


def text_style(tag_type, font=None, height=None, color=None, x=None, y=None):
    flags = 0x80 | (8 if font is not None else 0) | (4 if color else 0) | (2 if y is not None else 0)
    flags |= 1 if x is not None else 0
    body = u8(flags)
    if font is not None:
        body += u16(font)
    if color:
        body += sw.colour(color, tag_type)
    if x is not None:
        body += sw.s16(x)
    if y is not None:
        body += sw.s16(y)
    if font is not None:
        body += u16(height or 0)
    return body


def glyph_run(entries, glyph_bits, advance_bits):
    b = Bits()
    for index, advance in entries:
        b.ub(glyph_bits, index).sb(advance_bits, advance)
    return u8(len(entries)) + b.bytes()


def define_text(char_id, records, tag_type=33, bounds=(0, 2000, -400, 400), glyph_bits=8, advance_bits=16):
    """records: bytes already made by text_style and glyph_run."""
    body = u16(char_id) + rect(*bounds) + matrix() + u8(glyph_bits) + u8(advance_bits)
    return tag(tag_type, body + b"".join(records) + u8(0))


def define_edit_text(char_id, width, height, flags=(), font=None, height_twips=240, color=None, maxlen=None,
                     layout=None, var="", text=None):
    """layout: (align, left, right, indent, leading)."""
    present = set(flags)
    if text is not None:
        present.add("text")
    if color is not None:
        present.add("color")
    if maxlen is not None:
        present.add("maxlen")
    if font is not None:
        present.add("font")
    if layout is not None:
        present.add("layout")
    b = Bits()
    for name in EDIT_FLAGS:
        b.ub(1, 1 if name in present else 0)
    body = u16(char_id) + rect(0, width * 20, 0, height * 20) + b.bytes()
    if font is not None:
        body += u16(font) + u16(height_twips)
    if color is not None:
        body += bytes(color)
    if maxlen is not None:
        body += u16(maxlen)
    if layout is not None:
        align, left, right, indent, leading = layout
        body += u8(align) + u16(left) + u16(right) + sw.s16(indent) + sw.s16(leading)
    body += cstr(var)
    if text is not None:
        body += text.encode("utf-8") + b"\x00"
    return tag(37, body)


def ints(text):
    return [int(v) for v in text.split(",")]


def expand(source):
    """The timeline text with the text statements turned into raw tags."""
    out = []
    lines = source.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        op = (line.split() or [""])[0]
        # Only the text statements are split like a shell's words (script
        # lines keep their quotes and apostrophes).
        words = shlex.split(line) if op in ("font", "text", "edittext") else []
        if op == "font":
            opts, _ = timeline.options(words[4:])
            data = define_font(int(words[1]), words[2], words[3], **{k: int(v) for k, v in opts.items()})
        elif op == "text":
            opts, flags = timeline.options(words[2:])
            tag_type = 11 if "v1" in flags else 33
            records = []
            i += 1
            while i < len(lines) and lines[i].split()[:1] != ["endtext"]:
                rec = shlex.split(lines[i])
                if rec and rec[0] == "style":
                    o, _ = timeline.options(rec[1:])
                    records.append(text_style(tag_type, font=int(o["font"]) if "font" in o else None,
                                              height=int(o.get("height", 0)),
                                              color=ints(o["color"]) if "color" in o else None,
                                              x=int(o["x"]) if "x" in o else None,
                                              y=int(o["y"]) if "y" in o else None))
                elif rec and rec[0] == "glyphs":
                    records.append(glyph_run([tuple(int(v) for v in e.split(":")) for e in rec[1:]], 8, 16))
                elif rec and rec[0] == "raw":
                    records.append(bytes.fromhex("".join(rec[1:])))
                i += 1
            bounds = tuple(ints(opts["bounds"])) if "bounds" in opts else (0, 2000, -400, 400)
            data = define_text(int(words[1]), records, tag_type=tag_type, bounds=bounds)
        elif op == "edittext":
            opts, flags = timeline.options(words[4:])
            layout = None
            if any(k in opts for k in ("align", "left", "right", "indent", "leading")):
                layout = tuple(int(opts.get(k, 0)) for k in ("align", "left", "right", "indent", "leading"))
            text = opts["text"].replace("\\n", "\n") if "text" in opts else None
            data = define_edit_text(int(words[1]), int(words[2]), int(words[3]), flags=flags,
                                    font=int(opts["font"]) if "font" in opts else None,
                                    height_twips=int(opts.get("height", 240)),
                                    color=ints(opts["color"]) if "color" in opts else None,
                                    maxlen=int(opts["maxlen"]) if "maxlen" in opts else None,
                                    layout=layout, var=opts.get("var", ""), text=text)
        else:
            out.append(line)
            i += 1
            continue
        out.append("raw " + data.hex())
        i += 1
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    sys.exit(timeline.main(sys.argv[1:], expand))
