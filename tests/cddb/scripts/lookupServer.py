#!/usr/bin/env python3
"""Loopback CDDB server for the lookup tests, speaking the line protocol or
CDDB over HTTP (also as a proxy: absolute request targets are taken).

    lookupServer.py CONFIG.json LOG

Listens on 127.0.0.1 on a free port and prints that port on its first line.
Every command it receives is appended to LOG as one line. CONFIG:

  {"http": false,                  CDDB over HTTP instead of the line protocol
   "banner": "201 ... ready\r\n",  the greeting (line protocol only)
   "query": "200 rock 1 A / B\r\n" the whole answer to "cddb query"
   "queryDelay": 0,                seconds to wait before answering it
   "records": {"rock 1": "210 ...\r\n...\r\n.\r\n"}}  answers to "cddb read"

The server ends by itself after 60 seconds.
"""

import json
import socket
import sys
import threading
import time
import urllib.parse

LIFETIME = 60
lock = threading.Lock()


def answer(config, command):
    words = command.split()
    if not words:
        return "500 Unrecognized command.\r\n"
    if words[0] == "proto":
        return "201 OK, CDDB protocol level now: %s\r\n" % words[1]
    if words[:2] == ["cddb", "hello"]:
        return "200 Hello and welcome.\r\n"
    if words[:2] == ["cddb", "query"]:
        time.sleep(config.get("queryDelay", 0))
        return config.get("query", "202 No match found.\r\n")
    if words[:2] == ["cddb", "read"]:
        return config.get("records", {}).get(" ".join(words[2:4]), "401 Specified CDDB entry not found.\r\n")
    if words[0] == "quit":
        return "230 Closing connection.  Goodbye.\r\n"
    return "500 Unrecognized command.\r\n"


def read_line(conn):
    data = b""
    while not data.endswith(b"\n"):
        byte = conn.recv(1)
        if not byte:
            return None
        data += byte
    return data.decode("latin-1").rstrip("\r\n")


def log(path, text):
    with lock, open(path, "a", encoding="utf-8") as out:
        out.write(text + "\n")


def serve_cddbp(conn, config, log_path):
    conn.sendall(config.get("banner", "201 test CDDBP server v1.5PL0 ready\r\n").encode("latin-1"))
    while True:
        line = read_line(conn)
        if line is None:
            return
        log(log_path, line)
        conn.sendall(answer(config, line).encode("latin-1"))
        if line.startswith("quit"):
            return


def serve_http(conn, config, log_path):
    while True:
        request = read_line(conn)
        if request is None:
            return
        while True:
            header = read_line(conn)
            if header is None:
                return
            if header == "":
                break
        target = request.split(" ")[1]
        query = urllib.parse.urlsplit(target).query
        command = urllib.parse.parse_qs(query).get("cmd", [""])[0]
        log(log_path, "GET " + target)
        log(log_path, command)
        body = answer(config, command).encode("latin-1")
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n\r\n" % len(body) + body)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        config = json.load(f)
    log_path = sys.argv[2]
    open(log_path, "w").close()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    serve = serve_http if config.get("http") else serve_cddbp

    def run(conn):
        try:
            serve(conn, config, log_path)
        except OSError:
            pass
        finally:
            conn.close()

    listener.settimeout(0.2)
    end = time.time() + LIFETIME
    while time.time() < end:
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            continue
        threading.Thread(target=run, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    main()
