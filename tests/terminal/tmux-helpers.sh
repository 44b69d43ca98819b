# Helpers for the tmux tests. A test sources this file and calls prepare_test first.

# prepare_test NAME BINARY SAMPLE: sets binary, sample, socket (a tmux server of the test's
# own), session and area (a scratch folder holding the sample as E2PROM.HEX and the server's
# configuration), and removes both when the test ends. Skips (77) without tmux.
prepare_test() {
  binary=$(realpath "$2")
  sample=$(realpath "$3")
  command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }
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

start_session() {  # name width height [program arguments...]
  session=$1
  tmux -L "$socket" -f "$area/tmux.conf" new-session -d -s "$session" -x "$2" -y "$3" -c "$area" \
    -e LC_ALL=C.UTF-8 -e TELVARAN_PRINTER="$area/printer.out" sh
  local arguments=""
  [ $# -gt 3 ] && arguments=" ${*:4}"
  tmux -L "$socket" send-keys -t "$session" "clear; '$binary'$arguments; echo \"exit=\$?\"" Enter
}

