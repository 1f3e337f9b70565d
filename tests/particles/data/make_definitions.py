#!/usr/bin/python3
# Writes the particle definition fixtures of tests/particles (run once from
# this folder; the output is committed):
#   cd tests/particles/data && /usr/bin/python3 make_definitions.py
# Needs Debian's python3 with plistlib and python3-pil.
import base64
import gzip
import io
import os
import plistlib
import zlib

from PIL import Image


def dot(colour, size=16):
    """A square image of one colour, opaque, as PNG bytes."""
    im = Image.new('RGBA', (size, size), colour)
    out = io.BytesIO()
    im.save(out, 'PNG')
    return out.getvalue()


def base(**extra):
    """A deterministic gravity emitter: no variances, one colour."""
    d = {
        'maxParticles': 4, 'angle': 0.0, 'angleVariance': 0.0, 'duration': -1.0,
        'blendFuncSource': 770, 'blendFuncDestination': 771,
        'startColorRed': 1.0, 'startColorGreen': 1.0, 'startColorBlue': 1.0, 'startColorAlpha': 1.0,
        'startColorVarianceRed': 0.0, 'startColorVarianceGreen': 0.0,
        'startColorVarianceBlue': 0.0, 'startColorVarianceAlpha': 0.0,
        'finishColorRed': 1.0, 'finishColorGreen': 1.0, 'finishColorBlue': 1.0, 'finishColorAlpha': 1.0,
        'finishColorVarianceRed': 0.0, 'finishColorVarianceGreen': 0.0,
        'finishColorVarianceBlue': 0.0, 'finishColorVarianceAlpha': 0.0,
        'startParticleSize': 20.0, 'startParticleSizeVariance': 0.0,
        'finishParticleSize': -1.0, 'finishParticleSizeVariance': 0.0,
        'sourcePositionx': 32.0, 'sourcePositiony': 32.0,
        'sourcePositionVariancex': 0.0, 'sourcePositionVariancey': 0.0,
        'rotationStart': 0.0, 'rotationStartVariance': 0.0, 'rotationEnd': 0.0, 'rotationEndVariance': 0.0,
        'emitterType': 0,
        'gravityx': 0.0, 'gravityy': 0.0, 'speed': 0.0, 'speedVariance': 0.0,
        'radialAcceleration': 0.0, 'radialAccelVariance': 0.0,
        'tangentialAcceleration': 0.0, 'tangentialAccelVariance': 0.0, 'rotationIsDir': False,
        'particleLifespan': 2.0, 'particleLifespanVariance': 0.0,
        'textureFileName': 'dot.png',
    }
    d.update(extra)
    return {k: v for k, v in d.items() if v is not None}


def write(name, d, fmt=plistlib.FMT_XML):
    with open(name, 'wb') as f:
        plistlib.dump(d, f, fmt=fmt)


def embed(data, wrap):
    return base64.b64encode(wrap(data)).decode('ascii')


def gzipped(data):
    """gzip without a time stamp, so that the files come out the same."""
    return gzip.compress(data, mtime=0)


os.makedirs('particles/other', exist_ok=True)
os.makedirs('images', exist_ok=True)
red = dot((255, 0, 0, 255))
green = dot((0, 255, 0, 255))
blue = dot((0, 0, 255, 255))
open('particles/dot.png', 'wb').write(red)
open('particles/other/dot.png', 'wb').write(green)
open('particles/disguised.qjp', 'wb').write(red)
open('images/dot.png', 'wb').write(green)
open('dot.png', 'wb').write(blue)

write('particles/gravity-xml.plist', base(speed=10.0, gravityy=-5.0, rotationIsDir=True))
write('particles/gravity-binary.plist', base(speed=10.0, maxParticles=500.7), plistlib.FMT_BINARY)
write('particles/radius-xml.plist',
      base(emitterType=1, maxRadius=20.0, maxRadiusVariance=0.0, minRadius=-1.0,
           rotatePerSecond=90.0, rotatePerSecondVariance=0.0, minRadiusVariance=7.0))
write('particles/radius-binary.plist',
      base(emitterType=1, maxRadius=20.0, minRadius=5.0, rotatePerSecond=45.0,
           textureFileName=None, textureImageData=embed(green, gzipped)), plistlib.FMT_BINARY)
write('particles/embedded-zlib.plist',
      base(textureFileName='zlib-dot.png', textureImageData=embed(blue, zlib.compress)))
write('particles/missing-keys.plist', {'maxParticles': 8, 'textureFileName': 'dot.png'})
write('particles/no-max.plist', base(maxParticles=None))
write('particles/emitter-type-2.plist', base(emitterType=2))
write('particles/bad-base64.plist', base(textureFileName=None, textureImageData='!!!!'))
write('particles/not-deflate.plist',
      base(textureFileName=None, textureImageData=base64.b64encode(b'plain text, never deflated').decode()))
write('particles/not-image.plist',
      base(textureFileName=None, textureImageData=embed(b'these bytes are no image at all', gzipped)))
write('particles/max-minus-one.plist', base(maxParticles=-1))
write('particles/max-16385.plist', base(maxParticles=16385))
write('particles/max-2e9.plist', base(maxParticles=2e9))
write('particles/max-text.plist', base(maxParticles='many'))
write('particles/max-16384.plist', base(maxParticles=16384))
write('particles/texture-in-other-folder.plist', base(textureFileName='other/dot.png'))
write('particles/texture-own-folder.plist', base(textureFileName='particles/dot.png'))
write('particles/texture-escapes.plist', base(textureFileName='../../../../../../etc/dot.png'))
write('particles/texture-empty-with-data.plist',
      base(textureFileName='', textureImageData=embed(green, gzipped)))
write('particles/texture-empty.plist', base(textureFileName=''))
write('particles/texture-missing.plist', base(textureFileName='nowhere.png'))
write('particles/disguised.plist', base(textureFileName='disguised.qjp'))
write('top-level.plist', base(textureFileName='images/dot.png'))
write('particles/not-a-plist.plist', {})
open('particles/not-a-plist.plist', 'wb').write(b'this is not a property list\n')

# The scene that tests/particles runs with talvo-run: a soft dot, and a
# definition that carries its texture inside (no file name).
os.makedirs('scene', exist_ok=True)
soft = Image.new('RGBA', (32, 32))
for y in range(32):
    for x in range(32):
        d = max(0.0, 1.0 - ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5 / 15.0)
        soft.putpixel((x, y), (255, 255, 255, int(round(d * 255))))
buf = io.BytesIO()
soft.save(buf, 'PNG')
open('scene/dot.png', 'wb').write(buf.getvalue())
write('scene/embedded.plist',
      base(maxParticles=300, emitterType=1, maxRadius=120.0, maxRadiusVariance=10.0, minRadius=0.0,
           rotatePerSecond=90.0, rotatePerSecondVariance=20.0, angleVariance=180.0,
           startParticleSize=24.0, finishParticleSize=8.0, particleLifespan=3.0,
           startColorRed=1.0, startColorGreen=0.6, startColorBlue=0.1,
           finishColorRed=0.2, finishColorGreen=0.1, finishColorBlue=0.8, finishColorAlpha=0.0,
           blendFuncSource=770, blendFuncDestination=1,
           textureFileName='', textureImageData=embed(buf.getvalue(), gzipped)))
