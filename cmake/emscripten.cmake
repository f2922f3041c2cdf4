# Toolchain for the browser build: emscripten's own CMake platform file, found
# beside the emcc on PATH (or under EMSCRIPTEN_ROOT when that is set).
if(DEFINED ENV{EMSCRIPTEN_ROOT} AND EXISTS "$ENV{EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")
    set(_nekoflip_emscripten_root "$ENV{EMSCRIPTEN_ROOT}")
else()
    find_program(_nekoflip_emcc emcc)
    if(NOT _nekoflip_emcc)
        message(FATAL_ERROR "emcc not found: install emscripten (scripts/web.sh does) or set EMSCRIPTEN_ROOT")
    endif()
    # Debian's /usr/bin/emcc leads to /usr/share/emscripten/.
    file(REAL_PATH "${_nekoflip_emcc}" _nekoflip_emcc_real)
    get_filename_component(_nekoflip_emscripten_root "${_nekoflip_emcc_real}" DIRECTORY)
endif()
include("${_nekoflip_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake")

# CMake knows no whole-archive link for emscripten; wasm-ld takes the usual flags.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE
    "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# Linking runs emscripten's JavaScript tools under node, which needs their
# modules (acorn): Debian keeps them in /usr/share/nodejs, where only Debian's
# own node looks by default.
if(EXISTS /usr/share/nodejs AND NOT DEFINED ENV{NODE_PATH})
    set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)
    set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)
endif()
