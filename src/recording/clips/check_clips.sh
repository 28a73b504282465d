#!/usr/bin/env bash
# Remakes the digit clips into a scratch directory and compares them byte for
# byte with the ones in <clips-dir>. Exits 77 (skipped) when the speech tools
# are not installed.
#
# Usage: check_clips.sh <clips-dir>
set -euo pipefail

readonly clips_dir="${1:?usage: check_clips.sh <clips-dir>}"

for tool in espeak-ng sox soxi; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "check_clips.sh: $tool is not installed; skipping" >&2
    exit 77
  fi
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

bash "$clips_dir/make_clips.sh" "$scratch"

status=0
for digit in 0 1 2 3 4 5 6 7 8 9; do
  if ! cmp "$clips_dir/$digit.al" "$scratch/$digit.al"; then
    echo "check_clips.sh: $digit.al differs from what make_clips.sh makes now" >&2
    status=1
  fi
done
exit "$status"
