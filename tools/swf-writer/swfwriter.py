#!/usr/bin/env python3
"""SWF writer for the player's reader fixtures: bit fields and records
(RECT, MATRIX, CXFORM), tag headers in short and long form, the three
file headers (FWS, CWS, EWS, and ZWS for the refusal), tag-code
scrambling, one builder per tag the reader understands, malformed
variants of them, an ABC (ActionScript 3 byte code) assembler and a JPEG
splitter that turns one cjpeg output into the tables and the image that
DefineBits needs.

Used as a module by make_fixtures.py; standard library only (cjpeg from
Debian's libjpeg-turbo-progs makes the JPEG data).
"""

import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
SETTINGS = os.path.join(TOP, "hosts", "springboard", "TalvoSettings.conf")


def setting(key, path=SETTINGS):
    """A value of the settings file (the player reads the same file)."""
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if "=" in line:
                k, v = line.split("=", 1)
                if k.strip() == key:
                    return v.strip()
    raise KeyError(key)


def scramble_key():
    return setting("swfplayer.scramble_key")


# ---------------------------------------------------------------- bits


class Bits:
    """Bit fields, most significant bit first, as SWF records hold them."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def ub(self, nbits, value):
        assert nbits == 0 or 0 <= value < (1 << nbits), (nbits, value)
        for i in range(nbits - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                self.acc = 0
                self.n = 0
        return self

    def sb(self, nbits, value):
        if nbits == 0:
            assert value == 0
            return self
        assert -(1 << (nbits - 1)) <= value < (1 << (nbits - 1)), (nbits, value)
        return self.ub(nbits, value & ((1 << nbits) - 1))

    def bytes(self):
        out = bytearray(self.out)
        if self.n:
            out.append(self.acc << (8 - self.n))
        return bytes(out)


def sbits_needed(*values):
    n = 1
    for v in values:
        while not (-(1 << (n - 1)) <= v < (1 << (n - 1))):
            n += 1
    return n


def u8(v):
    return struct.pack("<B", v)


def u16(v):
    return struct.pack("<H", v)


def u32(v):
    return struct.pack("<I", v)


def s32(v):
    return struct.pack("<i", v)


def cstr(s):
    return (s.encode("utf-8") if isinstance(s, str) else s) + b"\0"


def rect(x_min, x_max, y_min, y_max, nbits=None):
    n = nbits if nbits is not None else sbits_needed(x_min, x_max, y_min, y_max)
    b = Bits().ub(5, n)
    for v in (x_min, x_max, y_min, y_max):
        b.sb(n, v)
    return b.bytes()


def matrix(scale=None, rotate=None, translate=(0, 0)):
    """scale and rotate are pairs of 16.16 fixed values as integers."""
    b = Bits()
    if scale:
        n = sbits_needed(*scale)
        b.ub(1, 1).ub(5, n).sb(n, scale[0]).sb(n, scale[1])
    else:
        b.ub(1, 0)
    if rotate:
        n = sbits_needed(*rotate)
        b.ub(1, 1).ub(5, n).sb(n, rotate[0]).sb(n, rotate[1])
    else:
        b.ub(1, 0)
    if translate == (0, 0):
        b.ub(5, 0)
    else:
        n = sbits_needed(*translate)
        b.ub(5, n).sb(n, translate[0]).sb(n, translate[1])
    return b.bytes()


def cxform(mult=None, add=None, alpha=False):
    """mult and add: 3 (or 4 with alpha) integers (8.8 multipliers, addends)."""
    values = list(mult or []) + list(add or [])
    n = sbits_needed(*values) if values else 1
    b = Bits().ub(1, 1 if add else 0).ub(1, 1 if mult else 0).ub(4, n)
    for v in mult or []:
        b.sb(n, v)
    for v in add or []:
        b.sb(n, v)
    return b.bytes()


# ---------------------------------------------------------------- tags


def tag(code, body=b"", long_form=False, length=None):
    """A tag header and body; `length` overrides the declared length."""
    n = len(body) if length is None else length
    if long_form or n >= 63:
        return u16((code << 6) | 0x3F) + u32(n) + body
    return u16((code << 6) | n) + body


def end():
    return tag(0)


def show_frame():
    return tag(1)


def set_background_color(r, g, b):
    return tag(9, bytes([r, g, b]))


def frame_label(name, anchor=False):
    return tag(43, cstr(name) + (b"\x01" if anchor else b""))


def file_attributes(flags):
    return tag(69, bytes([flags, 0, 0, 0]))


def protect():
    return tag(24)


def metadata(text):
    return tag(77, cstr(text))


def enable_debugger2(password):
    return tag(64, u16(0) + cstr(password))


def set_tab_index(depth, index):
    return tag(66, u16(depth) + u16(index))


def export_assets(entries):
    return tag(56, u16(len(entries)) + b"".join(u16(i) + cstr(n) for i, n in entries))


def import_assets(url, entries):
    return tag(57, cstr(url) + u16(len(entries)) + b"".join(u16(i) + cstr(n) for i, n in entries))


def symbol_class(entries):
    return tag(76, u16(len(entries)) + b"".join(u16(i) + cstr(n) for i, n in entries))


def vu32(v):
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        if v:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def scene_and_labels(scenes, labels):
    body = vu32(len(scenes)) + b"".join(vu32(o) + cstr(n) for o, n in scenes)
    body += vu32(len(labels)) + b"".join(vu32(f) + cstr(n) for f, n in labels)
    return tag(86, body)


def do_action(actions=b"\x00"):
    return tag(12, actions)


def do_init_action(sprite_id, actions=b"\x00"):
    return tag(59, u16(sprite_id) + actions)


def do_abc(block, name="", flags=1):
    return tag(82, u32(flags) + cstr(name) + block)


def define_sprite(char_id, frame_count, inner_tags):
    return tag(39, u16(char_id) + u16(frame_count) + b"".join(inner_tags))


def place_object(char_id, depth, mat=None, cx=None):
    return tag(4, u16(char_id) + u16(depth) + (mat or matrix()) + (cx or b""))


def place_object2(depth, char_id=None, move=False, mat=None, cx=None, ratio=None, name=None, clip_depth=None,
                  clip_actions=None, code=26, class_name=None, has_image=False, filters=None, blend_mode=None,
                  cache_as_bitmap=None):
    flags = 0
    flags |= 0x80 if clip_actions is not None else 0
    flags |= 0x40 if clip_depth is not None else 0
    flags |= 0x20 if name is not None else 0
    flags |= 0x10 if ratio is not None else 0
    flags |= 0x08 if cx is not None else 0
    flags |= 0x04 if mat is not None else 0
    flags |= 0x02 if char_id is not None else 0
    flags |= 0x01 if move else 0
    body = bytes([flags])
    if code == 70:
        flags2 = 0
        flags2 |= 0x10 if has_image else 0
        flags2 |= 0x08 if class_name is not None else 0
        flags2 |= 0x04 if cache_as_bitmap is not None else 0
        flags2 |= 0x02 if blend_mode is not None else 0
        flags2 |= 0x01 if filters is not None else 0
        body += bytes([flags2])
    body += u16(depth)
    if code == 70 and class_name is not None:
        body += cstr(class_name)
    if char_id is not None:
        body += u16(char_id)
    if mat is not None:
        body += mat
    if cx is not None:
        body += cx
    if ratio is not None:
        body += u16(ratio)
    if name is not None:
        body += cstr(name)
    if clip_depth is not None:
        body += u16(clip_depth)
    if code == 70 and filters is not None:
        body += filters
    if code == 70 and blend_mode is not None:
        body += u8(blend_mode)
    if code == 70 and cache_as_bitmap is not None:
        body += u8(cache_as_bitmap)
    if clip_actions is not None:
        body += clip_actions
    return tag(code, body)


def clip_actions(records, version=6, all_flags=None):
    """records: (flags, actions bytes, key code or None)."""
    wide = version >= 6
    fl = u32 if wide else u16
    all_f = all_flags if all_flags is not None else 0
    for f, _, _ in records:
        all_f |= f
    body = u16(0) + fl(all_f)
    for f, actions, key in records:
        extra = u8(key) if key is not None else b""
        body += fl(f) + u32(len(actions) + len(extra)) + extra + actions
    return body + fl(0)


def blur_filter():
    return u8(1) + s32(0x40000) + s32(0x40000) + u8(1 << 3)


def filter_list(filters):
    return u8(len(filters)) + b"".join(filters)


def remove_object(char_id, depth):
    return tag(5, u16(char_id) + u16(depth))


def remove_object2(depth):
    return tag(28, u16(depth))


def define_video_stream(char_id, frames, width, height, codec=2, deblocking=1, smoothing=1):
    flags = (deblocking << 1) | smoothing
    return tag(60, u16(char_id) + u16(frames) + u16(width) + u16(height) + u8(flags) + u8(codec))


def video_frame(stream_id, frame, data=b"\0" * 8):
    return tag(61, u16(stream_id) + u16(frame) + data)


# ---------------------------------------------------------------- bitmaps


def pad4(n):
    return (n + 3) & ~3


def lossless(char_id, fmt, width, height, pixels, alpha, table=None, code=None, zdata=None):
    """pixels: rows of (r, g, b, a) tuples; table: the colour table for
    format 3 (pixels then hold indices)."""
    code = code or (36 if alpha else 20)
    raw = bytearray()
    if fmt == 3:
        for entry in table:
            raw += bytes(entry[:4] if alpha else entry[:3])
        for row in pixels:
            line = bytes(row)
            raw += line + b"\0" * (pad4(width) - width)
    elif fmt == 4:
        for row in pixels:
            line = bytearray()
            for r, g, b, _a in row:
                v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)
                line += struct.pack(">H", v)
            raw += line + b"\0" * (pad4(2 * width) - 2 * width)
    elif fmt == 5:
        for row in pixels:
            for r, g, b, a in row:
                raw += bytes([a if alpha else 0, r, g, b])
    body = u16(char_id) + u8(fmt) + u16(width) + u16(height)
    if fmt == 3:
        body += u8(len(table) - 1)
    body += zdata if zdata is not None else zlib.compress(bytes(raw))
    return tag(code, body)


def etc_bitmap(char_id, width, height, data, alpha_width=0, alpha_height=0, alpha=b"", n=None, k=None):
    body = u16(char_id) + u16(alpha_width) + u16(alpha_height) + u16(width) + u16(height)
    body += u32(len(data) if n is None else n) + u32(len(alpha) if k is None else k) + data + alpha
    return tag(99, body)


def ppm(width, height, seed=1):
    """A deterministic test picture in PPM form."""
    out = bytearray(b"P6\n%d %d\n255\n" % (width, height))
    s = seed
    for y in range(height):
        for x in range(width):
            s = (s * 1103515245 + 12345) & 0x7FFFFFFF
            out += bytes([(x * 255) // max(1, width - 1), (y * 255) // max(1, height - 1), (s >> 16) & 0xFF])
    return bytes(out)


def cjpeg(width, height, seed=1, quality=90):
    """A baseline JPEG from Debian's cjpeg."""
    p = subprocess.run(["cjpeg", "-quality", str(quality), "-baseline"], input=ppm(width, height, seed),
                       stdout=subprocess.PIPE, check=True)
    return p.stdout


