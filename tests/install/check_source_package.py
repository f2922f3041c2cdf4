#!/usr/bin/env python3
"""Checks that the version of project() is the version everywhere it is shown,
and that debian/ agrees with the CMake rules and with what the scripts install.
Reads the sources and what configuring the build wrote; builds nothing.

  check_source_package.py SOURCE_DIR BUILD_DIR VERSION APP_ID
"""

import datetime
import email.utils
import os
import re
import subprocess
import sys


def read(*parts):
    with open(os.path.join(*parts), encoding="utf-8") as text:
        return text.read()


def changelog_field(source, field):
    return subprocess.run(["dpkg-parsechangelog", "-l", os.path.join(source, "debian", "changelog"),
                           "-S", field], check=True, capture_output=True, text=True).stdout.strip()


def control_paragraphs(source):
    """debian/control as one dict per paragraph, continuation lines joined by newlines."""
    paragraphs = []
    for block in re.split(r"\n\s*\n", read(source, "debian", "control").strip()):
        fields = {}
        name = None
        for line in block.splitlines():
            if line.startswith("#"):
                continue
            if line[:1] in (" ", "\t") and name:
                fields[name] += "\n" + line.strip()
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def relations(field):
    """(name, version constraint, profile restriction) of each entry of a relation field."""
    entries = []
    for entry in re.split(r",", field):
        entry = entry.strip()
        if not entry:
            continue
        match = re.fullmatch(r"([a-z0-9][a-z0-9.+-]+|\$\{[^}]+\})\s*(\([^)]*\))?\s*(<[^>]*>)?", entry)
        if not match:
            raise ValueError(f"cannot read the relation {entry!r}")
        entries.append((match.group(1), match.group(2) or "", match.group(3) or ""))
    return entries


def cpack_settings(build):
    settings = {}
    for match in re.finditer(r'^set\((CPACK_\w+) "((?:[^"\\]|\\.)*)"\)$',
                             read(build, "CPackConfig.cmake"), re.MULTILINE):
        settings[match.group(1)] = match.group(2).replace("\\n", "\n").replace('\\"', '"')
    return settings


def setup_packages(source, profile):
    """The packages that scripts/setup.sh installs for a profile, its arrays expanded."""
    script = read(source, "scripts", "setup.sh")
    arrays = {}
    for name, body in re.findall(r"^(\w+)_packages=\((.*?)^\)", script, re.MULTILINE | re.DOTALL):
        words = []
        for word in body.split():
            reference = re.fullmatch(r'"\$\{(\w+)_packages\[@\]\}"', word)
            words.extend(arrays[reference.group(1)] if reference else [word])
        arrays[name] = words
    return set(arrays[profile])


