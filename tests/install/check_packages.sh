#!/usr/bin/env bash
# Checks that `cmake --install --strip` lays the game out where desktops find
# it, and that the .deb CPack makes from the same build holds the same files,
# passes lintian and has its licence, man page, changelog and metainfo.
#   check_packages.sh <source dir> <linux build dir> <work dir> <version> <AppStream id> [draw_pictures]
set -euo pipefail

source_dir=$1
linux_build=$2
work=$3
version=$4
app_id=$5
draw_pictures=${6:-}
icon_sizes=(16 24 32 48 64 128 256)
max_big_icon=$((64 * 1024))

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"

echo "== pictures"
# What is committed in res/ is what the picture program draws now. PNGs and
# icons are compared by their pixels, so another zlib may pack them otherwise.
if [[ -n "$draw_pictures" ]]; then
    "$draw_pictures" "$work/drawn"
    for disc in ico1 ico2 ico1@2x ico2@2x ico1@3x ico2@3x; do
        cmp "$work/drawn/$disc.bmp" "$source_dir/res/$disc.bmp" ||
            fail "res/$disc.bmp is not what draw_pictures draws"
    done
    svg=hicolor/scalable/apps/nekoflip.svg
    cmp "$work/drawn/$svg" "$source_dir/res/$svg" || fail "res/$svg is not what draw_pictures draws"
    (cd "$work/drawn" && find . -name '*.png' -o -name '*.ico' -o -name '*.svg') | sort >"$work/drawn.list"
    (cd "$source_dir/res" && find hicolor web -name '*.png' -o -name '*.svg' | sed 's|^|./|'
        echo ./nekoflip.ico; echo ./small.ico) | sort >"$work/committed.list"
    diff "$work/drawn.list" "$work/committed.list" || fail "res/ holds other pictures than draw_pictures draws"
    sed -i '\|\.svg$|d' "$work/drawn.list"
    while read -r picture; do
        frames=1
        [[ "$picture" == *.ico ]] && frames=9
        for ((frame = 0; frame < frames; ++frame)); do
            differing=$(compare -metric AE "$work/drawn/$picture[$frame]" \
                "$source_dir/res/$picture[$frame]" null: 2>&1) || true
            [[ "$differing" == 0 ]] ||
                fail "res/$picture (image $frame) differs from what draw_pictures draws: $differing"
        done
    done <"$work/drawn.list"
fi

