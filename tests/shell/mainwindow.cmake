# SPDX-License-Identifier: GPL-3.0-or-later
# The main window on the real widgets, on the offscreen platform.
if(NOT ASTEROIDES_GUI)
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/qt_test_env.cmake)

add_executable(mainwindow_test ${CMAKE_CURRENT_LIST_DIR}/mainwindow_test.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/window_fixture.h)
set_target_properties(mainwindow_test PROPERTIES AUTOMOC ON)
target_link_libraries(mainwindow_test PRIVATE asteroides_ui Qt6::Test)
target_include_directories(mainwindow_test PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME mainwindow_test COMMAND mainwindow_test)
asteroides_shell_qt_test_env(mainwindow_test)
