"""Writes binary scene files (magic "ibcc", version 5) from a small builder.

The layout is the one the engine's scene-file reader reads: a header, the
string cache, the sequences with their callback and sound keyframes, then
the node records with their timelines and properties blocks. Integers are
Elias-gamma coded, least significant bit of each byte first, and every
integer ends on a byte boundary.

    scene = Scene()
    root = scene.root = Node("CCLayer")
    root.prop(POSITION, "position", (10, 20, 0))
    data = scene.to_bytes()

The corruption helpers (RawBytes, CacheIndex, truncations) write what the
builder would never write, for the reader's refusal tests.
"""

import struct

# Property types
(POSITION, SIZE, POINT, POINT_LOCK, SCALE_LOCK, DEGREES, INTEGER, FLOAT, FLOAT_VAR, CHECK, SPRITE_FRAME,
 TEXTURE, BYTE, COLOR3, COLOR4F_VAR, FLIP, BLENDMODE, FNT_FILE, TEXT, FONT_TTF, INTEGER_LABELED, BLOCK,
 ANIMATION, CCB_FILE, STRING, BLOCK_CCCONTROL, FLOAT_SCALE, FLOAT_XY) = range(28)

PROPERTY_TYPE_NAMES = ["Position", "Size", "Point", "PointLock", "ScaleLock", "Degrees", "Integer", "Float",
                       "FloatVar", "Check", "SpriteFrame", "Texture", "Byte", "Color3", "Color4FVar", "Flip",
                       "Blendmode", "FntFile", "Text", "FontTTF", "IntegerLabeled", "Block", "Animation",
                       "CCBFile", "String", "BlockCCControl", "FloatScale", "FloatXY"]

PLATFORM_ALL, PLATFORM_IOS, PLATFORM_MAC = 0, 1, 2
TARGET_NONE, TARGET_DOCUMENT_ROOT, TARGET_OWNER = 0, 1, 2
EASINGS_WITH_OPTION = (2, 3, 4, 5, 6, 7)


class RawBytes:
    """Bytes written as they are where a value or an integer would go."""

    def __init__(self, data):
        self.data = bytes(data)


class CacheIndex:
    """A cached-string reference written as this index, whatever the cache holds."""

    def __init__(self, index):
        self.index = index


class Out:
    def __init__(self, scene):
        self.buf = bytearray()
        self.scene = scene
        self.marks = {}

    def mark(self, name):
        self.marks.setdefault(name, len(self.buf))

    def raw(self, data):
        self.buf += data

    def byte(self, v):
        if isinstance(v, RawBytes):
            self.raw(v.data)
        else:
            self.buf.append(v & 0xFF)

    def bool(self, v):
        self.byte(1 if v else 0)

    def uint(self, v):
        if isinstance(v, RawBytes):
            self.raw(v.data)
        else:
            self.buf += gamma(v + 1)

    def sint(self, v):
        if isinstance(v, RawBytes):
            self.raw(v.data)
        else:
            self.buf += gamma(2 * v + 1 if v > 0 else -2 * v if v < 0 else 1)

    def float(self, v, full=False):
        if isinstance(v, RawBytes):
            self.raw(v.data)
            return
        if not full:
            for code, value in ((0, 0.0), (1, 1.0), (2, -1.0), (3, 0.5)):
                if v == value:
                    self.byte(code)
                    return
            if float(v).is_integer() and abs(v) < 2 ** 30:
                self.byte(4)
                self.sint(int(v))
                return
        self.byte(5)
        self.raw(struct.pack("<f", v))

    def cached(self, s):
        if isinstance(s, CacheIndex):
            self.uint(s.index)
        elif isinstance(s, RawBytes):
            self.raw(s.data)
        else:
            self.uint(self.scene.string_index(s))


