#!/usr/bin/env python3
"""Loopback MusicBrainz web service for the lookup tests.

    mbServer.py SCENARIO LOG.jsonl [CERT.pem KEY.pem]

Listens on 127.0.0.1 on a free port (over TLS with CERT and KEY) and prints
that port on its first line. Every request is appended to LOG as one JSON
line {"line": "GET /ws/2/discid/... HTTP/1.1", "headers": {...}}. It answers
GET <anything>/ws/2/discid/<id>?toc=<first>+<last>+... in the shapes of the
web service, with releases made for the asked disc id and track count; a
request through a proxy (an absolute URL) is answered the same way.

Scenarios, each a list of answers for the requests in order (the last one
repeats):
  one            one release whose first medium holds the disc id
  mbid           one, with real MusicBrainz ids for the release and its group
                 (MBID_RELEASE, MBID_GROUP), as the cover art tests need
  several        three releases: two hold the disc id, one matches by its track count
  multidisc      a release of two CDs and a DVD, the disc being the second CD
  fuzzy          the toc answer: no disc id, two media of the track count
  toc-several    the toc answer with two releases, neither holding the disc id
  genres         one, with genres on the release and on its group
  group-genres   one, with genres only on the release group
  notfound       404
  busy           503 without Retry-After, then one
  busy-retry     503 with Retry-After: 1, then one
  busy-twice     503, 503
  badrequest     400 with the service's error text
  malformed      200 with a body cut off in the middle
  slow           one, after 30 seconds
  unhurried      one, after 0.6 seconds
  huge           200 with a body of 6 MiB (a valid JSON document)
  huge-chunked   the same without a length, in chunks

Each log line also holds "received": the time the request came, in
seconds since the epoch.

The server ends by itself after 60 seconds, so a test that dies leaves
nothing behind.
"""

import http.server
import json
import ssl
import sys
import threading
import time
import urllib.parse

LIFETIME = 60
lock = threading.Lock()
answered = 0


def credit(*parts):
    """parts: name, joinphrase, name, joinphrase, ..."""
    names = parts[0::2]
    joins = list(parts[1::2]) + [""] * len(names)
    return [{"name": n, "joinphrase": j,
             "artist": {"id": "artist-" + n.lower(), "name": n, "sort-name": n}}
            for n, j in zip(names, joins)]


def medium(position, fmt, titles, disc_ids=(), lengths=None, album_credit=None, own=None):
    own = own or {}
    tracks = []
    for i, title in enumerate(titles):
        track_credit = own.get(i, album_credit)
        tracks.append({
            "id": "track-%d-%d" % (position, i + 1), "position": i + 1, "number": str(i + 1),
            "title": title, "length": lengths[i] if lengths else None,
            "artist-credit": track_credit,
            "recording": {"id": "recording-%d-%d" % (position, i + 1), "title": title,
                          "artist-credit": track_credit}})
    return {"position": position, "format": fmt, "title": "", "track-count": len(titles),
            "track-offset": 0, "discs": [{"id": d, "sectors": 0, "offset-count": len(titles), "offsets": []}
                                         for d in disc_ids],
            "tracks": tracks}


MBID_RELEASE = "76df3287-6cda-33eb-8e9a-044b5e15ffdd"
MBID_GROUP = "1b022e01-4da6-387b-8658-8678046e4cef"


def release(rid, title, album_credit, date, country, media, genres=None, group_genres=None, group_id=None):
    body = {"id": rid, "title": title, "status": "Official", "date": date, "country": country,
            "release-group": {"id": group_id or "group-" + rid, "title": title, "primary-type": "Album"},
            "artist-credit": album_credit, "media": media, "quality": "normal"}
    if genres is not None:
        body["genres"] = [{"id": "genre-" + name, "name": name, "count": count, "disambiguation": ""}
                          for name, count in genres]
    if group_genres is not None:
        body["release-group"]["genres"] = [{"id": "genre-" + name, "name": name, "count": count}
                                           for name, count in group_genres]
    return body


def titles(prefix, count):
    return ["%s %d" % (prefix, i + 1) for i in range(count)]


