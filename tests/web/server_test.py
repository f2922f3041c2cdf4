#!/usr/bin/env python3
"""The local server of scripts/web_server.py, run as scripts/web.sh runs it, on a
scratch folder: its headers, gzip on request, answers to conditional requests,
the folder alone, a bad path. Then, in this process with a short idle timeout
and a small bound: idle connections closed, half-sent requests beyond the
bound not holding threads or a normal request."""

import argparse
import gzip
import http.client
import os
import shutil
import socket
import subprocess
import sys
import threading
import time

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
SERVER = os.path.join(SCRIPTS, "web_server.py")
sys.path.insert(0, SCRIPTS)

import web_server  # noqa: E402

STEP_TIMEOUT = 30
# The bound and idle timeout of the in-process servers below.
BOUND = 8
IDLE = 0.5
HALF_SENT = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"


class Failure(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def request(port, path, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    connection.request("GET", path, headers=headers or {})
    response = connection.getresponse()
    body = response.read()
    connection.close()
    return response, body


def started(site, **options):
    server = web_server.make_server(site, 0, quiet=True, **options)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    return server, server.server_address[1]


def stopped(server):
    server.shutdown()
    server.server_close()


def connect(port, sending=b""):
    connection = socket.create_connection(("127.0.0.1", port), timeout=STEP_TIMEOUT)
    connection.sendall(sending)
    return connection


def closed_by_server(connection):
    """Waits for the end of the stream (after any answer); False at the deadline."""
    deadline = time.monotonic() + STEP_TIMEOUT
    try:
        while time.monotonic() < deadline:
            if not connection.recv(65536):
                return True
    except ConnectionResetError:
        return True
    except TimeoutError:
        pass
    return False


def still_open(connection):
    connection.setblocking(False)
    try:
        return connection.recv(1) != b""
    except BlockingIOError:
        return True
    except ConnectionResetError:
        return False
    finally:
        connection.settimeout(STEP_TIMEOUT)


def check_idle_connections_closed(site):
    """Nothing sent, half a request, and a kept-alive connection after its answer:
    each closed once IDLE has passed with nothing from the client, not before."""
    server, port = started(site, idle_timeout=IDLE)
    try:
        answered = b"GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
        for what, sending in [("a connection sending nothing", b""),
                              ("half a request", HALF_SENT),
                              ("a kept-alive connection after its answer", answered)]:
            since = time.monotonic()
            with connect(port, sending) as connection:
                if not closed_by_server(connection):
                    raise Failure(f"{what}: still open after {STEP_TIMEOUT} s "
                                  f"with an idle timeout of {IDLE} s")
                waited = time.monotonic() - since
            if waited < IDLE:
                raise Failure(f"{what}: closed after {waited:.2f} s, before the idle timeout")
    finally:
        stopped(server)


def check_half_sent_requests_bounded(site):
    """Three times the bound of half-sent requests, then a normal one, with an idle
    timeout far beyond the test: the normal one is answered, the oldest half-sent
    ones make room and at most BOUND threads are left serving."""
    server, port = started(site, idle_timeout=3600, max_connections=BOUND)
    others = threading.active_count()
    half_sent = []
    try:
        half_sent = [connect(port, HALF_SENT) for _ in range(3 * BOUND)]
        response, body = request(port, "/")
        if response.status != 200 or not body.startswith(b"<!doctype html>"):
            raise Failure(f"a request after {3 * BOUND} half-sent ones: {response.status}")
        # Each new connection beyond the bound ended the one waiting longest.
        ended = len(half_sent) + 1 - BOUND
        for number, connection in enumerate(half_sent[:ended]):
            if not closed_by_server(connection):
                raise Failure(f"half-sent request {number} of {len(half_sent)} still open, "
                              f"with {BOUND} allowed")
        kept = [still_open(connection) for connection in half_sent[ended:]]
        if not all(kept):
            raise Failure(f"the newest half-sent requests were closed: {kept}")
        deadline = time.monotonic() + STEP_TIMEOUT
        while threading.active_count() - others > BOUND:
            if time.monotonic() > deadline:
                raise Failure(f"{threading.active_count() - others} threads serve, "
                              f"with {BOUND} allowed")
            time.sleep(0.05)
    finally:
        for connection in half_sent:
            connection.close()
        stopped(server)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args()
    site = os.path.join(args.work_dir, "site")
    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(site)
    files = {"index.html": b"<!doctype html><title>t</title>", "sw.js": b"// worker\n",
             "nekoflip.js": b"var a = 1;\n" * 400, "nekoflip.wasm": b"\0asm\1\0\0\0" * 300}
    for name, body in files.items():
        with open(os.path.join(site, name), "wb") as f:
            f.write(body)
    with open(os.path.join(args.work_dir, "secret.txt"), "w") as f:
        f.write("outside the folder\n")
    port = free_port()
    server = subprocess.Popen([sys.executable, SERVER, "--directory", site, "--port", str(port)],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        deadline = time.monotonic() + 20
        while True:
            try:
                request(port, "/")
                break
            except OSError:
                if time.monotonic() > deadline or server.poll() is not None:
                    raise Failure("the server did not start")
                time.sleep(0.05)
        for path, kind in [("/", "text/html"), ("/sw.js", "text/javascript"),
                           ("/nekoflip.wasm", "application/wasm")]:
            response, body = request(port, path)
            if (response.status != 200 or response.version != 11 or
                    response.getheader("Cache-Control") != "no-cache" or
                    response.getheader("X-Content-Type-Options") != "nosniff" or
                    not response.getheader("Content-Type", "").startswith(kind)):
                raise Failure(f"{path}: {response.status} HTTP/{response.version / 10} "
                              f"{response.getheaders()}")
        for name in ("nekoflip.js", "nekoflip.wasm"):
            response, body = request(port, "/" + name, {"Accept-Encoding": "gzip, br"})
            if response.getheader("Content-Encoding") != "gzip" or \
                    gzip.decompress(body) != files[name] or len(body) >= len(files[name]):
                raise Failure(f"{name} with gzip accepted: {response.getheaders()}")
            response, body = request(port, "/" + name)
            if response.getheader("Content-Encoding") or body != files[name]:
                raise Failure(f"{name} without gzip accepted: {response.getheaders()}")
        for path in ["/a%00b", "/%00", "/../secret.txt", "/%2e%2e/secret.txt", "/sub/../../secret.txt"]:
            response, body = request(port, path)
            if response.status not in (400, 404) or b"outside" in body:
                raise Failure(f"{path}: {response.status} {body[:80]!r}")
        response, _ = request(port, "/")
        if response.status != 200:
            raise Failure("the server stopped answering after the bad paths")
        # Unchanged since the browser's copy: 304 and no body.
        for path, headers in [("/", {}), ("/nekoflip.js", {}),
                              ("/nekoflip.js", {"Accept-Encoding": "gzip"})]:
            response, _ = request(port, path, headers)
            modified = response.getheader("Last-Modified")
            response, body = request(port, path, {**headers, "If-Modified-Since": modified})
            if response.status != 304 or body:
                raise Failure(f"{path} {headers} if modified since {modified}: "
                              f"{response.status}, {len(body)} bytes")
        listening = subprocess.run(["ss", "-ltnH", f"sport = :{port}"], capture_output=True,
                                   text=True).stdout.split()
        if listening and not any(field.startswith("127.0.0.1:") for field in listening):
            raise Failure(f"the server listens on {listening}, want 127.0.0.1 alone")
        # A second server on the same port says so in one line, naming the setting.
        second = subprocess.run([sys.executable, SERVER, "--directory", site, "--port",
                                 str(port)], capture_output=True, text=True, timeout=60)
        said = second.stderr.strip().splitlines()
        if second.returncode != 1 or len(said) != 1 or "NEKOFLIP_WEB_PORT" not in said[0]:
            raise Failure(f"a second server on port {port}: exit {second.returncode}, "
                          f"said {second.stderr!r}")
    finally:
        server.terminate()
        _, errors = server.communicate(timeout=20)
    if "Traceback" in errors:
        raise Failure(f"the server printed a traceback:\n{errors}")
    check_idle_connections_closed(site)
    check_half_sent_requests_bounded(site)
    print("headers, gzip on request, conditional requests, the folder alone, bad paths, "
          "a port taken, idle connections and half-sent requests: passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as error:
        print(f"FAILED: {error}")
        sys.exit(1)