def jpeg_segments(data):
    """The marker segments of a JPEG up to SOS; the entropy-coded rest."""
    assert data[:2] == b"\xff\xd8"
    i = 2
    segs = []
    while i < len(data):
        assert data[i] == 0xFF
        marker = data[i + 1]
        if marker == 0xDA:  # start of scan: everything after belongs to the image
            return segs, data[i:]
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        segs.append((marker, data[i:i + 2 + length]))
        i += 2 + length
    raise ValueError("no scan")


def split_jpeg(data):
    """(tables, image): a tables-only datastream with the quantisation and
    Huffman tables, and the abbreviated image without them."""
    segs, scan = jpeg_segments(data)
    tables = b"\xff\xd8" + b"".join(s for m, s in segs if m in (0xDB, 0xC4)) + b"\xff\xd9"
    image = b"\xff\xd8" + b"".join(s for m, s in segs if m not in (0xDB, 0xC4)) + scan
    return tables, image


def jpeg_tables(tables):
    return tag(8, tables)


def define_bits(char_id, image):
    return tag(6, u16(char_id) + image)


def define_bits_jpeg2(char_id, jpeg, prefix=False):
    return tag(21, u16(char_id) + (b"\xff\xd9\xff\xd8" if prefix else b"") + jpeg)


def define_bits_jpeg3(char_id, jpeg, alpha_bytes, n=None, zdata=None):
    z = zdata if zdata is not None else zlib.compress(alpha_bytes)
    return tag(35, u16(char_id) + u32(len(jpeg) if n is None else n) + jpeg + z)


