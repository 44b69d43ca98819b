#!/usr/bin/env python3
"""The club page in a real browser: headless chromium, driven over its DevTools pipe.

For both samples' --format=html pages: the browser makes no request beyond the file; at
1280 and 390 pixels wide nothing outside <pre> or a box that scrolls on its own is wider
than the window, every contents link lands on its section, no picture's text is drawn
smaller than 11 pixels, no label or mark leaves its picture and a time stands on one line
(a screenshot of each width, of the week grid and of a courtesy tone kept in ARTIFACTS);
printed to PDF, pdftotext finds every report's title at the top of a page of its own, the
contents on the first, the long messages table's header again on its second page and no
page ending in a table's header; the --redact page's text holds none of the secret values
the JSON export names, and the expanded sample's prints on at most 30 Letter pages. Of
random images, a tone the page calls not programmed draws no bar. Several dumps into a
folder: its index links every site's page, each of which loads.

Exits 77 (skipped) where chromium or pdftotext is missing, and fails instead under CI
(CI set), where scripts/setup --tests installs them.

Usage: html-browser.py TELVARAN STANDARD_HEX EXPANDED_HEX ARTIFACTS [SPEECH]
"""
import base64
import json
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile

WIDTHS = (1280, 390)
HEIGHT = 900
# A guard against a browser that hangs, not a timing condition: every wait is for a
# message, and this only bounds how long one may take to come.
MESSAGE_LIMIT_SECONDS = 60

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from skipping import skip  # noqa: E402

browser = shutil.which("chromium")
if browser is None:
    skip("chromium is not installed (scripts/setup --tests installs it)")
if shutil.which("pdftotext") is None:
    skip("pdftotext is not installed (poppler-utils; scripts/setup --tests installs it)")

telvaran, standard, expanded = (os.path.realpath(argument) for argument in sys.argv[1:4])
artifacts = os.path.realpath(sys.argv[4])
speech = os.path.realpath(sys.argv[5]) if len(sys.argv) > 5 else None
os.makedirs(artifacts, exist_ok=True)
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)
    return condition


class Browser:
    """chromium with --remote-debugging-pipe: commands on its fd 3, answers on its fd 4,
    each message a JSON text ended by a NUL."""

    def __init__(self, profile):
        to_browser_read, self.to_browser = os.pipe()
        self.from_browser, from_browser_write = os.pipe()

        def plumb():
            # The pipe ends the browser reads and writes, at the numbers it expects.
            low = os.dup(to_browser_read), os.dup(from_browser_write)
            os.dup2(low[0], 3)
            os.dup2(low[1], 4)

        arguments = [browser, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--disable-extensions", "--hide-scrollbars", "--mute-audio",
                     f"--user-data-dir={profile}", "--remote-debugging-pipe"]
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")
        arguments.append("about:blank")
        self.process = subprocess.Popen(arguments, preexec_fn=plumb, close_fds=False,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def _message(self):
        while b"\0" not in self.buffer:
            ready, _, _ = select.select([self.from_browser], [], [], MESSAGE_LIMIT_SECONDS)
            if not ready:
                raise RuntimeError("the browser sent nothing for a minute")
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def send(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        while True:
            answer = self._message()
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def wait_for(self, method):
        for index, event in enumerate(self.events):
            if event.get("method") == method:
                return self.events.pop(index)
        while True:
            event = self._message()
            if event.get("method") == method:
                return event
            self.events.append(event)

    def evaluate(self, expression, await_promise=False):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise})
        if "exceptionDetails" in result:
            raise RuntimeError(f"script failed: {result['exceptionDetails']}")
        return result["result"].get("value")

    def open_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        self.send("Page.enable")
        self.send("Network.enable")

    def load(self, url):
        self.events = [event for event in self.events if event.get("method") != "Page.loadEventFired"]
        self.send("Page.navigate", {"url": url})
        self.wait_for("Page.loadEventFired")

    def requested(self):
        return [event["params"]["request"]["url"] for event in self.events
                if event.get("method") == "Network.requestWillBeSent"]

    def screenshot(self, path, clip=None):
        params = {"format": "png"}
        if clip:
            params.update({"clip": dict(clip, scale=1), "captureBeyondViewport": True})
        with open(path, "wb") as out:
            out.write(base64.b64decode(self.send("Page.captureScreenshot", params)["data"]))

    def close(self):
        try:
            self.send("Browser.close", session=False)
        except (RuntimeError, OSError):
            pass
        self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


