#!/usr/bin/env python3
"""A small CDDB server for the tests, on 127.0.0.1 only (python3, stdlib only).

Speaks the CDDB line protocol (cddbp): the banner, "proto", "cddb hello",
"cddb query" (exact, several exact, inexact with several matches, no match),
"cddb read", "sites" and "quit"; or, with --http, the same commands as
HTTP/1.1 GET requests to /~cddb/cddb.cgi?cmd=...&hello=...&proto=... (also
as the absolute URL a proxy receives), keep-alive.

Command line:
  cddbServer.py [--port N] [--http] [--data DIR] [--sites FILE] [--log FILE]
                [--banner TEXT] [--max-level N] [--lifetime SECONDS]
                [--http-close | --http10] [--silent]
                [--endless-matches | --endless-record | --many-matches N]

  --port N        port to listen on; 0 (the default) takes a free one
  --http          speak HTTP instead of cddbp
  --data DIR      disc records as DIR/<category>/<discid> (xmcd text, UTF-8),
                  added to the built-in ones below
  --sites FILE    the lines the sites command lists (UTF-8), one site a line,
                  "host protocol port path latitude longitude description";
                  below level 3 the protocol and path columns are left out
  --log FILE      appends every command received, one line each ("C: ..."
                  for cddbp, "GET <target>" for HTTP, then "H: <header>")
  --banner TEXT   the greeting line instead of "201 ... ready"
  --max-level N   highest protocol level accepted (default 6); "proto" with
                  a higher level gets "501 Illegal protocol level."
  --lifetime S    exits after S seconds whatever happens (default 120), so a
                  test that dies leaves no server behind
  --http-close    (with --http) says "Connection: close" and closes after
                  each response, as a proxy such as tinyproxy does
  --http10        (with --http) answers HTTP/1.0 without keep-alive and
                  without Content-Length: the body ends where the server
                  closes the connection
  --silent        takes each connection and never says a word
  --endless-matches  "cddb query" answers 211 and then match lines for ever
  --many-matches N   "cddb query" answers 211 and N match lines, then "."
  --endless-record   "cddb read" answers 210 and then TTITLE0 lines for ever

Once listening it prints "PORT <n>" and a line feed on standard output and
flushes. SIGTERM or SIGINT end it at once.

Replies go out in ISO-8859-1 below protocol level 6 (a character outside it
becomes "?") and in UTF-8 at level 6. DYEAR and DGENRE lines of a record are
sent from level 5 on only. Over HTTP the level is the request's "proto="
(1 without it); one above --max-level is answered "501 Illegal CDDB
protocol level.". In a record a line "#CLOSE" is not
sent: the server closes the connection there instead (a server that hangs up
in the middle of a reply).

Query matching: a disc id stored in one category gives 200; in several, 210
and the list; otherwise the records with the same track count whose length
lies within 10 seconds of the query's give 211 and the list; else 202.
"""

import argparse
import os
import signal
import socket
import socketserver
import sys
import threading
import time
import urllib.parse

HOST = "127.0.0.1"

BUILTIN_DISCS = {
    # Tracks at 00:02:00 and 03:10:45, lead-out 06:00:12: id 0c016602,
    # offsets 150 14295, 358 seconds.
    ("rock", "0c016602"): """# xmcd
#
# Track frame offsets:
#	150
#	14295
#
# Disc length: 360 seconds
#
DISCID=0c016602
DTITLE=Some Artist / Caf\u00e9 Title
DYEAR=1999
DGENRE=Rock
TTITLE0=First
TTITLE1=Second # a comment
TTITLE1= Part
EXTD=Recorded live
EXTT0=Opening
PLAYORDER=
""",
    # Stored under one id in two categories, several exact matches: tracks
    # at 00:02:00 and 01:00:00, lead-out 03:02:00.
    ("folk", "0800b402"): """# xmcd
# Track frame offsets:
#	150
#	4500
# Disc length: 180 seconds
DISCID=0800b402
DTITLE=Folk Singer / Songs
TTITLE0=Ballad
TTITLE1=Reel
""",
    ("country", "0800b402"): """# xmcd
# Track frame offsets:
#	150
#	4500
# Disc length: 180 seconds
DISCID=0800b402
DTITLE=Country Singer / Songs
TTITLE0=Road
TTITLE1=River
""",
    # Three-track discs of about 600 seconds: close matches of the disc with
    # tracks at 00:02:00, 03:20:00, 06:40:00 and the lead-out at 10:02:00
    # (08025803), which is not stored.
    ("jazz", "2a025803"): """# xmcd
# Track frame offsets:
#	150
#	15000
#	30000
# Disc length: 600 seconds
DISCID=2a025803
DTITLE=Jazz Band / Near One
TTITLE0=One
TTITLE1=Two
TTITLE2=Three
""",
    ("blues", "2b025a03"): """# xmcd
# Track frame offsets:
#	150
#	15010
#	30020
# Disc length: 602 seconds
DISCID=2b025a03
DTITLE=Blues Band / Near Two
TTITLE0=Uno
TTITLE1=Dos
TTITLE2=Tres
""",
    # A record the server breaks off half-way: one track at 00:02:00,
    # lead-out 03:02:00.
    ("misc", "0200b401"): """# xmcd
# Track frame offsets:
#	150
# Disc length: 180 seconds
DISCID=0200b401
DTITLE=Cut / Off
#CLOSE
TTITLE0=Never sent
""",
}

