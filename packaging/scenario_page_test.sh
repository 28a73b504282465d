#!/usr/bin/env bash
# The manual page of the scenario files, kolvento-scenario(5), as a reader
# sees it: man renders it without a warning, and it names every key and
# every table the scenario reader knows (the lists it checks keys against,
# in scenario_file.cpp), so that a key added to the reader is added here too.
#
#   scenario_page_test.sh PAGE SCENARIO_FILE_CPP
set -eEuo pipefail
# A command that stops the test is named, with its line and status: by the
# script's own shell, not again by each subshell it ran in.
say_failed() { if [[ $BASHPID == "$$" ]]; then echo "FAIL line $2: $3 (status $1)" >&2; fi; }
trap 'say_failed $? $LINENO "$BASH_COMMAND"' ERR
page=$1
reader=$2

if ! command -v man >/dev/null 2>&1; then
  echo "man is not installed (Debian package man-db): the page is not checked"
  exit 77
fi

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# As lintian does: groff's warnings are faults of the page.
warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >/dev/null 2>"$warnings"; then
  fail "man -l $page fails: $(cat "$warnings")"
elif [[ -s $warnings ]]; then
  fail "man -l $page warns: $(cat "$warnings")"
else
  echo "ok   $page renders without a warning"
fi

# Every key of CheckKeys(table, "path", {"key", ...}): the top level's keys
# name the tables too.
mapfile -t keys < <(grep -oE 'CheckKeys\([^{]*\{[^}]*\}' "$reader" | grep -oE '\{[^}]*\}' | grep -oE '"[a-z_]+"' |
  tr -d '"' | LC_ALL=C sort -u)
if [[ ${#keys[@]} -lt 10 ]]; then
  fail "found only ${#keys[@]} keys in $reader (${keys[*]}): is CheckKeys still how it lists them?"
fi
text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>/dev/null | col -b | tr '\n' ' ' |
  sed -E 's/([[:alnum:]]-) +/\1/g')
missing=()
for key in "${keys[@]}"; do
  grep -qE "(^|[^[:alnum:]_])${key}([^[:alnum:]_]|$)" <<<"$text" || missing+=("$key")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "ok   $page names all ${#keys[@]} keys of the scenario reader"
else
  fail "$page does not name ${missing[*]}"
fi
[[ $failures -eq 0 ]] || exit 1
