# Windows, 32-bit: the shipped program.
set(KESTROVANE_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
