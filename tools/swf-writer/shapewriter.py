"""Builders for the content tags: shapes with their style arrays and
shape records, morph shapes, fonts and their side tags, sound tags.
Each builder writes the documented layout; the `bad_*` keyword arguments
and the raw builders make the malformed variants the reader refuses."""

from swfwriter import Bits, cstr, matrix, rect, sbits_needed, tag, u8, u16, u32

import struct


def s16(v):
    return struct.pack("<h", v)


def colour(c, tag_type):
    """RGB below tag 23, RGBA from 23 on (an RGB colour gets alpha 255)."""
    r, g, b = c[:3]
    a = c[3] if len(c) > 3 else 255
    return bytes([r, g, b]) if tag_type < 23 else bytes([r, g, b, a])


# ---------------------------------------------------------------- styles


def solid(c):
    return ("solid", c)


def gradient(kind, records, mat=None, count_byte=None, focal=0):
    """kind: "linear" (0x10), "radial" (0x12) or "focal" (0x13);
    records: (ratio, colour) pairs; count_byte overrides the count."""
    return ("gradient", kind, records, mat or matrix(), count_byte, focal)


def bitmap_fill(code, bitmap_id, mat=None):
    return ("bitmap", code, bitmap_id, mat or matrix())


def raw_fill(data):
    return ("raw", data)


def fill_style(style, tag_type):
    kind = style[0]
    if kind == "solid":
        return u8(0) + colour(style[1], tag_type)
    if kind == "gradient":
        _, g, records, mat, count_byte, focal = style
        code = {"linear": 0x10, "radial": 0x12, "focal": 0x13}[g]
        body = u8(code) + mat + u8(len(records) if count_byte is None else count_byte)
        for ratio, c in records:
            body += u8(ratio) + (colour(c, 32) if code == 0x13 else colour(c, tag_type))
        if code == 0x13:
            body += u16(focal)
        return body
    if kind == "bitmap":
        _, code, bitmap_id, mat = style
        return u8(code) + u16(bitmap_id) + mat
    return style[1]


def line(width, c, **shape4):
    return ("line", width, c, shape4)


def line_style(style, tag_type):
    _, width, c, extra = style
    if tag_type != 83:
        return u16(width) + colour(c, tag_type)
    b = Bits().ub(2, extra.get("start_cap", 0)).ub(2, extra.get("join", 0))
    fill = extra.get("fill")
    b.ub(1, 1 if fill else 0).ub(1, extra.get("no_hscale", 0)).ub(1, extra.get("no_vscale", 0))
    b.ub(1, extra.get("pixel_hinting", 0)).ub(5, 0).ub(1, extra.get("no_close", 0)).ub(2, extra.get("end_cap", 0))
    body = u16(width) + b.bytes()
    if extra.get("join", 0) == 2:
        body += u16(extra.get("miter", 0x300))
    body += fill_style(fill, 83) if fill else colour(c, 83)
    return body


def style_count(n, tag_type, lines=False):
    """n may be ("long", count): the 255 escape even for a small count."""
    if isinstance(n, tuple):
        return u8(255) + u16(n[1])
    if n >= 255 and (lines or tag_type > 2):
        return u8(255) + u16(n)
    return u8(n)


def style_arrays(fills, lines, tag_type, fill_count=None, line_count=None):
    out = style_count(len(fills) if fill_count is None else fill_count, tag_type)
    out += b"".join(fill_style(f, tag_type) for f in fills)
    out += style_count(len(lines) if line_count is None else line_count, tag_type, lines=True)
    out += b"".join(line_style(s, tag_type) for s in lines)
    return out


# ---------------------------------------------------------------- shape records


