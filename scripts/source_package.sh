#!/usr/bin/env bash
# Makes the Debian source package, nekoflip_VERSION.dsc and nekoflip_VERSION.tar.xz,
# of the last commit: the tarball's top folder is nekoflip-VERSION whatever
# the checkout's folder is called, and two runs from one commit write the
# same bytes (file times, owners and modes come from the commit, not from
# the checkout).
#   scripts/source_package.sh [--working-tree] [OUT_DIR]
# --working-tree packs the files as they are now instead, committed or not
# (ignored files stay out). OUT_DIR is build/source unless given.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
from=commit
if [[ ${1:-} == --working-tree ]]; then
    from=worktree
    shift
fi
out=${1:-$root/build/source}

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
if ! git -C "$root" rev-parse --verify -q HEAD >/dev/null; then
    echo "$root is not a git checkout with a commit: nothing to make the source package of." >&2
    exit 1
fi
# dpkg-source takes no file time past this: the last commit's time.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}

stage=$(mktemp -d --tmpdir nekoflip-source.XXXXXX)
trap 'rm -rf "$stage"' EXIT
tree=$stage/nekoflip-$version
mkdir "$tree"
# Modes from the umask, for root and any user alike.
umask 022
if [[ $from == commit ]]; then
    git -C "$root" archive --format=tar HEAD | tar -C "$tree" -xf - --no-same-permissions
else
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [[ -e $file ]] && printf '%s\0' "$file"
        done | tar --null -T - -cf -) | tar -C "$tree" -xf - --no-same-permissions
fi
(cd "$stage" && dpkg-source --build "nekoflip-$version" >"$stage/dpkg-source.log" 2>&1) || {
    cat "$stage/dpkg-source.log" >&2
    exit 1
}

mkdir -p "$out"
rm -f "$out/nekoflip_$version.dsc" "$out/nekoflip_$version.tar.xz"
mv "$stage/nekoflip_$version.dsc" "$stage/nekoflip_$version.tar.xz" "$out/"
echo "$out/nekoflip_$version.dsc"
