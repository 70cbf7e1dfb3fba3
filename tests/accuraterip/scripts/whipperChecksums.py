#!/usr/bin/python3
# The reference checksums of a WAV file: whipper's AccurateRip v1 and v2 (its
# C module) and zlib's CRC32 of the audio, "whipperChecksums.py FILE TRACK
# TRACKS" printing the three in hex.
import sys
import wave
import zlib

import accuraterip

v1, v2 = accuraterip.compute(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
with wave.open(sys.argv[1], 'rb') as w:
    crc = zlib.crc32(w.readframes(w.getnframes()))
print('%08x %08x %08x' % (v1, v2, crc))
