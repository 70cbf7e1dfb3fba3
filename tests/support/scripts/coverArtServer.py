#!/usr/bin/env python3
"""Loopback stand-in for the Cover Art Archive, for the cover tests.

    coverArtServer.py SCENARIO.json LOG.jsonl

Listens on 127.0.0.1 on a free port and prints that port on its first line.
Every request is appended to LOG as one JSON line {"line": "GET /release/...
HTTP/1.1", "headers": {...}}. SCENARIO is {"routes": {PATH: ANSWER}}; a path
without a route gets the archive's 404. ANSWER is one of:

  {"redirect": FILE, "type": MIME}  307 to /download/<name of FILE>, as the
                                   archive sends its thumbnails to the
                                   Internet Archive; that path serves FILE
  {"file": FILE, "type": MIME}     200 with FILE's bytes
  {"status": 404}                  the archive's "not found" page (any status)
  {"body": TEXT, "type": MIME}     200 with TEXT (a page that is no image)
  {"huge": N, "length": BOOL}      200 image/jpeg: a JPEG start, then N bytes
                                   of zeros, with or without Content-Length
  {"hang": true}                   reads the request, never answers

The server ends by itself after 60 seconds, so a test that dies leaves
nothing behind.
"""

import http.server
import json
import os
import sys
import threading
import time

LIFETIME = 60


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def log_request_line(self):
        with self.server.lock:
            with open(self.server.log, "a") as log:
                log.write(json.dumps({"line": self.requestline, "headers": dict(self.headers)}) + "\n")

    def send_bytes(self, status, mime, data, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", mime)
        self.send_header("Content-Length", str(len(data)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def not_found(self):
        self.send_bytes(404, "text/plain; charset=utf-8", b"No cover art found for this release\n")

    def do_GET(self):
        self.log_request_line()
        path = self.path.split("?", 1)[0]
        routes = self.server.scenario.get("routes", {})
        if path.startswith("/download/"):
            answer = self.server.downloads.get(path)
            if answer is None:
                return self.not_found()
            with open(answer["redirect"], "rb") as f:
                return self.send_bytes(200, answer.get("type", "image/jpeg"), f.read())
        answer = routes.get(path)
        if answer is None:
            return self.not_found()
        if "redirect" in answer:
            target = "/download/" + os.path.basename(answer["redirect"])
            self.server.downloads[target] = answer
            host = "http://127.0.0.1:%d" % self.server.server_address[1]
            return self.send_bytes(307, "text/html; charset=utf-8", b"See: " + (host + target).encode(),
                                   [("Location", host + target)])
        if "file" in answer:
            with open(answer["file"], "rb") as f:
                return self.send_bytes(200, answer.get("type", "image/jpeg"), f.read())
        if "status" in answer:
            return self.send_bytes(answer["status"], "text/plain; charset=utf-8", b"Not here\n")
        if "body" in answer:
            return self.send_bytes(200, answer.get("type", "text/html"), answer["body"].encode())
        if "huge" in answer:
            size = answer["huge"]
            self.send_response(200)
            self.send_header("Content-Type", "image/jpeg")
            if answer.get("length", True):
                self.send_header("Content-Length", str(size + 4))
            else:
                self.send_header("Connection", "close")
                self.close_connection = True
            self.end_headers()
            try:
                self.wfile.write(b"\xff\xd8\xff\xe0")
                chunk = bytes(65536)
                sent = 0
                while sent < size:
                    n = min(len(chunk), size - sent)
                    self.wfile.write(chunk[:n])
                    sent += n
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if answer.get("hang"):
            # Until the client gives up and closes, or the server's time is up.
            self.close_connection = True
            try:
                self.connection.settimeout(LIFETIME)
                self.connection.recv(1)
            except OSError:
                pass
            return
        self.not_found()


def main():
    with open(sys.argv[1]) as f:
        scenario = json.load(f)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.scenario = scenario
    server.log = sys.argv[2]
    server.lock = threading.Lock()
    server.downloads = {}
    print(server.server_address[1], flush=True)
    threading.Thread(target=lambda: (time.sleep(LIFETIME), os._exit(0)), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
