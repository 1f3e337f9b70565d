#!/usr/bin/python3
"""Writes the loose pictures that the sprite-sheet fixture packs.

Every picture is split into four coloured quadrants (red top-left, green
top-right, blue bottom-left, yellow bottom-right) so that a picture drawn
turned or mirrored cannot be mistaken for an upright one. Some carry a
transparent margin so that the packer trims them, and some are tall so
that the packer has a reason to store them turned.

Usage: make-sheet-sources.py OUTDIR   (Debian's python3-pil)
"""
import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()
from PIL import Image

RED, GREEN, BLUE, YELLOW = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255)

def quadrants(w, h, margin=(0, 0, 0, 0)):
    """A w x h picture; margin (left, top, right, bottom) stays transparent."""
    l, t, r, b = margin
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    iw, ih = w - l - r, h - t - b
    for y in range(ih):
        for x in range(iw):
            top, left = y < ih // 2, x < iw // 2
            c = RED if top and left else GREEN if top else BLUE if left else YELLOW
            img.putpixel((l + x, t + y), c)
    return img

PICTURES = {
    "plain.png": (32, 32, (0, 0, 0, 0)),
    "wide.png": (48, 16, (0, 0, 0, 0)),
    "tall.png": (12, 60, (0, 0, 0, 0)),
    "tall2.png": (10, 50, (0, 0, 0, 0)),
    "trimmed.png": (40, 40, (6, 3, 10, 9)),
    "trimmed-tall.png": (30, 70, (4, 12, 2, 6)),
}

if __name__ == "__main__":
    out = sys.argv[1]
    for name, (w, h, margin) in PICTURES.items():
        quadrants(w, h, margin).save(f"{out}/{name}")
