#!/usr/bin/env python3
"""Loopback server for the HTTP transport and server list update tests.

    httpServer.py SCENARIO.json LOG.jsonl

Listens on 127.0.0.1 on a free port and prints that port on its first line.
Every request head it receives is appended to LOG as one JSON line
{"connection": n, "request": "<raw bytes as latin-1>"}. The scenario says
what it answers:

  {"mode": "script", "responses": [{"raw": "...", "delay": 0, "close": false}]}
      the responses in order, one per request, over all connections;
      "delay" seconds before answering, "close" closes after the answer,
      "drop" closes without an answer (as a server ending an idle
      connection just when the request comes).
  {"mode": "paths", "responses": {"/path": {"raw": "..."}}}
      the response for the request target's path, as often as it is asked
      (an HTTP client may ask again on a new connection); an unknown path
      closes the connection.
  {"mode": "cddb", "sites": ["line", ...], "level": 4}
      a CDDB script over HTTP: cmd=proto n, sites; length-delimited bodies;
      a request whose proto= is above the level gets "501 Illegal CDDB
      protocol level.".
  {"mode": "cddbp", "sites": [...], "level": 4}
      the CDDB line protocol: banner, proto, cddb hello, sites, quit.

The server ends by itself after 60 seconds, so a test that dies leaves
nothing behind.
"""

import json
import socket
import sys
import threading
import time
import urllib.parse

LIFETIME = 60
lock = threading.Lock()
script_index = 0


def log(path, connection, request):
    with lock, open(path, "a", encoding="utf-8") as out:
        out.write(json.dumps({"connection": connection, "request": request.decode("latin-1")}) + "\n")


def read_head(conn):
    data = b""
    while b"\n\n" not in data.replace(b"\r\n", b"\n"):
        byte = conn.recv(1)
        if not byte:
            return None
        data += byte
        if len(data) > 65536:
            return None
    return data


def cddb_reply(command, scenario):
    words = command.split()
    level = scenario.get("level", 4)
    if words[:1] == ["proto"]:
        asked = int(words[1]) if len(words) > 1 else level
        if asked > level:
            return "501 Illegal protocol level.\r\n"
        return "201 OK, CDDB protocol level now: %d\r\n" % asked
    if words[:2] == ["cddb", "hello"]:
        return "200 Hello and welcome\r\n"
    if words[:1] == ["sites"]:
        sites = scenario.get("sites")
        if sites is None:
            return "401 No site information available.\r\n"
        return "210 OK, site information follows (until terminating `.')\r\n" + "".join(
            s + "\r\n" for s in sites) + ".\r\n"
    if words[:1] == ["quit"]:
        return "230 Goodbye\r\n"
    return "500 Unrecognized command.\r\n"


def serve_http(conn, number, scenario, log_path):
    global script_index
    while True:
        head = read_head(conn)
        if head is None:
            return
        log(log_path, number, head)
        if scenario["mode"] == "paths":
            target = head.split(b" ")[1].decode("latin-1")
            response = scenario["responses"].get(urllib.parse.urlsplit(target).path)
            if response is None:
                return
            conn.sendall(response["raw"].encode("latin-1"))
            continue
        if scenario["mode"] == "script":
            with lock:
                index = script_index
                script_index += 1
            responses = scenario["responses"]
            if index >= len(responses):
                return
            response = responses[index]
            if response.get("drop"):
                return
            time.sleep(response.get("delay", 0))
            conn.sendall(response["raw"].encode("latin-1"))
            if response.get("close"):
                return
        else:
            target = head.split(b" ")[1].decode("latin-1")
            query = urllib.parse.parse_qs(urllib.parse.urlsplit(target).query)
            proto = query.get("proto", ["1"])[0]
            if not proto.isdigit() or int(proto) > scenario.get("level", 4):
                body = b"501 Illegal CDDB protocol level.\r\n"
            else:
                body = cddb_reply(query.get("cmd", [""])[0], scenario).encode("latin-1")
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body) + body)


def serve_cddbp(conn, number, scenario, log_path):
    conn.sendall(b"201 localhost CDDBP server v1.5PL2 ready at Sun Dec 20 05:00:00 2026\r\n")
    data = b""
    while True:
        byte = conn.recv(1)
        if not byte:
            return
        data += byte
        if byte != b"\n":
            continue
        log(log_path, number, data)
        reply = cddb_reply(data.decode("latin-1"), scenario)
        data = b""
        conn.sendall(reply.encode("latin-1"))
        if reply.startswith("230"):
            return


def handle(conn, number, scenario, log_path):
    try:
        if scenario["mode"] == "cddbp":
            serve_cddbp(conn, number, scenario, log_path)
        else:
            serve_http(conn, number, scenario, log_path)
    except OSError:
        pass
    finally:
        conn.close()


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        scenario = json.load(f)
    log_path = sys.argv[2]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    listener.settimeout(0.5)
    print(listener.getsockname()[1], flush=True)
    deadline = time.monotonic() + LIFETIME
    number = 0
    while time.monotonic() < deadline:
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            continue
        number += 1
        threading.Thread(target=handle, args=(conn, number, scenario, log_path), daemon=True).start()


if __name__ == "__main__":
    main()