DEFAULT_SITES = [
    "cddb.example.org cddbp 8880 - N000.00 W000.00 Example cddbp server",
    "cddb.example.org http 80 /~cddb/cddb.cgi N000.00 W000.00 Example HTTP server",
]


class Disc:
    def __init__(self, category, discid, text):
        self.category = category
        self.discid = discid.lower()
        self.text = text
        self.title = ""
        self.offsets = []
        self.length = 0
        in_offsets = False
        for line in text.splitlines():
            if line.startswith("DTITLE=") and not self.title:
                self.title = line[len("DTITLE="):]
            stripped = line.lstrip("#").strip()
            if line.startswith("#") and stripped.startswith("Track frame offsets"):
                in_offsets = True
                continue
            if in_offsets and line.startswith("#") and stripped.isdigit():
                self.offsets.append(int(stripped))
                continue
            in_offsets = False
            if line.startswith("#") and stripped.startswith("Disc length:"):
                words = stripped.split()
                if len(words) >= 3 and words[2].isdigit():
                    self.length = int(words[2])


def load_discs(data_dir):
    discs = [Disc(c, i, t) for (c, i), t in BUILTIN_DISCS.items()]
    if data_dir:
        for category in sorted(os.listdir(data_dir)):
            folder = os.path.join(data_dir, category)
            if not os.path.isdir(folder):
                continue
            for discid in sorted(os.listdir(folder)):
                with open(os.path.join(folder, discid), encoding="utf-8") as f:
                    discs.append(Disc(category, discid, f.read()))
    return discs


