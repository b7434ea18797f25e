#!/usr/bin/env bash
# own_group_check.sh WRAPPER XVFB_RUN
#
# A window test's virtual X server never outlives the test: xvfb-run through
# WRAPPER (tests/tools/own_group.sh) is killed with each signal ctest or a user
# may send, or its starter is killed, or its command ends leaving a process
# behind; each time nothing of its group runs a few seconds later, Xvfb
# included. Exit status 77 (skipped) without xvfb-run.
set -euo pipefail
wrapper=$1
xvfb_run=${2:-}
if [ -z "$xvfb_run" ] || ! command -v "$xvfb_run" >/dev/null; then
  echo "no xvfb-run: skipped"
  exit 77
fi
# Jobs in groups of their own, and SIGINT not ignored in them as it is in the
# background jobs of a shell without job control.
set -m
work=$(mktemp -d)
# Every group this check started, ended with it however it ends: a wrapper that
# fails leaves nothing behind here either.
groups=()
cleanup() {
  for g in "${groups[@]}"; do
    kill -KILL -- "-$g" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

# The processes of group GROUP still running, as "PID NAME" lines (an ended one
# waiting to be collected by its parent is none).
running() {
  local stat line fields
  for stat in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null <"$stat" || continue
    read -r -a fields <<<"${line##*) }"
    if [ "${fields[2]}" = "$1" ] && [ "${fields[0]}" != Z ]; then
      local name=${line#*(}
      echo "${stat//[^0-9]/} ${name%)*}"
    fi
  done
}

# Waits up to SECONDS for FILE to hold a line.
wait_for_file() {
  for _ in $(seq $(($2 * 10))); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Whether process PID still runs (an ended one waiting to be collected does not).
runs() {
  local line fields
  read -r line 2>/dev/null <"/proc/$1/stat" || return 1
  read -r -a fields <<<"${line##*) }"
  [ "${fields[0]}" != Z ]
}

# Waits up to 10 s for the background job PID to end and collects it; false,
# with the job killed, when it does not.
end_of_job() {
  for _ in $(seq 100); do
    if ! runs "$1"; then
      wait "$1" || true
      return 0
    fi
    sleep 0.1
  done
  kill -KILL -- "-$1" 2>/dev/null || true
  wait "$1" || true
  return 1
}

# Waits up to 10 s for group GROUP to have nothing running; says what is left if not.
expect_group_gone() {
  local case=$1 group=$2 left
  for _ in $(seq 100); do
    left=$(running "$group")
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  echo "FAIL $case: still running in group $group:"
  echo "$left"
  failures=$((failures + 1))
  return 1
}

# The wrapper on xvfb-run on a command that writes its group's id to DIR/group,
# then waits for an end: set in `under_x`.
set_under_x() {
  local dir=$1
  under_x=("$wrapper" "$xvfb_run" -a -f "$dir/Xauthority" sh -c
    "cut -d' ' -f5 /proc/\$\$/stat > '$dir/group'; exec sleep 600")
}

# Checks the group runs an X server before it is ended: else the test proves nothing.
expect_x_server() {
  local case=$1 group=$2
  if ! grep -q ' Xvfb$' <<<"$(running "$group")"; then
    echo "FAIL $case: no Xvfb in group $group to begin with"
    running "$group"
    failures=$((failures + 1))
    return 1
  fi
}

for sig in TERM INT HUP KILL; do
  dir="$work/$sig"
  mkdir "$dir"
  set_under_x "$dir"
  "${under_x[@]}" </dev/null >"$dir/out" 2>&1 &
  wrapper_pid=$!
  if ! wait_for_file "$dir/group" 20; then
    echo "FAIL SIG$sig: the command never ran under xvfb-run"
    cat "$dir/out"
    failures=$((failures + 1))
    continue
  fi
  group=$(<"$dir/group")
  groups+=("$group" "$wrapper_pid")
  expect_x_server "SIG$sig" "$group" || continue
  kill -s "$sig" "$wrapper_pid"
  if ! end_of_job "$wrapper_pid"; then
    echo "FAIL SIG$sig: the wrapper did not end"
    failures=$((failures + 1))
  fi
  expect_group_gone "SIG$sig" "$group" && echo "SIG$sig: nothing of the wrapper's group runs"
done

# The starter dies by SIGKILL, the wrapper with it as ctest's kill of a test
# binary leaves it: the wrapper sees its starter gone and ends the group.
dir="$work/starter"
mkdir "$dir"
set_under_x "$dir"
# shellcheck disable=SC2016
bash -c '"$@" & echo $! > "'"$dir"'/wrapper"; wait' starter "${under_x[@]}" </dev/null >"$dir/out" 2>&1 &
starter_pid=$!
groups+=("$starter_pid")
if wait_for_file "$dir/group" 20; then
  group=$(<"$dir/group")
  groups+=("$group")
  if expect_x_server "starter killed" "$group"; then
    kill -KILL "$starter_pid"
    wait "$starter_pid" || true
    expect_group_gone "starter killed" "$group" && echo "starter killed: nothing of the group runs"
    # The wrapper goes too, once its group has.
    wrapper_pid=$(<"$dir/wrapper")
    for _ in $(seq 50); do
      runs "$wrapper_pid" || break
      sleep 0.1
    done
    if runs "$wrapper_pid"; then
      echo "FAIL starter killed: the wrapper $wrapper_pid still runs"
      failures=$((failures + 1))
    fi
  fi
else
  echo "FAIL starter killed: the command never ran under xvfb-run"
  cat "$dir/out"
  failures=$((failures + 1))
fi

# The command ends by itself with status 3, leaving a process in its group:
# the status is passed on and the leftover goes.
dir="$work/own-end"
mkdir "$dir"
status=0
"$wrapper" sh -c "cut -d' ' -f5 /proc/\$\$/stat > '$dir/group'; sleep 600 & exit 3" </dev/null || status=$?
group=$(<"$dir/group")
groups+=("$group")
if [ "$status" -ne 3 ]; then
  echo "FAIL own end: the wrapper's status is $status, the command's was 3"
  failures=$((failures + 1))
fi
expect_group_gone "own end" "$group" && echo "own end: nothing of the group runs"

if [ "$failures" -gt 0 ]; then
  echo "$failures failed"
  exit 1
fi
