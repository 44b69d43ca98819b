#!/usr/bin/env bash
# Printing through a print scheduler of the test's own, under tmux at 80 x 25. A private
# cupsd (its only Listen a Unix socket in the test's folder) has one raw queue, "club",
# the default destination, which sends each job to a listener of the test's own; the
# program prints with its default spooler command, lp (TELVARAN_PRINTER unset). No system
# printer is touched.
#   1. report a to the printer and to a report file: the same pages, date line aside;
#   2. p (all reports) to the printer and to a report file: the same;
#   3. the queue stopped (cupsdisable): the job is taken and held; it prints whole once
#      the queue is started again;
#   4. the queue rejecting jobs (cupsreject), and no default destination: the error
#      screen, then the menu after a key; nothing reaches the printer.
# Usage: cups.sh TELVARAN_BINARY STANDARD_SAMPLE_HEX
set -euo pipefail
PATH=$PATH:/usr/sbin:/sbin  # cupsd and the queue tools live there

here=$(dirname "$(realpath "$0")")
# skip, fail, screen, back_at_shell, await
source "$here/tmux-helpers.sh"

# Skipped only where no scheduler can start at all (and never under CI, which has one).
for tool in cupsd lp lpadmin lpstat cupsdisable cupsenable cupsreject cupsaccept python3; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/setup --tests installs it)"
done
[ "$(id -u)" = 0 ] || skip "cupsd starts as root to run its jobs as the user lp; this is $(id -un)"
id lp >/dev/null 2>&1 || skip "there is no user lp for cupsd's jobs"

prepare_test cups "$1" "$2"
cups=$area/cups       # the scheduler's configuration, spool, state and logs
jobs=$area/printer    # what the listener received, one file per job
cupsd_pid="" listener_pid=""
stop_all() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  if [ -n "$cupsd_pid" ]; then kill "$cupsd_pid" 2>/dev/null || true; wait "$cupsd_pid" 2>/dev/null || true; fi
  if [ -n "$listener_pid" ]; then kill "$listener_pid" 2>/dev/null || true; wait "$listener_pid" 2>/dev/null || true; fi
  rm -rf "$area"
}
trap stop_all EXIT

fail() {
  echo "FAIL: $*"
  echo "---- pane ----"
  tmux -L "$socket" capture-pane -p -t "$session" 2>/dev/null || true
  echo "---- scheduler: lpstat -t ----"
  lpstat -t 2>&1 || true
  echo "---- scheduler: error_log ----"
  cat "$cups/log/error_log" 2>/dev/null || true
  exit 1
}

# Nothing of the caller's printer settings reaches the program or the queue tools.
unset TELVARAN_PRINTER LPDEST PRINTER
export CUPS_SERVER=$cups/run/cups.sock
# The clients read their own settings (client.conf, lpoptions) from here, not from /etc/cups.
export CUPS_SERVERROOT=$cups/etc

# --- the scheduler and the printer it feeds ---
mkdir -p "$cups"/{etc,run,spool/tmp,cache,state,log} "$jobs"
cat >"$cups/cupsd.conf" <<EOF
Listen $cups/run/cups.sock
WebInterface No
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
EOF
cat >"$cups/cups-files.conf" <<EOF
ServerRoot $cups/etc
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
User lp
Group lp
EOF
# The jobs run as lp, which must reach the spool through the test's folder.
chmod 755 "$area"
chown -R lp:lp "$cups"

cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" >"$cups/log/cupsd.out" 2>&1 &
cupsd_pid=$!
python3 "$here/job-listener.py" "$jobs" &
listener_pid=$!

# Waits (at most 20 s) until a command succeeds; the scheduler and the listener must live.
until_true() {  # what command...
  local what=$1 deadline=$((SECONDS + 20))
  shift
  until "$@"; do
    kill -0 "$cupsd_pid" 2>/dev/null || fail "cupsd ended: $(cat "$cups/log/cupsd.out")"
    kill -0 "$listener_pid" 2>/dev/null || fail "the listener ended"
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}
# The socket appears a moment after the start; a scheduler that ends first cannot run here.
deadline=$((SECONDS + 20))
until [ -S "$CUPS_SERVER" ]; do
  kill -0 "$cupsd_pid" 2>/dev/null || skip "cupsd could not start: $(cat "$cups/log/cupsd.out")"
  [ "$SECONDS" -lt "$deadline" ] || fail "cupsd made no socket"
  sleep 0.05
done
until_true "the scheduler to answer" sh -c 'lpstat -r 2>/dev/null | grep -qx "scheduler is running"'
until_true "the listener's port" test -s "$jobs/port"

lpadmin -p club -E -v "socket://127.0.0.1:$(cat "$jobs/port")" -m raw 2>"$cups/log/lpadmin.out" \
  || fail "lpadmin could not add the queue: $(cat "$cups/log/lpadmin.out")"
lpadmin -d club
queue() { lpstat -p club 2>/dev/null; lpstat -a club 2>/dev/null; }
ready() { queue | grep -q 'is idle.  enabled' && queue | grep -q 'club accepting requests'; }
until_true "the queue to be ready" ready
[ "$(lpstat -d)" = "system default destination: club" ] || fail "club is not the default: $(lpstat -d)"

