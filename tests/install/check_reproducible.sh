#!/usr/bin/env bash
# Two builds of the last commit give the same bytes, with nothing set by hand
# (SOURCE_DATE_EPOCH unset), in different folders and at different times:
#   windows  two clones built as a user builds them (cmake --preset windows,
#            cmake --build --preset windows, cpack into build/packages):
#            nekoflip.exe and the .zip the same, the .zip's files dated at the
#            commit's time;
#   source   the Debian source package (scripts/source_package.sh) made twice:
#            the same .dsc and tarball, everything in it below nekoflip-VERSION/.
# Exits 77 (skipped) outside a git checkout, or for windows without MinGW-w64.
#   check_reproducible.sh windows|source <source dir> <work dir> <version>
set -euo pipefail

what=$1
source_dir=$2
work=$3
version=$4

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

if ! git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null 2>&1; then
    echo "SKIPPED: $source_dir is not a git checkout, so there is no commit to build twice"
    exit 77
fi
unset SOURCE_DATE_EPOCH
rm -rf "$work"
mkdir -p "$work"
commit_time=$(git -C "$source_dir" log -1 --format=%ct)

# Waits until the clock shows a later second than the given time, so that
# anything stamped with the time would differ.
wait_past() {
    local then=$1
    until (($(date +%s) > then + 1)); do
        sleep 0.2
    done
}

case $what in
    windows)
        if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
            echo "SKIPPED: no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++-posix)"
            exit 77
        fi
        clones=("$work/first/nekoflip" "$work/second/another name")
        finished=0
        for clone in "${clones[@]}"; do
            ((finished == 0)) || wait_past "$finished"
            git clone -q --shared "$source_dir" "$clone"
            (cd "$clone" &&
                cmake --preset windows >build.log 2>&1 &&
                cmake --build --preset windows >>build.log 2>&1 &&
                cpack --config build/windows/CPackConfig.cmake -B build/packages >>build.log 2>&1) ||
                { cat "$clone/build.log" >&2; fail "the Windows build in $clone failed"; }
            finished=$(date +%s)
        done
        first=${clones[0]} second=${clones[1]}
        if ! cmp "$first/build/windows/nekoflip.exe" "$second/build/windows/nekoflip.exe"; then
            echo "differing bytes (offset, octal values):" >&2
            cmp -l "$first/build/windows/nekoflip.exe" "$second/build/windows/nekoflip.exe" | head >&2 || true
            fail "two builds of one commit made different nekoflip.exe files"
        fi
        zip=nekoflip-$version-windows-x86_64.zip
        cmp "$first/build/packages/$zip" "$second/build/packages/$zip" ||
            fail "two builds of one commit made different .zip files"
        # Zip keeps local time to the even second.
        python3 - "$first/build/packages/$zip" "$commit_time" <<'EOF' || fail "the .zip's files are not dated at the commit"
import sys
import time
import zipfile

commit = time.localtime(int(sys.argv[2]))
want = commit[:5] + (commit[5] // 2 * 2,)
wrong = [f"{entry.filename} {entry.date_time}" for entry in zipfile.ZipFile(sys.argv[1]).infolist()
         if entry.date_time != want]
if wrong:
    sys.exit(f"want {want} for every file, got: {', '.join(wrong)}")
EOF
        echo "nekoflip.exe and $zip the same from two folders, $((finished - commit_time)) s after the commit"
        ;;
    source)
        finished=0
        for run in one two; do
            ((finished == 0)) || wait_past "$finished"
            "$source_dir/scripts/source_package.sh" "$work/$run" >/dev/null
            finished=$(date +%s)
        done
        for file in "nekoflip_$version.dsc" "nekoflip_$version.tar.xz"; do
            cmp "$work/one/$file" "$work/two/$file" || fail "two runs made different $file files"
        done
        tar -tJf "$work/one/nekoflip_$version.tar.xz" >"$work/entries.txt"
        if grep -v "^nekoflip-$version/" "$work/entries.txt" >&2; then
            fail "the tarball holds the entries above outside nekoflip-$version/"
        fi
        for file in debian/control debian/rules CMakeLists.txt; do
            grep -qx "nekoflip-$version/$file" "$work/entries.txt" || fail "the tarball lacks $file"
        done
        echo "the source package the same twice, $(wc -l <"$work/entries.txt") entries below nekoflip-$version/"
        ;;
    *)
        echo "usage: $0 windows|source <source dir> <work dir> <version>" >&2
        exit 2
        ;;
esac
