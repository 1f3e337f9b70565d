#!/usr/bin/env python3
"""Writes the scene-file fixtures of the reader's tests into a folder.

    make_fixtures.py OUTDIR

Valid files load into known trees; the files under malformed/ are each
refused by the reader (the tests list what each one breaks).
"""

import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()
import struct
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenewriter import *  # noqa: E402,F403


def png(width, height, rgba):
    """A PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes(rgba) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def click_wav(rate=44100, ms=40):
    """A short square-wave click, 16-bit mono."""
    n = rate * ms // 1000
    samples = b"".join(struct.pack("<h", 20000 if (i // 20) % 2 == 0 else -20000) for i in range(n))
    return (b"RIFF" + struct.pack("<I", 36 + len(samples)) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16)
            + b"data" + struct.pack("<I", len(samples)) + samples)


SHEET = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>frames</key><dict>
<key>red.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{8,8}}</string><key>sourceSize</key><string>{8,8}</string></dict>
<key>blue.png</key><dict><key>frame</key><string>{{8,0},{8,8}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceColorRect</key><string>{{0,0},{8,8}}</string><key>sourceSize</key><string>{8,8}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string>
<key>size</key><string>{16,8}</string></dict>
</dict></plist>
"""


def sheet_png():
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\0" + bytes([255, 0, 0, 255]) * 8 + bytes([0, 0, 255, 255]) * 8 for _ in range(8))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16, 8, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def sized(node, w, h):
    return node.prop(SIZE, "contentSize", (w, h, 0))


def minimal():
    s = Scene()
    s.root = Node("CCNode")
    return s


# One file per property type: the node class that takes the property, the
# property's name and a value.
PROPERTY_CASES = [
    (POSITION, "CCNode", "position", (50, 25, 4)),
    (SIZE, "CCNode", "contentSize", (50, 50, 1)),
    (POINT, "CCNode", "anchorPoint", (0.25, 0.75)),
    (POINT_LOCK, "CCNode", "lockedPoint", (1, 2)),
    (SCALE_LOCK, "CCNode", "scale", (2, 3, 1)),
    (DEGREES, "CCNode", "rotation", 350),
    (INTEGER, "CCNode", "tag", -7),
    (FLOAT, "CCNode", "power", 1.25),
    (FLOAT_VAR, "CCParticleSystemQuad", "life", (2, 0.5)),
    (CHECK, "CCNode", "visible", False),
    (SPRITE_FRAME, "CCSprite", "displayFrame", ("sheet.plist", "blue.png")),
    (TEXTURE, "CCParticleSystemQuad", "texture", "dot.png"),
    (BYTE, "CCSprite", "opacity", 200),
    (COLOR3, "CCLayerColor", "color", (10, 20, 30)),
    (COLOR4F_VAR, "CCParticleSystemQuad", "startColor", (1, 0.5, 0.25, 1, 0, 0, 0, 0.5)),
    (FLIP, "CCSprite", "flip", (True, False)),
    (BLENDMODE, "CCSprite", "blendFunc", (1, 771)),
    (FNT_FILE, "CCLabelBMFont", "fntFile", "dejavu24.fnt"),
    (TEXT, "CCLabelTTF", "string", "Hello"),
    (FONT_TTF, "CCLabelTTF", "fontName", "DejaVu Sans"),
    (INTEGER_LABELED, "CCLabelTTF", "horizontalAlignment", 1),
    (BLOCK, "CCMenuItemImage", "block", ("onTap", TARGET_OWNER)),
    (ANIMATION, "CCSprite", "animation", ("anim/walk.plist", "walk")),
    (CCB_FILE, "CCBFile", "ccbFile", "part.ccb"),
    (STRING, "CCNode", "note", "text"),
    (BLOCK_CCCONTROL, "CCNode", "ccControl", ("onPress", TARGET_OWNER, 32)),
    (FLOAT_SCALE, "CCLabelTTF", "fontSize", (12, 1)),
    (FLOAT_XY, "CCNode", "skew", (10, -5)),
]


def property_file(ptype, cls, name, value):
    s = Scene()
    root = s.root = sized(Node("CCNode"), 101, 33)
    child = root.child(Node(cls))
    if cls == "CCMenuItemImage":
        child.prop(SPRITE_FRAME, "normalSpriteFrame", ("", "dot.png"))
    child.prop(ptype, name, value)
    return s


