#!/usr/bin/env bash
# Builds the Debian packages as Debian's build machines do: the source package
# of the last commit (scripts/source_package.sh) in a new build chroot
# (mmdebstrap's buildd variant, from this system's Debian mirror) that gets
# only the build dependencies debian/control names, built with its tests by
# dpkg-buildpackage as an ordinary user; then lintian on the .changes, in the
# same chroot. Fails on a failed build or test, or on an E: or W: tag.
#   scripts/debian_clean_build.sh [--working-tree] [--nocheck] [OUT_DIR]
# --working-tree builds the files as they are now, committed or not;
# --nocheck builds with the nocheck profile: no tests, nor their packages. OUT_DIR
# (build/debian-clean unless given) gets the source package, the .debs, the
# .changes, build.log and lintian.txt. Needs mmdebstrap, and root or user
# namespaces (mmdebstrap's unshare mode); NEKOFLIP_SUITE picks another
# release than this system's.
set -euo pipefail

# Run by mmdebstrap on the chroot it has made, as its root (in unshare mode a
# root that may not touch the caller's files: everything comes in and goes
# out through mmdebstrap's copy-in and sync-out). Writes /build/results/ and
# says each step on standard error, marked for the caller.
#   debian_clean_build.sh --in-chroot CHROOT VERSION JOBS [nocheck]
if [[ ${1:-} == --in-chroot ]]; then
    chroot=$2 version=$3 jobs=$4 profile=${5:-}
    results=$chroot/build/results
    profiles=() options="parallel=$jobs" tests="tests included"
    if [[ $profile == nocheck ]]; then
        profiles=(--build-profiles=nocheck) options="$options nocheck" tests="nocheck profile"
    fi
    builder=(chroot "$chroot" setpriv --reuid=1000 --regid=1000 --clear-groups
        env -i HOME=/build PATH=/usr/bin:/bin LC_ALL=C.UTF-8 TERM=dumb)
    echo 'builder:x:1000:1000:Nekoflip builder:/build:/bin/sh' >>"$chroot/etc/passwd"
    echo 'builder:x:1000:' >>"$chroot/etc/group"
    mkdir -p "$results"
    chown -R 1000:1000 "$chroot/build"
    log=$results/build.log

    say() { echo "nekoflip-step: $1" >&2; }
    step() { printf '\n== %s\n' "$1" >>"$log"; say "$1"; }
    # A failed step ends the build here, its status kept for the caller.
    failed() {
        echo "$1" >"$results/failed"
        exit 0
    }
    step "unpacking the source package as the builder"
    "${builder[@]}" sh -c "cd /build && dpkg-source -x nekoflip_$version.dsc" >>"$log" 2>&1 ||
        failed "dpkg-source -x"
    step "installing the build dependencies that debian/control names"
    chroot "$chroot" env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y --no-install-recommends \
        "${profiles[@]}" "/build/nekoflip-$version" >>"$log" 2>&1 || failed "apt-get build-dep"
    step "dpkg-buildpackage -us -uc${profiles[*]/#/ } as the builder, $tests ($jobs jobs)"
    started=$SECONDS
    "${builder[@]}" DEB_BUILD_OPTIONS="$options" \
        sh -c "cd /build/nekoflip-$version && dpkg-buildpackage -us -uc ${profiles[*]}" >>"$log" 2>&1 ||
        failed "dpkg-buildpackage"
    ran=$(grep -Eo '[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -1) || true
    say "built in $((SECONDS - started)) s; ${ran:-no tests run}"
    step "lintian on the .changes"
    chroot "$chroot" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends lintian \
        >>"$log" 2>&1 || failed "apt-get install lintian"
    status=0
    "${builder[@]}" lintian --display-info --color never "/build/nekoflip_${version}_$(chroot "$chroot" \
        dpkg --print-architecture).changes" >"$results/lintian.txt" 2>&1 || status=$?
    cp "$chroot"/build/nekoflip*_* "$results/"
    # 1 is lintian's "found errors"; the tags are counted outside.
    [[ $status -le 1 ]] || failed "lintian (exit status $status)"
    exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
from=() profile=""
while [[ ${1:-} == --* ]]; do
    case $1 in
        --working-tree) from=(--working-tree) ;;
        --nocheck) profile=nocheck ;;
        *) echo "usage: $0 [--working-tree] [--nocheck] [OUT_DIR]" >&2; exit 2 ;;
    esac
    shift
