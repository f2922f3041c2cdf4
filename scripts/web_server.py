#!/usr/bin/env python3
"""Serves the browser build's folder on this machine only (127.0.0.1).

  web_server.py --directory build/web/site [--port 8000]

Only files inside the folder are served. Every answer says Cache-Control:
no-cache (the files keep their names from build to build, so a browser asks
again each time) and X-Content-Type-Options: nosniff; .wasm and .js go gzipped
to a browser that accepts it.
"""

import argparse
import email.utils
import gzip
import http.server
import io
import os
import socket
import sys
import threading
import urllib.parse

COMPRESSED = (".wasm", ".js")


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "nekoflip-web"
    sys_version = ""
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json", ".html": "text/html",
                      ".css": "text/css", ".png": "image/png"}
    quiet = False
    _gzipped = {}
    _gzipped_lock = threading.Lock()

    def end_headers(self):
        if urllib.parse.urlsplit(self.path).path.endswith(COMPRESSED):
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)

    def list_directory(self, path):
        self.send_error(404, "Not found")
        return None

    def inside_site(self, path):
        root = os.path.realpath(self.directory)
        return os.path.commonpath([root, os.path.realpath(path)]) == root

    def send_head(self):
        raw = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if "\0" in raw or "\\" in raw:
            self.send_error(400, "Bad path")
            return None
        try:
            path = self.translate_path(self.path)
            if not self.inside_site(path):
                self.send_error(404, "Not found")
                return None
            accepts = self.headers.get("Accept-Encoding", "")
            wants_gzip = any(part.split(";")[0].strip() == "gzip" for part in accepts.split(","))
            if path.endswith(COMPRESSED) and os.path.isfile(path) and wants_gzip:
                return self.send_gzipped(path)
            return super().send_head()
        except (OSError, ValueError):
            self.send_error(404, "Not found")
            return None

    def send_gzipped(self, path):
        stat = os.stat(path)
        key = (path, stat.st_mtime_ns, stat.st_size)
        with self._gzipped_lock:
            body = self._gzipped.get(key)
            if body is None:
                with open(path, "rb") as f:
                    body = gzip.compress(f.read(), compresslevel=9, mtime=0)
                self._gzipped[key] = body
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
        self.end_headers()
        return io.BytesIO(body)


class SiteServer(http.server.ThreadingHTTPServer):
    """Closing it also closes the connections that browsers keep open."""

    daemon_threads = True

    def __init__(self, *args, **kwargs):
        self.open_connections = set()
        self.connections_lock = threading.Lock()
        super().__init__(*args, **kwargs)

    def process_request(self, request, client_address):
        with self.connections_lock:
            self.open_connections.add(request)
        super().process_request(request, client_address)

    def shutdown_request(self, request):
        with self.connections_lock:
            self.open_connections.discard(request)
        super().shutdown_request(request)

    def server_close(self):
        super().server_close()
        with self.connections_lock:
            for connection in list(self.open_connections):
                try:
                    connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
            self.open_connections.clear()


def make_server(directory, port=0, quiet=False):
    """A threading server for the folder on 127.0.0.1 (port 0: any free port)."""
    handler = type("Handler", (SiteHandler,), {"quiet": quiet})

    def build(*args, **kwargs):
        return handler(*args, directory=directory, **kwargs)

    return SiteServer(("127.0.0.1", port), build)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--directory", required=True)
    parser.add_argument("--port", type=int, default=8000)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.directory, "index.html")):
        print(f"{args.directory} has no index.html: build it first (scripts/web.sh build)",
              file=sys.stderr)
        return 1
    server = make_server(args.directory, args.port)
    print(f"Nekoflip is at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops the server)",
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
