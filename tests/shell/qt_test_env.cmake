# SPDX-License-Identifier: GPL-3.0-or-later
# Running a Qt Test without a display: offscreen platform, a private runtime directory (mode 0700,
# or QStandardPaths complains), a watchdog below CTest's own timeout.
include_guard(GLOBAL)
find_package(Qt6 REQUIRED COMPONENTS Gui Test)

set(ASTEROIDES_SHELL_RUNTIME_DIR ${CMAKE_CURRENT_BINARY_DIR}/xdg-runtime)
file(MAKE_DIRECTORY ${ASTEROIDES_SHELL_RUNTIME_DIR})
file(CHMOD ${ASTEROIDES_SHELL_RUNTIME_DIR} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

function(asteroides_shell_qt_test_env test)
    set_tests_properties(${test} PROPERTIES TIMEOUT 120 ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${ASTEROIDES_SHELL_RUNTIME_DIR};QTEST_FUNCTION_TIMEOUT=60000")
endfunction()
