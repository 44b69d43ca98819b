#!/usr/bin/env bash
# The HTML page of both samples, plain, redacted and with its addresses, and a folder of
# both samples' pages with their index, as tidy checks them: no error and no warning.
# Exits 77 (skipped) without tidy, and fails instead under CI.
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
tidied() {
  # tidy's status is 1 for warnings, 2 for errors; either is a fault here.
  if ! said=$(tidy -errors -q "$1" 2>&1) || [ -n "$said" ]; then
    echo "FAIL: $2:"; echo "$said" | head -20; failed=1
  fi
}
for dump in "$2" "$3"; do
  for options in "" --redact "--addresses --title=North&Hill"; do
    page="$work/page.html"
    # shellcheck disable=SC2086 # the options are words
    "$telvaran" --report p --format=html $options --output="$page" "$dump"
    tidied "$page" "$dump $options"
  done
done
"$telvaran" --report p --format=html --redact --output="$work/sites/" --title="North <Hill>" "$2" "$3"
pages=0
for page in "$work"/sites/*.html; do
  tidied "$page" "site folder: $(basename "$page")"
  pages=$((pages + 1))
done
if [ "$pages" -ne 3 ]; then echo "FAIL: the site folder holds $pages pages, not an index and two"; failed=1; fi
[ "$failed" -eq 0 ] && echo "PASS"
exit "$failed"
