# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and checks what landed where: the two programs, the help
# page, the icon and a valid desktop entry that starts the program beside its help page.
# cmake -DBUILD_DIR=... -DPREFIX=... -DSOURCE_DIR=... [-DVALIDATE=desktop-file-validate] -P this
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()

foreach(file bin/asteroides bin/asteroides-batch share/asteroides/aide.htm
             share/applications/asteroides.desktop share/icons/hicolor/32x32/apps/asteroides.png)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE_DIR}/resources/icon.png"
                        "${PREFIX}/share/icons/hicolor/32x32/apps/asteroides.png"
                RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "the installed icon is not resources/icon.png")
endif()

set(entry "${PREFIX}/share/applications/asteroides.desktop")
file(READ "${entry}" text)
function(expect_line line)  # a whole line; one argument, so "Education;Science;" stays whole
    string(FIND "\n${text}" "\n${line}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${entry} lacks the line ${line}")
    endif()
endfunction()
expect_line("Type=Application")
expect_line("Name=Astéroïdes")
expect_line("Icon=asteroides")
expect_line("Exec=asteroides")
expect_line("Categories=Education;Science;")
expect_line("Path=${PREFIX}/share/asteroides")
# Where the entry starts the program, "?" must find the page.
if(NOT EXISTS "${PREFIX}/share/asteroides/aide.htm")
    message(FATAL_ERROR "no aide.htm in the entry's working directory")
endif()

if(VALIDATE)
    # Hints (two main categories) are advice; errors and warnings are not accepted.
    execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE result
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0 OR output MATCHES "error:|warning:")
        message(FATAL_ERROR "desktop-file-validate:\n${output}")
    endif()
endif()
