# SPDX-License-Identifier: GPL-3.0-or-later
# The markers in the two frames, the selection and its trail, the graduations and the pointer.
target_sources(asteroides_ui PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/frames.cpp
    ${CMAKE_CURRENT_LIST_DIR}/selection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/graduations.cpp)
