# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` (and so the Debian package) puts where: the two programs and their manual
# pages, the help page, the desktop entry, the AppStream metainfo, the icons, the copyright file.
# Included from the top level once the targets exist.
include(GNUInstallDirs)

set(ASTEROIDES_RESOURCES ${PROJECT_SOURCE_DIR}/resources)
# "?" opens aide.htm from the current directory: the desktop entry starts the program here.
set(ASTEROIDES_HELP_SUBDIR ${CMAKE_INSTALL_DATADIR}/asteroides)

if(TARGET asteroides-batch)
    install(TARGETS asteroides-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Sweeps of the batch program, on a cluster's scheduler or on one machine, and an example.
    set(ASTEROIDES_SWEEP ${PROJECT_SOURCE_DIR}/src/sweep/asteroides-sweep)
    install(PROGRAMS ${ASTEROIDES_SWEEP} DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/src/sweep/examples/gaps.toml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/asteroides/examples)
endif()

if(TARGET asteroides)
    install(TARGETS asteroides RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/aide.htm DESTINATION ${ASTEROIDES_HELP_SUBDIR})
    install(FILES ${ASTEROIDES_RESOURCES}/lacunes-kirkwood.png
                  ${ASTEROIDES_RESOURCES}/laboratoire.png
            DESTINATION ${ASTEROIDES_HELP_SUBDIR}/resources)
    # The tree under resources/hicolor is laid out as the theme wants it, one size per folder.
    install(DIRECTORY ${ASTEROIDES_RESOURCES}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

    # The entry's working directory is written when installing, not when configuring, so that
    # `cmake --install build --prefix DIR` points it at DIR. DESTDIR stages files but is not
    # where they will live, so it stays out of the path. Each destination gets its own copy in
    # the build tree: the package and an install elsewhere may be made at the same time.
    install(CODE "
        set(ASTEROIDES_HELP_DIR \"\${CMAKE_INSTALL_PREFIX}/${ASTEROIDES_HELP_SUBDIR}\")
        set(ASTEROIDES_APP_ID ${ASTEROIDES_APP_ID})
        string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
        set(entry \"${CMAKE_CURRENT_BINARY_DIR}/desktop-entries/\${destination}/${ASTEROIDES_APP_ID}.desktop\")
        configure_file(\"${ASTEROIDES_RESOURCES}/${ASTEROIDES_APP_ID}.desktop.in\" \"\${entry}\" @ONLY)
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
             TYPE FILE FILES \"\${entry}\")
    ")

    set(ASTEROIDES_METAINFO ${CMAKE_CURRENT_BINARY_DIR}/${ASTEROIDES_APP_ID}.metainfo.xml)
    configure_file(${ASTEROIDES_RESOURCES}/${ASTEROIDES_APP_ID}.metainfo.xml.in
                   ${ASTEROIDES_METAINFO} @ONLY)
    install(FILES ${ASTEROIDES_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

include(${PROJECT_SOURCE_DIR}/packaging/man_pages.cmake)
include(${PROJECT_SOURCE_DIR}/packaging/debian.cmake)

# Lets the tests know that installing is wired, so they can check it.
set(ASTEROIDES_INSTALL_RULES ON)
