#!/usr/bin/python3
"""The Kaitai Struct descriptions from Python, on the runtime Debian ships.

    kaitai_python_test.py PYTHON_DIR BUILD_DIR SCENARIO_DIR WORK_DIR

PYTHON_DIR holds the parsers that compiler 0.10 made of both descriptions
(kaitai_test.js writes them). Run by Debian's python3 with Debian's
python3-kaitaistruct (runtime 0.10), it checks that on generated files of
both formats, on a file of every example scenario and on the damage corpora
(without a scenario and under each example scenario), every sound file (the
empty one too) decodes field by field and format as kolvento-inspect --json
and --verdict json say, every broken file is refused, and every file that
parses breaks only a rule that file-format.md lists as beyond the
descriptions. Where a file is refused is kaitai_test.js's to check.
"""

import json
import os
import re
import shutil
import subprocess
import sys

import kaitaistruct

python_dir, build_dir, scenario_dir, work_dir = sys.argv[1:5]
sys.path.insert(0, python_dir)
from kolvento_calls import KolventoCalls  # noqa: E402  (generated into python_dir)
from kolvento_scenario_calls import KolventoScenarioCalls  # noqa: E402

FORMAT_DOC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "file-format.md")

failures = 0
passes = 0


def check(condition, what):
    global failures, passes
    if condition:
        passes += 1
    else:
        failures += 1
        print(f"FAIL {what}")
    return condition


def run(name, args):
    return subprocess.run([os.path.join(build_dir, name), *args], check=True, capture_output=True,
                          text=True).stdout


def not_judged_rules():
    """The ids that begin each item of file-format.md's "What it cannot say"
    (as kaitai_test.js reads them), each with the description it is of alone
    (None for both): an id ending in * stands for every id it begins."""
    with open(FORMAT_DOC, encoding="utf-8") as doc:
        text = doc.read()
    start = text.index("\nWhat it cannot say")
    rules = []
    lines = text[start + 1:].split("\n")
    # The list, from its first item to the blank line after the last, an item
    # to a line.
    first = next(index for index, line in enumerate(lines) if line.startswith("- "))
    listed = lines[first:lines.index("", first)]
    for line in re.sub(r"\n\s*", " ", re.sub(r"\n(?=- )", "\0", "\n".join(listed))).split("\0"):
        item = re.match(r"^- ((?:`[a-z0-9-]+\*?`(?:, )?)+)(?: in `([a-z_]+)\.ksy`)?:", line)
        if line.startswith("- ") and not item:
            raise SystemExit(f"{FORMAT_DOC}: an item that names no rule: {line}")
        if item:
            rules += [(rule.strip("`"), item.group(2)) for rule in item.group(1).split(", ")]
    if not rules:
        raise SystemExit(f"{FORMAT_DOC}: the list \"What it cannot say\" names no rule")
    return rules


NOT_JUDGED = not_judged_rules()


def not_judged(rule, description):
    return any((rule.startswith(ident[:-1]) if ident.endswith("*") else rule == ident) and only in (None, description)
               for ident, only in NOT_JUDGED)


def parse(parser, path):
    try:
        return parser.from_file(path), None
    except (kaitaistruct.KaitaiStructError, EOFError) as error:
        return None, error


def decoded_entries(parsed):
    """Each record's fields as kolvento-inspect --json writes them."""
    offset = 0
    for index, entry in enumerate(parsed.entries):
        record = entry.record
        timestamp = (f"{record.year:04}-{record.month:02}-{record.day:02}T"
                     f"{record.hour:02}:{record.minute:02}:{record.second:02}")
        if record.millisecond != 0:
            timestamp += f".{record.millisecond:03}"
        yield {
            "entry": index + 1,
            "offset": offset,
            "kind": record.kind,
            "timestamp": timestamp,
            "code2": record.code2.value,
            "code3": record.code3.value,
            "number": record.number.value,
            "opt_code4": record.opt_code4.value,
            "odd_code4": record.odd_code4.value,
            "value480": record.value480,
            "value999": record.value999,
            "value999_copy": record.value999_copy,
            "odd_digit": record.odd_digit,
            "recording_length": record.recording_length,
        }
        offset += 512 + (len(entry.recording.samples) + 46 if parsed.with_recordings else 0)


