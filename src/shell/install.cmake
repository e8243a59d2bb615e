# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where: the two programs, the help page, the desktop entry and the
# icon. Included from the top level once the targets exist.
include(GNUInstallDirs)

set(ASTEROIDES_RESOURCES ${PROJECT_SOURCE_DIR}/resources)
# "?" opens aide.htm from the current directory: the desktop entry starts the program here.
set(ASTEROIDES_HELP_SUBDIR ${CMAKE_INSTALL_DATADIR}/asteroides)

if(TARGET asteroides-batch)
    install(TARGETS asteroides-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(TARGET asteroides)
    install(TARGETS asteroides RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${PROJECT_SOURCE_DIR}/aide.htm DESTINATION ${ASTEROIDES_HELP_SUBDIR})
    install(FILES ${ASTEROIDES_RESOURCES}/icon.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME asteroides.png)

    # The entry's working directory is written when installing, not when configuring, so that
    # `cmake --install build --prefix DIR` points it at DIR. DESTDIR stages files but is not
    # where they will live, so it stays out of the path.
    set(desktop_entry ${CMAKE_CURRENT_BINARY_DIR}/asteroides.desktop)
    install(CODE "
        set(ASTEROIDES_HELP_DIR \"\${CMAKE_INSTALL_PREFIX}/${ASTEROIDES_HELP_SUBDIR}\")
        configure_file(\"${ASTEROIDES_RESOURCES}/asteroides.desktop.in\" \"${desktop_entry}\" @ONLY)
    ")
    install(FILES ${desktop_entry} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

# Lets the tests know that installing is wired, so they can check it.
set(ASTEROIDES_INSTALL_RULES ON)
