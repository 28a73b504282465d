#!/usr/bin/env bash
# Runs the inspector's libFuzzer target for a bounded time from the committed
# seeds. The build step builds it (with clang, under AddressSanitizer and
# UndefinedBehaviorSanitizer, in a build of its own: src/inspect/CMakeLists.txt);
# this only runs it.
#
#   run_fuzz.sh FUZZER SEEDS ARTIFACTS [SECONDS]
#
# Exits 77 (skipped) when FUZZER was not built: clang++ or its libFuzzer was
# missing when the build was configured. When the fuzzer finds a crash it
# stops, and the input that caused it is left in ARTIFACTS: copy it into
# src/inspect/fuzz/regressions/ and add its expected line to expected.txt
# there, so that the normal tests replay it for good.
set -euo pipefail
fuzzer=$1
seeds=$2
artifacts=$3
seconds=${4:-60}

if [[ ! -x $fuzzer ]]; then
  echo "no fuzzer at $fuzzer: clang++ with libFuzzer (Debian packages clang, libclang-rt-14-dev) was not" \
    "installed when the build was configured; fuzzing skipped"
  exit 77
fi

# The fuzzer adds what it finds to the first directory; keep the seeds clean.
# An input may be as long as a file of three entries with recordings, so that
# mutations reach past the end of a whole entry and through its extraction.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$artifacts"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=131072 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "$seeds" || status=$?
if [[ $status -ne 0 ]]; then
  echo "FAIL the fuzzer exited with status $status; the input it stopped on is in $artifacts (above: why)"
fi
exit "$status"
