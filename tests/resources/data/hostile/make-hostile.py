#!/usr/bin/env python3
"""Writes the hostile images and property lists the budget tests feed to
the decoders and readers: small files that declare far more than they
hold, or that a careless reader would trust. Standard library only.
(Lists nested 100,000 deep are megabytes of repetition; the tests build
those themselves.)

    python3 make-hostile.py   (in this folder)
"""
import plistlib
import struct
import zlib

HUGE = 65535


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, bit_depth, colour, rows):
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# 65,535 x 65,535 RGBA declared by a header and one empty row: 68 bytes.
write("bomb-65535.png", png(HUGE, HUGE, 8, 6, b""))

# A 2 x 2 picture whose text chunk declares 2^31 - 1 bytes and holds
# five: 46 bytes that would ask the PNG library for two gigabytes.
ihdr = struct.pack(">IIBBBBB", 2, 2, 8, 6, 0, 0, 0)
write("text-2g.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
      struct.pack(">I", 0x7FFFFFFF) + b"tEXtab\x00cd")

# A valid 16,000 x 16,000 picture: one-bit grey rows of zeros.
side = 16000
row = b"\x00" + bytes((side + 7) // 8)
write("valid-16000.png", png(side, side, 1, 0, row * side))

# A JPEG whose frame header declares 65,500 x 65,500 (the most libjpeg
# reads); the tables and scan of a real small picture follow.
with open("../images/thin-white-stripe.jpg", "rb") as f:
    jpeg = bytearray(f.read())
i = 2
while i < len(jpeg):
    marker = jpeg[i + 1]
    length = struct.unpack(">H", jpeg[i + 2:i + 4])[0]
    if marker in (0xC0, 0xC1, 0xC2):
        jpeg[i + 5:i + 9] = struct.pack(">HH", 65500, 65500)
        break
    i += 2 + length
write("bomb-65500.jpg", bytes(jpeg))

# GIF: logical screen and frame of 65,535 x 65,535, a two-colour table
# and an LZW stream that ends at once.
gif = (b"GIF89a" + struct.pack("<HHBBB", HUGE, HUGE, 0x80, 0, 0) + b"\x00\x00\x00\xff\xff\xff" +
       b"," + struct.pack("<HHHHB", 0, 0, HUGE, HUGE, 0) + b"\x02\x02\x4c\x01\x00;")
write("bomb-65535.gif", gif)

# BMP: 32-bit, 65,535 x 65,535, no pixels.
bmp_info = struct.pack("<IiiHHIIiiII", 40, HUGE, HUGE, 1, 32, 0, 0, 2835, 2835, 0, 0)
write("bomb-65535.bmp", b"BM" + struct.pack("<IHHI", 14 + len(bmp_info), 0, 0, 14 + len(bmp_info)) + bmp_info)

# TIFF: one uncompressed RGB strip of 65,535 x 65,535 that is not there.
entries = [
    (256, 4, 1, HUGE),      # width
    (257, 4, 1, HUGE),      # length
    (258, 3, 1, 8),         # bits per sample
    (259, 3, 1, 1),         # no compression
    (262, 3, 1, 2),         # RGB
    (273, 4, 1, 8),         # strip offset
    (277, 3, 1, 3),         # samples per pixel
    (278, 4, 1, HUGE),      # rows per strip
    (279, 4, 1, 3 * HUGE * HUGE & 0xFFFFFFFF),  # strip bytes
]
ifd = struct.pack("<H", len(entries))
for tag, kind, count, value in entries:
    ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
ifd += struct.pack("<I", 0)
write("bomb-65535.tif", b"II*\x00" + struct.pack("<I", 8) + ifd)

# WebP (lossless): 16,384 x 16,384, the largest a lossless header holds.
bits = (16384 - 1) | (16384 - 1) << 14
vp8l = b"\x2f" + struct.pack("<I", bits) + b"\x00" * 4
write("bomb-16384.webp", b"RIFF" + struct.pack("<I", 4 + 8 + len(vp8l)) + b"WEBP" + b"VP8L" +
      struct.pack("<I", len(vp8l)) + vp8l)

# Property lists.
write("nul-string.plist",
      b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>k</key>'
      b'<string><![CDATA[a\x00b]]></string></dict></plist>\n')
write("nul-reference.plist",
      b'<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>k</key>'
      b'<string>a&#0;b</string></dict></plist>\n')


def bplist(objects, top=0):
    """objects: encoded object bodies in which references are 4-byte numbers."""
    out = bytearray(b"bplist00")
    offsets = []
    for body in objects:
        offsets.append(len(out))
        out += body
    table = len(out)
    for o in offsets:
        out += struct.pack(">I", o)
    out += b"\x00" * 6 + bytes([4, 4]) + struct.pack(">QQQ", len(objects), top, table)
    return bytes(out)


def ref(n):
    return struct.pack(">I", n)


# A dictionary whose value is an ASCII string holding a NUL.
write("nul-string.bplist", bplist([b"\xd1" + ref(1) + ref(2), b"\x51k", b"\x53a\x00b"]))
# The same as UTF-16.
write("nul-utf16.bplist", bplist([b"\xd1" + ref(1) + ref(2), b"\x51k", b"\x62\x00a\x00\x00"]))

# An array that holds itself.
write("cycle.bplist", bplist([b"\xa1" + ref(0)]))

# 64 arrays, each holding the next one twice: 2^64 nodes once copied.
levels = 64
write("shared-2e64.bplist", bplist([b"\xa2" + ref(i + 1) + ref(i + 1) for i in range(levels)] + [b"\x51x"]))

# A sound list of each form, to show what passes.
sound = {"name": "TalvoPaperMSG", "userInfo": {"wallpaper-id": "4525", "list": [1, 2.5, True, b"\x00\x01"]}}
write("sound.plist", plistlib.dumps(sound, fmt=plistlib.FMT_XML))
write("sound.bplist", plistlib.dumps(sound, fmt=plistlib.FMT_BINARY))
