#!/usr/bin/python3
# whipper's reading of a cue sheet with one file per track, the reference
# the cue sheet tests compare against: "whipperCue.py SHEET" prints a line
# per track, "number start-of-index-1 [index-0-file index-0-offset]" (in
# frames; the start counted over the lengths of the files, which whipper
# measures with soxi), then "leadout FRAMES".
import sys

from whipper.extern.task import task
from whipper.image import image

disc = image.Image(sys.argv[1])
disc.setup(task.SyncRunner(verbose=False))
for parsed, track in zip(disc.cue.table.tracks, disc.table.tracks):
    line = '%d %d' % (track.number, track.getIndex(1).absolute)
    if 0 in parsed.indexes:
        gap = parsed.getIndex(0)
        line += ' %s %d' % (gap.path, gap.relative)
    print(line)
print('leadout %d' % disc.table.leadout)
