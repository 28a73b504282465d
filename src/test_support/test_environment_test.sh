#!/usr/bin/env bash
# Every test that kolvento_test() registers (found by CMake's test discovery,
# each picked out of its binary by --gtest_filter) carries the tests' whole
# environment: the build tree, the C locale and an empty LANGUAGE, and none is
# left out of the lists that environment is set from. TestEnvironmentTest
# checks, in one test binary, that the environment reaches the test.
# Usage: test_environment_test.sh BUILD_DIR
set -euo pipefail
build=$1
# In jq's order, as the environments below are sorted.
expected=$(jq -rn --arg build "$build" '["KOLVENTO_BUILD_DIR=\($build)", "LC_ALL=C", "LANGUAGE="] | sort | join(" ")')

listing=$(ctest --test-dir "$build" --show-only=json-v1)
# Each discovered test as "name<TAB>its environment, sorted, space-separated".
environments=$(jq -r '.tests[] | select(any(.command[]?; startswith("--gtest_filter=")))
  | [(.properties // [])[] | select(.name == "ENVIRONMENT") | .value[]] as $environment
  | "\(.name)\t\($environment | sort | join(" "))"' <<<"$listing")

count=$(grep -c . <<<"$environments" || true)
if ((count == 0)); then
  echo "no test of kolvento_test() is registered in $build" >&2
  exit 1
fi
wrong=$(awk -F'\t' -v expected="$expected" '$2 != expected' <<<"$environments")
if [[ -n $wrong ]]; then
  echo "tests whose environment is not \"$expected\" (name, environment):" >&2
  head -20 <<<"$wrong" >&2
  echo "($(grep -c . <<<"$wrong") of $count)" >&2
  exit 1
fi
echo "$count tests, each with $expected"
