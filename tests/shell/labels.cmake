# SPDX-License-Identifier: GPL-3.0-or-later
# The window's texts in their places with the fonts on hand; the package test runs it again with
# only the fonts that the package's dependencies bring.
if(NOT ASTEROIDES_GUI)
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/qt_test_env.cmake)

add_executable(labels_test ${CMAKE_CURRENT_LIST_DIR}/labels_test.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/window_fixture.h)
set_target_properties(labels_test PROPERTIES AUTOMOC ON)
target_link_libraries(labels_test PRIVATE asteroides_ui Qt6::Test)
target_include_directories(labels_test PRIVATE ${PROJECT_SOURCE_DIR})
add_test(NAME labels_test COMMAND labels_test)
asteroides_shell_qt_test_env(labels_test)
