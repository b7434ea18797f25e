# Run by cpack once it has made the archive: makes it again with every entry in
# name order, dated at the commit, and without the extra fields (access and
# change times, owner) that would differ from build to build. So two builds of
# one commit give the same bytes. SOURCE_DATE_EPOCH from the environment wins
# over the commit's date.
#
# CPACK_ROTAVO_ZIP_WRITER (cmake/Packaging.cmake) says how:
#   info-zip  (not on Windows: the mingw cross-build) Info-ZIP's zip, after touch
#             has dated the files; without either, or with a zip that is not
#             Info-ZIP's, the archive stays as cpack made it, with a warning.
#   cmake     (on Windows, where a hosted runner has neither zip nor touch on its
#             PATH) CMake's own writer, cmake -E tar --format=zip, which dates
#             every entry's times at SOURCE_DATE_EPOCH (uid and gid: 0 on Windows).
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  # Only the date is read, so a checkout owned by another user will do.
  execute_process(COMMAND git -c "safe.directory=${CPACK_ROTAVO_SOURCE_DIR}" -C "${CPACK_ROTAVO_SOURCE_DIR}" log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
set(missing)
if(NOT epoch MATCHES "^[0-9]+$")
  set(missing "SOURCE_DATE_EPOCH or a git checkout (${CPACK_ROTAVO_SOURCE_DIR})")
elseif(CPACK_ROTAVO_ZIP_WRITER STREQUAL "info-zip")
  find_program(ZIP zip)
  find_program(TOUCH touch)
  if(ZIP)
    execute_process(COMMAND "${ZIP}" -v OUTPUT_VARIABLE zip_version ERROR_QUIET)
  endif()
  if(NOT ZIP OR NOT TOUCH OR NOT zip_version MATCHES "Info-ZIP")
    set(missing "Info-ZIP's zip and touch")
  endif()
elseif(NOT CPACK_ROTAVO_ZIP_WRITER STREQUAL "cmake")
  message(FATAL_ERROR "CPACK_ROTAVO_ZIP_WRITER is \"${CPACK_ROTAVO_ZIP_WRITER}\", not info-zip or cmake")
endif()
if(missing)
  message(WARNING "The archive keeps the build's dates and order, so another build will differ: it needs ${missing}")
  return()
endif()

get_filename_component(staging "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
file(GLOB_RECURSE entries RELATIVE "${staging}" "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT entries)
if(CPACK_ROTAVO_ZIP_WRITER STREQUAL "info-zip")
  execute_process(COMMAND "${TOUCH}" -d @${epoch} ${entries} WORKING_DIRECTORY "${staging}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Could not date the files in ${staging}")
  endif()
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${package}")
  if(CPACK_ROTAVO_ZIP_WRITER STREQUAL "info-zip")
    # -X: no extra fields; -D: no folder entries. zip writes local time: UTC here.
    set(write TZ=UTC "${ZIP}" -X -D -q "${package}" ${entries})
  else()
    # Files only, so no folder entries; the DOS dates in UTC too (TZ=UTC0 is
    # read by the Windows C runtime as by glibc).
    set(write TZ=UTC0 SOURCE_DATE_EPOCH=${epoch} "${CPACK_ROTAVO_CMAKE}" -E tar cf "${package}" --format=zip -- ${entries})
  endif()
  execute_process(COMMAND "${CPACK_ROTAVO_CMAKE}" -E env ${write} WORKING_DIRECTORY "${staging}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${CPACK_ROTAVO_ZIP_WRITER} could not write ${package}")
  endif()
endforeach()
message(STATUS "Archive entries in name order, dated ${epoch} (seconds since 1970, UTC), "
               "written by ${CPACK_ROTAVO_ZIP_WRITER}: ${entries}")
