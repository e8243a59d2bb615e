# SPDX-License-Identifier: GPL-3.0-or-later
# The version and the licence where a user sees them: --version of the programs, the help page's
# closing part, the metainfo's release and licence; and the screenshot the metainfo names.
# cmake -DVERSION=... -DPAGE=aide.htm -DMETAINFO=... -DPROGRAMS="a;b" -DSOURCE_DIR=...
#       -P about_test.cmake
cmake_minimum_required(VERSION 3.25)
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
set(licence "GPL-3.0-or-later")
string(REPLACE "." "\\." version_re "${VERSION}")

foreach(program ${PROGRAMS})
    get_filename_component(name "${program}" NAME)
    execute_process(COMMAND "${program}" --version RESULT_VARIABLE result OUTPUT_VARIABLE text)
    if(NOT result EQUAL 0 OR NOT text MATCHES "^${name} ${version_re}\n" OR
       NOT text MATCHES "${licence}")
        message(FATAL_ERROR "${name} --version (status ${result}) does not show "
                            "'${name} ${VERSION}' and the licence:\n${text}")
    endif()
endforeach()

file(READ "${PAGE}" page)
if(NOT page MATCHES "<div id=\"a-propos\">(.*)</div>[ \n]*</body>")
    message(FATAL_ERROR "the help page has no closing part <div id=\"a-propos\"> before </body>")
endif()
set(footer "${CMAKE_MATCH_1}")
# "version 2.3.0.0." at the end of a sentence is the version; "version 2.3.0.01" is not.
if(NOT footer MATCHES "version ${version_re}([^.0-9]|\\.[^0-9])" OR
   NOT footer MATCHES "${licence}")
    message(FATAL_ERROR "the help page's closing part lacks version ${VERSION} or ${licence}:\n"
                        "${footer}")
endif()

file(READ "${METAINFO}" metainfo)
foreach(element "<project_license>${licence}</project_license>"
                "<release version=\"${VERSION}\"")
    string(FIND "${metainfo}" "${element}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the metainfo lacks ${element}")
    endif()
endforeach()

# The screenshots that software centres show are those the repository holds, at the same paths.
string(REGEX MATCHALL "<image[^>]*>[^<]*</image>" images "${metainfo}")
if(images STREQUAL "")
    message(FATAL_ERROR "the metainfo has no screenshot")
endif()
foreach(image ${images})
    if(NOT image MATCHES ">https://raw\\.githubusercontent\\.com/[^/]+/[^/]+/[^/]+/([^<]+)<")
        message(FATAL_ERROR "the metainfo's ${image} is not in the repository")
    endif()
    if(NOT EXISTS "${SOURCE_DIR}/${CMAKE_MATCH_1}")
        message(FATAL_ERROR "the metainfo's screenshot ${CMAKE_MATCH_1} is not in the repository")
    endif()
endforeach()
