# The layer's own Wayland client: libwayland-client, xkbcommon and libdecor,
# and the protocol code wayland-scanner makes from wayland-protocols' XML at
# build time. win32_layer_add_wayland(<target>) adds it all to the layer;
# set WIN32_LAYER_APP_ID first to give windows that app_id.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WIN32_WAYLAND REQUIRED IMPORTED_TARGET
    wayland-client xkbcommon libdecor-0)
pkg_get_variable(WIN32_WAYLAND_PROTOCOLS wayland-protocols pkgdatadir)
if(NOT WIN32_WAYLAND_PROTOCOLS)
    message(FATAL_ERROR "wayland-protocols is not installed (scripts/setup.sh play)")
endif()
find_program(WIN32_WAYLAND_SCANNER wayland-scanner REQUIRED)

function(win32_layer_add_wayland target)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/wayland_protocols)
    file(MAKE_DIRECTORY ${generated})
    set(sources)
    foreach(xml
            stable/xdg-shell/xdg-shell.xml
            stable/viewporter/viewporter.xml
            staging/fractional-scale/fractional-scale-v1.xml
            unstable/xdg-decoration/xdg-decoration-unstable-v1.xml)
        get_filename_component(name ${xml} NAME_WE)
        set(path ${WIN32_WAYLAND_PROTOCOLS}/${xml})
        add_custom_command(
            OUTPUT ${generated}/${name}-client-protocol.h ${generated}/${name}-protocol.c
            COMMAND ${WIN32_WAYLAND_SCANNER} client-header ${path}
                    ${generated}/${name}-client-protocol.h
            COMMAND ${WIN32_WAYLAND_SCANNER} private-code ${path} ${generated}/${name}-protocol.c
            DEPENDS ${path}
            VERBATIM)
        list(APPEND sources ${generated}/${name}-client-protocol.h ${generated}/${name}-protocol.c)
    endforeach()
    # Generated code, not ours to warn about.
    set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS -w)
    target_sources(${target} PRIVATE ${sources})
    target_include_directories(${target} PRIVATE ${generated})
    target_link_libraries(${target} PRIVATE PkgConfig::WIN32_WAYLAND)
    # The app_id desktops match with the program's desktop entry, when the
    # build names one (WIN32_LAYER_APP_ID); else the program's file name.
    if(WIN32_LAYER_APP_ID)
        target_compile_definitions(${target} PRIVATE WIN32_LAYER_APP_ID="${WIN32_LAYER_APP_ID}")
    endif()
endfunction()
