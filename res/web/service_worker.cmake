# Writes the service worker: cmake -DTEMPLATE=sw.js.in -DSITE=<site> -DOUTPUT=<sw.js>
#   -DFILES=<file;...> -P service_worker.cmake
# The version is a fingerprint of the site's files, so every changed build
# gets a cache of its own.
set(fingerprint "")
foreach(file IN LISTS FILES)
    file(SHA256 "${SITE}/${file}" hash)
    string(APPEND fingerprint "${file}:${hash};")
endforeach()
string(SHA256 version "${fingerprint}")
string(SUBSTRING "${version}" 0 16 NEKOFLIP_SITE_VERSION)
set(NEKOFLIP_SITE_FILES "\"./\"")
foreach(file IN LISTS FILES)
    string(APPEND NEKOFLIP_SITE_FILES ", \"${file}\"")
endforeach()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
