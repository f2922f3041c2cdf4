#!/usr/bin/env python3
"""The local server of scripts/web_server.py, run as scripts/web.sh runs it, on a
scratch folder: its headers, gzip on request, the folder alone, a bad path."""

import argparse
import gzip
import http.client
import os
import shutil
import socket
import subprocess
import sys
import time

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "web_server.py")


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
        listening = subprocess.run(["ss", "-ltnH", f"sport = :{port}"], capture_output=True,
                                   text=True).stdout.split()
        if listening and not any(field.startswith("127.0.0.1:") for field in listening):
            raise Failure(f"the server listens on {listening}, want 127.0.0.1 alone")
    finally:
        server.terminate()
        _, errors = server.communicate(timeout=20)
    if "Traceback" in errors:
        raise Failure(f"the server printed a traceback:\n{errors}")
    print("headers, gzip on request, the folder alone and bad paths: passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as error:
        print(f"FAILED: {error}")
        sys.exit(1)
