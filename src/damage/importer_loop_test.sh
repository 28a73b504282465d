#!/usr/bin/env bash
# The importer test loop of docs/file-format.md, as a reader copies it, run
# against importers whose verdicts are known: one that checks files as the
# inspector does passes; one that crashes (SIGSEGV) on every damaged file but
# reads the sound ones, one that cannot be run, and one that accepts
# everything fail. Then the CTest example of the same section, in a project
# of its own: the sound importer passes every test, and one run through a
# wrapper that reports the crash as exit status 139 fails every test of a
# damaged file.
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

# The CTest example: the first cmake block of the same section.
awk '/^### Testing an importer against the corpus/ { section = 1 }
     section && /^```cmake$/ { inside = 1; next }
     inside && /^```$/ { exit }
     inside { print }' "$doc" >"$work/tests.cmake"
write_importer wrapped-crash 'kolvento-inspect -q "$1" >/dev/null 2>&1 && exit 0
sh -c '"'"'kill -SEGV $$'"'"'
exit $?'
# ctest_example IMPORTER EXPECTED_FAILURES
ctest_example() {
  local importer=$1 expected=$2 dir=$work/ctest-$1
  mkdir -p "$dir/bin"
  ln -sf "$work/importers/$importer" "$dir/bin/my-importer"
  printf 'cmake_minimum_required(VERSION 3.19)\nproject(importer_test NONE)\nenable_testing()\ninclude(%s)\n' \
    "$work/tests.cmake" >"$dir/CMakeLists.txt"
  if ! PATH=$dir/bin:$bin_dir:$PATH cmake -S "$dir" -B "$dir/build" >"$dir/said" 2>&1; then
    echo "FAIL the CTest example does not configure: $(tail -5 "$dir/said")"
    failures=$((failures + 1))
    return
  fi
  (cd "$dir/build" && PATH=$dir/bin:$bin_dir:$PATH ctest -j2) >>"$dir/said" 2>&1 || true
  local summary failed
  summary=$(grep -E '[0-9]+ tests failed out of [0-9]+' "$dir/said" || true)
  failed=$(sed -E 's/.* ([0-9]+) tests failed out of [0-9]+.*/\1/' <<<"$summary")
  if [[ -z $summary || $failed -ne $expected ]]; then
    echo "FAIL CTest example with $importer: '$summary', expected $expected failed"
    failures=$((failures + 1))
  else
    echo "ok   CTest example with $importer: $summary"
  fi
}
invalid=$(jq -s 'map(select(.verdict.valid | not)) | length' "$work/run-sound/corpus/corpus.jsonl")
ctest_example sound 0
ctest_example wrapped-crash "$invalid"

# The loop names bash and needs it: dash does not know its `(( ))`.
head -n 1 "$work/loop.sh" | grep -qx '#!/usr/bin/env bash' || {
  echo "FAIL the loop does not say that it needs bash"
  failures=$((failures + 1))
}
[[ $failures -eq 0 ]]
