# Every relative link of README.txt and of each Markdown page in the player's
# archive leads to a file the archive holds: a player reads them there, without
# the project's source beside them. Links with a scheme (https:) and links inside
# a page (#part) are left alone; a link's #part is not checked.
#
# Usage, on an unpacked archive:
#   cmake -DDIR=FOLDER -P archive_links_check.cmake
# or on the archive as the sources make it, laid out in OUT: README.txt (the guide
# between README.md's markers), LICENSE, CHANGELOG.md and the pages DOCS (paths
# in SOURCE, packed at the same path):
#   cmake -DSOURCE=DIR -DDOCS=docs/a.md;... -DOUT=FOLDER -P archive_links_check.cmake
if(SOURCE)
  file(REMOVE_RECURSE "${OUT}")
  file(MAKE_DIRECTORY "${OUT}")
  file(READ "${SOURCE}/README.md" readme)
  string(FIND "${readme}" "<!-- player's guide: start -->" start)
  string(FIND "${readme}" "<!-- player's guide: end -->" end)
  if(start EQUAL -1 OR end LESS start)
    message(FATAL_ERROR "README.md has no player's guide between its markers")
  endif()
  math(EXPR length "${end} - ${start}")
  string(SUBSTRING "${readme}" ${start} ${length} guide)
  file(WRITE "${OUT}/README.txt" "${guide}")
  file(COPY "${SOURCE}/LICENSE" "${SOURCE}/CHANGELOG.md" DESTINATION "${OUT}")
  foreach(page IN LISTS DOCS)
    get_filename_component(folder "${page}" DIRECTORY)
    file(COPY "${SOURCE}/${page}" DESTINATION "${OUT}/${folder}")
  endforeach()
  set(DIR "${OUT}")
endif()
if(NOT IS_DIRECTORY "${DIR}")
  message(FATAL_ERROR "${DIR} is no folder")
endif()

file(GLOB_RECURSE pages RELATIVE "${DIR}" "${DIR}/*.md" "${DIR}/*.txt")
list(SORT pages)
set(dead)
set(checked 0)
foreach(page IN LISTS pages)
  file(READ "${DIR}/${page}" text)
  get_filename_component(folder "${DIR}/${page}" DIRECTORY)
  # [text](target) and [text](target "title"); images ![..](..) alike.
  string(REGEX MATCHALL "\\]\\([^)]+\\)" links "${text}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\]\\(([^ )]+).*$" "\\1" target "${link}")
    if(target MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:" OR target MATCHES "^#")
      continue()
    endif()
    string(REGEX REPLACE "#.*$" "" path "${target}")
    get_filename_component(resolved "${folder}/${path}" ABSOLUTE)
    file(RELATIVE_PATH inside "${DIR}" "${resolved}")
    math(EXPR checked "${checked} + 1")
    if(inside MATCHES "^\\.\\./" OR NOT EXISTS "${resolved}" OR IS_DIRECTORY "${resolved}")
      list(APPEND dead "${page} links ${target}, which the archive does not hold")
    endif()
  endforeach()
endforeach()
if(dead)
  list(JOIN dead "\n  " dead)
  message(FATAL_ERROR "Links that lead nowhere in the archive:\n  ${dead}")
endif()
message(STATUS "${checked} relative links in ${pages}, each to a file the archive holds")
