#!/usr/bin/env bash
# The main roads in a real terminal under tmux at 80 x 25, on the expanded sample:
#   1. the menu's colours (capture-pane -e), every report a to o on the screen paged to
#      its end, ESC in the middle of a long report, a terminal resized below 80 x 25 and
#      back during a report, p to a report file, the hidden tools y and z, x;
#   2. /MONO: the same menu without colour;
#   3. SIGTERM during a conversion: the terminal restored, status 143 (the old cache
#      intact and no temporary file too); a standard output that is not a terminal: status 2;
#   4. SIGQUIT at the menu: like SIGTERM, status 131 and the terminal restored.
# Usage: roads.sh TELVARAN_BINARY EXPANDED_SAMPLE_HEX
set -euo pipefail

# fail, screen, back_at_shell, await, start_session, program_pid, terminal_restored,
# terminal_output, await_held_write, await_in_file
source "$(dirname "$0")/tmux-helpers.sh"
prepare_test roads "$1" "$2"

keys() { tmux -L "$socket" send-keys -t "$session" "$@"; }
menu() { await 'What is your choice' 'p: Print ALL Reports'; }
colours() { tmux -L "$socket" capture-pane -e -p -t "$session"; }

# Pages a report on the screen to its end: a key at every page wait until the menu is back.
page_to_end() {  # letter
  local deadline=$((SECONDS + 60))
  while ! screen | grep -qF 'What is your choice'; do
    [ "$SECONDS" -lt "$deadline" ] || fail "report $1 did not end"
    if screen | grep -qF 'PRESS ANY KEY TO CONTINUE'; then keys Space; fi
    sleep 0.1
  done
  menu
}

# --- 1. the expanded sample, in colour ---
start_session colour 80 25
await 'Please enter filename:' 'E2PROM.HEX'
keys Enter
menu
await '[EXP]' 'o: Remote Base/Link & TM-274 Data'
# Ordinary text bright white on blue: some escape of the pane sets a blue background.
colours | grep -qE $'\e\\[[0-9;]*(44|48;5;4)[;m]' || fail "no blue background in the colour scheme"

for letter in a b c d e f g h i j k l m n o; do
  keys "$letter"
  await '(S)creen'
  keys S
  case $letter in
    i) await 'which macro set'; keys 0 Enter ;;  # the set to examine
    l) sleep 0.2; keys Enter ;;                  # the toll list question: the default
    o) await 'Remote Base Type'; keys Enter       # the type: the offered answer
       await 'Report:' ;;
  esac
  await 'Report:'
  page_to_end "$letter"
done

# ESC at the first page wait of a long report: back at the menu without further waits.
keys i; await '(S)creen'; keys S; await 'which macro set'; keys 0 Enter
await 'PRESS ANY KEY TO CONTINUE'
keys Escape
menu

# Resized below 80 x 25 during a report, then back: the notice, then the page again.
keys a; await '(S)creen'; keys S
await 'PRESS ANY KEY TO CONTINUE'
tmux -L "$socket" resize-window -t colour -x 70 -y 20
await 'needs a terminal of at least 80 x 25'
tmux -L "$socket" resize-window -t colour -x 80 -y 25
await 'PRESS ANY KEY TO CONTINUE' 'Report:'
if screen | grep -qF 'needs a terminal'; then fail "the notice stayed after the resize"; fi
keys Escape
menu

# p to a report file: all fifteen reports in one file, 60 lines before every form feed.
# The remote base report still asks its type on an expanded image.
keys p; await '(P)rinter'; keys F; await 'Enter filename prefix:'; keys A L L Enter
await 'Remote Base Type'; keys Enter
menu
[ -s "$area/ALL.PRT" ] || fail "no ALL.PRT was written"
[ "$(grep -c '      Report: ' "$area/ALL.PRT")" -ge 15 ] || fail "ALL.PRT holds fewer than fifteen reports"

keys y; await 'DECIMAL number'; keys 2 0 0 Enter; await "BIT POS'N"; keys 3 Enter
await 'That bit is a 1' 'Binary = 11001000'; keys Space; menu
keys z; await 'byte offset (1-16)'; keys 1 Enter; await 'row (1-512)'; keys 1 Enter
await 'Change it? (Y/N)'; keys N Enter; await 'PRESS ANY KEY TO CONTINUE'; keys Space; menu
keys x
await 'exit=0'
back_at_shell

# --- 2. /MONO: no colour but white, grey and black ---
start_session mono 80 25 /MONO
await 'Please enter filename:'
keys Enter
menu
if colours | grep -qE $'\e\\[[0-9;]*(44|48;5;4)[;m]'; then fail "/MONO still shows a blue background"; fi
keys x
await 'exit=0'

# --- 3. SIGTERM during a conversion ---
# With the terminal's output stopped, the program waits in its first write after ENTER:
# the first screen of the conversion. Where it stands is a state, not a moment; SIGTERM
# comes there, then the output goes on. The record of the pane's output shows that the
# conversion screen was drawn and the menu never was.
old_cache=$(head -c 32768 /dev/urandom | base64 -w0)
base64 -d <<<"$old_cache" >"$area/BIG.DAT"
cp "$sample" "$area/BIG.HEX"
start_session term 80 25
await 'Please enter filename:'
keys B I G . H E X
await 'BIG.HEX'
program=$(program_pid)
[ -n "$program" ] || fail "the program is not running"
tmux -L "$socket" pipe-pane -t term -o "cat >>'$area/term.log'"
terminal_output off
keys Enter
await_held_write "$program"
screen | grep -qF 'Please enter filename: BIG.HEX' || fail "the screen changed while the output was stopped"
kill -TERM "$program"
terminal_output on
await 'exit=143'
await_in_file "$area/term.log" 'exit=143'  # the record has caught up with the screen
grep -qF 'Processing file...' "$area/term.log" || fail "the conversion screen was never drawn"
if grep -qF 'What is your choice' "$area/term.log"; then fail "the menu came after the signal"; fi
terminal_restored
back_at_shell
[ "$(base64 -w0 <"$area/BIG.DAT")" = "$old_cache" ] || fail "the old cache BIG.DAT changed"
if ls -A "$area" | grep -q '^\.telvaran-cache'; then fail "a temporary cache was left"; fi

# A terminal for input but not for output: a message and status 2.
keys "clear; '$binary' >/dev/null; echo \"out-exit=\$?\"" Enter
await 'out-exit=2'

# --- 4. SIGQUIT at the menu ---
start_session quit 80 25
await 'Please enter filename:'
keys Enter
menu
program=$(program_pid)
[ -n "$program" ] || fail "the program is not running"
kill -QUIT "$program"
await 'exit=131'
terminal_restored
back_at_shell

echo "PASS"
