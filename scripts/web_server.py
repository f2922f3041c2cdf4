#!/usr/bin/env python3
"""Serves the browser build's folder on this machine only (127.0.0.1).

  web_server.py --directory build/web/site [--port 8000]

Only files inside the folder are served. Every answer says Cache-Control:
no-cache (the files keep their names from build to build, so a browser asks
again each time) and X-Content-Type-Options: nosniff; .wasm and .js go gzipped
to a browser that accepts it.

A connection that sends nothing for 10 s is closed, and at most 64 are served
at once: beyond that, the one that has waited longest for its request makes
room, so requests left half-sent cannot hold the server.
"""

import argparse
import datetime
import email.utils
import errno
import gzip
import http.server
import io
import os
import socket
import sys
import threading
import time
import urllib.parse

COMPRESSED = (".wasm", ".js")
IDLE_TIMEOUT = 10
MAX_CONNECTIONS = 64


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

    def setup(self):
        # Every read and write on the connection; a request that is not sent
        # in time ends it (handle_one_request closes on the timeout).
        self.timeout = self.server.idle_timeout
        super().setup()

    def handle_one_request(self):
        self.server.connection_waits(self.connection)
        super().handle_one_request()

    def parse_request(self):
        parsed = super().parse_request()
        # The request's head is in: from here to the answer's end, the
        # connection is not the one to make room.
        self.server.connection_serves(self.connection)
        return parsed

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

    def unchanged_since_asked(self, stat):
        """If-Modified-Since as SimpleHTTPRequestHandler reads it for the files
        it sends itself."""
        if "If-Modified-Since" not in self.headers or "If-None-Match" in self.headers:
            return False
        try:
            asked = email.utils.parsedate_to_datetime(self.headers["If-Modified-Since"])
        except (TypeError, IndexError, OverflowError, ValueError):
            return False
        if asked.tzinfo is None:
            asked = asked.replace(tzinfo=datetime.timezone.utc)
        if asked.tzinfo is not datetime.timezone.utc:
            return False
        modified = datetime.datetime.fromtimestamp(stat.st_mtime, datetime.timezone.utc)
        return modified.replace(microsecond=0) <= asked

    def send_gzipped(self, path):
        stat = os.stat(path)
        if self.unchanged_since_asked(stat):
            self.send_response(304)
            self.end_headers()
            return None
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
    """One thread a connection, at most max_connections of them. Closing it also
    closes the connections that browsers keep open."""

    daemon_threads = True
    # Connections not yet taken wait in the kernel, not in threads.
    request_queue_size = 128

    def __init__(self, *args, idle_timeout=IDLE_TIMEOUT, max_connections=MAX_CONNECTIONS,
                 **kwargs):
        self.idle_timeout = idle_timeout
        self.max_connections = max_connections
        # Each open connection: since when it has waited for a request, None
        # while it is being answered; and those told to make room.
        self.open_connections = {}
        self.ending_connections = set()
        self.connections_changed = threading.Condition()
        super().__init__(*args, **kwargs)

    def connection_waits(self, request):
        with self.connections_changed:
            if request in self.open_connections:
                self.open_connections[request] = time.monotonic()

    def connection_serves(self, request):
        with self.connections_changed:
            if request in self.open_connections:
                self.open_connections[request] = None

    def make_room(self):
        """Waits for a free place, ending the connection that has waited
        longest for its request; False if every place stays busy answering."""
        deadline = time.monotonic() + self.idle_timeout
        with self.connections_changed:
            while len(self.open_connections) >= self.max_connections:
                excess = len(self.open_connections) - self.max_connections + 1
                waiting = [(since, connection) for connection, since
                           in self.open_connections.items()
                           if since is not None and connection not in self.ending_connections]
                if len(self.ending_connections) < excess and waiting:
                    _, oldest = min(waiting, key=lambda entry: entry[0])
                    self.ending_connections.add(oldest)
                    try:
                        # Wakes its thread, which reads the end of the stream.
                        oldest.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass
                    continue
                left = deadline - time.monotonic()
                if left <= 0:
                    return False
                self.connections_changed.wait(left)
        return True

    def process_request(self, request, client_address):
        if not self.make_room():
            self.shutdown_request(request)
            return
        with self.connections_changed:
            self.open_connections[request] = time.monotonic()
        super().process_request(request, client_address)

    def handle_error(self, request, client_address):
        # A client that went away or stopped reading is no fault of the server.
        if not isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            super().handle_error(request, client_address)

    def shutdown_request(self, request):
        with self.connections_changed:
            self.open_connections.pop(request, None)
            self.ending_connections.discard(request)
            self.connections_changed.notify_all()
        super().shutdown_request(request)

    def server_close(self):
        super().server_close()
        with self.connections_changed:
            for connection in list(self.open_connections):
                try:
                    connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
            self.open_connections.clear()
            self.ending_connections.clear()
            self.connections_changed.notify_all()


def make_server(directory, port=0, quiet=False, idle_timeout=IDLE_TIMEOUT,
                max_connections=MAX_CONNECTIONS):
    """A threading server for the folder on 127.0.0.1 (port 0: any free port)."""
    handler = type("Handler", (SiteHandler,), {"quiet": quiet})

    def build(*args, **kwargs):
        return handler(*args, directory=directory, **kwargs)

    return SiteServer(("127.0.0.1", port), build, idle_timeout=idle_timeout,
                      max_connections=max_connections)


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
    try:
        server = make_server(args.directory, args.port)
    except OSError as error:
        if error.errno != errno.EADDRINUSE:
            raise
        print(f"Port {args.port} on 127.0.0.1 is taken; NEKOFLIP_WEB_PORT=<another port> "
              f"scripts/web.sh picks another.", file=sys.stderr)
        return 1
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
