#!/usr/bin/env bash
# What the Windows programs have of their own, checked from the Linux side:
# the .exe files run under Wine as a user runs them, stopped and killed by
# Linux's signals (Wine turns SIGINT into Ctrl+C), and their files and
# messages read back here.
#
# Usage: windows_tools_test.sh BUILD_DIR -- LAUNCHER...
#   BUILD_DIR holds kolvento-cli.exe, kolvento-inspect.exe, kolvento-damage.exe;
#   LAUNCHER runs them (Wine, with its prefix in the environment).
set -uo pipefail
build=$(cd "$1" && pwd)
shift
[[ ${1:-} == -- ]] && shift
launcher=("$@")
if [[ ${#launcher[@]} -eq 0 ]]; then
  echo "usage: windows_tools_test.sh BUILD_DIR -- LAUNCHER..." >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# UTF-8, which Wine reads the command line in; the messages in English.
export LC_ALL=C.UTF-8 LANGUAGE=

cli_exe=$build/kolvento-cli.exe
cli() { "${launcher[@]}" "$cli_exe" "$@"; }
inspect() { "${launcher[@]}" "$build/kolvento-inspect.exe" "$@"; }

failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
# expect_status WANTED GOT WHAT
expect_status() {
  [[ $2 -eq $1 ]] || fail "$3: exit status $2, expected $1"
}
# No temporary of ours is left in the work directory.
expect_no_temporaries() {
  local left
  left=$(find . -name '*.kolvento-tmp*')
  [[ -z $left ]] || fail "$1: temporaries left behind: $left"
}
# wait_for_file PATH: until PATH exists (a run under way), at most a minute.
# Waits for the file $1 to appear, while the process $2 (if given) still runs.
wait_for_file() {
  local tries
  for ((tries = 0; tries < 600; tries++)); do
    [[ -e $1 ]] && return 0
    [[ -n ${2:-} ]] && ! kill -0 "$2" 2>/dev/null && return 1
    sleep 0.1
  done
  return 1
}

# Standard output and input are binary: no CR added before a LF, no end at a
# Ctrl+Z. A file with recordings has both LF and Ctrl+Z bytes in plenty.
cli -q --seed 42 --count 300 --recordings -o named.XA6
cli -q --seed 42 --count 300 --recordings -o - >piped.XA6
cmp -s named.XA6 piped.XA6 || fail "kolvento-cli -o - > f differs from -o f"
if [[ $(wc -l <named.XA6) -eq 0 ]] || ! grep -qa $'\x1a' named.XA6; then
  fail "the file with recordings holds no LF or no Ctrl+Z, so it shows no text-mode translation"
fi
inspect -q --csv --output from-file.csv named.XA6
inspect -q --csv --output from-input.csv - <named.XA6
expect_status 0 $? "kolvento-inspect - < file"
# The first column names the input: the file, or "-".
cmp -s <(cut -d, -f2- from-file.csv) <(cut -d, -f2- from-input.csv) ||
  fail "kolvento-inspect - reads the standard input otherwise than the file"

# NUL is the device it is on Windows: written to, never made a file.
cli -q --seed 42 --count 1000 -o NUL
expect_status 0 $? "kolvento-cli -o NUL"
made=$(find . -maxdepth 1 -iname 'nul*')
[[ -z $made ]] || fail "-o NUL made a file: $made"
expect_no_temporaries "-o NUL"

# A name of letters outside ASCII: made under its name, read back, and named
# in messages as given.
polish=ąęłńóśźż
cli -q --seed 42 --count 100 -o "$polish.XR6"
expect_status 0 $? "kolvento-cli -o $polish.XR6"
[[ -f $polish.XR6 ]] || fail "no file named $polish.XR6: $(ls)"
cli -q --seed 42 --count 100 -o ascii.XR6
cmp -s ascii.XR6 "$polish.XR6" || fail "$polish.XR6 differs from the same run under an ASCII name"
inspect --verdict json "$polish.XR6" >verdict.json 2>/dev/null
expect_status 0 $? "kolvento-inspect $polish.XR6"
grep -q "\"$polish.XR6\"" verdict.json || fail "the verdict does not name $polish.XR6: $(cat verdict.json)"
message=$(inspect "missing-$polish.XR6" 2>&1 >/dev/null)
[[ $message == *"missing-$polish.XR6"* ]] || fail "the message does not name missing-$polish.XR6: $message"

# A reserved device name as a file's name is refused in one line naming it.
message=$(cli -q --seed 42 --count 10 -o aux.XR6 2>&1)
status=$?
[[ $status -ne 0 ]] || fail "-o aux.XR6 was taken"
[[ $(printf '%s\n' "$message" | wc -l) -eq 1 && $message == *aux.XR6* ]] ||
  fail "-o aux.XR6 is not refused in one line naming it: $message"
expect_no_temporaries "-o aux.XR6"

# A target another program holds open (cmd's redirection shares no delete):
# refused, exit 1, the old file kept. The holder is a Windows program too;
# it has the file open once a process of this machine does.
cp ascii.XR6 held.XR6
"${launcher[@]}" cmd /c "ping -n 60 127.0.0.1 >NUL <held.XR6" </dev/null >/dev/null 2>&1 &
holder=$!
held=false
for ((tries = 0; tries < 600; tries++)); do
  if [[ -n $(find /proc/[0-9]*/fd -lname "$work/held.XR6" 2>/dev/null) ]]; then
    held=true
    break
  fi
  sleep 0.1
done
if $held; then
  message=$(cli -q --seed 43 --count 100 -o held.XR6 2>&1)
  expect_status 1 $? "a run onto a file held open"
  [[ $message == *held.XR6* ]] || fail "the refusal of the held file does not name it: $message"
  cmp -s ascii.XR6 held.XR6 || fail "the held file did not keep its old bytes"
  expect_no_temporaries "a run onto a file held open"
else
  fail "the holder never opened held.XR6"
fi
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null

# Ctrl+C (SIGINT to Wine) during a long run (4 GB, which takes seconds, and
# is stopped once its temporary is there): 130, and nothing of the run left.
# Job control, so that the run in the background takes SIGINT; started
# straight from here, so that the signal goes to Wine and no shell between.
set -m
"${launcher[@]}" "$cli_exe" -q --seed 42 --count 8000000 -o long.XR6 </dev/null 2>stopped.err &
run=$!
if wait_for_file .long.XR6.kolvento-tmp "$run"; then
  kill -INT "$run"
  wait "$run"
  expect_status 130 $? "a run stopped by Ctrl+C"
  [[ -e long.XR6 ]] && fail "a run stopped by Ctrl+C left long.XR6"
  expect_no_temporaries "a run stopped by Ctrl+C"
else
  kill -KILL "$run" 2>/dev/null
  fail "the long run (4 GB) never made its temporary: $(cat stopped.err)"
fi

# A run killed outright leaves its temporary; the next run on the name takes
# it over.
"${launcher[@]}" "$cli_exe" -q --seed 42 --count 8000000 -o killed.XR6 </dev/null 2>killed.err &
run=$!
if wait_for_file .killed.XR6.kolvento-tmp "$run"; then
  kill -KILL "$run"
  wait "$run" 2>/dev/null
  [[ -e .killed.XR6.kolvento-tmp ]] || fail "the killed run left no temporary to take over"
  cli -q --seed 42 --count 100 -o killed.XR6
  expect_status 0 $? "the run after a killed one"
  cmp -s ascii.XR6 killed.XR6 || fail "the run after a killed one did not write its own file"
  expect_no_temporaries "the run after a killed one"
else
  kill -KILL "$run" 2>/dev/null
  fail "the run to be killed (4 GB) never made its temporary: $(cat killed.err)"
fi
set +m

# An extraction directory is replaced whole: it holds what an extraction of
# its input into a new directory holds, and nothing of the one before.
cli -q --seed 1 --count 20 --recordings -o many.XA6
cli -q --seed 2 --count 5 --recordings -o few.XA6
inspect -q --extract-wav fresh-many many.XA6
inspect -q --extract-wav fresh-few few.XA6
# expect_extraction WHAT FRESH: extracted holds what FRESH holds, no more.
expect_extraction() {
  local difference
  difference=$(diff -r "$2" extracted 2>&1) || fail "$1: the extraction differs from one made afresh: $difference"
}
inspect -q --extract-wav extracted many.XA6
expect_status 0 $? "the first extraction"
inspect -q --extract-wav extracted few.XA6
expect_status 0 $? "the second extraction"
expect_extraction "the second extraction" fresh-few
# A temporary directory of a publish cut short is discarded by the next run.
mkdir .extracted.kolvento-tmp
touch .extracted.kolvento-tmp/0001_1.wav
inspect -q --extract-wav extracted many.XA6
expect_status 0 $? "the extraction after a publish cut short"
expect_extraction "the extraction after a publish cut short" fresh-many
expect_no_temporaries "the extraction after a publish cut short"
# Windows has no exchange of directories: the old one is moved aside under
# the temporary name of the new one's temporary, the new one moved in, the
# old one removed. A kill between the steps leaves the old one aside, with
# the new one in place or not; the next run puts either right and publishes
# its own, and nothing of the old one is left.
aside=..extracted.kolvento-tmp.kolvento-tmp
for state in "the new one in place" "nothing in place"; do
  rm -rf extracted
  inspect -q --extract-wav extracted many.XA6
  mv extracted "$aside"
  [[ $state == "the new one in place" ]] && inspect -q --extract-wav extracted many.XA6
  inspect -q --extract-wav extracted few.XA6
  expect_status 0 $? "the extraction after the old one was moved aside, $state"
  [[ -e $aside ]] && fail "the old extraction moved aside stayed there, $state"
  expect_extraction "the extraction after the old one was moved aside, $state" fresh-few
done

# Messages in Polish under a Polish LANG, in UTF-8.
message=$(LC_ALL= LANG=pl_PL.UTF-8 cli -q --seed 42 --count 10 -o missing-directory/x.XR6 2>&1)
expect_status 1 $? "a run into a missing directory"
[[ $message == *"Nie można utworzyć pliku."* ]] || fail "the message is not in Polish under LANG=pl_PL.UTF-8: $message"
message=$(cli -q --seed 42 --count 10 -o missing-directory/x.XR6 2>&1)
[[ $message == *"Cannot create the file."* ]] || fail "the message is not in English under LC_ALL=C: $message"

if [[ $failures -gt 0 ]]; then
  echo "$failures checks of the Windows programs failed" >&2
  exit 1
fi
echo "the Windows programs' own behaviour holds"
