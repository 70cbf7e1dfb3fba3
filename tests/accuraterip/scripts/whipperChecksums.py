#!/usr/bin/python3
# whipper's AccurateRip checksums (its C module) of a WAV file:
# "whipperChecksums.py FILE TRACK TRACKS" prints v1 and v2 in hex.
import sys

import accuraterip

v1, v2 = accuraterip.compute(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]))
print('%08x %08x' % (v1, v2))
