# The player's archive, Rotavo-<version>-win64.zip: the module, the licence, the
# changelog, README.txt, the player's part of README.md, and the pages of docs/ the
# guide links to (cmake/ArchiveDocs.cmake).
#   cpack --preset windows | msvc-release

install(TARGETS Rotavo LIBRARY DESTINATION . RUNTIME DESTINATION .)
# Release builds leave their debug information in the build folder (a Visual
# Studio release build has none in the DLL). strip stamps a PE file with the time,
# or SOURCE_DATE_EPOCH, as it writes it: 0 keeps the empty stamp the linker left.
if(CMAKE_STRIP AND NOT MSVC)
  install(CODE "
    if(NOT \"$<CONFIG>\" STREQUAL \"Debug\")
      execute_process(
        COMMAND \"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=0
                \"${CMAKE_STRIP}\" --strip-all \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/Rotavo.dll\"
        RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR \"Could not strip Rotavo.dll\")
      endif()
    endif()")
endif()
install(FILES LICENSE CHANGELOG.md ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
include(ArchiveDocs)
foreach(page IN LISTS ROTAVO_ARCHIVE_DOCS)
  get_filename_component(folder ${page} DIRECTORY)
  install(FILES ${CMAKE_SOURCE_DIR}/${page} DESTINATION ${folder})
endforeach()

# README.txt is the text between the two markers in README.md, so the guide is
# written once.
set(readme_start "<!-- player's guide: start -->")
set(readme_end "<!-- player's guide: end -->")
file(READ ${CMAKE_SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "${readme_start}" start)
string(FIND "${readme}" "${readme_end}" end)
if(start EQUAL -1 OR end LESS start)
  message(FATAL_ERROR "README.md has no player's guide between \"${readme_start}\" and \"${readme_end}\"")
endif()
string(LENGTH "${readme_start}" marker_length)
math(EXPR start "${start} + ${marker_length}")
math(EXPR length "${end} - ${start}")
string(SUBSTRING "${readme}" ${start} ${length} guide)
string(STRIP "${guide}" guide)
# CRLF line ends, and only those: the player reads it on Windows, where Notepad
# before Windows 10 1809 and some other editors show LF-only text as one long line.
# configure_file's NEWLINE_STYLE ends each line of its input file with CR LF,
# written in binary mode, on every system. (file(CONFIGURE) of the text in a
# variable writes it as it is, in text mode without NEWLINE_STYLE, where Windows
# makes a CR LF in it CR CR LF; its NEWLINE_STYLE only reaches the template's own
# line.) Each "@" is escaped, so nothing in the guide is read as a variable.
# The package test windows.package.readme_line_ends checks the file in the archive.
set(readme_txt "Rotavo ${PROJECT_VERSION}\n\n${guide}\n")
string(REPLACE "\r" "" readme_txt "${readme_txt}")
string(REPLACE "@" "@ROTAVO_README_AT@" readme_txt "${readme_txt}")
set(ROTAVO_README_AT "@")
file(WRITE ${CMAKE_BINARY_DIR}/README.txt.in "${readme_txt}")
configure_file(${CMAKE_BINARY_DIR}/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Also the name of the folder inside the archive; the package checks use it.
set(ROTAVO_PACKAGE_NAME "Rotavo-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_FILE_NAME ${ROTAVO_PACKAGE_NAME})
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Fixed entry order and dates (the commit's), whatever the file system and clock.
set(CPACK_ROTAVO_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(CPACK_ROTAVO_CMAKE ${CMAKE_COMMAND})
# Written again by Info-ZIP's zip, or on Windows by CMake's own writer
# (cmake/PackageArchive.cmake): cpack -D CPACK_ROTAVO_ZIP_WRITER=... chooses another.
if(CMAKE_HOST_WIN32)
  set(CPACK_ROTAVO_ZIP_WRITER cmake)
else()
  set(CPACK_ROTAVO_ZIP_WRITER info-zip)
endif()
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageArchive.cmake)
include(CPack)
