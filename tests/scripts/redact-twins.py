#!/usr/bin/env python3
"""--redact as non-interference: a dump and its secret twin give the same bytes.

A dump's secret twin differs from it in its secrets alone: every digit of every command
prefix, access (IUAC), unlock and user access code, autodial and pager number changed to
another digit, and the enabled user access codes moved to others, as many. The secrets
are found in the unredacted JSON Lines export (address, bytes), never typed in here, and
the twin is checked first to differ from the dump in its secrets only: its unredacted
export keeps every other setting's text and value.

Then every redacted form must be byte for byte the same for the dump and its twin: the
pages, --plain, JSON Lines, JSON, CSV, the HTML page, the workbook, --textconv, --find
(text, JSON Lines, CSV),
--diff (lines, summary, JSON Lines, CSV), --compare (text, JSON Lines, CSV, with and
without --all) and git's external diff, the two-dump modes against a third dump (the dump
with a public setting changed) in both orders. Without --redact each of those forms must
differ, so that the comparison is seen to look at what a secret changes.

Both samples and random images are tried.

Usage: redact-twins.py TELVARAN STANDARD_HEX EXPANDED_HEX SPEECH_DAT
"""
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from random_images import write_random_images  # noqa: E402

telvaran, standard, expanded, speech = (os.path.realpath(argument) for argument in sys.argv[1:5])
failures = []
ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1798761600")
ACCESS_TABLE, ACCESS_TABLE_BYTES = 0x0F9C, 100
# Vocabulary codes whose word is a number: 0-9 one digit, 10-27 ("10" ... "90") two.
DIGIT_WORDS = range(0, 28)


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def run(arguments, cwd, expect=(0, 1)):
    done = subprocess.run([telvaran, *arguments], cwd=cwd, capture_output=True, env=ENVIRONMENT)
    if done.returncode not in expect:
        fail(f"{' '.join(arguments)}: status {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done.stdout


# --- the dump as memory, and back ---------------------------------------------------

def read_hex(path):
    """The file's lines, and its memory in file order (where the program places it)."""
    lines = open(path, newline="").read().split("\r\n")
    memory = bytearray()
    for line in lines:
        if line.startswith(":") and line[7:9] == "00":
            memory += bytes.fromhex(line[9:-2])
    return lines, memory


def write_hex(lines, memory, path):
    out, at = [], 0
    for line in lines:
        if line.startswith(":") and line[7:9] == "00":
            count = int(line[1:3], 16)
            record = bytes.fromhex(line[1:9]) + bytes(memory[at:at + count])
            at += count
            line = ":" + record.hex().upper() + f"{(-sum(record)) & 0xFF:02X}"
        out.append(line)
    with open(path, "w", newline="") as file:
        file.write("\r\n".join(out))


def settings(dump, cwd, redact=False):
    text = run(["--report", "p", "--format=jsonl", *(["--redact"] if redact else []), dump], cwd, expect=(0,))
    return [record for record in map(json.loads, text.decode().splitlines()) if record["type"] == "setting"]


# --- the twin -----------------------------------------------------------------------

def other_digit(nibble, base):
    return (nibble + 1) % base


def change_nibbles(memory, address, count, base, stop=None, low_first=True, half=None):
    """Changes each nibble of the bytes from address that is a digit below base to
    another such digit, up to a nibble `stop`; half: only the low (0) or high (1) ones."""
    for at in range(address, address + count):
        for place in ((0, 1) if low_first else (1, 0)):
            if half is not None and place != half:
                continue
            nibble = (memory[at] >> (4 * place)) & 15
            if nibble == stop:
                return
            if nibble < base:
                memory[at] = (memory[at] & ~(15 << (4 * place))) | (other_digit(nibble, base) << (4 * place))


def make_twin(memory, secrets, generator):
    """The memory with every secret's digits changed, as its report reads them."""
    twin = bytearray(memory)
    done = set()
    for record in secrets:
        report, address, count = record["report"], int(record["address"], 16), record["bytes"]
        if (report, address) in done:
            continue
        done.add((report, address))
        if report == "command_prefixes":
            # Low nibbles spell one prefix, high nibbles the other, each up to its end
            # code; the 8th byte also holds the attribute bits.
            for half in (0, 1):
                for at in range(address, address + 7):
                    nibble = (twin[at] >> (4 * half)) & 15
                    if nibble == 15:
                        break
                    if nibble < 10:
                        twin[at] = (twin[at] & ~(15 << (4 * half))) | (other_digit(nibble, 10) << (4 * half))
        elif report == "autodial":
            change_nibbles(twin, address, count, 10, stop=15)
        elif report == "pager":
            for at in range(address, address + count):
                twin[at] = ((twin[at] >> 4) + 1) % 16 << 4 | ((twin[at] & 15) + 1) % 16
        elif report == "misc_mapping":
            for at in range(address, address + count):
                if twin[at] <= 15:
                    twin[at] = other_digit(twin[at], 16)
        elif report == "messages":
            # An IUAC; a message that speaks one (its last code takes the code's byte)
            # changes with it.
            if record["key"] != "iuac":
                continue
            code = twin[address]
            twin[address] = other_digit(code, 10) if code < 10 else 10 + other_digit(code - 10, 18)
        elif report == "access_codes":
            pass  # below, once for the table
        else:
            fail(f"a secret of {report} the twin maker does not know: {record['key']}")
    enabled = sum(bin(twin[at]).count("1") for at in range(ACCESS_TABLE, ACCESS_TABLE + ACCESS_TABLE_BYTES))
    bits = [1] * enabled + [0] * (8 * ACCESS_TABLE_BYTES - enabled)
    original = [(twin[ACCESS_TABLE + n // 8] >> (n % 8)) & 1 for n in range(8 * ACCESS_TABLE_BYTES)]
    while 0 < enabled < len(bits) and bits == original:
        generator.shuffle(bits)
    if 0 < enabled < len(bits):
        generator.shuffle(bits)
        while bits == original:
            generator.shuffle(bits)
    for at in range(ACCESS_TABLE_BYTES):
        twin[ACCESS_TABLE + at] = sum(bits[8 * at + bit] << bit for bit in range(8))
    return twin


def check_twin(name, plain, twin):
    """The twin differs from the dump in its secrets only."""
    if len(plain) != len(twin):
        fail(f"{name}: the twin has {len(twin)} settings, the dump {len(plain)}")
        return
    secret_changed = 0
    for before, after in zip(plain, twin):
        if before["secret"]:
            if before["text"] != after["text"]:
                secret_changed += 1
            if before["report"] == "access_codes":
                continue
            if (len(before["text"] or ""), before["address"], before["bytes"]) != \
                    (len(after["text"] or ""), after["address"], after["bytes"]):
                fail(f"{name}: the twin's {before['report']} {before['key']} is not as long or not where it was")
            continue
        kept = {field: before[field] for field in before if field != "raw"}
        if kept != {field: after[field] for field in after if field != "raw"}:
            fail(f"{name}: a secret's digits change {before['report']} {before['key']}: {before['text']!r} -> {after['text']!r}")
    if plain and secret_changed == 0:
        fail(f"{name}: the twin changes no secret")


def public_change(memory, plain, secret_bytes, cwd, lines):
    """The memory with one byte changed that holds no secret and changes a setting shown."""
    for record in plain:
        if record["secret"] or record["report"] not in ("timers", "messages", "courtesy_tones"):
            continue
        address = int(record["address"], 16)
        if any(at in secret_bytes for at in range(address, address + record["bytes"])):
            continue
        other = bytearray(memory)
        other[address] ^= 0x01
        write_hex(lines, other, os.path.join(cwd, "probe.HEX"))
        changed = settings("probe.HEX", cwd)
        os.remove(os.path.join(cwd, "probe.HEX"))
        if [r["text"] for r in changed] != [r["text"] for r in plain]:
            return other
    return None


# --- the forms ----------------------------------------------------------------------

FIND_WORDS = ["access", "IUAC", "autodial", "unlock", "call sign", "tone", "address", "autopatch", "pager"]


def forms(has_other):
    """(name, arguments) of every form; D stands for the dump, O for the other dump."""
    out = [("pages", ["--report", "p", "D"]), ("plain", ["--report", "p", "--plain", "D"])]
    out += [(form, ["--report", "p", f"--format={form}", "D"]) for form in ("jsonl", "json", "csv", "html", "xlsx")]
    out.append(("html with addresses", ["--report", "p", "--format=html", "--addresses", "--title=Site", "D"]))
    out.append(("textconv", ["--textconv", "D"]))
    for word in FIND_WORDS:
        out.append((f"find {word}", ["--find", word, "D"]))
        out += [(f"find {word} {form}", ["--find", word, f"--format={form}", "D"]) for form in ("jsonl", "csv")]
    if not has_other:
        return out
    for first, second in (("O", "D"), ("D", "O")):
        order = f"{first}{second}"
        out.append((f"diff {order}", ["--diff", first, second]))
        out += [(f"diff {form} {order}", ["--diff", f"--format={form}", first, second])
                for form in ("summary", "jsonl", "csv")]
        out.append((f"diff summary --all {order}", ["--diff", "--format=summary", "--all", first, second]))
        out.append((f"compare access codes {order}", ["--compare", "--report=k", "--all", first, second]))
        for form in ("text", "jsonl", "csv", "xlsx"):
            out.append((f"compare {form} {order}", ["--compare", f"--format={form}", first, second]))
            out.append((f"compare --all {form} {order}", ["--compare", "--all", f"--format={form}", first, second]))
        out.append((f"git-diff {order}", ["--git-diff", "dump/E2PROM.HEX", first, "1" * 40, "100644",
                                          second, "2" * 40, "100644"]))
    return out


def spelled(arguments, dump, other):
    return [dump if a == "D" else other if a == "O" else a for a in arguments]


def check_dump(name, source, scratch):
    folder = os.path.join(scratch, name.replace(" ", "_"))
    # The dump and its twin stand in folders of the same names under two roots, so that
    # every name a form shows is the same.
    roots = {side: os.path.join(folder, side) for side in ("dump", "twin")}
    for root in roots.values():
        os.makedirs(os.path.join(root, "dump"))
        os.makedirs(os.path.join(root, "other"))
        for place in ("dump", "other"):
            shutil.copy(speech, os.path.join(root, place, "speech.dat"))
    lines, memory = read_hex(source)
    dump_path = os.path.join(roots["dump"], "dump", "E2PROM.HEX")
    write_hex(lines, memory, dump_path)
    plain = settings("dump/E2PROM.HEX", roots["dump"])
    secrets = [record for record in plain if record["secret"]]
    if name in ("standard", "expanded") and {record["report"] for record in secrets} != {
            "access_codes", "autodial", "command_prefixes", "messages", "misc_mapping", "pager"}:
        fail(f"{name}: not every kind of secret is in the sample: {sorted({r['report'] for r in secrets})}")
    twin = make_twin(memory, secrets, random.Random(name))
    write_hex(lines, twin, os.path.join(roots["twin"], "dump", "E2PROM.HEX"))
    check_twin(name, plain, settings("dump/E2PROM.HEX", roots["twin"]))

    secret_bytes = {at for record in secrets
                    for at in range(int(record["address"], 16), int(record["address"], 16) + record["bytes"])}
    secret_bytes |= set(range(ACCESS_TABLE, ACCESS_TABLE + ACCESS_TABLE_BYTES))
    other = public_change(memory, plain, secret_bytes, roots["dump"], lines)
    if other is None and name in ("standard", "expanded"):
        fail(f"{name}: no public setting found to change")
    if other is not None:
        for root in roots.values():
            write_hex(lines, other, os.path.join(root, "other", "E2PROM.HEX"))

    differing_plain = set()
    for form, arguments in forms(other is not None):
        arguments = spelled(arguments, "dump/E2PROM.HEX", "other/E2PROM.HEX")
        redacted = [run(["--redact", *arguments], roots[side]) for side in ("dump", "twin")]
        if redacted[0] != redacted[1]:
            a, b = (text.decode(errors="replace").splitlines() for text in redacted)
            first = next((n for n in range(min(len(a), len(b))) if a[n] != b[n]), min(len(a), len(b)))
            fail(f"{name} {form} --redact: dump and twin differ at line {first + 1}:\n"
                 f"  {a[first] if first < len(a) else '(end)'}\n  {b[first] if first < len(b) else '(end)'}")
        whole = [run(arguments, roots[side]) for side in ("dump", "twin")]
        if whole[0] != whole[1]:
            differing_plain.add(form)
        elif not form.startswith("find"):
            fail(f"{name} {form}: without --redact dump and twin give the same")
    # A word that finds no secret finds the same in both; every word finds one in a sample.
    if name in ("standard", "expanded"):
        for word in FIND_WORDS:
            for form in (f"find {word}", f"find {word} jsonl", f"find {word} csv"):
                # The text lines of a call sign show no digit of its IUAC.
                if form not in differing_plain and form != "find call sign":
                    fail(f"{name} {form}: without --redact dump and twin give the same")
    print(f"{name}: {len(secrets)} secrets, {len(differing_plain)} forms differ unredacted, the same redacted")


with tempfile.TemporaryDirectory() as scratch:
    for name, dump in (("standard", standard), ("expanded", expanded)):
        check_dump(name, dump, scratch)
    os.mkdir(os.path.join(scratch, "random"))
    for number, folder in enumerate(write_random_images(os.path.join(scratch, "random"), speech, 4, seed=32)):
        check_dump(f"random {number}", os.path.join(folder, "E2PROM.HEX"), scratch)

if failures:
    print(f"{len(failures)} failed")
    sys.exit(1)
print("PASS")
