"""What the fake servers of the tests share: a threaded server on the loopback address that announces
its port, and the test's control file."""

import http.server
import json
import socketserver


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # a client that gives up (a time limit, a size cap) resets its connection: expected here


def start(handler):
    """A server for the handler on 127.0.0.1 at a port of the system's choosing."""
    return Server(("127.0.0.1", 0), handler)


def serve(server):
    """Tells the test the port (the first line it reads), then serves until killed."""
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


def read_control(path):
    """The test's instructions: the JSON object in the control file, empty when there is none yet."""
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}
