#!/usr/bin/env bash
# own_group.sh COMMAND [ARG...]
#
# Runs COMMAND in a session, so a process group, of its own and ends that whole
# group when COMMAND is done, whatever the ending: COMMAND's own exit (its exit
# status is passed on), a SIGTERM, SIGINT or SIGHUP to this script (as ctest
# sends at a timeout), a SIGKILL of this script, or the death of the process
# that started it. The window tests run xvfb-run through it: xvfb-run's Xvfb
# stays in xvfb-run's group, so nothing it starts outlives the test.
#
# A watcher process does the SIGKILL cases, which no trap sees: it holds the
# read end of a pipe whose only writer is this script, so it reads the end of
# the pipe the moment this script is gone, and it checks once a second that the
# starter is still there. Either way it sends the group SIGTERM, then SIGKILL to
# whatever is left after two seconds.
set -u

if [ $# -eq 0 ]; then
  echo "usage: own_group.sh COMMAND [ARG...]" >&2
  exit 2
fi

starter=$PPID

# Whether a process of group GROUP still runs. An ended one whose parent has not
# collected it yet (an init that never does) is no longer there to end.
group_runs() {
  local stat line fields
  for stat in /proc/[0-9]*/stat; do
    read -r line 2>/dev/null <"$stat" || continue
    # After the name in parentheses: state, parent, group.
    read -r -a fields <<<"${line##*) }"
    [ "${fields[2]}" = "$1" ] && [ "${fields[0]}" != Z ] && return 0
  done
  return 1
}

# Ends the group GROUP: SIGTERM, two seconds for it to go, then SIGKILL.
end_group() {
  kill -TERM -- "-$1" 2>/dev/null || return 0
  for _ in {1..20}; do
    group_runs "$1" || return 0
    sleep 0.1
  done
  kill -KILL -- "-$1" 2>/dev/null || true
}

# A background child of a shell without job control is no group leader, so
# setsid makes the session in that very process: its id is the group's. The
# input is given on explicitly, or the shell would give it /dev/null.
setsid "$@" <&0 &
group=$!

ending() {
  trap '' TERM INT HUP
  end_group "$group"
  exit "$1"
}
trap 'ending 143' TERM
trap 'ending 130' INT
trap 'ending 129' HUP

# Opened after COMMAND started, so the group never holds the pipe's write end.
exec {alive}> >(
  exec >/dev/null 2>&1
  trap '' TERM INT HUP
  while :; do
    read -r -t 1 _
    status=$?
    # The end of the pipe: the script is gone. A time-out: is the starter still there?
    if [ "$status" -eq 1 ] || { [ "$status" -gt 128 ] && ! kill -0 "$starter" 2>/dev/null; }; then
      break
    fi
  done
  end_group "$group"
)

wait "$group"
status=$?
trap '' TERM INT HUP
# Whatever COMMAND left running in its group goes with it.
end_group "$group"
exit "$status"
