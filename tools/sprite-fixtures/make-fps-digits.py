#!/usr/bin/python3
"""Draws the statistics digits image and writes it as a C++ byte array.

The image is 256 x 32 RGBA: cells 12 pixels wide and 32 high from the
left edge, cell k showing the character whose code is 46 + k, so that
".", "/" and "0" to "9" fill the first twelve cells. Glyphs are white
(the labels tint them), drawn with a Debian font.

Usage: make-fps-digits.py OUT_PNG OUT_CPP
  tools/sprite-fixtures/make-fps-digits.py tools/sprite-fixtures/fps_images.png talvo2d/ccFPSImages.cpp
(Debian's python3-pil and fonts-dejavu-core.)
"""
import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()
import io
from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"

def draw():
    font = ImageFont.truetype(FONT, 20)
    img = Image.new("RGBA", (256, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k, ch in enumerate("./0123456789"):
        # Centre each glyph in its cell on a common baseline.
        d.text((k * 12 + 6, 25), ch, font=font, fill=(255, 255, 255, 255), anchor="ms")
    return img

def main(out_png, out_cpp):
    img = draw()
    buf = io.BytesIO()
    img.save(buf, format="PNG", optimize=True)
    data = buf.getvalue()
    with open(out_png, "wb") as f:
        f.write(data)
    rows = [", ".join(f"0x{b:02x}" for b in data[i:i + 16]) for i in range(0, len(data), 16)]
    with open(out_cpp, "w") as f:
        f.write("// Written by tools/sprite-fixtures/make-fps-digits.py; do not edit.\n")
        f.write("// The digits image of the director's statistics labels (PNG).\n")
        f.write('#include "ccFPSImages.h"\n\n')
        f.write("static const unsigned char cc_fps_images_png[] = {\n")
        f.write(",\n".join("    " + r for r in rows))
        f.write("\n};\n\n")
        f.write("unsigned int cc_fps_images_len(void)\n{\n    return sizeof(cc_fps_images_png);\n}\n\n")
        f.write("void getFPSImageData(unsigned char** datapointer, unsigned int* length)\n{\n")
        f.write("    *datapointer = const_cast<unsigned char*>(cc_fps_images_png);\n")
        f.write("    *length = sizeof(cc_fps_images_png);\n}\n")

if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
