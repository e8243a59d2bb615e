# SPDX-License-Identifier: GPL-3.0-or-later
# Handing the home page and the help page to the desktop.
if(NOT ASTEROIDES_GUI)
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/qt_test_env.cmake)

add_executable(openurl_test ${CMAKE_CURRENT_LIST_DIR}/openurl_test.cpp)
set_target_properties(openurl_test PROPERTIES AUTOMOC ON)
target_link_libraries(openurl_test PRIVATE asteroides_ui Qt6::Test)
add_test(NAME openurl_test COMMAND openurl_test)
asteroides_shell_qt_test_env(openurl_test)

# The platform's own route, with a stand-in xdg-open, needs a real X server. xvfb-run takes the
# first free display number from 60 on, while the end-to-end scripts' servers take the lowest
# free one themselves (-displayfd): parallel runs meet only with some sixty servers running.
find_program(ASTEROIDES_XVFB_RUN xvfb-run)
if(ASTEROIDES_XVFB_RUN)
    # With a stand-in xdg-open, and with no opener at all.
    foreach(entry "openurl_real_desktop;realDesktopRunsNothing;60"
                  "openurl_no_opener;realDesktopWithoutOpener;61")
        list(GET entry 0 name)
        list(GET entry 1 function)
        list(GET entry 2 display)
        add_test(NAME ${name}
                 COMMAND ${ASTEROIDES_XVFB_RUN} -a -n ${display} -s "-nolisten tcp"
                         $<TARGET_FILE:openurl_test> ${function})
        asteroides_shell_qt_test_env(${name})
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
                     "QT_QPA_PLATFORM=xcb;ASTEROIDES_STUB_DESKTOP=1")
    endforeach()
endif()
