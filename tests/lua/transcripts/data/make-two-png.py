# Writes data/two.png: a 2x1 RGBA image, black then orange, by hand.
import struct, zlib
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
raw = b'\x00' + bytes([0, 0, 0, 255, 255, 128, 0, 255])
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 2, 1, 8, 6, 0, 0, 0)) + \
      chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
open('data/two.png', 'wb').write(png)
