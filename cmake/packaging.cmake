# Where the game goes when installed, and the packages made from it:
#   cmake --install <build> --strip [--prefix <dir>]
#   cpack --config <build>/CPackConfig.cmake
# Linux: games/nekoflip (as Debian keeps games), the desktop entry, AppStream
# metainfo, the menu icon in the hicolor theme, the man page, the licence and
# the changelog; packed as a .deb. Windows: nekoflip.exe (its pictures and
# icons are compiled in), LICENSE.txt and README.txt, packed as a .zip.

include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(dist_dir ${PROJECT_BINARY_DIR}/dist)

if(WIN32)
    install(TARGETS nekoflip RUNTIME DESTINATION .)
    # CRLF, for Notepad.
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${dist_dir}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    configure_file(${PROJECT_SOURCE_DIR}/res/README-windows.txt.in ${dist_dir}/README.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${dist_dir}/LICENSE.txt ${dist_dir}/README.txt DESTINATION .)
else()
    # Debian and Ubuntu put both /usr/games and /usr/local/games on the PATH.
    set(NEKOFLIP_INSTALL_BINDIR games CACHE STRING
        "Where the program goes, below the prefix (for a prefix whose games/ is not on the PATH: bin)")
    install(TARGETS nekoflip RUNTIME DESTINATION ${NEKOFLIP_INSTALL_BINDIR})
    nekoflip_drop_unneeded_sections(${NEKOFLIP_INSTALL_BINDIR}/nekoflip)
    # The files in res/ are named for the game; installed, they carry the id.
    configure_file(${PROJECT_SOURCE_DIR}/res/nekoflip.desktop.in
                   ${dist_dir}/${NEKOFLIP_APP_ID}.desktop @ONLY)
    install(FILES ${dist_dir}/${NEKOFLIP_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${PROJECT_SOURCE_DIR}/res/nekoflip.metainfo.xml.in
                   ${dist_dir}/${NEKOFLIP_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${dist_dir}/${NEKOFLIP_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    file(GLOB menu_icons CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/res/hicolor
         ${PROJECT_SOURCE_DIR}/res/hicolor/*/apps/nekoflip.*)
    foreach(icon IN LISTS menu_icons)
        get_filename_component(icon_dir ${icon} DIRECTORY)
        get_filename_component(icon_ext ${icon} LAST_EXT)
        install(FILES ${PROJECT_SOURCE_DIR}/res/hicolor/${icon}
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${icon_dir}
                RENAME ${NEKOFLIP_APP_ID}${icon_ext})
    endforeach()

    # Man page and changelog, compressed as Debian wants them: the most, with
    # no name or time stamp inside. The changelog and the copyright are the
    # source package's own, so that both packages hold the same.
    configure_file(${PROJECT_SOURCE_DIR}/res/nekoflip.6.in ${dist_dir}/nekoflip.6 @ONLY)
    find_program(GZIP_PROGRAM gzip REQUIRED)
    add_custom_command(OUTPUT ${dist_dir}/nekoflip.6.gz
        COMMAND ${GZIP_PROGRAM} -9nc ${dist_dir}/nekoflip.6 > ${dist_dir}/nekoflip.6.gz
        DEPENDS ${dist_dir}/nekoflip.6 VERBATIM)
    add_custom_command(OUTPUT ${dist_dir}/changelog.gz
        COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/debian/changelog > ${dist_dir}/changelog.gz
        DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog VERBATIM)
    add_custom_target(nekoflip_docs ALL DEPENDS ${dist_dir}/nekoflip.6.gz ${dist_dir}/changelog.gz)
    install(FILES ${dist_dir}/nekoflip.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
    install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${dist_dir}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/nekoflip)
endif()

set(CPACK_PACKAGE_NAME nekoflip)
set(CPACK_PACKAGE_VENDOR "The Nekoflip developers")
# The address is the source package's Maintainer, the one place it is set.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/control maintainer_line REGEX "^Maintainer: ")
string(REGEX REPLACE "^Maintainer: *" "" CPACK_PACKAGE_CONTACT "${maintainer_line}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME nekoflip-${PROJECT_VERSION}-windows-x86_64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_PACKAGE_NAME nekoflip)
    # Not the distribution's package, which debian/ builds with the shared C++
    # runtime and dpkg-buildflags: this one packs whatever build it is given.
    # Its own version keeps the two apart in name, and sorts before the
    # distribution's, which apt then takes as the upgrade.
    set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION}~local)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The SDL2, fontconfig and FreeType libraries the binary links, found by
    # dpkg-shlibdeps; the fonts the score is drawn with come as a package.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
    # The window frame libdecor draws where a Wayland compositor draws none (GNOME).
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo")
    # The summary is the first line; this is the long text below it.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "The classic 8 x 8 board game with cat faces for discs: you play the white\n cats and move first, the computer answers a tenth of a second later.")
endif()
# Packed files carry the last commit's time rather than the build's, unless
# SOURCE_DATE_EPOCH says otherwise, so that one commit packs to the same
# bytes; outside a git checkout they keep their own times.
find_package(Git QUIET)
if(GIT_EXECUTABLE)
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_source_date.cmake)
    file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND "@GIT_EXECUTABLE@" -C "@PROJECT_SOURCE_DIR@" log -1 --format=%ct
                    OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
    endif()
endif()
]])
endif()
include(CPack)