# ---------------------------------------------------------------- movies


def movie(tags, version=10, form="FWS", frame_rect=(0, 11000, 0, 8000), rate=24.0, frames=1, declared=None,
          scramble=None):
    """A whole file. `tags` are top-level tags (bytes each); with
    `scramble` (the key) the codes of the tags after a FileAttributes tag
    with the 0x80 flag are raised by the key's letters, as the player
    expects them."""
    if scramble:
        tags = scramble_tags(tags, scramble)
    if form == "EWS":
        head_rect = b"".join(u32(v) for v in frame_rect)
    else:
        head_rect = rect(*frame_rect)
    body = head_rect + u16(int(rate * 256)) + u16(frames) + b"".join(tags)
    length = 8 + len(body) if declared is None else declared
    head = form.encode("ascii") + u8(version) + u32(length)
    if form in ("CWS", "EWS"):
        return head + zlib.compress(body)
    if form == "ZWS":
        return head + u32(len(body)) + b"\x5d\x00\x00\x10\x00" + body
    return head + body


def tag_code(t):
    return struct.unpack("<H", t[:2])[0] >> 6


def recode(t, code):
    h = struct.unpack("<H", t[:2])[0]
    assert 0 <= code < 1024
    return u16((code << 6) | (h & 0x3F)) + t[2:]


