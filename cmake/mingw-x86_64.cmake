# Windows, 64-bit: the same source, whose tests this machine runs under Wine.
set(KESTROVANE_MINGW_ARCH x86_64)
set(KESTROVANE_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
