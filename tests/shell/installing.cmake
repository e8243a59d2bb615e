# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` into a prefix inside the build tree, checked file by file.
if(NOT ASTEROIDES_INSTALL_RULES)
    message(STATUS "install rules not included before the tests: no installing test")
    return()
endif()
find_program(ASTEROIDES_DESKTOP_FILE_VALIDATE desktop-file-validate)  # Debian desktop-file-utils
set(validate)
if(ASTEROIDES_DESKTOP_FILE_VALIDATE)
    set(validate -DVALIDATE=${ASTEROIDES_DESKTOP_FILE_VALIDATE})
endif()
add_test(NAME installing
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-prefix
                 -DSOURCE_DIR=${PROJECT_SOURCE_DIR} ${validate}
                 -P ${CMAKE_CURRENT_LIST_DIR}/installing_test.cmake)
set_tests_properties(installing PROPERTIES TIMEOUT 120)
