#!/usr/bin/env bash
# The command line side by side, in one run (a benchmark; no test runs it):
#   telvaran --convert of a dump of 100,000 records (CR LF, an extended address record
#   before every 4096) against objcopy -I ihex -O binary of the same dump;
#   telvaran --report p --plain, and --report p --format=jsonl, of the expanded sample
#   against telvaran --version, the program's start-up alone;
#   telvaran --check of 1,000 dumps (copies of the standard sample, each in a folder of
#   its own) in one call against 1,000 calls of one dump each, and the peak memory of the
#   one call against that of a --check of one dump.
# The two commands of a pair run in turn, A B A B ..., after one warm-up each; the script
# prints each one's median wall time, the median of the ratios A/B taken pair by pair,
# and each one's peak memory (the median of three runs under /usr/bin/time -f %M).
# Output goes to /dev/null. The dumps and caches live in a scratch folder under TMPDIR
# (default /tmp); the cache writer's fsync makes the disk under it part of the figure.
# Usage: bench/cli_bench.sh [BUILD_DIR [RUNS]]   (RUNS: at least 7, default 15)
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-15}
case $build in /*) ;; *) build=$PWD/$build ;; esac
telvaran=$build/telvaran
if ! [[ $runs =~ ^[0-9]+$ ]] || ((runs < 7)); then echo "cli_bench: RUNS must be 7 or more" >&2; exit 2; fi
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

# pair LABEL_A LABEL_B TARGET: the commands are in the arrays a and b.
pair() {
  local times=() ta tb
  micros "${a[@]}" >/dev/null
  micros "${b[@]}" >/dev/null
  for ((i = 0; i < runs; i++)); do
    ta=$(micros "${a[@]}")
    tb=$(micros "${b[@]}")
    times+=("$ta $tb")
  done
  local median_a median_b ratio
  median_a=$(printf '%s\n' "${times[@]}" | awk '{ print $1 / 1000 }' | median)
  median_b=$(printf '%s\n' "${times[@]}" | awk '{ print $2 / 1000 }' | median)
  ratio=$(printf '%s\n' "${times[@]}" | awk '{ print $1 / $2 }' | median)
  printf '  %-44s %9.2f ms %9d KiB\n' "$1" "$median_a" "$(peak_kib "${a[@]}")"
  printf '  %-44s %9.2f ms %9d KiB\n' "$2" "$median_b" "$(peak_kib "${b[@]}")"
  printf '  %-44s %9.3f    (target: at most %s)\n' "ratio, median of $runs pairs" "$ratio" "$3"
}

echo "cli_bench: $runs runs of each command, in turn; medians of wall time; peak memory"
echo "convert: $(wc -l <BIG.HEX) lines, $(wc -c <BIG.HEX) bytes"
a=("$telvaran" --convert BIG.HEX)
b=(objcopy -I ihex -O binary BIG.HEX BIG.BIN)
pair "telvaran --convert BIG.HEX" "objcopy -I ihex -O binary BIG.HEX BIG.BIN" 0.2
echo "reports: the expanded sample"
a=("$telvaran" --report p --plain EXP.HEX)
b=("$telvaran" --version)
pair "telvaran --report p --plain EXP.HEX" "telvaran --version" 1.5
a=("$telvaran" --report p --format=jsonl EXP.HEX)
b=("$telvaran" --version)
pair "telvaran --report p --format=jsonl EXP.HEX" "telvaran --version" 1.5
echo "check: 1000 dumps"
sites=()
for ((site = 1; site <= 1000; site++)); do sites+=("site$site/E2PROM.HEX"); done
a=("$telvaran" --check "${sites[@]}")
b=(bash -c 'for dump; do "$0" --check "$dump" || exit; done' "$telvaran" "${sites[@]}")
pair "telvaran --check of 1000 dumps, one call" "1000 calls of telvaran --check DUMP" 0.2
many=$(peak_kib "${a[@]}")
one=$(peak_kib "$telvaran" --check site1/E2PROM.HEX)
printf '  %-44s %9d KiB\n' "telvaran --check site1/E2PROM.HEX" "$one"
printf '  %-44s %9.3f    (target: at most 1.2)\n' "peak memory, 1000 dumps / one dump" "$(awk -v m="$many" -v o="$one" 'BEGIN { print m / o }')"
