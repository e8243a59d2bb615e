# SPDX-License-Identifier: GPL-3.0-or-later
# Which gestures are clicks on the main window, on the offscreen platform.
if(NOT ASTEROIDES_GUI)
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/qt_test_env.cmake)

add_executable(clicks_test ${CMAKE_CURRENT_LIST_DIR}/clicks_test.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/window_fixture.h)
set_target_properties(clicks_test PROPERTIES AUTOMOC ON)
target_link_libraries(clicks_test PRIVATE asteroides_ui Qt6::Test)
target_include_directories(clicks_test PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME clicks_test COMMAND clicks_test)
asteroides_shell_qt_test_env(clicks_test)
