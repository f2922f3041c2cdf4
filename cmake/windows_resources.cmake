# The Windows executable's version resource takes its numbers from project().
# The resource compiler tracks no included files, so the script is rebuilt
# whenever a file it pulls in changes.
if(NOT WIN32)
    return()
endif()

configure_file(${PROJECT_SOURCE_DIR}/res/version.h.in ${PROJECT_BINARY_DIR}/res/version.h @ONLY)
target_include_directories(nekoflip PRIVATE ${PROJECT_BINARY_DIR}/res)
set_source_files_properties(${PROJECT_SOURCE_DIR}/res/nekoflip.rc
    TARGET_DIRECTORY nekoflip
    PROPERTIES OBJECT_DEPENDS
        "${PROJECT_BINARY_DIR}/res/version.h;${PROJECT_SOURCE_DIR}/res/resource.h;${PROJECT_SOURCE_DIR}/res/nekoflip.manifest;${PROJECT_SOURCE_DIR}/res/nekoflip.ico;${PROJECT_SOURCE_DIR}/res/small.ico;${PROJECT_SOURCE_DIR}/res/ico1.bmp;${PROJECT_SOURCE_DIR}/res/ico2.bmp")
