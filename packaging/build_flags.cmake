# SPDX-License-Identifier: GPL-3.0-or-later
# The programs built as Debian builds its own: with the hardening flags of dpkg-buildflags, and
# with nothing of the build's place or time in them, so that two builds of one commit, wherever
# they are made, give the same bytes. The sanitised build is left as it is: it is for finding
# faults, and its runtime checks what the fortified functions would.
option(ASTEROIDES_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(ASTEROIDES_SANITIZE OR ASTEROIDES_TSAN)
    return()
endif()

# Sources and generated files are named from the top of their tree, in the debug information
# and in the messages of assert().
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)

find_program(ASTEROIDES_DPKG_BUILDFLAGS dpkg-buildflags)  # Debian dpkg-dev, in scripts/deps.sh
if(NOT ASTEROIDES_HARDENING)
    return()
elseif(NOT ASTEROIDES_DPKG_BUILDFLAGS)
    message(STATUS "no dpkg-buildflags: the programs are built without Debian's hardening flags")
    return()
endif()
# Every hardening feature, bindnow (-z now) among them; the optimisation and debug flags stay
# the build type's, and the prefix map that names the current folder gives way to the ones above.
set(ENV{DEB_BUILD_MAINT_OPTIONS} hardening=+all)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${ASTEROIDES_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*)$")
    set(hardening_${kind} ${flags})
endforeach()
message(STATUS "Debian's hardening flags: ${hardening_CPPFLAGS} ${hardening_CXXFLAGS} ${hardening_LDFLAGS}")
# _FORTIFY_SOURCE needs the optimiser: a build without it would only warn.
set(optimised $<NOT:$<CONFIG:Debug>>)
add_compile_options("$<${optimised}:${hardening_CPPFLAGS};${hardening_CXXFLAGS}>")
add_link_options(${hardening_LDFLAGS})