class Shape:
    """SHAPE records: style changes, straight and curved edges, the end.
    Coordinates are twips; edges take deltas as the file stores them."""

    def __init__(self, tag_type=22, fill_bits=1, line_bits=1):
        self.tag_type = tag_type
        self.bits = Bits()
        self.fill_bits = fill_bits
        self.line_bits = line_bits
        self.bits.ub(4, fill_bits).ub(4, line_bits)

    def change(self, move=None, fill0=None, fill1=None, line=None, new_styles=None, new_bits=(1, 1)):
        flags = ((1 if move is not None else 0) | (2 if fill0 is not None else 0) | (4 if fill1 is not None else 0)
                 | (8 if line is not None else 0) | (16 if new_styles is not None else 0))
        b = self.bits
        b.ub(1, 0).ub(5, flags)
        if move is not None:
            n = sbits_needed(*move)
            b.ub(5, n).sb(n, move[0]).sb(n, move[1])
        if fill0 is not None:
            b.ub(self.fill_bits, fill0)
        if fill1 is not None:
            b.ub(self.fill_bits, fill1)
        if line is not None:
            b.ub(self.line_bits, line)
        if new_styles is not None:
            fills, lines = new_styles
            raw = style_arrays(fills, lines, self.tag_type)
            # Style arrays are byte aligned.
            if b.n:
                b.ub(8 - b.n, 0)
            for byte in raw:
                b.ub(8, byte)
            self.fill_bits, self.line_bits = new_bits
            b.ub(4, self.fill_bits).ub(4, self.line_bits)
        return self

    def line_to(self, dx, dy):
        b = self.bits
        n = max(sbits_needed(dx, dy), 2)
        b.ub(1, 1).ub(1, 1).ub(4, n - 2)
        if dx and dy:
            b.ub(1, 1).sb(n, dx).sb(n, dy)
        elif dy:
            b.ub(1, 0).ub(1, 1).sb(n, dy)
        else:
            b.ub(1, 0).ub(1, 0).sb(n, dx)
        return self

    def curve_to(self, cdx, cdy, adx, ady):
        n = max(sbits_needed(cdx, cdy, adx, ady), 2)
        self.bits.ub(1, 1).ub(1, 0).ub(4, n - 2).sb(n, cdx).sb(n, cdy).sb(n, adx).sb(n, ady)
        return self

    def polygon(self, points, fill0=None, fill1=None, line=None):
        """A closed polygon through absolute points, with a move to the first."""
        self.change(move=points[0], fill0=fill0, fill1=fill1, line=line)
        x, y = points[0]
        for px, py in points[1:] + [points[0]]:
            self.line_to(px - x, py - y)
            x, y = px, py
        return self

    def end(self):
        self.bits.ub(1, 0).ub(5, 0)
        return self.bits.bytes()


def define_shape(char_id, tag_type, bounds, fills, lines, records, edge_bounds=None, flags=0, fill_count=None,
                 line_count=None):
    """records: the bytes of Shape(...).end()."""
    body = u16(char_id) + rect(*bounds)
    if tag_type == 83:
        body += rect(*(edge_bounds or bounds)) + u8(flags)
    body += style_arrays(fills, lines, tag_type, fill_count, line_count) + records
    return tag(tag_type, body)


def square_shape(char_id, tag_type=22, size=400, c=(255, 0, 0), line_width=None):
    """A filled square from (0, 0) to (size, size) with fill0 = 1."""
    lines = [line(line_width, (0, 0, 0))] if line_width else []
    s = Shape(tag_type)
    s.polygon([(0, 0), (size, 0), (size, size), (0, size)], fill0=1, line=1 if line_width else None)
    return define_shape(char_id, tag_type, (0, size, 0, size), [solid(c)], lines, s.end())


# ---------------------------------------------------------------- morph shapes


def variable_count(n):
    return u8(255) + u16(n) if n >= 255 else u8(n)


def morph_fill(pair, tag_type):
    kind = pair[0]
    if kind == "solid":
        return u8(0) + colour(pair[1], 32) + colour(pair[2], 32)
    if kind == "gradient":
        _, g, records, m1, m2, count_byte = pair
        body = u8(0x10 if g == "linear" else 0x12) + m1 + m2
        body += u8(len(records) if count_byte is None else count_byte)
        for r1, c1, r2, c2 in records:
            body += u8(r1) + colour(c1, 32) + u8(r2) + colour(c2, 32)
        return body
    if kind == "bitmap":
        _, code, bitmap_id, m1, m2 = pair
        return u8(code) + u16(bitmap_id) + m1 + m2
    return pair[1]


