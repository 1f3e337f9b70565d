#!/usr/bin/env python3
# Makes the packages' pictures (plain zlib PNG writer, no other tools):
# a night-sky gradient with stars for 4524 and a dawn gradient for 4525.
import math, random, struct, zlib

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

# The sprites the scripts move: soft round shapes with an alpha channel.
def pngRGBA(path, w, h, pixel):
    rows = b"".join(b"\x00" + bytes(c for x in range(w) for c in pixel(x, y)) for y in range(h))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(data)

def clamp(v):
    return max(0, min(255, int(v)))

def disc(size, rgb, core, glow, glowAlpha, shade=None):
    # A bright core of radius core with a smooth edge, and a halo fading
    # out to radius glow.
    c = (size - 1) / 2
    def pixel(x, y):
        d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
        body = max(0.0, min(1.0, core + 0.5 - d))
        halo = glowAlpha * max(0.0, 1 - d / glow) ** 2
        r, g, b = rgb
        if shade:
            k = shade(x - c, y - c)
            r, g, b = r * k, g * k, b * k
        return (clamp(r), clamp(g), clamp(b), clamp(255 * body + (1 - body) * halo))
    return pixel

def craters(dx, dy):
    # A few darker seas on the moon, with soft rims.
    k = 1.0
    for (cx, cy, r) in ((-17, -11, 13), (15, 8, 9), (-4, 22, 8), (19, -20, 6), (-20, 14, 5)):
        d = ((dx - cx) ** 2 + (dy - cy) ** 2) ** 0.5
        k -= 0.13 * max(0.0, min(1.0, (r - d) / 3))
    return k

def sparkle(size):
    c = (size - 1) / 2
    def pixel(x, y):
        dx, dy = abs(x - c), abs(y - c)
        d = (dx * dx + dy * dy) ** 0.5
        a = 255 * max(0, 1 - d / (c + 0.5)) ** 2
        a += 200 * max(0, 1 - dx / 1.2) * max(0, 1 - dy / c) + 200 * max(0, 1 - dy / 1.2) * max(0, 1 - dx / c)
        return (255, 255, 255, clamp(a))
    return pixel

def cloud(w, h):
    # Round puffs on a flat base, all inside the picture, soft at the rim.
    puffs = ((0.26, 0.30, 0.15), (0.45, 0.45, 0.22), (0.66, 0.38, 0.18), (0.80, 0.28, 0.12))
    def pixel(x, y):
        a = 0.0
        for (px, py, r) in puffs:
            rx = r * w
            d = ((x - px * w) ** 2 + (y - (1 - py) * h) ** 2) ** 0.5 / rx
            a = max(a, min(1.0, (1 - d) * 4))
        base = min(1.0, max(0.0, (h * 0.78 - y) / 3))  # flat underside
        return (255, 255, 255, clamp(220 * max(0.0, a) * base))
    return pixel

def hills(w, h, rgb, ridges, seed):
    # Silhouettes of rolling hills: each ridge a sum of slow waves, the
    # nearer (later) ones darker.
    def height(x, i, level, amp):
        f = x / w * 6.283
        return level + amp * (math.sin(f * (1.3 + i) + seed + i) * 0.6 + math.sin(f * (3.1 + i) + 2 * i) * 0.25)
    def pixel(x, y):
        # Coverage of the pixel by each ridge smooths the outlines.
        col, alpha = (0.0, 0.0, 0.0), 0.0
        for i, (level, amp, shade) in enumerate(ridges):
            cover = max(0.0, min(1.0, y + 0.5 - (h - height(x, i, level, amp))))
            if alpha == 0.0:
                col = tuple(c * shade for c in rgb)
            else:
                col = tuple(col[k] + (rgb[k] * shade - col[k]) * cover for k in range(3))
            alpha = max(alpha, cover)
        return (clamp(col[0]), clamp(col[1]), clamp(col[2]), clamp(255 * alpha))
    return pixel

pngRGBA("4524/moon.qjb", 128, 128, disc(128, (250, 246, 222), 40, 63, 110, craters))
pngRGBA("4524/star.qjb", 15, 15, sparkle(15))
pngRGBA("4524/cloud.qjb", 160, 80, cloud(160, 80))
pngRGBA("4524/hills.qjb", 320, 90, hills(320, 90, (26, 24, 58), ((62, 14, 1.0), (40, 10, 0.6)), 1.0))
pngRGBA("4525/sun.qjb", 128, 128, disc(128, (255, 240, 190), 30, 63, 150))
pngRGBA("4525/star.qjb", 15, 15, sparkle(15))
pngRGBA("4525/cloud.qjb", 160, 80, cloud(160, 80))
pngRGBA("4525/hills.qjb", 320, 90, hills(320, 90, (96, 56, 92), ((58, 13, 1.0), (36, 9, 0.62)), 2.5))
