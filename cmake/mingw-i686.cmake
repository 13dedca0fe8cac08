# Windows, 32-bit: the shipped program.
set(KESTROVANE_MINGW_ARCH i686)
set(KESTROVANE_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-lean.cmake)
