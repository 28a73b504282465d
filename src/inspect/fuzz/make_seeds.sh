#!/usr/bin/env bash
# Remakes the fuzzer's seed corpus from files the generator writes: whole
# plain files, whole files with recordings of one and of three entries (20 to
# 120 KB, within run_fuzz.sh's -max_len, so that the fuzzer starts from inputs
# that reach the end of an entry and the extraction of its recording), and
# files with recordings cut inside their first recording.
#
#   make_seeds.sh BUILD_DIR   (which holds kolvento-cli)
set -euo pipefail
cli=$1/kolvento-cli
seeds=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cli" --quiet --dir "$work" --count 1 --seed 1
cp "$work/Rozmowy.XR6" "$seeds/plain-1.XR6"
"$cli" --quiet --dir "$work" --count 8 --seed 5  # all four kinds
cp "$work/Rozmowy.XR6" "$seeds/plain-8.XR6"
"$cli" --quiet --dir "$work" --recordings --count 1 --seed 1  # a nine-digit number
cp "$work/Rozmowy.XA6" "$seeds/recordings-1.XA6"
"$cli" --quiet --dir "$work" --recordings --count 1 --seed 157  # a "19" number, the shortest recording
cp "$work/Rozmowy.XA6" "$seeds/recordings-1-short.XA6"
"$cli" --quiet --dir "$work" --recordings --count 3 --seed 1
cp "$work/Rozmowy.XA6" "$seeds/recordings-3.XA6"
"$cli" --quiet --dir "$work" --recordings --count 3 --seed 7
head -c 4096 "$work/Rozmowy.XA6" >"$seeds/recordings-cut-4096.XA6"
head -c 700 "$work/Rozmowy.XA6" >"$seeds/recordings-cut-700.XA6"
