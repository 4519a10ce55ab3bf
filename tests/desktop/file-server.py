#!/usr/bin/env python3
# A file server on 127.0.0.1 for the download cases. Prints "port N" once it listens, and
# logs each request when it ends:
#   GET /path range=<Range or -> if-range=<If-Range or -> cookie=<Cookie or -> sent=<body bytes> status=<code>
# Bodies are made, not read: byte i of version V of a file is (i * 7 + V) % 251.
#   /file/NAME?size=N            the file, with ETag "vV", Last-Modified, Accept-Ranges and ranges
#   /attach?size=N&name=TEXT     the same as an attachment named TEXT (filename*=UTF-8'')
#   ...&drop=M                   an answer to a request without Range closes after M bytes
#   ...&rate=R                   at most R bytes a second
#   ...&stall=M                  an answer to a request without Range stops after M bytes and holds on
#   /version?v=V                 later answers are version V (a file changed on the server)
#   /page/NAME                   HTML from the folder given as the argument
#   /static/NAME                 a file of that folder as it is (application/octet-stream)
#   /set-cookie?NAME=VALUE       sets that cookie
import http.server
import os
import sys
import threading
import time
import urllib.parse

root = sys.argv[1]
listen_port = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[2] == "--port" else 0
state = {"version": 1}
lock = threading.Lock()


blocks = {}


def body_bytes(version, start, end):
    if version not in blocks:
        blocks[version] = bytes((i * 7 + version) % 251 for i in range(251 * 256))
    block = blocks[version]
    out = bytearray()
    pos = start
    while pos < end:
        offset = pos % 251
        take = min(end - pos, len(block) - offset)
        out += block[offset:offset + take]
        pos += take
    return bytes(out)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *a):
        pass

    def log(self, sent, status):
        sys.stdout.write(f"GET {self.path} range={self.headers.get('Range', '-')} if-range={self.headers.get('If-Range', '-')} "
                         f"cookie={self.headers.get('Cookie', '-')} sent={sent} status={status}\n")
        sys.stdout.flush()

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        if url.path == "/version":
            with lock:
                state["version"] = int(query.get("v", "1"))
            return self.small(200, b"ok", "text/plain")
        if url.path == "/set-cookie":
            body = b"<html><head><title>Cookie set</title></head><body>set</body></html>"
            self.send_response(200)
            for name, value in query.items():
                self.send_header("Set-Cookie", f"{name}={value}; Path=/; Max-Age=3600")
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return self.log(len(body), 200)
        if url.path.startswith("/page/"):
            name = os.path.basename(url.path)
            try:
                with open(os.path.join(root, name), "rb") as f:
                    return self.small(200, f.read(), "text/html; charset=utf-8")
            except OSError:
                return self.small(404, b"no", "text/plain")
        if url.path.startswith("/static/"):
            return self.static(os.path.join(root, os.path.basename(url.path)))
        if url.path.startswith("/file/") or url.path == "/attach":
            return self.file(url, query)
        self.small(404, b"no", "text/plain")

    def static(self, path):
        try:
            f = open(path, "rb")
        except OSError:
            return self.small(404, b"no", "text/plain")
        with f:
            size = os.fstat(f.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            sent = 0
            try:
                self.wfile.flush()
                while sent < size:
                    n = os.sendfile(self.connection.fileno(), f.fileno(), sent, min(1 << 24, size - sent))
                    if n <= 0:
                        break
                    sent += n
            except (BrokenPipeError, ConnectionResetError):
                pass
        self.log(sent, 200)

    def small(self, status, body, kind):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.log(len(body), status)

    def file(self, url, query):
        size = int(query.get("size", "1000"))
        with lock:
            version = state["version"]
        etag = f'"v{version}"'
        modified = time.strftime("%a, %d %b %Y %H:%M:%S GMT", time.gmtime(1700000000 + version * 3600))
        start, end, status = 0, size, 200
        wanted = self.headers.get("Range", "")
        if_range = self.headers.get("If-Range")
        if wanted.startswith("bytes=") and (if_range is None or if_range in (etag, modified)):
            first = int(wanted[6:].split("-")[0])
            if first < size:
                start, status = first, 206
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(end - start))
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", modified)
        self.send_header("Accept-Ranges", "bytes")
        if status == 206:
            self.send_header("Content-Range", f"bytes {start}-{end - 1}/{size}")
        if url.path == "/attach":
            name = urllib.parse.quote(query.get("name", ""), safe="")
            self.send_header("Content-Disposition", f"attachment; filename*=UTF-8''{name}")
        self.end_headers()
        limit = end - start
        if "drop" in query and not wanted:
            limit = min(limit, int(query["drop"]) - start)
        stall = int(query["stall"]) - start if "stall" in query and not wanted else None
        rate = int(query.get("rate", "0"))
        sent = 0
        chunk = 65536 if not rate else max(1, min(65536, rate // 10))
        began = time.monotonic()
        try:
            while sent < limit:
                if stall is not None and sent >= stall:
                    time.sleep(3600)
                n = min(chunk, limit - sent)
                if stall is not None:
                    n = min(n, max(1, stall - sent))
                self.wfile.write(body_bytes(version, start + sent, start + sent + n))
                sent += n
                if rate:
                    ahead = sent / rate - (time.monotonic() - began)
                    if ahead > 0:
                        time.sleep(ahead)
        except (BrokenPipeError, ConnectionResetError):
            pass
        self.log(sent, status)
        if limit < end - start:
            self.close_connection = True


server = http.server.ThreadingHTTPServer(("127.0.0.1", listen_port), Handler)
server.daemon_threads = True
print(f"port {server.server_address[1]}", flush=True)
server.serve_forever()
