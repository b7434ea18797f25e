# Run by cpack once it has made the archive: makes it again with Info-ZIP, with
# every entry in name order, dated at the commit, and without the extra fields
# (access and change times, owner) that would differ from build to build. So two
# builds of one commit give the same bytes. SOURCE_DATE_EPOCH from the
# environment wins over the commit's date.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  # Only the date is read, so a checkout owned by another user will do.
  execute_process(COMMAND git -c "safe.directory=${CPACK_ROTAVO_SOURCE_DIR}" -C "${CPACK_ROTAVO_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
find_program(ZIP zip)
find_program(TOUCH touch)
if(NOT epoch MATCHES "^[0-9]+$" OR NOT ZIP OR NOT TOUCH)
  message(WARNING "The archive keeps the build's dates and order, so another build will differ: "
                  "it needs SOURCE_DATE_EPOCH or a git checkout (${CPACK_ROTAVO_SOURCE_DIR}), zip and touch")
  return()
endif()

get_filename_component(staging "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
file(GLOB_RECURSE entries RELATIVE "${staging}" "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT entries)
execute_process(COMMAND "${TOUCH}" -d @${epoch} ${entries} WORKING_DIRECTORY "${staging}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Could not date the files in ${staging}")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  # -X: no extra fields; -D: no folder entries. zip writes local time: UTC here.
  execute_process(
    COMMAND "${CPACK_ROTAVO_CMAKE}" -E env TZ=UTC "${ZIP}" -X -D -q "${package}" ${entries}
    WORKING_DIRECTORY "${staging}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "zip could not write ${package}")
  endif()
endforeach()
message(STATUS "Archive entries in name order, dated ${epoch} (seconds since 1970, UTC): ${entries}")
