#!/usr/bin/env bash
# The bash completion of the terminal tools, driven as bash drives it: the
# words typed so far in, the candidates out.
#
#   completion_test.sh COMPLETION_SCRIPT BIN_DIR
set -eEuo pipefail
# A command that stops the test is named, with its line and status: by the
# script's own shell, not again by each subshell it ran in.
say_failed() { if [[ $BASHPID == "$$" ]]; then echo "FAIL line $2: $3 (status $1)" >&2; fi; }
trap 'say_failed $? $LINENO "$BASH_COMMAND"' ERR
script=$1
bin_dir=$(cd "$2" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/help_options.sh"
export PATH=$bin_dir:$PATH
source "$script"

work=$(mktemp -d)
tools=$(mktemp -d)
trap 'rm -rf "$work" "$tools"' EXIT
cd "$work"
mkdir "out dir" wavs
touch calls.XR6

# complete WORD...: the candidates for the last word (the one being typed),
# sorted and joined by '|'.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  local previous=
  ((COMP_CWORD > 0)) && previous=${COMP_WORDS[COMP_CWORD - 1]}
  _kolvento_complete "$1" "${COMP_WORDS[COMP_CWORD]}" "$previous"
  printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|'
}

failures=0
check() {
  local expected=$1
  shift
  local actual
  actual=$(complete_words "$@")
  if [[ $actual == "$expected" ]]; then
    echo "ok   $*"
  else
    echo "FAIL $* -> '$actual', expected '$expected'"
    failures=$((failures + 1))
  fi
}

# expected                        words typed (the last one being completed)
check "--count"                   kolvento-cli --co
check "out dir|wavs"              kolvento-cli --dir ""         # a directory, not the file
check "out dir|wavs"              kolvento-cli --dir = ""       # --dir=
check "wavs"                      kolvento-cli --dir w
check ""                          kolvento-cli --count ""       # a number: nothing to offer
check ""                          kolvento-cli --seed 4
check "--recordings"              kolvento-cli --count 5 --rec
check "--extract-wav"             kolvento-inspect --ex
check "out dir|wavs"              kolvento-inspect --extract-wav ""
check "calls.XR6|out dir|wavs"    kolvento-inspect --output ""  # any file
check "calls.XR6"                 kolvento-inspect --json c     # the files to check
check "calls.XR6"                 kolvento-inspect c

# Values the help names: the rule ids of --list-rules, and a value named in
# lower case, which is the value itself.
check "kind-out-of-range|kind-without-recording" kolvento-damage --rule kind
check "kind-out-of-range|kind-without-recording" kolvento-damage --rule = kind   # --rule=kind
check "$(kolvento-damage --list-rules | cut -d' ' -f1 | LC_ALL=C sort | paste -sd '|')" kolvento-damage --rule ""
check "json"                      kolvento-inspect --verdict ""
check "json"                      kolvento-inspect --summary j
check ""                          kolvento-inspect --summary x

# A scenario is a TOML file: those, and the directories that may hold them.
mkdir -p "$work/scenarios/more"
touch "$work/scenarios/office.toml" "$work/scenarios/notes.txt" "$work/scenarios/more/week.toml"
cd "$work/scenarios"
check "more|office.toml"          kolvento-cli --scenario ""
check "more/week.toml"            kolvento-cli --scenario more/
check "more|office.toml"          kolvento-inspect --scenario ""
check "office.toml"               kolvento-damage --scenario o
check "more|notes.txt|office.toml" kolvento-damage --from ""   # any file
# A provenance is a JSON file, in each of the three tools.
touch "$work/scenarios/run.json" "$work/scenarios/more/part.json"
check "more|run.json"             kolvento-cli --provenance ""
check "more|run.json"             kolvento-inspect --provenance ""
check "more/part.json|more/week.toml" kolvento-damage --from more/
check "more/part.json"            kolvento-damage --provenance more/
cd "$work"
rm -r "$work/scenarios"

# A help in CLI11's layout: options with short names, typed values, a value
# on a line of its own, and positional FILEs.
cat >"$tools/cli11-tool" <<'HELP'
#!/bin/sh
cat <<'TEXT'
Usage: cli11-tool [OPTIONS] FILE...

Positionals:
  FILE TEXT:FILE ... REQUIRED Call files

Options:
  -h,--help                   Print this help message and exit
  -o,--output TEXT            Output file
  --count UINT:INT in [1 - 10000]
                              Number of calls
  --extract-wav TEXT:DIR      Directory for the recordings
  -q,--quiet                  No summary
TEXT
HELP
chmod +x "$tools/cli11-tool"
PATH=$tools:$PATH
check "--count"                   cli11-tool --co
check "calls.XR6|out dir|wavs"    cli11-tool -o ""
check "out dir|wavs"              cli11-tool --extract-wav ""
check ""                          cli11-tool --count ""
check "calls.XR6"                 cli11-tool -q c

# The completion finds an option's value where two spaces lead to its
# description: in each tool's --help, no option runs into its description.
for program in kolvento-cli kolvento-inspect kolvento-damage; do
  crowded=$("$program" --help | grep -E '^  -' | grep -vE '^  -[^ ]*( [^ ]+)?(  |$)' || true)
  if [[ -z $crowded ]]; then
    echo "ok   $program --help: every option stands apart from its description"
  else
    echo "FAIL $program --help: an option runs into its description: $crowded"
    failures=$((failures + 1))
  fi
done

# Every option a tool's --help lists is offered, and nothing else.
for program in kolvento-cli kolvento-inspect cli11-tool; do
  check "$(help_options "$program" | paste -sd '|')" "$program" -
done

[[ $failures -eq 0 ]] || exit 1
