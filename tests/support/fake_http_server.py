#!/usr/bin/env python3
"""A loopback HTTP server that answers from a routes file, for the tests of the game's HTTP layer.

Usage: fake_http_server.py --routes FILE --log FILE [--client-key K --client-secret S] [--token T=SECRET]
                           [--tls]

Prints "PORT <n>" once it listens on 127.0.0.1. The routes file (JSON, read again for every request, so a
test may change it between requests) is a list of routes:
  {"method": "GET", "path": "/x", "status": 200, "headers": {"A": "b"}, "body": "text",
   "body_size": 1000000, "body_base64": "iVBO...", "delay": 2.0, "drop": true, "oauth": true,
   "header_size": 10000000, "raw": "text"}
"body_size" answers that many "x" bytes; "header_size" adds one header of that many bytes; "raw" writes
that text as the whole answer (no status line of our own) and closes the connection; "delay" waits before answering; "drop" closes the connection
without an answer; "signed_for" (an address) checks the signature as made for that address instead of
the one the request reached; "oauth" answers 401 unless the request carries a valid OAuth 1.0a HMAC-SHA1
signature. With --tls the server speaks https with a self-signed certificate for "localhost" (which
the game must refuse). A request without a route gets 404. Every request is appended to the log file as one JSON
line: method, path, query, headers, body and "oauth_valid" (null when not checked).
"""

import argparse
import base64
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

import fake_base
import fake_oauth

ARGS = None
LOCK = threading.Lock()


def load_routes():
    try:
        with open(ARGS.routes) as f:
            return json.load(f)
    except (OSError, ValueError):
        return []


def log(entry):
    with LOCK, open(ARGS.log, "a") as f:
        f.write(json.dumps(entry) + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        split = urllib.parse.urlsplit(self.path)
        route = next((r for r in load_routes()
                      if r.get("path") == split.path and r.get("method", "GET") == self.command), None)
        entry = {"method": self.command, "path": split.path, "query": split.query,
                 "headers": {k: v for k, v in self.headers.items()},
                 "body": body.decode("utf-8", "replace"), "oauth_valid": None}
        status, payload = 404, b"no route"
        if route is not None and route.get("oauth"):
            tokens = dict(t.split("=", 1) for t in ARGS.token)
            ok, _ = fake_oauth.check(self, body, ARGS.client_key, ARGS.client_secret, tokens, route.get("signed_for"))
            entry["oauth_valid"] = ok
            if not ok:
                route = {"status": 401, "body": "bad signature"}
        log(entry)
        if route is not None:
            time.sleep(route.get("delay", 0))
            if route.get("drop"):
                self.close_connection = True
                self.connection.shutdown(2)
                return
            if "raw" in route:
                self.close_connection = True
                self.wfile.write(route["raw"].encode())
                return
            status = route.get("status", 200)
            if "body_base64" in route:
                payload = base64.b64decode(route["body_base64"])
            elif "body_size" in route:
                payload = b"x" * route["body_size"]
            else:
                payload = route.get("body", "").encode()
        self.send_response(status)
        for k, v in (route or {}).get("headers", {}).items():
            self.send_header(k, v)
        if (route or {}).get("header_size"):
            self.send_header("X-Fill", "f" * route["header_size"])
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        try:
            self.wfile.write(payload)
        except OSError:
            pass

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = handle_any


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--routes", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--client-key", default="")
    parser.add_argument("--client-secret", default="")
    parser.add_argument("--token", action="append", default=[])
    parser.add_argument("--tls", action="store_true")
    ARGS = parser.parse_args()
    server = fake_base.start(Handler)
    if ARGS.tls:
        folder = os.path.dirname(os.path.abspath(ARGS.log))
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-subj", "/CN=localhost", "-days", "1", "-keyout", key, "-out", cert],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    fake_base.serve(server)


if __name__ == "__main__":
    sys.exit(main())
