#!/usr/bin/env bash
# The programs and the Debian package build with KOLVENTO_BUILD_TESTS off and
# with GoogleTest and Google Benchmark out of reach: BUILD_DIR is configured
# with their find_package() disabled, so that a test or benchmark target left
# outside the switch stops the configure; no test may be registered and no
# test defined; then the package target, without the window, must make the
# terminal tools' package alone, holding the programs.
#
#   without_tests_test.sh SOURCE_ROOT BUILD_DIR BUILD_TYPE CXX_COMPILER WERROR [LAUNCHER]
#
# BUILD_DIR is kept between runs, so that a second run rebuilds only what
# changed; LAUNCHER (ccache) lets a first run take what the ordinary build
# compiled. Exits 77 (skipped) after building the programs when dpkg-dev,
# which the package needs, is not installed.
set -euo pipefail
root=$1
build=$2
type=$3
compiler=$4
werror=$5
launcher=${6:-}

mkdir -p "$build"
# CMake leaves CTest's files of an earlier configure where the new one has
# none; and no earlier build's test binaries either.
find "$build" -name CTestTestfile.cmake -delete
rm -rf "$build/tests"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE="$type" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" \
  -DKOLVENTO_WERROR="$werror" -DKOLVENTO_BUILD_TESTS=OFF -DKOLVENTO_BUILD_UI=OFF -DKOLVENTO_LINT=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$build/configure.log" 2>&1 || {
  cat "$build/configure.log"
  echo "FAIL the configure with the tests off"
  exit 1
}

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# Nothing for CTest, and no target of a test, of the tests' support or of a
# benchmark.
registered=$(cd "$build" && ctest -N | sed -n 's/^Total Tests: //p')
[[ $registered == 0 ]] || fail "$registered tests registered with the tests off"
test_targets=$(ninja -C "$build" -t targets | sed -n 's/^\([^:]*\): .*/\1/p' |
  grep -E '_test$|^kolvento_test_support$|_test_files$|fuzz|bench|gtest|gmock' || true)
[[ -z $test_targets ]] || fail "test targets with the tests off: ${test_targets//$'\n'/ }"

cmake --build "$build" -j "$(nproc)" --target kolvento-cli kolvento-inspect kolvento-damage
for program in kolvento-cli kolvento-inspect kolvento-damage; do
  "$build/$program" --version >/dev/null || fail "$program --version fails"
done
[[ ! -e $build/tests ]] || fail "$build/tests exists: a test was built"

if ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
  echo "dpkg-shlibdeps is not installed (Debian package dpkg-dev): the package is not built"
  [[ $failures -eq 0 ]] || exit 1
  exit 77
fi
rm -f "$build"/*.deb
cmake --build "$build" -j "$(nproc)" --target package >"$build/package.log" 2>&1 || {
  cat "$build/package.log"
  fail "the package target"
  exit 1
}
# Without the window, the terminal tools' package alone.
debs=$(find "$build" -maxdepth 1 -name '*.deb' -printf '%f\n')
deb=$(find "$build" -maxdepth 1 -name 'kolvento-tools_*.deb' -print -quit)
if [[ -z $deb || $(wc -l <<<"$debs") -ne 1 ]]; then
  fail "the package target made ${debs:-nothing}, not the terminal tools' package alone"
else
  # The tools' own control fields, not CPack's defaults for a package of no
  # component.
  summary=$(dpkg-deb -f "$deb" Description | head -n 1)
  [[ $summary == *"terminal tools"* ]] || fail "the package's summary is '$summary'"
  [[ $(dpkg-deb -f "$deb" Recommends) == libc-l10n ]] || fail "the package does not recommend libc-l10n"
  contents=$(dpkg-deb -c "$deb")
  for program in kolvento-cli kolvento-inspect kolvento-damage; do
    grep -q "\./usr/bin/$program\$" <<<"$contents" || fail "the package lacks /usr/bin/$program"
    grep -q "\./usr/share/man/man1/$program\.1\.gz\$" <<<"$contents" || fail "the package lacks $program's manual page"
  done
  echo "ok   $(basename "$deb") built with the tests off"
fi
[[ $failures -eq 0 ]]
