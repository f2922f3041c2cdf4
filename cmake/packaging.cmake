# Where the game goes when installed, and the packages made from it:
#   cmake --install <build> --prefix <dir>
#   cpack --config <build>/CPackConfig.cmake
# Linux: bin/nekoflip, a freedesktop menu entry and the program icon in the
# hicolor theme, packed as a .deb. Windows: nekoflip.exe alone (its pictures
# and icons are compiled in), packed as a .zip.

include(GNUInstallDirs)

if(WIN32)
    install(TARGETS nekoflip RUNTIME DESTINATION .)
else()
    install(TARGETS nekoflip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/res/nekoflip.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/hicolor
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
            FILES_MATCHING PATTERN "nekoflip.png")
endif()

set(CPACK_PACKAGE_NAME nekoflip)
set(CPACK_PACKAGE_VENDOR "Nekoflip developers")
set(CPACK_PACKAGE_CONTACT "Nekoflip developers <nekoflip@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME nekoflip-${PROJECT_VERSION}-windows-x86_64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_PACKAGE_NAME nekoflip)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION games)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The SDL2, fontconfig and FreeType libraries the binary links, found by
    # dpkg-shlibdeps; the fonts the score is drawn with come as a package.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
    # The summary is the first line; this is the long text below it.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "The classic 8 x 8 board game with cat faces for discs: you play the white\n cats and move first, the computer answers a tenth of a second later.")
endif()
include(CPack)

# The check that builds both packages and looks inside them.
if(build_tests AND NOT WIN32)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests/install ${PROJECT_BINARY_DIR}/tests/install)
endif()
