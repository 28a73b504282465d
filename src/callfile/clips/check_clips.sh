#!/usr/bin/env bash
# Remakes the digit clips into a scratch directory and compares them byte for
# byte with the ones in <clips-dir>. Exits 77 (skipped) when the speech tools
# are not installed. The clips come out of espeak-ng and sox, so this checks
# those tools as much as the script: a new version of either may speak or
# dither differently and fail it with the program unchanged.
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
if [ "$status" -ne 0 ]; then
  cat >&2 <<EOF
check_clips.sh: the committed clips were made with espeak-ng 1.51 and SoX 14.4.2; here:
  $(espeak-ng --version | head -n 1)
  $(sox --version 2>&1 | head -n 1)
If either tool was upgraded since, the upgrade may be the cause and not the script. The
program still uses the committed clips; remake them (make_clips.sh) only on purpose.
EOF
fi
exit "$status"
