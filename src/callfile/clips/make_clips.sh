#!/usr/bin/env bash
# Makes the ten digit clips 0.al .. 9.al: the Polish words for the digits,
# spoken by espeak-ng, as raw G.711 A-law at 8000 samples/s, each padded to
# the exact byte length the recording format assigns to its digit.
#
# Usage: make_clips.sh [output-dir]     (default: the directory of this script)
#
# The output is reproducible byte for byte: espeak-ng is deterministic, and sox
# runs with -R so its dither uses a fixed seed. The dither stays on because it
# is what turns the padded silence into the mix of the two smallest A-law
# codes (0xD5 and 0x55) that real line recordings show.
set -euo pipefail

readonly out_dir="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}"

readonly words=(zero jeden dwa trzy cztery pięć sześć siedem osiem dziewięć)
# Bytes (= samples) per clip; these lengths are part of the file format.
readonly lengths=(4417 4406 3318 2908 4401 4668 4837 5086 4521 6407)
# Speaking rates in words per minute, chosen per word so that the trimmed
# speech fits its slot with a 52..64 ms quiet tail. espeak-ng's default rate
# overfills all but "trzy" and "cztery".
readonly rates=(146 156 135 175 175 118 116 142 146 123)

readonly sample_rate=8000
readonly lead_samples=120                      # 15 ms of quiet before the word
readonly min_tail_samples=$((40 * sample_rate / 1000))
readonly max_tail_samples=$((80 * sample_rate / 1000))

for tool in espeak-ng sox soxi; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "make_clips.sh: $tool is not installed (apt-get install espeak-ng sox)" >&2
    exit 2
  fi
done

mkdir -p "$out_dir"
work_dir="$(mktemp -d)"
trap 'rm -rf "$work_dir"' EXIT

for digit in 0 1 2 3 4 5 6 7 8 9; do
  word="${words[digit]}"
  length="${lengths[digit]}"
  spoken="$work_dir/spoken$digit.wav"
  speech="$work_dir/speech$digit.wav"

  espeak-ng -v pl -s "${rates[digit]}" -w "$spoken" "$word"

  # Resampling comes before normalising so the peak is set on the signal that
  # is actually encoded. The intermediate is float so nothing is quantised
  # (or dithered) until the final A-law step.
  sox -R "$spoken" -e floating-point -b 32 "$speech" \
    channels 1 rate "$sample_rate" norm -3 \
    silence 1 0 -40d reverse silence 1 0 -40d reverse

  speech_samples="$(soxi -s "$speech")"
  tail_samples=$((length - lead_samples - speech_samples))
  if ((tail_samples < min_tail_samples || tail_samples > max_tail_samples)); then
    echo "make_clips.sh: \"$word\" at ${rates[digit]} wpm is $speech_samples samples;" \
         "it leaves a tail of $tail_samples samples in a slot of $length," \
         "outside $min_tail_samples..$max_tail_samples: change its rate" >&2
    exit 1
  fi

  sox -R "$speech" -e a-law -b 8 -t raw "$out_dir/$digit.al" \
    pad "${lead_samples}s" "${tail_samples}s"

  written="$(stat -c %s "$out_dir/$digit.al")"
  if ((written != length)); then
    echo "make_clips.sh: $digit.al is $written bytes, expected $length" >&2
    exit 1
  fi
done
