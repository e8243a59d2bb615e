# SPDX-License-Identifier: GPL-3.0-or-later
# The logo and the icon: their formats and corners, and that the committed files are what
# resources/make_pictures.py draws.
if(NOT ASTEROIDES_GUI)
    return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/qt_test_env.cmake)

add_executable(pictures_test ${CMAKE_CURRENT_LIST_DIR}/pictures_test.cpp)
set_target_properties(pictures_test PROPERTIES AUTOMOC ON)
target_link_libraries(pictures_test PRIVATE Qt6::Gui Qt6::Test)
target_compile_definitions(pictures_test PRIVATE
    ASTEROIDES_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")
add_test(NAME pictures_test COMMAND pictures_test)
asteroides_shell_qt_test_env(pictures_test)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
    add_test(NAME pictures_up_to_date
             COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/resources/make_pictures.py --check)
    set_tests_properties(pictures_up_to_date PROPERTIES TIMEOUT 60)
endif()
