#!/usr/bin/env bash
# Builds the inspector's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build directory of its own and runs it for
# a bounded time from the committed seeds.
#
#   run_fuzz.sh SOURCE_ROOT BUILD_DIR [SECONDS]
#
# Exits 77 (skipped) when clang is not installed. When the fuzzer finds a
# crash it stops, and the input that caused it is left in BUILD_DIR/artifacts:
# copy it into src/inspect/fuzz/regressions/ and add its expected line to
# expected.txt there, so that the normal tests replay it for good.
set -euo pipefail
root=$1
build=$2
seconds=${3:-60}
here=$root/src/inspect/fuzz

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is not installed (Debian packages clang, libclang-rt-14-dev): fuzzing skipped"
  exit 77
fi

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=""
if command -v ccache >/dev/null 2>&1; then launcher=ccache; fi
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOLVENTO_BUILD_UI=OFF -DKOLVENTO_BUILD_BENCH=OFF -DKOLVENTO_LINT=OFF -DKOLVENTO_WERROR=OFF \
  -DKOLVENTO_INSPECT_FUZZER=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" --target inspect_fuzzer -- -j 2

# The fuzzer adds what it finds to the first directory; keep the seeds clean.
# An input may be as long as a file of three entries with recordings, so that
# mutations reach past the end of a whole entry and through its extraction.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p "$build/artifacts"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/inspect_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -max_len=131072 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$corpus" "$here/seeds"
