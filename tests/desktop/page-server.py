#!/usr/bin/env python3
# A page server on 127.0.0.1 for the desktop cases, logging every request it gets.
#   page-server.py ROOT [--tls CERT KEY] [--login USER:PASSWORD] [--strict-transport]
# Prints "port N" once it listens. Each request is logged as one line:
#   GET /path auth=<user name or -> cookie=<Cookie header or ->
# Addresses under /private/ answer 401 (Basic, realm "Test Realm") until the login is given.
# /set-cookie?NAME=VALUE sets that cookie. A POST (at most 64 KB) is logged as
#   POST /path body=<the body>
# and answered with a page titled "Posted <the body>".
import argparse
import base64
import http.server
import os
import ssl
import sys
import urllib.parse

parser = argparse.ArgumentParser()
parser.add_argument("root")
parser.add_argument("--tls", nargs=2)
parser.add_argument("--login")
parser.add_argument("--strict-transport", action="store_true")
args = parser.parse_args()


class Handler(http.server.SimpleHTTPRequestHandler):
    timeout = 60  # a connection that says nothing for this long is let go

    def __init__(self, *a, **kw):
        super().__init__(*a, directory=args.root, **kw)

    def log_message(self, *a):
        pass

    def end_headers(self):
        if args.strict_transport:
            self.send_header("Strict-Transport-Security", "max-age=31536000")
        super().end_headers()

    def do_GET(self):
        header = self.headers.get("Authorization", "")
        user = "-"
        if header.startswith("Basic "):
            try:
                user = base64.b64decode(header[6:]).decode("utf-8", "replace")
            except Exception:
                user = "?"
        sys.stdout.write(f"GET {self.path} auth={user.split(':')[0] if user != '-' else '-'} cookie={self.headers.get('Cookie', '-')}\n")
        sys.stdout.flush()
        path = urllib.parse.urlsplit(self.path)
        if path.path == "/set-cookie":
            body = b"<html><head><title>Cookie set</title></head><body>set</body></html>"
            self.send_response(200)
            for pair in urllib.parse.parse_qsl(path.query):
                self.send_header("Set-Cookie", f"{pair[0]}={pair[1]}; Path=/; Max-Age=3600")
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if path.path.startswith("/private/") and args.login and user != args.login:
            body = b"<html><head><title>Login refused</title></head><body>You are not logged in.</body></html>"
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Basic realm="Test Realm"')
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def do_POST(self):
        length = min(int(self.headers.get("Content-Length", "0") or 0), 65536)
        posted = self.rfile.read(length).decode("utf-8", "replace")
        sys.stdout.write(f"POST {self.path} body={posted}\n")
        sys.stdout.flush()
        title = "Posted " + posted.replace("&", " ").replace("<", " ")
        body = f"<html><head><title>{title}</title></head><body>{title}</body></html>".encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if args.tls:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.tls[0], args.tls[1])
    # The handshake runs in each connection's own thread (on its first read), not in the
    # accepting one: a client that connects and never finishes it (a browser's process
    # going away mid-connection) must not keep every later client out.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    # A handshake the browser refuses (the certificate it does not trust) is no error here.
    server.handle_error = lambda request, address: None
print(f"port {server.server_address[1]}", flush=True)
server.serve_forever()
