# The options of the shipped Windows program, for both of its architectures (the i686 program
# that ships and its x86_64 twin that the end-to-end tests run): small, every function and datum
# in a section of its own so that the linker drops those nothing uses, and the whole program
# optimised as one at the link. The build type (MinSizeRel) adds -Os.
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-ffunction-sections -fdata-sections -Wl,--gc-sections")
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
