#!/usr/bin/python3
# Makes the application bundle's images (drawn here, at twice the point
# size, "name@2x.png"): the drawer button "more", the thumbnail
# placeholder "vbg", the download badges "downloaded" and "downloading",
# the settings button "setting" and the about page's "logo"; the detail
# page's placeholders "prebg" and "prebg-568h", share buttons "QQWhite",
# "WXWhite" and "SinaWhite", lock-screen and home-screen mock-ups
# ("lockscreen@2x.png", "mainpage@2x.png" and their "-568h" forms); the
# guide's six pictures per language and screen ("guidecn0-568@2x.jpg" …);
# the feedback page's avatars "feedback_official_icon" and
# "feedback_user_icon".
# Run from anywhere: /usr/bin/python3 tools/resources/make-app-resources.py
# [OUTDIR] (TalvoPapers-iPhone/Resources by default); the application's
# tests rerun it and compare.
import os
import sys

# --help answers before anything is read or written.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from usage import answer_help  # noqa: E402

answer_help()
from PIL import Image, ImageDraw, ImageFilter, ImageFont

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "TalvoPapers-iPhone", "Resources")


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


def font(size):
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def prebg(name, h):
    # The detail page's placeholder: a screen of soft grey with the
    # picture glyph in the middle.
    w = 640
    img = Image.new("RGBA", (w, h), (222, 222, 228, 255))
    d = ImageDraw.Draw(img)
    cx, cy = w // 2, h // 2
    d.rounded_rectangle((cx - 80, cy - 60, cx + 80, cy + 60), radius=12, outline=(170, 170, 180, 255), width=8)
    d.polygon([(cx - 64, cy + 44), (cx - 16, cy - 12), (cx + 16, cy + 20), (cx + 36, cy), (cx + 64, cy + 44)],
              fill=(170, 170, 180, 255))
    save(img, name)


def share_button(name, color, letter):
    img = Image.new("RGBA", (80, 80), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((2, 2, 77, 77), outline=(255, 255, 255, 255), width=5)
    d.ellipse((14, 14, 65, 65), fill=color)
    f = font(30)
    box = d.textbbox((0, 0), letter, font=f)
    d.text((40 - (box[2] - box[0]) / 2 - box[0], 40 - (box[3] - box[1]) / 2 - box[1]), letter,
           fill=(255, 255, 255, 255), font=f)
    save(img, name)


def lockscreen(name, h):
    # Transparent where the wallpaper shows: the clock, the date and the
    # slider of a lock screen.
    w = 640
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, w, 40), fill=(0, 0, 0, 60))
    big, small = font(150), font(34)
    # The clock and the date stand on a soft dark shadow, so that they
    # read over a pale sky or a pale sun as well as over a dark picture.
    shadow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    s = ImageDraw.Draw(shadow)
    placed = []
    for text, f, y in (("9:41", big, 110), ("Monday, 2 June", small, 290)):
        box = d.textbbox((0, 0), text, font=f)
        at = ((w - (box[2] - box[0])) / 2 - box[0], y)
        placed.append((text, f, at))
        s.text((at[0], at[1] + 2), text, fill=(0, 0, 0, 150), font=f, stroke_width=5, stroke_fill=(0, 0, 0, 150))
    img.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(6)))
    d = ImageDraw.Draw(img)
    for text, f, at in placed:
        d.text(at, text, fill=(255, 255, 255, 255), font=f, stroke_width=1, stroke_fill=(40, 40, 40, 120))
    d.rectangle((0, h - 200, w, h), fill=(0, 0, 0, 70))
    text = "slide to unlock"
    box = d.textbbox((0, 0), text, font=small)
    d.text(((w - (box[2] - box[0])) / 2 - box[0], h - 120), text, fill=(255, 255, 255, 230), font=small)
    img.save(os.path.join(HERE, name + "@2x.png"), optimize=True)


