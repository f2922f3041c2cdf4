# win32_layer_embed_resources(<target> <rc-file> [COMPACT])
#
# Embeds in <target> every bitmap that the resource script names with a line
#     NAME BITMAP "file.bmp"
# (file paths relative to the script), so LoadBitmapW finds it under NAME, in
# any letter case; with it file@2x.bmp and file@3x.bmp where they exist, the
# same picture at twice and three times the size, for windows drawn at a scale. The bytes go into a C++ source generated at build time and
# compiled into the target itself, where they register at static
# initialisation. With COMPACT, and always in a browser build, 24-bit pictures
# go in a mirrored form that the browser downloads in a quarter of the bytes
# and the layer makes whole again at start; elsewhere they stay as they are,
# in the program's read-only data. The source is made again when the script or a bitmap changes.
# Other resource kinds (icons, manifests) are left to Windows' resource compiler.
# A script that does not exist, or a bitmap line that names a missing file,
# stops the configure.
#
# This file is also the generator: run as a script with -DRC_FILE=... -DOUTPUT=...
# [-DCOMPACT=ON]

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

# The number of <bytes> bytes, little-endian, at byte <offset> of <hex>.
function(_win32_layer_hex_number hex offset bytes out)
    set(value 0)
    math(EXPR index "${offset} + ${bytes} - 1")
    foreach(i RANGE ${index} ${offset} -1)
        math(EXPR start "${i} * 2")
        string(SUBSTRING "${hex}" ${start} 2 byte)
        math(EXPR value "(${value} << 8) + 0x${byte}")
    endforeach()
    set(${out} ${value} PARENT_SCOPE)
endfunction()

