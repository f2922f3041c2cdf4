# Writes the service worker: cmake -DTEMPLATE=sw.js.in -DSITE=<site> -DOUTPUT=<sw.js>
#   -DFILES=<file;...> -P service_worker.cmake
# The version is a fingerprint of the site's files, so every changed build
# gets a cache of its own; each file's SHA-256 goes in as well, so that the
# worker can tell its own build's files from another's.
set(fingerprint "")
set(NEKOFLIP_SITE_FILES "")
foreach(file IN LISTS FILES)
    file(SHA256 "${SITE}/${file}" hash)
    string(APPEND fingerprint "${file}:${hash};")
    # The page is kept under the folder's own address, where the game starts.
    if(file STREQUAL "index.html")
        set(file "./")
    endif()
    string(APPEND NEKOFLIP_SITE_FILES "\n    \"${file}\": \"${hash}\",")
endforeach()
string(SHA256 version "${fingerprint}")
string(SUBSTRING "${version}" 0 16 NEKOFLIP_SITE_VERSION)
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
# Dated now even when its words stayed: it is the build's last step, and the
# browser tests tell a current site by it.
file(TOUCH "${OUTPUT}")
