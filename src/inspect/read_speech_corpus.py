#!/usr/bin/env python3
"""Reads a directory made by `kolvento-inspect --extract-wav DIR --pcm` the way
a speech toolkit would: each line of manifest.jsonl as JSON, each recording
through Python's own wave module, and alignment.ctm against the manifest.
Prints the number of recordings read; exits 1 with the first disagreement."""

import json
import pathlib
import sys
import wave


class Disagreement(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Disagreement(what)


def read_corpus(directory):
    directory = pathlib.Path(directory)
    alignment = [line.split(" ") for line in (directory / "alignment.ctm").read_text(encoding="utf-8").splitlines()]
    next_alignment = 0
    recordings = 0
    for line in (directory / "manifest.jsonl").read_text(encoding="utf-8").splitlines():
        item = json.loads(line)
        name = item["audio_filepath"]
        with wave.open(str(directory / name), "rb") as recording:
            check(recording.getnchannels() == 1, f"{name}: {recording.getnchannels()} channels")
            check(recording.getsampwidth() == 2, f"{name}: {recording.getsampwidth()} bytes a sample")
            check(recording.getframerate() == 8000, f"{name}: {recording.getframerate()} Hz")
            frames = recording.getnframes()
            check(len(recording.readframes(frames)) == 2 * frames, f"{name}: shorter than its header says")
        words = item["words"]
        check(len(words) == len(item["number"]), f"{name}: {len(words)} words for {item['number']}")
        check(item["text"] == " ".join(word["word"] for word in words), f"{name}: text {item['text']!r}")
        check(words[-1]["end_sample"] == frames, f"{name}: words end at {words[-1]['end_sample']}, {frames} frames")
        check(round(item["duration"] * 8000) == frames, f"{name}: duration {item['duration']}, {frames} frames")
        check(item["lang"] == "pl", f"{name}: language {item['lang']!r}")
        check(item["sample_rate"] == 8000, f"{name}: sample rate {item['sample_rate']}")
        for word in words:
            check(next_alignment < len(alignment), "alignment.ctm ends early")
            file_id, channel, start, duration, token = alignment[next_alignment]
            next_alignment += 1
            check(file_id + ".wav" == name and channel == "1" and token == word["word"],
                  f"{name}: alignment line {next_alignment} is for {file_id} {token}")
            check(round(float(start) * 8000) == word["start_sample"], f"{name}: start {start} in alignment.ctm")
            check(round(float(duration) * 8000) == word["end_sample"] - word["start_sample"],
                  f"{name}: duration {duration} in alignment.ctm")
        recordings += 1
    check(next_alignment == len(alignment), "alignment.ctm has lines no manifest word has")
    return recordings


if __name__ == "__main__":
    try:
        print(read_corpus(sys.argv[1]))
    except (Disagreement, OSError, ValueError, KeyError, wave.Error) as error:
        print(f"{type(error).__name__}: {error}", file=sys.stderr)
        sys.exit(1)