class Conversation:
    """The server's side of one client: commands in, reply texts out."""

    def __init__(self, server, http_mode):
        self.server = server
        self.level = 1
        self.shook_hands = False
        self.http_mode = http_mode
        self.closing = False  # set when the reply ends the connection

    def encode(self, text):
        if self.level >= 6:
            return text.encode("utf-8")
        return text.encode("iso-8859-1", errors="replace")

    def reply(self, command):
        """The lines (texts without line ends) answering one command, and
        whether the record was cut (the connection is to be closed after)."""
        words = command.split()
        if not words:
            return ["500 Unrecognized command."], False
        verb = words[0].lower()
        if verb == "quit":
            self.closing = True
            return ["230 %s Closing connection.  Goodbye." % HOST], False
        if verb == "proto":
            return [self.proto(words[1:])], False
        if verb == "sites":
            lines = ["210 OK, site information follows (until terminating `.')"]
            for site in self.server.sites:
                cols = site.split()
                if self.level < 3 and len(cols) >= 4:
                    cols = [cols[0], cols[2]] + cols[4:]
                lines.append(" ".join(cols))
            return lines + ["."], False
        if verb != "cddb" or len(words) < 2:
            return ["500 Unrecognized command."], False
        sub = words[1].lower()
        if sub == "hello":
            if len(words) != 6:
                self.closing = not self.http_mode
                return ["431 Handshake not successful, closing connection."], False
            if self.shook_hands:
                return ["402 Already shook hands."], False
            self.shook_hands = True
            return ["200 Hello and welcome %s@%s running %s %s." % tuple(words[2:6])], False
        if not self.shook_hands:
            return ["409 No handshake."], False
        if sub == "query":
            if self.server.endless_matches or self.server.many_matches:
                return self.match_stream(), False
            return self.query(words[2:]), False
        if sub == "read":
            return self.read(words[2:])
        return ["500 Unrecognized command."], False

    def proto(self, args):
        if not args:
            return "200 CDDB protocol level: current %d, supported %d" % (self.level, self.server.max_level)
        if not args[0].isdigit() or not 1 <= int(args[0]) <= self.server.max_level:
            return "501 Illegal protocol level."
        if int(args[0]) == self.level:
            return "502 Protocol level already %d." % self.level
        self.level = int(args[0])
        return "201 OK, CDDB protocol level now: %d" % self.level

    def query(self, args):
        try:
            discid = args[0].lower()
            count = int(args[1])
            offsets = [int(a) for a in args[2:2 + count]]
            length = int(args[2 + count])
        except (IndexError, ValueError):
            return ["500 Command syntax error."]
        if len(offsets) != count or len(args) != count + 3:
            return ["500 Command syntax error."]
        exact = [d for d in self.server.discs if d.discid == discid.zfill(8)]
        if len(exact) == 1:
            d = exact[0]
            return ["200 %s %s %s" % (d.category, d.discid, d.title)]
        if exact:
            return (["210 Found exact matches, list follows (until terminating `.')"] +
                    ["%s %s %s" % (d.category, d.discid, d.title) for d in exact] + ["."])
        close = [d for d in self.server.discs if len(d.offsets) == count and abs(d.length - length) <= 10]
        if close:
            return (["211 Found inexact matches, list follows (until terminating `.')"] +
                    ["%s %s %s" % (d.category, d.discid, d.title) for d in close] + ["."])
        return ["202 No match for disc ID %s." % discid]

    def match_stream(self):
        """211 and match lines, for ever or --many-matches of them."""
        def lines():
            yield "211 Found inexact matches, list follows (until terminating `.')"
            n = 0
            while self.server.endless_matches or n < self.server.many_matches:
                yield "misc %08x Hostile Server / Match %d" % (n + 1, n)
                n += 1
            yield "."
        return lines()

    def record_stream(self, category, discid):
        def lines():
            yield "210 %s %s CD database entry follows (until terminating `.')" % (category, discid)
            yield "DTITLE=Endless / Record"
            while True:
                yield "TTITLE0=" + "x" * 200
        return lines()

    def read(self, args):
        if len(args) != 2:
            return ["500 Command syntax error."], False
        if self.server.endless_record:
            return self.record_stream(args[0].lower(), args[1].lower().zfill(8)), False
        category, discid = args[0].lower(), args[1].lower().zfill(8)
        for d in self.server.discs:
            if d.category == category and d.discid == discid:
                lines = ["210 %s %s CD database entry follows (until terminating `.')" % (category, discid)]
                for line in d.text.splitlines():
                    if line == "#CLOSE":
                        return lines, True
                    if self.level < 5 and line.upper().startswith(("DYEAR=", "DGENRE=")):
                        continue
                    lines.append(line)
                return lines + ["."], False
        return ["401 %s %s No such CD entry in database." % (category, discid)], False


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def log(self, text):
        if not self.log_path:
            return
        with self.log_lock, open(self.log_path, "a", encoding="utf-8") as f:
            f.write(text + "\n")


def read_line(rfile):
    raw = rfile.readline(65536)
    if not raw:
        return None
    return raw.decode("utf-8", errors="replace").rstrip("\r\n")


class CddbpHandler(socketserver.StreamRequestHandler):
    def handle(self):
        if self.server.silent:
            time.sleep(self.server.lifetime)
            return
        if self.server.endless_greeting:
            # A greeting that never ends: bytes as fast as the client takes
            # them, until it goes away.
            self.wfile.write(b"201 ")
            chunk = b"x" * 65536
            try:
                while True:
                    self.wfile.write(chunk)
                    self.wfile.flush()
            except OSError:
                return
        talk = Conversation(self.server, http_mode=False)
        banner = self.server.banner or "201 %s CDDBP server v1.5.2PL0 ready at %s" % (HOST, time.ctime())
        self.send([banner])
        if not banner.startswith(("200", "201")):
            return
        while not talk.closing:
            command = read_line(self.rfile)
            if command is None:
                return
            self.server.log("C: " + command)
            lines, cut = talk.reply(command)
            self.send(lines, talk)
            if cut:
                return

    def send(self, lines, talk=None):
        if not isinstance(lines, list):
            # A stream without end: sent until the client goes away.
            for line in lines:
                self.wfile.write(talk.encode(line) + b"\r\n")
            self.wfile.flush()
            return
        data = b"".join((talk.encode(l) if talk else l.encode("iso-8859-1", errors="replace")) + b"\r\n"
                        for l in lines)
        self.wfile.write(data)
        self.wfile.flush()