done
out=${1:-$root/build/debian-clean}
out=$(mkdir -p "$out" && cd "$out" && pwd)
jobs=${NEKOFLIP_JOBS:-$(nproc)}

if ! command -v mmdebstrap >/dev/null 2>&1; then
    echo "This needs mmdebstrap, which makes the build chroot: sudo apt-get install mmdebstrap" >&2
    exit 1
fi
# shellcheck disable=SC1091
suite=${NEKOFLIP_SUITE:-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}
suite=${suite:-bookworm}
# This system's own mirror for the suite, its updates and its security
# fixes, as apt here knows them; mmdebstrap's default mirror without them.
mirrors=()
while read -r uri release; do
    case $release in
        "$suite" | "$suite-updates" | "$suite-security") mirrors+=("deb $uri $release main") ;;
    esac
done < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' 'COMPONENT: main' |
    sort -u)

rm -f "$out"/nekoflip_* "$out"/nekoflip-dbgsym_* "$out"/build.log "$out"/mmdebstrap.log \
    "$out"/lintian.txt "$out"/failed
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
started=$SECONDS
echo "Building nekoflip $version in a clean $suite build chroot (log: $out/build.log):"
"$root/scripts/source_package.sh" "${from[@]}" "$out" >/dev/null
echo "  the source package: nekoflip_$version.dsc, top folder nekoflip-$version/"
stage=$(mktemp -d --tmpdir nekoflip-clean-build.XXXXXX)
trap 'rm -rf "$stage"' EXIT
cp "$root/scripts/debian_clean_build.sh" "$stage/"
# Each marked line is a step for the screen; the rest is mmdebstrap's own.
set +e
mmdebstrap --variant=buildd --mode=auto --format=null \
    --customize-hook='mkdir "$1/build"' \
    --customize-hook="copy-in '$out/nekoflip_$version.dsc' '$out/nekoflip_$version.tar.xz' \
        '$stage/debian_clean_build.sh' /build" \
    --customize-hook="bash \"\$1/build/debian_clean_build.sh\" --in-chroot \"\$1\" '$version' '$jobs' $profile" \
    --customize-hook="sync-out /build/results '$out'" \
    "$suite" /dev/null "${mirrors[@]}" 2>&1 </dev/null |
    while IFS= read -r line; do
        case $line in
            nekoflip-step:*) echo "  ${line#nekoflip-step: }" ;;
            *) printf '%s\n' "$line" >>"$out/mmdebstrap.log" ;;
        esac
    done
status=${PIPESTATUS[0]}
set -e

if [[ -f $out/failed || $status -ne 0 || ! -f $out/lintian.txt ]]; then
    [[ -f $out/build.log ]] && tail -n 40 "$out/build.log" >&2
    tail -n 5 "$out/mmdebstrap.log" >&2
    echo "The clean build failed at $(cat "$out/failed" 2>/dev/null || echo "making the chroot")" \
        "(the whole log: $out/build.log, the chroot's: $out/mmdebstrap.log)." >&2
    exit 1
fi

tags=$(grep -cE '^[EWIPX]: ' "$out/lintian.txt" || true)
serious=$(grep -cE '^[EW]: ' "$out/lintian.txt" || true)
echo "Built and tested in $((SECONDS - started)) s; lintian: $tags tags, $serious of them E: or W:" \
    "($out/lintian.txt)."
if [[ $serious -ne 0 ]]; then
    grep -E '^[EW]: ' "$out/lintian.txt" >&2
    exit 1
fi
ls "$out"/*.deb