def morph_line(pair, tag_type):
    """(w1, w2, c1, c2) or with a fifth item, a dict of the DefineMorphShape2
    flags: join, fill (a fill pair), reserved."""
    w1, w2, c1, c2 = pair[:4]
    extra = pair[4] if len(pair) > 4 else {}
    body = u16(w1) + u16(w2)
    if tag_type == 46:
        return body + colour(c1, 46) + colour(c2, 46)
    fill = extra.get("fill")
    b = Bits().ub(2, 0).ub(2, extra.get("join", 0)).ub(1, 1 if fill else 0).ub(4, 0)
    b.ub(1, extra.get("reserved", 0)).ub(1, 0).ub(2, 0)
    body += b.bytes()
    if extra.get("join", 0) == 2:
        body += u16(0x100)
    return body + (morph_fill(fill, tag_type) if fill else colour(c1, 84) + colour(c2, 84))


def define_morph(char_id, tag_type, bounds1, bounds2, fills, lines, start_records, end_records, reserved=0,
                 flags=0):
    body = u16(char_id) + rect(*bounds1) + rect(*bounds2)
    if tag_type == 84:
        body += rect(*bounds1) + rect(*bounds2) + Bits().ub(6, reserved).ub(2, flags).bytes()
    styles = variable_count(len(fills)) + b"".join(morph_fill(f, tag_type) for f in fills)
    styles += variable_count(len(lines)) + b"".join(morph_line(s, tag_type) for s in lines)
    body += u32(len(styles) + len(start_records)) + styles + start_records + end_records
    return tag(tag_type, body)


# ---------------------------------------------------------------- fonts


def glyph(points, tag_type=2):
    """A glyph outline: a closed polygon with fill0 = 1, no line bits."""
    s = Shape(tag_type, fill_bits=1, line_bits=0)
    s.polygon(points, fill0=1)
    return s.end()


def define_font(char_id, glyphs, offsets=None):
    """DefineFont: u16 offsets from the table start, then the glyphs."""
    table = 2 * len(glyphs)
    if offsets is None:
        offsets = []
        at = table
        for g in glyphs:
            offsets.append(at)
            at += len(g)
    return tag(10, u16(char_id) + b"".join(u16(o) for o in offsets) + b"".join(glyphs))


def define_font_info(font_id, name, codes, wide=False, bold=False, italic=False, tag_type=13):
    flags = (1 if wide else 0) | (2 if bold else 0) | (4 if italic else 0)
    body = u16(font_id) + u8(len(name)) + name.encode("latin-1") + u8(flags)
    if tag_type == 62:
        body += u8(1)
    body += b"".join(u16(c) if wide else u8(c) for c in codes)
    return tag(tag_type, body)


