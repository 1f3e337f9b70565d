#!/usr/bin/env python3
"""Writes the audio tests' WAV fixtures with python3's wave module, and
the crafted ones (3 channels, 24-bit, big-endian, truncated data, a
header claiming 4 GiB) from those by patching bytes."""
import math
import os
import struct
import sys
import wave

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def tone(rate, seconds, freq, amp, silence=0.0):
    n = int(rate * seconds)
    lead = int(rate * silence)
    return [0.0] * lead + [amp * math.sin(2 * math.pi * freq * i / rate) for i in range(n)]


def write(name, samples, rate=44100, channels=1, width=2):
    frames = bytearray()
    for v in samples:
        for _ in range(channels):
            if width == 1:
                frames += struct.pack('<B', max(0, min(255, int(round(128 + v * 127)))))
            elif width == 2:
                frames += struct.pack('<h', int(round(v * 32767)))
            else:
                frames += struct.pack('<i', int(round(v * 8388607)))[:3]
    with wave.open(os.path.join(out, name), 'wb') as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


# Level, pan, pitch and onset: a steady 1 kHz tone at half scale.
write('tone1k_mono16.wav', tone(44100, 0.5, 1000, 0.5))
write('tone1k_stereo16.wav', tone(44100, 0.5, 1000, 0.5), channels=2)
write('tone1k_mono8.wav', tone(22050, 0.5, 1000, 0.5), rate=22050, width=1)
# The same tone after 100 ms of silence: its onset is 4410 frames in.
write('late_tone.wav', tone(44100, 0.3, 1000, 0.5, silence=0.1))
# Music bed for the player: 1 s of 440 Hz.
write('bed440.wav', tone(44100, 1.0, 440, 0.5))
# Refused layouts.
write('three_channels.wav', tone(8000, 0.1, 440, 0.5), rate=8000, channels=3)
write('pcm24.wav', tone(8000, 0.1, 440, 0.5), rate=8000, width=3)

# Big-endian (RIFX) 16-bit: the same header, samples swapped.
with open(os.path.join(out, 'tone1k_mono16.wav'), 'rb') as f:
    data = bytearray(f.read())
data[0:4] = b'RIFX'
pos = 12
while pos + 8 <= len(data):
    cid = bytes(data[pos:pos + 4])
    size = struct.unpack('<I', data[pos + 4:pos + 8])[0]
    data[pos + 4:pos + 8] = struct.pack('>I', size)
    if cid == b'fmt ':
        fmt = struct.unpack('<HHIIHH', data[pos + 8:pos + 24])
        data[pos + 8:pos + 24] = struct.pack('>HHIIHH', *fmt)
    if cid == b'data':
        for i in range(pos + 8, pos + 8 + size - 1, 2):
            data[i], data[i + 1] = data[i + 1], data[i]
    pos += 8 + size + (size & 1)
size = struct.unpack('<I', data[4:8])[0]
data[4:8] = struct.pack('>I', size)
with open(os.path.join(out, 'big_endian.wav'), 'wb') as f:
    f.write(data)

# Truncated: the header promises 0.5 s, the file holds half of it.
with open(os.path.join(out, 'tone1k_mono16.wav'), 'rb') as f:
    whole = f.read()
with open(os.path.join(out, 'truncated.wav'), 'wb') as f:
    f.write(whole[:len(whole) // 2])

# A header claiming 4 GiB of data over a few bytes of samples.
small = bytearray(whole[:44 + 2000])
idx = small.find(b'data')
small[idx + 4:idx + 8] = struct.pack('<I', 0xFFFFFFF0)
small[4:8] = struct.pack('<I', 0xFFFFFFF8)
with open(os.path.join(out, 'claims_4gib.wav'), 'wb') as f:
    f.write(small)
