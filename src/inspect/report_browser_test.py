#!/usr/bin/python3
"""The report page in a real browser (Debian's headless Chromium, driven by
chromium-driver through python3-selenium).

For reports of a file without recordings, a file with recordings, a file
made under a scenario, a broken file and a file whose name is markup: no console error (the check is
first shown to catch a planted one), no request beyond the page itself,
every chart present, and the numbers behind each picture, read back from
Chart.js's objects and from what the page's canvas script drew, equal to
counts this test works out itself from `kolvento-inspect --json` of the same
file, from the recordings `--extract-wav --pcm` writes, and from its own
FFT; each player plays the bytes `--extract-wav --pcm` writes; the name that
is markup is shown as text and makes no element. `--summary json` must equal
the same counts. A screenshot of each page
is left in the working directory, to be looked at, and one of the recordings.

    report_browser_test.py BIN_DIR SCENARIOS_DIR WORK_DIR
"""

import base64
import collections
import datetime
import json
import math
import os
import shutil
import subprocess
import sys
import tomllib
import wave

import numpy
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import UnexpectedAlertPresentException
from selenium.webdriver.common.by import By

BIN, SCENARIOS, WORK = (os.path.abspath(a) for a in sys.argv[1:4])
SKIP = 77
FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what, file=sys.stderr)


