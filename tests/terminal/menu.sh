#!/usr/bin/env bash
# Drives build/telvaran in a real terminal under tmux:
#   0. a standard input that is not a terminal, and a terminal type that cannot place the
#      cursor (TERM=dumb), are refused with status 2;
#   1. at 80 x 25: the file-name dialogue, ENTER, the menu with its status bar and a
#      ticking clock, x, and the pane back at the shell with the exit status 0;
#   2. at 60 x 20: the too-small notice, then a resize to 80 x 25 brings the program
#      on; Ctrl-C ends it with status 130 and the terminal restored;
#   3. a path through a lower-case folder typed into the field (shown upper-cased) loads,
#      and its cache lands in that folder;
#   4. "telvaran DUMP" loads DUMP without asking; a checksum error there ends with 4;
#   5. the terminal closes while SIGHUP is ignored: the end of its input ends the program
#      as the hang-up would, with status 129, instead of a spin.
# Usage: menu.sh TELVARAN_BINARY STANDARD_SAMPLE_HEX
set -euo pipefail

# fail, screen, back_at_shell, await, start_session
source "$(dirname "$0")/tmux-helpers.sh"
prepare_test menu "$1" "$2"

# --- 0. refused: no terminal, or a terminal type without a description ---
status=0; message=$("$binary" </dev/null 2>&1 >/dev/null) || status=$?
[ "$status" = 2 ] && grep -qF 'must be a terminal' <<<"$message" || fail "a non-terminal stdin gave status $status: $message"

session=dumb
tmux -L "$socket" -f "$area/tmux.conf" new-session -d -s dumb -x 80 -y 25 -c "$area" -e LC_ALL=C.UTF-8 sh
tmux -L "$socket" send-keys -t dumb "clear; TERM=dumb '$binary'; echo \"exit=\$?\"" Enter
await 'exit=2'
grep -qF 'telvaran: cannot use the terminal type "dumb"' <<<"$(screen)" || fail "TERM=dumb was not refused in words"

# --- 1. the menu at 80 x 25 ---
start_session full 80 25
await 'Please enter filename:' 'E2PROM.HEX'
tmux -L "$socket" send-keys -t full Enter
await '[STD]' 'Input File: E2PROM.HEX' 'What is your choice' 'p: Print ALL Reports'
grep -qF '────' <<<"$(screen)" || fail "the menu's rules are not drawn as box characters"
[ -e "$area/E2PROM.DAT" ] || fail "no cache file was written"

# The clock on the status row ticks while the menu waits.
clock() { screen | grep -F '[STD]' | grep -oE '[0-9]{2}:[0-9]{2}:[0-9]{2}' | tail -1; }
first=$(clock)
deadline=$((SECONDS + 5))
while [ "$(clock)" = "$first" ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the clock stood still at $first"
  sleep 0.1
done

tmux -L "$socket" send-keys -t full x
await 'exit=0'
back_at_shell
if screen | grep -qF 'What is your choice'; then fail "the menu is still on the screen after x"; fi
[ "$(tmux -L "$socket" display -p -t full '#{alternate_on}')" = 0 ] || fail "the terminal is still in the program's screen"

# --- 2. too small, then resized; Ctrl-C ---
start_session small 60 20
await 'needs a terminal of at least 80 x 25' 'This terminal is 60 x 20.'
tmux -L "$socket" resize-window -t small -x 80 -y 25
await 'Please enter filename:'
if screen | grep -qF 'needs a terminal'; then fail "the notice stayed after the resize"; fi
tmux -L "$socket" send-keys -t small C-c
await 'exit=130'
back_at_shell
[ "$(tmux -L "$socket" display -p -t small '#{alternate_on}')" = 0 ] || fail "the terminal was not restored after Ctrl-C"

# --- 3. a lower-case folder typed into the field ---
mkdir "$area/dumps"
cp "$sample" "$area/dumps/e2prom.hex"
start_session folder 80 25
await 'Please enter filename:' 'E2PROM.HEX'
tmux -L "$socket" send-keys -t folder -l 'dumps/e2prom.hex'
await 'Please enter filename: DUMPS/E2PROM.HEX'
tmux -L "$socket" send-keys -t folder Enter
await '[STD]' 'Input File: dumps/e2prom.hex' 'What is your choice'
[ -e "$area/dumps/e2prom.DAT" ] || fail "no cache beside the dump in dumps/"
tmux -L "$socket" send-keys -t folder x
await 'exit=0'
back_at_shell

# --- 4. a dump named on the command line ---
rm "$area/dumps/e2prom.DAT"
start_session named 80 25 dumps/e2prom.hex
await '[STD]' 'Input File: dumps/e2prom.hex' 'What is your choice'
[ -e "$area/dumps/e2prom.DAT" ] || fail "no cache written for the named dump"
tmux -L "$socket" send-keys -t named x
await 'exit=0'
back_at_shell
# A first record whose checksum should be E0: the checksum error screen, a key, status 4.
{ printf ':100000001111111111111111111111111111111100\r\n'; tail -n +2 "$sample"; } >"$area/BAD.HEX"
start_session bad 80 25 BAD.HEX
await 'Checksum error in LINE  1' 'Your downloaded file has been corrupted!'
tmux -L "$socket" send-keys -t bad k
await 'exit=4'
back_at_shell
terminal_restored

# --- 5. the terminal closes, SIGHUP ignored ---
session=closed
tmux -L "$socket" -f "$area/tmux.conf" new-session -d -s closed -x 80 -y 25 -c "$area" -e LC_ALL=C.UTF-8 \
  "sh -c \"trap '' HUP; '$binary'; echo \\\$? >closed.status\""
await 'Please enter filename:'
program=$(program_pid)
[ -n "$program" ] || fail "no program runs in the pane"
tmux -L "$socket" kill-session -t closed
deadline=$((SECONDS + 20))
while kill -0 "$program" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || { kill -KILL "$program"; echo "FAIL: the program outlived its terminal"; exit 1; }
  sleep 0.05
done
until [ -s "$area/closed.status" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "FAIL: no exit status after the terminal closed"; exit 1; }
  sleep 0.05
done
[ "$(cat "$area/closed.status")" = 129 ] || { echo "FAIL: status $(cat "$area/closed.status") after the terminal closed"; exit 1; }

echo "PASS"
