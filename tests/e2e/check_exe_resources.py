#!/usr/bin/env python3
"""Checks the resources compiled into the Windows executable, read back with wrestool.

  check_exe_resources.py EXE ICO1.BMP ICO2.BMP
"""

import os
import re
import struct
import subprocess
import sys

RT_BITMAP = 2
RT_GROUP_ICON = 14
RT_MANIFEST = 24
BMP_FILE_HEADER = 14


def wrestool(*args):
    result = subprocess.run(["wrestool", *args], capture_output=True, timeout=60)
    if result.returncode != 0:
        raise RuntimeError(f"wrestool {' '.join(args)}: {result.stderr.decode().strip()}")
    return result.stdout


def names_of(exe, kind):
    listing = wrestool("-l", f"--type={kind}", exe).decode()
    return [m.group(1).strip("'") for m in re.finditer(r"--name=(\S+)", listing)]


def extract(exe, kind, name):
    return wrestool("-x", "-R", f"--type={kind}", f"--name={name}", exe)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    exe, *bitmap_files = sys.argv[1:]
    faults = []
    if not os.path.exists(exe):
        print(f"SKIPPED: no Windows executable at {exe} "
              f"(cmake --preset windows && cmake --build --preset windows)")
        return 77
    try:
        open(exe, "rb").close()
    except OSError as error:
        print(f"FAILED: cannot read the executable: {error}", file=sys.stderr)
        return 1

    for name, path in zip(("ICO1", "ICO2"), bitmap_files):
        with open(path, "rb") as f:
            file_bytes = f.read()
        stored = extract(exe, RT_BITMAP, name)
        if not stored:
            faults.append(f"no bitmap resource {name}")
        elif stored != file_bytes[BMP_FILE_HEADER:]:
            faults.append(f"bitmap {name} ({len(stored)} bytes) is not {path} without its "
                          f"file header ({len(file_bytes) - BMP_FILE_HEADER} bytes)")
        else:
            print(f"bitmap {name}: {len(stored)} bytes, the same as {path} after its header")

    groups = names_of(exe, RT_GROUP_ICON)
    if len(groups) != 2:
        faults.append(f"{len(groups)} icon groups ({groups}), want 2")
    for group in groups:
        directory = extract(exe, RT_GROUP_ICON, group)
        reserved, kind, count = struct.unpack_from("<HHH", directory)
        if reserved != 0 or kind != 1 or len(directory) != 6 + 14 * count:
            faults.append(f"icon group {group} is not an icon directory")
            continue
        sizes = []
        for i in range(count):
            width, height, _colours, _res, _planes, bits, _size, _id = struct.unpack_from(
                "<BBBBHHIH", directory, 6 + 14 * i)
            sizes.append(f"{width or 256}x{height or 256}@{bits}")
        print(f"icon group {group}: {count} images {' '.join(sizes)}")
        if count != 9:
            faults.append(f"icon group {group} holds {count} images, want 9")

    manifests = names_of(exe, RT_MANIFEST)
    if manifests != ["1"]:
        faults.append(f"manifest resources {manifests}, want one with id 1")
    else:
        text = extract(exe, RT_MANIFEST, "1").decode("utf-8", errors="replace")
        level = re.search(r"<requestedExecutionLevel\b([^>]*)>", text)
        attributes = dict(re.findall(r"(\w+)\s*=\s*[\"']([^\"']*)[\"']", level.group(1))) \
            if level else {}
        if attributes.get("level") != "asInvoker" or attributes.get("uiAccess") != "false":
            faults.append(f"the manifest asks for {attributes or 'no execution level'}, want "
                          f"level asInvoker and uiAccess false")
        else:
            print("manifest: requestedExecutionLevel asInvoker, uiAccess false")

    for fault in faults:
        print(f"FAILED: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
