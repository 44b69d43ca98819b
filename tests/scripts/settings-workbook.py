#!/usr/bin/env python3
"""The settings workbook (--format=xlsx) read back as a spreadsheet's users read it.

openpyxl, a library of its own, reads every cell of both samples' workbooks, redacted and
not, and finds there the records of the JSON Lines form with their types: a number as a
number (Initial ID's 600), a text as text, a flag as a flag; the header row frozen and
filtered, the columns wide enough, the one date SOURCE_DATE_EPOCH's or the fixed one.
gnumeric's ssconvert, a spreadsheet program, turns the workbook into CSV and keeps every
address ("00E0" stays "00E0"), raw bytes ("9E06" stays text) and the leading zero of a
phone number. --compare's sheet holds each site's typed value, as its CSV's value columns
do. A terminal as standard output is refused. Exits 77 (skipped) where openpyxl or
ssconvert is missing, and fails instead under CI (CI set), where scripts/setup --tests
has installed them.

Usage: settings-workbook.py TELVARAN STANDARD_HEX EXPANDED_HEX
"""
import csv
import datetime
import io
import json
import os
import pty
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from skipping import skip  # noqa: E402

try:
    import openpyxl
    from openpyxl.utils import get_column_letter
except ImportError:
    skip("python3-openpyxl is not installed (scripts/setup --tests installs it)")
if shutil.which("ssconvert") is None:
    skip("gnumeric's ssconvert is not installed (scripts/setup --tests installs it)")

telvaran, standard, expanded = (os.path.realpath(argument) for argument in sys.argv[1:4])
failures = []

COLUMNS = ["report", "section", "index", "key", "label", "value", "unit", "text", "address", "bytes", "raw",
           "secret"]
