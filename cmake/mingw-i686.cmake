# Windows, 32-bit: the shipped program.
set(KESTROVANE_MINGW_ARCH i686)
set(KESTROVANE_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)

# Small: every function and datum in a section of its own so that the linker drops those nothing
# uses, and the whole program optimised as one at the link.
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-ffunction-sections -fdata-sections -Wl,--gc-sections")
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
