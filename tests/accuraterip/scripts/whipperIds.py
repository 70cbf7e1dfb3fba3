#!/usr/bin/python3
# whipper's own disc ids of a table of contents, the reference the tests
# compare against: "whipperIds.py LEADOUT a:START d:START ..." (frames after
# the lead-in, a for audio, d for data) prints the two AccurateRip ids, the
# CDDB id and the request path.
import sys

from whipper.image import table

leadout = int(sys.argv[1])
t = table.Table()
for number, spec in enumerate(sys.argv[2:], start=1):
    kind, start = spec.split(':')
    track = table.Track(number, audio=(kind == 'a'))
    track.index(1, absolute=int(start))
    t.tracks.append(track)
t.leadout = leadout
id1, id2 = t.accuraterip_ids()
print(id1, id2, t.getCDDBDiscId(), t.accuraterip_path())
