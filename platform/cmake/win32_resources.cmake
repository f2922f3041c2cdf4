# win32_layer_embed_resources(<target> <rc-file> [COMPACT])
#
# Embeds in <target> every bitmap that the resource script names with a line
#     NAME BITMAP "file.bmp"
# (file paths relative to the script), so LoadBitmapW finds it under NAME, in
# any letter case; with it file@2x.bmp and file@3x.bmp where they exist, the
# same picture at twice and three times the size, for windows drawn at a
# scale. The bytes go into a C++ source written at build time by
# win32_layer_embed_bitmaps (platform/tools/embed_bitmaps) and compiled into
# the target itself, where they register at static initialisation. With
# COMPACT, and always in a browser build, 24-bit pictures go in a mirrored form
# (src/resources/mirrored_form.h) that the browser downloads in a quarter of
# the bytes and the layer makes whole again at start; elsewhere they stay as
# they are, in the program's read-only data. The source is made again when the
# script or a bitmap changes.
# Other resource kinds (icons, manifests) are left to Windows' resource compiler.
# A script that does not exist, or a bitmap line that names a missing file,
# stops the configure.

# Reads RC_FILE and sets <names_var> and <files_var> to the bitmaps it names.
function(_win32_layer_read_bitmaps rc_file names_var files_var)
    get_filename_component(rc_dir "${rc_file}" DIRECTORY)
    set(lines "")
    if(EXISTS "${rc_file}")
        file(STRINGS "${rc_file}" lines)
    endif()
    set(names "")
    set(files "")
    foreach(line IN LISTS lines)
        # NAME BITMAP [memory options] "file"; keywords in any case, names maybe quoted.
        if(line MATCHES "^[ \t]*(\"?[A-Za-z0-9_#]+\"?)[ \t]+[Bb][Ii][Tt][Mm][Aa][Pp]([ \t]+[A-Za-z]+)*[ \t]+\"([^\"]+)\"")
            set(name "${CMAKE_MATCH_1}")
            set(path "${CMAKE_MATCH_3}")
            string(REPLACE "\"" "" name "${name}")
            string(REPLACE "\\\\" "/" path "${path}")
            string(REPLACE "\\" "/" path "${path}")
            # Normalised, so that one file named two ways is one dependency.
            get_filename_component(path "${path}" ABSOLUTE BASE_DIR "${rc_dir}")
            list(APPEND names "${name}")
            list(APPEND files "${path}")
            # The same picture drawn larger, beside it as file@2x.bmp and
            # file@3x.bmp: embedded as NAME@2x and NAME@3x for scaled windows.
            get_filename_component(dir "${path}" DIRECTORY)
            get_filename_component(stem "${path}" NAME_WLE)
            foreach(factor 2 3)
                if(EXISTS "${dir}/${stem}@${factor}x.bmp")
                    list(APPEND names "${name}@${factor}x")
                    list(APPEND files "${dir}/${stem}@${factor}x.bmp")
                endif()
            endforeach()
        endif()
    endforeach()
    set(${names_var} "${names}" PARENT_SCOPE)
    set(${files_var} "${files}" PARENT_SCOPE)
endfunction()

# The tool runs on the build's host. When the layer is built for another
# system (the browser's WebAssembly), it is built apart, as a project of its
# own, with the host's C++ compiler.
set(_win32_layer_tool_source "${CMAKE_CURRENT_LIST_DIR}/../tools/embed_bitmaps")
if(TARGET win32_layer_embed_bitmaps OR TARGET win32_layer_host_tools)
    # Included before.
elseif(NOT CMAKE_CROSSCOMPILING)
    add_subdirectory("${_win32_layer_tool_source}" "${CMAKE_CURRENT_BINARY_DIR}/tools/embed_bitmaps")
    set(_WIN32_LAYER_EMBED_TOOL win32_layer_embed_bitmaps CACHE INTERNAL "")
    set(_WIN32_LAYER_EMBED_TOOL_DEPENDS win32_layer_embed_bitmaps CACHE INTERNAL "")