def version_resource(source, version):
    """FILEVERSION, PRODUCTVERSION and the two version strings of res/nekoflip.rc, its
    version.h written from version.h.in as CMake writes it."""
    major, minor, patch = version.split(".")
    header = read(source, "res", "version.h.in")
    for name, value in (("PROJECT_VERSION_MAJOR", major), ("PROJECT_VERSION_MINOR", minor),
                        ("PROJECT_VERSION_PATCH", patch), ("PROJECT_VERSION", version)):
        header = header.replace(f"@{name}@", value)
    defines = dict(re.findall(r"^#define (\w+) (.+)$", header, re.MULTILINE))
    script = read(source, "res", "nekoflip.rc")
    for name, value in defines.items():
        script = re.sub(rf"\b{name}\b", value, script)
    found = {}
    for key in ("FILEVERSION", "PRODUCTVERSION"):
        match = re.search(rf"^{key}\s+(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+)\s*$", script, re.MULTILINE)
        found[key] = ".".join(match.groups()) if match else None
    for key in ("FileVersion", "ProductVersion"):
        match = re.search(rf'VALUE\s+"{key}",\s*"([^"]*)"', script)
        found[key] = match.group(1) if match else None
    return found


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    source, build, version, app_id = sys.argv[1:]
    faults = []

    def expect(what, got, want):
        if got != want:
            faults.append(f"{what}: {got!r}, want {want!r}")

    # The version, wherever a player or a packager reads it.
    expect("debian/changelog's latest version", changelog_field(source, "Version"), version)
    cpack = cpack_settings(build)
    expect("CPack's package version", cpack.get("CPACK_PACKAGE_VERSION"), version)
    for key, shown in version_resource(source, version).items():
        expect(f"the .exe's VERSIONINFO {key}", shown, f"{version}.0" if key.isupper() else version)
    metainfo = read(build, "dist", f"{app_id}.metainfo.xml")
    release = re.search(r'<release version="([^"]*)" date="([^"]*)"', metainfo)
    released = email.utils.parsedate_to_datetime(changelog_field(source, "Date"))
    released = released.astimezone(datetime.timezone.utc).date().isoformat()
    expect("the AppStream metainfo's latest release", release and release.groups(), (version, released))
    manual = re.match(r'\.TH NEKOFLIP 6 "([^"]*)" "Nekoflip ([^"]*)"', read(build, "dist", "nekoflip.6"))
    expect("the man page's date and version", manual and manual.groups(), (released, version))
    # The .deb files the README names: the Debian build's (version VERSION)
    # and CPack's, which has a version of its own so that the two differ in name.
    built_debs = {f"nekoflip_{version}_amd64.deb",
                  f"nekoflip_{cpack.get('CPACK_DEBIAN_PACKAGE_VERSION')}_amd64.deb"}
    readme_debs = set(re.findall(r"nekoflip_[0-9][^_\s]*_amd64\.deb", read(source, "README.md")))
    if not readme_debs or not readme_debs <= built_debs:
        faults.append(f"the README names the .deb files {sorted(readme_debs)}, want among {sorted(built_debs)}")
    cpack_deb_version = cpack.get("CPACK_DEBIAN_PACKAGE_VERSION", "")
    if not cpack_deb_version.startswith(version) or cpack_deb_version == version:
        faults.append(f"CPack's .deb version {cpack_deb_version!r} is not one of its own for {version}")

    # A native source package: its version has no Debian revision.
    expect("debian/source/format", read(source, "debian", "source", "format").strip(), "3.0 (native)")

    # debian/control and the CMake rules describe the same package.
    source_fields, binary = control_paragraphs(source)
    expect("Maintainer against CPack's contact", source_fields.get("Maintainer"),
           cpack.get("CPACK_PACKAGE_CONTACT"))
    expect("Section against CPack's", binary.get("Section", source_fields.get("Section")),
           cpack.get("CPACK_DEBIAN_PACKAGE_SECTION"))
    synopsis, _, long_text = binary.get("Description", "").partition("\n")
    expect("the synopsis against CPack's summary", synopsis, cpack.get("CPACK_PACKAGE_DESCRIPTION_SUMMARY"))
    expect("the long description against CPack's", long_text,
           "\n".join(line.strip() for line in cpack.get("CPACK_DEBIAN_PACKAGE_DESCRIPTION", "").splitlines()))
    fixed_depends = {name for name, _, _ in relations(binary.get("Depends", "")) if not name.startswith("$")}
    expect("the package's own Depends against CPack's", fixed_depends,
           {name for name, _, _ in relations(cpack.get("CPACK_DEBIAN_PACKAGE_DEPENDS", ""))})
    expect("Rules-Requires-Root", source_fields.get("Rules-Requires-Root"), "no")

    build_depends = relations(source_fields.get("Build-Depends", ""))
    minimum = re.search(r"cmake_minimum_required\(VERSION ([0-9.]+)\)", read(source, "CMakeLists.txt")).group(1)
    expect("the cmake Build-Depends", [constraint for name, constraint, _ in build_depends if name == "cmake"],
           [f"(>= {minimum})"])
    expect("the debhelper compat level", [c for name, c, _ in build_depends if name == "debhelper-compat"],
           ["(= 13)"])
    # What building needs is what scripts/setup.sh installs to build, and the
    # tests' packages are among those it installs to test.
    playing = setup_packages(source, "play")
    testing = setup_packages(source, "test")
    for name, _, profile in build_depends:
        if name == "debhelper-compat":
            continue
        wanted = testing if profile == "<!nocheck>" else playing
        if name not in wanted:
            faults.append(f"Build-Depends names {name}, which scripts/setup.sh does not install"
                          f" for {'the tests' if profile else 'building'}")

    # The licence, word for word, in the machine-readable copyright.
    licence = read(source, "LICENSE").splitlines()
    holder = re.match(r"Copyright \(c\) (.*)", licence[2]).group(1)
    body = "\n".join(" " + (line if line else ".") for line in licence[4:]) + "\n"
    copyright_text = read(source, "debian", "copyright")
    if not copyright_text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"):
        faults.append("debian/copyright is not in the machine-readable format")
    if f"\nCopyright: {holder}\n" not in copyright_text:
        faults.append(f"debian/copyright does not name {holder}, the holder in LICENSE")
    if not copyright_text.endswith("License: Expat\n" + body):
        faults.append("debian/copyright does not end with the licence of LICENSE")

    # The scripts that dpkg-buildpackage and autopkgtest start.
    tests = read(source, "debian", "tests", "control")
    for name in re.findall(r"^Tests:\s*(.+)$", tests, re.MULTILINE):
        for test in name.split():
            if not os.access(os.path.join(source, "debian", "tests", test), os.X_OK):
                faults.append(f"debian/tests/{test} is not an executable script")
    if not os.access(os.path.join(source, "debian", "rules"), os.X_OK):
        faults.append("debian/rules is not executable")

    for fault in faults:
        print(f"FAILED: {fault}", file=sys.stderr)
    if faults:
        sys.exit(1)
    print(f"version {version} everywhere; debian/ agrees with the CMake rules")


if __name__ == "__main__":
    main()
