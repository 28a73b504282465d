#!/usr/bin/env bash
# The programs and the Debian package build with KOLVENTO_BUILD_TESTS off and
# with GoogleTest and Google Benchmark out of reach. The build step configured
# BUILD_DIR so, with their find_package() disabled (a test or benchmark target
# left outside the switch stops that configure, and so the build), and built
# it; this looks at what it made: no test registered and no test defined, the
# programs run, and the package, packed into WORK as the package target packs
# it (cpack with the build's CPackConfig.cmake), must be the terminal tools'
# alone, holding the programs.
#
#   without_tests_test.sh BUILD_DIR WORK
#
# Exits 77 (skipped) when dpkg-dev, which the package needs, is not installed.
set -eEuo pipefail
# A command that stops the test is named, with its line and status: by the
# script's own shell, not again by each subshell it ran in.
say_failed() { if [[ $BASHPID == "$$" ]]; then echo "FAIL line $2: $3 (status $1)" >&2; fi; }
trap 'say_failed $? $LINENO "$BASH_COMMAND"' ERR
build=$1
work=$2

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

if [[ ! -f $build/CMakeCache.txt ]]; then
  echo "FAIL $build was not configured: the build step builds it (build_without_tests)"
  exit 1
fi

# Nothing for CTest, and no target of a test, of the tests' support or of a
# benchmark. (A CTest file or a test binary left by an earlier configure of
# BUILD_DIR also counts here: remove BUILD_DIR and build again.)
registered=$(cd "$build" && ctest -N)
registered=$(sed -n 's/^Total Tests: //p' <<<"$registered")
[[ $registered == 0 ]] || fail "$registered tests registered with the tests off"
targets=$(ninja -C "$build" -t targets)
test_targets=$(sed -n 's/^\([^:]*\): .*/\1/p' <<<"$targets" |
  grep -E '_test$|^kolvento_test_support$|_test_files$|fuzz|bench|gtest|gmock' || true)
[[ -z $test_targets ]] || fail "test targets with the tests off: ${test_targets//$'\n'/ }"
[[ ! -e $build/tests ]] || fail "$build/tests exists: a test was built"

for program in kolvento-cli kolvento-inspect kolvento-damage; do
  if [[ ! -x $build/$program ]]; then
    fail "$build/$program was not built"
  elif ! version=$("$build/$program" --version 2>&1); then
    fail "$program --version fails: $version"
  fi
done

if ! command -v dpkg-shlibdeps >/dev/null 2>&1; then
  echo "dpkg-shlibdeps is not installed (Debian package dpkg-dev): the package is not built"
  [[ $failures -eq 0 ]] || exit 1
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack --config $build/CPackConfig.cmake (its output above)"
  exit 1
fi
# Without the window, the terminal tools' package alone.
debs=$(find "$work" -maxdepth 1 -name '*.deb' -printf '%f\n')
deb=$(find "$work" -maxdepth 1 -name 'kolvento-tools_*.deb' -print -quit)
if [[ -z $deb || $(wc -l <<<"$debs") -ne 1 ]]; then
  fail "cpack made ${debs:-nothing}, not the terminal tools' package alone"
else
  # The tools' own control fields, not CPack's defaults for a package of no
  # component. (dpkg-deb writes a field line by line: read it whole, as a
  # reader that stops at the first line would end it by SIGPIPE.)
  description=$(dpkg-deb -f "$deb" Description)
  summary=${description%%$'\n'*}
  [[ $summary == *"terminal tools"* ]] || fail "the package's summary is '$summary'"
  [[ $(dpkg-deb -f "$deb" Recommends) == libc-l10n ]] || fail "the package does not recommend libc-l10n"
  contents=$(dpkg-deb -c "$deb")
  for program in kolvento-cli kolvento-inspect kolvento-damage; do
    grep -q "\./usr/bin/$program\$" <<<"$contents" || fail "the package lacks /usr/bin/$program"
    grep -q "\./usr/share/man/man1/$program\.1\.gz\$" <<<"$contents" || fail "the package lacks $program's manual page"
  done
  echo "ok   $(basename "$deb") built with the tests off"
fi
[[ $failures -eq 0 ]] || exit 1
