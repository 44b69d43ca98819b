# Helpers for the tmux tests. A test sources this file and calls prepare_test first.

# skip REASON: exits 77, which ctest counts as a skip; under CI (CI set, as CI=true) a
# failure instead, since ./test installs all the tests need and a skip would hide a test
# that never ran.
skip() {
  if [ -n "${CI:-}" ]; then echo "FAIL: would skip under CI=$CI: $*"; exit 1; fi
  echo "SKIP: $*"; exit 77
}

# prepare_test NAME BINARY SAMPLE: sets binary, sample, socket (a tmux server of the test's
# own), session and area (a scratch folder holding the sample as E2PROM.HEX and the server's
# configuration), and removes both when the test ends. Skips without tmux.
prepare_test() {
  binary=$(realpath "$2")
  sample=$(realpath "$3")
  command -v tmux >/dev/null || skip "tmux is not installed (scripts/setup --tests installs it)"
  socket="telvaran-$1-$$"
  session=none
  area=$(mktemp -d)
  trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$area"' EXIT
  cp "$sample" "$area/E2PROM.HEX"
  # The terminal type the program sees matches tmux's.
  printf 'set -g default-terminal tmux-256color\nset -g status off\n' >"$area/tmux.conf"
}

fail() {
  echo "FAIL: $*"
  echo "---- pane ----"
  tmux -L "$socket" capture-pane -p -t "$session" || true
  exit 1
}

screen() { tmux -L "$socket" capture-pane -p -t "$session"; }

# The shell answers again once the program is gone.
back_at_shell() {
  tmux -L "$socket" send-keys -t "$session" "echo shell-is-back" Enter
  await 'shell-is-back' 'shell-is-back'
  [ "$(screen | grep -c '^shell-is-back$')" -ge 1 ] || fail "the shell did not answer"
}

# Waits (at most 20 s) until every given text is on the screen, then until the screen
# has been quiet for about 100 ms.
await() {
  local deadline=$((SECONDS + 20)) text found
  while :; do
    found=1
    local now
    now=$(screen)
    for text in "$@"; do
      grep -qF -- "$text" <<<"$now" || { found=0; break; }
    done
    [ "$found" = 1 ] && break
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for: $*"
    sleep 0.05
  done
  local before after
  before=$(screen)
  while :; do
    sleep 0.1
    after=$(screen)
    [ "$after" = "$before" ] && break
    before=$after
    [ "$SECONDS" -lt "$deadline" ] || fail "the screen did not settle"
  done
}

# Starts the program in a new session; the terminal modes (stty -g) are kept in
# $area/NAME.stty-before and NAME.stty-after around the run, for terminal_restored.
start_session() {  # name width height [program arguments...]
  session=$1
  tmux -L "$socket" -f "$area/tmux.conf" new-session -d -s "$session" -x "$2" -y "$3" -c "$area" \
    -e LC_ALL=C.UTF-8 -e TELVARAN_PRINTER="$area/printer.out" sh
  local arguments="" run
  [ $# -gt 3 ] && arguments=" ${*:4}"
  run="clear; stty -g >$session.stty-before; '$binary'$arguments; status=\$?"
  tmux -L "$socket" send-keys -t "$session" "$run; stty -g >$session.stty-after; echo \"exit=\$status\"" Enter
}

# The program of the current session (the one process its shell runs), or nothing.
program_pid() {
  pgrep -P "$(tmux -L "$socket" display -p -t "$session" '#{pane_pid}')" -f "$binary" | head -1
}

# After the program has ended: the alternate screen is off and the terminal modes are
# those it started with.
terminal_restored() {
  [ "$(tmux -L "$socket" display -p -t "$session" '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on"
  cmp -s "$area/$session.stty-before" "$area/$session.stty-after" ||
    fail "the terminal modes changed: $(cat "$area/$session.stty-before") -> $(cat "$area/$session.stty-after")"
}

# Stops (off) or resumes (on) the output of the current session's terminal, as a
# terminal's XOFF does: a program's write to it waits meanwhile.
terminal_output() {  # off|on
  local tty action=0
  tty=$(tmux -L "$socket" display -p -t "$session" '#{pane_tty}')
  [ "$1" = on ] && action=1
  # tcflow(TCOOFF / TCOON) is the TCXONC ioctl.
  perl -e 'use Fcntl; sysopen(my $t, $ARGV[0], O_RDWR | O_NOCTTY) or die "$ARGV[0]: $!\n";
           ioctl($t, 0x540A, $ARGV[1] + 0) or die "tcflow: $!\n"' "$tty" "$action" || fail "cannot stop or resume the output"
}

# Waits (at most 20 s) until the text is in the file.
await_in_file() {  # file text
  local deadline=$((SECONDS + 20))
  until grep -qF -- "$2" "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $2 in $1"
    sleep 0.05
  done
}

# Waits (at most 20 s) until the process sleeps in a write to its standard output.
await_held_write() {  # pid
  local deadline=$((SECONDS + 20)) write_call=1 call=()
  case $(uname -m) in aarch64 | riscv64 | loongarch64) write_call=64 ;; i?86 | arm*) write_call=4 ;; esac
  while :; do
    read -r -a call <"/proc/$1/syscall" || fail "the program is gone"
    [ "${call[0]}" = "$write_call" ] && [ "${call[1]:-}" = 0x1 ] && break
    [ "$SECONDS" -lt "$deadline" ] || fail "the program never waited in a write to the terminal (${call[*]})"
    sleep 0.05
  done
}
