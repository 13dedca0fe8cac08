# The Debian package of the Linux program: `cpack -G DEB` in a qt build directory makes
# kestrovane_<version>_amd64.deb with the program, its .desktop entry and icons (installed by
# platform/qt), its manual pages (English and Russian), its copyright file and changelog. Its dependencies come from the binary itself.
include(GNUInstallDirs)

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/kestrovane)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${doc_dir})

# Debian wants the changelog compressed to the maximum, without a time stamp in the gzip header.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${changelog}
  DEPENDS ${changelog}
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${doc_dir})

# The manual pages, with the version of project(), compressed alike; the Russian one in the
# Russian manual section.
set(man_pages)
foreach(page kestrovane kestrovane.ru)
  set(man ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/${page}.1.in ${man} @ONLY)
  add_custom_command(OUTPUT ${man}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${man}
    DEPENDS ${man}
    VERBATIM)
  list(APPEND man_pages ${man}.gz)
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${man_pages})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/kestrovane.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/kestrovane.ru.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/ru/man1 RENAME kestrovane.1.gz)

set(CPACK_PACKAGE_NAME kestrovane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestrovane developers")
set(CPACK_PACKAGE_CONTACT "Kestrovane developers <maintainers@users.noreply.example>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Besides the libraries: Qt's own Russian texts (qtbase_ru.qm), which its dialogs speak for a
# Russian user; the program's own are built into it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-translations-l10n)
# The first line is the short description, the rest the long one (CPack indents its lines; a
# line with a lone dot separates paragraphs).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "periodic dated copies of one file, from the tray
Kestrovane is a small resident utility that sits in the desktop's notification
area and, every chosen interval, copies one chosen file into the same folder
under a new name that starts with the date and the time of day, so that recent
versions of the file are always at hand.
.
It can keep one copy a day only, skip copies of an unchanged file and keep no
more than a chosen number of copies. The tray icon tells when the last copy
was made or why it failed.")

include(CPack)
