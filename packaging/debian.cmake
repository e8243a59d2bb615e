# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by `cpack -G DEB` in the build directory: its control fields, and the
# files Debian wants beside the program (the machine-readable copyright, the packaging changelog).
set(ASTEROIDES_MAINTAINER "Astéroïdes developers <asteroides@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
# The packaging's own revision, after the project's version: 2.3.0.0-1.
set(ASTEROIDES_DEBIAN_REVISION 1)
set(ASTEROIDES_DEBIAN_VERSION ${PROJECT_VERSION}-${ASTEROIDES_DEBIAN_REVISION})
set(ASTEROIDES_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/asteroides)

set(changelog ${CMAKE_BINARY_DIR}/changelog.Debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
                   COMMAND gzip -9n -c ${changelog} > ${changelog}.gz
                   DEPENDS ${changelog}
                   VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog}.gz DESTINATION ${ASTEROIDES_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME asteroides)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Astéroïdes developers")
set(CPACK_PACKAGE_CONTACT "${ASTEROIDES_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulation of Jupiter clearing gaps in the asteroid belt")
set(CPACK_PACKAGE_DESCRIPTION [[
Astéroïdes shows the Sun, Jupiter and up to 300 asteroids orbiting in two
dimensions, so that a teacher or a student can watch Jupiter's gravity clear
and sculpt the asteroid belt, as it does with the Kirkwood gaps of the real
belt (les lacunes de Kirkwood): in the barycentric frame or in a frame that
turns with Jupiter, with the trail of one chosen asteroid, circles at the
radii of the tenths of Jupiter's period and a live histogram of the asteroids'
distances from the Sun. The window and its help page are in French.

A headless companion, asteroides-batch, runs the same simulation without a
window, for reproducible lab work, checks of the physics and long runs with
up to a million asteroids; it writes CSV or JSON snapshots and state files.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ASTEROIDES_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/asteroides/asteroides)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no shared-library link shows, named here; the computed dependencies are added to it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS)
if(TARGET asteroides_plot)
    # The batch program's pictures go through PLplot's cairo driver (PNG, PDF), a plug-in that
    # PLplot loads at run time.
    list(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS plplot-driver-cairo)
endif()
if(TARGET asteroides)
    # The window's texts fit their designed places only in a narrow sans: Liberation Sans
    # Narrow, which fonts-liberation has and fonts-liberation2 does not.
    list(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS fonts-liberation)
endif()
# asteroides-sweep is a python3 script; it reads the runs' tables with astropy, draws with
# PLplot's Python module and runs the points of one machine through GNU parallel.
list(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS python3)
list(JOIN CPACK_DEBIAN_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# Without Qt's French translation the save dialog and Qt's buttons speak English; without
# xdg-open "?" and the logo cannot hand their page to the desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, xdg-utils, python3-astropy, python3-plplot, parallel")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS slurm-client)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