def part():
    """A nested file whose root declares "position" overridable."""
    s = Scene()
    s.sequence("spin", 0, 1.0)
    s.auto_play = 0
    root = s.root = Node("CCLayerColor")
    root.prop(SIZE, "contentSize", (40, 20, 0)).prop(COLOR3, "color", (0, 255, 0)).prop(BYTE, "opacity", 255)
    root.prop(POINT, "anchorPoint", (0, 0), extra=True)
    root.keyframes(0, "rotation", DEGREES, [Keyframe(0, 0), Keyframe(1, 90)])
    root.prop(DEGREES, "rotation", 0)
    root.child(Node("CCSprite")).prop(SPRITE_FRAME, "displayFrame", ("", "dot.png"))
    return s


def nested():
    s = Scene()
    root = s.root = sized(Node("CCLayer"), 200, 100)
    f = root.child(Node("CCBFile"))
    f.prop(POSITION, "position", (5, 6, 0)).prop(INTEGER, "tag", 9).prop(CCB_FILE, "ccbFile", "part.ccb")
    # Extras: the nested file declared only "anchorPoint" as overridable.
    f.prop(BYTE, "opacity", 10, extra=True)
    f.prop(POINT, "anchorPoint", (0.25, 0.75), extra=True)
    return s


def easings():
    s = Scene()
    s.sequence("fade", 0, 2.0)
    s.auto_play = 0
    root = s.root = sized(Node("CCNode"), 100, 100)
    for easing in range(14):
        child = root.child(Node("CCLayerColor")).prop(INTEGER, "tag", easing)
        child.prop(BYTE, "opacity", 0)
        child.keyframes(0, "opacity", BYTE, [Keyframe(0, 0, easing), Keyframe(2, 255)])
    return s


def channels(js=False):
    s = Scene(js_controlled=js)
    seq = s.sequence("intro", 0, 1.0)
    seq.callback(0.5, "onHalf", TARGET_DOCUMENT_ROOT).callback(0.5, "onHalfOwner", TARGET_OWNER)
    seq.sound(0.25, "click.wav", 1.0, 0.0, 1.0)
    s.auto_play = 0
    s.root = sized(Node("CCLayer"), 10, 10)
    return s


def loaders():
    """One node of each class loader, with a property of its own class."""
    s = Scene()
    root = s.root = sized(Node("CCLayer"), 320, 480)
    root.prop(CHECK, "isTouchEnabled", True).prop(CHECK, "isKeyboardEnabled", True)
    root.child(Node("CCLayerColor")).prop(COLOR3, "color", (255, 0, 0)).prop(BYTE, "opacity", 128).prop(
        CHECK, "isTouchEnabled", True)
    root.child(Node("CCLayerGradient")).prop(COLOR3, "startColor", (1, 2, 3)).prop(COLOR3, "endColor", (4, 5, 6)).prop(
        BYTE, "startOpacity", 7).prop(BYTE, "endOpacity", 8).prop(POINT, "vector", (0, 1))
    root.child(Node("CCSprite")).prop(SPRITE_FRAME, "displayFrame", ("sheet.plist", "red.png")).prop(
        FLIP, "flip", (False, True)).prop(COLOR3, "color", (9, 9, 9))
    root.child(Node("CCLabelBMFont")).prop(FNT_FILE, "fntFile", "dejavu24.fnt").prop(TEXT, "string", "BM")
    root.child(Node("CCLabelTTF")).prop(FONT_TTF, "fontName", "DejaVu Sans").prop(FLOAT_SCALE, "fontSize", (16, 0)).prop(
        TEXT, "string", "TTF").prop(INTEGER_LABELED, "verticalAlignment", 1).prop(SIZE, "dimensions", (60, 20, 0))
    root.child(Node("CCLabelTTF")).prop(FONT_TTF, "fontName", "DejaVu Sans").prop(TEXT, "string", "bad").prop(
        INTEGER_LABELED, "horizontalAlignment", 7).prop(INTEGER_LABELED, "verticalAlignment", -14)
    menu = root.child(Node("CCMenu"))
    menu.child(Node("CCMenuItemImage")).prop(SPRITE_FRAME, "normalSpriteFrame", ("", "dot.png")).prop(
        SPRITE_FRAME, "selectedSpriteFrame", ("sheet.plist", "missing.png")).prop(CHECK, "isEnabled", False)
    p = root.child(Node("CCParticleSystemQuad"))
    p.prop(INTEGER_LABELED, "emitterMode", 1).prop(FLOAT_VAR, "startRadius", (10, 1)).prop(
        FLOAT_VAR, "speed", (5, 1)).prop(INTEGER, "totalParticles", 50).prop(FLOAT, "emissionRate", 10).prop(
        TEXTURE, "texture", "dot.png").prop(INTEGER, "totalParticles", 1000000)
    f = root.child(Node("CCBFile")).prop(CCB_FILE, "ccbFile", "part")
    f.prop(INTEGER, "tag", 3)
    return s


