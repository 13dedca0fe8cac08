# Builds the Windows installer from kestrovane.wxs with wixl, then completes its tables with
# msibuild where Debian 12's wixl (0.101) cannot say what is meant. Run as a script:
#   cmake -D EXE=<kestrovane.exe> -D VERSION=<a.b.c.d> -D ARCH=<x86|x64> -D OUTPUT=<x.msi>
#         -P packaging/windows/make_msi.cmake
# The build's "msi" target runs it (cmake/windows_packaging.cmake); the package test runs it too,
# to make the same package under another version.
cmake_minimum_required(VERSION 3.25)

foreach(var EXE VERSION ARCH OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_msi.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT ARCH MATCHES "^(x86|x64)$")
  message(FATAL_ERROR "make_msi.cmake: ARCH is x86 or x64, not '${ARCH}'")
endif()
# Windows Installer takes three or four numbers, the first two up to 255, the others up to 65535.
if(NOT VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+(\\.[0-9]+)?$")
  message(FATAL_ERROR "make_msi.cmake: '${VERSION}' is not a version of the form a.b.c or a.b.c.d")
endif()
string(REPLACE "." ";" numbers "${VERSION}")
set(largest_numbers 255 255 65535 65535)
foreach(number largest IN ZIP_LISTS numbers largest_numbers)
  if(DEFINED number AND number GREATER largest)
    message(FATAL_ERROR "make_msi.cmake: ${VERSION} has a number above ${largest} where Windows Installer takes none")
  endif()
endforeach()

find_program(WIXL wixl)
find_program(MSIBUILD msibuild)
find_program(MSIINFO msiinfo)
if(NOT WIXL OR NOT MSIBUILD OR NOT MSIINFO)
  message(FATAL_ERROR "make_msi.cmake needs wixl, msibuild and msiinfo (Debian packages wixl and msitools)")
endif()

set(source_dir ${CMAKE_CURRENT_LIST_DIR})
get_filename_component(EXE "${EXE}" ABSOLUTE)
get_filename_component(OUTPUT "${OUTPUT}" ABSOLUTE)
get_filename_component(work_dir "${OUTPUT}" DIRECTORY)
set(icon ${source_dir}/../../resources/mainicon.ico)  # the 32x32 application icon, as in the .exe
get_filename_component(icon "${icon}" ABSOLUTE)
# The licence, with CRLF line ends for Windows' Notepad, beside the package while it is built.
set(license "${OUTPUT}.LICENSE.txt")
file(READ ${source_dir}/../../LICENSE license_text)
file(CONFIGURE OUTPUT "${license}" CONTENT "${license_text}" @ONLY NEWLINE_STYLE CRLF)

# This wixl finds files only by paths relative to the folder it runs in (GLib since 2.71 refuses
# absolute ones there).
file(RELATIVE_PATH exe_relative "${work_dir}" "${EXE}")
file(RELATIVE_PATH icon_relative "${work_dir}" "${icon}")
file(RELATIVE_PATH license_relative "${work_dir}" "${license}")
set(unfinished "${OUTPUT}.part")
file(REMOVE "${unfinished}")
execute_process(
  COMMAND "${WIXL}" -a ${ARCH} -D Version=${VERSION} -D Arch=${ARCH} -D Exe=${exe_relative}
          -D Icon=${icon_relative} -D License=${license_relative} -o "${unfinished}" "${source_dir}/kestrovane.wxs"
  WORKING_DIRECTORY "${work_dir}"
  COMMAND_ERROR_IS_FATAL ANY)

# The tables, completed with msibuild's SQL.
function(run_query query)
  execute_process(COMMAND "${MSIBUILD}" "${unfinished}" -q "${query}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Texts in the tables are stored in the database's code page; wixl leaves it unset and drops
# what the build machine's code page cannot hold. Windows-1251 holds the Russian message.
set(codepage_table "${OUTPUT}.codepage.idt")
file(WRITE "${codepage_table}" "\r\n\r\n1251\t_ForceCodepage\r\n")
execute_process(COMMAND "${MSIBUILD}" "${unfinished}" -i "${codepage_table}"
                COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE "${codepage_table}")
run_query("UPDATE `LaunchCondition` SET `Description` = 'Уже установлена более новая версия Kestrovane. Чтобы установить эту, сначала удалите ту через панель управления.' WHERE `Condition` = 'NOT WIX_DOWNGRADE_DETECTED'")

# The login entry is written only when STARTATLOGIN is 1 (its default), and on an upgrade only
# when the entry is there now, so that an upgrade does not undo a user's "off". Both properties
# must be secure to reach the installing service of a per-machine install.
run_query("UPDATE `Component` SET `Condition` = 'STARTATLOGIN = 1 AND (NOT WIX_UPGRADE_DETECTED OR LOGINENTRY)' WHERE `Component` = 'LoginEntry'")
run_query("UPDATE `Property` SET `Value` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;STARTATLOGIN;LOGINENTRY' WHERE `Property` = 'SecureCustomProperties'")

# Windows Installer compares the first three numbers of a version alone: 1.0.3.34 and 1.0.3.35
# are equal for it. The row that finds the older versions to remove takes the equal ones too
# (msidbUpgradeAttributesVersionMaxInclusive, 0x200, as WiX's AllowSameVersionUpgrades), or such
# a version would be installed beside the other. The attributes are part of the row's key: the
# row is written anew.
execute_process(COMMAND "${MSIINFO}" export "${unfinished}" Property OUTPUT_VARIABLE properties
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT properties MATCHES "\nUpgradeCode\t({[0-9A-F-]+})")
  message(FATAL_ERROR "make_msi.cmake: no UpgradeCode in ${unfinished}")
endif()
run_query("DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'")
run_query("INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('${CMAKE_MATCH_1}', '${VERSION}', 513, 'WIX_UPGRADE_DETECTED')")

file(REMOVE "${license}")
file(RENAME "${unfinished}" "${OUTPUT}")
