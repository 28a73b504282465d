#!/usr/bin/env bash
# Writes the messages of the terminal tools' sources, as a gettext template,
# to standard output: every literal given to Tr or N_, and both forms of one
# given to TrPlural. The window (src/ui) keeps its own fixed Polish texts, so
# of it only the line its program says on a terminal is taken; the tests,
# benchmarks and fuzzers are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
{
  git ls-files 'src/*.cpp' 'src/*.h' | grep -v -e '^src/ui/' -e '_test\.' -e '^src/bench/' -e '/fuzz/'
  echo src/ui/window_application.cpp
} | xgettext --language=C++ --from-code=UTF-8 --keyword= --keyword=Tr --keyword=TrPlural:1,2 --keyword=N_ --no-location --sort-output \
  --package-name=kolvento --msgid-bugs-address=kolvento --files-from=- --output=- |
  sed 's/charset=CHARSET/charset=UTF-8/'