# What a desktop needs, below an installation prefix or the .deb's /usr.
check_layout() {
    local root=$1 what=$2
    local program="$root/games/nekoflip"
    [[ -x "$program" ]] || fail "$what: no executable games/nekoflip"
    file -b "$program" | grep -q '^ELF 64-bit.*, stripped$' ||
        fail "$what: games/nekoflip is no stripped ELF program: $(file -b "$program")"
    # Hardened, as every optimised build is: relocations read-only and bound
    # at start, a stack protector, fortified library calls, no compiler notes.
    readelf -lW "$program" | grep -q ' GNU_RELRO ' || fail "$what: games/nekoflip has no RELRO segment"
    readelf -dW "$program" | grep -q '(FLAGS).*BIND_NOW' || fail "$what: games/nekoflip is not bound at start"
    local symbols
    symbols=$(readelf --dyn-syms -W "$program")
    grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$what: games/nekoflip has no stack protector"
    grep -qE ' __[a-z]+_chk(@|$)' <<<"$symbols" || fail "$what: games/nekoflip calls no fortified function"
    if readelf -SW "$program" | grep -qE '\] \.(comment|note) '; then
        fail "$what: games/nekoflip keeps a .comment or .note section"
    fi
    if [[ -n "$marks_cet" ]] && ! readelf -nW "$program" | grep -q 'x86 feature: IBT, SHSTK'; then
        fail "$what: games/nekoflip is not marked for branch tracking and shadow stacks"
    fi

    local entry="$root/share/applications/$app_id.desktop"
    [[ -f "$entry" ]] || fail "$what: no share/applications/$app_id.desktop"
    desktop-file-validate "$entry" || fail "$what: the menu entry does not validate"
    grep -qx 'Exec=nekoflip' "$entry" || fail "$what: the menu entry does not start nekoflip"
    grep -qx "Icon=$app_id" "$entry" || fail "$what: the menu entry names another icon"
    # The class part of the window's WM_CLASS (NEKOFLIP_WM_CLASS).
    grep -qx 'StartupWMClass=Nekoflip' "$entry" || fail "$what: the entry does not claim the window"

    local size icon
    for size in "${icon_sizes[@]}"; do
        icon="$root/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
        [[ -f "$icon" ]] || fail "$what: no ${size}x${size} icon"
        file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA," ||
            fail "$what: the ${size}x${size} icon is $(file -b "$icon")"
    done
    icon="$root/share/icons/hicolor/256x256/apps/$app_id.png"
    [[ $(stat -c %s "$icon") -le $max_big_icon ]] ||
        fail "$what: the 256 px icon takes $(stat -c %s "$icon") bytes, more than $max_big_icon"
    # The scalable icon is the same picture: drawn at 256 px it differs from
    # the PNG only along the edges, where the two anti-alias differently.
    local svg="$root/share/icons/hicolor/scalable/apps/$app_id.svg"
    [[ -f "$svg" ]] || fail "$what: no scalable icon"
    rsvg-convert -w 256 -h 256 "$svg" -o "$work/svg.png" || fail "$what: the scalable icon does not draw"
    local error
    error=$(compare -metric RMSE "$work/svg.png" "$icon" null: 2>&1 | sed 's/.*(\(.*\))/\1/') || true
    awk -v e="$error" 'BEGIN { exit !(e != "" && e < 0.03) }' ||
        fail "$what: the scalable icon drawn at 256 px is not the 256 px icon (RMSE $error)"

    local metainfo="$root/share/metainfo/$app_id.metainfo.xml"
    [[ -f "$metainfo" ]] || fail "$what: no share/metainfo/$app_id.metainfo.xml"
    local report
    report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "$what: metainfo: $report"
    if grep -E '^[EW]: ' <<<"$report"; then
        fail "$what: the metainfo has errors or warnings"
    fi
    grep -q "<id>$app_id</id>" "$metainfo" || fail "$what: the metainfo has another id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "$what: the metainfo launches another entry"
    grep -q "<release version=\"$version\"" "$metainfo" || fail "$what: the metainfo lacks release $version"

    local man="$root/share/man/man6/nekoflip.6.gz"
    [[ -f "$man" ]] || fail "$what: no man page share/man/man6/nekoflip.6.gz"
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null) || true
    [[ -z "$warnings" ]] || fail "$what: the man page has faults: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man" 2>/dev/null | grep -q '^EXIT STATUS' ||
        fail "$what: the man page says nothing of the exit status"

    local doc="$root/share/doc/nekoflip"
    head -1 "$doc/copyright" |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "$what: doc/nekoflip/copyright is not in Debian's machine-readable format"
    # Every line of the licence, indented, in the copyright file.
    tail -n +5 "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /' >"$work/licence.expected"
    grep -qF "$(head -1 "$work/licence.expected")" "$doc/copyright" &&
        diff <(tail -n "$(wc -l <"$work/licence.expected")" "$doc/copyright") "$work/licence.expected" ||
        fail "$what: doc/nekoflip/copyright does not end with the licence of LICENSE"
    grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")" "$doc/copyright" ||
        fail "$what: doc/nekoflip/copyright names another holder than LICENSE"
    zcat "$doc/changelog.gz" | head -1 | grep -q "^nekoflip ($version) " ||
        fail "$what: the changelog's latest entry is not version $version"
}

echo "== hardening options of the build's program"
# Every compile unit built with stack probes against stack clash and, on x86,
# with marked branch targets and shadow-stack-safe returns (-fcf-protection).
# GCC writes its options into the debug information of the unstripped program.
built="$linux_build/nekoflip"
wanted=(-fstack-clash-protection)
marks_cet=""
if readelf -hW "$built" | grep -qE 'Machine: +(Advanced Micro Devices X86-64|Intel 80386)'; then
    wanted+=(-fcf-protection)
    # Linked in, the program is marked for branch tracking and shadow stacks
    # only if every object in it is, the C library's start files too: where a
    # one-line program built so is not marked (Debian 12's start files are
    # not), the options above are all there is to see.
    cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$linux_build/CMakeCache.txt")
    echo 'int main() { return 0; }' >"$work/marked.cpp"
    "$cxx" -fcf-protection -Wl,-z,cet-report=warning "$work/marked.cpp" -o "$work/marked" \
        2>"$work/marked.txt" || fail "$cxx does not link a program with -fcf-protection"
    if readelf -nW "$work/marked" | grep -q 'x86 feature: IBT, SHSTK'; then
        marks_cet=1
    else
        echo "no program linked here is marked for branch tracking and shadow stacks:"
        sed 's/^/  /' "$work/marked.txt"
    fi
