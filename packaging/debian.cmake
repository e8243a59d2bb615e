# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian packages, made by `cpack -G DEB` in the build directory: `asteroides`, the programs
# with a window, and `asteroides-batch`, the Qt-free batch program and its tools. Each install()
# names the package its files go to as its COMPONENT: `windows` or `batch` (see
# ASTEROIDES_COMPONENTS below); a file with no component would be in neither package.
set(ASTEROIDES_MAINTAINER "Astéroïdes developers <asteroides@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
# The packaging's own revision, after the project's version: 2.3.0.0-2.
set(ASTEROIDES_DEBIAN_REVISION 2)
set(ASTEROIDES_DEBIAN_VERSION ${PROJECT_VERSION}-${ASTEROIDES_DEBIAN_REVISION})
# Revision 1 held both programs in `asteroides`: the batch program's files move out of it.
set(ASTEROIDES_SPLIT_VERSION ${PROJECT_VERSION}-2)

# component -> package; a build without the window makes the batch package only.
set(ASTEROIDES_COMPONENTS batch)
if(TARGET asteroides)
    list(PREPEND ASTEROIDES_COMPONENTS windows)
endif()
set(ASTEROIDES_PACKAGE_windows asteroides)
set(ASTEROIDES_PACKAGE_batch asteroides-batch)

# Every package carries the copyright, the packaging changelog, the README and the NEWS in its
# own folder under /usr/share/doc, compressed as Debian wants (gzip -9n: no name or time inside).
set(changelog ${CMAKE_BINARY_DIR}/changelog.Debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${changelog} @ONLY)
set(documents)
foreach(source ${changelog} ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/NEWS)
    get_filename_component(name ${source} NAME)
    set(compressed ${CMAKE_BINARY_DIR}/doc/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
                       COMMAND gzip -9n -c ${source} > ${compressed}
                       DEPENDS ${source}
                       VERBATIM)
    list(APPEND documents ${compressed})
endforeach()
add_custom_target(debian_documents ALL DEPENDS ${documents})
foreach(component ${ASTEROIDES_COMPONENTS})
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${documents}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${ASTEROIDES_PACKAGE_${component}}
            COMPONENT ${component})
endforeach()
# aide.htm is the page that "?" opens from the program's working directory, not a document
# beside the package: lintian is told so.
if(TARGET asteroides)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/asteroides.lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME asteroides
            COMPONENT windows)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME asteroides)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Astéroïdes developers")
set(CPACK_PACKAGE_CONTACT "${ASTEROIDES_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${ASTEROIDES_COMPONENTS})
# Each package's description below starts with its own summary line; CPack would put a common
# one before it unless that is left at CPack's default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_WINDOWS_PACKAGE_NAME asteroides)
set(CPACK_DEBIAN_WINDOWS_DESCRIPTION [[
simulation of Jupiter clearing gaps in the asteroid belt
Astéroïdes shows the Sun, Jupiter and up to 300 asteroids orbiting in two
dimensions, so that a teacher or a student can watch Jupiter's gravity clear
and sculpt the asteroid belt, as it does with the Kirkwood gaps of the real
belt (les lacunes de Kirkwood): in the barycentric frame or in a frame that
turns with Jupiter, with the trail of one chosen asteroid, circles at the
radii of the tenths of Jupiter's period and a live histogram of the asteroids'
distances from the Sun. The window and its help page are in French.
.
A second window, the Kirkwood gap laboratory (asteroides-labo), runs up to
a million asteroids about an eccentric Jupiter on every processor and draws,
live, the 3:1, 5:2 and 7:3 gaps opening: the histogram and its course over
time, the semi-major axes against the eccentricities, and the belt.
.
The same simulation without a window, for long runs with many asteroids, is
in the package asteroides-batch.]])
set(CPACK_DEBIAN_BATCH_PACKAGE_NAME asteroides-batch)
set(CPACK_DEBIAN_BATCH_DESCRIPTION [[
asteroid belt simulation without a window, for lab work at scale
asteroides-batch runs the simulation of Astéroïdes (the Sun, Jupiter and
massless asteroids orbiting in two dimensions, in which Jupiter clears the
Kirkwood gaps) without a window and without Qt: for reproducible lab work,
checks of the physics and long runs with up to a million asteroids on every
processor. It writes CSV, JSON or ECSV snapshots of the histogram of the
asteroids' distances, mean distances or semi-major axes, state files, and
pictures of the gaps opening (SVG, PNG, PDF).]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ASTEROIDES_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SOURCE asteroides)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/asteroides/asteroides)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no shared-library link shows is named here; the computed dependencies are added to it.
# The window's texts fit their designed places only in a narrow sans: Liberation Sans Narrow,
# which fonts-liberation has and fonts-liberation2 does not.
set(CPACK_DEBIAN_WINDOWS_PACKAGE_DEPENDS fonts-liberation)
# asteroides-sweep is a python3 script; it reads the runs' tables with astropy, draws with
# PLplot's Python module and runs the points of one machine through GNU parallel.
set(CPACK_DEBIAN_BATCH_PACKAGE_DEPENDS python3)
if(TARGET asteroides_plot)
    # The batch program's pictures go through PLplot's cairo driver (PNG, PDF), a plug-in that
    # PLplot loads at run time.
    list(APPEND CPACK_DEBIAN_BATCH_PACKAGE_DEPENDS plplot-driver-cairo)
    # The laboratory saves the same figure.
    if(TARGET asteroides-labo)
        list(APPEND CPACK_DEBIAN_WINDOWS_PACKAGE_DEPENDS plplot-driver-cairo)
    endif()
endif()
list(JOIN CPACK_DEBIAN_BATCH_PACKAGE_DEPENDS ", " CPACK_DEBIAN_BATCH_PACKAGE_DEPENDS)
list(JOIN CPACK_DEBIAN_WINDOWS_PACKAGE_DEPENDS ", " CPACK_DEBIAN_WINDOWS_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_BATCH_PACKAGE_RECOMMENDS "python3-astropy, python3-plplot, parallel")
set(CPACK_DEBIAN_BATCH_PACKAGE_SUGGESTS slurm-client)
# Without Qt's French translation the save dialog and Qt's buttons speak English; without
# xdg-open "?" and the logo cannot hand their page to the desktop. The batch program came with
# the window until the split, and an upgrade keeps it.
set(CPACK_DEBIAN_WINDOWS_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils, asteroides-batch")
set(CPACK_DEBIAN_BATCH_PACKAGE_BREAKS "asteroides (<< ${ASTEROIDES_SPLIT_VERSION})")
set(CPACK_DEBIAN_BATCH_PACKAGE_REPLACES "asteroides (<< ${ASTEROIDES_SPLIT_VERSION})")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Two packings of one commit give the same bytes: the archives' times are the commit's.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_project.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake.in ${CPACK_PROJECT_CONFIG_FILE} @ONLY)
include(CPack)
