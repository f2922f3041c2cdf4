#!/usr/bin/env bash
# Builds the Linux .deb and the Windows .zip with CPack and checks what they
# hold, and that `cmake --install` lays the game out where desktops find it.
#   check_packages.sh <source dir> <linux build dir> <windows build dir> <work dir>
set -euo pipefail

source_dir=$1
linux_build=$2
windows_build=$3
work=$4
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

echo "== .zip"
[[ -f "$windows_build/CPackConfig.cmake" ]] ||
    fail "no Windows build in $windows_build (cmake --preset windows && cmake --build --preset windows)"
cpack -G ZIP --config "$windows_build/CPackConfig.cmake" -B "$work/zip" >/dev/null
zips=("$work"/zip/*.zip)
[[ ${#zips[@]} -eq 1 && -f "${zips[0]}" ]] || fail "expected one .zip, found: ${zips[*]}"
unzip -l "${zips[0]}"
unzip -q "${zips[0]}" -d "$work/zip-root"
[[ -f "$work/zip-root/nekoflip.exe" ]] || fail "the .zip does not hold nekoflip.exe at its top"
file -b "$work/zip-root/nekoflip.exe" | grep -q '^PE32+ executable (GUI) x86-64' ||
    fail "nekoflip.exe is $(file -b "$work/zip-root/nekoflip.exe")"
# A static program: no MinGW runtime DLL beside it, none imported.
if x86_64-w64-mingw32-objdump -p "$work/zip-root/nekoflip.exe" |
    grep -iE 'DLL Name: (libstdc|libgcc|libwinpthread)'; then
    fail "nekoflip.exe needs the MinGW runtime DLLs"
fi

echo "packages and installation hold the game"
