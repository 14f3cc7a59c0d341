#!/usr/bin/env python3
"""A loopback server of the two posting services, for the tests of the Twitter and Facebook add-ons.

Usage: fake_posting_server.py --service twitter|facebook --client-key K --client-secret S --log FILE
                              --control FILE

Prints "PORT <n>" once it listens on 127.0.0.1.

twitter: the OAuth 1.0a PIN flow with every signature checked on its own (fake_oauth.py):
  POST /oauth/request_token (oauth_callback "oob") -> oauth_token, oauth_token_secret
  GET  /oauth/authorize?oauth_token=T -> a page with an Allow and a Cancel button (one form)
  POST /oauth/authorize (allow=...) -> the PIN page: <div id="oauth_pin"> PIN </div>
  POST /oauth/access_token (signed with the request token, oauth_verifier = the PIN) -> access token;
       a request token works once: a second use is refused (401) and logged with "reused": true
  POST /1.1/statuses/update.json (signed with the access token, form "status") -> {"id_str": ...}
facebook:
  GET  /dialog/oauth?client_id=K -> a page showing the login code in <div id="code">
  POST /oauth/access_token (client_id, client_secret, code) -> {"access_token", "user_id"}
  POST /me/feed (Authorization: Bearer TOKEN; form attachment, action_links) -> {"id": ...}

Every request is appended to the log as one JSON line (method, path, query, body, oauth_valid,
reused) before its answer goes out. The control file (JSON, read for every request) may hold
{"rules": [...]}: a rule {"method": "POST", "path_prefix": "/me/feed"} with one of "status": n,
"delay": seconds, "drop": true, "body": text (answered as it is, 200), "html": text (answered as it is,
as a page) or "page_bytes": n (a page of exactly n bytes that shows the PIN and the login code, the rest
filler) replaces the normal answer of every matching request.
"""

import argparse
import http.server
import json
import secrets
import sys
import threading
import time
import urllib.parse

import fake_base
import fake_oauth

ARGS = None
LOCK = threading.Lock()
LOG_LOCK = threading.Lock()  # apart from LOCK: some answers go out while LOCK is held
REQUEST_TOKENS = {}  # token -> {"secret", "pin", "used"}
ACCESS_TOKENS = {}   # token -> secret
FB_CODES = set()
FB_TOKENS = set()
COUNTER = [0]


def control():
    return fake_base.read_control(ARGS.control)


def next_id():
    COUNTER[0] += 1
    return COUNTER[0]


