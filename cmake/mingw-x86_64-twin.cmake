# Windows, 64-bit twin of the shipped program: built as the 32-bit one is (thread model, options,
# run-time), for the architecture this machine runs under Wine, so that the end-to-end tests run
# the shipped program's build.
set(KESTROVANE_MINGW_ARCH x86_64)
set(KESTROVANE_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-lean.cmake)
