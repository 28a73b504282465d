#!/usr/bin/python3
"""The JSON Schemas beside this file against the JSON the programs write.

    schemas_test.py BUILD_DIR SCENARIO_DIR WORK_DIR

Runs kolvento-cli, kolvento-inspect and kolvento-damage on files of both
formats, a file of a scenario, a broken file, an unreadable one and one whose
name is not UTF-8, and validates every JSON object they write against its
schema (draft 2020-12, with Debian's python3-jsonschema). Each object is then
changed a little (a key added, each key taken away in turn) to check that the
schema is strict: it must refuse the change unless the key is one the
program leaves out at times.
"""

import json
import os
import pathlib
import shutil
import subprocess
import sys

import jsonschema

HERE = pathlib.Path(__file__).resolve().parent

# The keys a program may leave out of an object of each schema; every other
# key of an object must be required by its schema.
OPTIONAL_KEYS = {
    "inspect-export": {"file_hex"},
    "inspect-verdict": {"file_hex", "scenario"},
    "inspect-summary": {"file_hex", "scenario"},
    "extraction-manifest": set(),
    "damage-manifest": {"name_hex", "changes", "cut", "inserted", "appended", "source_entries", "numbers"},
    "provenance": set(),
}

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


def load_schemas():
    schemas = {}
    store = {}
    for path in sorted(HERE.glob("*.schema.json")):
        schema = json.loads(path.read_text(encoding="utf-8"))
        jsonschema.Draft202012Validator.check_schema(schema)
        schemas[path.name.removesuffix(".schema.json")] = schema
        store[schema["$id"]] = schema
    validators = {}
    for name, schema in schemas.items():
        resolver = jsonschema.RefResolver.from_schema(schema, store=store)
        validators[name] = jsonschema.Draft202012Validator(schema, resolver=resolver)
    return schemas, validators


SCHEMAS, VALIDATORS = load_schemas()
checked = {name: 0 for name in VALIDATORS}


def validate(schema, obj, what):
    validator = VALIDATORS[schema]
    errors = sorted(validator.iter_errors(obj), key=lambda e: list(e.absolute_path))
    if not check(not errors, f"{what}: valid against {schema}"):
        for error in errors[:5]:
            print(f"  at {list(error.absolute_path)}: {error.message[:300]}")
        print(f"  {json.dumps(obj)[:600]}")
        return
    checked[schema] += 1
    # Strict: an unknown key is refused, and so is the lack of any key the
    # program always writes.
    check(not validator.is_valid({**obj, "unexpected": 1}), f"{what}: {schema} refuses an unknown key")
    for key in obj:
        if key in OPTIONAL_KEYS[schema]:
            continue
        shorter = {k: v for k, v in obj.items() if k != key}
        check(not validator.is_valid(shorter), f"{what}: {schema} refuses the object without '{key}'")


def json_lines(text, what):
    lines = [line for line in text.split("\n") if line]
    check(lines, f"{what}: writes JSON")
    return [json.loads(line) for line in lines]


