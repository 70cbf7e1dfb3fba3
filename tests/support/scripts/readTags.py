#!/usr/bin/env python3
"""Prints the tags of an audio file as mutagen reads them, as one JSON object.

MP3: {"format": "ID3", "version": [2, 4, 0], "fields": {key: [texts]},
      "encodings": {key: encoding}} with mutagen's frame keys ("TIT2",
      "TXXX:MusicBrainz Album Id", "UFID:http://musicbrainz.org",
      "COMM::eng"); the ID3v1 tag at the end is not read.
FLAC, Ogg Vorbis, Opus: {"format": "FLAC" | "OggVorbis" | "OggOpus",
      "fields": {KEY: [values]}} with the Vorbis comment keys in capitals.

Frames or fields that occur twice show as several texts of one key. Frames
without text (APIC pictures) are left out; readPictures.py reads pictures.
"""
import json
import sys

import mutagen
from mutagen.id3 import ID3, ID3NoHeaderError


def id3_tags(path):
    try:
        tag = ID3(path, load_v1=False)
    except ID3NoHeaderError:
        return {"format": "ID3", "version": None, "fields": {}, "encodings": {}}
    fields = {}
    encodings = {}
    for key, frame in tag.items():
        if key.startswith("UFID:"):
            fields[key] = [frame.data.decode("utf-8")]
            continue
        if not hasattr(frame, "text"):
            continue  # pictures and other binary frames: readPictures.py
        fields[key] = [str(text) for text in frame.text]
        encodings[key] = int(frame.encoding)
    return {"format": "ID3", "version": list(tag.version), "fields": fields, "encodings": encodings}


def vorbis_tags(path):
    audio = mutagen.File(path)
    if audio is None:
        raise SystemExit("mutagen does not know the format of " + path)
    fields = {}
    for key, value in (audio.tags or []):
        fields.setdefault(key.upper(), []).append(value)
    return {"format": type(audio).__name__, "fields": fields}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    result = id3_tags(path) if kind == "mp3" else vorbis_tags(path)
    json.dump(result, sys.stdout)


if __name__ == "__main__":
    main()