def controls():
    """A button, a nine-slice sprite and a scroll view whose container is a
    nested file, with the names their loaders take and a few they refuse."""
    s = Scene()
    root = s.root = sized(Node("CCLayer"), 320, 480)
    button = root.child(Node("CCControlButton"))
    for state, title in ((1, "Go"), (2, "Pressed"), (3, "Off")):
        button.prop(STRING, "title|%d" % state, title)
    button.prop(FONT_TTF, "titleTTF|1", "DejaVu Sans").prop(FLOAT_SCALE, "titleTTFSize|1", (14, 0)).prop(
        FONT_TTF, "titleTTF|3", "DejaVu Sans Mono").prop(FLOAT_SCALE, "titleTTFSize|2", (18, 0))
    button.prop(COLOR3, "titleColor|1", (255, 255, 0)).prop(COLOR3, "titleColor|3", (90, 90, 90))
    button.prop(SPRITE_FRAME, "backgroundSpriteFrame|1", ("sheet.plist", "blue.png")).prop(
        SPRITE_FRAME, "backgroundSpriteFrame|2", ("sheet.plist", "missing.png"))
    button.prop(CHECK, "zoomOnTouchDown", False).prop(POINT, "labelAnchorPoint", (0.5, 0.25)).prop(
        SIZE, "preferedSize", (60, 30, 0)).prop(CHECK, "enabled", False).prop(FONT_TTF, "titleTTF|4", "none")
    button.prop(POSITION, "position", (60, 400, 0))
    pressed = root.child(Node("CCControlButton")).prop(STRING, "title|1", "Press").prop(CHECK, "selected", True)
    pressed.prop(BLOCK_CCCONTROL, "ccControl", ("onPress", TARGET_OWNER, 32)).prop(POSITION, "position", (60, 300, 0))
    nine = root.child(Node("CCScale9Sprite"))
    nine.prop(SPRITE_FRAME, "spriteFrame", ("sheet.plist", "red.png")).prop(SIZE, "contentSize", (10, 10, 0)).prop(
        SIZE, "preferedSize", (40, 24, 0)).prop(SIZE, "preferredSize", (99, 99, 0))
    for side in ("Left", "Top", "Right", "Bottom"):
        nine.prop(FLOAT, "inset" + side, 2)
    nine.prop(COLOR3, "color", (200, 100, 50)).prop(BYTE, "opacity", 180).prop(BLENDMODE, "blendFunc", (1, 1))
    nine.prop(POSITION, "position", (160, 400, 0))
    view = root.child(Node("CCScrollView"))
    view.prop(SIZE, "contentSize", (100, 50, 0)).prop(CCB_FILE, "container", "part").prop(
        CHECK, "clipsToBounds", True).prop(CHECK, "bounces", False).prop(FLOAT, "scale", 1.5).prop(
        INTEGER_LABELED, "direction", 1).prop(POSITION, "position", (100, 100, 0))
    # A container file that is not there leaves the view's own container.
    root.child(Node("CCScrollView")).prop(SIZE, "contentSize", (30, 30, 0)).prop(CCB_FILE, "container", "nowhere")
    return s


def owner_members(root, outlet, callback):
    """A sprite that is the owner's outlet and a menu item whose callback
    is the owner's, under root."""
    root.child(Node("CCSprite", TARGET_OWNER, outlet)).prop(SPRITE_FRAME, "displayFrame", ("", "dot.png"))
    menu = root.child(Node("CCMenu"))
    menu.child(Node("CCMenuItemImage")).prop(SPRITE_FRAME, "normalSpriteFrame", ("", "dot.png")).prop(
        BLOCK, "block", (callback, TARGET_OWNER))
    return root


def owner_part():
    """A script-controlled nested file whose outlet and callback are the owner's."""
    s = Scene(js_controlled=True)
    s.root = owner_members(sized(Node("CCNode"), 20, 20), "innerOutlet", "onInner")
    return s


def owner_outer():
    """A script-controlled file with owner outlets and callbacks before and
    after a nested script-controlled file that has its own."""
    s = Scene(js_controlled=True)
    root = s.root = owner_members(sized(Node("CCLayer"), 64, 64), "outerOutlet", "onOuter")
    root.child(Node("CCBFile")).prop(CCB_FILE, "ccbFile", "owner_part")
    root.child(Node("CCLayerColor", TARGET_OWNER, "lastOutlet"))
    return s