class Programs:
    def __init__(self, build):
        self.build = pathlib.Path(build)

    def run(self, name, *args, status=(0,)):
        result = subprocess.run([self.build / name, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(result.returncode in status,
              f"{name} {' '.join(map(str, args))}: exit status {result.returncode}, expected {status}: "
              f"{result.stderr.decode(errors='replace')[:300]}")
        # Messages may quote a file name that is not UTF-8; the JSON never does.
        return result.stdout.decode("utf-8", errors="surrogateescape")


def main():
    build, scenario_dir, work = sys.argv[1:4]
    work = pathlib.Path(work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    programs = Programs(build)
    scenario = pathlib.Path(scenario_dir) / "office-week.toml"

    # The rule ids the schemas know are the programs' own.
    listed = [line.split()[0] for line in programs.run("kolvento-damage", "--list-rules").splitlines() if line.strip()]
    check(SCHEMAS["common"]["$defs"]["ruleId"]["enum"] == listed,
          "common.schema.json's rule ids are kolvento-damage --list-rules")

    plain = work / "plain.XR6"
    recordings = work / "recordings.XA6"
    scenario_file = work / "scenario.XR6"
    programs.run("kolvento-cli", "-q", "--seed", "5", "--count", "200", "-o", plain)
    programs.run("kolvento-cli", "-q", "--seed", "6", "--count", "60", "--recordings", "-o", recordings)
    programs.run("kolvento-cli", "-q", "--scenario", scenario, "--seed", "7", "--count", "400", "-o", scenario_file,
                 "--provenance", work / "scenario.json")
    # The provenance of a run under a scenario, of a part with recordings, and
    # of the default law.
    programs.run("kolvento-cli", "-q", "--seed", "7", "--count", "20001", "--part", "3/3", "--recordings",
                 "-o", work / "part.XA6", "--provenance", work / "part.json")
    programs.run("kolvento-cli", "-q", "--count", "5", "-o", work / "clock.XR6", "--provenance", work / "clock.json")
    programs.run("kolvento-cli", "-q", "--seed", "4", "--count", "100", "--part", "2/2", "-o", work / "last.XR6",
                 "--provenance", work / "last.json")
    for name in ["scenario.json", "part.json", "clock.json", "last.json"]:
        for obj in json_lines((work / name).read_text(encoding="utf-8"), name):
            validate("provenance", obj, name)
    # A name that is not UTF-8, for the _hex fields.
    odd_name = pathlib.Path(os.fsdecode(bytes(work) + b"/odd\xff.XR6"))
    shutil.copyfile(plain, odd_name)

    # A broken file and an unreadable one.
    corpus = work / "corpus"
    programs.run("kolvento-damage", "--seed", "8", "--count", "100", "--recordings", "--all", corpus)
    broken = corpus / "value-copy-mismatch.XA6"
    unreadable = work / "missing.XR6"

    sound_inputs = [(plain, []), (recordings, []), (scenario_file, ["--scenario", scenario, "--seed", "7"]),
                    (odd_name, [])]
    for path, extra in sound_inputs:
        what = f"{os.fsencode(path.name)!r}{' against a scenario' if extra else ''}"
        for obj in json_lines(programs.run("kolvento-inspect", "--json", *extra, path), f"--json of {what}"):
            validate("inspect-export", obj, f"--json of {what}, entry {obj.get('entry')}")
        for obj in json_lines(programs.run("kolvento-inspect", "--verdict", "json", *extra, path), f"verdict {what}"):
            validate("inspect-verdict", obj, f"--verdict json of {what}")
        summary = json_lines(programs.run("kolvento-inspect", "--summary", "json", *extra, path), f"summary {what}")
        for obj in summary:
            validate("inspect-summary", obj, f"--summary json of {what}")
    for path, extra, status in [(broken, [], (1,)), (unreadable, [], (1,)),
                                (recordings, ["--scenario", scenario], (1,))]:
        what = f"{path.name}{' against a scenario it breaks' if extra else ''}"
        for obj in json_lines(programs.run("kolvento-inspect", "--verdict", "json", *extra, path, status=status),
                              f"verdict {what}"):
            validate("inspect-verdict", obj, f"--verdict json of {what}")
        for obj in json_lines(programs.run("kolvento-inspect", "--summary", "json", *extra, path, status=status),
                              f"summary {what}"):
            validate("inspect-summary", obj, f"--summary json of {what}")

    # Judgements that stand on no test, and on a p-value below what a double
    # holds: an empty file of a scenario whose only kinds the file with
    # recordings leaves out, and a file of one kind judged against two.
    no_cells = work / "no-cells.toml"
    no_cells.write_text("recordings = true\n[kinds]\nweights = [0, 0, 1, 1]\n", encoding="utf-8")
    one_kind = work / "one-kind.toml"
    one_kind.write_text("[kinds]\nweights = [1, 0, 0, 0]\n", encoding="utf-8")
    two_kinds = work / "two-kinds.toml"
    two_kinds.write_text("[kinds]\nweights = [1, 1, 0, 0]\n", encoding="utf-8")
    empty = work / "empty.XA6"
    far_off = work / "far-off.XR6"
    programs.run("kolvento-cli", "-q", "--scenario", no_cells, "--seed", "1", "--count", "10", "-o", empty)
    programs.run("kolvento-cli", "-q", "--scenario", one_kind, "--seed", "1", "--count", "20000", "-o", far_off)
    for path, judged, status, conforms in [(empty, no_cells, (0,), None), (far_off, two_kinds, (1,), False)]:
        what = f"{path.name} against {judged.name}"
        for obj in json_lines(programs.run("kolvento-inspect", "--verdict", "json", "--scenario", judged, path,
                                           status=status), f"verdict {what}"):
            validate("inspect-verdict", obj, f"--verdict json of {what}")
            check(obj.get("scenario", {}).get("conforms", "absent") is conforms,
                  f"--verdict json of {what}: conforms is {conforms}: {json.dumps(obj)[:600]}")
        for obj in json_lines(programs.run("kolvento-inspect", "--summary", "json", "--scenario", judged, path,
                                           status=status), f"summary {what}"):
            validate("inspect-summary", obj, f"--summary json of {what}")

    # Past the distinct numbers counted exactly (2^20: a file of 1,100,000
    # calls, through a pipe): the top callers with their bounds, and the
    # most any other number calls; the schema refuses the counts of one
    # kind under the other's flag.
    generator = subprocess.Popen([programs.build / "kolvento-cli", "-q", "--seed", "1", "--count", "1100000",
                                  "-o", "-"], stdout=subprocess.PIPE)
    past = subprocess.run([programs.build / "kolvento-inspect", "--summary", "json", "-"], stdin=generator.stdout,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    generator.stdout.close()
    check(generator.wait() == 0 and past.returncode == 0, f"a summary past the exact count: {past.stderr[:300]}")
    for obj in json_lines(past.stdout.decode(), "summary past the exact count"):
        validate("inspect-summary", obj, "--summary json past the exact count")
        recurrence = obj["summary"]["recurrence"]
        check(recurrence["exact"] is False and "others_at_most" in recurrence,
              f"past the exact count: {json.dumps(recurrence)[:300]}")
        flipped = json.loads(json.dumps(obj))
        flipped["summary"]["recurrence"]["exact"] = True
        check(not VALIDATORS["inspect-summary"].is_valid(flipped),
              "inspect-summary refuses others_at_most beside exact counts")
        flipped["summary"]["recurrence"].pop("others_at_most")
        flipped["summary"]["recurrence"]["top"] = [["123456789", 3, 5]]
        check(not VALIDATORS["inspect-summary"].is_valid(flipped), "inspect-summary refuses bounds beside exact counts")

    # The extraction's manifest, A-law and PCM, and with absolute paths.
    for extra in [[], ["--pcm"], ["--absolute-paths"]]:
        directory = work / f"extracted{''.join(extra)}"
        programs.run("kolvento-inspect", "-q", "--extract-wav", directory, *extra, recordings)
        manifest = (directory / "manifest.jsonl").read_text(encoding="utf-8")
        for obj in json_lines(manifest, f"manifest.jsonl {extra}"):
            validate("extraction-manifest", obj, f"manifest.jsonl {extra}, entry {obj.get('entry')}")
            absolute = obj["audio_filepath"].startswith("/")
            check(absolute == ("--absolute-paths" in extra), f"manifest.jsonl {extra}: {obj['audio_filepath']}")

    # The damage tool's manifests: corpora of both formats and of a scenario,
    # and single copies from a seed and from a file (with a name that is not
    # UTF-8).
    programs.run("kolvento-damage", "--seed", "8", "--count", "100", "--all", work / "corpus-plain")
    programs.run("kolvento-damage", "--scenario", scenario, "--seed", "9", "--count", "300", "--all",
                 work / "corpus-scenario")
    programs.run("kolvento-damage", "--provenance", work / "scenario.json", "--all", work / "corpus-provenance")
    for directory in ["corpus", "corpus-plain", "corpus-scenario", "corpus-provenance"]:
        lines = (work / directory / "corpus.jsonl").read_text(encoding="utf-8")
        for obj in json_lines(lines, f"{directory}/corpus.jsonl"):
            validate("damage-manifest", obj, f"{directory}/corpus.jsonl, {obj.get('name')}")
    odd_copy = pathlib.Path(os.fsdecode(bytes(work) + b"/copy\xfe.XR6"))
    programs.run("kolvento-damage", "--from", plain, "--rule", "text-not-digit", "--entry", "3", "-o", odd_copy)
    programs.run("kolvento-damage", "--seed", "3", "--count", "30", "--recordings", "--rule", "recording-header",
                 "-o", work / "header.XA6")
    # A source made again from the provenance of a part: the manifest names the part.
    programs.run("kolvento-damage", "--provenance", work / "last.json", "--rule", "kind-out-of-range", "-o",
                 work / "last-kind.XR6")
    for manifest in [pathlib.Path(os.fsdecode(bytes(odd_copy) + b".json")), work / "header.XA6.json",
                     work / "last-kind.XR6.json"]:
        for obj in json_lines(manifest.read_text(encoding="utf-8"), manifest.name):
            validate("damage-manifest", obj, repr(os.fsencode(manifest.name)))

    for name, count in checked.items():
        if name != "common":
            check(count > 0, f"{name}: some output validated against it")
    print(f"{passes} passed, {failures} failed")
    return 0 if failures == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
