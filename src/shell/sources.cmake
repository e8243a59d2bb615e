# SPDX-License-Identifier: GPL-3.0-or-later
include(${CMAKE_CURRENT_LIST_DIR}/openurl.cmake)

# The main window: its layout, creation and resize, parameter bars, START and the timer, and
# the pictures it shows.
target_sources(asteroides_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/unit3.h
    ${CMAKE_CURRENT_LIST_DIR}/layout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/formcreate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/parameters.cpp
    ${CMAKE_CURRENT_LIST_DIR}/start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pages.cpp
    ${PROJECT_SOURCE_DIR}/resources/asteroides.qrc)
# Resources in rcc's first format, which records no file times: the program is then the same
# whatever the checkout's times.
set_target_properties(asteroides_ui PROPERTIES AUTORCC ON AUTORCC_OPTIONS "--format-version;1")

# The program.
add_executable(asteroides WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/commandline.cpp)
target_link_libraries(asteroides PRIVATE asteroides_ui)
if(WIN32)
    # The icon and the version block, for Windows builds only.
    target_sources(asteroides PRIVATE ${PROJECT_SOURCE_DIR}/resources/asteroides.rc)
endif()
