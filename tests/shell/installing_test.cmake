# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and checks what landed where: the three programs and
# their manual pages, the help page, the icons, the metainfo, the copyright file, a valid desktop
# entry that starts the window beside its help page and one that starts the laboratory.
# cmake -DBUILD_DIR=... -DPREFIX=... -DSOURCE_DIR=... -DAPP_ID=...
#       [-DVALIDATE=desktop-file-validate] [-DAPPSTREAMCLI=appstreamcli] -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

set(LAB_ID ${APP_ID}.labo)
set(icons)
foreach(id ${APP_ID} ${LAB_ID})
    foreach(size 16 22 32 48 64 128 256)
        list(APPEND icons share/icons/hicolor/${size}x${size}/apps/${id}.png)
    endforeach()
    list(APPEND icons share/icons/hicolor/scalable/apps/${id}.svg)
endforeach()
foreach(file bin/asteroides bin/asteroides-batch bin/asteroides-labo share/asteroides/aide.htm
             share/applications/${APP_ID}.desktop share/applications/${LAB_ID}.desktop
             share/metainfo/${APP_ID}.metainfo.xml ${icons}
             share/man/man1/asteroides.1.gz share/man/man1/asteroides-batch.1.gz
             share/man/man1/asteroides-labo.1.gz
             share/doc/asteroides/copyright share/doc/asteroides/changelog.Debian.gz
             share/doc/asteroides/README.md.gz share/doc/asteroides/NEWS.gz
             share/doc/asteroides-batch/copyright share/doc/asteroides-batch/NEWS.gz)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
foreach(icon ${icons})
    string(REPLACE "share/icons/" "resources/" drawn "${icon}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE_DIR}/${drawn}"
                            "${PREFIX}/${icon}" RESULT_VARIABLE different)
    if(different)
        message(FATAL_ERROR "the installed ${icon} is not ${drawn}")
    endif()
endforeach()

function(expect_line line)  # a whole line; one argument, so "Education;Science;" stays whole
    string(FIND "\n${text}" "\n${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${entry} lacks the line ${line}")
    endif()
endfunction()
set(entries)
foreach(id ${APP_ID} ${LAB_ID})
    set(entry "${PREFIX}/share/applications/${id}.desktop")
    list(APPEND entries "${entry}")
    file(READ "${entry}" text)
    expect_line("Type=Application")
    expect_line("Icon=${id}")
    expect_line("Categories=Education;Science;Astronomy;Physics;")
    if(NOT text MATCHES "\nComment=[^\n]+\nComment\\[fr\\]=[^\n]+\n")
        message(FATAL_ERROR "${entry} lacks an English and a French Comment")
    endif()
    if(id STREQUAL APP_ID)
        expect_line("Name=Astéroïdes")
        expect_line("Name[fr]=Astéroïdes")
        expect_line("Exec=asteroides")
        expect_line("Path=${PREFIX}/share/asteroides")
    else()
        expect_line("Name[fr]=Laboratoire des lacunes de Kirkwood")
        expect_line("Exec=asteroides-labo")
        # It opens no page: started in the desktop's folder, the user's, its saves go there.
        if(text MATCHES "\nPath=")
            message(FATAL_ERROR "${entry} starts the laboratory in a folder of its own")
        endif()
    endif()
endforeach()
# Where the entry starts the program, "?" must find the page.
if(NOT EXISTS "${PREFIX}/share/asteroides/aide.htm")
    message(FATAL_ERROR "no aide.htm in the entry's working directory")
endif()
# The pictures the page shows are installed where it looks for them.
file(READ "${PREFIX}/share/asteroides/aide.htm" page)
string(REGEX MATCHALL "<img[^>]* src=\"[^\"]+\"" pictures "${page}")
foreach(picture ${pictures})
    string(REGEX REPLACE ".* src=\"([^\"]+)\"" "\\1" picture "${picture}")
    if(NOT EXISTS "${PREFIX}/share/asteroides/${picture}")
        message(FATAL_ERROR "the help page shows ${picture}, which is not installed beside it")
    endif()
endforeach()

# Each option that a program's --help lists is in its manual page (roff writes "-" as "\-").
foreach(program asteroides asteroides-batch asteroides-labo)
    execute_process(COMMAND "${PREFIX}/bin/${program}" --help OUTPUT_VARIABLE help
                    RESULT_VARIABLE result)
    execute_process(COMMAND gzip -dc "${PREFIX}/share/man/man1/${program}.1.gz"
                    OUTPUT_VARIABLE page)
    string(REPLACE "\\-" "-" page "${page}")
    string(REGEX MATCHALL "(^|[ ,])--[a-z][a-z-]*" options "${help}")
    list(REMOVE_DUPLICATES options)
    if(NOT result EQUAL 0 OR NOT options)
        message(FATAL_ERROR "${program} --help failed or lists no option")
    endif()
    foreach(option ${options})
        string(REGEX REPLACE "^[ ,]" "" option "${option}")
        string(FIND "${page}" "${option}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${program}(1) lacks ${option}, which --help lists")
        endif()
    endforeach()
endforeach()

if(VALIDATE)
    # Hints (two main categories) are advice; errors and warnings are not accepted.
    foreach(entry ${entries})
        execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE result
                        OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0 OR output MATCHES "error:|warning:")
            message(FATAL_ERROR "desktop-file-validate:\n${output}")
        endif()
    endforeach()
endif()
if(APPSTREAMCLI)
    # The installed tree as a software centre reads it: the metainfo, its launchable desktop
    # entry and the icon, all under one prefix.
    execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net "${PREFIX}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "appstreamcli validate-tree:\n${output}")
    endif()
endif()
