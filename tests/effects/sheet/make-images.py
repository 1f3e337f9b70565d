#!/usr/bin/env python3
# Writes the contact sheet's pictures (run in this folder): a card of
# 32-pixel checks shaded from left to right with a bright frame, so that
# bent, moved, mirrored and missing parts show, and a small round dot.
import struct
import zlib


def png(name, width, height, pixel):
    rows = b''
    for y in range(height):
        rows += b'\0' + b''.join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    with open(name, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(rows, 9)))
        f.write(chunk(b'IEND', b''))


def card(x, y):
    if x < 8 or y < 8 or x >= 248 or y >= 248:
        return (255, 255, 255, 255)
    shade = 80 + x * 175 // 255
    if ((x // 32) + (y // 32)) % 2:
        return (shade, 60, 255 - shade, 255)
    return (255, 220 - x // 4, 40, 255)


def dot(x, y):
    inside = (x - 15.5) ** 2 + (y - 15.5) ** 2 <= 15.5 ** 2
    return (255, 255, 255, 255) if inside else (0, 0, 0, 0)


png('card.png', 256, 256, card)
png('dot.png', 32, 32, dot)
