# Run by cpack once it has made the archive: makes it again with every entry in
# name order and dated at the commit, so two builds of one commit give the same
# bytes. SOURCE_DATE_EPOCH from the environment wins over the commit's date.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  execute_process(COMMAND git -C "${CPACK_ROTAVO_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(WARNING "The archive keeps the build's dates and order, so another build will differ: "
                  "no SOURCE_DATE_EPOCH and no git commit in ${CPACK_ROTAVO_SOURCE_DIR}")
  return()
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP date "%Y-%m-%d %H:%M:%S UTC" UTC)

get_filename_component(staging "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
file(GLOB_RECURSE entries RELATIVE "${staging}" "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT entries)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  # TZ: zip keeps local time beside UTC.
  execute_process(
    COMMAND "${CPACK_ROTAVO_CMAKE}" -E env TZ=UTC
            "${CPACK_ROTAVO_CMAKE}" -E tar cf "${package}" --format=zip "--mtime=${date}" ${entries}
    WORKING_DIRECTORY "${staging}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT EXISTS "${package}")
    message(FATAL_ERROR "Could not write ${package} in name order")
  endif()
endforeach()
message(STATUS "Archive entries in name order, dated ${date}: ${entries}")
