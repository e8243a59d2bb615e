# SPDX-License-Identifier: GPL-3.0-or-later
# Handing the help page and the home page to the desktop.
target_sources(asteroides_ui PRIVATE ${CMAKE_CURRENT_LIST_DIR}/openurl.h
                                     ${CMAKE_CURRENT_LIST_DIR}/openurl.cpp)
if(WIN32)
    target_link_libraries(asteroides_ui PRIVATE shell32)
endif()