# Boxes that reach past the window's width, outside <pre> and inside no box that scrolls
# on its own (a picture or a wide table at its natural size); a frame first, so layout is done.
WIDER_THAN_WINDOW = """new Promise(done => requestAnimationFrame(() => {
  const width = document.documentElement.clientWidth;
  const wide = [];
  if (document.documentElement.scrollWidth > width) wide.push('the document: ' + document.documentElement.scrollWidth);
  for (const element of document.body.querySelectorAll('*')) {
    if (element.closest('pre')) continue;
    const scroller = element.parentElement && element.parentElement.closest('.scroll');
    if (scroller && getComputedStyle(scroller).overflowX === 'auto') continue;
    const box = element.getBoundingClientRect();
    if (box.width > 0 && (box.right > width + 0.5 || box.left < -0.5))
      wide.push(element.tagName + (element.id ? '#' + element.id : '') + ' to ' + Math.round(box.right));
    if (wide.length > 5) break;
  }
  done({width, innerWidth, wide});
}))"""

# What a reader sees drawn wrongly: a picture's text smaller than 11 pixels on the screen,
# a label or mark outside its picture (or a week grid's mark outside the grid), a time of
# day broken over two lines, a tone the page calls not programmed with a bar drawn.
DRAWN_WRONGLY = """(() => {
  const wrong = [];
  for (const svg of document.querySelectorAll('svg')) {
    const box = svg.viewBox.baseVal;
    const scale = svg.getScreenCTM().a;
    for (const text of svg.querySelectorAll('text')) {
      const size = parseFloat(text.getAttribute('font-size')) * scale;
      if (size < 11 - 0.01) wrong.push('text ' + JSON.stringify(text.textContent) + ' at ' + size.toFixed(1) + ' px');
    }
    for (const mark of svg.querySelectorAll('text, circle, rect')) {
      const b = mark.getBBox();
      if (b.x < box.x - 0.5 || b.y < box.y - 0.5 || b.x + b.width > box.x + box.width + 0.5 || b.y + b.height > box.y + box.height + 0.5)
        wrong.push(mark.tagName + ' ' + JSON.stringify(mark.textContent) + ' leaves its picture');
    }
    const grid = svg.closest('figure.week') && svg.querySelector('rect.day');
    if (grid) {
      const left = grid.x.baseVal.value, right = left + grid.width.baseVal.value;
      for (const mark of svg.querySelectorAll('circle, g text')) {
        const b = mark.getBBox();
        if (b.x < left - 0.5 || b.x + b.width > right + 0.5) wrong.push('mark ' + JSON.stringify(mark.textContent) + ' leaves the grid');
      }
    }
  }
  for (const time of document.querySelectorAll('.time')) {
    const range = document.createRange();
    range.selectNodeContents(time);
    const tops = new Set([...range.getClientRects()].map(r => Math.round(r.top)));
    if (tops.size > 1) wrong.push('the time ' + JSON.stringify(time.textContent) + ' wraps');
  }
  for (const figure of document.querySelectorAll('figure.tone')) {
    if (figure.textContent.includes('not programmed') && figure.querySelector('rect'))
      wrong.push('a tone not programmed has bars: ' + figure.textContent);
  }
  return wrong.slice(0, 8);
})()"""

