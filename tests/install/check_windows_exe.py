#!/usr/bin/env python3
"""Checks what a Windows user sees of the shipped executable: its size, the DLLs it
imports, its version resource and its manifest.

  check_windows_exe.py EXE VERSION
"""

import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

MAX_SIZE = 400 * 1024
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "comctl32.dll"}
RT_VERSION = 16
RT_MANIFEST = 24
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
WINDOWS_SETTINGS = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
EXPECTED_STRINGS = {
    "FileDescription": "Nekoflip",
    "ProductName": "Nekoflip",
    "LegalCopyright": "Copyright (c) 2026 The Nekoflip developers",
    "OriginalFilename": "nekoflip.exe",
}


def run(*command):
    result = subprocess.run(command, capture_output=True, timeout=60)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(command)}: {result.stderr.decode().strip()}")
    return result.stdout


def resource(exe, kind, name):
    return run("wrestool", "-x", "-R", f"--type={kind}", f"--name={name}", exe)


def version_nodes(data, offset, end):
    """Yields (key, value bytes, value type, children offsets) of the VS_VERSIONINFO
    tree: each node is wLength, wValueLength, wType, a UTF-16 key, padding to 4
    bytes, the value, padding, then its children."""
    while offset + 6 <= end:
        length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
        if length == 0:
            return
        key_end = offset + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[offset + 6:key_end].decode("utf-16-le")
        value_start = (key_end + 2 + 3) & ~3
        # wValueLength counts words for text values and bytes for binary ones.
        value_size = value_length * 2 if value_type == 1 else value_length
        value = data[value_start:value_start + value_size]
        children = ((value_start + value_size + 3) & ~3, offset + length)
        yield key, value, value_type, children
        offset = (offset + length + 3) & ~3


def check_version(exe, version, faults):
    data = resource(exe, RT_VERSION, 1)
    if not data:
        faults.append("no version resource")
        return
    root = list(version_nodes(data, 0, len(data)))
    if not root or root[0][0] != "VS_VERSION_INFO":
        faults.append("the version resource is no VS_VERSION_INFO")
        return
    _key, fixed, _type, (child, end) = root[0]
    signature, _struct_version, ms, ls, product_ms, product_ls = struct.unpack_from(
        "<IIIIII", fixed)
    wanted = tuple(int(part) for part in version.split(".")) + (0,)
    got = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    product = (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF)
    if signature != 0xFEEF04BD:
        faults.append(f"fixed file info signature {signature:#x}")
    if got != wanted[:4] or product != wanted[:4]:
        faults.append(f"file version {got} and product version {product}, want {wanted[:4]}")
    strings = {}
    for key, _value, _kind, (grand, grand_end) in version_nodes(data, child, end):
        if key != "StringFileInfo":
            continue
        for _table, _v, _t, (entry, entry_end) in version_nodes(data, grand, grand_end):
            for name, value, _vt, _c in version_nodes(data, entry, entry_end):
                strings[name] = value.decode("utf-16-le").rstrip("\0")
    for name, value in {**EXPECTED_STRINGS, "FileVersion": version,
                        "ProductVersion": version}.items():
        if strings.get(name) != value:
            faults.append(f"version string {name} is {strings.get(name)!r}, want {value!r}")
    print(f"version resource: {'.'.join(map(str, got))}, "
          + ", ".join(f"{k} {v!r}" for k, v in sorted(strings.items())))


def check_manifest(exe, faults):
    root = ElementTree.fromstring(resource(exe, RT_MANIFEST, 1))
    controls = [identity for identity in root.iter(f"{ASM_V1}assemblyIdentity")
                if identity.get("name") == "Microsoft.Windows.Common-Controls"]
    if not any(c.get("version") == "6.0.0.0" and c.get("publicKeyToken") == "6595b64144ccf1df"
               and c.get("type") == "win32" for c in controls):
        faults.append("the manifest does not depend on Common Controls 6")
    listed = {os_.get("Id", "").lower() for os_ in root.iter(f"{COMPATIBILITY}supportedOS")}
    missing = [name for guid, name in SUPPORTED_OS.items() if guid not in listed]
    if missing:
        faults.append(f"the manifest does not list {', '.join(missing)} as supported")
    aware = [node.text.strip() if node.text else "" for node in
             root.iter(f"{WINDOWS_SETTINGS}dpiAware")]
    if aware != ["false"]:
        faults.append(f"dpiAware is {aware}, want one entry saying false")
    if not faults:
        print("manifest: Common Controls 6, supportedOS Windows 7 to 11, dpiAware false")


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    exe, version = sys.argv[1:]
    faults = []

    size = os.path.getsize(exe)
    print(f"size: {size} bytes")
    if size > MAX_SIZE:
        faults.append(f"{size} bytes, more than {MAX_SIZE}")

    dump = run("x86_64-w64-mingw32-objdump", "-p", exe).decode()
    dlls = re.findall(r"DLL Name: (\S+)", dump)
    print(f"imports: {' '.join(dlls)}")
    foreign = [dll for dll in dlls if dll.lower() not in SYSTEM_DLLS]
    if foreign or not dlls:
        faults.append(f"imports DLLs beyond the system's: {foreign or 'none found at all'}")

    # Address-space randomisation (with 64-bit addresses) and no executable data.
    characteristics = re.search(r"^DllCharacteristics\s+([0-9a-fA-F]+)$", dump, re.MULTILINE)
    flags = int(characteristics.group(1), 16) if characteristics else 0
    for name, bit in (("HIGH_ENTROPY_VA", 0x20), ("DYNAMIC_BASE", 0x40), ("NX_COMPAT", 0x100)):
        if not flags & bit:
            faults.append(f"not marked {name} (DllCharacteristics {flags:#x})")

    check_version(exe, version, faults)
    check_manifest(exe, faults)

    for fault in faults:
        print(f"FAILED: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
