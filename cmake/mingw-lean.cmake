# The options of the shipped Windows program, for both of its architectures (the i686 program
# that ships and its x86_64 twin that the end-to-end tests run): small, every function and datum
# in a section of its own so that the linker drops those nothing uses, and the whole program
# optimised as one at the link.
# -fno-rtti: nothing in the program asks a type at run time (no typeid, no dynamic_cast), and
# without it every class with virtual functions, every std::function target and every
# std::make_shared block carries a type record and its mangled name (about 8 KB; 9 KB on x86_64).
# The exceptions the program throws and catches keep theirs: the compiler still makes a type
# record for each type that is thrown or caught.
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections -fno-rtti")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-ffunction-sections -fdata-sections -Wl,--gc-sections")
# -Oz in place of MinSizeRel's -Os: size before speed even where -Os would take a few more bytes
# for speed (constants loaded by push and pop, moves by rep); the program spends its time waiting
# for the disk and the user (1.5 KB; 2.5 KB on x86_64). Used at the link too, where the optimising
# is done. Cached before CMake's own default for the build type, which would otherwise follow it.
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "Flags of MinSizeRel builds")
set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
# Read by platform/win32/CMakeLists.txt: the face's own code is built without exceptions.
set(KESTROVANE_LEAN_FACE ON)
