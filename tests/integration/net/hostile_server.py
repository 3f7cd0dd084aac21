#!/usr/bin/env python3
"""An HTTP server that misbehaves on purpose, standard library only.

  hostile_server.py --port-file FILE [--trickle-rate B] [--list-dir DIR]

The first path segment chooses the behaviour of the whole request:
  /endless/...   200 without Content-Length, a body that never ends
  /huge/...      200 announcing a Content-Length of 1 TiB, then a body that never ends
  /trickle/...   200 announcing 100000 bytes, sent at B bytes a second (default 2)
  /rate/B/S/N    200 announcing N bytes, sent evenly (ten steps a second) at B bytes a second
                 for at most S seconds; then the connection closes, whole or not
  /small/...     200 with the text "VERSION=200601230" (a normal, short reply)
  /sized/N       N bytes "z" with Content-Length; /sized-nolength/N the same without it
  /dl-MODE/...   an update server whose release file and update list are normal
                 ("VERSION=999999999", one line "999999999 big.bin") and whose files under
                 /v5/files/ get the behaviour MODE (endless, huge or trickle); with
                 --list-dir, files.ini and files.ini.sig are the ones in DIR

Each request is logged on standard error. The chosen port is written to --port-file.
"""
import argparse
import http.server
import os
import sys
import time

CHUNK = b"x" * 65536


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    trickle_rate = 2
    list_dir = None

    def log_message(self, fmt, *args):
        sys.stderr.write("%s\n" % (fmt % args))

    def head(self, length=None):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        if length is None:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(length))
        self.end_headers()

    def endless(self, length=None):
        self.head(length)
        while True:
            self.wfile.write(CHUNK)

    def trickle(self):
        self.head(100000)
        while True:
            self.wfile.write(b"y" * self.trickle_rate)
            self.wfile.flush()
            time.sleep(1.0)

    def rate(self, per_second, seconds, length):
        self.head(length)
        start = time.monotonic()
        sent = 0
        while sent < length:
            elapsed = time.monotonic() - start
            if elapsed >= seconds:
                break
            due = min(length, int(per_second * elapsed))
            if due > sent:
                self.wfile.write(b"r" * (due - sent))
                self.wfile.flush()
                sent = due
            time.sleep(0.1)
        self.close_connection = True

    def text(self, body):
        data = body.encode("ascii") if isinstance(body, str) else body
        self.head(len(data))
        self.wfile.write(data)

    def listed(self, name, default):
        if self.list_dir is None:
            if default is None:
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            self.text(default)
            return
        with open(os.path.join(self.list_dir, name), "rb") as f:
            self.text(f.read())

    def behave(self, mode):
        if mode == "endless":
            self.endless()
        elif mode == "huge":
            self.endless(1 << 40)
        elif mode == "trickle":
            self.trickle()
        else:
            self.text("VERSION=200601230\n")

    def do_GET(self):
        parts = self.path.split("?", 1)[0].strip("/").split("/")
        mode, rest = parts[0], "/".join(parts[1:])
        try:
            if mode == "rate":
                per_second, seconds, length = (int(p) for p in rest.split("/")[:3])
                self.rate(per_second, seconds, length)
            elif mode in ("sized", "sized-nolength"):
                n = int(rest)
                self.head(n if mode == "sized" else None)
                self.wfile.write(b"z" * n)
            elif mode.startswith("dl-"):
                if rest == "v5/version.ini":
                    self.text("VERSION=999999999\n")
                elif rest == "v5/files.ini":
                    self.listed("files.ini", "999999999 big.bin\n")
                elif rest == "v5/files.ini.sig":
                    self.listed("files.ini.sig", None)
                else:
                    self.behave(mode[3:])
            else:
                self.behave(mode)
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--trickle-rate", type=int, default=2)
    parser.add_argument("--list-dir")
    args = parser.parse_args()
    Handler.trickle_rate = args.trickle_rate
    Handler.list_dir = args.list_dir
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, args.port_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
