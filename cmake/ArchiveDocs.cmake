# The pages of docs/ that the player's archive holds beside README.txt, each at its
# path in the source, so that a link of the guide to one of them leads to it in
# README.md and in README.txt alike. cmake/Packaging.cmake packs them; the test
# archive.guide_links checks that the guide and these pages link only to files the
# archive holds.
set(ROTAVO_ARCHIVE_DOCS docs/console-and-counting.md)