def demo(js=False):
    """The demo scene: a layer with sprites, labels, a menu, a button, a
    nine-slice sprite, a scroll view whose container is a nested file, a
    particle system and an auto-play timeline with a callback and a sound.
    Scripts load the script-controlled form and wire its callback
    themselves."""
    s = Scene(js_controlled=js)
    seq = s.sequence("show", 0, 2.0)
    seq.callback(1.0, "onClick", TARGET_DOCUMENT_ROOT)
    seq.sound(1.0, "click.wav")
    s.auto_play = 0
    root = s.root = sized(Node("CCLayerColor"), 128, 128)
    root.prop(COLOR3, "color", (0, 0, 64)).prop(BYTE, "opacity", 255)
    sprite = root.child(Node("CCSprite", TARGET_DOCUMENT_ROOT, "mover"))
    sprite.prop(SPRITE_FRAME, "displayFrame", ("sheet.plist", "red.png")).prop(SCALE_LOCK, "scale", (2, 2, 0))
    sprite.prop(POSITION, "position", (16, 64, 0))
    sprite.keyframes(0, "position", POSITION, [Keyframe(0, (16, 64)), Keyframe(2, (112, 64))])
    root.child(Node("CCLabelTTF")).prop(FONT_TTF, "fontName", "DejaVu Sans").prop(FLOAT_SCALE, "fontSize", (12, 0)).prop(
        TEXT, "string", "demo").prop(POSITION, "position", (64, 112, 0))
    root.child(Node("CCLabelBMFont")).prop(FNT_FILE, "fntFile", "dejavu24.fnt").prop(TEXT, "string", "bm").prop(
        POSITION, "position", (64, 16, 0))
    menu = root.child(Node("CCMenu")).prop(POSITION, "position", (0, 0, 0))
    menu.child(Node("CCMenuItemImage", TARGET_DOCUMENT_ROOT, "button")).prop(
        SPRITE_FRAME, "normalSpriteFrame", ("sheet.plist", "blue.png")).prop(POSITION, "position", (100, 100, 0)).prop(
        BLOCK, "block", ("onTap", TARGET_DOCUMENT_ROOT))
    p = root.child(Node("CCParticleSystemQuad")).prop(TEXTURE, "texture", "dot.png").prop(
        INTEGER, "totalParticles", 20).prop(FLOAT, "emissionRate", 10).prop(FLOAT_VAR, "life", (1, 0)).prop(
        POSITION, "position", (64, 64, 0))
    p.prop(FLOAT, "duration", -1)
    f = root.child(Node("CCBFile")).prop(CCB_FILE, "ccbFile", "part").prop(POSITION, "position", (10, 10, 0))
    root.child(Node("CCControlButton", TARGET_DOCUMENT_ROOT, "push")).prop(STRING, "title|1", "ok").prop(
        FONT_TTF, "titleTTF|1", "DejaVu Sans").prop(FLOAT_SCALE, "titleTTFSize|1", (10, 0)).prop(
        SPRITE_FRAME, "backgroundSpriteFrame|1", ("sheet.plist", "blue.png")).prop(
        SIZE, "preferedSize", (32, 16, 0)).prop(POSITION, "position", (100, 40, 0))
    root.child(Node("CCScale9Sprite")).prop(SPRITE_FRAME, "spriteFrame", ("sheet.plist", "red.png")).prop(
        SIZE, "preferedSize", (24, 12, 0)).prop(POSITION, "position", (28, 100, 0))
    root.child(Node("CCScrollView")).prop(SIZE, "contentSize", (48, 24, 0)).prop(CCB_FILE, "container", "part").prop(
        CHECK, "clipsToBounds", True).prop(POSITION, "position", (70, 60, 0))
    return s


def big(count):
    """A flat file of count labelled nodes with common properties."""
    s = Scene()
    root = s.root = sized(Node("CCLayer"), 320, 480)
    for i in range(count - 1):
        root.child(Node("CCNode")).prop(POSITION, "position", (i % 320, i % 480, 0)).prop(
            INTEGER, "tag", i).prop(SCALE_LOCK, "scale", (1.5, 1.5, 0)).prop(DEGREES, "rotation", i % 360)
    return s