def scramble_tags(tags, key):
    out = []
    k = [0]
    i = 0
    for t in tags:
        code = tag_code(t)
        out.append(recode(t, code + k[i % len(k)]))
        i += 1
        if code == 69 and len(t) > 2 and (t[2] & 0x80):
            k = [ord(c) for c in key]
            i = 0
    return out


# ---------------------------------------------------------------- ABC


class Abc:
    """An ABC block assembler: pools, methods, instances, classes,
    scripts, traits and bodies, in the order the format stores them."""

    QNAME, MULTINAME, MULTINAMEL, RTQNAME = 0x07, 0x09, 0x1B, 0x0F
    PACKAGE = 0x16

    def __init__(self, minor=16, major=46):
        self.minor, self.major = minor, major
        self.ints, self.uints, self.doubles, self.strings = [], [], [], []
        self.namespaces, self.ns_sets, self.multinames = [], [], []
        self.methods, self.instances, self.classes, self.scripts, self.bodies = [], [], [], [], []
        self.metadata_count = 0

    @staticmethod
    def _index(pool, value):
        if value not in pool:
            pool.append(value)
        return pool.index(value) + 1

    def integer(self, v):
        return self._index(self.ints, v)

    def string(self, s):
        return self._index(self.strings, s)

    def double(self, v):
        return self._index(self.doubles, v)

    def namespace(self, name, kind=PACKAGE):
        return self._index(self.namespaces, (kind, self.string(name)))

    def qname(self, name, ns=""):
        return self._index(self.multinames, (self.QNAME, self.namespace(ns), self.string(name)))

    def raw_multiname(self, kind, *fields):
        return self._index(self.multinames, (kind,) + tuple(fields))

    def method(self, params=(), ret=0, name="", flags=0, options=()):
        self.methods.append((list(params), ret, self.string(name) if name else 0, flags, list(options)))
        return len(self.methods) - 1

    def body(self, method, code, max_stack=1, locals_=1, init_scope=0, max_scope=1, exceptions=(), traits=()):
        self.bodies.append((method, max_stack, locals_, init_scope, max_scope, code, list(exceptions), list(traits)))

    def instance(self, name, super_name, iinit, traits=(), flags=0, interfaces=()):
        self.instances.append((name, super_name, flags, list(interfaces), iinit, list(traits)))
        return len(self.instances) - 1

    def klass(self, cinit, traits=()):
        self.classes.append((cinit, list(traits)))

    def script(self, init, traits=()):
        self.scripts.append((init, list(traits)))

    @staticmethod
    def trait_slot(name, slot_id=0, type_name=0, vindex=0, vkind=0, const=False):
        return (name, 6 if const else 0, (slot_id, type_name, vindex, vkind))

    @staticmethod
    def trait_method(name, method, kind=1, disp_id=0):
        return (name, kind, (disp_id, method))

    @staticmethod
    def trait_class(name, classi, slot_id=0):
        return (name, 4, (slot_id, classi))

    def _traits(self, traits):
        out = vu32(len(traits))
        for name, kind, data in traits:
            out += vu32(name) + u8(kind)
            if kind in (0, 6):
                slot_id, type_name, vindex, vkind = data
                out += vu32(slot_id) + vu32(type_name) + vu32(vindex)
                if vindex:
                    out += u8(vkind)
            else:
                out += vu32(data[0]) + vu32(data[1])
        return out

    @staticmethod
    def _pool(entries, write):
        if not entries:
            return vu32(0)
        return vu32(len(entries) + 1) + b"".join(write(e) for e in entries)

    def assemble(self):
        out = u16(self.minor) + u16(self.major)
        out += self._pool(self.ints, lambda v: vu32(v & 0xFFFFFFFF))
        out += self._pool(self.uints, vu32)
        out += self._pool(self.doubles, lambda v: struct.pack("<d", v))
        out += self._pool(self.strings, lambda s: vu32(len(s.encode())) + s.encode())
        out += self._pool(self.namespaces, lambda n: u8(n[0]) + vu32(n[1]))
        out += self._pool(self.ns_sets, lambda s: vu32(len(s)) + b"".join(vu32(i) for i in s))

        def mn(m):
            kind = m[0]
            if kind in (0x07, 0x0D):
                return u8(kind) + vu32(m[1]) + vu32(m[2])
            if kind in (0x09, 0x0E):
                return u8(kind) + vu32(m[1]) + vu32(m[2])
            if kind in (0x1B, 0x1C):
                return u8(kind) + vu32(m[1])
            return u8(kind) + b"".join(vu32(f) for f in m[1:])

        out += self._pool(self.multinames, mn)
        out += vu32(len(self.methods))
        for params, ret, name, flags, options in self.methods:
            out += vu32(len(params)) + vu32(ret) + b"".join(vu32(p) for p in params) + vu32(name) + u8(flags)
            if flags & 0x08:
                out += vu32(len(options)) + b"".join(vu32(v) + u8(k) for v, k in options)
        out += vu32(self.metadata_count)
        out += vu32(len(self.instances))
        for name, super_name, flags, interfaces, iinit, traits in self.instances:
            out += vu32(name) + vu32(super_name) + u8(flags)
            out += vu32(len(interfaces)) + b"".join(vu32(i) for i in interfaces)
            out += vu32(iinit) + self._traits(traits)
        for cinit, traits in self.classes:
            out += vu32(cinit) + self._traits(traits)
        out += vu32(len(self.scripts))
        for init, traits in self.scripts:
            out += vu32(init) + self._traits(traits)
        out += vu32(len(self.bodies))
        for method, max_stack, locals_, init_scope, max_scope, code, exceptions, traits in self.bodies:
            out += vu32(method) + vu32(max_stack) + vu32(locals_) + vu32(init_scope) + vu32(max_scope)
            out += vu32(len(code)) + code
            out += vu32(len(exceptions)) + b"".join(b"".join(vu32(f) for f in e) for e in exceptions)
            out += self._traits(traits)
        return out


