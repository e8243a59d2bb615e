# SPDX-License-Identifier: GPL-3.0-or-later
# Manual pages made at build time from the programs' own --help and --version (with help2man and
# the extra sections of packaging/<program>.h2m), so that they say what the programs built with
# them do.
find_program(ASTEROIDES_HELP2MAN help2man)  # Debian help2man, in scripts/deps.sh
if(NOT ASTEROIDES_HELP2MAN)
    message(STATUS "no help2man: the manual pages are neither made nor installed")
endif()
set(ASTEROIDES_MAN_DIR ${CMAKE_BINARY_DIR}/man)

# PROGRAM is a target or a script of the source tree (a path relative to it); its page goes to
# the package of COMPONENT.
function(asteroides_man_page program component name)
    if(NOT ASTEROIDES_HELP2MAN)
        return()
    endif()
    if(TARGET ${program})
        set(command $<TARGET_FILE:${program}>)
        set(dependency ${program})
        set(stem ${program})
    else()
        set(command ${PROJECT_SOURCE_DIR}/${program})
        set(dependency ${command})
        get_filename_component(stem ${program} NAME_WE)
    endif()
    set(page ${ASTEROIDES_MAN_DIR}/${stem}.1.gz)
    set(include ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${stem}.h2m)
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/man_page.cmake)
    add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ASTEROIDES_MAN_DIR}
        COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${ASTEROIDES_HELP2MAN} -DPROGRAM=${command}
                "-DNAME=${name}" -DINCLUDE=${include} -DVERSION=${PROJECT_VERSION}
                -DOUTPUT=${page} -DASTEROIDES_SOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${script}
        DEPENDS ${dependency} ${include} ${script}
                ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/source_date.cmake
        COMMENT "Manual page ${stem}(1) from ${stem} --help"
        VERBATIM)
    add_custom_target(man_${stem} ALL DEPENDS ${page})
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endfunction()
