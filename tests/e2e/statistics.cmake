# SPDX-License-Identifier: GPL-3.0-or-later
# The statistics window in the real program under Xvfb and openbox; skipped (77) when a tool
# is missing. Screenshots and the saved chart are kept under <build>/artifacts/e2e/statistics.
if(TARGET asteroides)
    add_test(NAME statistics_e2e
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/statistics_e2e.sh $<TARGET_FILE:asteroides>
                     ${CMAKE_BINARY_DIR}/artifacts/e2e)
    set_tests_properties(statistics_e2e PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
