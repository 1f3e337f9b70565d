#!/usr/bin/env python3
"""Writes the sounds of the audio test package 4526 with python3's wave
module: a soft two-second chord that loops without a seam (bed.qjj, a
WAV file under a disguised name) and a short 880 Hz beep (beep.wav)."""
import math
import os
import struct
import wave

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), '4526')
rate = 22050


def write(name, samples):
    with wave.open(os.path.join(here, name), 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b''.join(struct.pack('<h', int(round(v * 32767))) for v in samples))


# Whole periods of 220, 275 and 330 Hz fit in 2 s: the loop has no seam.
n = 2 * rate
write('bed.qjj', [0.12 * (math.sin(2 * math.pi * 220 * i / rate) + math.sin(2 * math.pi * 275 * i / rate) +
                         math.sin(2 * math.pi * 330 * i / rate)) for i in range(n)])
m = int(0.12 * rate)
write('beep.wav', [0.6 * math.sin(2 * math.pi * 880 * i / rate) * min(1.0, (m - i) / (0.03 * rate), i / (0.005 * rate))
                   for i in range(m)])