def run(*args, ok=(0,)):
    done = subprocess.run(args, cwd=WORK, capture_output=True, env=dict(os.environ, LC_ALL="C", LANGUAGE=""))
    if done.returncode not in ok:
        sys.exit(f"{args}: exit {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done.stdout


def tool(name):
    return os.path.join(BIN, name)


# --- counts worked out from the export, with this test's own calendar -------

def entries_of(path, *judged_by):
    out = run(tool("kolvento-inspect"), "-q", "--json", path, *judged_by, ok=(0, 1))
    return [json.loads(line) for line in out.splitlines()]


def shape_of(number):
    if len(number) == 9:
        return "national"
    if len(number) == 13 and number.startswith("00"):
        return "international"
    if len(number) == 5 and number.startswith("19"):
        return "short"
    return "other"


def counts_of(entries, with_recordings):
    kinds = [0, 0, 0, 0]
    heat = [[0] * 24 for _ in range(7)]
    days = collections.Counter()
    shapes = collections.Counter()
    lengths = collections.Counter()
    numbers = collections.Counter()
    durations = collections.Counter()
    for e in entries:
        kinds[e["kind"]] += 1
        when = datetime.datetime.fromisoformat(e["timestamp"])
        heat[when.weekday()][when.hour] += 1
        days[when.date().isoformat()] += 1
        shapes[shape_of(e["number"])] += 1
        lengths[len(e["number"])] += 1
        numbers[e["number"]] += 1
        if with_recordings:
            milliseconds = (e["recording_length"] - 46) * 1000 // 8000
            durations[milliseconds // 250 * 250] += 1
    top = sorted(numbers.items(), key=lambda item: (-item[1], item[0]))[:20]
    every_day = []  # from the first day with calls to the last, 0 on a day without
    if days:
        day, last = (datetime.date.fromisoformat(d) for d in (min(days), max(days)))
        while day <= last:
            every_day.append((day.isoformat(), days[day.isoformat()]))
            day += datetime.timedelta(days=1)
    per_number = sorted(collections.Counter(numbers.values()).items())
    return {
        "kinds": kinds,
        "heat": heat,
        "days": sorted(days.items()),
        "every_day": every_day,
        "shapes": [shapes[s] for s in ("national", "international", "short", "other")],
        "lengths": sorted(lengths.items()),
        "top": top,
        "per_number": per_number,
        "durations": sorted(durations.items()),
    }


def check_summary_json(name, path, counts, with_recordings):
    summary = json.loads(run(tool("kolvento-inspect"), "-q", "--summary", "json", path, ok=(0, 1)))["summary"]
    check(summary["kinds"] == counts["kinds"], f"{name}: --summary json kinds")
    check(summary["by_weekday_and_hour"] == counts["heat"], f"{name}: --summary json weekday and hour")
    check([tuple(p) for p in summary["calls_per_period"]] == counts["days"], f"{name}: --summary json days")
    check([summary["number_shapes"][s] for s in ("national", "international", "short", "other")] == counts["shapes"],
          f"{name}: --summary json shapes")
    check(sorted((int(k), v) for k, v in summary["number_lengths"].items()) == counts["lengths"],
          f"{name}: --summary json lengths")
    check([tuple(t) for t in summary["recurrence"]["top"]] == counts["top"], f"{name}: --summary json top callers")
    check([tuple(c) for c in summary["recurrence"]["calls_per_number"]] == counts["per_number"],
          f"{name}: --summary json calls per number")
    if with_recordings:
        check([tuple(b) for b in summary["recording_durations"]["counts"]] == counts["durations"],
              f"{name}: --summary json durations")


# --- the page in the browser -------------------------------------------------

def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1280,1800", "--hide-scrollbars", "--autoplay-policy=user-gesture-required"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def open_page(driver, path):
    driver.get_log("browser")
    driver.get_log("performance")
    driver.get("file://" + os.path.abspath(path))
    ready = driver.execute_script("return document.readyState === 'complete' && document.body.dataset.drawn")
    return ready


def console_errors(driver):
    return [entry["message"] for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


def requests_beyond(driver, page):
    """The addresses the page asked for besides itself and its data: ones."""
    addresses = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            addresses.append(message["params"]["request"]["url"])
    page_address = "file://" + os.path.abspath(page)
    return [a for a in addresses if a != page_address and not a.startswith("data:")]


def chart(driver, canvas_id):
    """A chart's labels and data; the type of each axis and the tick labels it
    shows; the height (or length) in pixels of the first data set's bars."""
    return driver.execute_script(
        "const c = document.getElementById(arguments[0]); const chart = c && Chart.getChart(c);"
        "if (!chart) return null;"
        "const axes = {};"
        "for (const [id, scale] of Object.entries(chart.scales))"
        "  axes[id] = {type: scale.type, shown: scale.ticks.map(t => t.label).filter(l => l !== null && l !== '')};"
        "const bars = chart.getDatasetMeta(0).data.map(b => Math.abs(chart.options.indexAxis === 'y' ?"
        "  b.x - b.base : b.base - b.y));"
        "return {labels: chart.data.labels, datasets: chart.data.datasets.map(d => d.data), axes: axes,"
        "  bars: bars};",
        canvas_id)


def check_page(driver, name, page, counts, with_recordings, scenario=False):
    check(open_page(driver, page), f"{name}: the page did not finish drawing")
    errors = console_errors(driver)
    check(not errors, f"{name}: console errors {errors}")
    beyond = requests_beyond(driver, page)
    check(not beyond, f"{name}: requests beyond the page {beyond}")
    driver.save_screenshot(os.path.join(WORK, name + ".png"))
    for canvas_id in ("chart-top", "chart-recurrence", "chart-periods"):  # below the first screen
        section = driver.find_elements(By.XPATH, f"//canvas[@id='{canvas_id}']/ancestor::section")
        if section:
            section[0].screenshot(os.path.join(WORK, f"{name}-{canvas_id}.png"))

    ids = driver.execute_script("return Array.from(document.querySelectorAll('canvas[id^=chart-]')).map(c => c.id)")
    wanted = {"chart-kinds", "chart-periods", "chart-shapes", "chart-lengths", "chart-top", "chart-recurrence"}
    if with_recordings:
        wanted.add("chart-durations")
    if scenario:
        wanted |= {"chart-hours", "chart-weekdays", "chart-patterns"}
    check(wanted <= set(ids), f"{name}: charts missing: {wanted - set(ids)}")
    for canvas_id in ids:
        check(chart(driver, canvas_id) is not None, f"{name}: no chart drawn on {canvas_id}")

    first = driver.execute_script(
        "const first = document.querySelector('main > *'); return first ? first.id : null")
    check(first == "verdict", f"{name}: the page begins with {first!r}, not the verdict")

    if not wanted <= set(ids):
        return
    kinds = chart(driver, "chart-kinds")
    if not scenario:  # under a scenario the duplicates are left out: checked apart
        check(kinds["datasets"][0] == counts["kinds"], f"{name}: kinds chart {kinds['datasets'][0]}")
    periods = chart(driver, "chart-periods")
    shown_days = list(zip(periods["labels"], periods["datasets"][0]))
    check(shown_days == counts["every_day"],
          f"{name}: calls per day chart: {len(shown_days)} days, not the span's {len(counts['every_day'])}, "
          f"with 0 on the {len(counts['every_day']) - len(counts['days'])} days without calls")
    check(chart(driver, "chart-shapes")["datasets"][0] == counts["shapes"], f"{name}: shapes chart")
    check(chart(driver, "chart-lengths")["datasets"][0] == [n for _, n in counts["lengths"]], f"{name}: lengths chart")
    top = chart(driver, "chart-top")
    check(list(zip(top["labels"], top["datasets"][0])) == counts["top"], f"{name}: top callers chart")
    check(top["axes"]["y"]["shown"] == top["labels"],
          f"{name}: top callers chart names {len(top['axes']['y']['shown'])} of its {len(top['labels'])} numbers")
    recurrence = chart(driver, "chart-recurrence")
    check(list(zip(map(int, recurrence["labels"]), recurrence["datasets"][0])) == counts["per_number"],
          f"{name}: calls per number chart")
    check(recurrence["axes"]["y"]["type"] == "logarithmic",
          f"{name}: calls per number on a {recurrence['axes']['y']['type']} axis, not a logarithmic one")
    check(min(recurrence["bars"], default=4) >= 4,
          f"{name}: calls per number: a bar of {min(recurrence['bars'], default=0):.1f} pixels")
    if with_recordings:
        check(chart(driver, "chart-durations")["datasets"][0] == [n for _, n in counts["durations"]],
              f"{name}: durations chart")
    heat = driver.execute_script("return window.kolventoDrawn.heatmap")
    check(heat == counts["heat"], f"{name}: heatmap drawn {heat}")


# --- recordings: the samples, words and spectrogram the page drew ------------

def spectrogram_levels(samples):
    window, hop, bins = 256, 80, 129
    frames = 1 if len(samples) <= window else (len(samples) - window + hop - 1) // hop + 1
    padded = numpy.zeros((frames - 1) * hop + window)
    padded[:len(samples)] = samples
    hann = 0.5 - 0.5 * numpy.cos(2 * numpy.pi * numpy.arange(window) / window)
    power = numpy.array([numpy.abs(numpy.fft.rfft(padded[f * hop:f * hop + window] * hann)) ** 2
                         for f in range(frames)])
    below = -10 * numpy.log10(numpy.maximum(power, 1e-300) / power.max())
    levels = numpy.rint(255 * (1 - numpy.minimum(below, 90) / 90))
    return frames, bins, levels.reshape(-1).astype(int)


def check_recordings(driver, name, path, count):
    directory = os.path.join(WORK, name + "-wav")
    run(tool("kolvento-inspect"), "-q", "--extract-wav", directory, "--pcm", path)
    with open(os.path.join(directory, "manifest.jsonl"), encoding="utf-8") as manifest:
        lines = [json.loads(line) for line in manifest][:count]
    drawn = driver.execute_script("return window.kolventoDrawn.recordings")
    section = driver.find_elements(By.ID, "recordings")
    if section:
        section[0].screenshot(os.path.join(WORK, name + "-recordings.png"))
    check(len(drawn) == len(lines) == count, f"{name}: {len(drawn)} recordings drawn, {count} asked for")
    for shown, line in zip(drawn, lines):
        with wave.open(os.path.join(directory, line["audio_filepath"])) as wav:
            samples = numpy.frombuffer(wav.readframes(wav.getnframes()), dtype="<i2")
        check(shown["entry"] == line["entry"], f"{name}: recording of entry {shown['entry']}, not {line['entry']}")
        check(shown["samples"] == samples.tolist(), f"{name}: waveform samples of entry {line['entry']}")
        words = [[w["word"], w["start_sample"], w["end_sample"]] for w in line["words"]]
        check(shown["words"] == words, f"{name}: word boundaries of entry {line['entry']}")
        frames, bins, levels = spectrogram_levels(samples.astype(float))
        got = numpy.array(shown["spectrogram"]["levels"])
        same_shape = shown["spectrogram"]["frames"] == frames and shown["spectrogram"]["bins"] == bins
        check(same_shape and got.size == levels.size and numpy.abs(got - levels).max() <= 1,
              f"{name}: spectrogram of entry {line['entry']}")
        transcript = driver.execute_script(
            "return document.getElementById('transcript-' + arguments[0]).textContent", drawn.index(shown))
        check(transcript == line["text"], f"{name}: transcript {transcript!r}")
        source = driver.execute_script("return document.getElementById('player-' + arguments[0]).src",
                                       drawn.index(shown))
        prefix = "data:audio/wav;base64,"
        with open(os.path.join(directory, line["audio_filepath"]), "rb") as wav:
            check(source.startswith(prefix) and base64.b64decode(source[len(prefix):]) == wav.read(),
                  f"{name}: the player of entry {line['entry']} plays other bytes than --extract-wav --pcm writes")


# --- a file named to break out of the page -----------------------------------

# A path, as the user names the file: its folder "x<" puts "</script>" in it.
HOSTILE = b"x</script><img src=x onerror=alert(1)><!--\xe2\x80\xa8\xff <b>.XR6"


def shown_name(name):
    """The name as the tools write it: valid UTF-8 as it is, any other byte as \\xhh."""
    return name.decode("utf-8", errors="backslashreplace")


def check_hostile_name(driver, source):
    path = os.path.join(os.fsencode(WORK), HOSTILE)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    shutil.copyfile(source, path)
    run(tool("kolvento-inspect"), "-q", HOSTILE, "--report", "hostile.html")
    page = os.path.join(WORK, "hostile.html")
    try:
        check(open_page(driver, page), "hostile: the page did not finish drawing")
        driver.save_screenshot(os.path.join(WORK, "hostile.png"))
        shown = driver.execute_script(
            "const heading = document.querySelector('h1');"
            "return {title: document.title, heading: heading && heading.textContent,"
            " images: document.images.length, bold: document.querySelectorAll('b').length,"
            " scripts: document.scripts.length}")
    except UnexpectedAlertPresentException as error:  # the driver refuses every command while an alert is open
        check(False, f"hostile: the page ran what its file name holds: {error}")
        return
    wanted = "Call file " + shown_name(HOSTILE)
    check(shown["title"] == wanted, f"hostile: title {shown['title']!r}, not {wanted!r}")
    check(shown["heading"] == wanted, f"hostile: heading {shown['heading']!r}")
    check(shown["images"] == 0 and shown["bold"] == 0, f"hostile: the name made elements: {shown}")
    check(shown["scripts"] == 3, f"hostile: {shown['scripts']} scripts, not the page's 3")
    errors = console_errors(driver)
    check(not errors, f"hostile: console errors {errors}")


# --- the check on console errors can fail ------------------------------------

def check_planted_error_is_caught(driver, page):
    planted = os.path.join(WORK, "planted.html")
    with open(page, encoding="utf-8") as original:
        html = original.read()
    html = html.replace("</body>", "<script>window.undefinedFunctionOfThePage();</script>\n</body>", 1)
    with open(planted, "w", encoding="utf-8") as out:
        out.write(html)
    open_page(driver, planted)
    check(console_errors(driver), "a page with a planted error showed no console error")


def expected_kinds_of(scenario_path, observed, with_recordings):
    with open(scenario_path, "rb") as toml:
        weights = tomllib.load(toml)["kinds"]["weights"]
    if with_recordings:
        weights = weights[:2] + [0, 0]
    return [sum(observed) * w / sum(weights) for w in weights]


def main():
    for needed in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
        if not os.path.exists(needed):
            print(f"{needed} is missing: install chromium and chromium-driver", file=sys.stderr)
            return SKIP
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    cli = tool("kolvento-cli")
    run(cli, "-q", "--count", "3000", "--seed", "11", "-o", "plain.XR6")
    run(cli, "-q", "--count", "400", "--seed", "12", "--recordings", "-o", "recordings.XA6")
    office = os.path.join(SCENARIOS, "office-week.toml")
    run(cli, "-q", "--scenario", office, "--count", "4000", "--seed", "13", "-o", "office.XR6")
    with open(os.path.join(WORK, "plain.XR6"), "rb") as source:
        broken = bytearray(source.read())
    broken[512 * 1200 + 0] = 9  # the kind of entry 1201: no such kind
    with open(os.path.join(WORK, "broken.XR6"), "wb") as out:
        out.write(broken)

    inspect = tool("kolvento-inspect")
    run(inspect, "-q", "plain.XR6", "--report", "plain.html")
    run(inspect, "-q", "recordings.XA6", "--report", "recordings.html", "--report-recordings", "3")
    run(inspect, "-q", "office.XR6", "--scenario", office, "--seed", "13", "--report", "office.html")
    run(inspect, "-q", "broken.XR6", "--report", "broken.html", ok=(1,))

    driver = browser()
    try:
        check_planted_error_is_caught(driver, os.path.join(WORK, "plain.html"))

        plain = counts_of(entries_of("plain.XR6"), False)
        check_summary_json("plain", "plain.XR6", plain, False)
        check_page(driver, "plain", os.path.join(WORK, "plain.html"), plain, False)

        recordings = counts_of(entries_of("recordings.XA6"), True)
        check_summary_json("recordings", "recordings.XA6", recordings, True)
        check_page(driver, "recordings", os.path.join(WORK, "recordings.html"), recordings, True)
        check_recordings(driver, "recordings", "recordings.XA6", 3)

        office_entries = entries_of("office.XR6", "--scenario", office)
        office_counts = counts_of(office_entries, False)
        # The conformance test leaves out each entry equal to the one before.
        fields = lambda e: {k: v for k, v in e.items() if k not in ("entry", "offset")}
        counted = [e for i, e in enumerate(office_entries) if i == 0 or fields(e) != fields(office_entries[i - 1])]
        hours = [0] * 24
        weekdays = [0] * 7
        kinds = [0] * 4
        for e in counted:
            when = datetime.datetime.fromisoformat(e["timestamp"])
            hours[when.hour] += 1
            weekdays[when.weekday()] += 1
            kinds[e["kind"]] += 1
        office_expected = {
            "kinds": {"observed": kinds, "expected": expected_kinds_of(office, kinds, False)},
            "hours": {"observed": hours, "expected": None},
            "weekdays": {"observed": weekdays, "expected": None},
        }
        page = os.path.join(WORK, "office.html")
        check_page(driver, "office", page, office_counts, False, scenario=True)
        open_page(driver, page)
        for canvas_id, key in (("chart-kinds", "kinds"), ("chart-hours", "hours"), ("chart-weekdays", "weekdays")):
            got = chart(driver, canvas_id)
            check(got is not None and len(got["datasets"]) == 2, f"office: {canvas_id} has no expected counts")
            if got is None or len(got["datasets"]) != 2:
                continue
            check(got["datasets"][0] == office_expected[key]["observed"], f"office: {canvas_id} observed")
            check(math.isclose(sum(got["datasets"][1]), sum(office_expected[key]["observed"]), abs_tol=1.5),
                  f"office: {canvas_id} expected counts sum to {sum(got['datasets'][1])}")
            if office_expected[key]["expected"]:
                close = all(abs(a - b) <= 0.051 for a, b in zip(got["datasets"][1], office_expected[key]["expected"]))
                check(close, f"office: {canvas_id} expected {got['datasets'][1]}")
        conformance = driver.execute_script("return document.getElementById('conformance').innerText")
        check("conform" in conformance, f"office: conformance section says {conformance!r}")
        rows = driver.execute_script(
            "return Array.from(document.querySelectorAll('#conformance tbody tr')).map(r => r.id)")
        check(rows == ["test-kinds", "test-hours", "test-weekdays", "test-patterns", "test-popularity"],
              f"office: conformance rows {rows}")

        broken_counts = counts_of(entries_of("broken.XR6"), False)
        check(sum(broken_counts["kinds"]) == 1200, "broken: the export holds the entries before the break")
        check_page(driver, "broken", os.path.join(WORK, "broken.html"), broken_counts, False)
        verdict = driver.execute_script("return document.getElementById('verdict').innerText")
        check("Invalid" in verdict and "entry 1201" in verdict and "1200" in verdict,
              f"broken: verdict says {verdict!r}")

        check_hostile_name(driver, os.path.join(WORK, "plain.XR6"))
    finally:
        driver.quit()

    if FAILURES:
        print(f"{len(FAILURES)} checks failed", file=sys.stderr)
        return 1
    print("reports checked in the browser; screenshots in", WORK)
    return 0


if __name__ == "__main__":
    sys.exit(main())
