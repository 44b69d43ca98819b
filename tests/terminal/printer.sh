#!/usr/bin/env bash
# A printer that takes nothing, in a real terminal under tmux at 80 x 25: ESC at the
# printing notice cancels the job and the menu returns; SIGTERM and Ctrl-C end the
# program at once with 143 and 130, the terminal restored; no job is ever queued and
# the spooler's process group is gone. Every step waits for a state (a screen text, the
# spooler's note of its process id), never for a time.
# Usage: printer.sh TELVARAN_BINARY STANDARD_SAMPLE_HEX
set -euo pipefail

# fail, screen, back_at_shell, await
source "$(dirname "$0")/tmux-helpers.sh"
prepare_test printer "$1" "$2"

keys() { tmux -L "$socket" send-keys -t "$session" "$@"; }
menu() { await 'What is your choice' 'p: Print ALL Reports'; }

# The spooler notes its process id (its group's id: the program starts it in a group of
# its own), then takes nothing; it would print only after ten minutes.
spooler="$area/spooler.sh"
cat >"$spooler" <<EOF
#!/bin/sh
echo \$\$ >'$area/PID.tmp' && mv '$area/PID.tmp' '$area/PID'
sleep 600
cat >'$area/JOB'
EOF
chmod 755 "$spooler"

start() {  # session name
  session=$1
  rm -f "$area/PID"
  tmux -L "$socket" -f "$area/tmux.conf" new-session -d -s "$session" -x 80 -y 25 -c "$area" \
    -e LC_ALL=C.UTF-8 -e TELVARAN_PRINTER="$spooler" sh
  keys "clear; '$binary'; echo \"exit=\$?\"" Enter
  await 'Please enter filename:' 'E2PROM.HEX'
  keys Enter
  menu
}

# Report e to the printer, until the stuck spooler has started.
print_timers() {
  rm -f "$area/PID"
  keys e; await '(S)creen'; keys P
  await 'NOW PRINTING'
  local deadline=$((SECONDS + 20))
  until [ -s "$area/PID" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the spooler did not start"
    sleep 0.05
  done
  spooler_group=$(cat "$area/PID")
}

group_runs() {  # a process of the spooler's group that is not a zombie
  local stat fields state group
  for stat in /proc/[0-9]*/stat; do
    { read -r fields <"$stat"; } 2>/dev/null || continue
    fields=${fields##*) }  # after the name: state, parent, group, ...
    read -r state _ group _ <<<"$fields"
    if [ "$group" = "$spooler_group" ] && [ "$state" != Z ]; then return 0; fi
  done
  return 1
}

expect_spooler_stopped() {
  local deadline=$((SECONDS + 20))
  while group_runs; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the spooler's process group $spooler_group still runs"
    sleep 0.05
  done
  [ ! -e "$area/JOB" ] || fail "a job was queued"
}

expect_restored() {
  back_at_shell
  [ "$(tmux -L "$socket" display -p -t "$session" '#{alternate_on}')" = 0 ] || fail "the terminal was not restored"
}

# --- ESC at the notice, then SIGTERM while stuck ---
start stuck
print_timers
keys Escape
await 'Printing cancelled: nothing was printed.' 'Touch Any Key'
expect_spooler_stopped
keys Space
menu
print_timers
program=$(program_pid)
[ -n "$program" ] || fail "the program is not running"
kill -TERM "$program"
await 'exit=143'
expect_restored
expect_spooler_stopped

# --- Ctrl-C while stuck ---
start interrupt
print_timers
keys C-c
await 'exit=130'
expect_restored
expect_spooler_stopped

echo "PASS"