def compare_with_inspector(parser, path, inspect_args, what, may_be_empty=False):
    exported = [json.loads(line) for line in run("kolvento-inspect", ["--json", *inspect_args, path]).splitlines()
                if line]
    verdict = json.loads(run("kolvento-inspect", ["--verdict", "json", *inspect_args, path]))
    parsed, error = parse(parser, path)
    if not check(error is None, f"{what}: parses ({error!r})"):
        return
    check(parsed.with_recordings == (verdict["format"] == "recordings"),
          f"{what}: with_recordings is {parsed.with_recordings}, the inspector says {verdict['format']}")
    if not check(len(parsed.entries) == len(exported),
                 f"{what}: {len(parsed.entries)} entries decoded, the inspector exports {len(exported)}"):
        return
    check(may_be_empty or exported, f"{what}: holds entries")
    differences = []
    for decoded, expected in zip(decoded_entries(parsed), exported):
        fields = set(expected) - {"file"}
        if fields != set(decoded):
            differences.append(f"entry {decoded['entry']}: the inspector exports {sorted(fields)}, "
                               f"the test decodes {sorted(decoded)}")
        differences += [f"entry {decoded['entry']}, {field}: decoded {value!r}, inspector {expected.get(field)!r}"
                        for field, value in decoded.items() if expected.get(field) != value]
    for difference in differences[:10]:
        print(f"  {what}, {difference}")
    check(not differences, f"{what}: every field of every entry as kolvento-inspect --json")


def generated_files():
    directory = os.path.join(work_dir, "generated")
    os.makedirs(directory, exist_ok=True)
    for name, args in [("plain.XR6", ["--seed", "20261215", "--count", "500"]),
                       ("recordings.XA6", ["--seed", "7", "--count", "150", "--recordings"])]:
        path = os.path.join(directory, name)
        run("kolvento-cli", ["-q", *args, "-o", path])
        compare_with_inspector(KolventoCalls, path, [], f"{name} (kolvento_calls)")
        compare_with_inspector(KolventoScenarioCalls, path, [], f"{name} (kolvento_scenario_calls)")
    for scenario in sorted(name for name in os.listdir(scenario_dir) if name.endswith(".toml")):
        scenario_file = os.path.join(scenario_dir, scenario)
        for mode, suffix in [("--no-recordings", ".XR6"), ("--recordings", ".XA6")]:
            path = os.path.join(directory, scenario + suffix)
            run("kolvento-cli", ["-q", "--scenario", scenario_file, "--seed", "31", "--count", "300", mode, "-o", path])
            compare_with_inspector(KolventoScenarioCalls, path, ["--scenario", scenario_file, "--seed", "31"],
                                   f"{os.path.basename(path)} (kolvento_scenario_calls)")


def damage_corpora():
    scenarios = sorted(name for name in os.listdir(scenario_dir) if name.endswith(".toml"))
    for scenario in [None, *scenarios]:
        scenario_args = ["--scenario", os.path.join(scenario_dir, scenario)] if scenario else []
        parser, description = ((KolventoScenarioCalls, "kolvento_scenario_calls") if scenario else
                               (KolventoCalls, "kolvento_calls"))
        for mode in [[], ["--recordings"]]:
            directory = os.path.join(work_dir, f"corpus-{scenario or 'default'}-{'recordings' if mode else 'plain'}")
            shutil.rmtree(directory, ignore_errors=True)
            subprocess.run([os.path.join(build_dir, "kolvento-damage"), *scenario_args, "--seed", "1", "--count", "200",
                            *mode, "--all", directory], check=True, capture_output=True)
            with open(os.path.join(directory, "corpus.jsonl"), encoding="utf-8") as manifest:
                items = [json.loads(line) for line in manifest if line.strip()]
            check(len(items) > 20, f"{directory}: a corpus of {len(items)} files")
            for item in items:
                path = os.path.join(directory, item["name"])
                what = f"{os.path.basename(directory)}/{item['name']}"
                verdict = item["verdict"]
                if verdict["valid"]:
                    compare_with_inspector(parser, path, [*scenario_args, "--seed", "1"] if scenario else [], what,
                                           may_be_empty=True)
                    continue
                _, error = parse(parser, path)
                check(error is not None or not_judged(verdict["rule"], description),
                      f"{what}: breaks {verdict['rule']} at {verdict['offset']}, yet parses, and file-format.md does "
                      f"not list it as beyond {description}.ksy")


def main():
    # The runtime Debian ships, not one that pip put first on the path.
    check(kaitaistruct.__file__.startswith("/usr/lib/python3/dist-packages/"),
          f"the runtime is Debian's python3-kaitaistruct, not {kaitaistruct.__file__}")
    print(f"kaitaistruct {kaitaistruct.__version__} from {kaitaistruct.__file__}")
    generated_files()
    damage_corpora()
    print(f"{passes} passed, {failures} failed")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