class HttpHandler(socketserver.StreamRequestHandler):
    def handle(self):
        if self.server.silent:
            time.sleep(self.server.lifetime)
            return
        while True:
            request = read_line(self.rfile)
            if not request:
                return
            self.server.log("GET " + " ".join(request.split()[1:2]))
            headers = {}
            while True:
                header = read_line(self.rfile)
                if header is None:
                    return
                if header == "":
                    break
                self.server.log("H: " + header)
                name, _, value = header.partition(":")
                headers[name.strip().lower()] = value.strip()
            parts = request.split()
            if len(parts) != 3 or parts[0] != "GET":
                self.respond(400, "Bad Request", b"")
                return
            target = urllib.parse.urlsplit(parts[1])
            if target.path != "/~cddb/cddb.cgi":
                self.respond(404, "Not Found", b"")
                continue
            query = urllib.parse.parse_qs(target.query, keep_blank_values=True, encoding="iso-8859-1")
            talk = Conversation(self.server, http_mode=True)
            proto = query.get("proto", ["1"])[0]
            hello = query.get("hello", [""])[0].split()
            if len(hello) == 4:
                talk.shook_hands = True
            command = query.get("cmd", [""])[0]
            if not proto.isdigit() or not 1 <= int(proto) <= self.server.max_level:
                lines, cut = ["501 Illegal CDDB protocol level."], False
            else:
                talk.level = int(proto)
                lines, cut = talk.reply(command)
            close = (cut or self.server.http_close or self.server.http10 or
                     headers.get("connection", "").lower() == "close")
            if not isinstance(lines, list):
                self.stream(talk, lines)
                return
            body = b"".join(talk.encode(l) + b"\r\n" for l in lines)
            self.respond(200, "OK", body, close=close)
            if close:
                return

    def stream(self, talk, lines):
        self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n")
        for line in lines:
            self.wfile.write(talk.encode(line) + b"\r\n")

    def respond(self, code, reason, body, close=False):
        if self.server.http10:
            head = "HTTP/1.0 %d %s\r\nContent-Type: text/plain\r\n\r\n" % (code, reason)
        else:
            head = "HTTP/1.1 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n%s\r\n" % (
                code, reason, len(body), "Connection: close\r\n" if close else "")
        self.wfile.write(head.encode("ascii") + body)
        self.wfile.flush()


def main():
    parser = argparse.ArgumentParser(description="CDDB test server on 127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--http", action="store_true")
    parser.add_argument("--data")
    parser.add_argument("--sites")
    parser.add_argument("--log")
    parser.add_argument("--banner")
    parser.add_argument("--max-level", type=int, default=6)
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--http-close", action="store_true")
    parser.add_argument("--http10", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--endless-matches", action="store_true")
    parser.add_argument("--many-matches", type=int, default=0)
    parser.add_argument("--endless-record", action="store_true")
    parser.add_argument("--endless-greeting", action="store_true")
    args = parser.parse_args()

    server = Server((HOST, args.port), HttpHandler if args.http else CddbpHandler)
    server.discs = load_discs(args.data)
    server.sites = DEFAULT_SITES
    if args.sites:
        with open(args.sites, encoding="utf-8") as f:
            server.sites = [l.rstrip("\n") for l in f if l.strip()]
    server.log_path = args.log
    server.log_lock = threading.Lock()
    server.banner = args.banner
    server.max_level = args.max_level
    server.http_close = args.http_close
    server.http10 = args.http10
    server.silent = args.silent
    server.lifetime = args.lifetime
    server.endless_matches = args.endless_matches
    server.many_matches = args.many_matches
    server.endless_record = args.endless_record
    server.endless_greeting = args.endless_greeting

    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    signal.signal(signal.SIGINT, lambda *_: os._exit(0))
    timer = threading.Timer(args.lifetime, lambda: os._exit(0))
    timer.daemon = True
    timer.start()

    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
