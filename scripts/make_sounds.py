#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 Lumora developers
# SPDX-License-Identifier: MIT
"""Makes the app's sounds in assets/Sounds/ as 16-bit mono WAV files:

  Click.wav    the short tick of the sound toggle and the panel buttons
  Ambient.wav  the soft main sound, a slow pad that loops without a seam

Only the standard library is used and nothing is random, so running it again gives the same
bytes: python3 scripts/make_sounds.py [assets-folder]
"""

import math
import os
import struct
import sys
import wave


def write_wav(path, rate, samples):
    """samples: floats in [-1, 1]."""
    frames = bytearray()
    for s in samples:
        frames += struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767)))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


def click(rate=44100, seconds=0.05):
    """Two bright partials that die away within a few milliseconds, after a short rise so the
    start does not pop."""
    out = []
    for i in range(int(rate * seconds)):
        t = i / rate
        rise = min(1.0, t / 0.0006)
        body = math.exp(-t / 0.006)
        tail = math.exp(-t / 0.018)
        s = 0.55 * math.sin(2 * math.pi * 1850 * t) * body
        s += 0.25 * math.sin(2 * math.pi * 3300 * t) * body * body
        s += 0.12 * math.sin(2 * math.pi * 620 * t) * tail
        out.append(0.8 * rise * s)
    return out


def ambient(rate=22050, seconds=8):
    """A quiet A-major pad. Every frequency and every swell completes a whole number of cycles in
    the loop's length, so the last sample leads straight back into the first."""
    # (frequency in Hz, level, swell cycles per loop, swell phase)
    voices = [
        (110.0, 0.30, 1, 0.0),
        (110.125, 0.22, 1, 0.5),
        (165.0, 0.16, 2, 0.25),
        (220.0, 0.14, 1, 0.75),
        (277.25, 0.08, 2, 0.0),
        (330.0, 0.06, 3, 0.4),
        (440.0, 0.025, 4, 0.1),
    ]
    total = sum(level for _, level, _, _ in voices)
    length = rate * seconds
    out = []
    for i in range(length):
        t = i / rate
        loop = i / length
        s = 0.0
        for freq, level, swells, phase in voices:
            swell = 0.6 + 0.4 * math.sin(2 * math.pi * (swells * loop + phase))
            s += level * swell * math.sin(2 * math.pi * freq * t)
        out.append(0.35 * s / total)
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    folder = os.path.join(root, "Sounds")
    os.makedirs(folder, exist_ok=True)
    write_wav(os.path.join(folder, "Click.wav"), 44100, click())
    write_wav(os.path.join(folder, "Ambient.wav"), 22050, ambient())


if __name__ == "__main__":
    main()
