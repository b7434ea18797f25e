#!/usr/bin/env bash
# Runs a program under valgrind's memcheck. Any error it reports (a read or write
# of memory that is not the program's, freed memory among it; a jump on an
# uninitialised value; a leak that is certain) fails the program with exit
# status 99, even when the program itself succeeds.
# Usage: scripts/memcheck.sh PROGRAM [ARGUMENT...]
set -euo pipefail
exec valgrind --tool=memcheck --error-exitcode=99 --num-callers=40 \
  --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite "$@"