CONTENTS_LINKS = "[...document.querySelectorAll('nav a')].map(a => a.getAttribute('href'))"

# Follows the link as a reader's click does, then, a frame later, says where its section is.
FOLLOW_LINK = """new Promise(done => {
  document.querySelector('nav a[href="%s"]').click();
  requestAnimationFrame(() => requestAnimationFrame(() => {
    const target = document.getElementById(%s);
    const top = target ? target.getBoundingClientRect().top : null;
    const bottom = document.documentElement.scrollHeight - innerHeight;
    done({hash: location.hash, top, atBottom: scrollY >= bottom - 1});
  }));
})"""

# The box of an element in page coordinates, for a clipped screenshot: of those the
# selector finds, the one with the most segments (a courtesy tone of several).
PAGE_BOX = """(() => {
  const found = [...document.querySelectorAll(%s)];
  const element = found.sort((a, b) => b.querySelectorAll('rect').length - a.querySelectorAll('rect').length)[0];
  if (!element) return null;
  const box = element.getBoundingClientRect();
  return {x: box.left + scrollX, y: box.top + scrollY, width: box.width, height: box.height};
})()"""


def printed_pages(session, url, pdf):
    """The page printed on Letter paper, as pdftotext reads it: a list of lines per page."""
    session.load(url)
    with open(pdf, "wb") as out:
        out.write(base64.b64decode(session.send("Page.printToPDF", {
            "displayHeaderFooter": False, "paperWidth": 8.5, "paperHeight": 11})["data"]))
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True, text=True).stdout
    pages = [[" ".join(line.split()) for line in page.splitlines() if line.strip()] for page in text.split("\f")]
    return [page for page in pages if page] or [[]]


def make_page(dump, path, *options):
    environment = dict(os.environ, SOURCE_DATE_EPOCH="1798761600")
    subprocess.run([telvaran, "--report", "p", "--format=html", f"--output={path}", *options, dump],
                   check=True, env=environment)


def page_text(session, url):
    session.load(url)
    return session.evaluate("document.body.innerText")


def token_count(text, value):
    """Places where value stands in text, not inside a longer word or number."""
    pattern = r"(?<![A-Za-z0-9])" + re.escape(value) + r"(?![A-Za-z0-9])"
    return len(re.findall(pattern, text))


