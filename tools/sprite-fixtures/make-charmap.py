#!/usr/bin/python3
"""Writes the character-map fixture: a 32 x 24 image of twelve 8 x 8 cells
(four to a row), cell k filled with a colour of its own (charmap_colour),
and a character-map property list beside it that names the image.

Usage: make-charmap.py OUTDIR   (writes OUTDIR/charmap.png, OUTDIR/charmap.plist)
"""
import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()
from PIL import Image

def charmap_colour(k):
    return (20 * k + 15, 255 - 20 * k, (60 * k) % 256, 255)

def main(out):
    img = Image.new("RGBA", (32, 24))
    for k in range(12):
        cx, cy = (k % 4) * 8, (k // 4) * 8
        for y in range(8):
            for x in range(8):
                img.putpixel((cx + x, cy + y), charmap_colour(k))
    img.save(f"{out}/charmap.png")
    with open(f"{out}/charmap.plist", "w") as f:
        f.write("""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>version</key><integer>1</integer>
    <key>textureFilename</key><string>charmap.png</string>
    <key>itemWidth</key><integer>8</integer>
    <key>itemHeight</key><integer>8</integer>
    <key>firstChar</key><integer>46</integer>
</dict>
</plist>
""")

if __name__ == "__main__":
    main(sys.argv[1])