else()
    find_program(WIN32_LAYER_HOST_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH
        DOC "The host's C++ compiler, for the tools that run during the build")
    if(NOT WIN32_LAYER_HOST_CXX)
        message(FATAL_ERROR "No C++ compiler for the build's host found: set WIN32_LAYER_HOST_CXX")
    endif()
    # Warnings are errors there when they are here.
    get_property(_win32_layer_options DIRECTORY PROPERTY COMPILE_OPTIONS)
    set(_win32_layer_tool_werror OFF)
    if(CMAKE_COMPILE_WARNING_AS_ERROR OR "-Werror" IN_LIST _win32_layer_options
       OR "/WX" IN_LIST _win32_layer_options)
        set(_win32_layer_tool_werror ON)
    endif()
    set(_win32_layer_host_dir "${CMAKE_CURRENT_BINARY_DIR}/host_tools")
    set(_win32_layer_host_tool "${_win32_layer_host_dir}/win32_layer_embed_bitmaps")
    if(CMAKE_HOST_WIN32)
        string(APPEND _win32_layer_host_tool ".exe")
    endif()
    include(ExternalProject)
    # Built every time, which costs a no-op of the host build; the tool's file
    # changes only when its sources do, and only then are sources written again.
    ExternalProject_Add(win32_layer_host_tools
        SOURCE_DIR "${_win32_layer_tool_source}"
        BINARY_DIR "${_win32_layer_host_dir}"
        CMAKE_ARGS "-DCMAKE_CXX_COMPILER=${WIN32_LAYER_HOST_CXX}" -DCMAKE_BUILD_TYPE=Release
                   "-DWIN32_LAYER_TOOL_WERROR=${_win32_layer_tool_werror}"
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON
        BUILD_BYPRODUCTS "${_win32_layer_host_tool}")
    set(_WIN32_LAYER_EMBED_TOOL "${_win32_layer_host_tool}" CACHE INTERNAL "")
    set(_WIN32_LAYER_EMBED_TOOL_DEPENDS win32_layer_host_tools "${_win32_layer_host_tool}" CACHE INTERNAL "")
endif()

function(win32_layer_embed_resources target rc_file)
    cmake_parse_arguments(PARSE_ARGV 2 arg "COMPACT" "" "")
    set(compact OFF)
    if(arg_COMPACT OR EMSCRIPTEN)
        set(compact ON)
    endif()
    get_filename_component(rc_file "${rc_file}" ABSOLUTE)
    if(NOT EXISTS "${rc_file}")
        message(FATAL_ERROR "win32_layer_embed_resources(${target}): ${rc_file} does not exist")
    endif()
    _win32_layer_read_bitmaps("${rc_file}" names files)
    foreach(name path IN ZIP_LISTS names files)
        if(NOT EXISTS "${path}")
            message(FATAL_ERROR "${rc_file}: bitmap ${name} names ${path}, which does not exist")
        endif()
    endforeach()
    # Configured again when the script changes, since a new line needs new
    # dependencies, and when a bitmap goes missing, which must stop it.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${rc_file}" ${files})
    get_filename_component(rc_name "${rc_file}" NAME_WE)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_${rc_name}_resources.cpp")
    set(compact_option "")
    if(compact)
        set(compact_option --compact)
    endif()
    set(pairs "")
    foreach(name path IN ZIP_LISTS names files)
        list(APPEND pairs "${name}" "${path}")
    endforeach()
    add_custom_command(
        OUTPUT "${output}"
        COMMAND ${_WIN32_LAYER_EMBED_TOOL} --output "${output}" --script "${rc_file}"
                ${compact_option} ${pairs}
        DEPENDS "${rc_file}" ${files} ${_WIN32_LAYER_EMBED_TOOL_DEPENDS}
        COMMENT "Embedding the bitmaps of ${rc_file}"
        VERBATIM)
    target_sources(${target} PRIVATE "${output}")
endfunction()
