#!/usr/bin/env bash
# Dumps kept in a git repository of the test's own, set up by the lines --git-setup
# prints: the text conversion behind git diff --no-ext-diff and git log -p shows a changed
# timer, a dump with a checksum error shows its fault and the diff still completes, a
# newly added dump shows every report line as added, a cache (.DAT) and a lower-case
# .hex go through the driver while speech.dat does not, and git diff shows the changed
# setting through the external diff driver (--git-diff). Exits 77 (skipped) without git,
# and fails instead under CI (CI set), where scripts/setup --tests installs it.
# Usage: git-driver.sh TELVARAN SAMPLE_HEX
set -euo pipefail
telvaran=$1 sample=$2
if ! command -v git >/dev/null; then
  if [ -n "${CI:-}" ]; then echo "FAIL: git is not installed (scripts/setup --tests installs it)"; exit 1; fi
  echo "SKIP: needs git (Debian package git)"; exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# Nothing of the user's or the system's git configuration takes part.
export HOME=$scratch GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null LC_ALL=C
export GIT_AUTHOR_NAME=Test GIT_AUTHOR_EMAIL=test@example.org GIT_COMMITTER_NAME=Test GIT_COMMITTER_EMAIL=test@example.org

# A copy of a dump with the bytes from an address on changed and the records' checksums
# made anew, or with the first record's checksum broken (CHANGED_BYTES empty).
edited() {
  python3 - "$1" "$2" "${3:-}" "${4:-}" <<'PY'
import sys
source, target, address, data = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
lines = open(source, newline='').read().split('\r\n')
if not address:
    first = lines[0]
    lines[0] = first[:-1] + ('0' if first[-1] != '0' else '1')
else:
    address, data = int(address, 16), bytes.fromhex(data)
    for n, line in enumerate(lines):
        if len(line) != 43 or line[7:9] != '00':
            continue
        start, record = int(line[3:7], 16), bytearray.fromhex(line[1:41])
        for i, byte in enumerate(data):
            if 0 <= address + i - start < 16:
                record[4 + address + i - start] = byte
        lines[n] = ':' + record.hex().upper() + '%02X' % (-sum(record) & 0xFF)
open(target, 'w', newline='').write('\r\n'.join(lines))
PY
}

repo=$scratch/club
git init -q "$repo"
cd "$repo"
# The setup as a user pastes it: the attribute lines into .gitattributes, the commands run.
setup=$("$telvaran" --git-setup) || fail "--git-setup failed"
grep -v '^#' <<<"$setup" | grep -v '^git ' >.gitattributes
[ -s .gitattributes ] || fail "--git-setup printed no attribute line"
while IFS= read -r line; do eval "$line"; done < <(grep '^git config ' <<<"$setup")
git config --get diff.telvaran.textconv >/dev/null || fail "no textconv was set up"

mkdir north
cp "$sample" north/E2PROM.HEX
git add .gitattributes north/E2PROM.HEX
git commit -qm "north as downloaded"
edited "$sample" north/E2PROM.HEX 034D 302A  # Initial ID 600 -> 300 sec.
git commit -qam "north: Initial ID 300 s"

for show in "git diff --no-ext-diff HEAD~1 HEAD" "git diff --textconv --no-ext-diff HEAD~1 HEAD" "git log -p -1 --format="; do
  out=$($show) || fail "$show failed"
  grep -q '^-.*Initial ID\.* 600 sec\.$' <<<"$out" || fail "$show does not show the old Initial ID:"$'\n'"$out"
  grep -q '^+.*Initial ID\.* 300 sec\.$' <<<"$out" || fail "$show does not show the new Initial ID"
  [ "$(grep -c '^[-+][^-+]' <<<"$out")" -eq 2 ] || fail "$show shows more than the one changed line:"$'\n'"$out"
done

# A damaged download committed: its fault is shown, and the diff and the log complete.
edited "$sample" north/E2PROM.HEX
git commit -qam "north: a damaged download"
out=$(git log -p -1 --format=) || fail "git log -p of a damaged dump failed"
grep -q '^+line 1: checksum error: expected .., found ..$' <<<"$out" || fail "the damaged dump's fault is not shown:"$'\n'"$out"
# Its reports follow, of its records as they stand: made from the first download, it has
# the Initial ID back at 600 s.
grep -q '^+.*Initial ID\.* 600 sec\.$' <<<"$out" || fail "the damaged dump's reports are not shown:"$'\n'"$out"
git diff --no-ext-diff HEAD~2 HEAD >/dev/null || fail "git diff across the damaged dump failed"

# A dump not yet committed: every report line added.
mkdir east
cp "$sample" east/E2PROM.HEX
git add -N east/E2PROM.HEX
out=$(git diff --no-ext-diff -- east) || fail "git diff of a new dump failed"
grep -q '^+=== Timers$' <<<"$out" || fail "the new dump's reports are not shown as added"
grep -q '^+.*Initial ID\.* 600 sec\.$' <<<"$out" || fail "the new dump's Initial ID is not shown"
git reset -q east/E2PROM.HEX

# The external diff driver: the changed setting by name.
out=$(git diff HEAD~2 HEAD~1) || fail "git diff through the external driver failed"
grep -q 'Timers: Initial ID: 600 sec\. -> 300 sec\.' <<<"$out" || fail "git diff does not name the changed setting:"$'\n'"$out"

# A cache and a lower-case dump go through the driver too; the vocabulary, beside them
# where the program looks for it first, does not.
cp "$sample" south.hex
"$telvaran" --convert south.hex || fail "--convert failed"
cp "$(dirname "$telvaran")/speech.dat" speech.dat
git add south.hex south.DAT speech.dat
git commit -qm "a lower-case dump, its cache and the vocabulary"
edited "$sample" south.hex 034D 302A
"$telvaran" --convert south.hex 2>/dev/null || fail "--convert of the changed dump failed"
python3 -c 'import sys; v = bytearray(open("speech.dat", "rb").read()); v[0:15] = b"ZERO".ljust(15); open("speech.dat", "wb").write(v)'
out=$(git diff -- south.DAT south.hex) || fail "git diff of a cache and a lower-case dump failed"
for shown in "a/south.DAT b/south.DAT" "a/south.hex b/south.hex"; do
  grep -qxF "diff --telvaran $shown" <<<"$out" || fail "$shown is not compared by the driver:"$'\n'"$out"
done
[ "$(grep -c 'Timers: Initial ID: 600 sec\. -> 300 sec\.' <<<"$out")" -eq 2 ] || fail "the cache and the dump do not both show the change:"$'\n'"$out"
out=$(git diff --no-ext-diff -- south.DAT) || fail "git diff --no-ext-diff of a cache failed"
grep -q '^+.*Initial ID\.* 300 sec\.$' <<<"$out" || fail "the cache's report lines are not compared:"$'\n'"$out"
out=$(git diff -- speech.dat) || fail "git diff of speech.dat failed"
grep -q '^diff --git a/speech.dat b/speech.dat$' <<<"$out" || fail "speech.dat went through the driver:"$'\n'"$out"
grep -q 'image cache\|=== ' <<<"$out" && fail "speech.dat was shown as a dump:"$'\n'"$out"
grep -q '^+ZERO ' <<<"$out" || fail "speech.dat's change is not shown:"$'\n'"$out"
echo PASS