def check_sample(session, name, dump, work):
    page = os.path.join(work, f"{name}.html")
    make_page(dump, page)
    url = "file://" + page
    session.events.clear()

    for width in WIDTHS:
        session.send("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": width < 600})
        session.load(url)
        layout = session.evaluate(WIDER_THAN_WINDOW, await_promise=True)
        check(layout["width"] == width, f"{name} at {width}: the window is {layout['width']} wide")
        check(not layout["wide"], f"{name} at {width}: wider than the window: {layout['wide']}")
        drawn = session.evaluate(DRAWN_WRONGLY)
        check(not drawn, f"{name} at {width}: drawn wrongly: {drawn}")
        session.screenshot(os.path.join(artifacts, f"html-{name}-{width}.png"))
        links = session.evaluate(CONTENTS_LINKS)
        check(len(links) == 15, f"{name} at {width}: {len(links)} contents links, not 15")
        for link in links:
            landed = session.evaluate(FOLLOW_LINK % (link, json.dumps(link[1:])), await_promise=True)
            on_top = landed["top"] is not None and abs(landed["top"]) <= 1
            # A section near the page's end cannot scroll to the top; it must be in view.
            in_view = landed["atBottom"] and landed["top"] is not None and 0 <= landed["top"] < HEIGHT
            check(landed["hash"] == link and (on_top or in_view),
                  f"{name} at {width}: {link} landed at {landed['top']} ({landed['hash']})")
        if width == WIDTHS[0]:
            for picture, selector in (("week", "#scheduler figure.week"), ("tone", "#courtesy_tones figure.tone")):
                box = session.evaluate(PAGE_BOX % json.dumps(selector))
                if check(box and box["width"] > 0, f"{name}: no {selector}"):
                    session.screenshot(os.path.join(artifacts, f"html-{name}-{picture}.png"), box)

    # Printed: each report's title heads a page of its own, and a table long enough for
    # two pages shows its header again on the second.
    pages = printed_pages(session, url, os.path.join(artifacts, f"html-{name}.pdf"))
    titles = session.evaluate("[...document.querySelectorAll('section.report > h2')].map(h => h.textContent)")
    check(len(titles) == 15, f"{name}: {len(titles)} report titles")
    starts = []
    for title in titles:
        found = [index for index, lines in enumerate(pages) if lines and lines[0] == title]
        if check(found, f"{name}: printed, no page starts with the title {title!r}"):
            starts.append(found[0])
    check(starts == sorted(set(starts)), f"{name}: printed, the titles do not each start a later page: {starts}")
    first_page = " ".join(pages[0])
    check(all(f"{number}. {title}" in first_page for number, title in enumerate(titles, 1)),
          f"{name}: printed, the contents are not all on the first page")
    heads = set(session.evaluate("[...document.querySelectorAll('thead tr')].map(r => r.innerText.split(/\\s+/).join(' '))"))
    alone = [index + 1 for index, lines in enumerate(pages) if lines and lines[-1] in heads]
    check(not alone, f"{name}: printed, a table's header ends page(s) {alone}")
    header = "Setting Value"
    if starts:
        messages = starts[0]
        check(len(pages) > messages + 1 and len(starts) > 1 and starts[1] > messages + 1,
              f"{name}: printed, the messages table does not run onto a second page")
        check(len(pages) > messages + 1 and pages[messages + 1][:1] == [header],
              f"{name}: printed, the messages table's second page does not start with its header "
              f"({pages[messages + 1][:1] if len(pages) > messages + 1 else 'no page'})")

    check(session.requested() == [url] * len(session.requested()) and session.requested(),
          f"{name}: the browser asked for more than the file: {sorted(set(session.requested()))}")

    # Redacted: no secret value the export names is left on the page.
    redacted = os.path.join(work, f"{name}-redacted.html")
    make_page(dump, redacted, "--redact")
    exported = json.loads(subprocess.run([telvaran, "--report", "p", "--format=json", dump], check=True,
                                         capture_output=True, text=True).stdout)
    secrets = [setting for report in exported["reports"] for setting in report["settings"] if setting["secret"]]
    check(secrets, f"{name}: the export names no secret setting")
    plain_text = page_text(session, url)
    withheld_text = page_text(session, "file://" + redacted)
    values = {}
    for setting in secrets:
        for value in {setting["text"], str(setting["value"]) if setting["value"] is not None else ""}:
            if value.strip():
                values[value.strip()] = values.get(value.strip(), 0) + 1
    for value, records in sorted(values.items()):
        # The value may stand elsewhere on the page as something else (a "3" of a timer):
        # the redacted page must show it at least as many times fewer as secrets had it.
        shown, left = token_count(plain_text, value), token_count(withheld_text, value)
        check(left <= shown - records or (shown < records and left == 0),
              f"{name}: redacted, {value!r} still stands {left} times (unredacted {shown}, secret {records})")
    # The user access codes are counted in one withheld record, not listed.
    listed = [setting for setting in secrets if setting["report"] == "access_codes"]
    withheld_records = len(secrets) - len(listed) + (1 if listed else 0)
    check(withheld_text.count("withheld") >= withheld_records, f"{name}: redacted, fewer 'withheld' than secrets")
    if name == "expanded":
        count = len(printed_pages(session, "file://" + redacted, os.path.join(artifacts, "html-expanded-redacted.pdf")))
        print(f"{name}: redacted, printed on {count} Letter pages")
        check(count <= 30, f"{name}: redacted, printed on {count} Letter pages, more than 30")


