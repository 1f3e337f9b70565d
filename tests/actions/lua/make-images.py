#!/usr/bin/env python3
# Writes the demo's pictures (run in this folder): a square, an arrow that
# shows which way a node is turned, and the two faces of an image button.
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


def square(x, y):
    return (255, 255, 255, 255)


def arrow(x, y):
    # A shaft from the left and a head pointing right, on a clear ground.
    shaft = 18 <= y < 30 and x < 40
    head = x >= 40 and abs(y - 24) <= (63 - x) * 24 // 24
    return (255, 255, 255, 255) if shaft or head else (0, 0, 0, 0)


def button(face):
    def pixel(x, y):
        border = x < 4 or y < 4 or x >= 156 or y >= 56
        if border:
            return (255, 255, 255, 255)
        return face
    return pixel


png('square.png', 32, 32, square)
png('arrow.png', 64, 48, arrow)
png('button.png', 160, 60, button((40, 90, 200, 255)))
png('button-pressed.png', 160, 60, button((200, 60, 40, 255)))
