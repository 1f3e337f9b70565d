#!/usr/bin/python3
"""Writes a bitmap font (text description + one page image) from a TrueType
font: every glyph of printable ASCII is drawn white on transparent into a
row-packed page, with its metrics, and every kerning pair that the font's
own kerning gives for those characters.

Usage: make-bmfont.py TTF SIZE OUT_BASENAME
  e.g. make-bmfont.py /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 24 \
       tests/sprites/data/dejavu24
(Debian's python3-pil and fonts-dejavu-core.)
"""
import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()
from PIL import Image, ImageDraw, ImageFont

def main(ttf, size, base):
    font = ImageFont.truetype(ttf, size, layout_engine=ImageFont.Layout.RAQM)
    ascent, descent = font.getmetrics()
    line_height = ascent + descent
    chars = [chr(c) for c in range(32, 127)]
    page_w, pad = 256, 1
    glyphs, x, y, row_h = [], pad, pad, 0
    for ch in chars:
        # Tight box of the inked pixels, found by drawing the glyph with its
        # baseline at (size, 2 * size) on a scratch image.
        scratch = Image.new("L", (4 * size, 4 * size), 0)
        ImageDraw.Draw(scratch).text((size, 2 * size), ch, font=font, fill=255, anchor="ls")
        box = scratch.getbbox()
        if box:
            l, t, r, b = box[0] - size, box[1] - 2 * size, box[2] - size, box[3] - 2 * size
        else:
            l = t = r = b = 0
        w, h = r - l, b - t
        if x + w + pad > page_w:
            x, y, row_h = pad, y + row_h + pad, 0
        glyphs.append((ch, x, y, w, h, l, ascent + t, round(font.getlength(ch))))
        x += w + pad
        row_h = max(row_h, h)
    page_h = 1
    while page_h < y + row_h + pad:
        page_h *= 2
    page = Image.new("RGBA", (page_w, page_h), (255, 255, 255, 0))
    draw = ImageDraw.Draw(page)
    for ch, gx, gy, w, h, xoff, yoff, adv in glyphs:
        if w and h:
            draw.text((gx - xoff, gy - (yoff - ascent)), ch, font=font, fill=(255, 255, 255, 255), anchor="ls")
    kerns = []
    for a in chars[1:]:
        for b in chars[1:]:
            k = round(font.getlength(a + b) - font.getlength(a) - font.getlength(b))
            if k:
                kerns.append((ord(a), ord(b), k))
    name = os.path.basename(base)
    page.save(base + ".png")
    with open(base + ".fnt", "w", newline="\n") as f:
        f.write(f'info face="{font.getname()[0]}" size={size} bold=0 italic=0 charset="" unicode=1 '
                f'stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing={pad},{pad}\n')
        f.write(f"common lineHeight={line_height} base={ascent} scaleW={page_w} scaleH={page_h} pages=1 packed=0\n")
        f.write(f'page id=0 file="{name}.png"\n')
        f.write(f"chars count={len(glyphs)}\n")
        for ch, gx, gy, w, h, xoff, yoff, adv in glyphs:
            f.write(f"char id={ord(ch)} x={gx} y={gy} width={w} height={h} xoffset={xoff} "
                    f"yoffset={yoff} xadvance={adv} page=0 chnl=15\n")
        f.write(f"kernings count={len(kerns)}\n")
        for a, b, k in kerns:
            f.write(f"kerning first={a} second={b} amount={k}\n")

if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3])
