#!/usr/bin/env python3
"""A small HTTP server for the Internet-client tests, standard library only.

  fake_server.py --root DIR [--script FILE] [--log FILE] [--port-file FILE]

Serves the files under DIR (GET and HEAD, with Content-Length). Answers the dynamic-DNS paths
from a script of replies: FILE holds a JSON object mapping a path (without query) to a list
of reply bodies, given out in order, the last one repeating. The script is read again when
the file changes, which restarts every list. A path in the script wins over a file.

Every request is appended to the log as one JSON line: method, path, raw query, user agent.

Built-in paths:
  /__redirect?to=URL          302 to URL
  /__status/NNN?body=TEXT     status NNN with TEXT as body
  /__nul                      a body with a zero byte inside: "before" NUL "after"
  /__bytes?n=N                N bytes ("x" repeated), with Content-Length
  /__slow/NAME?rate=B         the file NAME under DIR, B bytes a second
  /__nolength?n=N             N bytes without Content-Length (connection closes at the end)

A served file NAME with a file NAME.rate beside it (holding a number B) is sent at B bytes a
second, so downloads can be caught half-way.

The chosen port is printed on stdout and written to --port-file when given.
"""
import argparse
import http.server
import json
import os
import sys
import threading
import time
import urllib.parse


class State:
    def __init__(self, root, script, log):
        self.root = os.path.abspath(root)
        self.script_path = script
        self.log_path = log
        self.lock = threading.Lock()
        self.script_mtime = None
        self.script = {}
        self.counters = {}

    def reply_for(self, path):
        if not self.script_path:
            return None
        with self.lock:
            try:
                stamp = os.stat(self.script_path).st_mtime_ns
            except OSError:
                return None
            if stamp != self.script_mtime:
                with open(self.script_path, encoding="utf-8") as f:
                    self.script = json.load(f)
                self.script_mtime = stamp
                self.counters = {}
            replies = self.script.get(path)
            if replies is None:
                return None
            if isinstance(replies, str):
                replies = [replies]
            if not replies:
                return ""
            n = self.counters.get(path, 0)
            self.counters[path] = n + 1
            return replies[min(n, len(replies) - 1)]

    def log(self, handler, path, query):
        if not self.log_path:
            return
        entry = {
            "method": handler.command,
            "path": path,
            "query": query,
            "agent": handler.headers.get("User-Agent", ""),
        }
        with self.lock:
            with open(self.log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    state = None

    def log_message(self, fmt, *args):  # quiet
        pass

    def send_body(self, status, body, content_type="text/plain", length=True):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_HEAD(self):
        self.do_GET()

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        parsed = urllib.parse.urlsplit(self.path)
        self.state.log(self, parsed.path, body.decode("latin-1"))
        self.send_body(200, b"POSTED:" + body)

    def do_GET(self):
        parsed = urllib.parse.urlsplit(self.path)
        path, query = parsed.path, parsed.query
        params = urllib.parse.parse_qs(query)
        self.state.log(self, path, query)

        reply = self.state.reply_for(path)
        if reply is not None:
            self.send_body(200, reply.encode("utf-8"), "text/html")
            return
        if path == "/__redirect":
            self.send_response(302)
            self.send_header("Location", params.get("to", ["/"])[0])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if path.startswith("/__status/"):
            code = int(path.rsplit("/", 1)[1])
            self.send_body(code, params.get("body", [""])[0].encode("utf-8"), "text/html")
            return
        if path == "/__nul":
            self.send_body(200, b"before\x00after")
            return
        if path == "/__bytes":
            n = int(params.get("n", ["0"])[0])
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(n))
            self.end_headers()
            chunk = b"x" * 65536
            left = n
            while left > 0 and self.command != "HEAD":
                part = chunk[: min(left, len(chunk))]
                self.wfile.write(part)
                left -= len(part)
            return
        if path == "/__nolength":
            n = int(params.get("n", ["0"])[0])
            self.send_body(200, b"y" * n, length=False)
            return
        if path.startswith("/__slow/"):
            self.serve_file(path[len("/__slow"):], rate=int(params.get("rate", ["1024"])[0]))
            return
        self.serve_file(path)

    def serve_file(self, path, rate=0):
        rel = urllib.parse.unquote(path).lstrip("/")
        full = os.path.abspath(os.path.join(self.state.root, rel))
        if not (full == self.state.root or full.startswith(self.state.root + os.sep)):
            self.send_body(403, b"forbidden")
            return
        if not os.path.isfile(full):
            self.send_body(404, b"<html><body>404 Not Found</body></html>", "text/html")
            return
        with open(full, "rb") as f:
            data = f.read()
        if rate <= 0 and os.path.isfile(full + ".rate"):
            with open(full + ".rate") as f:
                rate = int(f.read().strip() or "0")
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command == "HEAD":
            return
        try:
            if rate <= 0:
                self.wfile.write(data)
                return
            step = max(1, rate // 10)
            for i in range(0, len(data), step):
                self.wfile.write(data[i:i + step])
                self.wfile.flush()
                time.sleep(0.1)
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--script")
    parser.add_argument("--log")
    parser.add_argument("--port-file")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()

    Handler.state = State(args.root, args.script, args.log)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(str(port))
        os.replace(tmp, args.port_file)
    print(port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
