# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a program's manual page from its own --help and --version with help2man, compressed as
# Debian wants it (gzip -9n: no name or time stamp inside, so the same build gives the same bytes).
# The page's date is the commit's (SOURCE_DATE_EPOCH), not the day of the build.
# cmake -DHELP2MAN=... -DPROGRAM=... -DNAME="one line" -DINCLUDE=extra.h2m -DVERSION=...
#       -DOUTPUT=name.1.gz -DASTEROIDES_SOURCE_DIR=... -P man_page.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
# Sanitised builds run the programs here too; the toolkit's leftovers at exit are not our leaks.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
set(ENV{LC_ALL} C.UTF-8)

# A program whose --version is not answered yet still gets its page, with the project's version.
set(version_args)
execute_process(COMMAND "${PROGRAM}" --version RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result EQUAL 0)
    set(version_args "--version-string=${VERSION}")
endif()

string(REGEX REPLACE "\\.gz$" "" page "${OUTPUT}")
# The page is written in UTF-8 (help2man's default, C, would turn every accent into "?").
execute_process(COMMAND "${HELP2MAN}" --no-info --locale=C.UTF-8 --section=1 "--name=${NAME}"
                        "--include=${INCLUDE}" ${version_args} "--output=${page}" "${PROGRAM}"
                RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed on ${PROGRAM}:\n${errors}")
endif()
execute_process(COMMAND gzip -9n -c "${page}" OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${page}")
endif()
