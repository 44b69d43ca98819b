#!/usr/bin/env bash
# Times the command line side by side in one run and prints the ratios:
#   telvaran --convert      against objcopy -I ihex -O binary, on a dump of 100,000 records
#   telvaran --report p --plain of the expanded sample
# Usage: bench/cli_bench.sh [BUILD_DIR] [RUNS]   (a benchmark, not a test)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-10}
telvaran=$PWD/$build/telvaran
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 100,000 16-byte records; an extended linear address record before every 4096 of them
# keeps the addresses right for objcopy (Telvaran skips those lines as not 43 characters).
python3 - "$work/BIG.HEX" <<'PY'
import sys
def line(count, address, kind, data):
    body = [count, address >> 8, address & 255, kind] + data
    return ":" + "".join("%02X" % b for b in body) + "%02X" % ((-sum(body)) & 255) + "\r\n"
out = []
for n in range(100000):
    if n % 4096 == 0:
        upper = (n * 16) >> 16
        out.append(line(2, 0, 4, [upper >> 8, upper & 255]))
    address = (n * 16) & 0xFFFF
    out.append(line(16, address, 0, [(n + i) & 255 for i in range(16)]))
out.append(":00000001FF\r\n")
open(sys.argv[1], "w", newline="").write("".join(out))
PY
cp "$build/samples/expanded/E2PROM.HEX" "$work/EXP.HEX"

# Mean wall time of a command over the runs, in milliseconds.
mean_ms() {
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(( (end - start) / runs / 1000000 ))
}

cd "$work"
convert=$(mean_ms "$telvaran" --convert BIG.HEX)
objcopy=$(mean_ms objcopy -I ihex -O binary BIG.HEX BIG.BIN)
report=$(mean_ms "$telvaran" --report p --plain EXP.HEX)
echo "runs: $runs"
echo "telvaran --convert (100,000 records):   ${convert} ms"
echo "objcopy -I ihex -O binary (same dump):  ${objcopy} ms"
awk -v a="$convert" -v b="$objcopy" 'BEGIN { if (b > 0) printf "ratio telvaran/objcopy:                %.2f\n", a / b }'
echo "telvaran --report p --plain (expanded): ${report} ms"
awk -v a="$report" -v b="$objcopy" 'BEGIN { if (b > 0) printf "ratio report/objcopy:                  %.2f\n", a / b }'
