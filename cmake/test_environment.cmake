# Every test of this build tree runs on private folders inside it: a
# fontconfig configuration and cache that name only the fonts of
# fonts-dejavu-core, and a home folder (so Wine, the window managers, Chromium
# and fontconfig write their settings and caches there). A test run then
# leaves the machine's caches as it found them, and gives the same pixels
# whatever else the machine has installed. TMPDIR stays as it is: programs
# make Unix sockets below it (Chromium does), whose paths a deep build tree
# would make too long; the tests put their scratch files in their own
# build folders instead.
#
# CTest reads the file written here before it starts any test, and every test
# inherits what it sets, the ones discovered in GoogleTest programs and those
# started from Python or shell scripts alike. A test may still set its own
# FONTCONFIG_FILE (the font fixture tests do).

set(NEKOFLIP_TEST_ENV_DIR "${CMAKE_BINARY_DIR}/test-env")

# fonts-dejavu-core's folder: Debian's, then other distributions' places.
find_path(NEKOFLIP_DEJAVU_DIR DejaVuSans.ttf
          PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu
                /usr/share/fonts/dejavu-sans-fonts /usr/share/fonts/TTF
          NO_DEFAULT_PATH)
if(NOT NEKOFLIP_DEJAVU_DIR)
    message(WARNING "DejaVuSans.ttf not found (fonts-dejavu-core): the tests that draw "
                    "text will find no font")
    set(test_font_dir "")
else()
    set(test_font_dir "  <dir>${NEKOFLIP_DEJAVU_DIR}</dir>\n")
endif()

# The six faces fonts-dejavu-core installs; fonts-dejavu-extra puts more in
# the same folder, and they stay out.
set(test_fonts "")
foreach(face DejaVuSans DejaVuSans-Bold DejaVuSansMono DejaVuSansMono-Bold DejaVuSerif
             DejaVuSerif-Bold)
    string(APPEND test_fonts "      <glob>${NEKOFLIP_DEJAVU_DIR}/${face}.ttf</glob>\n")
endforeach()

# Any family falls back to DejaVu Sans, rendered with Debian's default
# settings (slight hinting, grey anti-aliasing), as the tests were made on.
file(WRITE "${NEKOFLIP_TEST_ENV_DIR}/fonts.conf"
"<?xml version=\"1.0\"?>
<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">
<fontconfig>
${test_font_dir}  <cachedir>${NEKOFLIP_TEST_ENV_DIR}/fontconfig-cache</cachedir>
  <selectfont>
    <rejectfont><glob>${NEKOFLIP_DEJAVU_DIR}/*</glob></rejectfont>
    <acceptfont>
${test_fonts}    </acceptfont>
  </selectfont>
  <match target=\"pattern\">
    <edit name=\"family\" mode=\"append_last\"><string>DejaVu Sans</string></edit>
  </match>
  <match target=\"pattern\">
    <edit name=\"antialias\" mode=\"append\"><bool>true</bool></edit>
    <edit name=\"hinting\" mode=\"append\"><bool>true</bool></edit>
    <edit name=\"hintstyle\" mode=\"append\"><const>hintslight</const></edit>
    <edit name=\"rgba\" mode=\"append\"><const>none</const></edit>
    <edit name=\"lcdfilter\" mode=\"append\"><const>lcddefault</const></edit>
  </match>
</fontconfig>
")

set(test_home "${NEKOFLIP_TEST_ENV_DIR}/home")
file(WRITE "${NEKOFLIP_TEST_ENV_DIR}/environment.cmake"
"# Written by cmake/test_environment.cmake: the private folders of this build's tests.
set(ENV{FONTCONFIG_FILE} \"${NEKOFLIP_TEST_ENV_DIR}/fonts.conf\")
unset(ENV{FONTCONFIG_PATH})
unset(ENV{FONTCONFIG_SYSROOT})
set(ENV{HOME} \"${test_home}\")
set(ENV{XDG_CACHE_HOME} \"${test_home}/.cache\")
set(ENV{XDG_CONFIG_HOME} \"${test_home}/.config\")
set(ENV{XDG_DATA_HOME} \"${test_home}/.local/share\")
set(ENV{XDG_STATE_HOME} \"${test_home}/.local/state\")
set(ENV{WINEPREFIX} \"${test_home}/.wine\")
file(MAKE_DIRECTORY \"${test_home}\")
")

# Read wherever CTest starts, the build folder or any folder below it.
function(nekoflip_use_test_environment directory)
    set_property(DIRECTORY ${directory} APPEND PROPERTY TEST_INCLUDE_FILES
                 "${NEKOFLIP_TEST_ENV_DIR}/environment.cmake")
    get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        nekoflip_use_test_environment(${child})
    endforeach()
endfunction()
nekoflip_use_test_environment(${PROJECT_SOURCE_DIR})
