# Cross-build for Windows with Debian's mingw-w64; the including file sets KESTROVANE_MINGW_ARCH
# and KESTROVANE_MINGW_THREADS. The posix thread model gives GoogleTest its std::mutex but brings
# winpthreads, which imports functions Windows XP lacks; the shipped program and its 64-bit twin
# use the win32 model.
# Everything is linked statically, so no compiler DLL ships.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${KESTROVANE_MINGW_ARCH})
set(CMAKE_C_COMPILER ${KESTROVANE_MINGW_ARCH}-w64-mingw32-gcc-${KESTROVANE_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${KESTROVANE_MINGW_ARCH}-w64-mingw32-g++-${KESTROVANE_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${KESTROVANE_MINGW_ARCH}-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KESTROVANE_MINGW_ARCH}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
