#!/usr/bin/env python3
"""A local HTTPS stand-in for the hosted Zentrope service, for tests only.

Serves tests/fixtures/site/ for every host it is reached under (zentrope.app, www., staff.), with
a few behaviours the tests need:
  --mode normal   /favicon.ico answers 404 (counts as reachable), pages from the fixture folder
  --mode hang     accepts connections and never answers
  --mode slow     as normal, but every GET is answered only after 3 s (a slow service)
Every request is appended as one JSON line to --log, so tests can see what the client asked for.
"""
import argparse
import json
import os
import socket
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "site")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    log_path = None
    answer_delay = 0.0  # seconds before a GET is answered

    def log_message(self, fmt, *args):  # keep test output quiet
        pass

    def record(self, body=b""):
        if not self.log_path:
            return
        entry = {
            "method": self.command,
            "host": self.headers.get("Host", ""),
            "path": self.path,
            "cookie": self.headers.get("Cookie", ""),
            "origin": self.headers.get("Origin", ""),
            "body": body.decode("utf-8", "replace"),
            "time": time.time(),
        }
        with open(self.log_path, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def send(self, status, body, ctype="text/html; charset=utf-8", extra=None):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        self.record()
        if self.answer_delay:
            time.sleep(self.answer_delay)
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        if path == "/favicon.ico":
            return self.send(404, b"not found", "text/plain")
        name = path.strip("/") or "index"
        for candidate in (name, name + ".html", os.path.join(name, "index.html")):
            full = os.path.normpath(os.path.join(SITE, candidate))
            if full.startswith(os.path.normpath(SITE)) and os.path.isfile(full):
                with open(full, "rb") as f:
                    body = f.read()
                ctype = "text/html; charset=utf-8"
                if full.endswith(".js"):
                    ctype = "text/javascript"
                return self.send(200, body, ctype)
        # Any other route answers a generic page, so navigations land somewhere observable.
        with open(os.path.join(SITE, "page.html"), "rb") as f:
            return self.send(200, f.read())

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        self.record(body)
        self.send(200, b"{}", "application/json")


class Server(ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A client that gives up waiting (a navigation cancelled, a probe aborted) is routine.
        if isinstance(sys.exc_info()[1], (ConnectionError, ssl.SSLError)):
            return
        super().handle_error(request, client_address)


def hang(sock):
    held = []
    while True:
        conn, _ = sock.accept()
        held.append(conn)  # never answered, never closed


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--port", type=int, default=443)
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--mode", default="normal", choices=["normal", "hang", "slow"])
    ap.add_argument("--log")
    ap.add_argument("--ready-file")
    args = ap.parse_args()

    if args.mode == "hang":
        sock = socket.socket()
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind((args.host, args.port))
        sock.listen(64)
        if args.ready_file:
            open(args.ready_file, "w").close()
        hang(sock)
        return

    Handler.log_path = args.log
    if args.mode == "slow":
        Handler.answer_delay = 3.0
    # Plain http on port 80 too, for tests that the service's host over http gets no trust.
    plain = Server((args.host, 80), Handler)
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    server = Server((args.host, args.port), Handler)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.cert, args.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    if args.ready_file:
        open(args.ready_file, "w").close()
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