def malformed(out):
    """Each file breaks the reader's input rules in one way."""
    base = channels()
    valid = base.to_bytes()
    marks = base.marks
    files = {}
    for section in ("cache", "sequences", "nodes", "properties1", "children1"):
        files["cut_before_" + section] = truncated(valid, marks[section] - 1 if section != "cache" else marks[section])
        if marks[section] + 1 < len(valid):
            files["cut_inside_" + section] = truncated(valid, marks[section] + 1)
    files["cut_header"] = truncated(valid, 3)

    s = minimal()
    s.root.prop(INTEGER, CacheIndex(99), 1)
    files["cache_index"] = s.to_bytes()

    s = minimal()
    s.root.prop(INTEGER, "tag", RawBytes(b"\x00\x00\x00\x00\x00\x01"))
    files["gamma_over_32_bits"] = s.to_bytes()
    files["gamma_no_one_bit"] = minimal().to_bytes()[:6] + b"\x00\x00"

    s = minimal()
    s.root.prop(28, "mystery", RawBytes(b"\x01\x02"))
    files["type_28"] = s.to_bytes()

    s = minimal()
    s.root.child(Node("CCBFile")).prop(CCB_FILE, "ccbFile", "self_nesting.ccbi")
    files["self_nesting"] = s.to_bytes()

    s = minimal()
    s.root.child(Node("CCUnknownNode"))
    files["missing_loader"] = s.to_bytes()

    s = minimal()
    s.root.child(Node("CCBFile")).prop(CCB_FILE, "ccbFile", "cut_inside_nodes")
    files["nested_malformed"] = s.to_bytes()

    # A label of a bitmap font draws its children from its glyph texture:
    # it takes sprites of that texture only.
    s = minimal()
    label = s.root.child(Node("CCLabelBMFont")).prop(FNT_FILE, "fntFile", "dejavu24.fnt").prop(TEXT, "string", "BM")
    label.child(Node("CCNode"))
    files["batch_child_node"] = s.to_bytes()

    s = minimal()
    label = s.root.child(Node("CCLabelBMFont")).prop(FNT_FILE, "fntFile", "dejavu24.fnt").prop(TEXT, "string", "BM")
    label.child(Node("CCSprite")).prop(SPRITE_FRAME, "displayFrame", ("sheet.plist", "blue.png"))
    files["batch_child_texture"] = s.to_bytes()

    s = minimal()
    node = s.root
    for _ in range(300):
        node = node.child(Node("CCNode"))
    files["deep_nodes"] = s.to_bytes()

    os.makedirs(os.path.join(out, "malformed"), exist_ok=True)
    for name, data in files.items():
        with open(os.path.join(out, "malformed", name + ".ccbi"), "wb") as f:
            f.write(data)
    # Files that other files nest, beside them.
    with open(os.path.join(out, "malformed", "cut_inside_nodes.ccbi"), "wb") as f:
        f.write(files["cut_inside_nodes"])


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

    def write(name, scene):
        with open(os.path.join(out, name), "wb") as f:
            f.write(scene.to_bytes() if isinstance(scene, Scene) else scene)

    write("minimal.ccbi", minimal())
    for ptype, cls, name, value in PROPERTY_CASES:
        write("prop_%02d_%s.ccbi" % (ptype, PROPERTY_TYPE_NAMES[ptype]), property_file(ptype, cls, name, value))
    write("part.ccbi", part())
    write("nested.ccbi", nested())
    write("easings.ccbi", easings())
    write("channels.ccbi", channels())
    write("channels_js.ccbi", channels(js=True))
    write("loaders.ccbi", loaders())
    write("demo.ccbi", demo())
    write("demo_script.ccbi", demo(js=True))
    # Script-controlled files whose root names itself as an outlet or a
    # callback of the document.
    s = Scene(js_controlled=True)
    s.root = sized(Node("CCNode", TARGET_DOCUMENT_ROOT, "self"), 16, 16)
    write("root_outlet_js.ccbi", s)
    s = Scene(js_controlled=True)
    s.root = Node("CCMenuItemImage").prop(SPRITE_FRAME, "normalSpriteFrame", ("sheet.plist", "blue.png")).prop(
        BLOCK, "block", ("onTap", TARGET_DOCUMENT_ROOT))
    write("root_callback_js.ccbi", s)
    write("controls.ccbi", controls())
    write("owner_part.ccbi", owner_part())
    write("owner_outer.ccbi", owner_outer())
    write("big1000.ccbi", big(1000))
    write("dot.png", png(4, 4, (255, 255, 255, 255)))
    write("sheet.png", sheet_png())
    write("sheet.plist", SHEET.encode())
    write("click.wav", click_wav())
    malformed(out)


if __name__ == "__main__":
    main()
