#!/usr/bin/env python3
"""Prints the pictures embedded in an audio file as mutagen reads them, as a
JSON list: [{"type": 3, "mime": "image/jpeg", "description": "", "width": 0,
"height": 0, "data": "<base64 of the image bytes>"}] in the file's order.

MP3: the APIC frames of the ID3v2 tag (width and height are 0: APIC has
none). FLAC: the PICTURE metadata blocks. Ogg Vorbis and Opus: the
METADATA_BLOCK_PICTURE comments. Usage: readPictures.py mp3|flac|ogg|opus PATH
"""
import base64
import json
import sys

import mutagen
from mutagen.flac import Picture
from mutagen.id3 import ID3, ID3NoHeaderError


def entry(kind, mime, description, width, height, data):
    return {"type": int(kind), "mime": mime, "description": description, "width": width,
            "height": height, "data": base64.b64encode(data).decode("ascii")}


def id3_pictures(path):
    try:
        tag = ID3(path, load_v1=False)
    except ID3NoHeaderError:
        return []
    return [entry(frame.type, frame.mime, frame.desc, 0, 0, frame.data) for frame in tag.getall("APIC")]


def flac_pictures(path):
    audio = mutagen.File(path)
    return [entry(p.type, p.mime, p.desc, p.width, p.height, p.data) for p in audio.pictures]


def ogg_pictures(path):
    audio = mutagen.File(path)
    if audio is None:
        raise SystemExit("mutagen does not know the format of " + path)
    pictures = []
    for value in (audio.tags or {}).get("metadata_block_picture", []):
        p = Picture(base64.b64decode(value))
        pictures.append(entry(p.type, p.mime, p.desc, p.width, p.height, p.data))
    return pictures


def main():
    kind, path = sys.argv[1], sys.argv[2]
    readers = {"mp3": id3_pictures, "flac": flac_pictures}
    json.dump(readers.get(kind, ogg_pictures)(path), sys.stdout)


if __name__ == "__main__":
    main()
