#!/usr/bin/env bash
# The importer test loop of docs/file-format.md, as a reader copies it, run
# against importers whose verdicts are known: one that checks files as the
# inspector does passes; one that crashes (SIGSEGV) on every damaged file but
# reads the sound ones, one that cannot be run, and one that accepts
# everything fail.
#
#   importer_loop_test.sh FILE_FORMAT_MD BIN_DIR
set -euo pipefail
doc=$1
bin_dir=$(cd "$2" && pwd)
if ! command -v jq >/dev/null 2>&1; then
  echo "jq is not installed (Debian package jq): the documented loop not checked"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first bash block after the loop's heading.
awk '/^### Testing an importer against the corpus/ { section = 1 }
     section && /^```bash$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$doc" >"$work/loop.sh"
if ! grep -q 'my-importer' "$work/loop.sh"; then
  echo "FAIL no loop found in $doc"
  exit 1
fi

mkdir "$work/importers"
write_importer() {
  printf '#!/bin/sh\n%s\n' "$2" >"$work/importers/$1"
  chmod +x "$work/importers/$1"
}
write_importer sound 'exec kolvento-inspect -q "$1"'
write_importer crashing 'kolvento-inspect -q "$1" >/dev/null 2>&1 || kill -SEGV $$'
write_importer accepting 'exit 0'
printf 'not a program\n' >"$work/importers/unrunnable"  # not executable: 126

failures=0
# loop IMPORTER EXPECTED_STATUS [WORDS]: runs the loop with IMPORTER as
# my-importer; its exit status must be EXPECTED_STATUS, and its output hold
# WORDS.
loop() {
  local importer=$1 expected=$2 words=${3:-}
  mkdir -p "$work/run-$importer/bin"
  ln -sf "$work/importers/$importer" "$work/run-$importer/bin/my-importer"
  local status=0
  (cd "$work/run-$importer" && PATH=$work/run-$importer/bin:$bin_dir:$PATH bash "$work/loop.sh") \
    >"$work/run-$importer/said" 2>&1 || status=$?
  if [[ $status -ne $expected ]]; then
    echo "FAIL $importer: the loop exits $status, expected $expected: $(head -3 "$work/run-$importer/said")"
    failures=$((failures + 1))
  elif [[ -n $words ]] && ! grep -q "$words" "$work/run-$importer/said"; then
    echo "FAIL $importer: the loop does not say '$words': $(head -3 "$work/run-$importer/said")"
    failures=$((failures + 1))
  else
    echo "ok   $importer: the loop exits $status"
  fi
}
loop sound 0
loop crashing 1 "the importer crashed or could not run (exit status 139)"
loop unrunnable 1 "the importer crashed or could not run (exit status 126)"
loop accepting 1 "expected valid=false"

# The loop names bash and needs it: dash does not know its `(( ))`.
head -n 1 "$work/loop.sh" | grep -qx '#!/usr/bin/env bash' || {
  echo "FAIL the loop does not say that it needs bash"
  failures=$((failures + 1))
}
[[ $failures -eq 0 ]]
