# Helpers for the tmux tests; the caller sets socket, session and area (a scratch folder
# holding tmux.conf) and sources this file.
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