def gamma(v):
    """The byte-aligned Elias-gamma code of v (v >= 1)."""
    assert v >= 1
    n = v.bit_length() - 1
    bits = [0] * n + [1] + [(v >> (n - 1 - i)) & 1 for i in range(n)]
    out = bytearray((len(bits) + 7) // 8)
    for i, b in enumerate(bits):
        if b:
            out[i // 8] |= 1 << (i % 8)
    return bytes(out)


def utf8(s):
    data = s.encode("utf-8") if isinstance(s, str) else bytes(s)
    return bytes([(len(data) >> 8) & 0xFF, len(data) & 0xFF]) + data


class Keyframe:
    def __init__(self, time, value, easing=1, option=None):
        self.time, self.value, self.easing = time, value, easing
        self.option = option if option is not None else (2.0 if easing in EASINGS_WITH_OPTION else None)


class Sequence:
    def __init__(self, name, seq_id, duration, chained=-1):
        self.name, self.seq_id, self.duration, self.chained = name, seq_id, duration, chained
        self.callbacks, self.sounds = [], []

    def callback(self, time, name, target=TARGET_DOCUMENT_ROOT):
        self.callbacks.append((time, name, target))
        return self

    def sound(self, time, file, pitch=1.0, pan=0.0, gain=1.0):
        self.sounds.append((time, file, pitch, pan, gain))
        return self


class Node:
    def __init__(self, cls, member_type=TARGET_NONE, member_name="", controller=""):
        self.cls, self.member_type, self.member_name, self.controller = cls, member_type, member_name, controller
        self.props, self.extra, self.children = [], [], []
        self.timelines = {}  # sequence id -> [(name, type, [Keyframe])]

    def prop(self, ptype, name, value, platform=PLATFORM_ALL, extra=False):
        (self.extra if extra else self.props).append((ptype, name, value, platform))
        return self

    def keyframes(self, seq_id, name, ptype, frames):
        self.timelines.setdefault(seq_id, []).append((name, ptype, frames))
        return self

    def child(self, node):
        self.children.append(node)
        return node


class Scene:
    def __init__(self, version=5, js_controlled=False):
        self.version, self.js_controlled = version, js_controlled
        self.sequences, self.auto_play = [], -1
        self.root = None
        self.magic = b"ibcc"
        self._strings, self._index = [], {}
        self.marks = {}

    def string_index(self, s):
        if s not in self._index:
            self._index[s] = len(self._strings)
            self._strings.append(s)
        return self._index[s]

    def sequence(self, name, seq_id, duration, chained=-1):
        seq = Sequence(name, seq_id, duration, chained)
        self.sequences.append(seq)
        return seq

    def to_bytes(self):
        body = Out(self)
        body.mark("sequences")
        body.uint(len(self.sequences))
        for seq in self.sequences:
            body.float(seq.duration)
            body.cached(seq.name)
            body.uint(seq.seq_id)
            body.sint(seq.chained)
            body.uint(len(seq.callbacks))
            for time, name, target in seq.callbacks:
                body.float(time)
                body.cached(name)
                body.uint(target)
            body.uint(len(seq.sounds))
            for time, file, pitch, pan, gain in seq.sounds:
                body.float(time)
                body.cached(file)
                body.float(pitch)
                body.float(pan)
                body.float(gain)
        body.sint(self.auto_play)
        body.mark("nodes")
        self._node(body, self.root)

        head = Out(self)
        head.raw(self.magic)
        head.uint(self.version)
        head.bool(self.js_controlled)
        head.mark("cache")
        head.uint(len(self._strings))
        for s in self._strings:
            head.raw(utf8(s))
        self.marks = {"header": 0, "cache": head.marks["cache"]}
        for k, v in body.marks.items():
            self.marks[k] = len(head.buf) + v
        self.marks["end"] = len(head.buf) + len(body.buf)
        return bytes(head.buf + body.buf)

    def _node(self, out, node):
        depth = len([k for k in out.marks if k.startswith("node")])
        out.mark("node%d" % depth)
        out.cached(node.cls)
        if self.js_controlled:
            out.cached(node.controller)
        out.uint(node.member_type)
        if node.member_type != TARGET_NONE:
            out.cached(node.member_name)
        out.uint(len(node.timelines))
        for seq_id, props in node.timelines.items():
            out.uint(seq_id)
            out.uint(len(props))
            for name, ptype, frames in props:
                out.cached(name)
                out.uint(ptype)
                out.uint(len(frames))
                for kf in frames:
                    out.float(kf.time)
                    out.uint(kf.easing)
                    if kf.easing in EASINGS_WITH_OPTION:
                        out.float(kf.option)
                    keyframe_value(out, ptype, kf.value)
        out.mark("properties%d" % depth)
        out.uint(len(node.props))
        out.uint(len(node.extra))
        for ptype, name, value, platform in node.props + node.extra:
            out.uint(ptype)
            out.cached(name)
            out.byte(platform)
            property_value(out, ptype, value)
        out.mark("children%d" % depth)
        out.uint(len(node.children))
        for child in node.children:
            self._node(out, child)


def keyframe_value(out, ptype, v):
    if isinstance(v, RawBytes):
        out.raw(v.data)
    elif ptype == CHECK:
        out.bool(v)
    elif ptype == BYTE:
        out.byte(v)
    elif ptype == COLOR3:
        for c in v:
            out.byte(c)
    elif ptype == DEGREES:
        out.float(v)
    elif ptype in (POSITION, SCALE_LOCK, FLOAT_XY):
        out.float(v[0])
        out.float(v[1])
    elif ptype == SPRITE_FRAME:
        out.cached(v[0])
        out.cached(v[1])


def property_value(out, ptype, v):
    if isinstance(v, RawBytes):
        out.raw(v.data)
    elif ptype in (POSITION, SIZE, SCALE_LOCK):
        out.float(v[0])
        out.float(v[1])
        out.uint(v[2])
    elif ptype in (POINT, POINT_LOCK, FLOAT_VAR, FLOAT_XY):
        out.float(v[0])
        out.float(v[1])
    elif ptype in (DEGREES, FLOAT):
        out.float(v)
    elif ptype in (INTEGER, INTEGER_LABELED):
        out.sint(v)
    elif ptype == CHECK:
        out.bool(v)
    elif ptype == BYTE:
        out.byte(v)
    elif ptype == COLOR3:
        for c in v:
            out.byte(c)
    elif ptype == COLOR4F_VAR:
        for f in v:
            out.float(f)
    elif ptype == FLIP:
        out.bool(v[0])
        out.bool(v[1])
    elif ptype == BLENDMODE:
        out.uint(v[0])
        out.uint(v[1])
    elif ptype in (SPRITE_FRAME, ANIMATION):
        out.cached(v[0])
        out.cached(v[1])
    elif ptype in (TEXTURE, FNT_FILE, TEXT, FONT_TTF, CCB_FILE, STRING):
        out.cached(v)
    elif ptype == BLOCK:
        out.cached(v[0])
        out.uint(v[1])
    elif ptype == BLOCK_CCCONTROL:
        out.cached(v[0])
        out.uint(v[1])
        out.uint(v[2])
    elif ptype == FLOAT_SCALE:
        out.float(v[0])
        out.uint(v[1])
    else:
        raise ValueError("no layout for property type %d" % ptype)


# Corruption helpers

def truncated(data, length):
    """The first length bytes."""
    return data[:length]


def with_byte(data, offset, value):
    """The data with one byte replaced."""
    out = bytearray(data)
    out[offset] = value & 0xFF
    return bytes(out)


if __name__ == "__main__":
    # A module: run by itself it answers --help and writes nothing.
    import os
    import sys
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
    from usage import answer_help
    answer_help(__file__)
    print("scenewriter.py is a module, imported by make_fixtures.py; it writes nothing by itself "
          "(--help says what it holds)", file=sys.stderr)
    sys.exit(2)
