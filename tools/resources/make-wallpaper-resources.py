#!/usr/bin/python3
"""Writes the fireworks wallpaper's two images into TalvoWallpaper/Resources:
spark.png, the particle (a small white disc in a faint glow, 32 x 32), and
magic_bg.png, the background (a dusk sky over a dark skyline, 640 x 1136,
the pixel size of the default device's screen).

    /usr/bin/python3 tools/resources/make-wallpaper-resources.py [OUTDIR]
        (TalvoWallpaper/Resources by default; Debian python3-pil); the
        plug-in tests rerun it and compare.
"""
import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()
import math
import random

from PIL import Image

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "TalvoWallpaper", "Resources")


def spark():
    size = 32
    img = Image.new("RGBA", (size, size))
    c = (size - 1) / 2.0
    px = img.load()
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c) / (size / 2.0)
            # A small bright disc in a faint glow. A burst lays hundreds
            # of these over one another additively: a broad glow would
            # merge them into one flat shape until they had spread far.
            t = min(1.0, max(0.0, (d - 0.08) / 0.16))
            disc = 1.0 - t * t * (3.0 - 2.0 * t)
            a = min(1.0, disc + 0.12 * max(0.0, 1.0 - d) ** 3)
            px[x, y] = (255, 255, 255, int(round(a * 255)))
    return img


def background():
    w, h = 640, 1136
    img = Image.new("RGB", (w, h))
    px = img.load()
    top = (8, 10, 38)       # night blue
    mid = (46, 28, 78)      # violet
    low = (150, 70, 60)     # dusk glow near the horizon
    horizon = int(h * 0.82)
    for y in range(h):
        t = y / float(horizon)
        if t < 0.6:
            k = t / 0.6
            col = [int(top[i] + (mid[i] - top[i]) * k) for i in range(3)]
        else:
            k = min(1.0, (t - 0.6) / 0.4)
            col = [int(mid[i] + (low[i] - mid[i]) * k) for i in range(3)]
        for x in range(w):
            px[x, y] = tuple(col)
    rnd = random.Random(7)
    # A few faint stars in the upper sky.
    for _ in range(140):
        x, y = rnd.randrange(w), rnd.randrange(int(h * 0.55))
        v = rnd.randrange(120, 220)
        px[x, y] = (v, v, min(255, v + 20))
    # A dark skyline of blocks along the bottom.
    x = 0
    while x < w:
        bw = rnd.randrange(30, 90)
        bh = rnd.randrange(40, 170)
        for yy in range(h - 120 - bh, h):
            for xx in range(x, min(w, x + bw)):
                px[xx, yy] = (10, 8, 20)
        # Lit windows.
        for wy in range(h - 120 - bh + 10, h - 10, 18):
            for wx in range(x + 6, min(w, x + bw) - 6, 14):
                if rnd.random() < 0.3:
                    for yy in range(wy, wy + 6):
                        for xx in range(wx, wx + 5):
                            px[xx, yy] = (200, 170, 90)
        x += bw + rnd.randrange(0, 12)
    return img


if __name__ == "__main__":
    spark().save(os.path.join(HERE, "spark.png"), optimize=True)
    background().save(os.path.join(HERE, "magic_bg.png"), optimize=True)
