#!/usr/bin/env python3
# Makes the packages' pictures (plain zlib PNG writer, no other tools):
# a night-sky gradient with stars for 4524 and a dawn gradient for 4525.
import random, struct, zlib

def png(path, w, h, pixel):
    rows = b"".join(b"\x00" + bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)

def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))

random.seed(4524)
stars = {(random.randrange(320), random.randrange(300)) for _ in range(90)}
def night(x, y):
    if (x, y) in stars:
        return (235, 235, 255)
    return mix((8, 12, 40), (70, 40, 110), y / 479)
png("4524/bg.qjb", 320, 480, night)
png("4525/bg.qjb", 320, 480, lambda x, y: mix((250, 180, 90), (60, 90, 170), 1 - y / 479))
