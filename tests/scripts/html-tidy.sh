#!/usr/bin/env bash
# The HTML page of both samples, plain and redacted, as tidy checks it: no error and no
# warning. Exits 77 (skipped) without tidy, and fails instead under CI.
# Usage: html-tidy.sh TELVARAN STANDARD_HEX EXPANDED_HEX
set -euo pipefail
telvaran=$1
if ! command -v tidy >/dev/null; then
  if [ -n "${CI:-}" ]; then echo "FAIL: tidy is not installed (scripts/setup --tests installs it)"; exit 1; fi
  echo "SKIP: tidy is not installed (scripts/setup --tests installs it)"; exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for dump in "$2" "$3"; do
  for redact in "" --redact; do
    page="$work/page.html"
    "$telvaran" --report p --format=html $redact --output="$page" "$dump"
    # tidy's status is 1 for warnings, 2 for errors; either is a fault here.
    if ! said=$(tidy -errors -q "$page" 2>&1) || [ -n "$said" ]; then
      echo "FAIL: $dump $redact:"; echo "$said" | head -20; failed=1
    fi
  done
done
[ "$failed" -eq 0 ] && echo "PASS"
exit "$failed"
