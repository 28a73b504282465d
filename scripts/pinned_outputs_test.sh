#!/usr/bin/env bash
# The bytes the programs write are a contract: the same seeds and options give
# the same files, call files, parts, exports, extractions, verdicts and damage
# corpora, from one version to the next. This makes a table of them and
# compares the SHA-256 of each with the digests pinned in
# scripts/pinned_outputs.sha256.
#
# Usage: pinned_outputs_test.sh BUILD_DIR [--update]
#   --update writes the digests of this build as the new pins (only for a
#   change that is meant to change the bytes; say so in its commit).
set -euo pipefail
build=$(cd "$1" && pwd)
pins=$(cd "$(dirname "$0")" && pwd)/pinned_outputs.sha256
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C LANGUAGE=
cli=$build/kolvento-cli inspect=$build/kolvento-inspect damage=$build/kolvento-damage

"$cli" -q --seed 42 --count 1000 -o plain.XR6
"$cli" -q --seed 42 --count 200 --recordings -o recordings.XA6
"$cli" -q --seed 42 --count 25001 --part 2/3 -o part-2-of-3.XR6
"$cli" -q --seed 42 --count 25001 --part 3/3 --recordings -o part-3-of-3.XA6
"$cli" -q --seed 42 --count 25001 --part 4/5 -o part-4-of-5.XR6
"$inspect" -q --csv --output plain.csv plain.XR6
"$inspect" -q --json --output recordings.jsonl recordings.XA6
"$inspect" -q --extract-wav alaw recordings.XA6
"$inspect" -q --extract-wav pcm --pcm recordings.XA6
"$damage" --from recordings.XA6 --all corpus >/dev/null
"$damage" --seed 5 --count 300 --rule kind-out-of-range --entry 7 -o kind.XR6 >/dev/null
"$inspect" --verdict json kind.XR6 plain.XR6 >verdicts.jsonl 2>/dev/null || true

actual=$(find . -type f ! -name '.*' | LC_ALL=C sort | xargs sha256sum)
if [[ ${2:-} == --update ]]; then
  printf '%s\n' "$actual" >"$pins"
  echo "pinned $(wc -l <"$pins") outputs in $pins"
  exit 0
fi
if ! diff <(cat "$pins") <(printf '%s\n' "$actual"); then
  echo "the outputs above differ from their pins (< pinned, > this build)" >&2
  exit 1
fi
echo "$(wc -l <"$pins") outputs equal their pins"
