#!/usr/bin/env python3
"""The exported settings read by other programs, as their users read them.

For both samples, a vocabulary whose words hold commas and quotes, and random images:
every JSON Lines line is accepted by jq and validates against --schema, the document too;
Python's csv module reads back the rows of the JSON Lines (with "," and ";"), every
text a spreadsheet would take for a formula marked as text by a "'"; two runs
give the same bytes. Exits 77 (skipped) where jq or python3-jsonschema is missing, and
fails instead under CI (CI set), where scripts/setup --tests has installed them.

Usage: settings-export.py TELVARAN STANDARD_HEX EXPANDED_HEX SCHEMA_FILE SPEECH_DAT
"""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from random_images import write_random_images  # noqa: E402
from skipping import skip  # noqa: E402


try:
    import jsonschema
except ImportError:
    skip("python3-jsonschema is not installed (scripts/setup --tests installs it)")
if shutil.which("jq") is None:
    skip("jq is not installed (scripts/setup --tests installs it)")

telvaran, standard, expanded, schema_file, speech = (os.path.realpath(argument) for argument in sys.argv[1:6])
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def run(arguments, cwd=None, expect=0):
    try:
        result = subprocess.run([telvaran] + arguments, cwd=cwd, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        fail(f"{arguments} in {cwd}: no end within a minute")
        return b""
    if result.returncode != expect:
        fail(f"{arguments}: status {result.returncode}, not {expect}: {result.stderr.decode(errors='replace')}")
    return result.stdout


schema_text = run(["--schema"])
with open(schema_file, "rb") as kept:
    if kept.read() != schema_text:
        fail("--schema is not the schema file the repository keeps")
schema = json.loads(schema_text)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
setting_validator = jsonschema.Draft202012Validator(
    {"$schema": schema["$schema"], "$defs": schema["$defs"], "$ref": "#/$defs/setting"})
header_validator = jsonschema.Draft202012Validator(
    {"$schema": schema["$schema"], "$defs": schema["$defs"], "$ref": "#/$defs/header"})
document_validator = jsonschema.Draft202012Validator(
    {"$schema": schema["$schema"], "$defs": schema["$defs"], "$ref": "#/$defs/document"})

CSV_COLUMNS = ["report", "section", "index", "key", "label", "value", "unit", "text", "address", "bytes", "raw",
               "secret"]


NUMBER = re.compile(r"-?[0-9]+(\.[0-9]+)?([eE][+-]?[0-9]+)?")


def csv_field(value):
    """A JSON Lines field as the CSV writes it: a text a spreadsheet would take for a
    formula (or that begins with the text mark) with a "'" before it."""
    if value is None:
        return ""
    if value is True:
        return "true"
    if value is False:
        return "false"
    if isinstance(value, (int, float)):
        return json.dumps(value)
    if isinstance(value, list):  # a list of numbers: one cell, blank-separated
        return " ".join(json.dumps(number) for number in value)
    text = str(value)
    if text[:1] == "'" or (text[:1] in ("=", "+", "-", "@", "\t", "\r") and not NUMBER.fullmatch(text)):
        return "'" + text
    return text


def check_dump(name, dump, cwd=None):
    arguments = ["--report", "p", dump]
    jsonl = run(arguments + ["--format=jsonl"], cwd)
    if run(arguments + ["--format=jsonl"], cwd) != jsonl:
        fail(f"{name}: two runs gave different JSON Lines")
    if not jsonl.endswith(b"\n") or b"\r" in jsonl:
        fail(f"{name}: JSON Lines must end every line with LF alone")
    jsonl.decode("utf-8")  # raises on anything that is not UTF-8
    lines = jsonl.decode("utf-8").splitlines()
    records = [json.loads(line) for line in lines]
    jq = subprocess.run(["jq", "-e", "."], input=jsonl, capture_output=True)
    if jq.returncode != 0:
        fail(f"{name}: jq -e . refused the JSON Lines: {jq.stderr.decode(errors='replace')}")
    if not records or records[0].get("type") != "header":
        fail(f"{name}: the first record is no header")
    for number, record in enumerate(records):
        for error in validator.iter_errors(record):
            fail(f"{name}: line {number + 1}: {error.message}")
            break
        expected = header_validator if number == 0 else setting_validator
        if not expected.is_valid(record):
            fail(f"{name}: line {number + 1} is not a {'header' if number == 0 else 'setting'}")
        # A value read from two places names them all after raw.
        columns = CSV_COLUMNS if "places" not in record else CSV_COLUMNS[:-1] + ["places"] + CSV_COLUMNS[-1:]
        if number > 0 and list(record) != ["type"] + columns:
            fail(f"{name}: line {number + 1}: keys out of order: {list(record)}")
    settings = records[1:]
    keys = [(r["report"], r["section"], r["index"], r["key"]) for r in settings]
    # Within one report run keys are unique; a run of p has each report once.
    if len(set(keys)) != len(keys):
        fail(f"{name}: a key repeats within its (report, section, index)")

    document = run(arguments + ["--format=json"], cwd)
    parsed = json.loads(document)
    for error in document_validator.iter_errors(parsed):
        fail(f"{name}: the document: {error.message}")
        break
    if [s for report in parsed["reports"] for s in report["settings"]] != settings:
        fail(f"{name}: the document's settings are not the JSON Lines' settings")
    if {k: v for k, v in records[0].items() if k != "type"} != {k: v for k, v in parsed.items() if k != "reports"}:
        fail(f"{name}: the document's header fields are not the JSON Lines header's")

    for separator in (",", ";"):
        table = run(arguments + ["--format=csv", f"--csv-separator={separator}"], cwd)
        if run(arguments + ["--format=csv", f"--csv-separator={separator}"], cwd) != table:
            fail(f"{name}: two runs gave different CSV")
        text = table.decode("utf-8")
        if not text.endswith("\r\n") or "\n" in text.replace("\r\n", ""):
            fail(f"{name}: CSV rows must end with CR LF")
        rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=separator, strict=True))
        if rows[0] != CSV_COLUMNS:
            fail(f"{name}: CSV header row {rows[0]}")
        expected_rows = [[csv_field(s[column]) for column in CSV_COLUMNS] for s in settings]
        if rows[1:] != expected_rows:
            first = next((i for i, (a, b) in enumerate(zip(rows[1:], expected_rows)) if a != b), None)
            fail(f"{name}: CSV ({separator!r}) rows differ from the JSON Lines, first at {first}: "
                 f"{rows[1:][first] if first is not None else len(rows) - 1} / "
                 f"{expected_rows[first] if first is not None else len(expected_rows)}")
    return settings