def check_random_images(session, work):
    """Pages of random images, some half erased: no picture drawn wrongly at any width."""
    from random_images import write_random_images
    images = os.path.join(work, "random")
    os.mkdir(images)
    kinds = set()
    for folder in write_random_images(images, speech, 6):
        page = os.path.join(folder, "page.html")
        subprocess.run([telvaran, "--report", "p", "--format=html", f"--output={page}",
                        os.path.join(folder, "E2PROM.HEX")], check=True, cwd=folder,
                       env=dict(os.environ, SOURCE_DATE_EPOCH="1798761600"))
        for width in WIDTHS:
            session.send("Emulation.setDeviceMetricsOverride",
                         {"width": width, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": width < 600})
            session.load("file://" + page)
            drawn = session.evaluate(DRAWN_WRONGLY)
            check(not drawn, f"{os.path.basename(folder)} at {width}: drawn wrongly: {drawn}")
            if width == WIDTHS[0]:
                kinds.update(session.evaluate("[...document.querySelectorAll('figure.tone')].map(f => "
                                              "f.querySelector('rect') ? 'drawn' : f.textContent.includes('not "
                                              "programmed') ? 'not programmed' : 'silent')"))
    # Else the images never tried the rule (the samples' tones are the drawn ones).
    check("not programmed" in kinds, f"random images: no tone not programmed, only {sorted(kinds)}")


def check_site_index(session, work):
    """Both samples and one that is no dump into a folder: its index links each page."""
    folder = os.path.join(work, "sites") + "/"
    broken = os.path.join(work, "broken.hex")
    with open(broken, "w") as out:
        out.write("no dump\n")
    result = subprocess.run([telvaran, "--report", "p", "--format=html", "--redact", f"--output={folder}",
                             "--title=North Hill repeater", standard, "--title=South Ridge", expanded, broken],
                            env=dict(os.environ, SOURCE_DATE_EPOCH="1798761600"), capture_output=True, text=True)
    check(result.returncode == 3, f"site index: exit status {result.returncode}, not 3 for the broken dump")
    session.send("Emulation.setDeviceMetricsOverride",
                 {"width": 390, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": True})
    session.load("file://" + folder + "index.html")
    rows = session.evaluate("[...document.querySelectorAll('tbody tr')].map(r => ({name: r.cells[0].innerText, "
                            "link: r.querySelector('a') && r.querySelector('a').getAttribute('href')}))")
    check([row["name"] for row in rows] == ["North Hill repeater", "South Ridge", broken],
          f"site index: rows {rows}")
    layout = session.evaluate(WIDER_THAN_WINDOW, await_promise=True)
    check(not layout["wide"], f"site index at 390: wider than the window: {layout['wide']}")
    pages = sorted(name for name in os.listdir(folder) if name != "index.html")
    linked = sorted(row["link"] for row in rows if row["link"])
    check(linked == pages and len(pages) == 2, f"site index: links {linked}, pages {pages}")
    for page in linked:
        session.load("file://" + folder + page)
        heading = session.evaluate("document.querySelector('h1').textContent")
        back = session.evaluate("document.querySelector('header a') && document.querySelector('header a').getAttribute('href')")
        check(heading in ("North Hill repeater", "South Ridge") and back == "index.html",
              f"site index: {page} is headed {heading!r}, links back to {back!r}")


with tempfile.TemporaryDirectory() as work:
    profile = os.path.join(work, "profile")
    os.mkdir(profile)
    session = Browser(profile)
    try:
        session.open_page()
        for name, dump in (("standard", standard), ("expanded", expanded)):
            check_sample(session, name, dump, work)
        if speech:
            check_random_images(session, work)
        check_site_index(session, work)
    finally:
        session.close()

print(f"html-browser: {len(failures)} failures; screenshots and PDFs in {artifacts}")
sys.exit(1 if failures else 0)