fi
# A line for each compile unit of the project that lacks one, then their count.
units=$(readelf --debug-dump=info --dwarf-depth=1 "$built" |
    awk -v source="$source_dir/" -v build="$linux_build/" -v flags="${wanted[*]}" '
    function check() {
        if (index(name, source) != 1 && index(name, build) != 1) return
        ++ours
        for (i = 1; i <= n; ++i)
            if (index(producer " ", " " wanted[i] " ") == 0 && index(producer, " " wanted[i] "=") == 0)
                print name " lacks " wanted[i]
    }
    BEGIN { n = split(flags, wanted, " ") }
    /DW_TAG_compile_unit/ { if (name != "") check(); name = ""; producer = "" }
    /DW_AT_producer/ { producer = $0; sub(/^.*DW_AT_producer *: (\(indirect string[^)]*\): )?/, "", producer) }
    /DW_AT_name/ && name == "" { name = $0; sub(/^.*DW_AT_name *: (\(indirect [a-z ]*string[^)]*\): )?/, "", name) }
    END { if (name != "") check(); print ours + 0 }')
count=$(tail -1 <<<"$units")
[[ $count -gt 0 ]] || fail "$built has no compile unit of the project in its debug information"
[[ $(wc -l <<<"$units") -eq 1 ]] || fail "compiled without the hardening options: $(sed '$d' <<<"$units")"
echo "$count compile units built with ${wanted[*]}"

echo "== cmake --install --strip"
cmake --install "$linux_build" --strip --prefix "$work/prefix" >/dev/null
check_layout "$work/prefix" "install"
if ldd "$work/prefix/games/nekoflip" | grep -q 'not found'; then
    fail "the installed program misses a library: $(ldd "$work/prefix/games/nekoflip" | grep 'not found')"
fi

echo "== .deb"
cpack -G DEB --config "$linux_build/CPackConfig.cmake" -B "$work/deb" >/dev/null
debs=("$work"/deb/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
[[ $(dpkg-deb --field "$deb" Package) == nekoflip ]] || fail "the package is not called nekoflip"
# This release, but never the distribution's build of it (debian/), which is
# version $version: a version of its own that sorts before that one, and so
# another file name.
deb_version=$(dpkg-deb --field "$deb" Version)
[[ $deb_version == "$version"[~]* ]] && dpkg --compare-versions "$deb_version" lt "$version" ||
    fail "the package is version $deb_version, not one of $version's that sorts before $version"
[[ $(basename "$deb") == "nekoflip_${deb_version}_$(dpkg-deb --field "$deb" Architecture).deb" ]] ||
    fail "the .deb is called $(basename "$deb"), not after its version $deb_version"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libsdl2 libfontconfig libfreetype libc6 fonts-dejavu-core; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
# And the package of every library the program itself loads.
program="$work/prefix/games/nekoflip"
for soname in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
    # awk reads all of ldd's output: leaving early could end ldd by SIGPIPE,
    # which pipefail and set -e would turn into a silent exit.
    path=$(ldd "$program" | awk -v name="$soname" \
        'found == "" && index($0, name) { for (i = 1; i <= NF; ++i) if ($i ~ /^\//) { found = $i; break } }
         END { print found }')
    [[ -n $path ]] || fail "ldd finds no $soname"
    owner=""
    for candidate in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr$path"; do
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [[ -n $owner ]] && break
    done
    [[ -n $owner ]] || fail "no package holds $soname ($path)"
    [[ "$depends" == *"$owner"* ]] || fail "Depends lacks $owner, which holds $soname: $depends"
done
dpkg-deb -x "$deb" "$work/deb-root"
check_layout "$work/deb-root/usr" ".deb"
diff <(cd "$work/prefix" && find . | sort) <(cd "$work/deb-root/usr" && find . | sort) ||
    fail "the .deb holds other files than the installation"
cmp "$work/prefix/share/applications/$app_id.desktop" \
    "$work/deb-root/usr/share/applications/$app_id.desktop" ||
    fail "the .deb holds another menu entry than the installation"

echo "== lintian"
# Exit status 1 means it found errors, 2 that it could not look.
status=0
lintian "$deb" >"$work/lintian.txt" 2>&1 || status=$?
# It warns when run as root, which is all it says about that.
grep -v '^running with root privileges is not recommended!$' "$work/lintian.txt" || true
[[ $status -le 1 ]] || fail "lintian could not check the .deb (exit status $status)"
if grep -E '^[EW]: ' "$work/lintian.txt" >/dev/null || [[ $status -ne 0 ]]; then
    fail "lintian reports errors or warnings"
fi

echo "the installation and the .deb hold the game"