def padded_page(size):
    head = '<html><body><div id="oauth_pin">4711</div><div id="code">fb-code-1</div><p>'
    tail = "</p></body></html>"
    room = size - len(head) - len(tail)
    return head + ("many words " * (room // 11 + 1))[:room] + tail


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self):
        """Appends the request to the log once, before anything of the answer goes out: a test that has
        its answer finds the line there."""
        if self.recorded:
            return
        self.recorded = True
        with LOG_LOCK, open(ARGS.log, "a") as f:
            f.write(json.dumps(self.entry) + "\n")

    def answer(self, status, raw=b"", content_type="text/plain"):
        self.record()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(raw)))
        self.end_headers()
        try:
            self.wfile.write(raw)
        except OSError:
            pass

    def json(self, status, payload):
        self.answer(status, json.dumps(payload).encode(), "application/json")

    def form(self, status, pairs):
        self.answer(status, urllib.parse.urlencode(pairs).encode(), "application/x-www-form-urlencoded")

    def html(self, text):
        self.answer(200, text.encode(), "text/html; charset=utf-8")

    def do_GET(self):
        self.handle_any()

    def do_POST(self):
        self.handle_any()

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        split = urllib.parse.urlsplit(self.path)
        path, query = split.path, dict(urllib.parse.parse_qsl(split.query))
        form = dict(urllib.parse.parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True))
        self.entry = {"method": self.command, "path": path, "query": split.query,
                      "body": body.decode("utf-8", "replace"), "oauth_valid": None}
        self.recorded = False
        try:
            for rule in control().get("rules", []):
                if rule.get("method", self.command) == self.command and path.startswith(rule.get("path_prefix", "/")):
                    self.record()  # nothing more is learnt of a request a rule answers
                    time.sleep(rule.get("delay", 0))
                    if rule.get("drop"):
                        self.close_connection = True
                        self.connection.shutdown(2)
                        return
                    if "status" in rule:
                        return self.json(rule["status"], {"error": "injected"})
                    if "body" in rule:
                        return self.answer(200, rule["body"].encode(), "application/json")
                    if "html" in rule:
                        return self.html(rule["html"])
                    if "page_bytes" in rule:
                        return self.html(padded_page(rule["page_bytes"]))
            if ARGS.service == "twitter":
                return self.twitter(path, query, body, form)
            return self.facebook(path, query, form)
        finally:
            self.record()

    def signed(self, body, tokens):
        ok, params = fake_oauth.check(self, body, ARGS.client_key, ARGS.client_secret, tokens)
        self.entry["oauth_valid"] = ok
        return ok, params

    def twitter(self, path, query, body, form):
        if path == "/oauth/request_token" and self.command == "POST":
            ok, params = self.signed(body, {})
            if not ok or params.get("oauth_callback") != "oob":
                return self.json(401, {"error": "bad signature"})
            token, secret = "rt" + secrets.token_hex(6), secrets.token_hex(10)
            with LOCK:
                REQUEST_TOKENS[token] = {"secret": secret, "pin": str(1000000 + next_id() * 7919)[-7:], "used": False}
            return self.form(200, [("oauth_token", token), ("oauth_token_secret", secret),
                                   ("oauth_callback_confirmed", "true")])
        if path == "/oauth/authorize" and self.command == "GET":
            token = query.get("oauth_token", "")
            if token not in REQUEST_TOKENS:
                return self.html("<html><body><p>This page is no longer valid.</p></body></html>")
            return self.html(
                "<html><head><title>Authorize Zandoro 2</title></head><body>"
                "<p>Zandoro 2 would like to post tweets for you.</p>"
                "<form id=\"oauth_form\" action=\"/oauth/authorize\" method=\"post\">"
                "<input type=\"hidden\" name=\"oauth_token\" value=\"%s\">"
                "<input type=\"submit\" name=\"allow\" value=\"Authorize app\">"
                "<input type=\"submit\" name=\"cancel\" value=\"Cancel\">"
                "</form></body></html>" % token)
        if path == "/oauth/authorize" and self.command == "POST":
            token = form.get("oauth_token", "")
            if "cancel" in form or token not in REQUEST_TOKENS:
                return self.html("<html><body><p>You did not authorize the app.</p></body></html>")
            return self.html(
                "<html><head><title>Almost done</title></head><body>"
                "<p>Next, return to Zandoro 2 and enter this PIN to complete the authorization:</p>"
                "<div id=\"oauth_pin\">\n  %s\n</div></body></html>" % REQUEST_TOKENS[token]["pin"])
        if path == "/oauth/access_token" and self.command == "POST":
            with LOCK:
                tokens = {t: r["secret"] for t, r in REQUEST_TOKENS.items()}
            ok, params = self.signed(body, tokens)
            token = params.get("oauth_token", "")
            with LOCK:
                record = REQUEST_TOKENS.get(token)
                if record and record["used"]:
                    self.entry["reused"] = True
                    return self.json(401, {"error": "request token already used"})
                if not ok or not record or params.get("oauth_verifier") != record["pin"]:
                    if record:
                        record["used"] = True
                    return self.json(401, {"error": "unauthorized"})
                record["used"] = True
                access, secret = "at" + secrets.token_hex(6), secrets.token_hex(10)
                ACCESS_TOKENS[access] = secret
            return self.form(200, [("oauth_token", access), ("oauth_token_secret", secret),
                                   ("user_id", "4242"), ("screen_name", "ragdoll_fan")])
        if path == "/1.1/statuses/update.json" and self.command == "POST":
            with LOCK:
                tokens = dict(ACCESS_TOKENS)
            ok, params = self.signed(body, tokens)
            if not ok or params.get("oauth_token") not in tokens:
                return self.json(401, {"error": "unauthorized"})
            status = form.get("status", "")
            if not status or len(status) > 140:
                return self.json(403, {"error": "status length"})
            self.entry["status"] = status
            return self.json(200, {"id_str": str(500000 + next_id()), "text": status})
        return self.json(404, {"error": "not found"})

    def facebook(self, path, query, form):
        if path == "/dialog/oauth" and self.command == "GET":
            if query.get("client_id") != ARGS.client_key:
                return self.html("<html><body><p>Unknown application.</p></body></html>")
            code = "c" + secrets.token_hex(5)
            with LOCK:
                FB_CODES.add(code)
            return self.html("<html><head><title>Log in to Facebook</title></head><body>"
                             "<p>Your login code for Zandoro 2:</p><div id=\"code\">%s</div></body></html>" % code)
        if path == "/oauth/access_token" and self.command == "POST":
            with LOCK:
                good = (form.get("client_id") == ARGS.client_key and form.get("client_secret") == ARGS.client_secret
                        and form.get("code") in FB_CODES)
                if not good:
                    return self.json(401, {"error": "bad code"})
                FB_CODES.discard(form["code"])
                token = "fb" + secrets.token_hex(8)
                FB_TOKENS.add(token)
            return self.json(200, {"access_token": token, "user_id": "100004242"})
        if path == "/me/feed" and self.command == "POST":
            auth = self.headers.get("Authorization", "")
            with LOCK:
                good = auth.startswith("Bearer ") and auth[7:] in FB_TOKENS
            self.entry["authorized"] = good
            if not good:
                return self.json(401, {"error": "unauthorized"})
            self.entry["attachment"] = form.get("attachment")
            self.entry["action_links"] = form.get("action_links")
            return self.json(200, {"id": "100004242_%d" % next_id()})
        return self.json(404, {"error": "not found"})


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--service", choices=["twitter", "facebook"], required=True)
    parser.add_argument("--client-key", required=True)
    parser.add_argument("--client-secret", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--control", required=True)
    ARGS = parser.parse_args()
    server = fake_base.start(Handler)
    fake_base.serve(server)


if __name__ == "__main__":
    sys.exit(main())
