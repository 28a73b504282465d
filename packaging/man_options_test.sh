#!/usr/bin/env bash
# The manual page of each program names every option its --help lists, as a
# reader sees the page (rendered by man, with lines and hyphenated words
# joined again); it has the sections a reader looks for, in the usual order,
# and its usage lines are all in SYNOPSIS, none left under DESCRIPTION.
#
#   man_options_test.sh MAN_DIR PROGRAM...
set -eEuo pipefail
# A command that stops the test is named, with its line and status: by the
# script's own shell, not again by each subshell it ran in.
say_failed() { if [[ $BASHPID == "$$" ]]; then echo "FAIL line $2: $3 (status $1)" >&2; fi; }
trap 'say_failed $? $LINENO "$BASH_COMMAND"' ERR
man_dir=$1
shift
source "$(dirname "${BASH_SOURCE[0]}")/help_options.sh"

if ! command -v man >/dev/null 2>&1; then
  echo "man is not installed (Debian package man-db): manual pages not checked"
  exit 77
fi

sections="NAME|SYNOPSIS|DESCRIPTION|OPTIONS|EXIT STATUS|ENVIRONMENT|FILES|EXAMPLES|SEE ALSO"

failures=0
for program in "$@"; do
  name=$(basename "$program")
  page=$man_dir/$name.1
  # The section headings, in order, without help2man's quotes.
  found=$(sed -nE 's/^\.SH "?([^"]*)"?$/\1/p' "$page" | paste -sd '|')
  if [[ $found == "$sections" ]]; then
    echo "ok   $name: sections $found"
  else
    echo "FAIL $name: sections $found, expected $sections"
    failures=$((failures + 1))
  fi
  # The first text under DESCRIPTION: a sentence, not a usage line naming
  # the program or opening with an option or a bracket.
  first=$(sed -n '/^\.SH DESCRIPTION$/,/^\.SH/{/^\.SH/d;/^\.[A-Z]/d;p;q}' "$page")
  if [[ $first =~ ^($name|kolvento\\-|\\-|\(|\[) ]]; then
    echo "FAIL $name: DESCRIPTION starts with a usage line: $first"
    failures=$((failures + 1))
  fi
  mapfile -t options < <(help_options "$program")
  if [[ ${#options[@]} -eq 0 ]]; then
    echo "FAIL $name: its --help names no option at all"
    failures=$((failures + 1))
    continue
  fi
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l "$page" 2>&1 | col -b | tr '\n' ' ' | sed -E 's/([[:alnum:]]-) +/\1/g')
  missing=()
  for option in "${options[@]}"; do
    grep -qE -- "(^|[^[:alnum:]-])${option}([^[:alnum:]-]|$)" <<<"$text" || missing+=("$option")
  done
  if [[ ${#missing[@]} -eq 0 ]]; then
    echo "ok   $name: ${#options[@]} options, all in $page"
  else
    echo "FAIL $name: $page lacks ${missing[*]}"
    failures=$((failures + 1))
  fi
done
[[ $failures -eq 0 ]] || exit 1
