# The statistics window in the real program under Xvfb (needs Xvfb, openbox, xdotool,
# ImageMagick).
if(TARGET asteroides)
    find_program(ASTEROIDES_XVFB Xvfb)
    find_program(ASTEROIDES_XDOTOOL xdotool)
    find_program(ASTEROIDES_OPENBOX openbox)
    if(ASTEROIDES_XVFB AND ASTEROIDES_XDOTOOL AND ASTEROIDES_OPENBOX)
        add_test(NAME statistics_e2e
                 COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/statistics_e2e.sh $<TARGET_FILE:asteroides>)
        set_tests_properties(statistics_e2e PROPERTIES TIMEOUT 120)
    endif()
endif()
