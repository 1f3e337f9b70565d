#!/usr/bin/env bash
# Real images from Debian packages (copied as they are installed), WebP and
# TIFF files made from them with cwebp and Pillow, and for each the
# reference pixels: Pillow's decode converted to straight RGBA, written raw
# (<name>.rgba) with a line "<width> <height> <hasAlpha>" in <name>.txt.
set -euo pipefail
cd "$(dirname "$0")"
cp /usr/share/icons/Adwaita/48x48/places/folder-templates.png .        # adwaita-icon-theme, RGBA
cp /usr/share/doc/libvorbis-dev/html/fish_xiph_org.png .             # libvorbis-dev, palette + tRNS
cp /usr/share/doc/libogg-dev/html/white-ogg.png .                    # libogg-dev, RGB
cp /usr/share/doc/nodejs/thin-white-stripe.jpg .                     # nodejs-doc, JPEG
cp /usr/share/tcltk/tk8.6/images/pwrdLogo100.gif .                   # tk8.6, GIF with a transparent index
cp /usr/share/tcltk/tk8.6/images/logo64.gif .                        # tk8.6, GIF without
cwebp -quiet -lossless folder-templates.png -o folder-templates.webp
cwebp -quiet -q 80 white-ogg.png -o white-ogg.webp
convert folder-templates.png folder-templates.bmp                     # ImageMagick: 32-bit with an alpha mask
/usr/bin/python3 - <<'PY'
from PIL import Image
Image.open('folder-templates.png').save('folder-templates.tif')
Image.open('white-ogg.png').convert('RGB').save('white-ogg.tif')
Image.open('white-ogg.png').convert('RGB').save('white-ogg.bmp')      # 24-bit
Image.open('logo64.gif').save('logo64.bmp')                            # 8-bit palette
import os
for name in ['folder-templates.png', 'fish_xiph_org.png', 'white-ogg.png', 'thin-white-stripe.jpg',
             'pwrdLogo100.gif', 'logo64.gif', 'folder-templates.webp', 'white-ogg.webp',
             'folder-templates.tif', 'white-ogg.tif', 'folder-templates.bmp', 'white-ogg.bmp', 'logo64.bmp']:
    im = Image.open(name)
    alpha = im.mode in ('RGBA', 'LA', 'PA') or 'transparency' in im.info
    rgba = im.convert('RGBA')
    open(name + '.rgba', 'wb').write(rgba.tobytes())
    open(name + '.txt', 'w').write('%d %d %d\n' % (rgba.size[0], rgba.size[1], 1 if alpha else 0))
PY
# A gzip file from Debian and what zcat makes of it.
cp /usr/share/doc/libsqlite3-0/changelog.gz sqlite-changelog.gz      # libsqlite3-0
zcat sqlite-changelog.gz > sqlite-changelog.txt
