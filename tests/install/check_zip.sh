#!/usr/bin/env bash
# Builds the Windows .zip with CPack from the windows preset's build and checks
# what it holds. Exits 77 (skipped) when that build has not been made.
#   check_zip.sh <source dir> <windows build dir> <work dir>
set -euo pipefail

source_dir=$1
windows_build=$2
work=$3

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

if [[ ! -f "$windows_build/CPackConfig.cmake" || ! -f "$windows_build/nekoflip.exe" ]]; then
    echo "SKIPPED: no Windows build in $windows_build" \
        "(cmake --preset windows && cmake --build --preset windows)"
    exit 77
fi

rm -rf "$work"
mkdir -p "$work"

cpack -G ZIP --config "$windows_build/CPackConfig.cmake" -B "$work/zip" >/dev/null
zips=("$work"/zip/*.zip)
[[ ${#zips[@]} -eq 1 && -f "${zips[0]}" ]] || fail "expected one .zip, found: ${zips[*]}"
unzip -l "${zips[0]}"
unzip -q "${zips[0]}" -d "$work/zip-root"
exe=$work/zip-root/nekoflip.exe
[[ -f "$exe" ]] || fail "the .zip does not hold nekoflip.exe at its top"
file -b "$exe" | grep -q '^PE32+ executable (GUI) x86-64' || fail "nekoflip.exe is $(file -b "$exe")"
# A static program: no MinGW runtime DLL beside it, none imported.
if x86_64-w64-mingw32-objdump -p "$exe" | grep -iE 'DLL Name: (libstdc|libgcc|libwinpthread)'; then
    fail "nekoflip.exe needs the MinGW runtime DLLs"
fi

echo "the .zip holds the game"
