# SPDX-License-Identifier: GPL-3.0-or-later
# The help page aide.htm: valid HTML, offline, no script; French typography and the radii it
# gives; and every control it names exists.
find_package(Python3 COMPONENTS Interpreter)
find_program(ASTEROIDES_XMLLINT xmllint)
find_program(ASTEROIDES_TIDY tidy)  # Debian package tidy: stricter (HTML5) when present
if(NOT Python3_FOUND OR NOT ASTEROIDES_XMLLINT)
    message(STATUS "help page tests need python3 and xmllint (libxml2-utils)")
    return()
endif()

set(help_page_test ${CMAKE_CURRENT_LIST_DIR}/help_page_test.py)
set(help_page_tidy)
if(ASTEROIDES_TIDY)
    set(help_page_tidy --tidy ${ASTEROIDES_TIDY})
endif()
add_test(NAME help_page_valid
         COMMAND Python3::Interpreter ${help_page_test} valid --page ${PROJECT_SOURCE_DIR}/aide.htm
                 --xmllint ${ASTEROIDES_XMLLINT} ${help_page_tidy})
add_test(NAME help_page_text
         COMMAND Python3::Interpreter ${help_page_test} text --page ${PROJECT_SOURCE_DIR}/aide.htm)
add_test(NAME help_page_controls
         COMMAND Python3::Interpreter ${help_page_test} controls
                 --page ${PROJECT_SOURCE_DIR}/aide.htm --src ${PROJECT_SOURCE_DIR}/src)
# Skipped (77) while a window the page describes has none of its captions in the sources yet.
set_tests_properties(help_page_valid help_page_text help_page_controls PROPERTIES TIMEOUT 60)
set_tests_properties(help_page_controls PROPERTIES SKIP_RETURN_CODE 77)
