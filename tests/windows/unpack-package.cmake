# Unpacks the player's archive into a fresh folder and checks that it holds
# exactly the module, the licence, the changelog, README.txt and the page of docs/
# the guide links to.
# Usage: cmake -DARCHIVE=ZIP -DDEST=DIR -DTOP=FOLDER -DVERSION=X.Y.Z.W -P unpack-package.cmake
if(NOT EXISTS "${ARCHIVE}")
  message(FATAL_ERROR "${ARCHIVE} is missing: make it first with cpack --preset windows")
endif()
file(REMOVE_RECURSE "${DEST}")
file(MAKE_DIRECTORY "${DEST}")
file(ARCHIVE_EXTRACT INPUT "${ARCHIVE}" DESTINATION "${DEST}")

file(GLOB_RECURSE found RELATIVE "${DEST}" "${DEST}/*")
list(SORT found)
set(want "${TOP}/CHANGELOG.md;${TOP}/LICENSE;${TOP}/README.txt;${TOP}/Rotavo.dll;${TOP}/docs/console-and-counting.md")
if(NOT found STREQUAL want)
  message(FATAL_ERROR "${ARCHIVE} holds\n  ${found}\nnot\n  ${want}")
endif()
file(STRINGS "${DEST}/${TOP}/README.txt" first LIMIT_COUNT 1)
if(NOT first STREQUAL "Rotavo ${VERSION}")
  message(FATAL_ERROR "README.txt starts with \"${first}\", not \"Rotavo ${VERSION}\"")
endif()
message(STATUS "${ARCHIVE}: ${found}")
