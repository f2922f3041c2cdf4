# Hardening of the optimised builds on ELF hosts (GCC and Clang): a stack
# protector, stack probes against stack clash, marked branch targets and
# shadow-stack-safe returns (x86), fortified C library calls, read-only
# relocations bound at start, and no compiler notes in the shipped program.
# dpkg-buildflags asks for the same when Debian builds the package (debian/rules
# adds what an older dpkg lacks); a flag it already gave is not repeated.
# MinGW's linker marks the .exe DYNAMIC_BASE, NX_COMPAT and HIGH_ENTROPY_VA;
# that is said once more here so that it cannot be lost.

set(release_configs Release,RelWithDebInfo,MinSizeRel)

if(MINGW)
    add_link_options(-Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va)
elseif(NOT WIN32 AND NOT EMSCRIPTEN AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(given_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS}")
    if(NOT given_flags MATCHES "-fstack-protector")
        add_compile_options($<$<CONFIG:${release_configs}>:-fstack-protector-strong>)
    endif()
    # A second, differing definition would be a warning; the builder's wins.
    if(NOT given_flags MATCHES "_FORTIFY_SOURCE")
        add_compile_definitions($<$<CONFIG:${release_configs}>:_FORTIFY_SOURCE=2>)
    endif()
    add_link_options($<$<CONFIG:${release_configs}>:LINKER:-z,relro,-z,now>)
    # Only where the compilers take them: -fcf-protection is x86's alone.
    include(CheckCCompilerFlag)
    include(CheckCXXCompilerFlag)
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "nekoflip_takes${flag}" takes)
        check_c_compiler_flag(${flag} ${takes}_c)
        check_cxx_compiler_flag(${flag} ${takes}_cxx)
        if(${takes}_c AND ${takes}_cxx AND NOT given_flags MATCHES "${flag}")
            add_compile_options($<$<CONFIG:${release_configs}>:${flag}>)
        endif()
    endforeach()

    # .comment holds each compiler's version string, .note nothing the loader
    # reads; the build id (.note.gnu.build-id) stays for debuggers. Taken out
    # of the installed program (the Debian build's dh_strip does the same).
    function(nekoflip_drop_unneeded_sections installed_program)
        if(CMAKE_OBJCOPY)
            install(CODE "
                if(CMAKE_INSTALL_CONFIG_NAME MATCHES \"^(Release|RelWithDebInfo|MinSizeRel)$\")
                    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                        --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${installed_program}\"
                        COMMAND_ERROR_IS_FATAL ANY)
                endif()")
        endif()
    endfunction()
endif()

if(NOT COMMAND nekoflip_drop_unneeded_sections)
    function(nekoflip_drop_unneeded_sections target)
    endfunction()
endif()