FIXED_DATE = datetime.datetime(1980, 1, 1)
GOLDEN_MOMENT = 1797933600  # 12-22-2026 10:00:00 UTC


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def run(arguments, expect=0, environment=None):
    env = dict(os.environ)
    env.pop("SOURCE_DATE_EPOCH", None)
    env.update(environment or {})
    try:
        result = subprocess.run([telvaran] + arguments, capture_output=True, timeout=120, env=env)
    except subprocess.TimeoutExpired:
        fail(f"{arguments}: no end within two minutes")
        return b""
    if result.returncode != expect:
        fail(f"{arguments}: status {result.returncode}, not {expect}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def workbook_of(data):
    return openpyxl.load_workbook(io.BytesIO(data))


def expected_cell(record, field):
    """What openpyxl reads for a JSON Lines field: an empty text is an empty cell."""
    value = record[field]
    return None if value == "" else value


def same_typed(cell, value):
    """The cell holds the value with its type: a bool is no number and a number no text."""
    if value is None:
        return cell is None
    if isinstance(value, list):  # a list of numbers: one text cell, blank-separated
        return isinstance(cell, str) and cell == " ".join(json.dumps(number) for number in value)
    if isinstance(value, bool) or isinstance(cell, bool):
        return type(cell) is type(value) and cell == value
    if isinstance(value, (int, float)):
        return isinstance(cell, (int, float)) and cell == value
    return isinstance(cell, str) and cell == value


def check_widths(name, sheet):
    """Every column is as wide as its widest text, up to the widest the writer allows."""
    widest = {}
    for row in sheet.iter_rows(values_only=True):
        for column, cell in enumerate(row, start=1):
            if isinstance(cell, str):
                widest[column] = max(widest.get(column, 0), len(cell))
    for column, length in widest.items():
        width = sheet.column_dimensions[get_column_letter(column)].width
        if width is None or width < min(length, 60):
            fail(f"{name} {sheet.title}: column {get_column_letter(column)} is {width} wide for a text of {length}")


def check_table(name, sheet, columns, rows):
    header = [cell.value for cell in sheet[1]]
    if header != columns:
        fail(f"{name} {sheet.title}: header {header}, not {columns}")
    if sheet.max_row != rows + 1:
        fail(f"{name} {sheet.title}: {sheet.max_row - 1} rows, not {rows}")
    if sheet.freeze_panes != "A2":
        fail(f"{name} {sheet.title}: frozen at {sheet.freeze_panes}, not below the header row")
    filtered = f"A1:{get_column_letter(len(columns))}{rows + 1}"
    if sheet.auto_filter.ref != filtered:
        fail(f"{name} {sheet.title}: filter over {sheet.auto_filter.ref}, not {filtered}")
    check_widths(name, sheet)


def check_settings(name, dump, redact):
    options = ["--redact"] if redact else []
    lines = run(["--report=p", "--format=jsonl"] + options + [dump]).decode().splitlines()
    header, records = json.loads(lines[0]), [json.loads(line) for line in lines[1:]]
    data = run(["--report=p", "--format=xlsx"] + options + [dump])
    if run(["--report=p", "--format=xlsx"] + options + [dump]) != data:
        fail(f"{name}: two runs gave two workbooks")
    book = workbook_of(data)
    if book.sheetnames != ["Settings", "Dump"]:
        fail(f"{name}: sheets {book.sheetnames}")
        return data, records
    columns = COLUMNS + (["withheld"] if redact else [])
    sheet = book["Settings"]
    check_table(name, sheet, columns, len(records))
    for number, (row, record) in enumerate(zip(sheet.iter_rows(min_row=2, values_only=True), records), start=2):
        for column, cell in zip(columns, row):
            value = expected_cell(record, column)
            if not same_typed(cell, value):
                fail(f"{name} row {number} {record['report']}/{record['key']}: {column} is {cell!r}, not {value!r}")
                break
    secrets = sum(1 for record in records if record["secret"])
    if redact:
        withheld = [row for row in sheet.iter_rows(min_row=2, values_only=True) if row[-1] is True]
        if len(withheld) != secrets or secrets == 0:
            fail(f"{name}: {len(withheld)} rows withheld of {secrets} secrets")
        if any(row[5] is not None or row[7] is not None or row[10] is not None for row in withheld):
            fail(f"{name}: a withheld row keeps its value, text or raw bytes")
    initial_id = [row for row in sheet.iter_rows(min_row=2, values_only=True)
                  if row[0] == "timers" and row[3] == "initial_id"]
    if len(initial_id) != 1 or not same_typed(initial_id[0][5], 600) or initial_id[0][6] != "s":
        fail(f"{name}: Initial ID is {initial_id}, not the number 600 in seconds")
    facts = {row[0]: row[1] for row in book["Dump"].iter_rows(min_row=2, values_only=True)}
    wanted = {"program": header["program"], "dump": header["dump"], "rows": header["rows"],
              "expanded": header["expanded"], "incomplete": header["incomplete"], "redacted": redact}
    if any(not same_typed(facts.get(key), value) for key, value in wanted.items()):
        fail(f"{name}: the Dump sheet holds {facts}, not {wanted}")
    if book.properties.created != FIXED_DATE:
        fail(f"{name}: created {book.properties.created}, not {FIXED_DATE} without SOURCE_DATE_EPOCH")
    return data, records


def check_spreadsheet_program(name, data, records, scratch):
    """ssconvert opens the workbook as a spreadsheet would and writes its first sheet."""
    workbook = os.path.join(scratch, f"{name}.xlsx")
    converted = os.path.join(scratch, f"{name}.csv")
    with open(workbook, "wb") as out:
        out.write(data)
    result = subprocess.run(["ssconvert", "--export-type=Gnumeric_stf:stf_csv", workbook, converted],
                            capture_output=True, timeout=120)
    if result.returncode != 0:
        fail(f"{name}: ssconvert failed: {result.stderr.decode(errors='replace')}")
        return
    with open(converted, newline="", encoding="utf-8") as table:
        rows = list(csv.reader(table))
    if rows[0] != COLUMNS or len(rows) != len(records) + 1:
        fail(f"{name}: ssconvert gave {len(rows) - 1} rows under {rows[0]}")
        return
    at = {column: COLUMNS.index(column) for column in COLUMNS}
    changed = [(row[at["key"]], column, row[at[column]], record[column])
               for row, record in zip(rows[1:], records) for column in ("address", "raw")
               if row[at[column]] != record[column]]
    if changed:
        fail(f"{name}: ssconvert changed {len(changed)} addresses or raw bytes, as {changed[:3]}")
    # The cells the CSV lost before a spreadsheet typed them, each kept as written.
    for column, text in (("address", "00E0"), ("address", "16E4"), ("raw", "9E06"), ("value", "01144207946000")):
        if not any(row[at[column]] == text for row in rows[1:]):
            fail(f"{name}: no {column} {text} left after ssconvert")
    if not any(row[at["key"]] == "initial_id" and row[at["value"]] == "600" for row in rows[1:]):
        fail(f"{name}: Initial ID is not 600 after ssconvert")


def hex_with_bytes(text, address, values):
    """The HEX dump's text with the bytes at address changed and the record's checksum mended."""
    lines = text.split("\r\n")
    for number, line in enumerate(lines):
        if not line.startswith(":10"):
            continue
        body = bytearray.fromhex(line[1:-2])
        start = body[1] << 8 | body[2]
        if start <= address < start + 16:
            for offset, value in enumerate(values):
                body[4 + address - start + offset] = value
            lines[number] = ":" + body.hex().upper() + f"{(-sum(body)) & 0xFF:02X}"
            return "\r\n".join(lines)
    raise ValueError(f"no record holds {address:04X}")


def check_compare(scratch):
    """--compare's sheet: each site's typed value, the same values its CSV has."""
    sites = []
    with open(standard, newline="") as kept:
        text = kept.read()
    for site, dump in (("north", text), ("west", hex_with_bytes(text, 0x034D, [0x30, 0x2A]))):
        os.makedirs(os.path.join(scratch, site))
        sites.append(os.path.join(scratch, site, "E2PROM.HEX"))
        with open(sites[-1], "w", newline="") as out:
            out.write(dump)
    for redact in (False, True):
        options = ["--all"] + (["--redact"] if redact else [])
        data = run(["--compare", "--format=xlsx"] + options + sites, expect=1)
        table = list(csv.DictReader(io.StringIO(run(["--compare", "--format=csv"] + options + sites,
                                                    expect=1).decode())))
        book = workbook_of(data)
        name = "compare" + (" --redact" if redact else "")
        if book.sheetnames != ["Sites"]:
            fail(f"{name}: sheets {book.sheetnames}")
            continue
        columns = ["report", "section", "index", "key", "label", "unit", "north", "west"]
        columns += ["withheld"] if redact else []
        sheet = book["Sites"]
        check_table(name, sheet, columns, len(table))
        for row, line in zip(sheet.iter_rows(min_row=2, values_only=True), table):
            cells = dict(zip(columns, row))
            for site in ("north", "west"):
                cell, value, shown = cells[site], line[f"{site}_value"], line[site]
                if cell is None:
                    good = value == "" and (shown == "" or redact)
                elif isinstance(cell, bool):
                    good = value == ("true" if cell else "false")
                elif isinstance(cell, (int, float)):
                    good = value != "" and float(value) == cell
                else:  # a text value, or the page's words where the value is none
                    good = cell in (value, shown)
                if not good:
                    fail(f"{name} {cells['key']}: {site} is {cell!r}; the CSV has {value!r} ({shown!r})")
                    break
            if redact and cells["withheld"] is True and (cells["north"] is not None or cells["west"] is not None):
                fail(f"{name} {cells['key']}: a withheld setting shows a value")
        initial = [dict(zip(columns, row)) for row in sheet.iter_rows(min_row=2, values_only=True)
                   if row[0] == "timers" and row[3] == "initial_id"]
        if len(initial) != 1 or not same_typed(initial[0]["north"], 600) or not same_typed(initial[0]["west"], 300):
            fail(f"{name}: Initial ID is {initial}, not 600 and 300")
        if redact and not any(row[-1] is True for row in sheet.iter_rows(min_row=2, values_only=True)):
            fail(f"{name}: no setting withheld")


def check_date():
    data = run(["--report=e", "--format=xlsx", standard], environment={"SOURCE_DATE_EPOCH": str(GOLDEN_MOMENT)})
    created = workbook_of(data).properties.created
    wanted = datetime.datetime(2026, 12, 22, 10, 0, 0)
    if created != wanted:
        fail(f"SOURCE_DATE_EPOCH={GOLDEN_MOMENT}: created {created}, not {wanted}")


def check_terminal_refused():
    """A workbook's bytes are never written to a terminal."""
    controller, terminal = pty.openpty()
    try:
        result = subprocess.run([telvaran, "--report=e", "--format=xlsx", standard], stdout=terminal,
                                stderr=subprocess.PIPE, timeout=60)
    finally:
        os.close(terminal)
    os.set_blocking(controller, False)
    try:
        shown = os.read(controller, 4096)
    except (BlockingIOError, OSError):
        shown = b""
    os.close(controller)
    if result.returncode != 2 or b"--output=FILE" not in result.stderr or shown:
        fail(f"a terminal as standard output: status {result.returncode}, {result.stderr!r}, shown {shown[:20]!r}")


with tempfile.TemporaryDirectory() as scratch:
    for sample, dump in (("standard", standard), ("expanded", expanded)):
        for redact in (False, True):
            data, records = check_settings(sample + (" --redact" if redact else ""), dump, redact)
            if sample == "standard" and not redact:
                check_spreadsheet_program(sample, data, records, scratch)
    check_compare(scratch)
    check_date()
    check_terminal_refused()

if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print("PASS")
