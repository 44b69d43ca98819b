#!/usr/bin/env python3
"""--redact in every form: nothing of a secret setting's value is left.

The secrets are taken from the unredacted JSON export of both samples and of random
images, never typed in here. In JSON Lines, JSON and CSV every secret record has a null
value, text and raw and withheld true, the user access codes are one record that counts
them, and every other record is the unredacted one with the bytes it shares with a secret
masked ("**") in raw, and only those; in
the pages, --plain, the HTML page (its text) and --find's lines a secret value stands at
least as many times fewer than without --redact as there are secret settings showing it,
and the HTML page is the same bytes run after run. Each redacted line of --plain keeps its
columns: it is its unredacted line with the secret texts become "*".

Usage: redact-forms.py TELVARAN STANDARD_HEX EXPANDED_HEX SPEECH_DAT
"""
import csv
import html
import io
import json
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from random_images import write_random_images  # noqa: E402

telvaran, standard, expanded, speech = (os.path.realpath(argument) for argument in sys.argv[1:5])
failures = []
ENVIRONMENT = dict(os.environ, SOURCE_DATE_EPOCH="1798761600")


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def run(arguments, cwd, expect=(0,)):
    done = subprocess.run([telvaran, *arguments], cwd=cwd, capture_output=True, env=ENVIRONMENT)
    if done.returncode not in expect:
        fail(f"{' '.join(arguments)}: status {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done.stdout.decode("utf-8", errors="replace")


def token_count(text, value):
    if value not in text:
        return 0
    pattern = r"(?<![A-Za-z0-9])" + re.escape(value) + r"(?![A-Za-z0-9])"
    return len(re.findall(pattern, text))


def html_text(page):
    """The page's text as a reader gets it: no markup, references resolved."""
    body = re.sub(r"<style>.*?</style>|<title>.*?</title>", " ", page, flags=re.S)
    return html.unescape(re.sub(r"<[^>]*>", " ", body))


def data_records(form, text):
    if form == "jsonl":
        lines = [json.loads(line) for line in text.splitlines()]
        return [line for line in lines if line.get("type") == "setting"]
    if form == "json":
        return [setting for report in json.loads(text)["reports"] for setting in report["settings"]]
    rows = list(csv.DictReader(io.StringIO(text, newline="")))
    return rows


ACCESS_TABLE, ACCESS_TABLE_BYTES = 0x0F9C, 100


def secret_bytes(records, secret_word):
    """Every byte of a secret, the whole table of the user access codes."""
    held = set(range(ACCESS_TABLE, ACCESS_TABLE + ACCESS_TABLE_BYTES))
    for record in records:
        if record["secret"] == secret_word:
            address = int(record["address"], 16)
            held |= set(range(address, address + int(record["bytes"])))
    return held


def masked_raw(record, held):
    raw, address = record["raw"], int(record["address"], 16)
    return "".join("**" if address + at in held else raw[2 * at:2 * at + 2] for at in range(len(raw) // 2))


def check_data_form(name, form, whole, withheld):
    plain, redacted = data_records(form, whole), data_records(form, withheld)
    empty = None if form != "csv" else ""
    secret_word = True if form != "csv" else "true"
    false_word = False if form != "csv" else "false"
    # The codes' one record of their table stands withheld with their count.
    codes = [at for at, record in enumerate(plain) if record["report"] == "access_codes"]
    if codes:
        listed = plain[codes[0]]["value"]
        count = len(listed) if form != "csv" else len(listed.split())
        counted = {"report": "access_codes", "section": empty, "index": empty, "key": "user_access_codes",
                   "label": "User Access Codes", "value": empty, "unit": empty, "text": empty, "address": "0F9C",
                   "bytes": 100 if form != "csv" else "100", "raw": empty, "secret": secret_word,
                   "withheld": secret_word, "count": count if form != "csv" else str(count)}
        if form != "csv":
            counted["type"] = "setting"
        plain = plain[:codes[0]] + [counted] + [record for record in plain[codes[0]:] if record["report"] != "access_codes"]
    if len(plain) != len(redacted):
        fail(f"{name} {form}: {len(redacted)} records redacted, {len(plain)} without")
        return
    held = secret_bytes(plain, secret_word)
    for before, after in zip(plain, redacted):
        if before.get("count") not in (None, ""):
            if after != before:
                fail(f"{name} {form}: the counted codes are {after}, not {before}")
        elif before["secret"] == secret_word:
            kept = {field: after[field] for field in ("value", "text", "raw") if after[field] != empty}
            if kept or after.get("withheld") != secret_word:
                fail(f"{name} {form}: {before['report']} {before['key']} keeps {kept} (withheld {after.get('withheld')})")
        else:
            rest = dict(after)
            if rest.pop("withheld", None) != false_word or rest.pop("count", empty) != empty:
                fail(f"{name} {form}: {before['report']} {before['key']} is not said to be shown: {after}")
            if rest.pop("raw") != masked_raw(before, held):
                fail(f"{name} {form}: {before['report']} {before['key']} raw {after['raw']}, unredacted {before['raw']}")
            if rest != {field: value for field, value in before.items() if field != "raw"}:
                fail(f"{name} {form}: {before['report']} {before['key']} differs redacted: {after} / {before}")


def check_text_form(name, form, whole, withheld, secrets):
    # The count of the codes may be a code's digits too.
    withheld = re.sub(r"[0-9]+ codes, withheld", "codes, withheld", withheld)
    shown_by = {}
    for setting in secrets:
        if setting["text"].strip():
            shown_by[setting["text"].strip()] = shown_by.get(setting["text"].strip(), 0) + 1
        if setting["value"] is not None and str(setting["value"]).strip():
            shown_by.setdefault(str(setting["value"]).strip(), 0)
    for value, showing in shown_by.items():
        # A value of stars alone ("*" of a prefix) cannot be told from the stars that
        # withhold it; the data forms show that it is gone.
        if not value.strip("*"):
            continue
        before, after = token_count(whole, value), token_count(withheld, value)
        if after > max(0, before - showing):
            fail(f"{name} {form}: {value!r} stands {after} times redacted, {before} without, {showing} secret")


def check_plain_columns(name, whole, withheld):
    before, after = whole.splitlines(), withheld.splitlines()
    if len(before) != len(after):
        fail(f"{name} plain: {len(after)} lines redacted, {len(before)} without")
        return
    for line_before, line_after in zip(before, after):
        if line_before == line_after:
            continue
        # The unredacted line with pieces become stars; what follows a star run stands
        # in the column it stood in.
        pieces = re.split(r"(\*+)", line_after)
        pattern = "".join("(.+?)" if piece.startswith("*") else f"({re.escape(piece)})" for piece in pieces if piece)
        match = re.fullmatch(pattern, line_before)
        if not match:
            fail(f"{name} plain: {line_after!r} is not {line_before!r} with stars")
            continue
        column = 0
        kept = [piece for piece in pieces if piece]
        for group, piece in enumerate(kept):
            # A note's closing mark after the last stars ("[IUAC = ***]") may move.
            closing = group == len(kept) - 1 and not re.search(r"[A-Za-z0-9 ]", piece)
            if not piece.startswith("*") and not closing and match.start(group + 1) != column:
                fail(f"{name} plain: columns moved: {line_before!r} -> {line_after!r}")
                break
            column += len(piece)


def check_dump(name, dump, cwd):
    exported = json.loads(run(["--report", "p", "--format=json", dump], cwd))
    secrets = [setting for report in exported["reports"] for setting in report["settings"] if setting["secret"]]
    if name in ("standard", "expanded") and not secrets:
        fail(f"{name}: no secret setting exported")
    for form in ("jsonl", "json", "csv"):
        whole = run(["--report", "p", f"--format={form}", dump], cwd)
        withheld = run(["--report", "p", f"--format={form}", "--redact", dump], cwd)
        check_data_form(name, form, whole, withheld)
    for form, options in (("pages", []), ("plain", ["--plain"]), ("html", ["--format=html"])):
        whole = run(["--report", "p", *options, dump], cwd)
        withheld = run(["--report", "p", *options, "--redact", dump], cwd)
        if form == "html":
            if run(["--report", "p", *options, "--redact", dump], cwd) != withheld:
                fail(f"{name} html: two runs differ")
            cells = len(re.findall(r'class="withheld">([0-9]+ codes, )?withheld<', withheld))
            listed = [setting for setting in secrets if setting["report"] == "access_codes"]
            if cells != len(secrets) - len(listed) + (1 if listed else 0):
                fail(f"{name} html: {cells} cells say withheld, {len(secrets)} secrets of which {len(listed)} codes")
            whole, withheld = html_text(whole), html_text(withheld)
        if form == "plain":
            check_plain_columns(name, whole, withheld)
        check_text_form(name, form, whole, withheld, secrets)
    # --find: the labels of the secret settings, as an owner would look for them.
    words = sorted({setting["label"].split()[0] for setting in secrets if setting["label"].split()})
    for word in words[:6]:
        whole = run(["--find", word, dump], cwd, expect=(0, 1))
        withheld = run(["--find", word, "--redact", dump], cwd, expect=(0, 1))
        found = [setting for setting in secrets
                 if word.lower() in setting["label"].lower() or word.lower() in (setting["section"] or "").lower()]
        check_text_form(name, f"find {word}", whole, withheld, found)


with tempfile.TemporaryDirectory() as scratch:
    for name, dump in (("standard", standard), ("expanded", expanded)):
        check_dump(name, dump, os.path.dirname(dump))
    for number, folder in enumerate(write_random_images(scratch, speech, 4, seed=26)):
        check_dump(f"random image {number}", "E2PROM.HEX", folder)

if failures:
    print(f"0 passed, {len(failures)} failed")
    sys.exit(1)
print("PASS")
