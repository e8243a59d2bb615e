# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` into a prefix inside the build tree, checked file by file; the metainfo as
# software centres validate it.
if(NOT ASTEROIDES_INSTALL_RULES)
    message(STATUS "install rules not included before the tests: no installing test")
    return()
endif()
find_program(ASTEROIDES_DESKTOP_FILE_VALIDATE desktop-file-validate)  # Debian desktop-file-utils
find_program(ASTEROIDES_APPSTREAMCLI appstreamcli)  # Debian appstream
set(validate)
if(ASTEROIDES_DESKTOP_FILE_VALIDATE)
    list(APPEND validate -DVALIDATE=${ASTEROIDES_DESKTOP_FILE_VALIDATE})
endif()
if(ASTEROIDES_APPSTREAMCLI)
    list(APPEND validate -DAPPSTREAMCLI=${ASTEROIDES_APPSTREAMCLI})
endif()
add_test(NAME installing
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-prefix
                 -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DAPP_ID=${ASTEROIDES_APP_ID} ${validate}
                 -P ${CMAKE_CURRENT_LIST_DIR}/installing_test.cmake)
set_tests_properties(installing PROPERTIES TIMEOUT 120)

if(ASTEROIDES_METAINFO)
    if(ASTEROIDES_APPSTREAMCLI)
        # Pedantic hints, which do not change the exit status, fail the test as well.
        add_test(NAME metainfo_valid
                 COMMAND ${ASTEROIDES_APPSTREAMCLI} validate --pedantic --no-net
                         ${ASTEROIDES_METAINFO})
        set_tests_properties(metainfo_valid PROPERTIES FAIL_REGULAR_EXPRESSION "(^|\n)[EWIP]: ")
    else()
        add_test(NAME metainfo_valid COMMAND ${CMAKE_COMMAND} -E echo "SKIP: no appstreamcli")
        set_tests_properties(metainfo_valid PROPERTIES SKIP_REGULAR_EXPRESSION "SKIP:")
    endif()
    set_tests_properties(metainfo_valid PROPERTIES TIMEOUT 60)
endif()
