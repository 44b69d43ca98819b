#!/usr/bin/env bash
# The Debian package: built by cpack from the build folder's install rules, it holds the
# program, speech.dat, the settings schema, the compressed manual page, the copyright
# file and the changelog, names its library dependencies (and no other: the workbook is
# written by the program itself), and lintian finds no error in it; unpacked into a
# scratch root, the installed program finds its own speech.dat and writes the same
# report lines as the built one.
# Usage: package.sh BUILD_DIR SAMPLE_HEX SOURCE_DIR
set -euo pipefail
build=$(realpath "$1") sample=$(realpath "$2") source=$(realpath "$3")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog gzip lintian; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup --tests installs it)"
done

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
  || fail "cpack failed: $(cat "$scratch/cpack.log")"
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -s "${debs[0]}" ] || fail "cpack made no single package: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = telvaran ] || fail "the package is called $(field Package)"
depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")  # the package names, one a line
# The C++ runtime is a dependency only when the program loads it (it is linked in by default).
libraries=(libncursesw6 libtinfo6 libc6)
if readelf -d "$build/telvaran" | grep -q 'NEEDED.*libstdc++'; then libraries+=(libstdc++6); fi
for library in "${libraries[@]}"; do
  grep -qxF "$library" <<<"$names" || fail "Depends names no $library: $depends"
done
# Every package named holds a library the program loads (a sanitizer build loads its
# runtime too), and none is left from a library it no longer uses.
linked=$(for path in $(ldd "$build/telvaran" | sed -n 's/.*=> \(\/[^ ]*\).*/\1/p'); do
  # dpkg knows a library by the path its package installed, with or without the /usr
  dpkg -S "$path" "$(realpath "$path")" "/usr$path" "${path#/usr}" 2>/dev/null || true
done | sed 's/:.*//' | sort -u)
extra=$(grep -vxF -f <(printf '%s\n' "${libraries[@]}" $linked) <<<"$names" || true)
[ -z "$extra" ] || fail "Depends names more than the program links: $extra"
[ "$(field Recommends)" = cups-client ] || fail "Recommends is '$(field Recommends)', not cups-client"
# The control file puts a blank before each line of the long description.
long=$(field Description | awk 'length($0) > 80')
[ -z "$long" ] || fail "Description lines longer than 80 characters: $long"

# Errors fail, warnings are shown (ctest -V) but pass. Lintian says it would rather not run
# as root; that line is no finding.
status=0
lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian.log" || true
[ "$status" = 0 ] || fail "lintian found errors (status $status)"

dpkg -x "$deb" "$scratch/root"
installed=$scratch/root/usr
[ -x "$installed/bin/telvaran" ] || fail "no program in usr/bin"
cmp -s "$installed/share/telvaran/speech.dat" "$build/speech.dat" || fail "usr/share/telvaran/speech.dat is not the built one"
# Compressed as gzip -9n does it: without the file's name and time, so the same text
# always gives the same bytes.
gzip -9n -c "$source/doc/telvaran.1" | cmp -s - "$installed/share/man/man1/telvaran.1.gz" \
  || fail "usr/share/man/man1/telvaran.1.gz is not the manual page compressed with gzip -9n"
[ ! -e "$installed/share/man/man1/telvaran.1" ] || fail "the manual page is also there uncompressed"
docs=$installed/share/doc/telvaran
gzip -9n -c "$source/packaging/changelog" | cmp -s - "$docs/changelog.gz" \
  || fail "usr/share/doc/telvaran/changelog.gz is not the changelog compressed with gzip -9n"
[ "$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Version)" = "$(field Version)" ] \
  || fail "the changelog's latest version is not the package's, $(field Version)"
cmp -s "$source/packaging/copyright" "$docs/copyright" || fail "usr/share/doc/telvaran/copyright is not packaging/copyright"
head -n 1 "$docs/copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  || fail "the copyright file is not in the machine-readable format 1.0"
# The licence paragraph (the file's last) says what LICENSE says: its text from the grant
# on, each line indented by one blank, an empty line written " .".
awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' "$docs/copyright" \
  | sed 's/^ //; s/^\.$//' >"$scratch/licence.txt"
sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE" | cmp -s - "$scratch/licence.txt" \
  || fail "the copyright file's licence text is not LICENSE's"
cmp -s "$source/doc/settings.schema.json" "$installed/share/telvaran/settings.schema.json" \
  || fail "usr/share/telvaran/settings.schema.json is not doc/settings.schema.json"

# In a folder without speech.dat the installed program can only use the one it shipped.
mkdir "$scratch/work"
cp "$sample" "$scratch/work/E2PROM.HEX"
cd "$scratch/work"
for letter in e a; do  # the timers; the messages, whose words come from speech.dat
  "$installed/bin/telvaran" --report "$letter" --plain E2PROM.HEX >"installed-$letter.txt" 2>"installed-$letter.err" \
    || fail "the installed program failed on report $letter: $(cat "installed-$letter.err")"
  "$build/telvaran" --report "$letter" --plain E2PROM.HEX >"built-$letter.txt"
  [ -s "built-$letter.txt" ] || fail "the built program wrote no report $letter"
  cmp -s "installed-$letter.txt" "built-$letter.txt" || fail "report $letter differs between the installed and the built program"
done
[ ! -e speech.dat ] || fail "a speech.dat appeared in the working folder"
# ...and without it there is none to find.
rm "$installed/share/telvaran/speech.dat"
status=0; "$installed/bin/telvaran" --report e --plain E2PROM.HEX >/dev/null 2>&1 || status=$?
[ "$status" = 3 ] || fail "without its speech.dat the installed program gave status $status, not 3"
echo PASS
