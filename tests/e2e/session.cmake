# SPDX-License-Identifier: GPL-3.0-or-later
# A whole session of a user in the real program under Xvfb and openbox: the parameter bars,
# START, selection, frames, graduations, the statistics window with its zoom and "Sauver" through
# the real dialog, and "?" handed to a stand-in desktop opener. Skipped (77) when a tool is
# missing. Screenshots and the saved chart are kept under <build>/artifacts/e2e/session.
if(TARGET asteroides)
    add_executable(sessioncheck ${CMAKE_CURRENT_LIST_DIR}/sessioncheck.cpp)
    target_link_libraries(sessioncheck PRIVATE Qt6::Gui)
    add_test(NAME session_e2e
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/session_e2e.sh $<TARGET_FILE:asteroides>
                     $<TARGET_FILE:shotcheck> $<TARGET_FILE:sessioncheck>
                     ${CMAKE_SOURCE_DIR}/aide.htm ${CMAKE_BINARY_DIR}/artifacts/e2e)
    set_tests_properties(session_e2e PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
endif()
