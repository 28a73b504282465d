#!/usr/bin/env bash
# The bytes the programs write are a contract: the same seeds and options give
# the same files, call files, parts, exports, extractions, verdicts and damage
# corpora, from one version to the next. This makes a table of them and
# compares the SHA-256 of each with the digests pinned in
# scripts/pinned_outputs.sha256.
#
# Usage: pinned_outputs_test.sh BUILD_DIR [--update] [--suffix SUFFIX] [-- LAUNCHER...]
#   --update writes the digests of this build as the new pins (only for a
#   change that is meant to change the bytes; say so in its commit).
#   --suffix, the programs' file names' ending (".exe" for Windows'), and
#   LAUNCHER, a command that runs them (Wine, for Windows'): the programs of
#   another system must write the same bytes. Their paths are the same on
#   both: the work directory and the scenarios are absolute Linux paths,
#   which Wine's drive of the root directory resolves.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
update=false suffix="" launcher=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --update) update=true ;;
    --suffix) suffix=$2 && shift ;;
    --) shift && launcher=("$@") && break ;;
    *) echo "pinned_outputs_test.sh: unknown argument $1" >&2 && exit 2 ;;
  esac
  shift
done
pins=$(cd "$(dirname "$0")" && pwd)/pinned_outputs.sha256
scenarios=$(cd "$(dirname "$0")/../scenarios" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C LANGUAGE=
cli() { "${launcher[@]}" "$build/kolvento-cli$suffix" "$@"; }
inspect() { "${launcher[@]}" "$build/kolvento-inspect$suffix" "$@"; }
damage() { "${launcher[@]}" "$build/kolvento-damage$suffix" "$@"; }

cli -q --seed 42 --count 1000 -o plain.XR6
cli -q --seed 42 --count 200 --recordings -o recordings.XA6
cli -q --seed 42 --count 25001 --part 2/3 -o part-2-of-3.XR6
cli -q --seed 42 --count 25001 --part 3/3 --recordings -o part-3-of-3.XA6
cli -q --seed 42 --count 25001 --part 4/5 -o part-4-of-5.XR6
# The example scenarios that ship, each plain and with recordings.
for example in office-week calendar-edges every-number default-law; do
  cli -q --scenario "$scenarios/$example.toml" --seed 42 --count 2000 -o "scenario-$example.XR6"
  cli -q --scenario "$scenarios/$example.toml" --seed 42 --count 200 --recordings -o "scenario-$example.XA6"
done
# A population drawn across patterns that share numbers ("1####" and "#1###"
# share "11###", and an include number is in both), one that holds every
# number it makes, and one of more numbers than a bounded draw reaches (drawn
# digit by digit), called by Zipf's law. The scenario is a dot file, so it
# is not hashed itself.
cat >.population.toml <<'END'
[numbers]
patterns = [
  { pattern = "1####", weight = 3 },
  { pattern = "#1###", weight = 3 },
  { pattern = "7##", weight = 1 },
  { pattern = "00##########", weight = 2 },
]
population = 30000
popularity = "zipf"
zipf_exponent = 0.9
include = ["11111", "21000", "700", "001234567890"]
END
cli -q --scenario .population.toml --seed 42 --count 5000 -o scenario-population.XR6
# A chronological run of two blocks, 10001 calls, whose times are spread by
# the whole count, and its parts: two, and three (more parts than blocks:
# the first is empty). The parts joined in order must be the whole run.
chronological=(cli -q --scenario "$scenarios/office-week.toml" --seed 7 --count 10001)
"${chronological[@]}" -o chronological-10001.XR6
for parts in 2 3; do
  for ((k = 1; k <= parts; k++)); do
    "${chronological[@]}" --part "$k/$parts" -o "chronological-10001-part-$k-of-$parts.XR6"
  done
  joined=()
  for ((k = 1; k <= parts; k++)); do joined+=("chronological-10001-part-$k-of-$parts.XR6"); done
  if ! cmp chronological-10001.XR6 <(cat "${joined[@]}"); then
    echo "the $parts parts of the chronological run, joined, are not the whole run" >&2
    exit 1
  fi
done
inspect -q --csv --output plain.csv plain.XR6
inspect -q --json --output recordings.jsonl recordings.XA6
inspect -q --extract-wav alaw recordings.XA6
inspect -q --extract-wav pcm --pcm recordings.XA6
damage --from recordings.XA6 --all corpus >/dev/null
damage --seed 5 --count 300 --rule kind-out-of-range --entry 7 -o kind.XR6 >/dev/null
inspect --verdict json kind.XR6 plain.XR6 >verdicts.jsonl 2>/dev/null || true

actual=$(find . -type f ! -name '.*' | LC_ALL=C sort | xargs sha256sum)
if $update; then
  printf '%s\n' "$actual" >"$pins"
  echo "pinned $(wc -l <"$pins") outputs in $pins"
  exit 0
fi
if ! diff <(cat "$pins") <(printf '%s\n' "$actual"); then
  echo "the outputs above differ from their pins (< pinned, > this build)" >&2
  exit 1
fi
echo "$(wc -l <"$pins") outputs equal their pins"
