# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` (and so the Debian packages) puts where: the programs and their manual
# pages, the help page, the desktop entries, the AppStream metainfo, the icons, the documents.
# Included from the top level once the targets exist. Every install() names its package as its
# COMPONENT: `windows` (the package asteroides) or `batch` (asteroides-batch, no Qt).
include(GNUInstallDirs)
include(${PROJECT_SOURCE_DIR}/packaging/man_pages.cmake)

set(ASTEROIDES_RESOURCES ${PROJECT_SOURCE_DIR}/resources)
# "?" opens aide.htm from the current directory: the desktop entry starts the program here.
set(ASTEROIDES_HELP_SUBDIR ${CMAKE_INSTALL_DATADIR}/asteroides)

# A program of one of the packages, with its manual page from its --help (and the sections of
# packaging/<name>.h2m). PROGRAM is a target, or a script of the source tree given by its path:
#   asteroides_program(asteroides-labo windows "one line on what it does")
#   asteroides_program(scripts/sweep.sh batch "one line on what it does")
# A script's page is made from its own --help and --version as well, so it must answer them.
# Other files of a program (data, an entry) are installed with COMPONENT windows or batch.
function(asteroides_program program component description)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
                COMPONENT ${component})
        # Stripping keeps .comment, the names and versions of the compilers that made each
        # object: nothing the program needs, and not the same from one toolchain to the next.
        set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>")
        install(CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"${installed}\"
                                COMMAND_ERROR_IS_FATAL ANY)
            endif()" COMPONENT ${component})
    elseif(EXISTS ${PROJECT_SOURCE_DIR}/${program})
        install(PROGRAMS ${PROJECT_SOURCE_DIR}/${program} DESTINATION ${CMAKE_INSTALL_BINDIR}
                COMPONENT ${component})
    else()
        return()
    endif()
    asteroides_man_page(${program} ${component} "${description}")
endfunction()

asteroides_program(asteroides windows "watch Jupiter clear gaps in a belt of asteroids")
asteroides_program(asteroides-batch batch "run the asteroid belt simulation without a window")
asteroides_program(asteroides-labo windows "watch Jupiter open the Kirkwood gaps in a large belt")
if(TARGET asteroides-batch)
    # Sweeps of the batch program, on a cluster's scheduler or on one machine, and an example;
    # the script runs on Debian's python3 (in scripts/deps.sh), as help2man runs it for its page.
    set(ASTEROIDES_SWEEP ${PROJECT_SOURCE_DIR}/src/sweep/asteroides-sweep)
    asteroides_program(src/sweep/asteroides-sweep batch
                       "run a grid of asteroides-batch runs and collect their gaps")
    install(FILES ${PROJECT_SOURCE_DIR}/src/sweep/examples/gaps.toml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/asteroides-batch/examples COMPONENT batch)
endif()

if(TARGET asteroides)
    install(FILES ${PROJECT_SOURCE_DIR}/aide.htm DESTINATION ${ASTEROIDES_HELP_SUBDIR}
            COMPONENT windows)
    install(FILES ${ASTEROIDES_RESOURCES}/lacunes-kirkwood.png
                  ${ASTEROIDES_RESOURCES}/laboratoire.png
            DESTINATION ${ASTEROIDES_HELP_SUBDIR}/resources COMPONENT windows)
    # The tree under resources/hicolor is laid out as the theme wants it, one size per folder.
    install(DIRECTORY ${ASTEROIDES_RESOURCES}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
            COMPONENT windows)

    # The window's entry's working directory is written when installing, not when configuring,
    # so that `cmake --install build --prefix DIR` points it at DIR. DESTDIR stages files but is
    # not where they will live, so it stays out of the path. Each destination gets its own copy
    # in the build tree: the package and an install elsewhere may be made at the same time. The
    # laboratory's entry opens no help page and keeps the desktop's folder, where its saves go.
    set(entries ${ASTEROIDES_APP_ID})
    if(TARGET asteroides-labo)
        list(APPEND entries ${ASTEROIDES_APP_ID}.labo)
    endif()
    foreach(desktop_id ${entries})
        install(CODE "
            set(ASTEROIDES_HELP_DIR \"\${CMAKE_INSTALL_PREFIX}/${ASTEROIDES_HELP_SUBDIR}\")
            set(ASTEROIDES_APP_ID ${ASTEROIDES_APP_ID})
            string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
            set(entry \"${CMAKE_CURRENT_BINARY_DIR}/desktop-entries/\${destination}/${desktop_id}.desktop\")
            configure_file(\"${ASTEROIDES_RESOURCES}/${desktop_id}.desktop.in\" \"\${entry}\" @ONLY)
            file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
                 TYPE FILE FILES \"\${entry}\")
        " COMPONENT windows)
    endforeach()

    set(ASTEROIDES_METAINFO ${CMAKE_CURRENT_BINARY_DIR}/${ASTEROIDES_APP_ID}.metainfo.xml)
    configure_file(${ASTEROIDES_RESOURCES}/${ASTEROIDES_APP_ID}.metainfo.xml.in
                   ${ASTEROIDES_METAINFO} @ONLY)
    install(FILES ${ASTEROIDES_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
            COMPONENT windows)
endif()

include(${PROJECT_SOURCE_DIR}/packaging/debian.cmake)

# Lets the tests know that installing is wired, so they can check it.
set(ASTEROIDES_INSTALL_RULES ON)