def body_of(kind, disc_id, count):
    duo = credit("Anna", " & ", "Ben")
    if kind in ("one", "genres", "group-genres"):
        genres = {"genres": [("ambient", 1), ("Electronic", 4), ("house", 4)], "group-genres": []}.get(kind)
        group_genres = {"genres": [("pop", 9)], "group-genres": [("folk", 1), ("rock", 3)]}.get(kind)
        releases = [release("release-one", "Drei Töne", duo, "2004-03-15", "DE",
                            [medium(1, "CD", ["Früh", "Mittag", "Nacht"][:count] + titles("Extra", count - 3),
                                    [disc_id], album_credit=duo, own={1: credit("Cleo")})],
                            genres, group_genres)]
    elif kind == "mbid":
        releases = [release(MBID_RELEASE, "Drei Töne", duo, "2004-03-15", "DE",
                            [medium(1, "CD", ["Früh", "Mittag", "Nacht"][:count] + titles("Extra", count - 3),
                                    [disc_id], album_credit=duo)], group_id=MBID_GROUP)]
    elif kind == "long":
        # A title longer than the list's fields hold, in Japanese.
        long_title = ("\u5915\u713c\u3051\u306e\u6b4c " * 34)[:200]
        releases = [release("release-long", "Drei T\u00f6ne", duo, "2004", "DE",
                            [medium(1, "CD", [long_title, "Mittag", "Nacht"][:count] + titles("Extra", count - 3),
                                    [disc_id], album_credit=duo, own={1: credit("Cleo")})])]
    elif kind == "several":
        releases = [
            release("release-de", "Drei Töne", duo, "2004", "DE",
                    [medium(1, "CD", titles("Ton", count), [disc_id], album_credit=duo)]),
            release("release-gb", "Three Tones", duo, "2005-06", "GB",
                    [medium(1, "CD", titles("Tone", count), [disc_id], album_credit=duo)]),
            release("release-jp", "Sanshoku", duo, "", None,
                    [medium(1, "CD", titles("Oto", count), [], album_credit=duo)]),
        ]
    elif kind == "multidisc":
        releases = [release("release-box", "Die Kiste", credit("Anna"), "2010-11-01", "XE", [
            medium(1, "CD", titles("Erste", count + 2), ["someOtherDiscId"], album_credit=credit("Anna")),
            medium(2, "CD", titles("Zweite", count), [disc_id], album_credit=credit("Anna")),
            medium(3, "DVD-Video", titles("Film", 1), [], album_credit=credit("Anna"))])]
    elif kind == "fuzzy":
        return json.dumps({"release-count": 1, "release-offset": 0, "releases": [
            release("release-near", "Beinahe", duo, "1999", "AT", [
                medium(1, "CD", titles("Lang", count), [], [600000] * count, album_credit=duo),
                medium(2, "CD", titles("Kurz", count), [], [2000] * count, album_credit=duo)])]})
    elif kind == "toc-several":
        return json.dumps({"release-count": 2, "release-offset": 0, "releases": [
            release("release-near", "Beinahe", duo, "1999", "AT",
                    [medium(1, "CD", titles("Lang", count), [], [600000] * count, album_credit=duo)]),
            release("release-far", "Weit weg", credit("Cleo"), "2001-02-03", "CH",
                    [medium(1, "CD", titles("Fern", count), [], [2000] * count, album_credit=credit("Cleo"))])]})
    else:
        raise ValueError(kind)
    return json.dumps({"id": disc_id, "sectors": 0, "offset-count": count, "offsets": [],
                       "releases": releases})


NOT_FOUND = (404, {}, json.dumps({"error": "Not Found", "help": "For usage, please see the docs."}))
SCENARIOS = {
    "one": [(200, {}, "one")],
    "mbid": [(200, {}, "mbid")],
    "long": [(200, {}, "long")],
    "several": [(200, {}, "several")],
    "multidisc": [(200, {}, "multidisc")],
    "fuzzy": [(200, {}, "fuzzy")],
    "toc-several": [(200, {}, "toc-several")],
    "genres": [(200, {}, "genres")],
    "group-genres": [(200, {}, "group-genres")],
    "notfound": [NOT_FOUND],
    "busy": [(503, {}, json.dumps({"error": "Your requests are exceeding the allowable rate limit."})),
             (200, {}, "one")],
    "busy-retry": [(503, {"Retry-After": "1"}, ""), (200, {}, "one")],
    "busy-twice": [(503, {}, ""), (503, {}, "")],
    "badrequest": [(400, {}, json.dumps({"error": "Invalid toc."}))],
    "malformed": [(200, {}, '{"releases": [{"id": "release-cut", "title": "Ha')],
    "slow": [(200, {"delay": 30}, "one")],
    "unhurried": [(200, {"delay": 0.6}, "one")],
    "huge": [(200, {}, "huge")],
    "huge-chunked": [(200, {"chunked": True}, "huge")],
}
HUGE_BYTES = 6 << 20


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        global answered
        with lock:
            index = answered
            answered += 1
            with open(self.server.log_path, "a", encoding="utf-8") as out:
                out.write(json.dumps({"line": self.requestline, "headers": dict(self.headers.items()),
                                      "received": time.time()}) + "\n")
        steps = SCENARIOS[self.server.scenario]
        status, headers, body = steps[min(index, len(steps) - 1)]
        headers = dict(headers)
        time.sleep(headers.pop("delay", 0))
        if body == "huge":
            self.send_huge(status, headers.pop("chunked", False))
            return
        target = urllib.parse.urlsplit(self.path)
        disc_id = target.path.rsplit("/", 1)[-1]
        toc = urllib.parse.parse_qs(target.query).get("toc", ["1 1"])[0].split()
        count = int(toc[1]) - int(toc[0]) + 1 if len(toc) > 1 else 1
        if body in ("one", "mbid", "long", "several", "multidisc", "fuzzy", "toc-several", "genres", "group-genres"):
            body = body_of(body, disc_id, count)
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def send_huge(self, status, chunked):
        # {"releases": [], "padding": "xxxx...."}, written as it goes.
        head = b'{"releases": [], "padding": "'
        tail = b'"}'
        piece = b"x" * 65536
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(len(head) + HUGE_BYTES + len(tail)))
        self.end_headers()
        try:
            parts = [head] + [piece] * (HUGE_BYTES // len(piece)) + [tail]
            for part in parts:
                if chunked:
                    self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
                else:
                    self.wfile.write(part)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.scenario = sys.argv[1]
    server.log_path = sys.argv[2]
    if len(sys.argv) > 4:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3], sys.argv[4])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Timer(LIFETIME, lambda: server.shutdown()).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