change_validator = jsonschema.Draft202012Validator(
    {"$schema": schema["$schema"], "$defs": schema["$defs"], "$ref": "#/$defs/change"})
comparison_validator = jsonschema.Draft202012Validator(
    {"$schema": schema["$schema"], "$defs": schema["$defs"], "$ref": "#/$defs/comparison"})


def check_valid(name, text, kind_validator, kind):
    """Every JSON Lines line of text is valid, and of this kind."""
    lines = text.decode("utf-8").splitlines()
    if not lines:
        fail(f"{name}: no line to check")
    for number, line in enumerate(lines):
        record = json.loads(line)
        for error in validator.iter_errors(record):
            fail(f"{name}: line {number + 1}: {error.message}")
            break
        if not kind_validator.is_valid(record):
            fail(f"{name}: line {number + 1} is not a {kind}: {line[:200]}")
    return [json.loads(line) for line in lines]


def check_redacted_records():
    """The records of a redacted run, of --diff and of --compare, redacted or not, are
    what the schema says; a record the schema must refuse is refused."""
    redacted = check_valid("redacted jsonl", run(["--report", "p", "--format=jsonl", "--redact", standard]),
                           validator, "record")[1:]
    counted = [record for record in redacted if record.get("count") is not None]
    if [record["key"] for record in counted] != ["user_access_codes"]:
        fail(f"redacted jsonl: the counted records are {counted}")
    if not any("**" in (record["raw"] or "") for record in redacted):
        fail("redacted jsonl: no raw masks a secret's byte, so the schema's mask went untested")
    changes, comparisons = [], []
    for redact in ([], ["--redact"]):
        changes += check_valid(f"diff jsonl {redact}", run(["--diff", "--format=jsonl", *redact, standard, expanded],
                                                            expect=1), change_validator, "change")
        comparisons += check_valid(f"compare jsonl {redact}",
                                   run(["--compare", "--all", "--format=jsonl", *redact, standard, expanded], expect=1),
                                   comparison_validator, "comparison")
    if not any(side and side.get("withheld") for record in comparisons for side in record["dumps"].values()):
        fail("compare jsonl --redact: no side is withheld")
    setting = next(record for record in redacted if record["withheld"] and not record.get("count"))
    shown = next(record for record in redacted if not record["withheld"])
    change = next(record for record in changes if record["new"] is not None)
    comparison = next(record for record in comparisons if record["secret"] and "withheld" in record["dumps"][
        next(iter(record["dumps"]))])
    first = next(iter(comparison["dumps"]))
    refused = [
        ("a bad key", setting_validator, dict(shown, key="Bad Key")),
        ("a missing raw", setting_validator, {k: v for k, v in shown.items() if k != "raw"}),
        ("a withheld record with a text", setting_validator, dict(setting, text="1234")),
        ("a withheld record with raw", setting_validator, dict(setting, raw="12")),
        ("a shown record with a count", setting_validator, dict(shown, count=3)),
        ("a raw of a lone *", setting_validator, dict(shown, raw="*")),
        ("a change of a bad kind", change_validator, dict(change, change="moved")),
        ("a change without its old side", change_validator, {k: v for k, v in change.items() if k != "old"}),
        ("a change's side without raw", change_validator,
         dict(change, new={k: v for k, v in change["new"].items() if k != "raw"})),
        ("a comparison's withheld side with a text", comparison_validator,
         dict(comparison, dumps=dict(comparison["dumps"], **{first: dict(comparison["dumps"][first], text="5")}))),
        ("a comparison with a bad key", comparison_validator, dict(comparison, key="_bad")),
    ]
    for what, kind_validator, record in refused:
        if kind_validator.is_valid(record) or validator.is_valid(record):
            fail(f"the schema accepts {what}: {json.dumps(record)[:200]}")


