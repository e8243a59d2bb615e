# SPDX-License-Identifier: GPL-3.0-or-later
# The window program's command line and its answer when there is no display.
if(NOT ASTEROIDES_GUI)
    return()
endif()
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
    message(STATUS "the command line test needs python3")
    return()
endif()
add_test(NAME command_line
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/command_line_test.py
                 $<TARGET_FILE:asteroides> ${PROJECT_VERSION})
set_tests_properties(command_line PROPERTIES TIMEOUT 120)
