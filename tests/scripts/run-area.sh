#!/usr/bin/env bash
# ./run's folder: made with the sample the first time, and kept as the user left it later.
# Usage: run-area.sh PREPARE_SCRIPT SAMPLE_HEX
set -euo pipefail
prepare=$1 sample=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$prepare" "$scratch/area" "$sample"
cmp -s "$scratch/area/E2PROM.HEX" "$sample" || fail "the first start did not copy the sample"
echo "a report" >"$scratch/area/ALL.PRT"
echo "the user's own dump" >"$scratch/area/E2PROM.HEX"
"$prepare" "$scratch/area" "$sample"
[ "$(cat "$scratch/area/ALL.PRT")" = "a report" ] || fail "a report file left in the folder was lost"
[ "$(cat "$scratch/area/E2PROM.HEX")" = "the user's own dump" ] || fail "the dump in the folder was replaced"
echo PASS
