# The Windows packages of the program, made in a win32-face build folder:
# - `cmake --build --preset win32 --target msi` makes the installer kestrovane-<version>-win32.msi
#   (the 64-bit twin's build, win64, makes kestrovane-<version>-win64.msi the same way);
# - `cpack` in the build folder makes the portable kestrovane-<version>-win32.zip: the program,
#   a short text in Russian on how to use it and the licence.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(kestrovane_msi_arch x64)
  set(kestrovane_package_system win64)
else()
  set(kestrovane_msi_arch x86)
  set(kestrovane_package_system win32)
endif()
set(kestrovane_package_name kestrovane-${PROJECT_VERSION}-${kestrovane_package_system})

# The installer: wixl builds it from the WiX source (packaging/windows/make_msi.cmake says how).
set(windows_packaging_dir ${PROJECT_SOURCE_DIR}/packaging/windows)
set(msi ${CMAKE_BINARY_DIR}/${kestrovane_package_name}.msi)
add_custom_command(OUTPUT ${msi}
  COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:kestrovane> -D VERSION=${PROJECT_VERSION}
          -D ARCH=${kestrovane_msi_arch} -D OUTPUT=${msi} -P ${windows_packaging_dir}/make_msi.cmake
  DEPENDS kestrovane ${windows_packaging_dir}/kestrovane.wxs ${windows_packaging_dir}/make_msi.cmake
          ${PROJECT_SOURCE_DIR}/resources/mainicon.ico ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Building ${kestrovane_package_name}.msi"
  VERBATIM)
add_custom_target(msi DEPENDS ${msi})

# The text for the zip, in UTF-8 with a byte-order mark and CRLF line ends: Windows XP's Notepad
# takes a file without the mark for the ANSI code page and shows LF-only lines as one.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${windows_packaging_dir}/README.txt
             ${PROJECT_SOURCE_DIR}/LICENSE)
file(READ ${windows_packaging_dir}/README.txt readme_text)
string(ASCII 239 187 191 utf8_bom)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/README.txt CONTENT "${utf8_bom}${readme_text}"
     @ONLY NEWLINE_STYLE CRLF)
# The licence, in English and plain ASCII, takes the CRLF line ends alone.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package/LICENSE.txt CONTENT "${license_text}"
     @ONLY NEWLINE_STYLE CRLF)

# The portable zip holds its three files at its top: Windows' own "Extract all" makes the folder.
install(TARGETS kestrovane RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/package/README.txt ${CMAKE_BINARY_DIR}/package/LICENSE.txt
        DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kestrovane)
set(CPACK_PACKAGE_VENDOR Tavrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME ${kestrovane_package_name})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES OFF)  # the program is linked stripped; the zip holds it byte for byte
include(CPack)