# Two hex digits of a number below 256.
function(_win32_layer_hex_byte value out)
    math(EXPR hex "${value} + 256" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${hex}" 3 2 hex)
    set(${out} ${hex} PARENT_SCOPE)
endfunction()

# Sets <out> to the mirrored form of a 24-bit uncompressed bitmap of up to 256
# colours, whose pictures are mostly their own mirror image and so take a
# quarter of their size or less: the header as in the file, the number of
# colours less one and the colours, then each row's left half as colour
# numbers, the first and the number of right-half pixels that are not the
# mirror image of the left, their colour numbers and the row's padding
# (resource_registry.cpp makes the file again). The colours go in order of
# red, green and blue, which gzips the colour numbers of smooth edges better
# than the order they are met in. <out> is the header's hex digits and
# <out>_rows the rest's; both are empty for any other file, which is embedded
# as it is.
function(_win32_layer_mirror_bitmap hex out)
    set(${out} "" PARENT_SCOPE)
    set(${out}_rows "" PARENT_SCOPE)
    string(LENGTH "${hex}" length)
    math(EXPR size "${length} / 2")
    if(size LESS 54 OR NOT hex MATCHES "^424d")
        return()
    endif()
    _win32_layer_hex_number("${hex}" 10 4 offset)
    _win32_layer_hex_number("${hex}" 14 4 info_size)
    _win32_layer_hex_number("${hex}" 18 4 width)
    _win32_layer_hex_number("${hex}" 22 4 height)
    _win32_layer_hex_number("${hex}" 28 2 bits)
    _win32_layer_hex_number("${hex}" 30 4 compression)
    if(height GREATER_EQUAL 2147483648)
        math(EXPR height "4294967296 - ${height}")
    endif()
    # A right half of up to 255 pixels, so that a row's counts fit a byte.
    if(NOT info_size EQUAL 40 OR NOT bits EQUAL 24 OR NOT compression EQUAL 0
       OR width LESS 1 OR width GREATER 511 OR height LESS 1 OR offset LESS 54)
        return()
    endif()
    math(EXPR stride "(${width} * 3 + 3) / 4 * 4")
    math(EXPR pixels_end "${offset} + ${stride} * ${height}")
    if(NOT size EQUAL pixels_end)
        return()
    endif()
    math(EXPR left "(${width} + 1) / 2")
    math(EXPR right "${width} - ${left}")
    math(EXPR row_digits "${stride} * 2")
    math(EXPR pixel_digits "${width} * 6")
    math(EXPR pad_digits "${row_digits} - ${pixel_digits}")
    math(EXPR header_digits "${offset} * 2")
    string(SUBSTRING "${hex}" 0 ${header_digits} header)
    # The rows with each pixel as [digits] until the colours are numbered.
    set(colours "")
    set(mirrored "")
    math(EXPR last_row "${height} - 1")
    math(EXPR last_left "${left} - 1")
    math(EXPR last_right "${right} - 1")
    foreach(row RANGE ${last_row})
        math(EXPR start "${header_digits} + ${row} * ${row_digits}")
        string(SUBSTRING "${hex}" ${start} ${row_digits} line)
        foreach(i RANGE ${last_left})
            math(EXPR at "${i} * 6")
            string(SUBSTRING "${line}" ${at} 6 pixel)
            list(APPEND colours ${pixel})
            string(APPEND mirrored "[${pixel}]")
        endforeach()
        set(first -1)
        set(last -1)
        if(right GREATER 0)
            foreach(j RANGE ${last_right})
                math(EXPR at "(${left} + ${j}) * 6")
                math(EXPR from "(${right} - 1 - ${j}) * 6")
                string(SUBSTRING "${line}" ${at} 6 pixel)
                string(SUBSTRING "${line}" ${from} 6 image)
                if(NOT pixel STREQUAL image)
                    if(first LESS 0)
                        set(first ${j})
                    endif()
                    set(last ${j})
                endif()
            endforeach()
        endif()
        if(first LESS 0)
            string(APPEND mirrored "0000")
        else()
            math(EXPR count "${last} - ${first} + 1")
            _win32_layer_hex_byte(${first} first_hex)
            _win32_layer_hex_byte(${count} count_hex)
            string(APPEND mirrored "${first_hex}${count_hex}")
            foreach(j RANGE ${first} ${last})
                math(EXPR at "(${left} + ${j}) * 6")
                string(SUBSTRING "${line}" ${at} 6 pixel)
                list(APPEND colours ${pixel})
                string(APPEND mirrored "[${pixel}]")
            endforeach()
        endif()
        if(pad_digits GREATER 0)
            string(SUBSTRING "${line}" ${pixel_digits} ${pad_digits} pad)
            string(APPEND mirrored "${pad}")
        endif()
        list(REMOVE_DUPLICATES colours)
    endforeach()
    list(LENGTH colours count)
    if(count GREATER 256)
        return()
    endif()
    # Sorted by red, green and blue, the file's bytes backwards.
    set(keys "")
    foreach(colour IN LISTS colours)
        string(SUBSTRING "${colour}" 0 2 blue)
        string(SUBSTRING "${colour}" 2 2 green)
        string(SUBSTRING "${colour}" 4 2 red)
        list(APPEND keys "${red}${green}${blue}${colour}")
    endforeach()
    list(SORT keys)
    set(number 0)
    set(palette "")
    foreach(key IN LISTS keys)
        string(SUBSTRING "${key}" 6 6 colour)
        _win32_layer_hex_byte(${number} number_hex)
        string(REPLACE "[${colour}]" "${number_hex}" mirrored "${mirrored}")
        string(APPEND palette "${colour}")
        math(EXPR number "${number} + 1")
    endforeach()
    math(EXPR count "${count} - 1")
    _win32_layer_hex_byte(${count} count_hex)
    set(${out} "${header}" PARENT_SCOPE)
    set(${out}_rows "${count_hex}${palette}${mirrored}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    if(NOT RC_FILE OR NOT OUTPUT)
        message(FATAL_ERROR "win32_resources.cmake needs -DRC_FILE=... -DOUTPUT=...")
    endif()
    _win32_layer_read_bitmaps("${RC_FILE}" names files)
    set(body "// Generated from ${RC_FILE}; do not edit.\n#include <cstddef>\n\n")
    string(APPEND body "namespace w32layer {\n")
    string(APPEND body "void RegisterBitmapResource(const char* name, const unsigned char* data, std::size_t size);\n")
    string(APPEND body "void RegisterMirroredBitmapResource(const char* name, const unsigned char* data, std::size_t size,\n"
           "                                    std::size_t file_size);\n")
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
        math(EXPR size "${hex_length} / 2")
        set(mirrored "")
        if(COMPACT)
            _win32_layer_mirror_bitmap("${hex}" mirrored)
        endif()
        if(NOT mirrored STREQUAL "")
            # All after the header goes XORed with 0x5a: the pictures' black
            # would otherwise make runs of zero bytes, which wasm-opt cuts out
            # into separate data segments that cost the browser's download
            # more than the zeros did.
            string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${mirrored}")
            string(REGEX MATCHALL "[0-9a-f][0-9a-f]" rows "${mirrored_rows}")
            foreach(byte IN LISTS rows)
                math(EXPR byte "0x${byte} ^ 0x5a" OUTPUT_FORMAT HEXADECIMAL)
                string(APPEND bytes "${byte},")
            endforeach()
            list(LENGTH rows mirrored_size)
            string(LENGTH "${mirrored}" header_length)
            math(EXPR mirrored_size "${mirrored_size} + ${header_length} / 2")
            string(APPEND registrations "        w32layer::RegisterMirroredBitmapResource(\"${name}\", kBitmap${index}, "
                   "${mirrored_size}, ${size});\n")
        else()
            string(APPEND registrations
                   "        w32layer::RegisterBitmapResource(\"${name}\", kBitmap${index}, ${size});\n")
            if(hex_length EQUAL 0)
                set(bytes "0")
            else()
                string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
            endif()
        endif()
        string(APPEND body "const unsigned char kBitmap${index}[] = {${bytes}};\n")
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
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" "-DRC_FILE=${rc_file}" "-DOUTPUT=${output}"
                "-DCOMPACT=${compact}" -P "${_WIN32_LAYER_RESOURCES_SCRIPT}"
        DEPENDS "${rc_file}" ${files} "${_WIN32_LAYER_RESOURCES_SCRIPT}"
        COMMENT "Embedding the bitmaps of ${rc_file}"
        VERBATIM)
    target_sources(${target} PRIVATE "${output}")
endfunction()
