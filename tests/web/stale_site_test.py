#!/usr/bin/env python3
"""The browser tests refuse a built page older than the sources it is built from.

A small build folder of its own stands in for the web preset's: its build.ninja
makes the site's last file, sw.js, from a source that includes a header, as a
compiler reports it, and is itself made from a CMakeLists.txt. Built, the site
is current; with any of the three changed after, it is refused, naming the
command that rebuilds it, and taken again once built again; a site outside any
build folder is taken as it is.
"""

import argparse
import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from browser import REBUILD, refuse_stale  # noqa: E402

# The command writes what it read, as a compiler's depfile does; the ninja
# file itself is made from a CMakeLists.txt, as CMake makes it.
BUILD_NINJA = """rule configure
  command = touch $out
  generator = 1
build build.ninja: configure ../CMakeLists.txt
rule make
  command = cat $in ../header.h > $out && echo "$out: ../header.h" > $out.d
  depfile = $out.d
  deps = gcc
build site/sw.js: make ../source.js
"""


def refusal(site):
    """refuse_stale's exit code and what it printed."""
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        code = refuse_stale(site)
    return code, printed.getvalue()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--work-dir", default=tempfile.gettempdir())
    args = parser.parse_args()
    os.makedirs(args.work_dir, exist_ok=True)
    faults = []
    with tempfile.TemporaryDirectory(prefix="stale-site-", dir=args.work_dir) as root:
        source = os.path.join(root, "source.js")
        header = os.path.join(root, "header.h")
        configuration = os.path.join(root, "CMakeLists.txt")
        build = os.path.join(root, "build")
        site = os.path.join(build, "site")
        os.makedirs(site)
        for path in (source, header, configuration):
            with open(path, "w") as f:
                f.write("// a file of the build\n")
        with open(os.path.join(build, "build.ninja"), "w") as f:
            f.write(BUILD_NINJA)
        ninja = shutil.which("ninja") or shutil.which("ninja-build")
        subprocess.run([ninja, "-C", build], check=True, capture_output=True, timeout=60)
        def back_in_time():
            """The sources two hours ago, what was made of them one hour ago: a
            change can then come after the build without a date in the future.
            Ninja's log, which dates what it made by the clock, goes with it."""
            with contextlib.suppress(FileNotFoundError):
                os.remove(os.path.join(build, ".ninja_log"))
            for path in (source, header, configuration):
                os.utime(path, (now - 7200, now - 7200))
            for path in (os.path.join(site, "sw.js"), os.path.join(build, "build.ninja")):
                os.utime(path, (now - 3600, now - 3600))

        now = time.time()
        back_in_time()
        code, printed = refusal(site)
        if code is not None:
            faults.append(f"a site its build just made was refused: {printed!r}")

        for changed in (header, source, configuration):
            back_in_time()
            os.utime(changed, (now - 1800, now - 1800))
            code, printed = refusal(site)
            if code != 1 or REBUILD not in printed or changed not in printed:
                faults.append(f"a site older than {changed} gave {code} and printed "
                              f"{printed!r}, want 1 and a message naming the file and "
                              f"{REBUILD!r}")
            subprocess.run([ninja, "-C", build], check=True, capture_output=True, timeout=60)
            code, printed = refusal(site)
            if code is not None:
                faults.append(f"a site built again after {changed} changed was refused: "
                              f"{printed!r}")

        # A copy of the site outside any build folder.
        copy = os.path.join(root, "copy")
        shutil.copytree(site, copy)
        code, printed = refusal(copy)
        if code is not None:
            faults.append(f"a site outside a build folder was refused: {printed!r}")
    for fault in faults:
        print(f"FAILED: {fault}")
    if not faults:
        print("a current site taken; one older than its header, its source or its CMake "
              "file refused with the command that rebuilds it, and taken once built again; "
              "one outside a build folder taken")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
