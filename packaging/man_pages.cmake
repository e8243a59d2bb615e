# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages asteroides(1), asteroides-batch(1) and asteroides-sweep(1), made at build time
# from the programs' own --help and --version, so that they say what the programs built with them
# do.
find_program(ASTEROIDES_HELP2MAN help2man)  # Debian help2man, in scripts/deps.sh
if(NOT ASTEROIDES_HELP2MAN)
    message(STATUS "no help2man: the manual pages are neither made nor installed")
    return()
endif()

set(ASTEROIDES_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(ASTEROIDES_MAN_PAGES)
# A program built here is named by its target; a script of the project by its file, after the name.
function(asteroides_man_page target name)
    if(ARGC GREATER 2)
        set(program ${ARGV2})
    elseif(TARGET ${target})
        set(program $<TARGET_FILE:${target}>)
    else()
        return()
    endif()
    set(page ${ASTEROIDES_MAN_DIR}/${target}.1.gz)
    set(include ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${target}.h2m)
    set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/man_page.cmake)
    add_custom_command(
        OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ASTEROIDES_MAN_DIR}
        COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${ASTEROIDES_HELP2MAN} -DPROGRAM=${program}
                "-DNAME=${name}" -DINCLUDE=${include} -DVERSION=${PROJECT_VERSION}
                -DOUTPUT=${page} -P ${script}
        DEPENDS ${program} ${include} ${script}
        COMMENT "Manual page ${target}(1) from ${target} --help"
        VERBATIM)
    install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    set(ASTEROIDES_MAN_PAGES ${ASTEROIDES_MAN_PAGES} ${page} PARENT_SCOPE)
endfunction()

asteroides_man_page(asteroides "watch Jupiter clear gaps in a belt of asteroids")
asteroides_man_page(asteroides-batch "run the asteroid belt simulation without a window")
# The sweep's script runs on Debian's python3 (in scripts/deps.sh).
if(ASTEROIDES_SWEEP AND EXISTS /usr/bin/python3)
    asteroides_man_page(asteroides-sweep "run a grid of asteroides-batch runs and collect their gaps"
                        ${ASTEROIDES_SWEEP})
endif()
add_custom_target(man_pages ALL DEPENDS ${ASTEROIDES_MAN_PAGES})