def define_font2(char_id, name, glyphs, codes, tag_type=48, wide_offsets=False, wide_codes=True, bold=False,
                 italic=False, layout=None, glyph_count=None, code_table_offset=None, kerning_count=None,
                 ends_after_count=False):
    """layout: (ascent, descent, leading, advances, kerning [(c0, c1, adj)]).
    ends_after_count: the tag stops right after the glyph count, as the
    authoring tool writes a device font with no glyphs; the has-layout
    flag follows `layout` all the same."""
    flags = Bits().ub(1, 1 if layout else 0).ub(1, 0).ub(1, 0).ub(1, 0).ub(1, 1 if wide_offsets else 0)
    flags.ub(1, 1 if wide_codes else 0).ub(1, 1 if italic else 0).ub(1, 1 if bold else 0)
    n = len(glyphs) if glyph_count is None else glyph_count
    size = 4 if wide_offsets else 2
    off = u32 if wide_offsets else u16
    offsets = []
    at = size * (len(glyphs) + 1)
    for g in glyphs:
        offsets.append(at)
        at += len(g)
    body = u16(char_id) + flags.bytes() + u8(1) + u8(len(name)) + name.encode("latin-1") + u16(n)
    if ends_after_count:
        return tag(tag_type, body)
    body += b"".join(off(o) for o in offsets) + off(at if code_table_offset is None else code_table_offset)
    body += b"".join(glyphs)
    body += b"".join(u16(c) if wide_codes else u8(c) for c in codes)
    if layout:
        ascent, descent, leading, advances, kerning = layout
        body += s16(ascent) + s16(descent) + s16(leading)
        body += b"".join(s16(a) for a in advances)
        body += b"".join(rect(0, 100, -100, 0) for _ in advances)
        body += u16(len(kerning) if kerning_count is None else kerning_count)
        for c0, c1, adj in kerning:
            body += (u16(c0) + u16(c1)) if wide_codes else (u8(c0) + u8(c1))
            body += s16(adj)
    return tag(tag_type, body)


def float16(v):
    return struct.pack("<e", v)


def define_font_align_zones(font_id, zones, hint=1):
    """zones: per glyph, a list of (alignment, range) pairs."""
    body = u16(font_id) + Bits().ub(2, hint).ub(6, 0).bytes()
    for z in zones:
        body += u8(len(z)) + b"".join(float16(a) + float16(r) for a, r in z) + Bits().ub(1, 1).ub(1, 1).ub(6, 0).bytes()
    return tag(73, body)


def define_font_name(font_id, name, rights="(c)"):
    return tag(88, u16(font_id) + cstr(name) + cstr(rights))


# ---------------------------------------------------------------- sounds


def sound_format(fmt, rate, sixteen, stereo):
    return Bits().ub(4, fmt).ub(2, rate).ub(1, 1 if sixteen else 0).ub(1, 1 if stereo else 0).bytes()


def define_sound(char_id, fmt, rate, sixteen, stereo, sample_count, data):
    return tag(14, u16(char_id) + sound_format(fmt, rate, sixteen, stereo) + u32(sample_count) + data)


def start_sound(char_id, stop=False, loops=None, envelope=None, in_point=None, out_point=None):
    b = Bits().ub(2, 0).ub(1, 1 if stop else 0).ub(1, 0).ub(1, 1 if envelope else 0).ub(1, 1 if loops else 0)
    b.ub(1, 1 if out_point is not None else 0).ub(1, 1 if in_point is not None else 0)
    body = u16(char_id) + b.bytes()
    if in_point is not None:
        body += u32(in_point)
    if out_point is not None:
        body += u32(out_point)
    if loops:
        body += u16(loops)
    if envelope:
        body += u8(len(envelope)) + b"".join(u32(p) + u16(l) + u16(r) for p, l, r in envelope)
    return tag(15, body)


def sound_stream_head(fmt, rate, sixteen, stereo, sample_count, tag_type=18):
    body = u8(0) + sound_format(fmt, rate, sixteen, stereo) + u16(sample_count)
    if fmt == 2:
        body += s16(0)
    return tag(tag_type, body)


def sound_stream_block(data):
    return tag(19, data)


def adpcm_packet_bits(code_bits, channels, samples):
    """SWF ADPCM data: `channels` lists of (initial sample, index) and codes."""
    b = Bits().ub(2, code_bits - 2)
    for first, codes in samples:
        for ch in range(channels):
            s0, idx = first[ch]
            b.sb(16, s0).ub(6, idx)
        for i in range(len(codes[0])):
            for ch in range(channels):
                b.ub(code_bits, codes[ch][i])
    return b.bytes()


if __name__ == "__main__":
    # A module: run by itself it answers --help and writes nothing.
    import os
    import sys
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
    from usage import answer_help
    answer_help(__file__)
    print("shapewriter.py is a module, imported by make_shape_fixtures.py; it writes nothing by itself "
          "(--help says what it holds)", file=sys.stderr)
    sys.exit(2)
