#!/usr/bin/env bash
# Builds the Linux .deb with CPack and checks what it holds, and that
# `cmake --install` lays the game out where desktops find it.
#   check_packages.sh <source dir> <linux build dir> <work dir>
set -euo pipefail

source_dir=$1
linux_build=$2
work=$3
icon_sizes=(16 32 48 256)

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

rm -rf "$work"
mkdir -p "$work"

# What a desktop needs, below an installation prefix ($1) or a package root.
check_layout() {
    local root=$1 what=$2
    [[ -x "$root/bin/nekoflip" ]] || fail "$what: no executable bin/nekoflip"
    file -b "$root/bin/nekoflip" | grep -q '^ELF 64-bit' || fail "$what: bin/nekoflip is no ELF program"
    local entry="$root/share/applications/nekoflip.desktop"
    [[ -f "$entry" ]] || fail "$what: no share/applications/nekoflip.desktop"
    desktop-file-validate "$entry" || fail "$what: the menu entry does not validate"
    grep -qx 'Exec=nekoflip' "$entry" || fail "$what: the menu entry does not start nekoflip"
    grep -qx 'Icon=nekoflip' "$entry" || fail "$what: the menu entry names another icon"
    local size icon
    for size in "${icon_sizes[@]}"; do
        icon="$root/share/icons/hicolor/${size}x${size}/apps/nekoflip.png"
        [[ -f "$icon" ]] || fail "$what: no ${size}x${size} icon"
        file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
            fail "$what: the ${size}x${size} icon is $(file -b "$icon")"
    done
}

echo "== icons"
# The menu icons are the 32-bit images of the program's icon resource.
mkdir -p "$work/ico"
icotool -x -o "$work/ico" "$source_dir/res/nekoflip.ico" 2>/dev/null
for size in "${icon_sizes[@]}"; do
    cmp "$work/ico/nekoflip_"*"_${size}x${size}x32.png" \
        "$source_dir/res/hicolor/${size}x${size}/apps/nekoflip.png" ||
        fail "res/hicolor/${size}x${size}/apps/nekoflip.png is not the ${size}x${size} image of res/nekoflip.ico"
done

echo "== cmake --install"
cmake --install "$linux_build" --prefix "$work/prefix" >/dev/null
check_layout "$work/prefix" "install"
if ldd "$work/prefix/bin/nekoflip" | grep -q 'not found'; then
    fail "the installed program misses a library: $(ldd "$work/prefix/bin/nekoflip" | grep 'not found')"
fi

echo "== .deb"
cpack -G DEB --config "$linux_build/CPackConfig.cmake" -B "$work/deb" >/dev/null
debs=("$work"/deb/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
[[ $(dpkg-deb --field "$deb" Package) == nekoflip ]] || fail "the package is not called nekoflip"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libsdl2 libfontconfig libfreetype libc6 libstdc++6; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
dpkg-deb -x "$deb" "$work/deb-root"
check_layout "$work/deb-root/usr" ".deb"
cmp "$work/prefix/share/applications/nekoflip.desktop" \
    "$work/deb-root/usr/share/applications/nekoflip.desktop" ||
    fail "the .deb holds another menu entry than the installation"

echo "the installation and the .deb hold the game"
