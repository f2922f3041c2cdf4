# win32_layer_embed_resources(<target> <rc-file>)
#
# Embeds in <target> every bitmap that the resource script names with a line
#     NAME BITMAP "file.bmp"
# (file paths relative to the script), so LoadBitmapW finds it under NAME, in
# any letter case; with it file@2x.bmp and file@3x.bmp where they exist, the
# same picture at twice and three times the size, for windows drawn at a scale. The bytes go into a C++ source generated at build time and
# compiled into the target itself, where they register at static
# initialisation. The source is made again when the script or a bitmap changes.
# Other resource kinds (icons, manifests) are left to Windows' resource compiler.
# A script that does not exist, or a bitmap line that names a missing file,
# stops the configure.
#
# This file is also the generator: run as a script with -DRC_FILE=... -DOUTPUT=...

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
            if(NOT IS_ABSOLUTE "${path}")
                set(path "${rc_dir}/${path}")
            endif()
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

if(CMAKE_SCRIPT_MODE_FILE)
    if(NOT RC_FILE OR NOT OUTPUT)
        message(FATAL_ERROR "win32_resources.cmake needs -DRC_FILE=... -DOUTPUT=...")
    endif()
    _win32_layer_read_bitmaps("${RC_FILE}" names files)
    set(body "// Generated from ${RC_FILE}; do not edit.\n#include <cstddef>\n\n")
    string(APPEND body "namespace w32layer {\n")
    string(APPEND body "void RegisterBitmapResource(const char* name, const unsigned char* data, std::size_t size);\n")
    string(APPEND body "}\n\nnamespace {\n\n")
    set(registrations "")
    set(index 0)
    foreach(name path IN ZIP_LISTS names files)
        if(NOT EXISTS "${path}")
            # Gone since the configure, which would have stopped.
            message(FATAL_ERROR "${RC_FILE}: bitmap ${name} names ${path}, which does not exist")
        endif()
        file(READ "${path}" hex HEX)
        string(LENGTH "${hex}" hex_length)
        if(hex_length EQUAL 0)
            set(bytes "0")
            set(size 0)
        else()
            string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
            math(EXPR size "${hex_length} / 2")
        endif()
        string(APPEND body "const unsigned char kBitmap${index}[] = {${bytes}};\n")
        string(APPEND registrations
               "        w32layer::RegisterBitmapResource(\"${name}\", kBitmap${index}, ${size});\n")
        math(EXPR index "${index} + 1")
    endforeach()
    string(APPEND body "\nstruct Registration {\n    Registration() {\n${registrations}    }\n};\n")
    string(APPEND body "const Registration registration;\n\n}  // namespace\n")
    # Written only when it changes, so an unchanged script costs no recompilation.
    set(old "")
    if(EXISTS "${OUTPUT}")
        file(READ "${OUTPUT}" old)
    endif()
    if(NOT old STREQUAL body)
        file(WRITE "${OUTPUT}" "${body}")
    endif()
    return()
endif()

set(_WIN32_LAYER_RESOURCES_SCRIPT "${CMAKE_CURRENT_LIST_FILE}" CACHE INTERNAL "")

function(win32_layer_embed_resources target rc_file)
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
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" "-DRC_FILE=${rc_file}" "-DOUTPUT=${output}"
                -P "${_WIN32_LAYER_RESOURCES_SCRIPT}"
        DEPENDS "${rc_file}" ${files} "${_WIN32_LAYER_RESOURCES_SCRIPT}"
        COMMENT "Embedding the bitmaps of ${rc_file}"
        VERBATIM)
    target_sources(${target} PRIVATE "${output}")
endfunction()
