#!/usr/bin/env bash
# The progress line on a real terminal (tmux), as a user at an 80-column
# terminal sees it: a count of seven digits makes a line that would be about
# 95 characters at full width, yet no update wraps or scrolls, and the last
# screen shows the final count; a terminal resized during the run is followed,
# and one that narrows keeps no piece of the line drawn before; under a
# Polish locale the counts are grouped as Polish groups digits. The inspector
# draws the same line for a long file, and only on a terminal.
#
#   progress_terminal_test.sh KOLVENTO_CLI KOLVENTO_INSPECT
set -euo pipefail
cli=$1
inspect=$2
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed (Debian package tmux): the progress line on a terminal not checked"
  exit 77
fi

work=$(mktemp -d)
# A server of its own for each run: one that is still shutting down cannot
# take the next run's session.
runs=0
tmux_() { tmux -u -S "$work/tmux-$runs" "$@"; }
trap 'for ((; runs > 0; runs--)); do tmux_ kill-server 2>/dev/null || true; done; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# run COLUMNS RESIZE_TO COMMAND: runs COMMAND in a pane of COLUMNS x 24,
# resized to RESIZE_TO columns (unless empty) once its first progress line is
# drawn; leaves the pane's whole history in $work/lines (as shown) and
# $work/joined (with wrapped lines joined), and the screen at the end in
# $work/screen.
run() {
  local columns=$1 resize_to=$2 command=$3
  tmux_ kill-server 2>/dev/null || true
  runs=$((runs + 1))
  tmux_ -f /dev/null new-session -d -x "$columns" -y 24 -s progress \
    "LC_ALL=C.UTF-8 $command; echo \"exit \$?\"; sleep 600"
  local waited=0
  # grep reads the pane through a process substitution: in a pipe, under
  # pipefail, tmux ended by SIGPIPE when grep -q stops early would fail it.
  if [[ -n $resize_to ]]; then
    until grep -q '^\[' <(tmux_ capture-pane -p -t progress); do
      sleep 0.05
      waited=$((waited + 1))
      ((waited < 1200)) || break
    done
    tmux_ resize-window -t progress -x "$resize_to" -y 24
  fi
  until grep -q '^exit ' <(tmux_ capture-pane -p -t progress); do
    sleep 0.1
    waited=$((waited + 1))
    ((waited < 1200)) || break
  done
  tmux_ capture-pane -p -t progress >"$work/screen"
  tmux_ capture-pane -p -t progress -S - -E - >"$work/lines"
  tmux_ capture-pane -p -J -t progress -S - -E - >"$work/joined"
}

# At 80 columns throughout.
count=3000000
run 80 "" "'$cli' -n $count --seed 7 -o - >/dev/null"
if ! grep -q '^exit 0$' "$work/lines"; then
  fail "80 columns: kolvento-cli did not end with status 0: $(cat "$work/lines")"
fi
if ! cmp -s "$work/lines" "$work/joined"; then
  fail "80 columns: a line wrapped: $(diff "$work/lines" "$work/joined" | head -5)"
fi
long=$(awk 'length($0) > 79' "$work/lines")
[[ -z $long ]] || fail "80 columns: a line reaches the last column: $long"
progress=$(grep -c '^\[' "$work/lines" || true)
[[ $progress -eq 1 ]] || fail "80 columns: $progress progress lines in the history, one expected: $(cat "$work/lines")"
grep -qE "^\[#+\] 100% $count/$count " "$work/lines" ||
  fail "80 columns: the last screen does not show the final count: $(cat "$work/lines")"
((failures > 0)) || echo "ok   80 columns: one progress line, nothing wrapped, ending at $count/$count"

