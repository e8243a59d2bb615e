# SPDX-License-Identifier: GPL-3.0-or-later
# Qt Test programs of the platform layer, one CTest test each.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

# QStandardPaths wants a private runtime directory; a fresh one under the build tree.
set(ASTEROIDES_PLATFORM_RUNTIME_DIR ${CMAKE_CURRENT_BINARY_DIR}/runtime)
file(MAKE_DIRECTORY ${ASTEROIDES_PLATFORM_RUNTIME_DIR})
file(CHMOD ${ASTEROIDES_PLATFORM_RUNTIME_DIR} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(asteroides_platform_qt_test name source)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE asteroides_platform Qt6::Test)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    add_test(NAME ${name} COMMAND ${name})
    set(environment QT_QPA_PLATFORM=offscreen QTEST_FUNCTION_TIMEOUT=60000 ${ARGN})
    set_tests_properties(${name} PROPERTIES TIMEOUT 120 ENVIRONMENT "${environment}")
endfunction()

asteroides_platform_qt_test(platform_colorbox_tests colorbox_test.cpp
                            XDG_RUNTIME_DIR=${ASTEROIDES_PLATFORM_RUNTIME_DIR})
# Keeps the caller's runtime directory, where a desktop's sound server is found, so that the
# beep is also tried on whatever this machine has.
asteroides_platform_qt_test(platform_tone_tests tone_test.cpp)