def mainpage(name, h):
    # Icons in four columns and a dock, over a transparent screen.
    w = 640
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    colors = [(255, 94, 58), (76, 217, 100), (0, 122, 255), (255, 204, 0), (88, 86, 214), (255, 45, 85),
              (90, 200, 250), (142, 142, 147)]
    rows = 5 if h > 1000 else 4
    for r in range(rows):
        for c in range(4):
            x, y = 36 + c * 152, 70 + r * 176
            d.rounded_rectangle((x, y, x + 120, y + 120), radius=26, fill=colors[(r * 4 + c) % len(colors)])
            d.rounded_rectangle((x + 20, y + 140, x + 100, y + 150), radius=4, fill=(255, 255, 255, 200))
    d.rectangle((0, h - 190, w, h), fill=(255, 255, 255, 90))
    for c in range(4):
        x = 36 + c * 152
        d.rounded_rectangle((x, h - 160, x + 120, h - 40), radius=26, fill=colors[(c + 3) % len(colors)])
    img.save(os.path.join(HERE, name + "@2x.png"), optimize=True)


def guide(prefix, h, lang):
    # Six instruction pages: a numbered card with a short line each.
    w = 640
    texts = {
        "en": ["Swipe through the wallpapers", "Preview a live wallpaper", "Set it with one tap",
               "Open Settings", "Choose TalvoPapers", "Enjoy your wallpaper"],
        "cn": ["Swipe through the wallpapers", "Preview a live wallpaper", "Set it with one tap",
               "Open Settings", "Choose TalvoPapers", "Enjoy your wallpaper"],
    }[lang]
    hues = [(0, 150, 220), (40, 170, 120), (230, 120, 40), (130, 90, 200), (210, 60, 90), (60, 60, 70)]
    for i in range(6):
        img = Image.new("RGB", (w, h), hues[i])
        d = ImageDraw.Draw(img)
        d.rounded_rectangle((80, h // 2 - 260, w - 80, h // 2 + 160), radius=40, fill=(255, 255, 255))
        f = font(200)
        num = str(i + 1)
        box = d.textbbox((0, 0), num, font=f)
        d.text(((w - (box[2] - box[0])) / 2 - box[0], h // 2 - 220), num, fill=hues[i], font=f)
        # The caption fits the card with a margin: the longest ones get a
        # smaller size rather than run over its edges.
        size = 32
        while True:
            f = font(size)
            box = d.textbbox((0, 0), texts[i], font=f)
            if box[2] - box[0] <= w - 2 * 80 - 2 * 28 or size <= 16:
                break
            size -= 1
        d.text(((w - (box[2] - box[0])) / 2 - box[0], h // 2 + 60), texts[i], fill=(40, 40, 40), font=f)
        img.save(os.path.join(HERE, "%s%d%s@2x.jpg" % (prefix, i, "-568" if h > 1000 else "")), quality=70)


def avatar(name, color, glyph):
    img = Image.new("RGBA", (80, 80), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rectangle((0, 0, 79, 79), fill=color)
    if glyph == "person":
        d.ellipse((26, 12, 54, 40), fill=(255, 255, 255, 255))
        d.pieslice((12, 44, 68, 100), 180, 360, fill=(255, 255, 255, 255))
    else:
        f = font(44)
        box = d.textbbox((0, 0), "T", font=f)
        d.text((40 - (box[2] - box[0]) / 2 - box[0], 40 - (box[3] - box[1]) / 2 - box[1]), "T",
               fill=(255, 255, 255, 255), font=f)
    save(img, name)


more()
vbg()
badge("downloaded", (40, 180, 90, 255), "tick")
badge("downloading", (255, 150, 0, 255), "arrow")
setting()
logo()
prebg("prebg", 960)
prebg("prebg-568h", 1136)
share_button("QQWhite", (18, 150, 219, 255), "Q")
share_button("WXWhite", (26, 173, 25, 255), "W")
share_button("SinaWhite", (230, 22, 45, 255), "S")
lockscreen("lockscreen", 960)
lockscreen("lockscreen-568h", 1136)
mainpage("mainpage", 960)
mainpage("mainpage-568h", 1136)
for lang in ("cn", "en"):
    guide("guide" + lang, 960, lang)
    guide("guide" + lang, 1136, lang)
avatar("feedback_official_icon", (0, 178, 238, 255), "T")
avatar("feedback_user_icon", (160, 160, 168, 255), "person")
