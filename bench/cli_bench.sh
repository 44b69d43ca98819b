#!/usr/bin/env bash
# The command line side by side, in one run (a benchmark; no test runs it):
#   telvaran --convert of a dump of 100,000 records (CR LF, an extended address record
#   before every 4096) against objcopy -I ihex -O binary of the same dump;
#   telvaran --report p of the expanded sample in each form (--plain, jsonl, json, csv,
#   html, xlsx) against telvaran --version, the program's start-up alone, with the
#   instructions each run takes (callgrind, when valgrind is there);
#   telvaran --check, and the jsonl export, of 1,000 dumps (copies of the standard
#   sample, each in a folder of its own) in one call against 1,000 calls of one dump
#   each, and the peak memory of the one call against that of one dump;
#   telvaran --compare of the 1,000 dumps, and of 2, against the jsonl export of the same
#   dumps: time and peak memory.
# The two commands of a pair run in turn, A B A B ..., after one warm-up each; the script
# prints each one's median wall time, the median of the ratios A/B taken pair by pair,
# and each one's peak memory (the median of three runs under /usr/bin/time -f %M). The
# pairs over 1,000 dumps run FLEET_RUNS times (default 3), the others RUNS times.
# Output goes to /dev/null. The dumps and caches live in a scratch folder under TMPDIR
# (default /tmp); the cache writer's fsync makes the disk under it part of the figure.
# Usage: bench/cli_bench.sh [BUILD_DIR [RUNS]]   (RUNS: at least 7, default 15)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-15}
fleet_runs=${FLEET_RUNS:-3}
case $build in /*) ;; *) build=$PWD/$build ;; esac
telvaran=$build/telvaran
if ! [[ $runs =~ ^[0-9]+$ ]] || ((runs < 7)); then echo "cli_bench: RUNS must be 7 or more" >&2; exit 2; fi
if ! [[ $fleet_runs =~ ^[0-9]+$ ]] || ((fleet_runs < 1)); then echo "cli_bench: FLEET_RUNS must be 1 or more" >&2; exit 2; fi
[ -x "$telvaran" ] || { echo "cli_bench: build $build first (scripts/build $build)" >&2; exit 2; }
command -v objcopy >/dev/null || { echo "cli_bench: needs objcopy (Debian package binutils)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "cli_bench: needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v records=100000 -f bench/big_dump.awk >"$work/BIG.HEX"
cp "$build/samples/expanded/E2PROM.HEX" "$work/EXP.HEX"
for ((site = 1; site <= 1000; site++)); do
  mkdir "$work/site$site"
  cp "$build/samples/standard/E2PROM.HEX" "$work/site$site/E2PROM.HEX"
done
cd "$work"

# Wall time of one run in microseconds.
micros() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || { echo "cli_bench: failed: $*" >&2; exit 1; }
  local end=$EPOCHREALTIME
  echo $((10#${end/./} - 10#${start/./}))
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

peak_kib() {
  for _ in 1 2 3; do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; done | median
}

# The instructions of one run (callgrind's count), or "-" without valgrind.
instructions() {
  command -v valgrind >/dev/null || { echo -; return; }
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | sed -n 's/.*Collected : //p'
}

# alternate PAIRS: PAIRS runs of the arrays a and b in turn, after a warm-up of each; prints
# a line "A-micros B-micros" for each pair.
alternate() {
  micros "${a[@]}" >/dev/null
  micros "${b[@]}" >/dev/null
  for ((i = 0; i < $1; i++)); do
    echo "$(micros "${a[@]}") $(micros "${b[@]}")"
  done
}

# pair LABEL_A LABEL_B TARGET [PAIRS]: the commands are in the arrays a and b.
pair() {
  local pairs=${4:-$runs} measured median_a median_b ratio
  measured=$(alternate "$pairs")
  median_a=$(awk '{ print $1 / 1000 }' <<<"$measured" | median)
  median_b=$(awk '{ print $2 / 1000 }' <<<"$measured" | median)
  ratio=$(awk '{ print $1 / $2 }' <<<"$measured" | median)
  printf '  %-46s %9.2f ms %9d KiB\n' "$1" "$median_a" "$(peak_kib "${a[@]}")"
  printf '  %-46s %9.2f ms %9d KiB\n' "$2" "$median_b" "$(peak_kib "${b[@]}")"
  printf '  %-46s %9.3f    (target: at most %s)\n' "ratio, median of $pairs pairs" "$ratio" "$3"
}

# form LABEL TARGET: the command in the array a against start-up (the array b), its time,
# ratio, instructions and peak memory on one line.
form() {
  local measured
  measured=$(alternate "$runs")
  printf '  %-16s %8.2f ms %8.3f  %-6s %12s %8d KiB\n' "$1" "$(awk '{ print $1 / 1000 }' <<<"$measured" | median)" \
    "$(awk '{ print $1 / $2 }' <<<"$measured" | median)" "$2" "$(instructions "${a[@]}")" "$(peak_kib "${a[@]}")"
}

echo "cli_bench: $runs runs of each command, in turn ($fleet_runs over 1000 dumps); medians of wall time; peak memory"
echo "convert: $(wc -l <BIG.HEX) lines, $(wc -c <BIG.HEX) bytes"
a=("$telvaran" --convert BIG.HEX)
b=(objcopy -I ihex -O binary BIG.HEX BIG.BIN)
pair "telvaran --convert BIG.HEX" "objcopy -I ihex -O binary BIG.HEX BIG.BIN" 0.2

echo "reports: --report p of the expanded sample in each form, against start-up (--version)"
printf '  %-16s %11s %8s  %-6s %12s %12s\n' form time x-start target instructions peak
b=("$telvaran" --version)
a=("${b[@]}")
form "--version" 1
a=("$telvaran" --report p --plain EXP.HEX)
form "--plain" 1.5
for format in jsonl:2.0 json:2.3 csv:1.8 html:2.5 xlsx:4; do
  a=("$telvaran" --report p --format="${format%:*}" EXP.HEX)
  form "${format%:*}" "${format#*:}"
done

sites=()
for ((site = 1; site <= 1000; site++)); do sites+=("site$site/E2PROM.HEX"); done
echo "check: 1000 dumps"
a=("$telvaran" --check "${sites[@]}")
b=(bash -c 'for dump; do "$0" --check "$dump" || exit; done' "$telvaran" "${sites[@]}")
pair "telvaran --check of 1000 dumps, one call" "1000 calls of telvaran --check DUMP" 0.2 "$fleet_runs"
many=$(peak_kib "${a[@]}")
one=$(peak_kib "$telvaran" --check site1/E2PROM.HEX)
printf '  %-46s %9d KiB\n' "telvaran --check site1/E2PROM.HEX" "$one"
printf '  %-46s %9.3f    (target: at most 1.2)\n' "peak memory, 1000 dumps / one dump" "$(awk -v m="$many" -v o="$one" 'BEGIN { print m / o }')"

echo "jsonl export: 1000 dumps"
a=("$telvaran" --report p --format=jsonl "${sites[@]}")
b=(bash -c 'for dump; do "$0" --report p --format=jsonl "$dump" || exit; done' "$telvaran" "${sites[@]}")
pair "telvaran --format=jsonl of 1000 dumps, one call" "1000 calls of telvaran --format=jsonl DUMP" 0.2 "$fleet_runs"
many=$(peak_kib "${a[@]}")
one=$(peak_kib "$telvaran" --report p --format=jsonl site1/E2PROM.HEX)
printf '  %-46s %9d KiB\n' "telvaran --format=jsonl site1/E2PROM.HEX" "$one"
printf '  %-46s %9.3f    (target: at most 1.2)\n' "peak memory, 1000 dumps / one dump" "$(awk -v m="$many" -v o="$one" 'BEGIN { print m / o }')"

echo "compare: against the jsonl export of the same dumps (target: at most 100 MB for 1000)"
a=("$telvaran" --compare "${sites[@]}")
b=("$telvaran" --report p --format=jsonl "${sites[@]}")
pair "telvaran --compare of 1000 dumps" "telvaran --format=jsonl of 1000 dumps" 2 "$fleet_runs"
a=("$telvaran" --compare site1/E2PROM.HEX site2/E2PROM.HEX)
b=("$telvaran" --report p --format=jsonl site1/E2PROM.HEX site2/E2PROM.HEX)
pair "telvaran --compare of 2 dumps" "telvaran --format=jsonl of 2 dumps" 2
