# SPDX-License-Identifier: GPL-3.0-or-later
# SOURCE_DATE_EPOCH, the one date that the manual pages and the packages carry, unless the caller
# gives it: the time of the commit being built, or outside a git checkout that of the top
# CMakeLists.txt (a source archive keeps its files' times). Included in script mode with
# ASTEROIDES_SOURCE_DIR set.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git -C "${ASTEROIDES_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
        file(TIMESTAMP "${ASTEROIDES_SOURCE_DIR}/CMakeLists.txt" epoch "%s" UTC)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
