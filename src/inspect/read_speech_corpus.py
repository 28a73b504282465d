#!/usr/bin/env python3
"""Reads a directory made by `kolvento-inspect --extract-wav DIR --pcm` the way
a speech toolkit would: each line of manifest.jsonl as JSON, each recording
through Python's own wave module, and alignment.ctm against the manifest,
and the Kaldi data directory (wav.scp, text, utt2spk, spk2utt) against it too.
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
    read_kaldi_files(directory, manifest_items(directory))
    return recordings


def manifest_items(directory):
    return [json.loads(line) for line in (directory / "manifest.jsonl").read_text(encoding="utf-8").splitlines()]


def read_kaldi_files(directory, items):
    """The Kaldi data directory as Kaldi's validate_data_dir.sh sees it: each
    file sorted byte-wise with unique ids, one set of ids, utt2spk and spk2utt
    each other's inverse, wav.scp and text the manifest's."""
    files = {}
    for name in ("wav.scp", "text", "utt2spk", "spk2utt"):
        lines = (directory / name).read_bytes().decode("utf-8").splitlines()
        files[name] = [line.split(" ", 1) for line in lines]
        ids = [fields[0].encode() for fields in files[name]]
        check(all(a < b for a, b in zip(ids, ids[1:])), f"{name} is not sorted byte-wise with unique ids")
    ids = [fields[0] for fields in files["wav.scp"]]
    check(ids == [item["audio_filepath"].rsplit("/", 1)[-1][:-len(".wav")] for item in items],
          "wav.scp's ids are not the manifest's recordings")
    for name in ("text", "utt2spk", "spk2utt"):
        check([fields[0] for fields in files[name]] == ids, f"{name} has other ids than wav.scp")
    for item, (utterance, path) in zip(items, files["wav.scp"]):
        check(path == item["audio_filepath"], f"{utterance}: wav.scp names {path}")
    for item, (utterance, text) in zip(items, files["text"]):
        check(text == item["text"], f"{utterance}: text {text!r}")
    utt2spk = dict(files["utt2spk"])
    spk2utt = {speaker: utterances.split(" ") for speaker, utterances in files["spk2utt"]}
    check(all(utt2spk[utterance] == utterance for utterance in ids), "utt2spk maps an id to another")
    check({(speaker, utterance) for speaker, utterances in spk2utt.items() for utterance in utterances}
          == {(speaker, utterance) for utterance, speaker in utt2spk.items()}, "spk2utt is not utt2spk's inverse")


if __name__ == "__main__":
    try:
        print(read_corpus(sys.argv[1]))
    except (Disagreement, OSError, ValueError, KeyError, wave.Error) as error:
        print(f"{type(error).__name__}: {error}", file=sys.stderr)
        sys.exit(1)