def sample_abc():
    """A block with one class Main (package "demo") whose constructor and
    static initialiser do nothing, and the entry script that makes it."""
    a = Abc()
    obj = a.qname("Object")
    main = a.qname("Main", "demo")
    a.integer(-5)
    a.double(2.5)
    cinit = a.method(name="Main$cinit")
    iinit = a.method(name="Main")
    entry = a.method(name="")
    counter = a.qname("counter")
    tick = a.qname("tick")
    tick_m = a.method(params=[obj], ret=obj, name="tick")
    a.instance(main, obj, iinit, traits=[Abc.trait_slot(counter, 1, obj), Abc.trait_method(tick, tick_m)])
    a.klass(cinit)
    a.script(entry, traits=[Abc.trait_class(main, 0, 1)])
    a.body(cinit, b"\xd0\x30\x47", max_stack=1, locals_=1, init_scope=0, max_scope=1)
    a.body(iinit, b"\xd0\x30\xd0\x49\x00\x47", max_stack=1, locals_=1, init_scope=0, max_scope=1)
    a.body(tick_m, b"\x24\x05\x10\xf6\xff\xff\x48", max_stack=2, locals_=2)
    a.body(entry, b"\xd0\x30\x5d" + vu32(main) + b"\x4a" + vu32(main) + b"\x00\x29\x47", max_stack=2, locals_=1)
    return a


if __name__ == "__main__":
    # A module: run by itself it answers --help and writes nothing.
    import os
    import sys
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
    from usage import answer_help
    answer_help(__file__)
    print("swfwriter.py is a module, imported by make_reader_fixtures.py, make_shape_fixtures.py, abcasm.py and the other movie writers; it writes nothing by itself "
          "(--help says what it holds)", file=sys.stderr)
    sys.exit(2)
