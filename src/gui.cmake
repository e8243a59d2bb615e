# SPDX-License-Identifier: GPL-3.0-or-later
# The windowed program on Qt 6 Widgets. Each folder lists its own sources in sources.cmake.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
qt_standard_project_setup()

# The layer that stands in for the desktop framework: controls, canvas, tone, documents.
add_library(asteroides_platform STATIC platform/canvas.cpp)
target_link_libraries(asteroides_platform PUBLIC Qt6::Widgets asteroides_numbers)
target_include_directories(asteroides_platform PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})

# The two windows and their handlers, spread over the subsystem folders.
add_library(asteroides_ui STATIC)
target_link_libraries(asteroides_ui PUBLIC asteroides_platform asteroides_simulation
                                           asteroides_histogram asteroides_files)

foreach(part platform shell display statistics)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${part}/sources.cmake)
        include(${part}/sources.cmake)
    endif()
endforeach()
