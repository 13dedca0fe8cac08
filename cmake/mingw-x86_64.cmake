# Windows, 64-bit: the same source with its unit tests, which this machine runs under Wine.
# GoogleTest needs the posix thread model (std::mutex).
set(KESTROVANE_MINGW_ARCH x86_64)
set(KESTROVANE_MINGW_THREADS posix)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