def check_found_csv():
    """--find --format=csv --redact read back: every row as wide as the header."""
    for word in ("access", "IUAC", "Autodial", "Call sign"):
        text = run(["--find", word, "--format=csv", "--redact", standard]).decode("utf-8")
        rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
        if rows[0] != CSV_COLUMNS + ["withheld", "count"]:
            fail(f"--find {word} --format=csv --redact: header row {rows[0]}")
        if len(rows) < 2 or any(len(row) != len(rows[0]) for row in rows):
            fail(f"--find {word} --format=csv --redact: rows not as wide as the header: {rows[:3]}")
        for row in map(lambda r: dict(zip(rows[0], r)), rows[1:]):
            if row["withheld"] == "true" and (row["value"] or row["text"] or row["raw"]):
                fail(f"--find {word} --format=csv --redact: a withheld row shows {row}")


def check_values_against_keys(settings):
    """The schema checks a record's value against its key: a value of another type, a
    word its choice does not take, or a key its report does not have is refused."""
    timer = next(s for s in settings if s["report"] == "timers" and s["key"] == "initial_id")
    clock = next(s for s in settings if s["report"] == "misc_mapping" and s["key"] == "repeater_clock")
    wrong = [dict(timer, value="600"), dict(timer, value=True), dict(clock, value="36 hour"),
             dict(timer, key="no_such_timer"), dict(clock, report="timers")]
    for record in [timer, clock]:
        if not setting_validator.is_valid(record):
            fail(f"a record as exported does not validate: {record}")
    for record in wrong:
        if setting_validator.is_valid(record):
            fail(f"a record whose value is not what its key declares validates: {record}")


scratch = tempfile.mkdtemp()
try:
    for name, dump in (("standard", standard), ("expanded", expanded)):
        exported = check_dump(name, dump)
    check_values_against_keys(exported)
    check_redacted_records()
    check_found_csv()

    # A vocabulary whose words hold the separator and quotes: the messages' texts carry them.
    quoted = os.path.join(scratch, "quoted")
    os.mkdir(quoted)
    with open(speech, "rb") as original:
        words = original.read()
    odd = [b'SAY "HI", YOU', b"A;B", b'"', b","]
    records = bytearray(words)
    for number in range(len(words) // 15):
        replacement = odd[number % len(odd)].ljust(15)
        records[number * 15:number * 15 + 15] = replacement
    with open(os.path.join(quoted, "speech.dat"), "wb") as out:
        out.write(records)
    shutil.copy(standard, os.path.join(quoted, "E2PROM.HEX"))
    settings = check_dump("odd vocabulary", "E2PROM.HEX", cwd=quoted)
    if not any('"' in s["text"] and "," in s["text"] for s in settings):
        fail("odd vocabulary: no exported text holds a quote and a comma, so the CSV quoting went untested")

    # Records out of address order: the header says where, and still validates.
    with open(standard, "rb") as original:
        lines = original.read().splitlines(keepends=True)
    lines[49], lines[50] = lines[50], lines[49]
    swapped = os.path.join(scratch, "SWAPPED.HEX")
    with open(swapped, "wb") as out:
        out.write(b"".join(lines))
    check_dump("records out of order", swapped)
    header = json.loads(run(["--report", "e", "--format=jsonl", swapped]).decode("utf-8").splitlines()[0])
    if header.get("out_of_order") != {"line": 50, "address": "0320", "expected": "0310"}:
        fail(f"records out of order: the header says {header}")

    # Random images, standard and expanded: any image gives valid records.
    for number, folder in enumerate(write_random_images(scratch, speech, 8)):
        check_dump(f"random image {number}", "E2PROM.HEX", cwd=folder)
finally:
    shutil.rmtree(scratch)

if failures:
    print(f"0 passed, {len(failures)} failed")
    sys.exit(1)
print("PASS")
