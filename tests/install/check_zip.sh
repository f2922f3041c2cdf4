#!/usr/bin/env bash
# Builds the Windows .zip with CPack from the windows preset's build and checks
# what it holds: the program, its licence and a short read-me. Exits 77
# (skipped) when that build has not been made.
#   check_zip.sh <source dir> <windows build dir> <work dir> <version>
set -euo pipefail

source_dir=$1
windows_build=$2
work=$3
version=$4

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
held=$(cd "$work/zip-root" && find . -mindepth 1 | sort | tr '\n' ' ')
[[ "$held" == "./LICENSE.txt ./README.txt ./nekoflip.exe " ]] ||
    fail "the .zip holds $held, want LICENSE.txt, README.txt and nekoflip.exe at its top"

exe=$work/zip-root/nekoflip.exe
file -b "$exe" | grep -q '^PE32+ executable (GUI) x86-64' || fail "nekoflip.exe is $(file -b "$exe")"
python3 "$(dirname "$0")/check_windows_exe.py" "$exe" "$version" || fail "nekoflip.exe is not ready to ship"

# Text for Notepad: CRLF line ends; the licence word for word.
for text in LICENSE.txt README.txt; do
    file -b "$work/zip-root/$text" | grep -q 'with CRLF line terminators' ||
        fail "$text does not end its lines with CRLF: $(file -b "$work/zip-root/$text")"
done
diff <(tr -d '\r' <"$work/zip-root/LICENSE.txt") "$source_dir/LICENSE" ||
    fail "LICENSE.txt is not the licence in LICENSE"
readme=$(tr -d '\r' <"$work/zip-root/README.txt")
[[ "$readme" == "Nekoflip $version"* ]] || fail "README.txt does not start with the name and version"
for topic in "How to play" SmartScreen LICENSE.txt; do
    grep -q "$topic" <<<"$readme" || fail "README.txt says nothing of $topic"
done

echo "the .zip holds the game"
