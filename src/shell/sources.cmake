include(${CMAKE_CURRENT_LIST_DIR}/openurl.cmake)