# Waits until the listener holds job N whole and the scheduler has no job left; no job
# after it arrived.
await_job() {  # N
  local deadline=$((SECONDS + 60))
  until [ -e "$jobs/job-$1" ] && [ -z "$(lpstat -o 2>/dev/null)" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "job $1 did not arrive whole"
    sleep 0.05
  done
  [ ! -e "$jobs/job-$(($1 + 1))" ] && [ ! -e "$jobs/job-$(($1 + 1)).part" ] || fail "a job after job $1 arrived"
}

# Prints the number of pages when the printed job and the report file hold the same
# pages, each page's second line (the date and time) aside; otherwise says where they differ.
same_pages() {  # printed report-file
  python3 - "$1" "$2" <<'EOF'
import re, sys

def pages(path):
    data = open(path, "rb").read()
    if not data.endswith(b"\f"):
        sys.exit("%s does not end with a form feed" % path)
    result = []
    for number, page in enumerate(data[:-1].split(b"\f"), 1):
        lines = page.split(b"\n")
        if len(lines) < 2 or not re.fullmatch(rb"\d\d-\d\d-\d{4} {62}\d\d:\d\d:\d\d", lines[1]):
            sys.exit("%s page %d: no date and time line second" % (path, number))
        result.append(lines[:1] + lines[2:])
    return result

printed, filed = pages(sys.argv[1]), pages(sys.argv[2])
if len(printed) != len(filed):
    sys.exit("%d pages printed, %d in the report file" % (len(printed), len(filed)))
for number, (left, right) in enumerate(zip(printed, filed), 1):
    if left != right:
        line = next((i for i, pair in enumerate(zip(left, right)) if pair[0] != pair[1]), min(len(left), len(right)))
        line += 1 if line == 0 else 2  # the date line was taken out
        sys.exit("page %d differs at line %d" % (number, line))
print(len(printed))
EOF
}

# --- the program, its environment free of printer settings but the scheduler's ---
keys() { tmux -L "$socket" send-keys -t "$session" "$@"; }
menu() { await 'What is your choice' 'p: Print ALL Reports'; }
session=print
tmux -L "$socket" -f "$area/tmux.conf" new-session -d -s "$session" -x 80 -y 25 -c "$area" \
  -e LC_ALL=C.UTF-8 -e HOME="$area" -e CUPS_SERVER="$CUPS_SERVER" -e CUPS_SERVERROOT="$CUPS_SERVERROOT" sh
keys "clear; '$binary'; echo \"exit=\$?\"" Enter
await 'Please enter filename:' 'E2PROM.HEX'
keys Enter
menu

# Report a to the printer: one job, as many pages as in the report file.
keys a; await '(S)creen'; keys P
menu
await_job 1
keys a; await '(S)creen'; keys F; await 'Enter filename prefix:'; keys A Enter
menu
pages=$(same_pages "$jobs/job-1" "$area/A.PRT" 2>&1) || fail "printed report a differs from A.PRT: $pages"
[ "$pages" -gt 1 ] || fail "report a printed only $pages page"

# Every report to the printer: one job for the run.
keys p; await '(P)rinter'; keys P
menu
await_job 2
keys p; await '(P)rinter'; keys F; await 'Enter filename prefix:'; keys A L L Enter
menu
pages=$(same_pages "$jobs/job-2" "$area/ALL.PRT" 2>&1) || fail "the printed run differs from ALL.PRT: $pages"
[ "$(grep -c '      Report: ' "$jobs/job-2")" -ge 15 ] || fail "the printed run holds fewer than fifteen reports"

# The queue stopped: lp hands the job over and the scheduler holds it, so the program
# sees no failure; the job prints whole when the queue starts again.
cupsdisable club
until_true "the queue to stop" sh -c 'lpstat -p club | grep -q disabled'
keys a; await '(S)creen'; keys P
menu
if screen | grep -qF 'ERROR OCCURRED'; then fail "a stopped queue gave an error screen"; fi
lpstat -o | grep -q '^club-' || fail "the stopped queue holds no job"
[ ! -e "$jobs/job-3" ] && [ ! -e "$jobs/job-3.part" ] || fail "a stopped queue printed"
cupsenable club
await_job 3
pages=$(same_pages "$jobs/job-3" "$area/A.PRT" 2>&1) || fail "the held job differs from A.PRT: $pages"

# An error screen for a job the scheduler refuses, then the menu after a key; nothing
# printed and nothing left queued.
refused() {  # what
  keys a; await '(S)creen'; keys P
  await 'ERROR OCCURRED:'
  local shown
  shown=$(screen)
  grep -qE 'ERROR OCCURRED: +[0-9]+' <<<"$shown" || fail "$1: no error code on the error screen"
  if grep -qF 'What is your choice' <<<"$shown"; then fail "$1: the menu stands beside the error"; fi
  echo "---- $1: the screen ----"
  echo "$shown"
  keys Space
  menu
  [ -z "$(lpstat -o 2>/dev/null)" ] || fail "$1: a job was queued"
  [ ! -e "$jobs/job-4" ] && [ ! -e "$jobs/job-4.part" ] || fail "$1: something was printed"
}

cupsreject club
until_true "the queue to reject jobs" sh -c 'lpstat -a club | grep -q "not accepting"'
refused "the queue rejects jobs"
cupsaccept club

lpadmin -x club
until_true "no default destination" sh -c 'lpstat -d | grep -qx "no system default destination"'
refused "no default destination"

keys x
await 'exit=0'
back_at_shell
echo "PASS"
