# Fails unless CHANGELOG names VERSION in a heading of its own: "## [VERSION]".
# Usage: cmake -DCHANGELOG=FILE -DVERSION=X.Y.Z.W -P changelog_check.cmake
if(NOT EXISTS "${CHANGELOG}")
  message(FATAL_ERROR "${CHANGELOG} is missing")
endif()
file(STRINGS "${CHANGELOG}" headings REGEX "^## \\[")
string(REPLACE "." "\\." version_pattern "${VERSION}")
list(FILTER headings INCLUDE REGEX "^## \\[${version_pattern}\\]")
if(NOT headings)
  message(FATAL_ERROR "${CHANGELOG} has no entry for version ${VERSION}: add a \"## [${VERSION}] - DATE\" section")
endif()
