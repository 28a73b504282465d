#!/usr/bin/env bash
# The manual page of each program names every option its --help lists, as a
# reader sees the page (rendered by man, with lines and hyphenated words
# joined again).
#
#   man_options_test.sh MAN_DIR PROGRAM...
set -euo pipefail
man_dir=$1
shift
source "$(dirname "${BASH_SOURCE[0]}")/help_options.sh"

if ! command -v man >/dev/null 2>&1; then
  echo "man is not installed (Debian package man-db): manual pages not checked"
  exit 77
fi

failures=0
for program in "$@"; do
  name=$(basename "$program")
  page=$man_dir/$name.1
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
[[ $failures -eq 0 ]]
