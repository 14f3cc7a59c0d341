#!/usr/bin/env python3
"""A loopback server of the social network protocol (docs/online.md), kept in memory, for the tests of
the game's HTTP kit. It checks every OAuth 1.0a signature on its own and can be told to fail.

Usage: fake_plus_server.py --client-key K --client-secret S --log FILE --control FILE

Prints "PORT <n>" once it listens on 127.0.0.1. Every request is appended to the log as one JSON line
(method, path, query, body, oauth_valid, token). The control file (JSON, read for every request) may
hold {"rules": [...], "revoked": bool}: a rule {"method": "GET", "path_prefix": "/v1/players"} with one
of "status": 500, "drop": true, "delay": seconds, "body": "text" (answered as it is, 200) or
"body_size": n (that many "x", 200) replaces the normal answer of every matching request while the rule
is there; "revoked": true makes every session token unknown (401), as after a server-side logout.
"""

import argparse
import base64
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
PLAYERS = {}   # id -> {"gamer_name", "password"}
TOKENS = {}    # token -> (secret, player id)
DATA = {}      # (id, key) -> bytes
UNLOCKS = {}   # id -> set of numbers
BOARDS = {}    # board -> {id: (points, order)}
ORDER = [0]


def control():
    return fake_base.read_control(ARGS.control)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, payload=None, raw=None):
        body = raw if raw is not None else (json.dumps(payload).encode() if payload is not None else b"")
        self.send_response(status)
        if raw is None and payload is not None:
            self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except OSError:
            pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        split = urllib.parse.urlsplit(self.path)
        path, query = split.path, dict(urllib.parse.parse_qsl(split.query))
        ctl = control()
        with LOCK:
            tokens = {} if ctl.get("revoked") else {t: s for t, (s, _) in TOKENS.items()}
        ok, oauth = fake_oauth.check(self, body, ARGS.client_key, ARGS.client_secret, tokens)
        token = oauth.get("oauth_token")
        with LOCK, open(ARGS.log, "a") as f:
            f.write(json.dumps({"method": self.command, "path": path, "query": split.query,
                                "body": body.decode("utf-8", "replace"), "oauth_valid": ok, "token": token}) + "\n")
        for rule in ctl.get("rules", []):
            if rule.get("method", self.command) == self.command and path.startswith(rule.get("path_prefix", "/")):
                time.sleep(rule.get("delay", 0))
                if rule.get("drop"):
                    self.close_connection = True
                    self.connection.shutdown(2)
                    return
                if "status" in rule:
                    return self.answer(rule["status"], {"error": "injected"})
                if "body" in rule:
                    return self.answer(200, raw=rule["body"].encode())
                if "body_size" in rule:
                    return self.answer(200, raw=b"x" * rule["body_size"])
        if not ok:
            return self.answer(401, {"error": "unauthorized"})
        with LOCK:
            player = TOKENS[token][1] if token in TOKENS else None
            self.token = token
            return self.route(path, query, body, player)

    def route(self, path, query, body, player):
        parts = [p for p in path.split("/") if p]
        form = dict(urllib.parse.parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True))
        if parts == ["v1", "players"] and self.command == "POST":
            name = form.get("gamer_name", "")
            if not name or not form.get("password"):
                return self.answer(400, {"error": "gamer_name and password are required"})
            if any(p["gamer_name"].lower() == name.lower() for p in PLAYERS.values()):
                return self.answer(409, {"error": "taken"})
            pid = secrets.token_hex(8)
            PLAYERS[pid] = {"gamer_name": name, "password": form["password"]}
            return self.answer(201, self.grant(pid))
        if parts == ["v1", "session"] and self.command == "POST":
            for pid, p in PLAYERS.items():
                if p["gamer_name"].lower() == form.get("gamer_name", "").lower() and p["password"] == form.get("password"):
                    return self.answer(200, self.grant(pid))
            return self.answer(401, {"error": "wrong gamer name or password"})
        if player is None:
            if parts[:2] == ["v1", "leaderboards"] and self.command == "GET":
                return self.scores(parts, query)
            return self.answer(401, {"error": "no session"})
        if parts == ["v1", "session"] and self.command == "DELETE":
            TOKENS.pop(self.token, None)  # only the session that signed it
            return self.answer(204)
        if parts == ["v1", "session"] and self.command == "GET":
            return self.answer(200, {"user": {"id": player, "gamer_name": PLAYERS[player]["gamer_name"]}})
        if len(parts) >= 3 and parts[:2] == ["v1", "players"]:
            if parts[2] != player:
                return self.answer(403, {"error": "not yours"})
            if len(parts) == 5 and parts[3] == "data":
                key = urllib.parse.unquote(parts[4])
                if self.command == "GET":
                    stored = DATA.get((player, key))
                    return self.answer(200, {"key": key, "data": None if stored is None else
                                             base64.b64encode(stored).decode()})
                if self.command == "PUT":
                    try:
                        payload = json.loads(body)
                        DATA[(player, key)] = base64.b64decode(payload["data"], validate=True)
                    except (ValueError, KeyError, TypeError):
                        return self.answer(400, {"error": "bad payload"})
                    return self.answer(200, {"stored": True})
            if len(parts) == 4 and parts[3] == "achievements" and self.command == "GET":
                return self.answer(200, {"unlocked": sorted(UNLOCKS.get(player, set()))})
            if len(parts) == 5 and parts[3] == "achievements" and self.command == "PUT":
                UNLOCKS.setdefault(player, set()).add(int(parts[4]))
                return self.answer(200, {"unlocked": int(parts[4])})
        if len(parts) == 4 and parts[:2] == ["v1", "leaderboards"] and parts[3] == "scores":
            if self.command == "POST":
                score = json.loads(body)["score"]
                board = BOARDS.setdefault(parts[2], {})
                ORDER[0] += 1
                if player not in board or score < board[player][0]:
                    board[player] = (score, ORDER[0])
                return self.answer(200, {"best": board[player][0]})
            return self.scores(parts, query)
        return self.answer(404, {"error": "no such request"})

    def grant(self, pid):
        token, secret = secrets.token_hex(12), secrets.token_hex(16)
        TOKENS[token] = (secret, pid)
        return {"user": {"id": pid, "gamer_name": PLAYERS[pid]["gamer_name"]}, "token": token, "token_secret": secret}

    def scores(self, parts, query):
        board = sorted(BOARDS.get(parts[2], {}).items(), key=lambda kv: kv[1])
        limit, offset = int(query.get("limit", 10)), int(query.get("offset", 0))
        items = [{"rank": offset + i + 1, "player_id": pid, "gamer_name": PLAYERS[pid]["gamer_name"], "points": pts}
                 for i, (pid, (pts, _)) in enumerate(board[offset:offset + limit])]
        return self.answer(200, {"total": len(board), "items": items})

    do_GET = do_POST = do_PUT = do_DELETE = handle_any


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--client-key", required=True)
    parser.add_argument("--client-secret", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--control", required=True)
    ARGS = parser.parse_args()
    server = fake_base.start(Handler)
    fake_base.serve(server)


if __name__ == "__main__":
    sys.exit(main())
