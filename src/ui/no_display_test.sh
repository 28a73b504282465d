#!/usr/bin/env bash
# The window program where there is no display to open the window on: one line
# on stderr that says so and names kolvento-cli, nothing on stdout, status 1,
# and no abort. Also with arguments that Qt itself would read (-platform
# offscreen would open the window without a display): the program reads none.
# Usage: no_display_test.sh PROGRAM
set -uo pipefail
program=$1
failures=0

# check NAME ENV... -- ARGS...: runs the program under `env -i` plus ENV.
check() {
  local name=$1
  shift
  local envs=()
  while [[ $1 != -- ]]; do
    envs+=("$1")
    shift
  done
  shift
  local out err status
  out=$(mktemp)
  err=$(mktemp)
  timeout 60 env -i PATH="$PATH" HOME="${HOME:-/tmp}" "${envs[@]}" "$program" "$@" >"$out" 2>"$err" </dev/null
  status=$?
  local lines
  lines=$(wc -l <"$err")
  if [[ $status -ne 1 || $lines -ne 1 || -s $out ]] || ! grep -q 'kolvento-cli' "$err"; then
    echo "FAIL: $name: status $status, $lines lines on stderr:" >&2
    cat "$err" "$out" >&2
    failures=$((failures + 1))
  else
    echo "ok: $name: $(cat "$err")"
  fi
  rm -f "$out" "$err"
}

check "no display named" --
check "arguments are not read" -- -platform offscreen
check "a display that is not there" DISPLAY=:7391 --
check "xcb asked for, no display" QT_QPA_PLATFORM=xcb --
check "a wayland socket that is not there" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=kolvento-none --
[[ $failures -eq 0 ]]
