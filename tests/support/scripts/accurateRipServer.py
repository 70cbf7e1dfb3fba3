#!/usr/bin/env python3
# A loopback stand-in for the AccurateRip database: "accurateRipServer.py
# ROOT" serves the files under ROOT by their request path, answers 404 for a
# path it does not hold, and never answers a path whose file ends in
# ".hang" beside it (the client's timeout must end that). It prints its port
# on the first line and logs each request line to ROOT/requests.log.
import http.server
import os
import sys
import time

root = os.path.realpath(sys.argv[1])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, format, *args):
        pass

    def log_request_line(self):
        with open(os.path.join(root, 'requests.log'), 'a') as log:
            log.write(self.requestline + '\t' + self.headers.get('User-Agent', '') + '\n')

    def do_GET(self):
        self.log_request_line()
        path = os.path.realpath(os.path.join(root, self.path.lstrip('/')))
        if not path.startswith(root + os.sep):
            self.send_error(403)
            return
        if os.path.exists(path + '.hang'):
            time.sleep(60)
            return
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, 'rb') as f:
            body = f.read()
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