# Started at 120 columns, narrowed to 60 during the run: the lines drawn
# after the resize fit the new width, and the line drawn before it, which
# tmux rewraps onto two rows, is cleared whole by the next: the screen holds
# the last progress line, the run's last words and the exit status, nothing
# else. (Not the history: tmux keeps in it what is cleared from the screen's
# first row, its option scroll-on-clear.)
run 120 60 "'$cli' -n $count --seed 7 -o - >/dev/null"
before=$failures
last=$(grep -E "^\[#+\] 100% $count/$count" "$work/lines" | tail -n 1 || true)
if [[ -z $last ]]; then
  fail "resized: the last screen does not show the final count: $(cat "$work/lines")"
elif ((${#last} > 59)); then
  fail "resized to 60 columns: the last progress line is ${#last} characters: $last"
fi
pieces=$(grep -v -x -F -e '' -e 'exit 0' -e 'Seed: 7' -e 'File generated.' -e "$last" "$work/screen" || true)
[[ -z $pieces ]] || fail "resized to 60 columns: pieces of an earlier line stay on the screen: $pieces"
((failures > before)) || echo "ok   resized from 120 to 60 columns: the last progress line is ${#last} characters, no piece left"

# Narrowed further, from 120 to 30 columns: the earlier line wraps onto four
# rows, all cleared.
run 120 30 "'$cli' -n $count --seed 7 -o - >/dev/null"
before=$failures
last=$(grep -E "100% " "$work/screen" | tail -n 1 || true)
[[ $last == "100% $count/$count" ]] || fail "resized to 30 columns: the last line is '$last': $(cat "$work/screen")"
pieces=$(grep -v -x -F -e '' -e 'exit 0' -e 'Seed: 7' -e 'File generated.' -e "$last" "$work/screen" || true)
[[ -z $pieces ]] || fail "resized to 30 columns: pieces of an earlier line stay on the screen: $pieces"
((failures > before)) || echo "ok   resized from 120 to 30 columns: only the counts, no piece left"

# Under a Polish locale (built with localedef into a folder of the test's
# own), the counts grouped by threes with a narrow no-break space, U+202F.
mkdir "$work/locales"
if localedef -i pl_PL -f UTF-8 "$work/locales/pl_PL.UTF-8" 2>/dev/null || [[ -d $work/locales/pl_PL.UTF-8 ]]; then
  run 100 "" "LOCPATH='$work/locales' LC_ALL=pl_PL.UTF-8 '$cli' -n $count --seed 7 -o - >/dev/null"
  grouped=$(printf '3\u202f000\u202f000')
  if grep -qF -- "100% $grouped/$grouped " "$work/lines"; then
    echo "ok   Polish: the counts grouped, $grouped/$grouped"
  else
    fail "Polish: no final count grouped as $grouped/$grouped: $(grep -F '100%' "$work/lines" | od -c | head -5)"
  fi
else
  echo "localedef could not make pl_PL.UTF-8 (Debian: locales): the grouped counts not checked"
fi

# The inspector on a file of 102 MB: the bytes read, ending at the whole
# file, on one line that fits; with standard error not a terminal, no line.
"$cli" -q -n 200000 --seed 7 --dir "$work"
run 80 "" "'$inspect' '$work/Rozmowy.XR6'"
before=$failures
grep -q '^exit 0$' "$work/lines" || fail "inspector: did not end with status 0: $(cat "$work/lines")"
cmp -s "$work/lines" "$work/joined" || fail "inspector: a line wrapped: $(diff "$work/lines" "$work/joined" | head -5)"
grep -qE '^\[#+\] 100% 102/102 MB ' "$work/lines" ||
  fail "inspector: no progress line ending at 102/102 MB: $(cat "$work/lines")"
grep -q "Rozmowy.XR6: valid" "$work/lines" || fail "inspector: no summary after the progress line: $(cat "$work/lines")"
"$inspect" "$work/Rozmowy.XR6" >/dev/null 2>"$work/err"
[[ ! -s $work/err ]] || fail "inspector: a progress line off a terminal: $(cat -v "$work/err")"
((failures > before)) || echo "ok   inspector: a progress line on a terminal only, ending at 102/102 MB"

[[ $failures -eq 0 ]]
