#!/usr/bin/python3
# Makes the application bundle's images (drawn here, at twice the point
# size, "name@2x.png"): the drawer button "more", the thumbnail
# placeholder "vbg", the download badges "downloaded" and "downloading",
# the settings button "setting" and the about page's "logo".
# Run from anywhere: /usr/bin/python3 TalvoPapers-iPhone/Resources/make-resources.py
import os
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))


def save(img, name):
    img.save(os.path.join(HERE, name + "@2x.png"), optimize=True)


def more():
    img = Image.new("RGBA", (44, 44), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for y in (12, 21, 30):
        d.rounded_rectangle((8, y, 36, y + 3), radius=1, fill=(0, 122, 255, 255))
    save(img, "more")


def vbg():
    # A portrait frame of soft grey with a picture glyph.
    w, h = 212, 318
    img = Image.new("RGBA", (w, h), (226, 226, 230, 255))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w - 1, h - 1), outline=(205, 205, 210, 255), width=2)
    cx, cy = w // 2, h // 2
    d.rounded_rectangle((cx - 40, cy - 30, cx + 40, cy + 30), radius=6, outline=(180, 180, 188, 255), width=4)
    d.polygon([(cx - 32, cy + 22), (cx - 8, cy - 6), (cx + 8, cy + 10), (cx + 18, cy), (cx + 32, cy + 22)],
              fill=(180, 180, 188, 255))
    d.ellipse((cx + 12, cy - 22, cx + 24, cy - 10), fill=(180, 180, 188, 255))
    save(img, "vbg")


def badge(name, color, glyph):
    img = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((1, 1, 38, 38), fill=color, outline=(255, 255, 255, 255), width=3)
    if glyph == "tick":
        d.line([(11, 21), (17, 27), (29, 13)], fill=(255, 255, 255, 255), width=4)
    else:
        d.line([(20, 9), (20, 27)], fill=(255, 255, 255, 255), width=4)
        d.polygon([(12, 20), (28, 20), (20, 30)], fill=(255, 255, 255, 255))
    save(img, name)


def setting():
    img = Image.new("RGBA", (88, 88), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    c = 44
    import math
    for i in range(8):
        a = i * math.pi / 4
        x, y = c + math.cos(a) * 30, c + math.sin(a) * 30
        d.ellipse((x - 8, y - 8, x + 8, y + 8), fill=(255, 255, 255, 255))
    d.ellipse((c - 27, c - 27, c + 27, c + 27), fill=(255, 255, 255, 255))
    d.ellipse((c - 11, c - 11, c + 11, c + 11), fill=(0, 178, 238, 255))
    save(img, "setting")


def logo():
    w, h = 152, 200
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((6, 6, w - 6, h - 6), radius=28, fill=(0, 178, 238, 255))
    d.rounded_rectangle((26, 30, w - 26, h - 50), radius=10, fill=(255, 250, 250, 255))
    d.ellipse((w // 2 - 22, 60, w // 2 + 22, 104), fill=(255, 190, 60, 255))
    d.polygon([(34, h - 58), (70, 100), (96, 128), (118, h - 58)], fill=(60, 140, 90, 255))
    d.ellipse((w // 2 - 8, h - 40, w // 2 + 8, h - 24), fill=(255, 255, 255, 255))
    save(img, "logo")


more()
vbg()
badge("downloaded", (40, 180, 90, 255), "tick")
badge("downloading", (255, 150, 0, 255), "arrow")
setting()
logo()
